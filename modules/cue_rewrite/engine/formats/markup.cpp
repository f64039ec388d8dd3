// Markup splitting for cue texts.
#include "formats/markup.h"

#include "formats/webvtt/webvtt_markup.h"

namespace {

// Cuts a cue text into plain and markup pieces, and gives the characters a markup piece stands
// for. split_markup jumps between bytes that can open markup and asks the format's end finder
// where it stops; WebVTT goes to its own splitter. An end finder that returns its start position
// means no markup begins there.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the markup starting at `i` ends, or `i` when none starts there.
size_t ass_markup_end(std::string_view text, size_t i) {
    if (text[i] == '{') {
        size_t close = text.find_first_of("}\n", i + 1);
        // The block must close on its own line: "{a}" at 0 ends at 3, but a line feed before the
        // brace leaves it plain.
        return close != std::string_view::npos && text[close] == '}' ? close + 1 : i;
    }
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'N' || text[i + 1] == 'n' || text[i + 1] == 'h')) {
        return i + 2;
    }
    return i;
}

size_t subrip_markup_end(std::string_view text, size_t i) {
    const char* closers = nullptr;
    // The second byte decides: "<i>" is a tag, "a < b" stays plain.
    if (text[i] == '<' && i + 1 < text.size() && (is_letter(text[i + 1]) || text[i + 1] == '/')) {
        closers = ">\n";
    } else if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '\\') {
        closers = "}\n";
    } else {
        return i;
    }
    size_t close = text.find_first_of(closers, i + 1);
    return close != std::string_view::npos && text[close] != '\n' ? close + 1 : i;
}

}  // namespace

std::vector<TextPiece> split_markup(std::string_view text, Markup markup, bool merge_markup) {
    std::vector<TextPiece> pieces;
    auto add = [&](size_t begin, size_t end, bool is_markup) {
        if (begin == end) {
            return;
        }
        // Touching plain ranges always join; touching markup stays separate unless the caller
        // asks.
        const bool merge = !is_markup || merge_markup;
        if (merge && !pieces.empty() && pieces.back().markup == is_markup && pieces.back().end == begin) {
            pieces.back().end = end;
        } else {
            pieces.push_back({begin, end, is_markup});
        }
    };
    if (markup == Markup::none) {
        add(0, text.size(), false);
        return pieces;
    }
    if (markup == Markup::webvtt) {
        split_webvtt_markup(text, pieces);
        return pieces;
    }
    const char* starts = markup == Markup::ass ? "{\\" : "<{";
    size_t text_begin = 0;
    size_t i = text.find_first_of(starts);
    while (i != std::string_view::npos) {
        size_t end = markup == Markup::ass ? ass_markup_end(text, i) : subrip_markup_end(text, i);
        if (end == i) {
            // text_begin stays put, so the rejected byte joins the next plain piece.
            i = text.find_first_of(starts, i + 1);
            continue;
        }
        add(text_begin, i, false);
        add(i, end, true);
        text_begin = end;
        i = text.find_first_of(starts, end);
    }
    add(text_begin, text.size(), false);
    return pieces;
}

std::string markup_reading(std::string_view piece, Markup markup) {
    if (markup == Markup::webvtt) {
        return webvtt_reference_text(piece);
    }
    // Only a lone two-byte escape has a reading; override blocks and merged escapes such as "\N\N"
    // give an empty string.
    if (markup != Markup::ass || piece.size() != 2 || piece[0] != '\\') {
        return std::string();
    }
    return piece[1] == 'h' ? std::string("\xC2\xA0") : std::string("\n");
}
