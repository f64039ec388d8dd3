// The pairing rules in their record-copying forms, as the engine tests and
// C++ callers use them. The Python modules do not call this code: the search
// runs on the templates of pairing_rules.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cue_align.h"
#include "margin.h"
#include "pairing_rules.h"

std::pair<bool, bool> check_interval_conditions(const IntervalVar& a, const IntervalVar& b, int32_t margin = MARGIN);

// What one candidate scan took from a track.
struct Candidates {
    std::vector<IntervalVar> cues;  // copies, in track order
    std::size_t next = 0;           // position just past the last cue taken
};

// The candidate scan, copying the cues it takes.
Candidates find_matches(const IntervalVar& interval, const std::vector<IntervalVar>& set, std::size_t from = 0,
                        int32_t margin = MARGIN);

// A group built around one anchor.
struct BuiltGroup {
    MatchesVar group;       // empty when no candidate was found
    int32_t size = 0;       // number of candidates
    std::size_t next = 0;   // position in the scanned track just past the last candidate
};

// The group builder: `interval` is the anchor, from set A when `original` is
// true, and its candidates come from the tail of `set` from `from`. The
// group spans the anchor and its candidates.
BuiltGroup process_interval(const IntervalVar& interval, const std::vector<IntervalVar>& set, bool original,
                            std::size_t from = 0, int32_t margin = MARGIN);

// The late joiner: adds `interval` to its own side of a full group when it
// pairs with the last cue of the other side. Never widens the group's start
// or end; leaves an empty group alone. Always returns true.
bool update_matches(MatchesVar& matches, const IntervalVar& interval, bool original, int32_t margin = MARGIN);
