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

// The keys of cue, record and group dictionaries.
enum RecordKey { kStart, kEnd, kText, kOriginal, kNl, kReference, kRecordKeyCount };

// The interned key (borrowed; kept for the process).
PyObject* record_key(RecordKey k);

// item[key] as a new reference; an exact dict without the key raises
// KeyError(key), other objects raise what their item access raises.
PyObject* fetch_cue_value(PyObject* item, RecordKey k);

// Each reader returns 0, or -1 with a Python exception set.
int int_from_py(PyObject* obj, int32_t& out);
int interval_from_py(PyObject* obj, IntervalVar& out);
int intervals_from_py(PyObject* obj, std::vector<IntervalVar>& out);
int match_from_py(PyObject* obj, MatchesVar& out);

// Returns a new reference, or null with a Python exception set.
PyObject* interval_to_py(const IntervalVar& interval);
