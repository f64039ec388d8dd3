// Line numbers of offsets met in increasing order.
#pragma once

#include <cstddef>
#include <string_view>

// Counts line ends (LF, CRLF, a lone CR) from where it last stopped, so the
// lines of offsets given in order cost one pass over the text in all.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : text_(text) {}

    // The 1-based line holding `offset`; offsets must not decrease.
    size_t line_of(size_t offset) {
        for (; position_ < offset && position_ < text_.size(); ++position_) {
            char c = text_[position_];
            if (c == '\n' || (c == '\r' && (position_ + 1 >= text_.size() || text_[position_ + 1] != '\n'))) {
                ++line_;
            }
        }
        return line_;
    }

private:
    std::string_view text_;
    size_t position_ = 0;
    size_t line_ = 1;
};
