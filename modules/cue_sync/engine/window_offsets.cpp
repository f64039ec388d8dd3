#include "window_offsets.h"

#include <algorithm>
#include <cmath>

namespace cue_sync {

namespace {

constexpr double kBin = 100.0;  // ms

}  // namespace

std::vector<OffsetPeak> window_offsets(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                                       double center, double reach, std::size_t window_cues, std::size_t per_window) {
    std::vector<OffsetPeak> out;
    const auto size = static_cast<std::size_t>(2.0 * reach / kBin) + 1;
    OverlapProfile profile(center - reach, kBin, size);
    for (std::size_t first = 0; first < target.size(); first += window_cues) {
        const std::size_t last = std::min(target.size(), first + window_cues);
        for (std::size_t k = first; k < last; ++k) {
            profile.add(reference, static_cast<double>(target[k].start) * ratio,
                        static_cast<double>(target[k].end) * ratio);
        }
        const std::vector<OffsetPeak> peaks = top_peaks(profile.take(), profile.lo(), kBin, 1000.0, per_window);
        if (peaks.empty()) continue;
        out.insert(out.end(), peaks.begin(), peaks.end());
    }
    return out;
}

}  // namespace cue_sync
