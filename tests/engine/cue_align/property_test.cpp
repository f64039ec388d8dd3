// The search and the index compared with plain reference models on many
// small random tracks.
#include <algorithm>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "classic/record_forms.h"
#include "intersections.h"
#include "interval_search.h"
#include "test_cues.h"

namespace {

// Two cues pair when one holds the other or when their starts or ends are at most the margin
// apart. Equal starts always pair, because the cue that ends later then holds the other. The
// differences are taken in 64 bits so that distant 32-bit times cannot overflow.
bool model_pairs(const IntervalVar& x, const IntervalVar& y, int64_t margin) {
    const bool x_holds_y = x.start <= y.start && x.end >= y.end;
    const bool y_holds_x = y.start <= x.start && y.end >= x.end;
    const bool near = std::abs(int64_t{x.start} - y.start) <= margin || std::abs(int64_t{x.end} - y.end) <= margin;
    return x_holds_y || y_holds_x || x.start == y.start || near;
}

// The stop rule of the walk: the item starts at or after the anchor's end and neither its start
// nor its end is near. For anchor 0-10 and item 10-30 the distances are 10 and 20, so margin 3
// stops the walk and margin 10 does not.
bool model_far_after(const IntervalVar& anchor, const IntervalVar& item, int64_t margin) {
    const bool near =
        std::abs(int64_t{anchor.start} - item.start) <= margin || std::abs(int64_t{anchor.end} - item.end) <= margin;
    return item.start >= anchor.end && !near;
}

// Offers a cue that found no partner to the newest group only. It is compared with the last cue of
// the other side and, if they pair, appended to its own side; the group's start and end stay as
// they are. Before the first group exists the cue is dropped.
void model_join(std::vector<MatchesVar>& groups, const IntervalVar& c, bool from_a, int64_t margin) {
    if (groups.empty()) {
        return;
    }
    MatchesVar& last = groups.back();
    // Calling back() is valid on both sides: a group is built only after its anchor has paired
    // with the first cue of the tail, so neither side is ever empty.
    const IntervalVar& other = from_a ? last.reference.back() : last.original.back();
    if (model_pairs(c, other, margin)) {
        (from_a ? last.original : last.reference).push_back(c);
    }
}

// Builds a group from a copy of the other track's tail; returns the position
// after the last candidate, counted in the whole track.
std::size_t model_group(std::vector<MatchesVar>& groups, const IntervalVar& anchor,
                        const std::vector<IntervalVar>& track, std::size_t from, bool from_a, int64_t margin) {
    const std::vector<IntervalVar> tail(track.begin() + static_cast<std::ptrdiff_t>(from), track.end());
    MatchesVar g;
    g.start = anchor.start;
    g.end = anchor.end;
    (from_a ? g.original : g.reference).push_back(anchor);
    // Cues passed over after the last one taken stay available to later steps. With from 2, if the
    // second cue of the tail is the last one taken, next becomes 2 + 1 + 1 = 4, however far the
    // walk went on.
    std::size_t next = from;
    for (std::size_t k = 0; k < tail.size(); ++k) {
        if (model_pairs(anchor, tail[k], margin)) {
            (from_a ? g.reference : g.original).push_back(tail[k]);
            g.start = std::min(g.start, tail[k].start);
            g.end = std::max(g.end, tail[k].end);
            next = from + k + 1;
        }
        // Tested after the taking, because a cue can be both a candidate and a stop. With margin
        // -2, the anchor 0-10 holds the item 10-10, which is taken and then ends the walk.
        if (model_far_after(anchor, tail[k], margin)) {
            break;
        }
    }
    groups.push_back(g);
    return next;
}

// Walks both tracks forward. If the two front cues do not pair, the one that starts earlier is
// offered to the last group and passed. If they pair, the longer one becomes the anchor, with a
// tie going to track a, and the other track moves on past the last candidate. With a 0-50 and b
// 0-20, 25-45 at margin 0, the cue of a takes both and j becomes 2.
std::vector<MatchesVar> model_search(const std::vector<IntervalVar>& a, const std::vector<IntervalVar>& b,
                                     int64_t margin) {
    std::vector<MatchesVar> groups;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const int64_t length_a = int64_t{a[i].end} - a[i].start;
        const int64_t length_b = int64_t{b[j].end} - b[j].start;
        if (!model_pairs(a[i], b[j], margin)) {
            if (a[i].start > b[j].start) {
                model_join(groups, b[j++], false, margin);
            } else {
                // The starts differ here, since equal starts would have paired, so the cue of a is
                // the earlier one.
                model_join(groups, a[i++], true, margin);
            }
        } else if (length_a < length_b) {
            i = model_group(groups, b[j++], a, i, false, margin);
        } else {
            j = model_group(groups, a[i++], b, j, true, margin);
        }
    }
    // One track is used up by now, so at most one of these two loops has work to do. The cues left
    // over can still join the last group.
    for (; i < a.size(); ++i) {
        model_join(groups, a[i], true, margin);
    }
    for (; j < b.size(); ++j) {
        model_join(groups, b[j], false, margin);
    }
    return groups;
}

// Every record in order of (start, given position) whose start lies in the
// widened span and that overlaps it enough.
std::vector<IntervalVar> model_query(const std::vector<IntervalVar>& records, int64_t start_q, int64_t end_q,
                                     int64_t margin) {
    // Sorts positions instead of records and breaks ties by position, so records with equal starts
    // keep their given order.
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return std::make_pair(records[x].start, x) < std::make_pair(records[y].start, y);
    });
    const int64_t lo = start_q - margin;
    const int64_t hi = end_q + margin;
    std::vector<IntervalVar> found;
    for (std::size_t k : order) {
        const IntervalVar& r = records[k];
        if (r.start < lo || r.start > hi) {
            continue;
        }
        // The part of the record inside the widened span, or zero when there is none, which also
        // covers a record that ends before it starts.
        const int64_t overlap = std::max<int64_t>(0, std::min<int64_t>(r.end, hi) - std::max<int64_t>(r.start, lo));
        // Enough means half of the record or half of the query, the latter measured without the
        // margin. Doubling the overlap avoids the rounding of a division. For query 0-10 at margin
        // 0, record 5-30 overlaps by 5: that is less than half of 25 but half of 10, so it is
        // found. When the record or the query has zero or negative length, the test passes even
        // without overlap.
        if (2 * overlap >= int64_t{r.end} - r.start || 2 * overlap >= end_q - start_q) {
            found.push_back(r);
        }
    }
    return found;
}

// A fixed seed makes a run repeatable, so a failing round can be reached again. All draws share
// one engine, so adding, removing or reordering a draw changes every track after it.
class RandomTracks {
public:
    explicit RandomTracks(unsigned seed) : engine(seed) {}

    int32_t between(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(engine); }

    // Up to seven cues over a short stretch, so that cues often pair, touch
    // and share starts; now and then a zero or negative length.
    std::vector<IntervalVar> track(const char* tag, bool in_order) {
        std::vector<IntervalVar> out(static_cast<std::size_t>(between(0, 7)));
        for (std::size_t k = 0; k < out.size(); ++k) {
            const int32_t start = between(0, 60);
            // One cue in ten gets a length from -3 to 0.
            const int32_t length = between(0, 9) == 0 ? between(-3, 0) : between(1, 30);
            // The text and the number record the position drawn, so two cues with equal times can
            // still be told apart when results are compared.
            out[k] = cue(start, start + length, tag + std::to_string(k), static_cast<int32_t>(k));
        }
        if (in_order) {
            // A stable sort leaves cues with equal starts in the order they were drawn.
            std::stable_sort(out.begin(), out.end(),
                             [](const IntervalVar& x, const IntervalVar& y) { return x.start < y.start; });
        }
        return out;
    }

    int32_t margin() {
        // The value -2 rules out nearness, while 1000 exceeds each distance within a short track
        // and makes all its cues near. The index drawn below must match the number of entries.
        static const int32_t margins[] = {-2, 0, 1, 3, 8, 20, 1000};
        return margins[between(0, 6)];
    }

private:
    std::mt19937 engine;
};

TEST(PairingProperty, SearchMatchesReferenceModel) {
    RandomTracks random(20240611);
    for (int round = 0; round < 4000; ++round) {
        const std::vector<IntervalVar> a = random.track("a", true);
        const std::vector<IntervalVar> b = random.track("b", true);
        const int32_t margin = random.margin();
        const auto expected = model_search(a, b, margin);
        const auto actual = find_intersections_with_margin(a, b, margin);
        // ASSERT ends the test at the first mismatch, and the message prints both tracks so that
        // the case can be replayed by hand.
        ASSERT_EQ(actual, expected) << "round " << round << " margin " << margin << "\nA "
                                    << ::testing::PrintToString(a) << "\nB " << ::testing::PrintToString(b);
    }
}

TEST(PairingProperty, IndexMatchesReferenceModel) {
    RandomTracks random(977);
    for (int round = 0; round < 4000; ++round) {
        // Only even rounds arrive in order, so odd ones also exercise sort_by_start. It has to
        // keep equal starts in their given order, since the model breaks ties that way.
        const std::vector<IntervalVar> records = random.track("r", round % 2 == 0);
        std::vector<IntervalVar> sorted = records;
        sort_by_start(sorted);
        // Runs parallel to sorted: entry k must be the start of cue k.
        std::vector<int32_t> start_times;
        for (const IntervalVar& r : sorted) {
            start_times.push_back(r.start);
        }
        for (int q = 0; q < 4; ++q) {
            const int32_t start_q = random.between(-10, 80);
            // The query may end before it starts, by up to 15.
            const int32_t end_q = start_q + random.between(-15, 40);
            const int32_t margin = random.margin();
            ASSERT_EQ(find_overlapping_in(sorted, start_times, start_q, end_q, margin),
                      model_query(records, start_q, end_q, margin))
                << "round " << round << " query " << start_q << "-" << end_q << " margin " << margin << "\n"
                << ::testing::PrintToString(records);
        }
    }
}

// Longer tracks, of every length up to a few hundred, with runs of equal
// starts: the search for the first candidate is exercised at every size and
// at the edges of such runs.
TEST(PairingProperty, IndexOnLongTracksMatchesReferenceModel) {
    RandomTracks random(4242);
    for (int length = 0; length < 300; ++length) {
        std::vector<IntervalVar> sorted;
        int32_t start = random.between(-50, 50);
        for (int k = 0; k < length; ++k) {
            // One step in four adds nothing, which makes the runs of equal starts. The start never
            // goes down, so the track needs no sorting.
            start += random.between(0, 3) == 0 ? 0 : random.between(1, 40);
            sorted.push_back(cue(start, start + random.between(-2, 60), "r" + std::to_string(k)));
        }
        std::vector<int32_t> start_times;
        for (const IntervalVar& r : sorted) {
            start_times.push_back(r.start);
        }
        const int32_t last = sorted.empty() ? 0 : sorted.back().start;
        for (int q = 0; q < 20; ++q) {
            // Queries reach up to 120 past the last start. That start is never below -50, so the
            // upper bound is at least 70 and the range is valid for each track.
            const int32_t start_q = random.between(-120, last + 120);
            const int32_t end_q = start_q + random.between(-20, 80);
            const int32_t margin = random.margin();
            ASSERT_EQ(find_overlapping_in(sorted, start_times, start_q, end_q, margin),
                      model_query(sorted, start_q, end_q, margin))
                << "length " << length << " query " << start_q << "-" << end_q << " margin " << margin;
        }
    }
}

}  // namespace
