// Conversion of a three-level Python dictionary into the engine's OuterMap.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "cue_rewrite.h"

// Fills `out` from `py_dict`. Returns -1 with a Python exception set on failure;
// `out` is then to be discarded.
int to_cpp_dict(PyObject* py_dict, OuterMap& out);
