// Conversions between Python objects and the pairing engine's records.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <vector>

#include "cue_align.h"

// Interned key names and other constants; prepared once by the module's
// execution step.
int prepare_conversion_constants();

// Each reader returns 0, or -1 with a Python exception set.
int int_from_py(PyObject* obj, int32_t& out);
int cue_from_dict(PyObject* item, IntervalVar& out);
int interval_from_py(PyObject* obj, IntervalVar& out);
int intervals_from_py(PyObject* obj, std::vector<IntervalVar>& out);
int match_from_py(PyObject* obj, MatchesVar& out);

// Reads every element of an exact list (or refuses None) into `out`, walking
// by index and re-reading the length before each element.
int cues_from_list(PyObject* list, std::vector<IntervalVar>& out);

// Each writer returns a new reference, or null with a Python exception set.
PyObject* interval_to_py(const IntervalVar& interval);
PyObject* intervals_to_py(const std::vector<IntervalVar>& intervals);
PyObject* match_to_py(const MatchesVar& match);
