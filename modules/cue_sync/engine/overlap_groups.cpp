// Pairing by overlap: one sweep over both tracks in order of start, a
// union-find over the pairs it meets.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

#include "cue_sync.h"
#include "span_checks.h"

namespace cue_sync {

namespace {

bool belong_together(const Span& x, const Span& y, double min_share) {
    const int64_t shorter = std::min(x.end - x.start, y.end - y.start);
    const int64_t overlap = std::min(x.end, y.end) - std::max(x.start, y.start);
    if (shorter > 0) return overlap > 0 && static_cast<double>(overlap) >= min_share * static_cast<double>(shorter);
    // A zero-length cue is a point: inside the other's half-open span, or at
    // the same instant as another point.
    const Span& point = x.end == x.start ? x : y;
    const Span& other = x.end == x.start ? y : x;
    if (other.end == other.start) return point.start == other.start;
    return other.start <= point.start && point.start < other.end;
}

class Components {
public:
    explicit Components(std::size_t size) : parent_(size) { std::iota(parent_.begin(), parent_.end(), 0); }

    std::size_t root(std::size_t k) {
        while (parent_[k] != k) {
            parent_[k] = parent_[parent_[k]];
            k = parent_[k];
        }
        return k;
    }

    void join(std::size_t x, std::size_t y) {
        x = root(x);
        y = root(y);
        if (x != y) parent_[std::max(x, y)] = std::min(x, y);
    }

private:
    std::vector<std::size_t> parent_;
};

// A cue of either track: its position in the union-find (a's cues first).
struct SweepCue {
    Span span;
    std::size_t node;
    bool from_a;
};

// Cues still open at `now`: a later cue can still overlap them. A point at
// `now` still lies in [start, end) only when end > now; points themselves
// stay until time passes them.
void drop_closed(std::vector<SweepCue>& open, int64_t now) {
    open.erase(std::remove_if(
                   open.begin(), open.end(),
                   [now](const SweepCue& c) { return c.span.end < now || (c.span.end == now && c.span.start < now); }),
               open.end());
}

std::vector<OverlapGroup> collect_groups(Components& components, const std::vector<Span>& a, const std::vector<Span>& b,
                                         const std::vector<bool>& paired) {
    const std::size_t total = a.size() + b.size();
    std::vector<std::size_t> group_of(total, static_cast<std::size_t>(-1));
    std::vector<OverlapGroup> groups;
    std::vector<int64_t> first_start;
    for (std::size_t node = 0; node < total; ++node) {
        if (!paired[node]) continue;
        const std::size_t root = components.root(node);
        if (group_of[root] == static_cast<std::size_t>(-1)) {
            group_of[root] = groups.size();
            groups.emplace_back();
            first_start.push_back(INT64_MAX);
        }
        OverlapGroup& group = groups[group_of[root]];
        const bool from_a = node < a.size();
        const Span& span = from_a ? a[node] : b[node - a.size()];
        (from_a ? group.a : group.b).push_back(from_a ? node : node - a.size());
        first_start[group_of[root]] = std::min(first_start[group_of[root]], span.start);
    }
    // Nodes were visited in ascending order, so each list is sorted; the
    // groups go by earliest start, then by the order they were found in.
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return first_start[x] < first_start[y]; });
    std::vector<OverlapGroup> sorted;
    sorted.reserve(groups.size());
    for (std::size_t k : order)
        sorted.push_back(std::move(groups[k]));
    return sorted;
}

}  // namespace

std::vector<OverlapGroup> overlap_groups(const std::vector<Span>& a, const std::vector<Span>& b, double min_share) {
    if (!(min_share > 0.0 && min_share <= 1.0)) {
        throw std::invalid_argument("min_share must be in (0, 1], got " + std::to_string(min_share));
    }
    check_spans(a, "a");
    check_spans(b, "b");
    std::vector<SweepCue> cues;
    cues.reserve(a.size() + b.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        cues.push_back({a[k], k, true});
    for (std::size_t k = 0; k < b.size(); ++k)
        cues.push_back({b[k], a.size() + k, false});
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SweepCue& x, const SweepCue& y) { return x.span.start < y.span.start; });

    Components components(cues.size());
    std::vector<bool> paired(cues.size(), false);
    // Each overlapping pair is met once: when the later-starting cue arrives,
    // the earlier one is still open on the other side.
    std::vector<SweepCue> open_a, open_b;
    for (const SweepCue& cue : cues) {
        drop_closed(open_a, cue.span.start);
        drop_closed(open_b, cue.span.start);
        for (const SweepCue& other : cue.from_a ? open_b : open_a) {
            if (!belong_together(cue.span, other.span, min_share)) continue;
            components.join(cue.node, other.node);
            paired[cue.node] = paired[other.node] = true;
        }
        (cue.from_a ? open_a : open_b).push_back(cue);
    }
    return collect_groups(components, a, b, paired);
}

}  // namespace cue_sync
