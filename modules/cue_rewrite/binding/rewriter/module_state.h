// What one c_vernifier._rewriter module object holds: its classes, its
// exception and its unpickling function. Each module object has its own, so
// nothing here lives for the process.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

struct RewriterState {
    PyTypeObject* rewriter_type;
    PyObject* words_error;
    PyObject* restore;  // _restore, named by pickles
    PyTypeObject* result_type;
    PyTypeObject* cue_type;
    PyTypeObject* track_cue_type;
};

// The module definition (module.cpp).
extern PyModuleDef rewriter_module_def;

// The state of one of this extension's module objects.
inline RewriterState* module_state(PyObject* module) { return static_cast<RewriterState*>(PyModule_GetState(module)); }

// The state of the module that made `type` (the Rewriter class), or null
// with TypeError set.
inline RewriterState* type_state(PyTypeObject* type) {
    PyObject* module = PyType_GetModuleByDef(type, &rewriter_module_def);  // borrowed
    return module ? module_state(module) : nullptr;
}
