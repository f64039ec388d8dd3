/*
 * Spreads each speech run over the bins it touches, in proportion to the part of each bin it
 * covers. With bins of 400, a run from 500 to 1300 gives origin 400 and the shares 0.75, 1 and
 * 0.25.
 */
#include "speech_mask.h"

#include <algorithm>
#include <cmath>

namespace cue_sync {

SpeechMask speech_mask(const SpeechTrack& track, double ratio, double bin) {
    SpeechMask mask;
    mask.bin = bin;
    mask.origin = std::floor(static_cast<double>(track.first()) * ratio / bin) * bin;
    const double end = static_cast<double>(track.last()) * ratio;
    mask.values.assign(static_cast<std::size_t>(std::ceil(std::max(0.0, end - mask.origin) / bin)) + 1, 0.0);
    for (const Span& run : track.runs()) {
        const double s = (static_cast<double>(run.start) * ratio - mask.origin) / bin;
        const double e = (static_cast<double>(run.end) * ratio - mask.origin) / bin;
        auto first = static_cast<std::size_t>(s), last = static_cast<std::size_t>(e);
        last = std::min(last, mask.values.size() - 1);
        // A run inside one bin needs its own case: the two edge terms below would add e - s + 1.
        if (first == last) {
            mask.values[first] += e - s;
            continue;
        }
        mask.values[first] += static_cast<double>(first + 1) - s;
        for (std::size_t k = first + 1; k < last; ++k)
            mask.values[k] += 1.0;
        mask.values[last] += e - static_cast<double>(last);
    }
    return mask;
}

}  // namespace cue_sync
