// The pair test, the candidate scan, the group builder and the late joiner.
#include "pairing_rules.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Widening before the subtraction matters for distant times: 2000000000 and -2000000000 differ by
// 4000000000, which an int32_t cannot hold. The bound is inclusive, so with margin 100 the times
// 1000 and 1100 are near and 1000 and 1101 are not.
bool distance_within(int32_t x, int32_t y, int32_t margin) {
    return std::llabs(int64_t{x} - int64_t{y}) <= margin;
}

bool pairs(const std::pair<bool, bool>& test) {
    return test.first || test.second;
}

}  // namespace

// The interval that starts earlier must reach the other's end to count as containing it. For a =
// 0..100, b = 20..80 is contained, while b = 20..120 merely overlaps; that pair still belongs
// together with a margin of 20, through starts or ends.
std::pair<bool, bool> check_interval_conditions(const IntervalVar& a, const IntervalVar& b,
                                                int32_t margin) {
    // Same start counts as contained whatever the ends.
    const bool contained = a.start < b.start ? a.end >= b.end
                                             : (b.end >= a.end || a.start == b.start);
    const bool near = distance_within(a.start, b.start, margin) ||
                      distance_within(a.end, b.end, margin);
    return {contained, near};
}

Candidates find_matches(const IntervalVar& interval, const std::vector<IntervalVar>& set,
                        std::size_t from, int32_t margin) {
    Candidates found;
    found.next = from;
    for (std::size_t k = from; k < set.size(); ++k) {
        const IntervalVar& item = set[k];
        const auto test = check_interval_conditions(interval, item, margin);
        if (pairs(test)) {
            found.cues.push_back(item);
            // Moves on taken cues alone. From position 2, taking 2 and 4 but not 3 gives next = 5,
            // so a later scan from there does not see cue 3 again.
            found.next = k + 1;
        }
        // For interval 100..105 and margin 10, a cue at 108..112 is near by its start and the walk
        // goes on; one at 120..130 ends it.
        if (item.start >= interval.end && !test.second) {
            break;
        }
    }
    return found;
}

BuiltGroup process_interval(const IntervalVar& interval, const std::vector<IntervalVar>& set,
                            bool original, std::size_t from, int32_t margin) {
    Candidates found = find_matches(interval, set, from, margin);
    BuiltGroup built;
    built.next = found.next;
    // Without candidates the group stays empty, size is 0 and next equals from.
    if (found.cues.empty()) {
        return built;
    }
    MatchesVar& group = built.group;
    group.start = interval.start;
    group.end = interval.end;
    // An anchor of 100..200 with candidates 90..150 and 160..230 gives a group of 90..230.
    for (const IntervalVar& cue : found.cues) {
        group.start = std::min(group.start, cue.start);
        group.end = std::max(group.end, cue.end);
    }
    // Counted before the cues are moved out of found below.
    built.size = static_cast<int32_t>(found.cues.size());
    std::vector<IntervalVar>& own_side = original ? group.original : group.reference;
    std::vector<IntervalVar>& other_side = original ? group.reference : group.original;
    own_side.push_back(interval);
    other_side = std::move(found.cues);
    return built;
}

bool update_matches(MatchesVar& matches, const IntervalVar& interval, bool original,
                    int32_t margin) {
    std::vector<IntervalVar>& own_side = original ? matches.original : matches.reference;
    const std::vector<IntervalVar>& other_side = original ? matches.reference : matches.original;
    // A group is empty or full, so this is the empty-group case; testing the
    // side that is read keeps back() safe whatever is handed in.
    if (other_side.empty()) {
        return true;
    }
    if (pairs(check_interval_conditions(interval, other_side.back(), margin))) {
        own_side.push_back(interval);
    }
    return true;
}
