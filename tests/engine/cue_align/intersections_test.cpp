#include <gtest/gtest.h>

#include "classic/record_forms.h"
#include "intersections.h"
#include "test_cues.h"

namespace {

struct GroupSpans {
    int64_t start;
    int64_t end;
    Spans original;
    Spans reference;
};

bool operator==(const GroupSpans& x, const GroupSpans& y) {
    return x.start == y.start && x.end == y.end && x.original == y.original && x.reference == y.reference;
}

void PrintTo(const GroupSpans& g, std::ostream* os) {
    *os << "group " << g.start << "-" << g.end << " original " << ::testing::PrintToString(g.original) << " reference "
        << ::testing::PrintToString(g.reference);
}

std::vector<GroupSpans> group_spans(const std::vector<MatchesVar>& groups) {
    std::vector<GroupSpans> out;
    for (const MatchesVar& g : groups) {
        out.push_back({g.start, g.end, spans(g.original), spans(g.reference)});
    }
    return out;
}

struct SearchCase {
    const char* name;
    Spans set_a;
    Spans set_b;
    int32_t margin;
    std::vector<GroupSpans> groups;
};

TEST(FindIntersections, WorkedExamples) {
    const SearchCase cases[] = {
        {"set A empty", {}, {{0, 1000}}, 1000, {}},
        {"set B empty", {{0, 1000}}, {}, 1000, {}},
        {"identical cues", {{0, 1000}}, {{0, 1000}}, 1000, {{0, 1000, {{0, 1000}}, {{0, 1000}}}}},
        {"longer set A cue collects both",
         {{0, 4000}},
         {{0, 2000}, {2000, 4000}},
         1000,
         {{0, 4000, {{0, 4000}}, {{0, 2000}, {2000, 4000}}}}},
        {"two groups in order",
         {{0, 2000}, {5000, 7000}},
         {{100, 2100}, {5050, 6900}},
         1000,
         {{0, 2100, {{0, 2000}}, {{100, 2100}}}, {5000, 7000, {{5000, 7000}}, {{5050, 6900}}}}},
        {"starts exactly the margin apart",
         {{0, 1000}},
         {{1000, 2000}},
         1000,
         {{0, 2000, {{0, 1000}}, {{1000, 2000}}}}},
        {"starts one past the margin", {{0, 1000}}, {{1000, 2000}}, 999, {}},
        {"zero-length cue joins the longer anchor",
         {{500, 500}},
         {{0, 1000}},
         1000,
         {{0, 1000, {{500, 500}}, {{0, 1000}}}}},
        // Equal lengths: set A's cue anchors and takes only 500-1500; had
        // set B's anchored, its scan would have widened the group to 2200.
        {"equal lengths anchor on set A",
         {{0, 1000}, {1200, 2200}},
         {{500, 1500}},
         1000,
         {{0, 1500, {{0, 1000}, {1200, 2200}}, {{500, 1500}}}}},
        {"late joiner does not widen",
         {{0, 1000}, {4000, 5000}},
         {{0, 5000}, {4500, 5500}},
         1000,
         {{0, 5000, {{0, 1000}, {4000, 5000}}, {{0, 5000}, {4500, 5500}}}}},
        {"far set B cue is dropped",
         {{0, 5000}, {5200, 5600}},
         {{0, 5000}, {9000, 9500}},
         1000,
         {{0, 5000, {{0, 5000}, {5200, 5600}}, {{0, 5000}}}}},
        {"cues before the first group are dropped",
         {{0, 100}, {5000, 6000}},
         {{3000, 3100}, {5000, 6000}},
         1000,
         {{5000, 6000, {{5000, 6000}}, {{5000, 6000}}}}},
        // Only i advances past an earlier non-pairing set A cue.
        {"set B cue is compared again",
         {{0, 1000}, {10000, 11000}},
         {{10000, 11000}},
         1000,
         {{10000, 11000, {{10000, 11000}}, {{10000, 11000}}}}},
        {"earlier set B cue skipped",
         {{10000, 11000}},
         {{0, 1000}, {10000, 11000}},
         1000,
         {{10000, 11000, {{10000, 11000}}, {{10000, 11000}}}}},
        // The scanned track resumes past the last candidate, so 4000-5000 is
        // not offered a second time.
        {"set B resumes past last candidate",
         {{0, 10000}},
         {{0, 3000}, {2000, 12000}, {4000, 5000}},
         1000,
         {{0, 10000, {{0, 10000}}, {{0, 3000}, {4000, 5000}}}}},
        {"set A resumes past last candidate",
         {{0, 3000}, {2000, 12000}, {4000, 5000}},
         {{0, 10000}},
         1000,
         {{0, 10000, {{0, 3000}, {4000, 5000}}, {{0, 10000}}}}},
        // A 32-bit difference of the starts would wrap to 11 and pair them.
        {"cues at opposite limits", {{kMin, kMin + 10}}, {{kMax - 10, kMax}}, 1000, {}},
        // The set A cue is 3 * 2^30 long: a 32-bit length would be negative
        // and make the set B cue the anchor, whose scan would take the
        // second set A cue and widen the end.
        {"length beyond 32 bits anchors on set A",
         {{kMin, 1 << 30}, {5, (1 << 30) + 500}},
         {{0, 10}},
         1000,
         {{kMin, 1 << 30, {{kMin, 1 << 30}, {5, (1 << 30) + 500}}, {{0, 10}}}}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto groups = find_intersections_with_margin(cues(c.set_a), cues(c.set_b), c.margin);
        EXPECT_EQ(group_spans(groups), c.groups);
    }
}

TEST(FindIntersections, UsesLoadTimeMarginAndCopiesWholeCues) {
    const std::vector<IntervalVar> set_a = {cue(0, 1000, "a1", 1), cue(1000, 1900, "a2", 2)};
    const std::vector<IntervalVar> set_b = {cue(1000, 2000, "b1", 3)};
    const std::vector<MatchesVar> groups = find_intersections_c(set_a, set_b);

    MatchesVar expected;
    expected.start = 0;
    expected.end = 2000;
    expected.original = set_a;
    expected.reference = set_b;
    EXPECT_EQ(groups, std::vector<MatchesVar>{expected});
}

// The positional form lists the same groups as positions into the tracks,
// each group's members following the previous group's.
TEST(FindIntersectionPositions, ListsGroupMembersAsPositions) {
    const std::vector<CueSpan> set_a = {{0, 1000}, {4000, 5000}, {9000, 9500}, {9600, 9700}};
    const std::vector<CueSpan> set_b = {{0, 5000}, {4500, 5500}, {9000, 9400}};
    const IntersectionPositions found = find_intersection_positions(set_a, set_b);
    ASSERT_EQ(found.groups.size(), 2u);
    EXPECT_EQ(found.groups[0].start, 0);
    EXPECT_EQ(found.groups[0].end, 5000);
    EXPECT_EQ(found.groups[0].original_end, 2u);
    EXPECT_EQ(found.groups[0].reference_end, 2u);
    EXPECT_EQ(found.groups[1].start, 9000);
    EXPECT_EQ(found.groups[1].end, 9500);
    EXPECT_EQ(found.groups[1].original_end, 4u);
    EXPECT_EQ(found.groups[1].reference_end, 3u);
    // Group 1: 0-5000 anchors on 0-1000 and 4000-5000, then 4500-5500 joins.
    // Group 2: 9000-9500 anchors on 9000-9400, then 9600-9700 joins.
    EXPECT_EQ(found.original, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(found.reference, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(FindIntersectionPositions, EmptyTracksGiveNoGroups) {
    const IntersectionPositions found = find_intersection_positions({}, {{0, 10}});
    EXPECT_TRUE(found.groups.empty() && found.original.empty() && found.reference.empty());
}

}  // namespace
