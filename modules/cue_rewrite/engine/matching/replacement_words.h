// The replacement word list and the replacement rule applied to cue texts.
#pragma once

#include <string>
#include <vector>

#include "words/word_map.h"
#include "matching/rule_entry.h"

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
    std::vector<RuleEntry> entries_;
};
