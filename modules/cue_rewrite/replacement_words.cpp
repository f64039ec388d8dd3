// Applying the replacement words to a text.
#include "replacement_words.h"

std::string applyReplacementWords(std::string text, const WordMap& words)
{
    return ReplacementRule(words).apply(std::move(text));
}

// Nothing is compiled here, so a malformed pattern throws only when apply reaches it.
ReplacementRule::ReplacementRule(const WordMap& words)
{
    entries_.reserve(words.size());
    for (const auto& [pattern, format] : words) {
        entries_.push_back(Entry{pattern, format, nullptr});
    }
}

std::string ReplacementRule::apply(std::string text)
{
    // Each key works on the output of the keys before it: with a -> b and b -> c, "a" ends as "c".
    for (Entry& entry : entries_) {
        if (!entry.compiled) {
            entry.compiled = std::make_unique<std::regex>(entry.pattern, std::regex_constants::icase);
        }
        text = std::regex_replace(text, *entry.compiled, entry.format);
    }
    return text;
}
