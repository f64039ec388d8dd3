// Offsets that suit stretches of the target: the candidates a cut search
// chooses from.
#pragma once

#include <cstddef>
#include <vector>

#include "overlap_profile.h"

namespace cue_sync {

// Splits the target's cues (sorted by start, scaled by `ratio`) into windows
// of `window_cues` consecutive cues and finds, for each, its `per_window`
// best offsets within `center` ± `reach` ms: all windows' peaks together.
std::vector<OffsetPeak> window_offsets(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                                       double center, double reach, std::size_t window_cues, std::size_t per_window);

}  // namespace cue_sync
