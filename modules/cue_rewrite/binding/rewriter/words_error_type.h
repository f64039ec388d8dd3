// The exception class WordsError (a ValueError) and its raising from the
// engine's WordsError.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cvkit/cvkit.hpp>

#include "rewriter_api.h"

// Creates the class and binds it in `module`. Returns the class (borrowed)
// or null.
PyObject* add_words_error_type(PyObject* module);

// Raises WordsError for `error`, with `path` (borrowed; None for a mapping).
void raise_words_error(const WordsError& error, PyObject* path);

// Runs `body`; an engine WordsError becomes a Python WordsError with `path`,
// any other exception is translated as usual. False after a failure.
template <class Body>
bool guarded_words(Body&& body, PyObject* path) noexcept {
    try {
        body();
        return true;
    } catch (const WordsError& error) {
        raise_words_error(error, path);
    } catch (...) {
        cvkit::raise_current_exception();
    }
    return false;
}
