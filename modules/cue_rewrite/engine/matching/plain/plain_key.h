// Keys that are plain words: found and replaced without the regex engine,
// with exactly the results of std::regex (icase, ECMAScript) and
// std::regex_replace (format_default).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "matching/markup_spots.h"
#include "matching/match_format.h"

struct PlainKey {
    std::string folded;  // the bytes to find, escapes resolved, ASCII folded
    bool boundary_before = false;  // the key starts with "\b"
    bool boundary_after = false;   // the key ends with "\b"
};

// The plain key that `pattern` denotes, or nothing when the expression needs
// the regex engine. Plain: one or more bytes that are not metacharacters (nor
// NUL) or a backslash before ASCII punctuation, optionally with "\b" first
// and/or last.
std::optional<PlainKey> classify_plain_key(const std::string& pattern);

// Whether the "\b" asked for before and after text[begin, end), a non-empty
// span, hold there: the bytes either side differ in word-ness.
bool boundaries_hold(std::string_view text, size_t begin, size_t end, bool before, bool after);

// Every match of `key` in `text` replaced with `format`, left to right and
// without overlap, written to `out`; false when no match was replaced. With
// `spots`, only the matches they allow are replaced, and the spots move.
bool replace_plain_matches(const std::string& text, const PlainKey& key, const MatchFormat& format, std::string& out,
                           MarkupSpots* spots = nullptr);

// How many matches replace_plain_matches would replace in `text`.
size_t count_plain_matches(const std::string& text, const PlainKey& key);
