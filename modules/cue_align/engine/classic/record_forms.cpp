// The engine's record-copying forms of the pairing and of the index queries:
// find_intersections_c and IntervalSearch's record answers. The Python modules
// do not call this code; they work on positions into their own cue lists.
#include "classic/record_forms.h"

#include "intersections.h"
#include "interval_search.h"
#include "margin.h"

namespace {

// Turns positions found by the search back into copied records. For pairing, the tracks are
// reduced to start and end spans, searched, and each group is then filled from the original
// tracks, so texts are copied only for cues that land in a group. For index queries, the positions
// found select records from the sorted data. Both rely on a position meaning the same cue in the
// searched times and in the records.
std::vector<CueSpan> spans_of(const std::vector<IntervalVar>& cues) {
    std::vector<CueSpan> spans;
    spans.reserve(cues.size());
    for (const IntervalVar& cue : cues) {
        spans.push_back({cue.start, cue.end});
    }
    return spans;
}

// Copies the cues named by positions[begin] up to but not including positions[end]; begin must not
// exceed end, or the reserve size would wrap around.
std::vector<IntervalVar> copies(const std::vector<IntervalVar>& track, const std::vector<std::size_t>& positions,
                                std::size_t begin, std::size_t end) {
    std::vector<IntervalVar> cues;
    cues.reserve(end - begin);
    for (std::size_t k = begin; k < end; ++k) {
        cues.push_back(track[positions[k]]);
    }
    return cues;
}

}  // namespace

std::vector<MatchesVar> find_intersections_with_margin(const std::vector<IntervalVar>& set_a,
                                                       const std::vector<IntervalVar>& set_b, int32_t margin) {
    const IntersectionPositions found =
        find_intersection_positions_with_margin(spans_of(set_a), spans_of(set_b), margin);
    std::vector<MatchesVar> intersections;
    intersections.reserve(found.groups.size());
    std::size_t original_begin = 0;
    std::size_t reference_begin = 0;
    // The groups share one position list per side, and each stores only where its part ends. With
    // original_end 2 and then 5, the first group takes entries 0 and 1, the second 2 to 4. The
    // groups must therefore be walked in order.
    for (const GroupBounds& bounds : found.groups) {
        MatchesVar group;
        group.start = bounds.start;
        group.end = bounds.end;
        group.original = copies(set_a, found.original, original_begin, bounds.original_end);
        group.reference = copies(set_b, found.reference, reference_begin, bounds.reference_end);
        original_begin = bounds.original_end;
        reference_begin = bounds.reference_end;
        intersections.push_back(std::move(group));
    }
    return intersections;
}

std::vector<MatchesVar> find_intersections_c(const std::vector<IntervalVar>& set_a,
                                             const std::vector<IntervalVar>& set_b) {
    return find_intersections_with_margin(set_a, set_b, MARGIN);
}

std::vector<IntervalVar> find_overlapping_in(const std::vector<IntervalVar>& data,
                                             const std::vector<int32_t>& start_times, int32_t start_q, int32_t end_q,
                                             int32_t margin) {
    // The end times are gathered in the order of `data`, which must also be the order of
    // `start_times`, since one position indexes all three.
    std::vector<int32_t> end_times;
    for (const IntervalVar& record : data) {
        end_times.push_back(record.end);
    }
    std::vector<IntervalVar> result;
    for (std::size_t k : overlapping_positions(start_times, end_times, start_q, end_q, margin)) {
        result.push_back(data[k]);
    }
    return result;
}

std::vector<IntervalVar> IntervalSearch::find_overlapping_intervals(int32_t start_q, int32_t end_q) const {
    std::vector<IntervalVar> result;
    for (std::size_t k : find_overlapping_positions(start_q, end_q)) {
        result.push_back(data[k]);
    }
    return result;
}

std::vector<std::size_t> IntervalSearch::find_overlapping_positions(int32_t start_q, int32_t end_q) const {
    return overlapping_positions(start_times, end_times, start_q, end_q, MARGIN);
}

// The position is not range-checked, and the reference is valid only while the index and its data
// last.
const IntervalVar& IntervalSearch::record(std::size_t position) const { return data[position]; }
