// The SubRip cue scanner over one buffer: no stream, no per-line allocation.
#include "formats/subrip_text.h"

#include <climits>
#include <cstdint>

namespace {

const std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_cspace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// `raw` without its carriage returns, copied into `scratch` only when it has any.
std::string_view without_carriage_returns(std::string_view raw, std::string& scratch) {
    if (raw.find('\r') == std::string_view::npos) {
        return raw;
    }
    scratch.clear();
    for (char c : raw) {
        if (c != '\r') {
            scratch += c;
        }
    }
    return scratch;
}

}  // namespace

bool starts_with_byte_order_mark(std::string_view content) {
    return content.substr(0, kByteOrderMark.size()) == kByteOrderMark;
}

std::string_view getline_field(std::string_view text, char delim, size_t index) {
    size_t start = 0;
    for (size_t k = 0; k < index; ++k) {
        size_t found = text.find(delim, start);
        if (found == std::string_view::npos) {
            return {};
        }
        start = found + 1;
    }
    if (start >= text.size()) {
        return {};
    }
    size_t found = text.find(delim, start);
    return text.substr(start, found == std::string_view::npos ? std::string_view::npos : found - start);
}

int leading_integer(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_cspace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Magnitude, held just past the `long` range once it gets there.
    const uint64_t limit = static_cast<uint64_t>(LONG_MAX) + 1;
    const uint64_t over = limit + 1;
    uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (magnitude > limit / 10) {
            magnitude = over;
            continue;
        }
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        if (magnitude > limit) {
            magnitude = over;
        }
    }
    uint64_t value;  // the `long` that strtol gives, as two's complement bits
    if (negative) {
        value = magnitude >= limit ? static_cast<uint64_t>(LONG_MIN) : 0 - magnitude;
    } else {
        value = magnitude >= limit ? static_cast<uint64_t>(LONG_MAX) : magnitude;
    }
    // The conversion to int keeps the low 32 bits, as gcc converts.
    return static_cast<int>(static_cast<uint32_t>(value));
}

bool parse_subrip_text(std::string_view content, const SubRipCueSink& on_cue) {
    bool byte_order_mark = false;
    std::string cleaned, completeLine, timeLine, start, end;
    int subNo = 0;
    int turn = 0;  // lines of the current cue read so far; 0 between cues
    size_t position = 0;

    // Like std::getline, a read that finds no byte left fails: a final line
    // feed is followed by no line.
    while (position < content.size()) {
        size_t line_feed = content.find('\n', position);
        bool at_end = line_feed == std::string_view::npos;  // the stream's eof after this line
        size_t line_end = at_end ? content.size() : line_feed;
        std::string_view raw = content.substr(position, line_end - position);
        if (position == 0 && starts_with_byte_order_mark(raw)) {
            raw.remove_prefix(kByteOrderMark.size());
            byte_order_mark = true;
        }
        position = at_end ? content.size() : line_feed + 1;
        std::string_view line = without_carriage_returns(raw, cleaned);

        if (!line.empty()) {
            if (turn == 0) {
                subNo = leading_integer(line);
                turn = 1;
                continue;  // a number line never ends a cue, even the last line
            }
            if (line.find("-->") != std::string_view::npos) {
                timeLine += line;
                start = getline_field(timeLine, ' ', 0);
                end = getline_field(timeLine, ' ', 2);
            } else {
                if (!completeLine.empty()) {
                    completeLine += ' ';
                }
                completeLine += line;
            }
            ++turn;
        } else {
            // Only a begun cue ends here: runs of empty lines add nothing.
            if (turn != 0) {
                on_cue(subNo, start, end, completeLine);
            }
            completeLine.clear();
            timeLine.clear();
            turn = 0;
        }

        if (at_end && turn != 0) {
            on_cue(subNo, start, end, completeLine);
        }
    }
    return byte_order_mark;
}
