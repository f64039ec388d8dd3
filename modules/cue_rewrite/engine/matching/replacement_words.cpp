// Applying the replacement words to a text.
#include "matching/replacement_words.h"

#include "matching/required_literal.h"

std::string applyReplacementWords(std::string text, const WordMap& words) {
    return ReplacementRule(words).apply(std::move(text));
}

ReplacementRule::ReplacementRule(const WordMap& words) {
    entries_.reserve(words.size());
    for (const auto& [pattern, format] : words) {
        Entry entry{pattern, format,      classify_plain_key(pattern), std::nullopt, std::nullopt, nullptr,
                    {},      std::nullopt};
        if (entry.plain) {
            entry.plain_format.emplace(format);
            entry.plain_signature.emplace(entry.plain->folded);
        }
        entries_.push_back(std::move(entry));
    }
}

std::string ReplacementRule::apply(std::string text) {
    TextSummary summary;
    summary.assign(text);
    for (Entry& entry : entries_) {
        const bool changed = entry.plain ? apply_plain(entry, text, summary) : apply_expression(entry, text, summary);
        if (changed) {
            summary.assign(text);
        }
    }
    return text;
}

// Returns whether `text` was rewritten.
bool ReplacementRule::apply_plain(const Entry& entry, std::string& text, const TextSummary& summary) {
    if (!summary.may_contain(*entry.plain_signature)) {
        return false;
    }
    std::string rewritten;
    if (!replace_plain_matches(text, *entry.plain, *entry.plain_format, rewritten)) {
        return false;
    }
    text.swap(rewritten);
    return true;
}

// Compiles first, so that an invalid key throws whatever the text; a text
// that holds none of the key's required literals cannot match and is left
// as regex_replace would leave it.
bool ReplacementRule::apply_expression(Entry& entry, std::string& text, const TextSummary& summary) {
    if (!entry.compiled) {
        entry.compiled = std::make_unique<std::regex>(entry.pattern, std::regex_constants::icase);
        for (std::string& literal : required_literals(entry.pattern)) {
            LiteralSignature signature(literal);
            entry.required.push_back({std::move(literal), std::move(signature)});
        }
    }
    if (!entry.required.empty()) {
        bool possible = false;
        for (const RequiredLiteral& literal : entry.required) {
            if (summary.may_contain(literal.signature) && contains_folded(text, literal.folded)) {
                possible = true;
                break;
            }
        }
        if (!possible) {
            return false;
        }
    }
    if (!entry.shape) {
        entry.shape = matcher_shape(entry.pattern);
    }
    require_matcher_stack(entry.pattern, *entry.shape, text.size());
    std::string rewritten = std::regex_replace(text, *entry.compiled, entry.format);
    if (rewritten == text) {
        return false;
    }
    text.swap(rewritten);
    return true;
}
