#include <gtest/gtest.h>

#include "classic/record_forms.h"
#include "interval_search.h"
#include "test_cues.h"

namespace {

// The index's query with the tolerance given, built the way IntervalSearch
// builds its own state.
std::vector<IntervalVar> query(std::vector<IntervalVar> records, int32_t start_q, int32_t end_q, int32_t margin) {
    sort_by_start(records);
    std::vector<int32_t> start_times;
    for (const IntervalVar& r : records) {
        start_times.push_back(r.start);
    }
    return find_overlapping_in(records, start_times, start_q, end_q, margin);
}

TEST(IntervalQuery, WorkedTable) {
    // M = 10, query 50 to 60: lo 40, hi 70, the second test needs 5.
    const Spans records = {{35, 90}, {40, 41}, {45, 52}, {66, 74}, {69, 200}, {70, 70}, {71, 72}};
    EXPECT_EQ(spans(query(cues(records), 50, 60, 10)), (Spans{{40, 41}, {45, 52}, {66, 74}, {70, 70}}));
}

struct QueryCase {
    const char* name;
    Spans records;
    int32_t start_q;
    int32_t end_q;
    int32_t margin;
    Spans found;
};

TEST(IntervalQuery, Cases) {
    const QueryCase cases[] = {
        {"empty index", {}, 0, 100, 10, {}},
        {"widened span empty", {{40, 45}, {50, 50}}, 60, 30, 10, {}},
        {"reversed query accepts every candidate", {{18, 19}, {30, 500}, {45, 46}}, 40, 30, 10, {{30, 500}}},
        {"point query takes starts within the margin",
         {{5, 6}, {10, 900}, {25, 26}, {30, 31}},
         20,
         20,
         10,
         {{10, 900}, {25, 26}, {30, 31}}},
        {"start at hi + 1 ends the scan", {{40, 50}, {71, 71}, {71, 72}}, 50, 60, 10, {{40, 50}}},
        {"covering record before lo is not returned", {{0, 1000}, {45, 55}}, 50, 60, 10, {{45, 55}}},
        {"record not touching the query itself", {{40, 45}}, 50, 60, 10, {{40, 45}}},
        {"negative-length record in range", {{60, 20}}, 50, 60, 10, {{60, 20}}},
        // Sorted by start first, so the record given second is found.
        {"records given out of order", {{50, 55}, {10, 15}}, 10, 15, 0, {{10, 15}}},
        {"out of order, all found in start order",
         {{60, 61}, {40, 41}, {50, 51}},
         50,
         51,
         10,
         {{40, 41}, {50, 51}, {60, 61}}},
        // Near the limits lo, hi and the query length leave the 32-bit range.
        {"lo below the range",
         {{kMin, kMin + 5}, {kMin + 2000, kMin + 2001}},
         kMin,
         kMin + 5,
         1000,
         {{kMin, kMin + 5}}},
        {"hi above the range",
         {{kMax - 2000, kMax - 1999}, {kMax - 5, kMax}},
         kMax - 5,
         kMax,
         1000,
         {{kMax - 5, kMax}}},
        {"query longer than int32_t", {{0, 100}}, kMin, 1, 0, {}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spans(query(cues(c.records), c.start_q, c.end_q, c.margin)), c.found);
    }
}

TEST(IntervalSearch, EqualStartsKeepGivenOrderAndWholeRecords) {
    const std::vector<IntervalVar> records = {cue(5000, 5100, "late", 4), cue(10, 15, "first", 1),
                                              cue(10, 12, "second", 2), cue(10, 20, "third", 3)};
    const IntervalSearch index(records);
    const std::vector<IntervalVar> expected = {records[1], records[2], records[3]};
    EXPECT_EQ(index.find_overlapping_intervals(10, 15), expected);
    // The default margin of 1000 reaches the record at 5000 from 4000.
    EXPECT_EQ(index.find_overlapping_intervals(4000, 4000), std::vector<IntervalVar>{records[0]});
    EXPECT_TRUE(IntervalSearch(std::vector<IntervalVar>{}).find_overlapping_intervals(0, 100).empty());
}

// Positions lie in the index's order (by start); given_position maps them back
// to the vector the index was built from, and record() reads them in place.
TEST(IntervalSearch, PositionsAndGivenPositions) {
    const std::vector<IntervalVar> records = {cue(5000, 5100, "late"), cue(10, 15, "first"), cue(10, 12, "second"),
                                              cue(3000, 3010, "middle")};
    const IntervalSearch index(records);
    const std::vector<std::size_t> found = index.find_overlapping_positions(0, 20);
    ASSERT_EQ(found, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(index.given_position(0), 1u);
    EXPECT_EQ(index.given_position(1), 2u);
    EXPECT_EQ(index.given_position(2), 3u);
    EXPECT_EQ(index.given_position(3), 0u);
    EXPECT_EQ(index.record(found[1]), records[2]);
    EXPECT_TRUE(index.find_overlapping_positions(kMax, kMin).empty());
}

// The scan yields the positions of find_overlapping_positions one by one; a
// copy carries on from where the original stood, and a finished scan stays
// finished.
TEST(IntervalSearch, ScanYieldsThePositionsAndCopiesResume) {
    // The default margin of 1000: lo -990, hi 1020; the record at 1018 overlaps too little.
    const std::vector<IntervalVar> records = {cue(10, 15, "a"),     cue(12, 14, "b"),     cue(16, 20, "c"),
                                              cue(1018, 5000, "d"), cue(1019, 1020, "e"), cue(3000, 3010, "f")};
    const IntervalSearch index(records);
    const std::vector<std::size_t> expected = index.find_overlapping_positions(10, 20);
    ASSERT_EQ(expected, (std::vector<std::size_t>{0, 1, 2, 4}));
    OverlapScan scan = index.scan_overlapping(10, 20);
    ASSERT_EQ(scan.next(), expected[0]);
    OverlapScan rest = scan;
    for (OverlapScan* walk : {&scan, &rest}) {
        EXPECT_EQ(walk->next(), expected[1]);
        EXPECT_EQ(walk->next(), expected[2]);
        EXPECT_EQ(walk->next(), expected[3]);
        EXPECT_EQ(walk->next(), OverlapScan::npos);
        EXPECT_EQ(walk->next(), OverlapScan::npos);
    }
    EXPECT_EQ(IntervalSearch(std::vector<IntervalVar>{}).scan_overlapping(0, 100).next(), OverlapScan::npos);
    EXPECT_EQ(index.scan_overlapping(kMax, kMin).next(), OverlapScan::npos);
}

}  // namespace
