/*
 * Pins down the pairing rules step by step on small hand-made tracks. The pair check yields two
 * flags, contained and near; the scan uses them to collect the cues that pair with an anchor and
 * reports where to go on. The group builder turns an anchor and its candidates into one group, and
 * the update step may add a later cue to a group that already exists. The pair check and the scan
 * get an explicit margin except in the tests of defaults, while the group tests pass none and so
 * depend on the margin read at load.
 */
#include <gtest/gtest.h>

#include "classic/pairing_steps.h"
#include "test_cues.h"

namespace {

struct PairCase {
    Span a;
    Span b;
    int32_t margin;
    // True when one cue holds the other, which includes two cues with the same start.
    bool contained;
    // True when the starts or the ends are at most the margin apart; one of the two distances is
    // enough.
    bool near;
};

TEST(CheckIntervalConditions, Cases) {
    // A margin of -1 rules out nearness, since no distance is below zero, and so shows containment
    // alone. For 100-200 and 0-50 the starts are 100 apart and the ends 150, so margin 99 just
    // misses.
    const PairCase cases[] = {
        // Starts exactly the margin apart, then one less.
        {{0, 1000}, {1000, 2000}, 1000, false, true},
        {{0, 1000}, {1000, 2000}, 999, false, false},
        // Same start is contained whatever the ends.
        {{0, 1000}, {0, 5000}, 1000, true, true},
        {{0, 5000}, {0, 1000}, -1, true, false},
        {{500, 500}, {0, 1000}, 100, true, false},
        {{0, 1000}, {1500, 1900}, 1000, false, true},
        {{0, 1000}, {200, 1000}, -1, true, false},
        {{0, 100}, {50, 200}, -1, false, false},
        {{0, 100}, {50, 200}, 100, false, true},
        {{100, 200}, {0, 50}, 1000, false, true},
        {{100, 200}, {0, 50}, 99, false, false},
        // A 32-bit difference of these would wrap to 11.
        {{kMin, kMin + 10}, {kMax - 10, kMax}, 1000, false, false},
        {{kMin, kMin + 5}, {kMin + 900, kMin + 905}, 1000, false, true},
        {{kMin, kMax}, {0, 0}, 0, true, false},
    };
    for (const PairCase& c : cases) {
        const IntervalVar a = cue(c.a.first, c.a.second);
        const IntervalVar b = cue(c.b.first, c.b.second);
        SCOPED_TRACE(::testing::PrintToString(a) + " / " + ::testing::PrintToString(b) + " margin " +
                     std::to_string(c.margin));
        const std::pair<bool, bool> expected{c.contained, c.near};
        EXPECT_EQ(check_interval_conditions(a, b, c.margin), expected);
        // Both flags are symmetric, so swapping the cues must not change them.
        EXPECT_EQ(check_interval_conditions(b, a, c.margin), expected);
    }
}

// Cues 1000 apart are near and cues 1001 apart are not, so this holds only when PAIR_MARGIN is
// unset or worth 1000.
TEST(CheckIntervalConditions, DefaultsToLoadTimeMargin) {
    EXPECT_EQ(check_interval_conditions(cue(0, 1000), cue(1000, 2000)), std::make_pair(false, true));
    EXPECT_EQ(check_interval_conditions(cue(0, 1000), cue(1001, 2001)), std::make_pair(false, false));
}

struct ScanCase {
    const char* name;
    Span interval;
    Spans set;
    // Index in the set at which the walk begins; cues before it are never taken.
    std::size_t from;
    int32_t margin;
    Spans taken;
    // Index just after the last cue taken, counted in the whole set, and not the place where the
    // walk stopped. It equals from when nothing is taken.
    std::size_t next;
};

TEST(FindMatches, StopRuleAndPositions) {
    // The walk ends at a cue that starts at or after the interval's end and is not near. For
    // 0-5000 and margin 1000, 6000-6100 ends 1100 too late and stops it, so 300-400 behind it is
    // missed, while 5500-5600 ends only 600 too late and is taken. The cue 2000-9000 fails as
    // well, but it starts before 5000, so the walk passes over it.
    const ScanCase cases[] = {
        {"empty set", {0, 5000}, {}, 0, 1000, {}, 0},
        {"stops at a far cue after the end",
         {0, 5000},
         {{100, 200}, {6000, 6100}, {300, 400}},
         0,
         1000,
         {{100, 200}},
         1},
        {"a cue after the end within the margin is taken and the walk goes on",
         {0, 5000},
         {{100, 200}, {5500, 5600}, {300, 400}},
         0,
         1000,
         {{100, 200}, {5500, 5600}, {300, 400}},
         3},
        {"a cue starting exactly at the end is a stop", {0, 5000}, {{5000, 7000}, {100, 200}}, 0, 0, {}, 0},
        {"a failing cue before the end does not stop the walk",
         {0, 5000},
         {{100, 200}, {2000, 9000}, {4000, 4500}, {6000, 6100}, {4100, 4200}},
         0,
         1000,
         {{100, 200}, {4000, 4500}},
         3},
        {"scans from the given position", {0, 5000}, {{100, 200}, {9000, 9100}, {300, 400}}, 2, 1000, {{300, 400}}, 3},
        {"nothing taken leaves the position", {0, 100}, {{0, 10}, {5000, 5100}}, 1, 1000, {}, 1},
        {"from the end", {0, 100}, {{0, 10}}, 1, 1000, {}, 1},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<IntervalVar> set = cues(c.set);
        const Candidates found = find_matches(cue(c.interval.first, c.interval.second), set, c.from, c.margin);
        EXPECT_EQ(spans(found.cues), c.taken);
        EXPECT_EQ(found.next, c.next);
    }
}

TEST(FindMatches, DefaultsScanWholeSetWithLoadTimeMargin) {
    const std::vector<IntervalVar> set = cues({{100, 200}, {5900, 6000}, {6000, 6100}, {300, 400}});
    // With the default margin of 1000, 5900-6000 ends exactly 1000 after the interval and is
    // taken; 6000-6100 ends 1100 after it and stops the walk before 300-400.
    EXPECT_EQ(spans(find_matches(cue(0, 5000), set).cues), (Spans{{100, 200}, {5900, 6000}}));
}

// When nothing pairs, even the anchor is left out of the group.
TEST(ProcessInterval, NoCandidatesGiveEmptyGroup) {
    const BuiltGroup built = process_interval(cue(0, 5000), {}, true);
    EXPECT_TRUE(built.group.original.empty());
    EXPECT_TRUE(built.group.reference.empty());
    EXPECT_EQ(built.size, 0);
    EXPECT_EQ(built.next, 0u);
}

// The group runs from the smallest start to the largest end of the anchor and its candidates, so
// 0-5000 with 4900-5600 gives 0-5600. The size counts the candidates without the anchor.
TEST(ProcessInterval, SpansAnchorAndCandidates) {
    const std::vector<IntervalVar> set = cues({{100, 200}, {4900, 5600}});
    const BuiltGroup built = process_interval(cue(0, 5000), set, true);
    EXPECT_EQ(built.group.start, 0);
    EXPECT_EQ(built.group.end, 5600);
    EXPECT_EQ(built.size, 2);
    EXPECT_EQ(built.next, 2u);

    // A candidate may start before the anchor.
    const std::vector<IntervalVar> earlier = cues({{500, 4000}});
    const BuiltGroup widened = process_interval(cue(1000, 5000), earlier, true);
    EXPECT_EQ(widened.group.start, 500);
    EXPECT_EQ(widened.group.end, 5000);
}

// With true the anchor goes to original and the candidates to reference; with false the sides
// swap. The cues carry different texts and numbers, so the comparison covers whole records and not
// just their times.
TEST(ProcessInterval, AnchorSideFollowsOriginalFlag) {
    const IntervalVar anchor = cue(0, 5000, "anchor", 7);
    const std::vector<IntervalVar> set = {cue(100, 200, "one", 1), cue(300, 400, "two", 2)};

    const BuiltGroup from_a = process_interval(anchor, set, true);
    EXPECT_EQ(from_a.group.original, std::vector<IntervalVar>{anchor});
    EXPECT_EQ(from_a.group.reference, set);

    const BuiltGroup from_b = process_interval(anchor, set, false);
    EXPECT_EQ(from_b.group.reference, std::vector<IntervalVar>{anchor});
    EXPECT_EQ(from_b.group.original, set);
}

// The last reference cue, 4000-5000, is the one that a set A cue is compared with; a set B cue is
// compared with 0-5000.
MatchesVar full_group() {
    MatchesVar group;
    group.start = 0;
    group.end = 5000;
    group.original = cues({{0, 5000}});
    group.reference = cues({{0, 1000}, {4000, 5000}});
    return group;
}

// An empty group has no last cue to compare with, so the cue is dropped, and the call still
// returns true.
TEST(UpdateMatches, EmptyGroupStaysEmpty) {
    for (bool original : {true, false}) {
        MatchesVar group;
        EXPECT_TRUE(update_matches(group, cue(0, 1000), original));
        EXPECT_TRUE(group.original.empty());
        EXPECT_TRUE(group.reference.empty());
    }
}

struct JoinCase {
    const char* name;
    Span interval;
    bool original;
    Spans original_after;
    Spans reference_after;
};

TEST(UpdateMatches, JoinsOwnSideWhenPairingWithLastOfOtherSide) {
    // The set B cue 4500-6000 ends exactly 1000 after 0-5000 and joins, whereas 6100-7000 ends
    // 2000 after it and does not. The set A cue 0-1500 is 3500 or more away from 4000-5000 at both
    // ends.
    const JoinCase cases[] = {
        // Starts 500 from the last reference cue 4000-5000; lies past the end.
        {"set A cue joins original", {4500, 9000}, true, {{0, 5000}, {4500, 9000}}, {{0, 1000}, {4000, 5000}}},
        // Pairs with the first reference cue only, which is not compared.
        {"compared with the last cue only", {0, 1500}, true, {{0, 5000}}, {{0, 1000}, {4000, 5000}}},
        {"set B cue joins reference", {4500, 6000}, false, {{0, 5000}}, {{0, 1000}, {4000, 5000}, {4500, 6000}}},
        {"set B cue that does not pair", {6100, 7000}, false, {{0, 5000}}, {{0, 1000}, {4000, 5000}}},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        MatchesVar group = full_group();
        // The result is true whether or not the cue joins, so only the two lists show what
        // happened.
        EXPECT_TRUE(update_matches(group, cue(c.interval.first, c.interval.second), c.original));
        EXPECT_EQ(spans(group.original), c.original_after);
        EXPECT_EQ(spans(group.reference), c.reference_after);
        // Joining does not widen the group: after 4500-9000 is added the end is still 5000.
        EXPECT_EQ(group.start, 0);
        EXPECT_EQ(group.end, 5000);
    }
}

}  // namespace
