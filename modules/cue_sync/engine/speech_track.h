// A track reduced to what synchronisation reads: where someone speaks.
#pragma once

#include <vector>

#include "cue_sync.h"

namespace cue_sync {

// The union of a track's cue spans: sorted, disjoint, none empty.
class SpeechTrack {
public:
    explicit SpeechTrack(const std::vector<Span>& cues);

    // Milliseconds of speech within [start, end).
    double overlap(double start, double end) const;
    const std::vector<Span>& runs() const { return runs_; }
    int64_t first() const { return runs_.empty() ? 0 : runs_.front().start; }
    int64_t last() const { return runs_.empty() ? 0 : runs_.back().end; }

private:
    std::vector<Span> runs_;
    std::vector<double> before_;  // speech before each run starts
};

}  // namespace cue_sync
