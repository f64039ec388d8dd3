// How much of a target lies on the reference's speech once mapped.
#pragma once

#include <vector>

#include "cue_sync.h"
#include "speech_track.h"

namespace cue_sync {

// Where target time t goes under `segments` (contiguous, in order).
double map_time(const std::vector<MapSegment>& segments, double t);

// Share of the target's cue time (after mapping) that lies on reference
// speech, in [0, 1]; 0 when the target has no cue time.
double map_score(const SpeechTrack& reference, const std::vector<Span>& target,
                 const std::vector<MapSegment>& segments);

}  // namespace cue_sync
