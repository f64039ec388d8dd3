// Internal: the rules the intersection search is built from. Each takes the
// tolerance as its last argument, MARGIN unless a caller says otherwise.
#pragma once

#include "cue_align.h"
#include "margin.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The pair test over anything with `start` and `end` (records or spans):
// (contained, margin). Two cues belong together when either is true.
// Differences are taken in 64 bits, so times near the limits of int32_t
// compare correctly.
template <class Cue>
std::pair<bool, bool> pair_test(const Cue& a, const Cue& b, int32_t margin) {
    // Same start counts as contained whatever the ends.
    const bool contained = a.start < b.start ? a.end >= b.end : (b.end >= a.end || a.start == b.start);
    const auto within = [margin](int32_t x, int32_t y) {
        const int64_t d = int64_t{x} - int64_t{y};
        return (d < 0 ? -d : d) <= margin;
    };
    return {contained, within(a.start, b.start) || within(a.end, b.end)};
}

inline bool belong(const std::pair<bool, bool>& test) { return test.first || test.second; }

std::pair<bool, bool> check_interval_conditions(const IntervalVar& a, const IntervalVar& b, int32_t margin = MARGIN);

// The candidate scan over `set` from position `from`, read in place: calls
// `take(k)` for each position k whose cue belongs with `interval`, in order,
// and returns the position just past the last one taken (`from` when none
// is). The walk stops at the first cue that starts at or after the end of
// `interval` and is not within the margin of it, so `set` must be in
// ascending order of start.
template <class Cue, class Take>
std::size_t scan_candidates(const Cue& interval, const std::vector<Cue>& set, std::size_t from, int32_t margin,
                            Take&& take) {
    std::size_t next = from;
    for (std::size_t k = from; k < set.size(); ++k) {
        const auto test = pair_test(interval, set[k], margin);
        if (belong(test)) {
            take(k);
            next = k + 1;
        }
        if (set[k].start >= interval.end && !test.second) {
            break;
        }
    }
    return next;
}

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
