// The ratio between the two tracks' clocks: which of the common framerate
// changes (or none) lays the target's speech best on the reference's, and
// the global offset peaks under it.
#pragma once

#include <vector>

#include "overlap_profile.h"
#include "speech_track.h"

namespace cue_sync {

// The offset that suits the target best around one time along it.
struct LocalOffset {
    double time = 0.0;  // ms, scaled target time
    double offset = 0.0;
};

struct RatioPeaks {
    double ratio = 1.0;
    std::vector<OffsetPeak> peaks;  // highest first
    double share = 0.0;             // the highest peak over the scaled target's speech
};

// 1, and every ratio between two of 23.976, 24, 25, 29.97 and 30 fps.
std::vector<double> common_ratios();

// Correlates the speech of both tracks (by FFT, in bins of at least `bin`
// ms) under each ratio and returns each ratio's strongest offsets.
std::vector<RatioPeaks> correlation_peaks(const SpeechTrack& reference, const SpeechTrack& target,
                                          const std::vector<double>& ratios, double bin, std::size_t count);

// A ratio that corrects a steady drift of the local offsets found along the
// target (time, offset): the slope of the line through most of them, found
// by trying the lines through pairs of them; 1 when no line holds at least
// half of them within `tolerance` ms.
double drift_ratio(const std::vector<LocalOffset>& local_offsets, double tolerance);

}  // namespace cue_sync
