// Engine work without the interpreter lock.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>

#include "errors.hpp"

namespace cvkit {

// Runs `body` with the interpreter lock released; its exception, if any, is
// raised once the lock is back: 0, or -1 after a failure. `body` must not
// touch Python objects.
template <class Body>
int without_lock(Body&& body) {
    std::exception_ptr failure;
    PyThreadState* state = PyEval_SaveThread();
    try {
        body();
    } catch (...) {
        failure = std::current_exception();
    }
    PyEval_RestoreThread(state);
    return failure ? guarded([&] { std::rethrow_exception(failure); }) : 0;
}

}  // namespace cvkit
