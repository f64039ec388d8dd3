// The class Rewriter: one compiled replacement rule that rewrites texts in
// memory.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Creates the class, binds it in `module` with the pickling helper
// `_restore`. Returns the class (borrowed from the module) or null.
PyTypeObject* add_rewriter_type(PyObject* module);
