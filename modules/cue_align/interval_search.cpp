// The interval index: records sorted by start, a binary search for the first
// candidate, and a scan up to the widened end of the query.
#include "interval_query.h"
#include "margin.h"

#include <algorithm>

namespace {

constexpr double MIN_INTERVAL_OVERLAP = 0.5;

// Time arithmetic in 64 bits: lo, hi and the lengths may leave the int32_t
// range near its limits.
bool overlaps_enough(const IntervalVar& r, int64_t lo, int64_t hi, int64_t range_length) {
    const int64_t overlap_start = std::max<int64_t>(r.start, lo);
    const int64_t overlap_end = std::min<int64_t>(r.end, hi);
    const int64_t overlap_length = std::max<int64_t>(overlap_end - overlap_start, 0);
    const int64_t interval_length = int64_t{r.end} - int64_t{r.start};
    const auto overlap = static_cast<double>(overlap_length);
    return overlap >= MIN_INTERVAL_OVERLAP * static_cast<double>(interval_length) ||
           overlap >= MIN_INTERVAL_OVERLAP * static_cast<double>(range_length);
}

}  // namespace

void sort_by_start(std::vector<IntervalVar>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const IntervalVar& x, const IntervalVar& y) { return x.start < y.start; });
}

std::vector<IntervalVar> find_overlapping_in(const std::vector<IntervalVar>& data,
                                             const std::vector<int32_t>& start_times,
                                             int32_t start_q, int32_t end_q, int32_t margin) {
    const int64_t lo = int64_t{start_q} - margin;
    const int64_t hi = int64_t{end_q} + margin;
    const int64_t range_length = int64_t{end_q} - int64_t{start_q};
    const auto first = std::lower_bound(start_times.begin(), start_times.end(), lo,
                                        [](int32_t start, int64_t bound) { return start < bound; });
    std::vector<IntervalVar> result;
    for (auto k = static_cast<std::size_t>(first - start_times.begin()); k < data.size(); ++k) {
        const IntervalVar& r = data[k];
        if (r.start > hi) {
            break;
        }
        if (overlaps_enough(r, lo, hi, range_length)) {
            result.push_back(r);
        }
    }
    return result;
}

IntervalSearch::IntervalSearch(const std::vector<IntervalVar>& intervals) : data(intervals) {
    // Sorting the records with their starts keeps position k of start_times
    // and of data on the same record, so a track given out of order is
    // answered exactly.
    sort_by_start(data);
    extract_starts();
}

void IntervalSearch::extract_starts() {
    start_times.reserve(data.size());
    for (const IntervalVar& record : data) {
        start_times.push_back(record.start);
    }
}

std::vector<IntervalVar> IntervalSearch::find_overlapping_intervals(int32_t start_q,
                                                                    int32_t end_q) const {
    return find_overlapping_in(data, start_times, start_q, end_q, MARGIN);
}
