// The pair test, the candidate scan, the group builder and the late joiner.
#include "classic/pairing_steps.h"

#include <algorithm>

// Copies cues out of a track into groups, leaving the pairing decisions to pair_test,
// scan_candidates and belong. process_interval builds a group around an anchor from what
// find_matches took, and update_matches can later add a cue to it. The next position handed back
// can serve as `from` in a later scan.
std::pair<bool, bool> check_interval_conditions(const IntervalVar& a, const IntervalVar& b, int32_t margin) {
    return pair_test(a, b, margin);
}

Candidates find_matches(const IntervalVar& interval, const std::vector<IntervalVar>& set, std::size_t from,
                        int32_t margin) {
    Candidates found;
    found.next = scan_candidates(interval, set, from, margin, [&](std::size_t k) { found.cues.push_back(set[k]); });
    return found;
}

BuiltGroup process_interval(const IntervalVar& interval, const std::vector<IntervalVar>& set, bool original,
                            std::size_t from, int32_t margin) {
    Candidates found = find_matches(interval, set, from, margin);
    BuiltGroup built;
    // Set before the empty check, so the caller gets the scan position even when no group is
    // built.
    built.next = found.next;
    if (found.cues.empty()) {
        return built;
    }
    MatchesVar& group = built.group;
    group.start = interval.start;
    group.end = interval.end;
    // An anchor 1000 to 2000 with candidates 900 to 1500 and 1800 to 2600 gives a group 900 to
    // 2600.
    for (const IntervalVar& cue : found.cues) {
        group.start = std::min(group.start, cue.start);
        group.end = std::max(group.end, cue.end);
    }
    built.size = static_cast<int32_t>(found.cues.size());
    std::vector<IntervalVar>& own_side = original ? group.original : group.reference;
    std::vector<IntervalVar>& other_side = original ? group.reference : group.original;
    own_side.push_back(interval);
    // The move gives up found.cues, so the span and size are taken first.
    other_side = std::move(found.cues);
    return built;
}

bool update_matches(MatchesVar& matches, const IntervalVar& interval, bool original, int32_t margin) {
    std::vector<IntervalVar>& own_side = original ? matches.original : matches.reference;
    const std::vector<IntervalVar>& other_side = original ? matches.reference : matches.original;
    // A group is empty or full, so this is the empty-group case; testing the
    // side that is read keeps back() safe whatever is handed in.
    if (other_side.empty()) {
        return true;
    }
    // A cue that does not pair is left out, and the result is still true.
    if (belong(check_interval_conditions(interval, other_side.back(), margin))) {
        own_side.push_back(interval);
    }
    return true;
}
