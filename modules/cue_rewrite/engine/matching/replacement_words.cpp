// Applying the replacement words to a text.
#include "matching/replacement_words.h"

std::string applyReplacementWords(std::string text, const WordMap& words) {
    return ReplacementRule(words).apply(std::move(text));
}

ReplacementRule::ReplacementRule(const WordMap& words) {
    entries_.reserve(words.size());
    for (const auto& [pattern, format] : words) {
        entries_.emplace_back(pattern, format);
    }
}

// Each key is compiled at its first text, before any test that could skip
// it, so that an invalid key throws whatever the text.
std::string ReplacementRule::apply(std::string text) {
    TextSummary summary;
    summary.assign(text);
    for (RuleEntry& entry : entries_) {
        entry.compile();
        if (entry.apply(text, summary)) {
            summary.assign(text);
        }
    }
    return text;
}
