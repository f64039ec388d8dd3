// The intersection search: one forward pass over two tracks, keeping the
// groups as positions into them.
#include "intersections.h"

#include <algorithm>

#include "pairing_rules.h"

namespace {

int64_t length(const CueSpan& cue) { return int64_t{cue.end} - int64_t{cue.start}; }

// Opens a group around the cue at `anchor` of its track, with the candidates
// the scan takes from `other` from position `from`. Returns the position in
// `other` just past the last candidate.
std::size_t open_group(IntersectionPositions& out, const CueSpan& anchor, std::size_t anchor_at, bool anchor_from_a,
                       const std::vector<CueSpan>& other, std::size_t from, int32_t margin) {
    std::vector<std::size_t>& own_side = anchor_from_a ? out.original : out.reference;
    std::vector<std::size_t>& other_side = anchor_from_a ? out.reference : out.original;
    own_side.push_back(anchor_at);
    GroupBounds group;
    group.start = anchor.start;
    group.end = anchor.end;
    const std::size_t next = scan_candidates(anchor, other, from, margin, [&](std::size_t k) {
        other_side.push_back(k);
        group.start = std::min(group.start, other[k].start);
        group.end = std::max(group.end, other[k].end);
    });
    group.original_end = out.original.size();
    group.reference_end = out.reference.size();
    out.groups.push_back(group);
    return next;
}

// The late joiner: the cue at `at` of its track joins the last group when it
// belongs with the last cue of the group's other side (from `other`). Cues
// met before the first group are dropped.
void offer_to_last_group(IntersectionPositions& out, const CueSpan& cue, std::size_t at, bool from_a,
                         const std::vector<CueSpan>& other, int32_t margin) {
    if (out.groups.empty()) {
        return;
    }
    // Every group is full, so the last member of the other side belongs to
    // the last group.
    const std::size_t partner = from_a ? out.reference.back() : out.original.back();
    if (!belong(pair_test(cue, other[partner], margin))) {
        return;
    }
    GroupBounds& last = out.groups.back();
    if (from_a) {
        out.original.push_back(at);
        last.original_end = out.original.size();
    } else {
        out.reference.push_back(at);
        last.reference_end = out.reference.size();
    }
}

}  // namespace

IntersectionPositions find_intersection_positions_with_margin(const std::vector<CueSpan>& set_a,
                                                              const std::vector<CueSpan>& set_b, int32_t margin) {
    IntersectionPositions out;
    std::size_t i = 0;
    std::size_t j = 0;
    // Every iteration advances i or j, so this runs at most |A| + |B| times.
    while (i < set_a.size() && j < set_b.size()) {
        const CueSpan& a = set_a[i];
        const CueSpan& b = set_b[j];
        if (belong(pair_test(a, b, margin))) {
            // The longer cue anchors the group; on equal lengths set A's does.
            // The partner heads the scanned tail and passes the same test, so
            // the group is full and the scanned position moves at least one.
            // It resumes past the last candidate taken: a cue the scan skipped
            // between candidates is not revisited.
            if (length(a) < length(b)) {
                i = open_group(out, b, j, false, set_a, i, margin);
                ++j;
            } else {
                j = open_group(out, a, i, true, set_b, j, margin);
                ++i;
            }
        } else if (a.start > b.start) {
            offer_to_last_group(out, b, j, false, set_a, margin);
            ++j;
        } else {
            // Only a is done with: b may still pair with a later cue of set A.
            offer_to_last_group(out, a, i, true, set_b, margin);
            ++i;
        }
    }
    for (; i < set_a.size(); ++i) {
        offer_to_last_group(out, set_a[i], i, true, set_b, margin);
    }
    for (; j < set_b.size(); ++j) {
        offer_to_last_group(out, set_b[j], j, false, set_a, margin);
    }
    return out;
}

IntersectionPositions find_intersection_positions(const std::vector<CueSpan>& set_a,
                                                  const std::vector<CueSpan>& set_b) {
    return find_intersection_positions_with_margin(set_a, set_b, MARGIN);
}
