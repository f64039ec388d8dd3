// Walking the elements of a Python iterable.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "owned.hpp"

namespace cvkit {

// Calls `visit(element)` (returning 0, or -1 to stop with an exception set)
// for each element: an exact list or tuple by index, re-reading its length
// each time; anything else through the iterator protocol.
template <class Visit>
int for_each_element(PyObject* seq, Visit&& visit) {
    if (PyList_CheckExact(seq) || PyTuple_CheckExact(seq)) {
        for (Py_ssize_t k = 0; k < PySequence_Fast_GET_SIZE(seq); ++k) {
            Owned element = Owned::borrow(PySequence_Fast_GET_ITEM(seq, k));
            if (visit(element.get()) < 0) return -1;
        }
        return 0;
    }
    Owned iterator(PyObject_GetIter(seq));
    if (!iterator) return -1;
    while (Owned element{PyIter_Next(iterator.get())}) {
        if (visit(element.get()) < 0) return -1;
    }
    return PyErr_Occurred() ? -1 : 0;
}

}  // namespace cvkit
