// Matching follows libstdc++: icase compares bytes folded by the classic
// locale's tolower; "\b" compares the word-ness ([A-Za-z0-9_]) of the bytes on
// either side, a text edge counting as a non-word byte (regex_replace passes
// match_prev_avail after the first match, so an earlier match's end is no edge).
#include "matching/plain/plain_key.h"

#include <cstring>

#include "matching/ascii_bytes.h"
#include "matching/match_splice.h"

namespace {

// Longer keys stay with std::regex, whose state limit rejects very long
// expressions with an error that the fast path must not hide.
constexpr size_t kMaxPlainKeyBytes = 4096;

bool is_metacharacter(char byte) { return byte == '\0' || std::strchr("^$\\.*+?()[]{}|", byte) != nullptr; }

bool is_word_byte(char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_';
}

// Reads folded.size() bytes from pos with no range check, so the caller must ensure they fit, as
// find_match's loop condition does. The boundaries are tested only once all the bytes agree.
bool matches_at(const std::string& text, size_t pos, const PlainKey& key) {
    const std::string& folded = key.folded;
    for (size_t i = 0; i < folded.size(); ++i) {
        if (fold_ascii(static_cast<unsigned char>(text[pos + i])) != static_cast<unsigned char>(folded[i])) {
            return false;
        }
    }
    return boundaries_hold(text, pos, pos + folded.size(), key.boundary_before, key.boundary_after);
}

// Returns the leftmost match starting at or after from, or npos. The whole text is passed rather
// than a suffix, so a "\b" at from still sees the byte before it. The key must be non-empty, since
// its first byte screens the positions; classify_plain_key returns no empty key.
size_t find_match(const std::string& text, const PlainKey& key, size_t from) {
    const size_t length = key.folded.size();
    if (text.size() < length) {
        return std::string::npos;
    }
    const unsigned char first = static_cast<unsigned char>(key.folded[0]);
    for (size_t pos = from; pos + length <= text.size(); ++pos) {
        if (fold_ascii(static_cast<unsigned char>(text[pos])) == first && matches_at(text, pos, key)) {
            return pos;
        }
    }
    return std::string::npos;
}

}  // namespace

bool boundaries_hold(std::string_view text, size_t begin, size_t end, bool before, bool after) {
    // At begin 0 the left side counts as a non-word byte, so the span must start with a word byte:
    // "\bcat" holds at the start of "cat", but "\b-x" fails at the start of "-x".
    if (before && (begin > 0 && is_word_byte(text[begin - 1])) == is_word_byte(text[begin])) {
        return false;
    }
    return !after || (end < text.size() && is_word_byte(text[end])) != is_word_byte(text[end - 1]);
}

std::optional<PlainKey> classify_plain_key(const std::string& pattern) {
    if (pattern.size() > kMaxPlainKeyBytes) {
        return std::nullopt;
    }
    PlainKey key;
    std::string literal;
    for (size_t pos = 0; pos < pattern.size(); ++pos) {
        const char byte = pattern[pos];
        if (byte != '\\') {
            if (is_metacharacter(byte)) {
                return std::nullopt;
            }
            literal += byte;
            continue;
        }
        // Moves on to the escaped byte; a lone backslash at the end escapes nothing, so the
        // pattern is left to the regex engine.
        if (++pos == pattern.size()) {
            return std::nullopt;
        }
        const char escaped = pattern[pos];
        if (is_ascii_punctuation(escaped)) {
            literal += escaped;
        } else if (escaped == 'b' && pos == 1) {
            // Index 1 means the backslash was the pattern's first byte. A pattern of just "\b"
            // also lands here, and is turned down below for its empty literal.
            key.boundary_before = true;
        } else if (escaped == 'b' && pos + 1 == pattern.size() && !literal.empty()) {
            key.boundary_after = true;
        } else {
            // Covers classes such as "\d", back-references and a "\b" in the middle of the key.
            return std::nullopt;
        }
    }
    if (literal.empty()) {
        return std::nullopt;
    }
    key.folded = fold_ascii(literal);
    return key;
}

bool replace_plain_matches(const std::string& text, const PlainKey& key, const MatchFormat& format, std::string& out,
                           MarkupSpots* spots) {
    // Searching before the splice is built means a text without a match returns with out untouched
    // by this function.
    size_t match = find_match(text, key, 0);
    if (match == std::string::npos) {
        return false;
    }
    MatchSplice splice(text, out, spots);
    while (match != std::string::npos) {
        const size_t end = match + key.folded.size();
        if (splice.allows(match, end)) {
            splice.start(match);
            format.append(out, text, splice.previous_end(), match, end);
            splice.finish(end);
        } else {
            splice.skip(end);
        }
        // Resuming at end, after a skipped match too, keeps matches from overlapping: "aa" in
        // "aaa" matches at 0, and the search from 2 finds nothing.
        match = find_match(text, key, end);
    }
    return splice.close();
}

// Steps by the key's length as the replacement does, but consults no spots: "aa" in "aaaa" counts
// 2, at 0 and 2.
size_t count_plain_matches(const std::string& text, const PlainKey& key) {
    size_t count = 0;
    for (size_t match = find_match(text, key, 0); match != std::string::npos;
         match = find_match(text, key, match + key.folded.size())) {
        ++count;
    }
    return count;
}
