// Lists and tuples built from C++ sequences.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

#include "owned.hpp"

namespace cvkit {

// A new list of `size` empty slots, hidden from the garbage collector until
// `finished_list`, so that Python code run while it is filled (a caller's
// converter) cannot reach the slots not yet filled.
inline PyObject* unfilled_list(std::size_t size) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(size));
    if (list) PyObject_GC_UnTrack(list);
    return list;
}

// Every slot of `list` is filled: hands it over, visible to the collector again.
inline PyObject* finished_list(Owned& list) {
    PyObject_GC_Track(list.get());
    return list.release();
}

namespace detail {

// Stores `convert(item)` for each item of `items` at its position through
// `store`; -1 at the first null (with an exception set), else 0.
template <class Items, class Convert, class Store>
int fill_converted(PyObject* seq, const Items& items, Convert& convert, Store store) {
    Py_ssize_t k = 0;
    for (const auto& item : items) {
        PyObject* converted = convert(item);
        if (!converted) return -1;
        store(seq, k++, converted);
    }
    return 0;
}

}  // namespace detail

// A new list of `convert(item)` for each item of `items` (each a new
// reference, or null with an exception set, which ends the list); null with
// an exception set on failure.
template <class Items, class Convert>
PyObject* list_of(const Items& items, Convert&& convert) {
    Owned list(unfilled_list(items.size()));
    if (!list || detail::fill_converted(list.get(), items, convert, [](PyObject* seq, Py_ssize_t k, PyObject* value) {
                     PyList_SET_ITEM(seq, k, value);
                 }) < 0) {
        return nullptr;
    }
    return finished_list(list);
}

// A new tuple of `convert(item)` for each item of `items`, as list_of.
template <class Items, class Convert>
PyObject* tuple_of(const Items& items, Convert&& convert) {
    Owned tuple(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
    if (!tuple || detail::fill_converted(tuple.get(), items, convert, [](PyObject* seq, Py_ssize_t k, PyObject* value) {
                      PyTuple_SET_ITEM(seq, k, value);
                  }) < 0) {
        return nullptr;
    }
    return tuple.release();
}

}  // namespace cvkit
