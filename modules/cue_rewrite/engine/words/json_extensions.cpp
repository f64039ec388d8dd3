// Finding comments and trailing commas in a JSON text the reader took.
#include "words/json_extensions.h"

#include <cstddef>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "line L, column C" of byte `offset`, both counted from 1 (columns in bytes).
std::string place_of(std::string_view text, size_t offset) {
    size_t line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

// Whether the comma at `comma` is followed, past blanks, by a closing bracket.
bool closes_after(std::string_view text, size_t comma) {
    size_t next = comma + 1;
    while (next < text.size() && is_blank(text[next])) {
        ++next;
    }
    return next < text.size() && (text[next] == '}' || text[next] == ']');
}

}  // namespace

std::optional<std::string> first_json_extension(std::string_view text) {
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;  // the escaped character
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '/') {  // outside a string, only a comment holds one
            return place_of(text, i) + ": a comment, which JSON does not allow";
        } else if (c == ',' && closes_after(text, i)) {
            return place_of(text, i) + ": a trailing comma, which JSON does not allow";
        }
    }
    return std::nullopt;
}
