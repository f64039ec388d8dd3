// Replacing the matches of a PCRE2 key as std::regex_replace does with its
// default flags: the same matches, empty ones included, and the same
// replacement format.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "matching/markup_spots.h"
#include "matching/match_format.h"
#include "matching/pcre2/pcre2_key.h"

// A key that gave up on a text: it backtracks beyond reason there.
class MatchLimitReached : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every match of `key` in `text` replaced with `format`, written to `out`;
// false when no match was replaced. With `spots`, only the matches they
// allow are replaced, and the spots move. Throws
// MatchLimitReached naming `pattern` and the text when a search hits its
// bound.
bool replace_pcre2_matches(const std::string& text, const Pcre2Key& key, const std::string& pattern,
                           const MatchFormat& format, std::string& out, MarkupSpots* spots = nullptr);

// How many matches replace_pcre2_matches would replace in `text`.
size_t count_pcre2_matches(const std::string& text, const Pcre2Key& key, const std::string& pattern);
