/*
 * Copies a three-level Python dictionary into nested C++ maps whose keys and list elements are
 * UTF-8 strings. Control goes down one function per level, from to_cpp_dict through
 * convert_category and convert_entry to convert_list. Each level fills a local value and moves it
 * into its parent's map once it is complete. The outermost level is walked as a dict; the inner
 * ones may also be other objects with an items() method. The first failure returns -1 up through
 * all levels and ends the walk.
 */
#include "dict_bridge.h"

#include <cvkit/cvkit.hpp>

#include <string>
#include <utility>
#include <vector>

using cvkit::Owned;

namespace {

// Gives the error Python raises for None.items().
int raise_no_items() {
    PyErr_Format(PyExc_AttributeError, "'NoneType' object has no attribute '%.30s'", "items");
    return -1;
}

// size is the number of values found: 1 gives "need more than 1 value to unpack", 0 gives "need
// more than 0 values to unpack".
int raise_unpack_count(Py_ssize_t size) {
    if (size > 2) {
        PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zd)", static_cast<Py_ssize_t>(2));
    } else {
        PyErr_Format(PyExc_ValueError, "need more than %zd value%.1s to unpack", size, size == 1 ? "" : "s");
    }
    return -1;
}

// Splits one item of an items() result into its two values (new references).
int unpack_pair(PyObject* item, Owned& first, Owned& second) {
    if (PyTuple_CheckExact(item)) {
        if (PyTuple_GET_SIZE(item) != 2) return raise_unpack_count(PyTuple_GET_SIZE(item));
        first = Owned::borrow(PyTuple_GET_ITEM(item, 0));
        second = Owned::borrow(PyTuple_GET_ITEM(item, 1));
        return 0;
    }
    Owned iterator(PyObject_GetIter(item));
    if (!iterator) return -1;
    Owned* slots[] = {&first, &second};
    for (Py_ssize_t k = 0; k < 2; ++k) {
        slots[k]->reset(PyIter_Next(iterator.get()));
        // A null from PyIter_Next means either the end or an error, and only the error indicator
        // tells them apart. At a plain end, k is the number of values already read.
        if (!*slots[k]) return PyErr_Occurred() ? -1 : raise_unpack_count(k);
    }
    // Asks for a third value just to detect a surplus; the message does not show the 3, which
    // merely selects the "too many" wording.
    Owned extra(PyIter_Next(iterator.get()));
    if (extra) return raise_unpack_count(3);
    return PyErr_Occurred() ? -1 : 0;
}

// Calls `visit(key, value)` for each pair of an exact dict, failing when the
// dict changes size meanwhile.
template <class Visit>
int for_each_dict_pair(PyObject* dict, Visit&& visit) {
    Py_ssize_t size = PyDict_GET_SIZE(dict);
    Py_ssize_t pos = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    for (;;) {
        // visit can run Python code, and PyDict_Next must not continue over a dict that was
        // resized, so the size is compared before each step.
        if (PyDict_GET_SIZE(dict) != size) {
            PyErr_SetString(PyExc_RuntimeError, "dictionary changed size during iteration");
            return -1;
        }
        if (!PyDict_Next(dict, &pos, &key, &value)) return 0;
        // PyDict_Next lends its references; holding them keeps key and value alive if visit
        // removes the entry.
        Owned held_key = Owned::borrow(key);
        Owned held_value = Owned::borrow(value);
        if (visit(held_key.get(), held_value.get()) < 0) return -1;
    }
}

// Walks the pairs of a nested level: an exact dict directly, anything else
// through its items() method.
template <class Visit>
int for_each_pair(PyObject* level, Visit&& visit) {
    if (level == Py_None) return raise_no_items();
    if (PyDict_CheckExact(level)) return for_each_dict_pair(level, visit);
    Owned items(PyObject_CallMethod(level, "items", nullptr));
    if (!items) return -1;
    return cvkit::for_each_element(items.get(), [&](PyObject* item) {
        Owned key, value;
        if (unpack_pair(item, key, value) < 0) return -1;
        return visit(key.get(), value.get());
    });
}

int convert_list(PyObject* strings, std::vector<std::string>& out) {
    return cvkit::for_each_element(strings, [&](PyObject* element) {
        std::string text;
        if (cvkit::encoded_utf8(element, text) < 0) return -1;
        return cvkit::guarded([&] { out.push_back(std::move(text)); });
    });
}

int convert_entry(PyObject* lists, InnerMostMap& out) {
    return for_each_pair(lists, [&](PyObject* name, PyObject* strings) {
        std::string key;
        std::vector<std::string> values;
        if (cvkit::encoded_utf8(name, key) < 0 || convert_list(strings, values) < 0) return -1;
        // Assignment lets the last duplicate win: items() yielding ("a", ["x"]) and then ("a",
        // ["y"]) leaves "a" with ["y"].
        return cvkit::guarded([&] { out[std::move(key)] = std::move(values); });
    });
}

int convert_category(PyObject* entries, InnerMap& out) {
    return for_each_pair(entries, [&](PyObject* name, PyObject* lists) {
        std::string key;
        InnerMostMap entry;
        if (cvkit::encoded_utf8(name, key) < 0 || convert_entry(lists, entry) < 0) return -1;
        return cvkit::guarded([&] { out[std::move(key)] = std::move(entry); });
    });
}

}  // namespace

int to_cpp_dict(PyObject* py_dict, OuterMap& out) {
    // Has to come before the walk, which reads the object as a dict without checking. Callers must
    // rule out other types.
    if (py_dict == Py_None) return raise_no_items();
    return for_each_dict_pair(py_dict, [&](PyObject* name, PyObject* entries) {
        std::string key;
        InnerMap category;
        if (cvkit::encoded_utf8(name, key) < 0 || convert_category(entries, category) < 0) return -1;
        return cvkit::guarded([&] { out[std::move(key)] = std::move(category); });
    });
}
