// Public interface of the track synchronisation engine: pairing by overlap
// and the time map that lays one track onto another. Knows nothing of Python.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cue_sync {

// The times of one cue in milliseconds; `end` is never before `start`.
struct Span {
    int64_t start = 0;
    int64_t end = 0;
};

// Default share of the shorter cue that two cues must overlap by to pair.
// Measured on generated films (800 lines each) against copies timed ±150 ms
// apart, re-segmented, or timed by another team (boundaries 300-800 ms
// apart): a third keeps 99.7, 99.6 and 98.7 % of the true partners, and of
// the other-team lines that merely brush a neighbour's line it lets 3 %
// through (a half keeps only 96 % of the true partners; a quarter lets 8 %
// of the brushes through).
constexpr double kDefaultMinShare = 1.0 / 3.0;

// Default score below which a time map is not to be trusted; see sync_map.
extern const double kDefaultMinScore;

// One group of cues that belong together: positions into the two tracks as
// given, each list ascending.
struct OverlapGroup {
    std::vector<std::size_t> a;
    std::vector<std::size_t> b;
};

// Two cues belong together when they overlap by at least `min_share` of the
// shorter one's duration; a zero-length cue belongs with a cue whose
// half-open span [start, end) holds it, and with a zero-length cue at the same
// instant. Groups are the connected components of that relation, ordered by
// their earliest start; cues that pair with nothing are in no group. Throws
// std::invalid_argument when `min_share` is not in (0, 1] or a span ends
// before it starts.
std::vector<OverlapGroup> overlap_groups(const std::vector<Span>& a, const std::vector<Span>& b,
                                         double min_share = kDefaultMinShare);

// One piece of a time map, in target time: a target time t in
// [start, end) maps to t * ratio + offset in reference time. The first piece
// has no start and the last no end.
struct MapSegment {
    bool has_start = false;
    int64_t start = 0;
    bool has_end = false;
    int64_t end = 0;
    double ratio = 1.0;
    double offset = 0.0;
};

struct SyncOptions {
    bool cuts = true;       // allow the offset to change along the track
    bool framerate = true;  // allow a ratio other than 1
};

struct TimeMap {
    std::vector<MapSegment> segments;  // contiguous, in target time order
    // Share of the target's cue time that lies on reference cue time after
    // mapping, in [0, 1].
    double score = 0.0;
};

// The time map that lays `target` onto `reference`, from timing alone.
// Never refuses a poor map (the score says how good it is); throws
// std::invalid_argument when a track is empty or a span ends before it starts.
TimeMap sync_map(const std::vector<Span>& reference, const std::vector<Span>& target, const SyncOptions& options);

}  // namespace cue_sync
