// A mapping of pattern -> replacement read into the engine's word values.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <utility>
#include <vector>

#include "rewriter_api.h"

using WordValues = std::vector<std::pair<std::string, WordValue>>;

// Reads a dict (or any object with items()) whose keys are str and whose
// values are str, None, bool, int or float. Returns -1 with TypeError (or the
// conversion's error) set otherwise.
int word_values_from_mapping(PyObject* mapping, WordValues& out);
