// The rule applied between markup.
#include <stdexcept>
#include <string>

#include "subtitle_rewrite.h"

namespace {

// The whole of `text`, counting each key's matches when asked.
bool rewrite_piece(std::string& text, const CompiledRule& rule, KeyMatches* matches) {
    if (matches == nullptr) {
        return rule.rewrite(text);
    }
    std::vector<KeyChange> found;
    const bool changed = rule.changes(text, found);
    for (const KeyChange& change : found) {
        (*matches)[change.index] += change.matches;
    }
    return changed;
}

}  // namespace

bool rewrite_outside_markup(std::string& text, Markup markup, const CompiledRule& rule, KeyMatches* matches) {
    const std::vector<TextPiece> pieces = split_markup(text, markup);
    if (pieces.size() == 1 && !pieces[0].markup) {
        return rewrite_piece(text, rule, matches);
    }
    std::string out;
    out.reserve(text.size());
    std::string piece;
    bool changed = false;
    for (const TextPiece& each : pieces) {
        piece.assign(text, each.begin, each.end - each.begin);
        if (!each.markup && rewrite_piece(piece, rule, matches)) {
            changed = true;
        }
        out += piece;
    }
    if (changed) {
        text.swap(out);
    }
    return changed;
}

std::vector<KeyChange> changes_outside_markup(std::string& text, Markup markup, const CompiledRule& rule) {
    if (markup == Markup::none) {
        return rule.changes(text);
    }
    KeyMatches matches(rule.size(), 0);
    rewrite_outside_markup(text, markup, rule, &matches);
    std::vector<KeyChange> found;
    for (size_t index = 0; index < matches.size(); ++index) {
        if (matches[index] > 0) {
            found.push_back({index, matches[index]});
        }
    }
    return found;
}

RewrittenBatch rewrite_all_outside_markup(const std::vector<std::string_view>& texts, Markup markup,
                                          const CompiledRule& rule) {
    RewrittenBatch result;
    std::string text;
    for (size_t i = 0; i < texts.size(); ++i) {
        text.assign(texts[i]);
        bool changed;
        try {
            changed = rewrite_outside_markup(text, markup, rule, nullptr);
        } catch (const std::invalid_argument& error) {
            throw std::invalid_argument("Text " + std::to_string(i) + ": " + error.what());
        }
        result.add(text, changed);
    }
    return result;
}
