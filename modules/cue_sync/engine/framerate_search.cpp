#include "framerate_search.h"

#include <algorithm>
#include <cmath>

#include "fft.h"
#include "speech_mask.h"

namespace cue_sync {

namespace {

// Bins a transform may hold: the bin grows for tracks that span more than
// about a day at the requested one.
constexpr double kMaxBins = 1 << 18;

// A drift line needs this many local offsets, and a slope this small: larger
// changes of rate are the common ratios' business.
constexpr std::size_t kMinDriftPoints = 6;
constexpr double kMaxDrift = 0.02;

double track_seconds(const SpeechTrack& track, double ratio) {
    return (static_cast<double>(track.last()) - static_cast<double>(track.first())) * ratio;
}

}  // namespace

std::vector<double> common_ratios() {
    const double rates[] = {24000.0 / 1001.0, 24.0, 25.0, 30000.0 / 1001.0, 30.0};
    std::vector<double> ratios = {1.0};
    for (double from : rates) {
        for (double to : rates) {
            const double r = from / to;
            bool known = std::any_of(ratios.begin(), ratios.end(), [r](double x) { return std::abs(x - r) < 1e-9; });
            if (!known) ratios.push_back(r);
        }
    }
    return ratios;
}

std::vector<RatioPeaks> correlation_peaks(const SpeechTrack& reference, const SpeechTrack& target,
                                          const std::vector<double>& ratios, double bin, std::size_t count) {
    double widest = track_seconds(reference, 1.0);
    for (double r : ratios)
        widest = std::max(widest, track_seconds(target, r));
    bin = std::max(bin, widest / kMaxBins);
    const SpeechMask ref = speech_mask(reference, 1.0, bin);
    std::vector<SpeechMask> masks;
    std::vector<std::vector<double>> signals;
    std::size_t longest = 0;
    for (double r : ratios) {
        masks.push_back(speech_mask(target, r, bin));
        longest = std::max(longest, masks.back().values.size());
    }
    const std::size_t size = fft_size(ref.values.size() + longest);
    for (SpeechMask& m : masks)
        signals.push_back(std::move(m.values));
    const std::vector<std::vector<double>> correlations = cross_correlate(ref.values, signals, size);

    std::vector<RatioPeaks> out;
    double speech = 0.0;
    for (const Span& run : target.runs())
        speech += static_cast<double>(run.end - run.start);
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        // Shift s moves target bin j onto reference bin j + s; negative shifts
        // wrap around to the end. Unrolled so that offsets ascend.
        const std::vector<double>& c = correlations[k];
        const std::size_t below = signals[k].size();
        std::vector<double> values;
        values.reserve(below + ref.values.size());
        for (std::size_t s = size - below; s < size; ++s)
            values.push_back(c[s] * bin);
        for (std::size_t s = 0; s < ref.values.size(); ++s)
            values.push_back(c[s] * bin);
        const double lo = ref.origin - masks[k].origin - static_cast<double>(below) * bin;
        RatioPeaks result;
        result.ratio = ratios[k];
        result.peaks = top_peaks(values, lo, bin, 3.0 * bin + 2000.0, count);
        result.share = result.peaks.empty() ? 0.0 : result.peaks.front().overlap / (speech * ratios[k]);
        out.push_back(std::move(result));
    }
    return out;
}

double drift_ratio(const std::vector<LocalOffset>& local_offsets, double tolerance) {
    const std::size_t n = local_offsets.size();
    if (n < kMinDriftPoints) return 1.0;
    // Lines through points far apart along the track; on long tracks only a
    // spread of them, so that the search stays near n squared.
    const std::size_t gap = std::max<std::size_t>(1, n / 3), step = std::max<std::size_t>(1, n / 40);
    std::size_t best_count = 0;
    double best_slope = 0.0;
    for (std::size_t i = 0; i < n; i += step) {
        for (std::size_t j = i + gap; j < n; j += step) {
            const LocalOffset &p = local_offsets[i], &q = local_offsets[j];
            if (q.time <= p.time) continue;
            const double slope = (q.offset - p.offset) / (q.time - p.time);
            if (std::abs(slope) > kMaxDrift) continue;
            std::size_t count = 0;
            for (const LocalOffset& x : local_offsets) {
                if (std::abs(x.offset - p.offset - slope * (x.time - p.time)) <= tolerance) ++count;
            }
            if (count > best_count) {
                best_count = count;
                best_slope = slope;
            }
        }
    }
    return 2 * best_count < n ? 1.0 : 1.0 + best_slope;
}

}  // namespace cue_sync
