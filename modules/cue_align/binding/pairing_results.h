// The results of find_intersections, built from the positional groups of the
// search and the Python objects of the cues.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <vector>

#include "cue_align.h"
#include "cue_objects.h"

// For each group in order: match_to_dict(group dictionary), the names
// match_to_dict and interval_to_dict looked up in `globals` (then the
// builtins) per group and per cue. Where a name resolves to this module's own
// function, its result is built directly from the cue objects; otherwise the
// function found gets the group or record dictionary with bytes texts.
// Returns a new list, or null with an exception set.
PyObject* pairing_results(const IntersectionPositions& found, PairingTrack& set_a, PairingTrack& set_b,
                          PyObject* globals);

// interval_to_dict(record dictionary) for the cue of `track` at each
// position that `scan` yields, in a new list, the name looked up in `globals`
// (then the builtins) per cue, with the same direct building as above.
PyObject* scanned_cues_through_interval_to_dict(PairingTrack& track, const OverlapScan& scan, PyObject* globals);
