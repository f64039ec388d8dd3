// The replacement word list and the replacement rule applied to cue texts.
#pragma once

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "matching/literal_filter.h"
#include "matching/match_format.h"
#include "matching/plain_key.h"
#include "matching/stack_budget.h"
#include "files/word_file.h"

// `text` after every entry of `words`, each a case-insensitive ECMAScript
// expression replaced with std::regex_replace. Throws std::regex_error for an
// invalid key.
std::string applyReplacementWords(std::string text, const WordMap& words);

// The replacement rule for many texts of one call: each key's expression is
// compiled at its first use and kept, so an invalid key throws at the first
// text rewritten and goes unnoticed when there is none. Plain-word keys are
// matched directly and texts that cannot match a key skip it, with results
// identical to std::regex_replace.
class ReplacementRule {
public:
    explicit ReplacementRule(const WordMap& words);
    std::string apply(std::string text);

private:
    struct RequiredLiteral {
        std::string folded;
        LiteralSignature signature;
    };
    struct Entry {
        std::string pattern;
        std::string format;
        std::optional<PlainKey> plain;
        std::optional<MatchFormat> plain_format;
        std::optional<LiteralSignature> plain_signature;
        std::unique_ptr<std::regex> compiled;
        std::vector<RequiredLiteral> required;  // any one of them; none: no filter
        std::optional<MatcherShape> shape;       // found at the first match
    };
    static bool apply_plain(const Entry& entry, std::string& text, const TextSummary& summary);
    static bool apply_expression(Entry& entry, std::string& text, const TextSummary& summary);

    std::vector<Entry> entries_;
};
