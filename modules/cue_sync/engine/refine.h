// One offset made exact to the millisecond.
#pragma once

#include <cstddef>
#include <vector>

#include "speech_track.h"

namespace cue_sync {

// The offset within `guess` ± `reach` ms at which the cues target[first,
// last) (sorted by start, scaled by `ratio`) overlap the reference's speech
// most, that overlap first smoothed over `smoothing` ms either way: where
// two teams timed the same lines, boundaries lie a few hundred milliseconds
// apart either way, and the plain overlap then peaks off the true offset on
// both sides of it. Ties go to the middle of the best stretch.
double refine_offset(const SpeechTrack& reference, const std::vector<Span>& target, std::size_t first, std::size_t last,
                     double ratio, double guess, double reach, double smoothing);

}  // namespace cue_sync
