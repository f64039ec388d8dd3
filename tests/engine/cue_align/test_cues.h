// Shared helpers of the pairing engine tests: building cues and comparing
// and printing records.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cue_align.h"

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The original text is derived from the text, "one" giving "orig:one", so a mix-up of the two
// fields shows in a comparison. An empty text leaves both empty.
inline IntervalVar cue(int32_t start, int32_t end, std::string text = "", int32_t nl = 0) {
    IntervalVar c;
    c.start = start;
    c.end = end;
    c.text = std::move(text);
    // Reads c.text because the parameter has been moved from.
    c.original = c.text.empty() ? "" : "orig:" + c.text;
    c.nl = nl;
    return c;
}

using Span = std::pair<int64_t, int64_t>;
using Spans = std::vector<Span>;

// Keeps only the times, so comparing spans says nothing about texts or numbers.
inline Spans spans(const std::vector<IntervalVar>& cues) {
    Spans out;
    for (const IntervalVar& c : cues) {
        out.emplace_back(c.start, c.end);
    }
    return out;
}

// The times must fit 32 bits, since the casts would change larger ones.
inline std::vector<IntervalVar> cues(const Spans& list) {
    std::vector<IntervalVar> out;
    for (const Span& s : list) {
        out.push_back(cue(static_cast<int32_t>(s.first), static_cast<int32_t>(s.second)));
    }
    return out;
}

inline bool operator==(const IntervalVar& x, const IntervalVar& y) {
    return x.start == y.start && x.end == y.end && x.text == y.text && x.original == y.original && x.nl == y.nl;
}

// The lists are compared cue by cue with the operator above, so their order counts.
inline bool operator==(const MatchesVar& x, const MatchesVar& y) {
    return x.start == y.start && x.end == y.end && x.original == y.original && x.reference == y.reference;
}

// GoogleTest finds PrintTo by argument-dependent lookup and uses it for the values of a failed
// check and for PrintToString.
inline void PrintTo(const IntervalVar& c, std::ostream* os) {
    *os << c.start << "-" << c.end << " '" << c.text << "' '" << c.original << "' " << c.nl;
}

inline void PrintTo(const MatchesVar& m, std::ostream* os) {
    *os << "group " << m.start << "-" << m.end << " original [";
    for (const IntervalVar& c : m.original) {
        PrintTo(c, os);
        *os << "; ";
    }
    *os << "] reference [";
    for (const IntervalVar& c : m.reference) {
        PrintTo(c, os);
        *os << "; ";
    }
    *os << "]";
}
