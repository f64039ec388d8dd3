// The interval index: records sorted by start, a binary search for the first
// candidate, and a scan up to the widened end of the query.
#include "interval_search.h"

#include <algorithm>
#include <numeric>

#include "margin.h"

namespace {

constexpr double MIN_INTERVAL_OVERLAP = 0.5;

// Time arithmetic in 64 bits: lo, hi and the lengths may leave the int32_t
// range near its limits.
bool overlaps_enough(int32_t start, int32_t end, int64_t lo, int64_t hi, int64_t range_length) {
    const int64_t overlap_start = std::max<int64_t>(start, lo);
    const int64_t overlap_end = std::min<int64_t>(end, hi);
    const int64_t overlap_length = std::max<int64_t>(overlap_end - overlap_start, 0);
    const int64_t interval_length = int64_t{end} - int64_t{start};
    const auto overlap = static_cast<double>(overlap_length);
    return overlap >= MIN_INTERVAL_OVERLAP * static_cast<double>(interval_length) ||
           overlap >= MIN_INTERVAL_OVERLAP * static_cast<double>(range_length);
}

// The number of starts below `bound`: a binary search whose halving step is
// a select rather than a branch, with both possible next probes requested
// ahead, so the cache misses of a long track overlap instead of queueing.
std::size_t count_below(const std::vector<int32_t>& start_times, int64_t bound) {
    if (start_times.empty()) return 0;
    const int32_t* base = start_times.data();
    std::size_t length = start_times.size();
    while (length > 1) {
        const std::size_t half = length / 2;
        __builtin_prefetch(base + half / 2);
        __builtin_prefetch(base + half + half / 2);
        base = base[half] < bound ? base + half : base;
        length -= half;
    }
    return static_cast<std::size_t>(base - start_times.data()) + (*base < bound ? 1 : 0);
}

}  // namespace

void sort_by_start(std::vector<IntervalVar>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const IntervalVar& x, const IntervalVar& y) { return x.start < y.start; });
}

OverlapScan::OverlapScan(const std::vector<int32_t>& start_times, const std::vector<int32_t>& end_times,
                         int32_t start_q, int32_t end_q, int32_t margin)
    : starts_(start_times.data()), ends_(end_times.data()), size_(start_times.size()), lo_(int64_t{start_q} - margin),
      hi_(int64_t{end_q} + margin), range_length_(int64_t{end_q} - int64_t{start_q}),
      at_(count_below(start_times, lo_)) {}

std::size_t OverlapScan::next() {
    while (at_ < size_) {
        const std::size_t k = at_;
        if (starts_[k] > hi_) {
            at_ = size_;
            break;
        }
        ++at_;
        if (overlaps_enough(starts_[k], ends_[k], lo_, hi_, range_length_)) {
            return k;
        }
    }
    return npos;
}

std::vector<std::size_t> overlapping_positions(const std::vector<int32_t>& start_times,
                                               const std::vector<int32_t>& end_times, int32_t start_q, int32_t end_q,
                                               int32_t margin) {
    OverlapScan scan(start_times, end_times, start_q, end_q, margin);
    std::vector<std::size_t> found;
    for (std::size_t k = scan.next(); k != OverlapScan::npos; k = scan.next()) {
        found.push_back(k);
    }
    return found;
}

IntervalSearch::IntervalSearch(const std::vector<IntervalVar>& intervals) {
    // Sorting the records with their starts keeps position k of start_times
    // and of data on the same record, so a track given out of order is
    // answered exactly. The sort is stable: equal starts keep their order.
    given_order.resize(intervals.size());
    std::iota(given_order.begin(), given_order.end(), std::size_t{0});
    std::stable_sort(given_order.begin(), given_order.end(),
                     [&](std::size_t x, std::size_t y) { return intervals[x].start < intervals[y].start; });
    data.reserve(intervals.size());
    for (std::size_t k : given_order) {
        data.push_back(intervals[k]);
    }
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

OverlapScan IntervalSearch::scan_overlapping(int32_t start_q, int32_t end_q) const {
    return OverlapScan(start_times, end_times, start_q, end_q, MARGIN);
}

std::size_t IntervalSearch::given_position(std::size_t position) const { return given_order[position]; }
