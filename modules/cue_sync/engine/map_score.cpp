/*
 * Looks up the piece of a time map that holds a target time, applies its ratio and offset, and
 * measures how much of the mapped cue time overlaps reference speech.
 */
#include "map_score.h"

#include <algorithm>

namespace cue_sync {

namespace {

// The search finds the first segment that starts after t and steps back one, so a time on a
// boundary takes the later segment. `segments` must not be empty, and segment ends are not
// consulted.
const MapSegment& segment_at(const std::vector<MapSegment>& segments, double t) {
    auto it = std::upper_bound(segments.begin(), segments.end(), t, [](double time, const MapSegment& s) {
        return s.has_start && time < static_cast<double>(s.start);
    });
    return it == segments.begin() ? segments.front() : *(it - 1);
}

}  // namespace

double map_time(const std::vector<MapSegment>& segments, double t) {
    const MapSegment& s = segment_at(segments, t);
    return t * s.ratio + s.offset;
}

double map_score(const SpeechTrack& reference, const std::vector<Span>& target,
                 const std::vector<MapSegment>& segments) {
    double on_speech = 0.0, total = 0.0;
    for (const Span& cue : target) {
        // A cue is mapped by the segment its start lies in.
        const MapSegment& s = segment_at(segments, static_cast<double>(cue.start));
        const double start = static_cast<double>(cue.start) * s.ratio + s.offset;
        const double end = static_cast<double>(cue.end) * s.ratio + s.offset;
        on_speech += reference.overlap(start, end);
        total += end - start;
    }
    return total > 0.0 ? std::clamp(on_speech / total, 0.0, 1.0) : 0.0;
}

}  // namespace cue_sync
