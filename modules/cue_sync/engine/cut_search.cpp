#include "cut_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace cue_sync {

namespace {

constexpr uint32_t kStay = UINT32_MAX;

constexpr double kDensityReach = 20000.0;  // ms either side
constexpr double kNoiseStretch = 4.0;       // z squared above

// The overlap beyond what chance gives: where the reference speaks most of
// the time, any offset overlaps well, and landing there must not look like a
// match.
double gain(const SpeechTrack& reference, const Span& cue, double ratio, double offset) {
    const double start = static_cast<double>(cue.start) * ratio + offset;
    const double end = static_cast<double>(cue.end) * ratio + offset;
    const double middle = 0.5 * (start + end);
    const double density = reference.overlap(middle - kDensityReach, middle + kDensityReach) / (2.0 * kDensityReach);
    return reference.overlap(start, end) - density * (end - start);
}

// gains[i * m + c]: cue i's gain at offset c.
std::vector<double> gain_table(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                               const std::vector<double>& offsets) {
    const std::size_t m = offsets.size();
    std::vector<double> gains(target.size() * m);
    for (std::size_t i = 0; i < target.size(); ++i) {
        for (std::size_t c = 0; c < m; ++c)
            gains[i * m + c] = gain(reference, target[i], ratio, offsets[c]);
    }
    return gains;
}

std::size_t single_offset(const std::vector<double>& gains, std::size_t n, std::size_t m) {
    std::vector<double> totals(m, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t c = 0; c < m; ++c)
            totals[c] += gains[i * m + c];
    }
    return static_cast<std::size_t>(std::max_element(totals.begin(), totals.end()) - totals.begin());
}

// The penalty a cut must pay on these tracks: a stretch of k cues tells its
// offset from chance once k times the mean gain per cue outweighs a few
// standard deviations of sqrt(k) cues' gains, that is from k = (z s / m)^2
// on, which wins k m = z^2 s^2 / m. Tracks timed by two teams have low mean
// gains and need far longer stretches than tracks of one.
double noise_penalty(const std::vector<double>& gains, std::size_t n, std::size_t m, std::size_t offset) {
    double sum = 0.0, squares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double g = gains[i * m + offset];
        sum += g;
        squares += g * g;
    }
    const auto count = static_cast<double>(n);
    const double mean = sum / count, variance = std::max(0.0, squares / count - mean * mean);
    return mean > 0.0 ? kNoiseStretch * variance / mean : std::numeric_limits<double>::infinity();
}

}  // namespace

std::vector<std::size_t> choose_offsets(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                                        const std::vector<double>& offsets, double penalty, double min_cut) {
    if (offsets.empty() || target.empty()) return std::vector<std::size_t>(target.size(), 0);
    const std::size_t n = target.size(), m = offsets.size();
    const std::vector<double> gains = gain_table(reference, target, ratio, offsets);
    const std::size_t single = single_offset(gains, n, m);
    if (penalty < 0.0) return std::vector<std::size_t>(n, single);
    penalty = std::max(penalty, noise_penalty(gains, n, m, single));
    if (!std::isfinite(penalty)) return std::vector<std::size_t>(n, single);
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
            next[c] = (change ? score[*leader] - penalty : score[c]) + gains[i * m + c];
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
