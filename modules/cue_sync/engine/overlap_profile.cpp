/*
 * Sums, over a grid of offsets, how long the added cues overlap the reference's runs when shifted
 * by each offset, and picks separated peaks from such a curve. Each pair of cue and run adds at
 * most four slope changes, whatever the number of bins; take() turns these into values by running
 * sums and clears them for reuse.
 */
#include "overlap_profile.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace cue_sync {

OverlapProfile::OverlapProfile(double lo, double bin, std::size_t size)
    : lo_(lo), bin_(bin), slope_(size + 1, 0.0), intercept_(size + 1, 0.0) {}

// Adds weight * (offset - at) from `at` onwards, stored at the first bin not before it. With lo 0,
// bin 10 and `at` 25, u is 2.5 and bin 3 gets 10 * (3 - 2.5) = 5. A ramp that starts before the
// grid goes into bin 0 with its negative u, so its values stay right.
void OverlapProfile::add_ramp(double at, double weight) {
    const double u = (at - lo_) / bin_;
    const double first = std::ceil(u);
    if (first >= static_cast<double>(slope_.size() - 1)) return;
    const std::size_t k = first <= 0.0 ? 0 : static_cast<std::size_t>(first);
    slope_[k] += weight;
    intercept_[k] += weight * u;
}

void OverlapProfile::add(const SpeechTrack& reference, double start, double end) {
    const double length = end - start;
    if (!(length > 0.0)) return;
    const double hi = lo_ + bin_ * static_cast<double>(slope_.size() - 1);
    const std::vector<Span>& runs = reference.runs();
    // Runs that the cue can reach at some offset in [lo, hi]: ends after
    // start + lo, starts before end + hi.
    auto it = std::upper_bound(runs.begin(), runs.end(), start + lo_,
                               [](double t, const Span& run) { return t < static_cast<double>(run.end); });
    for (; it != runs.end() && static_cast<double>(it->start) < end + hi; ++it) {
        // Overlap against offset is a trapezoid: for cue 0-10 and run 100-130 it rises from offset
        // 90 to 100, stays at 10 until 120 and is back to 0 at 130.
        const double c = static_cast<double>(it->start), e = static_cast<double>(it->end);
        const double shorter = std::min(length, e - c);
        add_ramp(c - end, 1.0);
        add_ramp(c - end + shorter, -1.0);
        add_ramp(e - start - shorter, -1.0);
        add_ramp(e - start, 1.0);
    }
}

std::vector<double> OverlapProfile::take() {
    const std::size_t size = slope_.size() - 1;
    std::vector<double> values(size);
    double slope = 0.0, intercept = 0.0;
    for (std::size_t k = 0; k < size; ++k) {
        slope += slope_[k];
        intercept += intercept_[k];
        values[k] = std::max(0.0, bin_ * (static_cast<double>(k) * slope - intercept));
    }
    std::fill(slope_.begin(), slope_.end(), 0.0);
    std::fill(intercept_.begin(), intercept_.end(), 0.0);
    return values;
}

std::vector<OffsetPeak> top_peaks(const std::vector<double>& values, double lo, double bin, double spacing,
                                  std::size_t count) {
    std::vector<std::size_t> maxima;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Strict on the left only, so a flat top counts once, at its first bin.
        const bool left = k == 0 || values[k] > values[k - 1];
        const bool right = k + 1 == values.size() || values[k] >= values[k + 1];
        if (left && right && values[k] > 0.0) maxima.push_back(k);
    }
    // A few peaks from many maxima: pick the highest left each time.
    std::vector<OffsetPeak> peaks;
    while (peaks.size() < count) {
        std::size_t best = values.size();
        for (std::size_t k : maxima) {
            if (best != values.size() && values[k] <= values[best]) continue;
            const double offset = lo + bin * static_cast<double>(k);
            const bool near = std::any_of(peaks.begin(), peaks.end(),
                                          [&](const OffsetPeak& p) { return std::abs(p.offset - offset) < spacing; });
            if (!near) best = k;
        }
        // The maxima left are all too close to chosen peaks, so fewer than `count` are returned.
        if (best == values.size()) break;
        peaks.push_back({lo + bin * static_cast<double>(best), values[best]});
    }
    return peaks;
}

}  // namespace cue_sync
