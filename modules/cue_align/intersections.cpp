// The intersection search: one forward pass over two tracks.
#include "intersections.h"

#include "pairing_rules.h"

namespace {

int64_t length(const IntervalVar& cue) {
    return int64_t{cue.end} - int64_t{cue.start};
}

// Offers `cue` to the last group built, or to the empty stand-in that ignores
// it while there is none.
void offer_to_last_group(std::vector<MatchesVar>& intersections, MatchesVar& placeholder,
                         const IntervalVar& cue, bool original, int32_t margin) {
    MatchesVar& target = intersections.empty() ? placeholder : intersections.back();
    update_matches(target, cue, original, margin);
}

}  // namespace

std::vector<MatchesVar> find_intersections_with_margin(const std::vector<IntervalVar>& set_a,
                                                       const std::vector<IntervalVar>& set_b,
                                                       int32_t margin) {
    std::vector<MatchesVar> intersections;
    MatchesVar placeholder;
    std::size_t i = 0;
    std::size_t j = 0;
    // Every iteration advances i or j, so this runs at most |A| + |B| times.
    while (i < set_a.size() && j < set_b.size()) {
        const IntervalVar& a = set_a[i];
        const IntervalVar& b = set_b[j];
        const auto test = check_interval_conditions(a, b, margin);
        if (test.first || test.second) {
            // The longer cue anchors the group; on equal lengths set A's does.
            // The partner heads the scanned tail and passes the same test, so
            // the group is full and the scanned position moves at least one.
            // It resumes past the last candidate taken: a cue the scan skipped
            // between candidates is not revisited.
            if (length(a) < length(b)) {
                BuiltGroup built = process_interval(b, set_a, false, i, margin);
                intersections.push_back(std::move(built.group));
                i = built.next;
                ++j;
            } else {
                BuiltGroup built = process_interval(a, set_b, true, j, margin);
                intersections.push_back(std::move(built.group));
                j = built.next;
                ++i;
            }
        } else if (a.start > b.start) {
            offer_to_last_group(intersections, placeholder, b, false, margin);
            ++j;
        } else {
            // Only a is done with: b may still pair with a later cue of set A.
            offer_to_last_group(intersections, placeholder, a, true, margin);
            ++i;
        }
    }
    for (; i < set_a.size(); ++i) {
        offer_to_last_group(intersections, placeholder, set_a[i], true, margin);
    }
    for (; j < set_b.size(); ++j) {
        offer_to_last_group(intersections, placeholder, set_b[j], false, margin);
    }
    return intersections;
}

std::vector<MatchesVar> find_intersections_c(const std::vector<IntervalVar>& set_a,
                                             const std::vector<IntervalVar>& set_b) {
    return find_intersections_with_margin(set_a, set_b, MARGIN);
}
