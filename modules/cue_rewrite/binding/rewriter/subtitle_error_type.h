// The engine's SubtitleError raised as ValueError (its type and message as
// ever) with the place as attributes: source, line, offset, reason, found.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cvkit/cvkit.hpp>

#include <exception>

#include "rewriter_api.h"

// Raises ValueError for `error` with its attributes.
void raise_subtitle_error(const SubtitleError& error);

// Runs `body` without the interpreter lock, as cvkit::without_lock does; a
// SubtitleError leaving it is raised by raise_subtitle_error, any other
// failure translated as usual. 0, or -1 with an exception set.
template <class Body>
int without_lock_for_subtitles(Body&& body) {
    std::exception_ptr failure;
    if (cvkit::without_lock([&] {
            try {
                body();
            } catch (const SubtitleError&) {
                failure = std::current_exception();
            }
        }) < 0) {
        return -1;
    }
    if (!failure) return 0;
    try {
        std::rethrow_exception(failure);
    } catch (const SubtitleError& error) {
        raise_subtitle_error(error);
    }
    return -1;
}
