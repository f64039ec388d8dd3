// The result forms of cues and groups, and the module functions
// interval_to_dict and match_to_dict that build them.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cvkit/function.hpp>

#include "cue_align.h"

extern const cvkit::FunctionSpec interval_to_dict_spec;
extern const cvkit::FunctionSpec match_to_dict_spec;

int prepare_result_constants();
