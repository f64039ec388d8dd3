// Argument binding: parameters positional or by keyword; the first
// `required` of them required, the rest optional; those after the first
// `positional` by keyword only.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <vector>

#include "errors.hpp"

namespace cvkit {

// Most parameters a bound callable may have.
constexpr Py_ssize_t kMaxBoundArguments = 8;

// The parameters of a callable as its messages name them.
struct Signature {
    const char* name;
    const char* const* params;
    Py_ssize_t count;
    Py_ssize_t required = -1;    // -1: all of them
    Py_ssize_t positional = -1;  // -1: all of them

    Py_ssize_t required_count() const { return required < 0 ? count : required; }
    Py_ssize_t positional_count() const { return positional < 0 ? count : positional; }
};

inline void raise_argument_count(const Signature& sig, Py_ssize_t given) {
    const Py_ssize_t required = sig.required_count();
    const Py_ssize_t positional = sig.positional_count();
    const char* how = required == positional ? "exactly" : given < required ? "at least" : "at most";
    const Py_ssize_t expected = given < required ? required : positional;
    PyErr_Format(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)", sig.name, how,
                 expected, expected == 1 ? "" : "s", given);
}

namespace detail {

inline bool keyword_names(PyObject* keyword, const char* param) {
    return PyUnicode_Check(keyword) && PyUnicode_EqualToUTF8(keyword, param);
}

// Index of the parameter `keyword` names, or -1.
inline Py_ssize_t parameter_index(const Signature& sig, PyObject* keyword) {
    for (Py_ssize_t k = 0; k < sig.count; ++k) {
        if (keyword_names(keyword, sig.params[k])) return k;
    }
    return -1;
}

// Value passed under the keyword `param`, borrowed, or null.
inline PyObject* keyword_value(PyObject* kwnames, PyObject* const* kwvalues, const char* param) {
    Py_ssize_t n = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < n; ++k) {
        if (keyword_names(PyTuple_GET_ITEM(kwnames, k), param)) return kwvalues[k];
    }
    return nullptr;
}

// Keywords left over after the parameters were filled: each one is either
// not a string, unknown, or a repeat of a positional argument.
inline void raise_surplus_keyword(const Signature& sig, PyObject* kwnames, Py_ssize_t nargs) {
    Py_ssize_t n = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < n; ++k) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);  // borrowed
        if (!PyUnicode_Check(keyword)) {
            PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", sig.name);
            return;
        }
        Py_ssize_t index = parameter_index(sig, keyword);
        if (index < 0) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", sig.name, keyword);
            return;
        }
        if (index < nargs) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'", sig.name, keyword);
            return;
        }
    }
    PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", sig.name);
}

}  // namespace detail

// Binds vectorcall arguments to `out[0..sig.count)` as borrowed references;
// an optional parameter not given is null. Returns -1 with TypeError set when
// the call does not fit the signature.
inline int bind_arguments(const Signature& sig, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                          PyObject** out) {
    if (nargs > sig.positional_count()) {
        raise_argument_count(sig, nargs);
        return -1;
    }
    for (Py_ssize_t k = 0; k < nargs; ++k)
        out[k] = args[k];
    const Py_ssize_t required = sig.required_count();
    Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    if (nkw == 0) {
        if (nargs < required) {
            raise_argument_count(sig, nargs);
            return -1;
        }
        for (Py_ssize_t k = nargs; k < sig.count; ++k)
            out[k] = nullptr;
        return 0;
    }
    Py_ssize_t used = 0;
    for (Py_ssize_t k = nargs; k < sig.count; ++k) {
        out[k] = detail::keyword_value(kwnames, args + nargs, sig.params[k]);
        if (!out[k]) {
            if (k >= required) continue;
            // Keyword calls count up to the first parameter left out.
            raise_argument_count(sig, k);
            return -1;
        }
        ++used;
    }
    if (used < nkw) {
        detail::raise_surplus_keyword(sig, kwnames, nargs);
        return -1;
    }
    return 0;
}

// bind_arguments for a call given as an argument tuple and a keyword dict.
inline int bind_tuple_arguments(const Signature& sig, PyObject* args, PyObject* kwds, PyObject** out) {
    Py_ssize_t nargs = PyTuple_GET_SIZE(args);
    Py_ssize_t nkw = kwds ? PyDict_GET_SIZE(kwds) : 0;
    if (nkw == 0) return bind_arguments(sig, &PyTuple_GET_ITEM(args, 0), nargs, nullptr, out);
    if (nargs > sig.positional_count()) {
        raise_argument_count(sig, nargs);
        return -1;
    }
    // Positional values first, then the keyword values in kwnames order;
    // the values stay borrowed from `args` and `kwds`.
    std::vector<PyObject*> stack;
    if (guarded([&] { stack.resize(static_cast<size_t>(nargs + nkw)); }) < 0) return -1;
    PyObject* kwnames = PyTuple_New(nkw);
    if (!kwnames) return -1;
    Py_ssize_t pos = 0, k = 0;
    PyObject *key, *value;
    for (Py_ssize_t i = 0; i < nargs; ++i)
        stack[i] = PyTuple_GET_ITEM(args, i);
    while (PyDict_Next(kwds, &pos, &key, &value)) {
        PyTuple_SET_ITEM(kwnames, k, Py_NewRef(key));
        stack[nargs + k++] = value;
    }
    int result = bind_arguments(sig, stack.data(), nargs, kwnames, out);
    Py_DECREF(kwnames);
    return result;
}

// Exact type test; `None` passes when `none_ok`. The message names the types
// by tp_name, as the modules' documented messages do ("got PosixPath").
inline int check_exact_type(PyObject* obj, PyTypeObject* type, const char* param, bool none_ok) {
    if (Py_IS_TYPE(obj, type) || (none_ok && obj == Py_None)) return 0;
    PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", param,
                 type->tp_name, Py_TYPE(obj)->tp_name);
    return -1;
}

// An optional flag argument: exactly True or False (a truthy object such as
// the string "false" is refused); `out` keeps its value when `given` is null.
// TypeError "<refusal>, not <type>" otherwise.
inline int flag_from_py(PyObject* given, const char* refusal, bool& out) {
    if (!given) return 0;
    if (!PyBool_Check(given)) {
        PyErr_Format(PyExc_TypeError, "%s, not %T", refusal, given);
        return -1;
    }
    out = given == Py_True;
    return 0;
}

}  // namespace cvkit
