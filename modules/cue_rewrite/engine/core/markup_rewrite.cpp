// The rule applied to a text's words in context: it sees the text with its
// markup taken out, and replaces only matches that lie between markup.
#include <stdexcept>
#include <string>

#include "core/key_matches.h"
#include "subtitle_rewrite.h"

namespace {

// A text with its markup taken out: the plain text the rule sees, a spot
// where each run of markup was, and that markup's bytes.
struct PlainText {
    std::string plain;
    MarkupSpots spots;
    std::vector<std::string_view> markup;  // one per spot
};

PlainText take_out_markup(std::string_view text, const std::vector<TextPiece>& pieces, Markup markup) {
    PlainText result;
    result.plain.reserve(text.size());
    bool after_silent_markup = false;  // the previous piece is markup without a stand-in
    for (const TextPiece& piece : pieces) {
        const std::string_view bytes = text.substr(piece.begin, piece.end - piece.begin);
        if (!piece.markup) {
            result.plain += bytes;
            after_silent_markup = false;
            continue;
        }
        const std::string reading = markup_reading(bytes, markup);
        if (reading.empty() && after_silent_markup) {
            std::string_view& previous = result.markup.back();
            previous = std::string_view(previous.data(), previous.size() + bytes.size());
            continue;
        }
        const size_t begin = result.plain.size();
        result.plain += reading;
        result.spots.add(begin, result.plain.size());
        result.markup.push_back(bytes);
        after_silent_markup = reading.empty();
    }
    return result;
}

// The rewritten plain text with each markup back in its spot.
std::string put_back_markup(const PlainText& text) {
    std::string out;
    out.reserve(text.plain.size() + 64);
    size_t copied = 0;
    for (size_t i = 0; i < text.markup.size(); ++i) {
        const MarkupSpots::Spot& spot = text.spots.spots()[i];
        out.append(text.plain, copied, spot.begin - copied);
        out += text.markup[i];
        copied = spot.end;
    }
    out.append(text.plain, copied, std::string::npos);
    return out;
}

// Without markup: the whole text, counting each key's matches when asked.
bool rewrite_whole(std::string& text, const CompiledRule& rule, KeyMatches* matches) {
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
    const std::vector<TextPiece> pieces = split_markup(text, markup, false);
    if (pieces.size() == 1 && !pieces[0].markup) {
        return rewrite_whole(text, rule, matches);
    }
    PlainText plain = take_out_markup(text, pieces, markup);
    if (plain.plain.empty()) {
        return false;
    }
    std::vector<KeyChange> found;
    const bool changed = rule.rewrite_around(plain.plain, plain.spots, matches ? &found : nullptr);
    for (const KeyChange& change : found) {
        (*matches)[change.index] += change.matches;
    }
    if (changed) {
        text = put_back_markup(plain);
    }
    return changed;
}

std::vector<KeyChange> changes_outside_markup(std::string& text, Markup markup, const CompiledRule& rule) {
    if (markup == Markup::none) {
        return rule.changes(text);
    }
    KeyMatches matches(rule.size(), 0);
    rewrite_outside_markup(text, markup, rule, &matches);
    return keys_that_matched<KeyChange>(matches);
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
