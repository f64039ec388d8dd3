// Internal: the rules the intersection search is built from, as templates over
// records or spans; each takes the tolerance as its last argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cue_align.h"
#include "margin.h"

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
