// Piecewise offsets: which candidate offset each target cue takes, by
// dynamic programming over the cues in order.
#pragma once

#include <cstddef>
#include <vector>

#include "speech_track.h"

namespace cue_sync {

// For each cue of `target` (sorted by start, scaled by `ratio`), the position
// in `offsets` that maximises the total overlap with the reference's speech,
// beyond the overlap that the speech around would give by chance,
// less a penalty for every change (at least `penalty` ms, more where the
// overlap is noisy) of offset between consecutive cues; a
// change is a jump of at least `min_cut` ms (smaller ones are re-timing, not
// cuts).
// With `penalty` < 0 no change is allowed: one offset for all.
std::vector<std::size_t> choose_offsets(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                                        const std::vector<double>& offsets, double penalty, double min_cut);

}  // namespace cue_sync
