// Offsets that suit stretches of the target: the candidates a cut search
// chooses from.
#pragma once

#include <cstddef>
#include <vector>

#include "framerate_search.h"
#include "overlap_profile.h"

namespace cue_sync {

struct WindowOffsets {
    std::vector<OffsetPeak> candidates;  // every window's peaks
    std::vector<LocalOffset> best;       // each window's strongest peak
};

// Splits the target's cues (sorted by start, scaled by `ratio`) into windows
// of `window_cues` consecutive cues and finds, for each, its `per_window`
// best offsets within `center` ± `reach` ms.
WindowOffsets window_offsets(const SpeechTrack& reference, const std::vector<Span>& target, double ratio, double center,
                             double reach, std::size_t window_cues, std::size_t per_window);

}  // namespace cue_sync
