// Splitting text into lines that end at LF, CRLF or a lone CR.
#pragma once

#include <cstring>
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

// Inline: it runs once per line of every file read.
inline bool LineScanner::next(std::string_view& line, std::string_view& line_end) {
    if (position_ >= text_.size()) {
        return false;
    }
    // The next LF is looked for once, not once per CR-ended line before it.
    if (!line_feed_known_ || line_feed_ < position_) {
        line_feed_ = text_.find('\n', position_);
        line_feed_known_ = true;
    }
    size_t stop = line_feed_ == std::string_view::npos ? text_.size() : line_feed_;
    const char* data = text_.data();
    const void* carriage_return = std::memchr(data + position_, '\r', stop - position_);
    size_t end;
    size_t after;
    if (carriage_return != nullptr) {
        end = static_cast<size_t>(static_cast<const char*>(carriage_return) - data);
        after = end + 1 < text_.size() && data[end + 1] == '\n' ? end + 2 : end + 1;
    } else {
        end = stop;
        after = stop < text_.size() ? stop + 1 : stop;
    }
    line = text_.substr(position_, end - position_);
    line_end = text_.substr(end, after - end);
    position_ = after;
    return true;
}
