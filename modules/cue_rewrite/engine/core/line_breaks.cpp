// Line ends out of and back into cue texts.
#include "core/line_breaks.h"

#include <algorithm>

std::string unify_line_breaks(std::string_view text, std::vector<std::string_view>& ends) {
    std::string unified;
    unified.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ends.push_back(text.substr(i, 2));
            unified += '\n';
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            ends.push_back(text.substr(i, 1));
            unified += '\n';
        } else {
            unified += text[i];
        }
    }
    return unified;
}

std::string restore_line_breaks(std::string_view text, const std::vector<std::string_view>& ends,
                                std::string_view fallback) {
    const size_t breaks = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    std::string restored;
    restored.reserve(text.size() + breaks);
    size_t next = 0;
    for (char c : text) {
        if (c != '\n') {
            restored += c;
        } else if (breaks == ends.size()) {
            restored += ends[next++];
        } else {
            restored += fallback;
        }
    }
    return restored;
}
