/*
 * Checks that sync_map recovers a known change of timing between two subtitle-like tracks, and
 * that the correlation beneath it equals the plain sum. The tests build a reference with dialogue,
 * change its times with moved or a loop of shifts, and blur the result with roughen. Since
 * sync_map takes target times back to reference times, the expected offsets and ratios are the
 * inverse of the change applied. Results are first passed to expect_well_formed where their
 * segments are then examined in detail.
 */
#include <cmath>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "cue_sync.h"
#include "fft.h"

namespace {

using cue_sync::MapSegment;
using cue_sync::Span;
using Track = std::vector<Span>;

// Lines of 1-7 s in scenes, like a film's dialogue.
Track dialogue(unsigned seed, std::size_t count) {
    // A seed repeats its track only with the same standard library, because the standard leaves
    // the distributions' algorithms open.
    std::mt19937 rng(seed);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Track cues;
    int64_t t = 30000;
    while (cues.size() < count) {
        // The count is tested here as well as outside, so a scene is cut short as soon as the
        // track is full.
        for (int k = between(3, 20); k > 0 && cues.size() < count; --k) {
            const int64_t length = between(1000, 7000);
            cues.push_back({t, t + length});
            // The gap is at least 100 ms, so cues are in order and do not overlap.
            t += length + between(100, 2500);
        }
        t += between(4000, 40000);
    }
    return cues;
}

// A tenth of the lines dropped, the rest jittered by up to 150 ms.
Track roughen(const Track& cues, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> jitter(-150, 150);
    std::uniform_real_distribution<double> pick(0.0, 1.0);
    Track out;
    for (const Span& c : cues) {
        if (pick(rng) < 0.1) continue;
        const int64_t start = c.start + jitter(rng);
        // Start and end move independently, so a 100 ms cue could end 200 ms before its start; the
        // floor of 200 ms prevents that, as sync_map refuses such cues.
        out.push_back({start, std::max(start + 200, c.end + jitter(rng))});
    }
    return out;
}

template <class Move>
Track moved(const Track& cues, Move move) {
    Track out;
    for (const Span& c : cues)
        out.push_back(
            {std::llround(move(static_cast<double>(c.start))), std::llround(move(static_cast<double>(c.end)))});
    return out;
}

double mapped(const std::vector<MapSegment>& segments, double t) {
    for (const MapSegment& s : segments) {
        // Segments are half open, so a time on a boundary belongs to the later one, and a missing
        // bound means no limit on that side.
        if ((!s.has_start || t >= static_cast<double>(s.start)) && (!s.has_end || t < static_cast<double>(s.end))) {
            return t * s.ratio + s.offset;
        }
    }
    ADD_FAILURE() << "no segment holds " << t;
    return 0.0;
}

// The segments must cover the whole time line: open at both outer ends, each one starting where
// the one before it ends. An ASSERT here leaves only this helper, so callers check the segment
// count themselves before they index.
void expect_well_formed(const cue_sync::TimeMap& map) {
    ASSERT_FALSE(map.segments.empty());
    EXPECT_FALSE(map.segments.front().has_start);
    EXPECT_FALSE(map.segments.back().has_end);
    for (std::size_t k = 1; k < map.segments.size(); ++k) {
        EXPECT_TRUE(map.segments[k - 1].has_end && map.segments[k].has_start);
        EXPECT_EQ(map.segments[k - 1].end, map.segments[k].start);
    }
    EXPECT_GE(map.score, 0.0);
    EXPECT_LE(map.score, 1.0);
}

TEST(SyncMap, RefusesEmptyTracksAndBackwardsCues) {
    const Track cues = {{0, 1000}};
    EXPECT_THROW(cue_sync::sync_map({}, cues, {}), std::invalid_argument);
    EXPECT_THROW(cue_sync::sync_map(cues, {}, {}), std::invalid_argument);
    EXPECT_THROW(cue_sync::sync_map(cues, {{10, 5}}, {}), std::invalid_argument);
}

TEST(SyncMap, FindsAConstantOffset) {
    const Track reference = dialogue(1, 300);
    const Track target = roughen(moved(reference, [](double t) { return t - 17250; }), 2);
    const cue_sync::TimeMap map = cue_sync::sync_map(reference, target, {});
    expect_well_formed(map);
    ASSERT_EQ(map.segments.size(), 1u);
    EXPECT_EQ(map.segments[0].ratio, 1.0);
    // The target runs 17250 ms early, so the offset that brings it back is positive.
    EXPECT_NEAR(map.segments[0].offset, 17250, 60);
    EXPECT_GT(map.score, 0.9);
}

TEST(SyncMap, FindsAFramerateChange) {
    const Track reference = dialogue(3, 300);
    // The ratio of 25 to 23.976 frames per second, about 1.0427. The map must undo it, so the
    // expected ratio is about 0.9590.
    const double ratio = 25.0 / (24000.0 / 1001.0);
    const Track target = roughen(moved(reference, [&](double t) { return t * ratio + 3000; }), 4);
    const cue_sync::TimeMap map = cue_sync::sync_map(reference, target, {});
    expect_well_formed(map);
    ASSERT_EQ(map.segments.size(), 1u);
    EXPECT_NEAR(map.segments[0].ratio, 1 / ratio, 1e-5);
    for (const Span& c : target)
        EXPECT_NEAR(mapped(map.segments, static_cast<double>(c.start)), (static_cast<double>(c.start) - 3000) / ratio,
                    100);
    // Told not to look for one, the engine keeps ratio 1.
    cue_sync::SyncOptions fixed;
    fixed.framerate = false;
    EXPECT_EQ(cue_sync::sync_map(reference, target, fixed).segments[0].ratio, 1.0);
}

TEST(SyncMap, FindsCutsAndInventsNone) {
    const Track reference = dialogue(5, 400);
    // 40 s removed a third of the way in, 25 s inserted at two thirds.
    const int64_t removed = reference[130].end + 500, inserted = reference[270].end + 500;
    Track cut;
    for (const Span& c : reference) {
        if (c.start >= removed && c.start < removed + 40000) continue;
        // The shift is 2000 ms at first, 2000 - 40000 = -38000 after the removal, and -38000 +
        // 25000 = -13000 after the insertion. The map's offsets are these with the sign turned.
        const int64_t shift = 2000 - (c.start >= removed ? 40000 : 0) + (c.start >= inserted ? 25000 : 0);
        cut.push_back({c.start + shift, c.end + shift});
    }
    const cue_sync::TimeMap map = cue_sync::sync_map(reference, roughen(cut, 6), {});
    expect_well_formed(map);
    ASSERT_EQ(map.segments.size(), 3u);
    EXPECT_NEAR(map.segments[0].offset, -2000, 60);
    EXPECT_NEAR(map.segments[1].offset, 38000, 60);
    EXPECT_NEAR(map.segments[2].offset, 13000, 60);
    cue_sync::SyncOptions whole;
    whole.cuts = false;
    EXPECT_EQ(cue_sync::sync_map(reference, roughen(cut, 6), whole).segments.size(), 1u);
    // A track with only jitter and dropped lines must not be split.
    EXPECT_EQ(cue_sync::sync_map(reference, roughen(reference, 7), {}).segments.size(), 1u);
}

TEST(SyncMap, UnrelatedTracksScoreBelowTheRefusalLevel) {
    // The seeds step by two because a pair also uses seed + 1, so no track appears in two pairs. A
    // poor match still returns a map; only its score tells.
    for (unsigned seed : {8u, 10u, 12u}) {
        const cue_sync::TimeMap map = cue_sync::sync_map(dialogue(seed, 300), dialogue(seed + 1, 300), {});
        expect_well_formed(map);
        EXPECT_LT(map.score, cue_sync::kDefaultMinScore) << seed;
    }
}

TEST(Fft, CorrelatesLikeTheSum) {
    const std::vector<double> reference = {0, 1, 1, 0, 0, 2, 0, 1};
    const std::vector<std::vector<double>> targets = {{1, 1, 0}, {0, 2}, {3}};
    const auto correlations = cue_sync::cross_correlate(reference, targets, 16);
    for (std::size_t k = 0; k < targets.size(); ++k) {
        for (std::size_t s = 0; s < 16; ++s) {
            double expected = 0.0;
            for (std::size_t j = 0; j < targets[k].size(); ++j) {
                // Shifts wrap round at 16, so shift 15 acts as -1. Positions past the reference
                // count as zero. For the first target at shift 1 the sum is 1 + 1 = 2.
                const std::size_t r = (j + s) % 16;
                if (r < reference.size()) expected += targets[k][j] * reference[r];
            }
            EXPECT_NEAR(correlations[k][s], expected, 1e-9) << k << " " << s;
        }
    }
}

}  // namespace
