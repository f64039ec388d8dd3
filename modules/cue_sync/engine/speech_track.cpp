/*
 * Merges the cues into disjoint runs and keeps a running total of speech beside them. An overlap
 * query is then the difference of two binary searches, whatever number of runs lies between its
 * ends.
 */
#include "speech_track.h"

#include <algorithm>

namespace cue_sync {

SpeechTrack::SpeechTrack(const std::vector<Span>& cues) {
    std::vector<Span> sorted;
    sorted.reserve(cues.size());
    for (const Span& cue : cues) {
        if (cue.end > cue.start) sorted.push_back(cue);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Span& x, const Span& y) { return x.start < y.start; });
    for (const Span& cue : sorted) {
        // Touching cues join as well. The maximum matters for nested ones: 20-50 after 0-100 must
        // leave the end at 100.
        if (!runs_.empty() && cue.start <= runs_.back().end) {
            runs_.back().end = std::max(runs_.back().end, cue.end);
        } else {
            runs_.push_back(cue);
        }
    }
    before_.reserve(runs_.size() + 1);
    double total = 0.0;
    for (const Span& run : runs_) {
        before_.push_back(total);
        total += static_cast<double>(run.end - run.start);
    }
    before_.push_back(total);
}

double SpeechTrack::overlap(double start, double end) const {
    if (!(end > start) || runs_.empty()) return 0.0;
    // Speech in (-inf, t): whole runs before t, and the part of the run around t.
    auto speech_before = [this](double t) {
        auto it = std::upper_bound(runs_.begin(), runs_.end(), t,
                                   [](double time, const Span& run) { return time < static_cast<double>(run.start); });
        if (it == runs_.begin()) return 0.0;
        const std::size_t k = static_cast<std::size_t>(it - runs_.begin()) - 1;
        // The minimum stops counting at the run's end when t lies in the gap after it. With runs
        // 0-100 and 200-300, t = 150 gives 100 and t = 250 gives 150, so 150 to 250 holds 50.
        const double inside = std::min(t, static_cast<double>(runs_[k].end)) - static_cast<double>(runs_[k].start);
        return before_[k] + inside;
    };
    return speech_before(end) - speech_before(start);
}

}  // namespace cue_sync
