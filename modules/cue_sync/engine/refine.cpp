/*
 * Slides a run of cues over the reference's speech in steps of one millisecond and returns the
 * shift with the most smoothed overlap. One profile sums the overlap of the cues, two moving
 * averages smooth it, and the search then reads only the part within reach. With no overlap
 * anywhere the whole range ties, so the result is about the guess itself.
 */
#include "refine.h"

#include <algorithm>
#include <cmath>

#include "overlap_profile.h"

namespace cue_sync {

namespace {

// Moving sums over 2 * half + 1 values, twice: a triangle of that half-width.
std::vector<double> smoothed(const std::vector<double>& values, std::size_t half) {
    std::vector<double> out = values;
    for (int pass = 0; pass < 2; ++pass) {
        // Prefix sums make each mean one subtraction and let the pass overwrite its own input. At
        // the ends the window is cut short and divided by its real count.
        std::vector<double> sums(out.size() + 1, 0.0);
        for (std::size_t k = 0; k < out.size(); ++k)
            sums[k + 1] = sums[k] + out[k];
        for (std::size_t k = 0; k < out.size(); ++k) {
            const std::size_t from = k > half ? k - half : 0, to = std::min(out.size(), k + half + 1);
            out[k] = (sums[to] - sums[from]) / static_cast<double>(to - from);
        }
    }
    return out;
}

}  // namespace

double refine_offset(const SpeechTrack& reference, const std::vector<Span>& target, std::size_t first, std::size_t last,
                     double ratio, double guess, double reach, double smoothing) {
    const auto half = static_cast<std::size_t>(std::max(0.0, smoothing / 2.0));
    const double lo = std::round(guess - reach) - static_cast<double>(2 * half);
    // A reach of 1000 and a smoothing of 800 give half = 400 and 3601 offsets, of which the middle
    // 2001 are searched. Two passes of half each draw on 2 * half neighbours, hence that margin on
    // both sides.
    const auto size = static_cast<std::size_t>(2.0 * reach) + 4 * half + 1;
    OverlapProfile profile(lo, 1.0, size);
    for (std::size_t k = first; k < last; ++k) {
        profile.add(reference, static_cast<double>(target[k].start) * ratio,
                    static_cast<double>(target[k].end) * ratio);
    }
    std::vector<double> values = profile.take();
    if (half > 0) values = smoothed(values, half);
    // Only offsets within the reach count; the margins feed the smoothing.
    const std::size_t begin = 2 * half, end = values.size() - 2 * half;
    const auto best = static_cast<std::size_t>(std::max_element(values.begin() + static_cast<std::ptrdiff_t>(begin),
                                                                values.begin() + static_cast<std::ptrdiff_t>(end)) -
                                               values.begin());
    // Rounding in the sums can split a flat top, so values a millionth lower still tie.
    const double level = values[best] - 1e-6 * (1.0 + values[best]);
    std::size_t from = best, to = best;
    while (from > begin && values[from - 1] >= level)
        --from;
    while (to + 1 < end && values[to + 1] >= level)
        ++to;
    return lo + 0.5 * static_cast<double>(from + to);
}

}  // namespace cue_sync
