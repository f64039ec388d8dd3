// Lookup of module-level names at call time.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace cvkit {

// `name` from `globals`, else from the builtins; NameError when neither has it.
// Returns a new reference.
inline PyObject* lookup_name(PyObject* globals, PyObject* name) {
    PyObject* value = nullptr;
    int found = PyDict_GetItemRef(globals, name, &value);
    if (found != 0) return found > 0 ? value : nullptr;
    PyObject* builtins = PyEval_GetFrameBuiltins();
    if (!builtins) return nullptr;
    found = PyMapping_GetOptionalItem(builtins, name, &value);
    Py_DECREF(builtins);
    if (found == 0) PyErr_Format(PyExc_NameError, "name '%U' is not defined", name);
    return found > 0 ? value : nullptr;
}

}  // namespace cvkit
