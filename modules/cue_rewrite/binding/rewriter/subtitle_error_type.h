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
// failure translated as usual. False after a failure.
template <class Body>
bool without_lock_for_subtitles(Body&& body) {
    std::exception_ptr failure;
    const bool ran = cvkit::without_lock([&] {
        try {
            body();
        } catch (const SubtitleError&) {
            failure = std::current_exception();
        }
    });
    if (!ran) return false;
    if (!failure) return true;
    try {
        std::rethrow_exception(failure);
    } catch (const SubtitleError& error) {
        raise_subtitle_error(error);
    }
    return false;
}
