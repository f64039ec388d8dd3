// Speech rasterised into bins: the signal the correlations work on.
#pragma once

#include <vector>

#include "speech_track.h"

namespace cue_sync {

// Bin k covers [origin + k * bin, origin + (k + 1) * bin) in the track's time
// after scaling by `ratio`; its value is the share of it that holds speech.
struct SpeechMask {
    double origin = 0.0;
    double bin = 1.0;
    std::vector<double> values;
};

// `ratio` must be positive.
SpeechMask speech_mask(const SpeechTrack& track, double ratio, double bin);

}  // namespace cue_sync
