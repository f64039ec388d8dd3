#include "cut_search.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstdint>
#include <limits>

namespace cue_sync {

namespace {

constexpr uint32_t kStay = UINT32_MAX;

constexpr double kDensityReach = 20000.0;  // ms either side

// The overlap beyond what chance gives: where the reference speaks most of
// the time, any offset overlaps well, and landing there must not look like a
// match.
double gain(const SpeechTrack& reference, const Span& cue, double ratio, double offset) {
    const double start = static_cast<double>(cue.start) * ratio + offset;
    const double end = static_cast<double>(cue.end) * ratio + offset;
    const double middle = 0.5 * (start + end);
    const double density =
        reference.overlap(middle - kDensityReach, middle + kDensityReach) / (2.0 * kDensityReach);
    return reference.overlap(start, end) - density * (end - start);
}

std::vector<std::size_t> single_offset(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                                       const std::vector<double>& offsets) {
    std::size_t best = 0;
    double best_total = -std::numeric_limits<double>::infinity();
    for (std::size_t c = 0; c < offsets.size(); ++c) {
        double total = 0.0;
        for (const Span& cue : target)
            total += gain(reference, cue, ratio, offsets[c]);
        if (total > best_total) {
            best_total = total;
            best = c;
        }
    }
    return std::vector<std::size_t>(target.size(), best);
}

}  // namespace

std::vector<std::size_t> choose_offsets(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                                        const std::vector<double>& offsets, double penalty, double min_cut) {
    if (offsets.empty() || target.empty()) return std::vector<std::size_t>(target.size(), 0);
    if (penalty < 0.0) return single_offset(reference, target, ratio, offsets);
    const std::size_t m = offsets.size();
    std::vector<double> score(m, 0.0), next(m);
    std::vector<std::size_t> order(m);
    // came_from[i * m + c]: the offset of cue i - 1 on the best path that
    // gives cue i offset c, or kStay when it is c itself.
    std::vector<uint32_t> came_from(target.size() * m, kStay);
    for (std::size_t i = 0; i < target.size(); ++i) {
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return score[x] > score[y]; });
        for (std::size_t c = 0; c < m; ++c) {
            // The best path that ends at an offset a cut away from this one.
            auto leader = std::find_if(order.begin(), order.end(),
                                       [&](std::size_t x) { return std::abs(offsets[x] - offsets[c]) >= min_cut; });
            const bool change = i > 0 && leader != order.end() && score[*leader] - penalty > score[c];
            if (change) came_from[i * m + c] = static_cast<uint32_t>(*leader);
            next[c] = (change ? score[*leader] - penalty : score[c]) + gain(reference, target[i], ratio, offsets[c]);
        }
        score.swap(next);
    }
    std::vector<std::size_t> chosen(target.size());
    std::size_t c = static_cast<std::size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    for (std::size_t i = target.size(); i-- > 0;) {
        chosen[i] = c;
        if (came_from[i * m + c] != kStay) c = came_from[i * m + c];
    }
    return chosen;
}

}  // namespace cue_sync
