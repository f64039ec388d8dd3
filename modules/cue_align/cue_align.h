// Public interface of the cue pairing engine. Knows nothing of Python.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One timed cue. `text`, `original` and `nl` travel with it untouched.
struct IntervalVar {
    int32_t start = 0;
    int32_t end = 0;
    std::string text;
    std::string original;
    int32_t nl = 0;
};

// One group: an anchor cue and its partners. Cues from set A are in
// `original`, cues from set B in `reference`.
struct MatchesVar {
    int32_t start = 0;
    int32_t end = 0;
    std::vector<IntervalVar> original;
    std::vector<IntervalVar> reference;
};

// Pairs the cues of two tracks (each in ascending order of start) into groups,
// with the margin read at load.
std::vector<MatchesVar> find_intersections_c(const std::vector<IntervalVar>& set_a,
                                             const std::vector<IntervalVar>& set_b);

// Overlap index over one track. The records are kept sorted by start (ties
// in the given order), so a track given out of order is answered exactly.
class IntervalSearch {
public:
    explicit IntervalSearch(const std::vector<IntervalVar>& intervals);
    std::vector<IntervalVar> find_overlapping_intervals(int32_t start_q, int32_t end_q) const;

private:
    void extract_starts();

    std::vector<IntervalVar> data;
    std::vector<int32_t> start_times;
};

// The pairing tolerance, fixed when the library is loaded from PAIR_MARGIN
// (1000 when unset). `margin_error()` is non-empty when PAIR_MARGIN was set
// but unusable; the margin must not be used then.
int32_t pair_margin();
const std::string& margin_error();
