// Lists filled in place while Python code may run (a caller's converter).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cvkit/owned.hpp>

#include <cstddef>

// A new list of `size` empty slots, hidden from the garbage collector until
// `finished_list` so that no Python code can reach the slots not yet filled.
inline PyObject* unfilled_list(std::size_t size) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(size));
    if (list) PyObject_GC_UnTrack(list);
    return list;
}

// Every slot of `list` is filled: hands it over, visible to the collector again.
inline PyObject* finished_list(cvkit::Owned& list) {
    PyObject_GC_Track(list.get());
    return list.release();
}
