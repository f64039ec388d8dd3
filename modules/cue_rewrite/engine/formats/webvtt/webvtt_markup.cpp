// The WebVTT markup splitter: tags and character references.
#include "formats/webvtt/webvtt_markup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "text/text_encoding.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Where the run of characters that `accept` takes, from `position`, ends.
template <typename Accept>
size_t skip_while(std::string_view text, size_t position, Accept accept) {
    while (position < text.size() && accept(text[position])) {
        ++position;
    }
    return position;
}

struct NamedReference {
    std::string_view name;  // between "&" and ";"
    const char* text;       // UTF-8
};

// The included entries must be sorted by name in byte order, since named_reference searches them
// by halving; an entry out of place could be missed.
constexpr NamedReference kNamedReferences[] = {
#include "formats/webvtt/html_references.inc"
};

const NamedReference* named_reference(std::string_view name) {
    const auto* end = std::end(kNamedReferences);
    const auto* found =
        std::lower_bound(std::begin(kNamedReferences), end, name,
                         [](const NamedReference& each, std::string_view key) { return each.name < key; });
    // lower_bound gives the first name not less than the key, which may be a different name or the
    // end, so equality is still checked.
    return found != end && found->name == name ? found : nullptr;
}

// The end of the character reference whose "&" is at `position`, or
// `position` itself when none starts there.
size_t reference_end(std::string_view text, size_t position) {
    size_t name = position + 1;
    size_t end = name;
    if (name < text.size() && text[name] == '#') {
        bool hex = name + 1 < text.size() && (text[name + 1] == 'x' || text[name + 1] == 'X');
        size_t digits = name + (hex ? 2 : 1);
        end = hex ? skip_while(text, digits, is_hex_digit) : skip_while(text, digits, is_digit);
        // "&#;" and "&#x;" have no digits and stay plain text.
        if (end == digits) {
            return position;
        }
    } else if (name < text.size() && is_letter(text[name])) {
        // The whole run of letters and digits is looked up, so "&ampx;" is tried as "ampx" and
        // never as "amp" with text after it.
        end = skip_while(text, name, [](char c) { return is_letter(c) || is_digit(c); });
        if (named_reference(text.substr(name, end - name)) == nullptr) {
            return position;
        }
    } else {
        return position;
    }
    return end < text.size() && text[end] == ';' ? end + 1 : position;
}

// The code point of "&#...;" or "&#x...;", capped past Unicode's range.
uint32_t numeric_reference_value(std::string_view piece) {
    // Relies on the caller having checked the piece with reference_end: index 2 exists, and all
    // between the prefix and ";" are digits of the base.
    const bool hex = piece[2] == 'x' || piece[2] == 'X';
    uint32_t value = 0;
    for (size_t i = hex ? 3 : 2; i + 1 < piece.size(); ++i) {
        const char c = piece[i];
        // Setting bit 0x20 turns an upper-case letter into lower case, so both "A" and "a" give
        // 10.
        const uint32_t digit = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * (hex ? 16 : 10) + digit;
        // Leaving at the first excess keeps `value` small enough that the next multiplication by
        // 16 cannot wrap, however many digits follow.
        if (value > 0x10FFFF) {
            return 0x110000;
        }
    }
    return value;
}

}  // namespace

// For "a &amp; <i>b" the pieces are 0-2 plain, 2-7 markup, 7-8 plain, 8-11 markup and 11-12 plain.
void split_webvtt_markup(std::string_view text, std::vector<TextPiece>& pieces) {
    pieces.clear();
    size_t plain = 0;  // where the current run of plain text began
    size_t position = 0;
    while (position < text.size()) {
        size_t markup_end = position;
        if (text[position] == '<') {
            size_t close = text.find('>', position + 1);
            markup_end = close == std::string_view::npos ? text.size() : close + 1;
        } else if (text[position] == '&') {
            markup_end = reference_end(text, position);
        }
        // No markup starts here, so the byte joins the current plain run; `plain` stays put, and
        // an "&" that begins no reference does not split the text.
        if (markup_end == position) {
            ++position;
            continue;
        }
        // Adjacent markup, as in "<i><b>", leaves no empty plain piece between.
        if (plain < position) {
            pieces.push_back({plain, position, false});
        }
        pieces.push_back({position, markup_end, true});
        position = markup_end;
        plain = position;
    }
    if (plain < text.size()) {
        pieces.push_back({plain, text.size(), false});
    }
}

std::string webvtt_reference_text(std::string_view piece) {
    // The reference must span the whole piece; this also guarantees what the reads and the name
    // lookup below depend on.
    if (piece.size() < 3 || piece[0] != '&' || reference_end(piece, 0) != piece.size()) {
        return std::string();
    }
    if (piece[1] == '#') {
        uint32_t code = numeric_reference_value(piece);
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            code = 0xFFFD;
        }
        std::string text;
        append_utf8(text, code);
        return text;
    }
    // Never null here, as reference_end has already found this name; for "&lt;" the substring is
    // "lt".
    return named_reference(piece.substr(1, piece.size() - 2))->text;
}
