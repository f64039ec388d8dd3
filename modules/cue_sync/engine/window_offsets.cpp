/*
 * Walks the target in consecutive windows, sums the overlap of each window's cues on one shared
 * grid of offsets, and keeps the highest peaks.
 */
#include "window_offsets.h"

#include <algorithm>
#include <cmath>

namespace cue_sync {

namespace {

constexpr double kBin = 100.0;  // ms

}  // namespace

WindowOffsets window_offsets(const SpeechTrack& reference, const std::vector<Span>& target, double ratio, double center,
                             double reach, std::size_t window_cues, std::size_t per_window) {
    WindowOffsets out;
    const auto size = static_cast<std::size_t>(2.0 * reach / kBin) + 1;
    // Reused for every window: take() below also clears it, so no window sees the cues of the one
    // before.
    OverlapProfile profile(center - reach, kBin, size);
    // The step must be at least 1 for the loop to advance; the last window may be shorter.
    for (std::size_t first = 0; first < target.size(); first += window_cues) {
        const std::size_t last = std::min(target.size(), first + window_cues);
        for (std::size_t k = first; k < last; ++k) {
            profile.add(reference, static_cast<double>(target[k].start) * ratio,
                        static_cast<double>(target[k].end) * ratio);
        }
        const std::vector<OffsetPeak> peaks = top_peaks(profile.take(), profile.lo(), kBin, 1000.0, per_window);
        // A window without peaks adds nothing, so entries in best need not match window numbers.
        if (peaks.empty()) continue;
        const double middle =
            0.5 * (static_cast<double>(target[first].start) + static_cast<double>(target[last - 1].end)) * ratio;
        out.best.push_back({middle, peaks.front().offset});
        out.candidates.insert(out.candidates.end(), peaks.begin(), peaks.end());
    }
    return out;
}

}  // namespace cue_sync
