// The exception class WordsError (a ValueError) and its raising from the
// engine's WordsError.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cvkit/cvkit.hpp>

#include "module_state.h"
#include "rewriter_api.h"

// Creates the class, binds it in `module` and keeps it in `state`. 0, or -1
// with an exception set.
int add_words_error_type(PyObject* module, RewriterState& state);

// Raises `words_error` (the module's WordsError class) for `error`, with
// `path` (borrowed; None for a mapping).
void raise_words_error(PyObject* words_error, const WordsError& error, PyObject* path);

// Runs `body`: 0, or -1 once an exception leaving it has become a Python
// exception: an engine WordsError the module's WordsError with `path`, any
// other as usual. A Python exception already set stays as it is.
template <class Body>
int guarded_words(const RewriterState& state, PyObject* path, Body&& body) noexcept {
    try {
        body();
        return 0;
    } catch (const WordsError& error) {
        if (!PyErr_Occurred()) raise_words_error(state.words_error, error, path);
    } catch (...) {
        cvkit::raise_current_exception();
    }
    return -1;
}
