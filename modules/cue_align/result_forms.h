// The result forms of cues and groups, and the module functions
// interval_to_dict and match_to_dict that build them.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cvkit/function.hpp>

#include <vector>

#include "cue_align.h"

extern const cvkit::FunctionSpec interval_to_dict_spec;
extern const cvkit::FunctionSpec match_to_dict_spec;

int prepare_result_constants();

// interval_to_dict(interval_to_py(r)) for each record, in a new list; the name
// interval_to_dict is looked up in `globals` (then the builtins) per record.
PyObject* intervals_through_interval_to_dict(const std::vector<IntervalVar>& intervals, PyObject* globals);

// match_to_dict(match_to_py(match)), the name looked up in `globals` (then the
// builtins).
PyObject* match_through_match_to_dict(const MatchesVar& match, PyObject* globals);
