// Public interface of the cue pairing engine. Knows nothing of Python.
#pragma once

#include <cstddef>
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

// The times of one cue: all the search reads of it.
struct CueSpan {
    int32_t start = 0;
    int32_t end = 0;
};

// One group of a positional search: its span, and where its members end in
// the member lists (they begin where the previous group's members end).
struct GroupBounds {
    int32_t start = 0;
    int32_t end = 0;
    std::size_t original_end = 0;
    std::size_t reference_end = 0;
};

// The groups of find_intersections_c as positions into the two tracks, for
// callers that keep the cues themselves: group k holds the set A cues at
// original[groups[k-1].original_end, groups[k].original_end) and the set B
// cues at reference[...] likewise, in the order find_intersections_c lists
// them.
struct IntersectionPositions {
    std::vector<GroupBounds> groups;
    std::vector<std::size_t> original;
    std::vector<std::size_t> reference;
};

IntersectionPositions find_intersection_positions(const std::vector<CueSpan>& set_a, const std::vector<CueSpan>& set_b);

// One overlap query, run step by step over the starts and ends of a track
// sorted by start: no allocation, so it cannot fail. A copy resumes where the
// original stands, which lets a caller count the answers, then walk them again.
class OverlapScan {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    OverlapScan(const std::vector<int32_t>& start_times, const std::vector<int32_t>& end_times, int32_t start_q,
                int32_t end_q, int32_t margin);
    // The position of the next accepted record, ascending, or npos once the
    // scan has passed the last candidate.
    std::size_t next();

private:
    const int32_t* starts_;
    const int32_t* ends_;
    std::size_t size_;
    // Bounds and lengths in 64 bits: near the int32_t limits they leave its range.
    int64_t lo_;
    int64_t hi_;
    int64_t range_length_;
    std::size_t at_;
};

// Overlap index over one track. The records are kept sorted by start (ties
// in the given order), so a track given out of order is answered exactly.
class IntervalSearch {
public:
    explicit IntervalSearch(const std::vector<IntervalVar>& intervals);
    std::vector<IntervalVar> find_overlapping_intervals(int32_t start_q, int32_t end_q) const;
    // The same query without copies: positions for record(), in the order
    // find_overlapping_intervals returns the records.
    std::vector<std::size_t> find_overlapping_positions(int32_t start_q, int32_t end_q) const;
    // The same positions, one at a time.
    OverlapScan scan_overlapping(int32_t start_q, int32_t end_q) const;
    const IntervalVar& record(std::size_t position) const;
    // Where the record at `position` was in the vector given to the constructor.
    std::size_t given_position(std::size_t position) const;

private:
    void extract_starts();

    std::vector<IntervalVar> data;
    std::vector<int32_t> start_times;
    // The ends in the same order: the scan reads only these two compact lists.
    std::vector<int32_t> end_times;
    std::vector<std::size_t> given_order;
};

// The pairing tolerance, fixed when the library is loaded from PAIR_MARGIN
// (1000 when unset). `margin_error()` is non-empty when PAIR_MARGIN was set
// but unusable; the margin must not be used then.
int32_t pair_margin();
const std::string& margin_error();
