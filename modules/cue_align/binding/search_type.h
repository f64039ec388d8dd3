// The class PyIntervalSearch: one IntervalSearch index over a track of cues.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Native entry points published in the class dictionary (as a capsule named
// by `kNativeEntriesCapsule` under the attribute "_native_entries").
struct PyIntervalSearchEntries {
    // With `dispatch` set, an override defined by a Python subclass is called
    // instead; its result must be a list or None.
    PyObject* (*find_overlapping_intervals)(PyObject* self, int start_q, int end_q, int dispatch);
};

inline constexpr const char* kNativeEntriesCapsule = "c_vernifier.cue_align.PyIntervalSearch._native_entries";

// Creates the class, binds it in `module` and installs its methods and its
// pickling refusal. 0, or -1 with an exception set.
int add_interval_search_type(PyObject* module, PyObject* module_name);
