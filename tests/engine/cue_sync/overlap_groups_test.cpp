/*
 * Checks how the cues of two tracks are gathered into groups by their overlap in time, and which
 * arguments are refused. Two cues pair when their overlap reaches a minimum share of the shorter
 * one, and pairs that have a cue in common merge into one group. The helper groups_of reduces the
 * result to plain index lists in the order returned, so the table also pins the order of groups
 * and of indices.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "cue_sync.h"

namespace {

using cue_sync::OverlapGroup;
using cue_sync::Span;
using Indices = std::vector<std::size_t>;

struct Groups {
    std::vector<std::pair<Indices, Indices>> groups;
};

std::vector<std::pair<Indices, Indices>> groups_of(const std::vector<Span>& a, const std::vector<Span>& b,
                                                   double min_share = cue_sync::kDefaultMinShare) {
    std::vector<std::pair<Indices, Indices>> out;
    for (const OverlapGroup& g : cue_sync::overlap_groups(a, b, min_share))
        out.emplace_back(g.a, g.b);
    return out;
}

struct OverlapCase {
    const char* name;
    std::vector<Span> a;
    std::vector<Span> b;
    std::vector<std::pair<Indices, Indices>> groups;
};

TEST(OverlapGroups, Cases) {
    // In the n to m chain, b0 overlaps a0 by 1500 ms and a1 by 900 ms, and a1 also covers b1, so
    // the links join four cues. The brush is 100 ms of 3000, about 3 percent.
    const OverlapCase cases[] = {
        {"both empty", {}, {}, {}},
        {"one empty", {{0, 1000}}, {}, {}},
        {"one to one, starts and ends over a second apart", {{185056, 189345}}, {{186167, 190417}}, {{{0}, {0}}}},
        {"one long line against two short ones", {{0, 4000}}, {{0, 1800}, {2100, 4000}}, {{{0}, {0, 1}}}},
        {"n to m chain", {{0, 2000}, {2000, 4000}}, {{500, 2900}, {3000, 3900}}, {{{0, 1}, {0, 1}}}},
        {"none", {{0, 1000}}, {{5000, 6000}}, {}},
        {"touching cues do not pair", {{0, 1000}}, {{1000, 2000}}, {}},
        {"a brush below the share does not pair", {{0, 3000}}, {{2900, 5900}}, {}},
        {"zero length inside", {{500, 500}}, {{0, 1000}}, {{{0}, {0}}}},
        {"zero length at the start counts, at the end does not",
         {{1000, 1000}},
         {{0, 1000}, {1000, 2000}},
         {{{0}, {1}}}},
        {"zero length at the same instant", {{700, 700}}, {{700, 700}}, {{{0}, {0}}}},
        {"groups by earliest start, indices as given",
         {{5000, 6000}, {0, 1000}},
         {{100, 900}, {5100, 6100}},
         {{{1}, {0}}, {{0}, {1}}}},
        {"unpaired cues are left out", {{0, 1000}, {3000, 4000}}, {{0, 1000}, {8000, 9000}}, {{{0}, {0}}}},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(groups_of(c.a, c.b), c.groups) << c.name;
    }
}

TEST(OverlapGroups, ShareIsOfTheShorterCue) {
    // 500 ms of overlap: all of the short cue, a tenth of the long one.
    const std::vector<Span> a = {{0, 5000}}, b = {{4500, 5000}};
    EXPECT_EQ(groups_of(a, b, 1.0).size(), 1u);
    // Here 500 of the shorter cue's 1000 ms overlap, a share of exactly 0.5: the limit itself
    // still pairs, 0.51 does not.
    const std::vector<Span> c = {{4500, 5500}};
    EXPECT_EQ(groups_of(a, c, 0.5).size(), 1u);
    EXPECT_EQ(groups_of(a, c, 0.51).size(), 0u);
}

TEST(OverlapGroups, RefusesBadArguments) {
    const std::vector<Span> good = {{0, 1000}}, bad = {{0, 1000}, {2000, 1999}};
    // A share must be above 0 and at most 1. NaN needs its own case because comparisons with it
    // are false, so a plain range test can let it through.
    for (double share : {0.0, -0.1, 1.01, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(cue_sync::overlap_groups(good, good, share), std::invalid_argument) << share;
    }
    try {
        cue_sync::overlap_groups(good, bad);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        // The message names the argument and the cue's index in it, so the bad cue is placed
        // second, after a valid one.
        EXPECT_STREQ(e.what(), "b: cue 1 ends before it starts (2000 to 1999 ms)");
    }
}

}  // namespace
