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
    const std::string original = text;
    const std::vector<KeyChange> found = rule.changes(text);
    for (const KeyChange& change : found) {
        (*matches)[change.index] += change.matches;
    }
    // Keys may undo each other: then the text is left as it was.
    return !found.empty() && text != original;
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

void RewrittenTexts::add(std::string_view text, bool changed) {
    if (changed) {
        bytes_ += text;
    }
    ends_.push_back(bytes_.size());
    changed_.push_back(changed);
}

RewrittenTexts rewrite_all_outside_markup(const std::vector<std::string_view>& texts, Markup markup,
                                          const CompiledRule& rule) {
    RewrittenTexts result;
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
