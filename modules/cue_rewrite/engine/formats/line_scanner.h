// Splitting text into lines that end at LF, CRLF or a lone CR.
#pragma once

#include <string_view>

// Hands out the lines of a text in order, each with its line end, in one pass
// over the text however its lines end.
class LineScanner {
public:
    explicit LineScanner(std::string_view text) : text_(text) {}

    // The next line without its line end, and that line end (LF, CRLF, CR, or
    // "" for a last line without one). False once the text is used up: the
    // empty text after a final line end is no line.
    bool next(std::string_view& line, std::string_view& line_end);

private:
    std::string_view text_;
    size_t position_ = 0;
    size_t line_feed_ = 0;  // the first LF from where it was looked for, or npos
    bool line_feed_known_ = false;
};
