// The time map: the ratio from correlating speech, candidate offsets from the
// whole track and from windows along it, the offset of each cue by dynamic
// programming with a penalty per cut, each piece refined to the millisecond,
// then scored.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cue_sync.h"
#include "cut_search.h"
#include "framerate_search.h"
#include "map_score.h"
#include "refine.h"
#include "span_checks.h"
#include "speech_track.h"
#include "window_offsets.h"

namespace cue_sync {

// Unrelated tracks of dense dialogue still lie on each other's speech for
// about half their cue time, and the search for the best map lifts that to
// between 0.55 and 0.65; true maps of re-timed translations score 0.7 and
// above, same-language ones 0.85 and above.
const double kDefaultMinScore = 0.68;

namespace {

constexpr double kScreenBin = 400.0;      // ms, bins of the ratio screening
constexpr std::size_t kRatiosTried = 3;   // ratios mapped in full
constexpr double kRatioShortlist = 0.8;   // share of the best screen peak a ratio needs to be tried
constexpr double kPreferSameRate = 0.003; // score ratio 1 may trail by and still win
constexpr double kScorePerCut = 0.006;    // score a cut must add when ratios compete
constexpr std::size_t kGlobalPeaks = 8;   // candidates from the whole track
constexpr std::size_t kWindowCues = 24;   // cues per window along the target
constexpr std::size_t kWindowPeaks = 1;   // candidates per window
constexpr double kMaxReach = 600000.0;    // ms a window looks either side of the global offset
constexpr double kCutPenalty = 4500.0;    // ms of overlap a cut must win
constexpr double kMinCut = 1500.0;        // ms: the smallest jump that counts as a cut
constexpr std::size_t kMinPieceCues = 8;       // cues a piece between two cuts needs
constexpr std::size_t kMaxExcursionCues = 40;  // cues of a stretch that returns to the offset before it
constexpr double kRefineReach = 1000.0;   // ms
constexpr double kSmoothing = 800.0;      // ms
constexpr double kSameOffset = 20.0;      // ms: neighbouring pieces closer than this are one
constexpr double kDriftTolerance = 400.0; // ms off a drift line that still counts as on it
constexpr double kNoticeableDrift = 150.0;// ms over the track before a drift changes the ratio

struct Piece {
    std::size_t first;
    std::size_t last;
    double offset;
};

std::vector<double> candidate_offsets(const std::vector<OffsetPeak>& global, const std::vector<OffsetPeak>& windows) {
    std::vector<OffsetPeak> all = global;
    all.insert(all.end(), windows.begin(), windows.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const OffsetPeak& x, const OffsetPeak& y) { return x.overlap > y.overlap; });
    std::vector<double> offsets;
    for (const OffsetPeak& p : all) {
        const bool near =
            std::any_of(offsets.begin(), offsets.end(), [&](double o) { return std::abs(o - p.offset) < 100.0; });
        if (!near) offsets.push_back(p.offset);
    }
    return offsets;
}

std::vector<Piece> pieces_of(const std::vector<std::size_t>& chosen, const std::vector<double>& offsets) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (pieces.empty() || chosen[i] != chosen[i - 1]) pieces.push_back({i, i, offsets[chosen[i]]});
        pieces.back().last = i + 1;
    }
    return pieces;
}

std::size_t cues_in(const std::vector<Piece>& pieces, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    for (std::size_t k = from; k < to; ++k)
        count += pieces[k].last - pieces[k].first;
    return count;
}

// A cut inserts or removes a stretch, so the offset after it stays until the
// next cut and does not come back: a short run of pieces between two at one
// offset is where chance beat the true offset, and so is a piece of a few
// cues anywhere.
std::vector<Piece> without_excursions(const std::vector<Piece>& pieces) {
    std::vector<Piece> out;
    for (const Piece& piece : pieces) {
        auto back = std::find_if(out.begin(), out.end(),
                                 [&](const Piece& p) { return std::abs(p.offset - piece.offset) < kMinCut; });
        const auto from = static_cast<std::size_t>(back - out.begin()) + 1;
        if (back != out.end() && cues_in(out, from, out.size()) <= kMaxExcursionCues) {
            back->last = piece.last;
            out.erase(back + 1, out.end());
        } else if (!out.empty() && piece.last - piece.first < kMinPieceCues) {
            out.back().last = piece.last;
        } else {
            out.push_back(piece);
        }
    }
    if (out.size() > 1 && out.front().last - out.front().first < kMinPieceCues) {
        out[1].first = out[0].first;
        out.erase(out.begin());
    }
    return out;
}

// Refines every piece; joins neighbours that end up at the same offset.
std::vector<Piece> refined(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                           std::vector<Piece> pieces) {
    std::vector<Piece> out;
    for (Piece piece : pieces) {
        piece.offset =
            refine_offset(reference, target, piece.first, piece.last, ratio, piece.offset, kRefineReach, kSmoothing);
        if (!out.empty() && std::abs(out.back().offset - piece.offset) < kSameOffset) {
            Piece& joined = out.back();
            joined.last = piece.last;
            joined.offset = refine_offset(reference, target, joined.first, joined.last, ratio, joined.offset,
                                          kRefineReach, kSmoothing);
        } else {
            out.push_back(piece);
        }
    }
    return out;
}

std::vector<MapSegment> segments_of(const std::vector<Piece>& pieces, const std::vector<Span>& target, double ratio) {
    std::vector<MapSegment> segments;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        MapSegment s;
        s.ratio = ratio;
        s.offset = pieces[k].offset;
        if (k > 0) {
            // The cut lies in the gap between the two pieces' cues.
            const int64_t before = target[pieces[k - 1].last - 1].end, after = target[pieces[k].first].start;
            s.has_start = true;
            s.start = after > before ? before + (after - before) / 2 : after;
            segments.back().has_end = true;
            segments.back().end = s.start;
        }
        segments.push_back(s);
    }
    return segments;
}

struct Attempt {
    std::vector<MapSegment> segments;
    double score = -1.0;
    std::vector<LocalOffset> local_offsets;
};

Attempt map_at_ratio(const SpeechTrack& reference, const std::vector<Span>& target, double ratio,
                     const std::vector<OffsetPeak>& global, const SyncOptions& options) {
    const double span = static_cast<double>(target.back().end - target.front().start) * ratio;
    const double reach = std::min(kMaxReach, std::max(60000.0, span));
    const double center = global.empty() ? 0.0 : global.front().offset;
    WindowOffsets windows = window_offsets(reference, target, ratio, center, reach, kWindowCues, kWindowPeaks);
    const std::vector<double> offsets = candidate_offsets(global, windows.candidates);
    Attempt attempt;
    attempt.local_offsets = std::move(windows.best);
    if (offsets.empty()) {
        attempt.segments.push_back(MapSegment{false, 0, false, 0, ratio, center});
    } else {
        const std::vector<std::size_t> chosen =
            choose_offsets(reference, target, ratio, offsets, options.cuts ? kCutPenalty : -1.0, kMinCut);
        attempt.segments = segments_of(
            refined(reference, target, ratio, without_excursions(pieces_of(chosen, offsets))), target, ratio);
    }
    attempt.score = map_score(reference, target, attempt.segments);
    return attempt;
}

// How maps at different ratios compare: by score, less a cost per cut (cuts
// can stand in for a slightly wrong ratio as a staircase), ratio 1 winning
// near-ties.
double judged(const Attempt& attempt) {
    const double ratio = attempt.segments.front().ratio;
    return attempt.score + (ratio == 1.0 ? kPreferSameRate : 0.0) -
           kScorePerCut * static_cast<double>(attempt.segments.size() - 1);
}

}  // namespace

TimeMap sync_map(const std::vector<Span>& reference, const std::vector<Span>& target, const SyncOptions& options) {
    if (reference.empty()) throw std::invalid_argument("reference: the track has no cues");
    if (target.empty()) throw std::invalid_argument("target: the track has no cues");
    check_spans(reference, "reference");
    check_spans(target, "target");
    const SpeechTrack speech(reference), target_speech(target);
    std::vector<Span> cues = target;
    std::stable_sort(cues.begin(), cues.end(), [](const Span& x, const Span& y) { return x.start < y.start; });

    const std::vector<double> ratios = options.framerate ? common_ratios() : std::vector<double>{1.0};
    std::vector<RatioPeaks> screened = correlation_peaks(speech, target_speech, ratios, kScreenBin, kGlobalPeaks);
    std::stable_sort(screened.begin(), screened.end(),
                     [](const RatioPeaks& x, const RatioPeaks& y) { return x.share > y.share; });
    // The screen only ranks: the ratios close behind the best are mapped in
    // full and judged.
    Attempt attempt;
    double chosen_score = -1.0;
    for (std::size_t k = 0; k < screened.size() && k < kRatiosTried; ++k) {
        if (screened[k].share < kRatioShortlist * screened.front().share) break;
        Attempt tried = map_at_ratio(speech, cues, screened[k].ratio, screened[k].peaks, options);
        const double score = judged(tried);
        if (score > chosen_score) {
            chosen_score = score;
            attempt = std::move(tried);
        }
    }
    const double ratio = attempt.segments.front().ratio;

    if (options.framerate) {
        // A ratio off the common ones shows as offsets drifting along the track.
        const double factor = drift_ratio(attempt.local_offsets, kDriftTolerance);
        const double span = static_cast<double>(cues.back().end - cues.front().start) * ratio;
        if (std::abs(factor - 1.0) * span > kNoticeableDrift) {
            const std::vector<RatioPeaks> peaks =
                correlation_peaks(speech, target_speech, {ratio * factor}, kScreenBin, kGlobalPeaks);
            Attempt drifted = map_at_ratio(speech, cues, ratio * factor, peaks.front().peaks, options);
            if (judged(drifted) > judged(attempt)) attempt = std::move(drifted);
        }
    }
    TimeMap map;
    map.segments = std::move(attempt.segments);
    map.score = attempt.score;
    return map;
}

}  // namespace cue_sync
