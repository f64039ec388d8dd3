// How much a set of cues overlaps a reference's speech, as a function of the
// offset they are shifted by: exact, since it is a sum of trapezoids.
#pragma once

#include <cstddef>
#include <vector>

#include "speech_track.h"

namespace cue_sync {

// One local maximum of an overlap function.
struct OffsetPeak {
    double offset = 0.0;   // ms
    double overlap = 0.0;  // ms of speech on speech
};

// The overlap at offsets lo, lo + bin, ..., lo + (size - 1) * bin.
class OverlapProfile {
public:
    OverlapProfile(double lo, double bin, std::size_t size);

    // Adds the cue [start, end) (already scaled): its overlap with every
    // speech run, as a function of the offset.
    void add(const SpeechTrack& reference, double start, double end);
    // The overlap at each offset; the profile starts afresh afterwards.
    std::vector<double> take();
    double lo() const { return lo_; }
    double bin() const { return bin_; }

private:
    void add_ramp(double at, double weight);

    double lo_;
    double bin_;
    // Each trapezoid is four ramps max(0, d - p) with weights +1, -1, -1, +1;
    // per grid point, the weights starting there and their weighted positions.
    std::vector<double> slope_;
    std::vector<double> intercept_;
};

// Local maxima of `values` (offset lo + k * bin), at least `spacing` ms apart,
// highest first, at most `count` of them.
std::vector<OffsetPeak> top_peaks(const std::vector<double>& values, double lo, double bin, double spacing,
                                  std::size_t count);

}  // namespace cue_sync
