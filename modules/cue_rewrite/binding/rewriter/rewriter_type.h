// The class Rewriter: one compiled replacement rule that rewrites texts in
// memory.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "module_state.h"

// Creates the class, binds it in `module` with the pickling helper
// `_restore`, and keeps both in `state`. 0, or -1 with an exception set.
int add_rewriter_type(PyObject* module, RewriterState& state);
