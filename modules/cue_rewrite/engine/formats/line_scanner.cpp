// Splitting text into lines at LF, CRLF and lone CRs.
#include "formats/line_scanner.h"

#include <cstring>

bool LineScanner::next(std::string_view& line, std::string_view& line_end) {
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
