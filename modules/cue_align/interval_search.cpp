// The interval index: records sorted by start, a binary search for the first
// candidate, and a scan up to the widened end of the query.
#include "interval_query.h"
#include "margin.h"

#include <algorithm>
#include <numeric>

namespace {

// Answers which records of a track overlap a queried time span. The constructor sorts the records
// by start and splits their starts and ends into parallel lists; a query binary-searches the
// starts, scans forward and collects positions, which are turned into record copies where the
// caller wants records. The lists, the sorted records and given_order share one position
// numbering, so none may be reordered alone.
constexpr double MIN_INTERVAL_OVERLAP = 0.5;

// Time arithmetic in 64 bits: lo, hi and the lengths may leave the int32_t
// range near its limits.
bool overlaps_enough(int32_t start, int32_t end, int64_t lo, int64_t hi, int64_t range_length) {
    // For the query [10000, 12000] with margin 1000, lo is 9000 and hi 13000. A record [12000,
    // 15000] overlaps by 1000: less than half its own 3000, but half of the query's 2000, so it is
    // accepted; [12500, 15500] overlaps by 500 and is rejected.
    const int64_t overlap_start = std::max<int64_t>(start, lo);
    const int64_t overlap_end = std::min<int64_t>(end, hi);
    // Clamped at zero, so a zero-length record passes on its own length, and a zero-length query
    // accepts each candidate.
    const int64_t overlap_length = std::max<int64_t>(overlap_end - overlap_start, 0);
    const int64_t interval_length = int64_t{end} - int64_t{start};
    const auto overlap = static_cast<double>(overlap_length);
    return overlap >= MIN_INTERVAL_OVERLAP * static_cast<double>(interval_length) ||
           overlap >= MIN_INTERVAL_OVERLAP * static_cast<double>(range_length);
}

}  // namespace

void sort_by_start(std::vector<IntervalVar>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const IntervalVar& x, const IntervalVar& y) { return x.start < y.start; });
}

std::vector<std::size_t> overlapping_positions(const std::vector<int32_t>& start_times,
                                               const std::vector<int32_t>& end_times,
                                               int32_t start_q, int32_t end_q, int32_t margin) {
    const int64_t lo = int64_t{start_q} - margin;
    const int64_t hi = int64_t{end_q} + margin;
    const int64_t range_length = int64_t{end_q} - int64_t{start_q};
    // Needs start_times ascending. The bound stays in 64 bits because lo can fall below the
    // int32_t minimum. Records starting before lo are skipped even when they reach into the span.
    const auto first = std::lower_bound(start_times.begin(), start_times.end(), lo,
                                        [](int32_t start, int64_t bound) { return start < bound; });
    std::vector<std::size_t> found;
    for (auto k = static_cast<std::size_t>(first - start_times.begin()); k < start_times.size(); ++k) {
        if (start_times[k] > hi) {
            break;
        }
        if (overlaps_enough(start_times[k], end_times[k], lo, hi, range_length)) {
            found.push_back(k);
        }
    }
    return found;
}

std::vector<IntervalVar> find_overlapping_in(const std::vector<IntervalVar>& data,
                                             const std::vector<int32_t>& start_times,
                                             int32_t start_q, int32_t end_q, int32_t margin) {
    // start_times must not be longer than data: the scan reads end_times at the positions it
    // visits in start_times.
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

IntervalSearch::IntervalSearch(const std::vector<IntervalVar>& intervals) {
    // Sorting the records with their starts keeps position k of start_times
    // and of data on the same record, so a track given out of order is
    // answered exactly. The sort is stable: equal starts keep their order.
    given_order.resize(intervals.size());
    std::iota(given_order.begin(), given_order.end(), std::size_t{0});
    // Sorts positions, so no strings move: starts 300, 100, 200 give the order 1, 2, 0, and
    // given_position(0) is then 1.
    std::stable_sort(given_order.begin(), given_order.end(), [&](std::size_t x, std::size_t y) {
        return intervals[x].start < intervals[y].start;
    });
    data.reserve(intervals.size());
    for (std::size_t k : given_order) {
        data.push_back(intervals[k]);
    }
    // Must follow the filling of data, and run once: extract_starts appends without clearing.
    extract_starts();
}

void IntervalSearch::extract_starts() {
    start_times.reserve(data.size());
    end_times.reserve(data.size());
    for (const IntervalVar& record : data) {
        start_times.push_back(record.start);
        end_times.push_back(record.end);
    }
}

std::vector<IntervalVar> IntervalSearch::find_overlapping_intervals(int32_t start_q,
                                                                    int32_t end_q) const {
    std::vector<IntervalVar> result;
    for (std::size_t k : find_overlapping_positions(start_q, end_q)) {
        result.push_back(data[k]);
    }
    return result;
}

std::vector<std::size_t> IntervalSearch::find_overlapping_positions(int32_t start_q,
                                                                   int32_t end_q) const {
    return overlapping_positions(start_times, end_times, start_q, end_q, MARGIN);
}

// No bounds check: the position must be below the number of records. The reference points into
// data and must not outlive the index.
const IntervalVar& IntervalSearch::record(std::size_t position) const {
    return data[position];
}

std::size_t IntervalSearch::given_position(std::size_t position) const {
    return given_order[position];
}
