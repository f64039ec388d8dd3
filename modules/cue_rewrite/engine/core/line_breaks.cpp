// Line ends out of and back into cue texts. Both copy the runs between line
// ends whole: cue texts are short, but there are many of them.
#include "core/line_breaks.h"

#include <algorithm>

namespace {

size_t next_line_end(std::string_view text, size_t from) {
    while (from < text.size() && text[from] != '\n' && text[from] != '\r') {
        ++from;
    }
    return from;
}

}  // namespace

std::string unify_line_breaks(std::string_view text, std::vector<std::string_view>& ends) {
    std::string unified;
    unified.reserve(text.size());
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = next_line_end(text, begin);
        unified.append(text, begin, end - begin);
        if (end == text.size()) {
            break;
        }
        const size_t width = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        ends.push_back(text.substr(end, width));
        unified += '\n';
        begin = end + width;
    }
    return unified;
}

std::string restore_line_breaks(std::string_view text, const std::vector<std::string_view>& ends,
                                std::string_view fallback) {
    const size_t breaks = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    std::string restored;
    restored.reserve(text.size() + breaks);
    size_t next = 0;
    size_t begin = 0;
    while (true) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        restored.append(text, begin, end - begin);
        if (end == text.size()) {
            break;
        }
        restored += breaks == ends.size() ? ends[next++] : fallback;
        begin = end + 1;
    }
    return restored;
}
