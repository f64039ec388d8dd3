// Lookup of module-level names at call time.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace cvkit {

// The builtins module's namespace (borrowed; the module is kept for the
// process), or null with an exception set.
inline PyObject* builtins_namespace() {
    static PyObject* builtins = nullptr;
    if (!builtins) builtins = PyImport_AddModuleRef("builtins");
    return builtins ? PyModule_GetDict(builtins) : nullptr;
}

// `name` from `globals`, else from the builtins; NameError when neither has it.
// Returns a new reference.
inline PyObject* lookup_name(PyObject* globals, PyObject* name) {
    PyObject* value = nullptr;
    int found = PyDict_GetItemRef(globals, name, &value);
    if (found != 0) return found > 0 ? value : nullptr;
    PyObject* builtins = builtins_namespace();
    if (!builtins) return nullptr;
    found = PyDict_GetItemRef(builtins, name, &value);
    if (found == 0) PyErr_Format(PyExc_NameError, "name '%U' is not defined", name);
    return found > 0 ? value : nullptr;
}

}  // namespace cvkit
