// Tracks given as sequences of (start_ms, end_ms) pairs.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <vector>

#include "cue_sync.h"

// Reads `track` (any iterable of pairs of ints) into spans; -1 with TypeError
// or ValueError set, naming `function` and `param`, when it is not one.
int spans_from_py(PyObject* track, const char* function, const char* param, std::vector<cue_sync::Span>& out);
