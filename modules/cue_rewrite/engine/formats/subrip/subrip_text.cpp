// The SubRip cue reader over one buffer: no stream, no per-line allocation.
#include "formats/subrip/subrip_text.h"

#include <climits>
#include <cstdint>

#include "formats/line_scanner.h"

namespace {

bool is_cspace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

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

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t skip_blanks(std::string_view text, size_t position) {
    while (position < text.size() && is_blank(text[position])) {
        ++position;
    }
    return position;
}

std::string_view trim_blanks(std::string_view text) {
    size_t first = skip_blanks(text, 0);
    size_t last = text.size();
    while (last > first && is_blank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// Empty, or only blanks and tabs.
bool is_blank_line(std::string_view line) { return skip_blanks(line, 0) == line.size(); }

// Only a number: digits with an optional sign, blanks and tabs around them.
bool is_number_line(std::string_view line) {
    std::string_view number = trim_blanks(line);
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        number.remove_prefix(1);
    }
    if (number.empty()) {
        return false;
    }
    for (char c : number) {
        if (!is_digit(c)) {
            return false;
        }
    }
    return true;
}

// Where the digits starting at `position` end; `position` itself without any.
size_t skip_digits(std::string_view text, size_t position) {
    while (position < text.size() && is_digit(text[position])) {
        ++position;
    }
    return position;
}

// Whether a time in a shape real files use starts at `position`: digits ":"
// digits ":" digits, then ",", "." or ":" and digits.
bool timestamp_at(std::string_view text, size_t position) {
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            char separator = position < text.size() ? text[position] : '\0';
            bool expected = field < 3 ? separator == ':' : separator == ',' || separator == '.' || separator == ':';
            if (!expected) {
                return false;
            }
            ++position;
        }
        size_t digits_end = skip_digits(text, position);
        if (digits_end == position) {
            return false;
        }
        position = digits_end;
    }
    return true;
}

// Where a line holding a time, a malformed arrow (hyphens, blanks, ">") and
// a second time has its arrow: [first hyphen, after ">"); false otherwise.
bool find_malformed_arrow(std::string_view line, size_t& arrow_begin, size_t& arrow_end) {
    size_t position = skip_blanks(line, 0);
    if (position == line.size() || !is_digit(line[position]) || !timestamp_at(line, position)) {
        return false;
    }
    // The time's four fields, then the arrow.
    for (int field = 0; field < 4; ++field) {
        position = skip_digits(line, position + (field > 0 ? 1 : 0));
    }
    position = skip_blanks(line, position);
    size_t hyphens = position;
    while (position < line.size() && line[position] == '-') {
        ++position;
    }
    if (position == hyphens) {
        return false;
    }
    position = skip_blanks(line, position);
    if (position == line.size() || line[position] != '>') {
        return false;
    }
    if (!timestamp_at(line, skip_blanks(line, position + 1))) {
        return false;
    }
    arrow_begin = hyphens;
    arrow_end = position + 1;
    return true;
}

// The start and end time texts of a time line: the text before its arrow
// and the first word after it, without blanks around them. False for a line
// that is no time line.
bool read_time_line(std::string_view line, std::string_view& start, std::string_view& end) {
    size_t arrow_begin = line.find("-->");
    size_t arrow_end;
    if (arrow_begin != std::string_view::npos) {
        arrow_end = arrow_begin + 3;
        while (arrow_begin > 0 && line[arrow_begin - 1] == '-') {
            --arrow_begin;
        }
    } else if (!find_malformed_arrow(line, arrow_begin, arrow_end)) {
        return false;
    }
    start = trim_blanks(line.substr(0, arrow_begin));
    size_t word = skip_blanks(line, arrow_end);
    size_t word_end = word;
    while (word_end < line.size() && !is_blank(line[word_end])) {
        ++word_end;
    }
    end = line.substr(word, word_end - word);
    return true;
}

// The cue being read and the number line whose part is not known yet. Every
// line is a view into the scanned text, so a cue's text lines give its range.
class CueReader {
public:
    CueReader(std::string_view content, bool join_text, const SubRipCueLinesSink& on_cue)
        : content_(content), join_text_(join_text), on_cue_(on_cue) {}

    void blank_line() {
        // A number line not after a blank line numbers only a time line
        // right after it.
        if (pending_ && !pending_after_blank_) {
            take_pending_as_text();
        }
        after_blank_ = true;
    }

    void other_line(std::string_view line) {
        std::string_view start, end;
        bool time_line = read_time_line(line, start, end);
        if (pending_) {
            pending_ = false;
            if (time_line) {
                start_cue(pending_number_, pending_line_, start, end, line);
                cue_.timed = true;
                after_blank_ = false;
                return;
            }
            if (pending_after_blank_) {
                start_cue(pending_number_, pending_line_, cue_.start, cue_.end, pending_line_);  // no times of its own
            } else {
                append_text(pending_line_);
            }
        }
        if (time_line) {
            // Numbered after the cue before it; unsigned, since it may be the largest int.
            start_cue(open_ ? static_cast<int>(static_cast<unsigned>(cue_.number) + 1u) : 1, {}, start, end, line);
            cue_.timed = true;
        } else if (is_number_line(line)) {
            pending_ = true;
            pending_line_ = line;
            pending_number_ = leading_integer(line);
            pending_after_blank_ = after_blank_;
        } else {
            append_text(line);
        }
        after_blank_ = false;
    }

    // At the end: a number line after a blank line is a cut-off cue, dropped.
    void finish() {
        if (pending_ && !pending_after_blank_) {
            take_pending_as_text();
        }
        emit();
    }

private:
    size_t offset_of(std::string_view line) const { return static_cast<size_t>(line.data() - content_.data()); }

    // `head` is the cue's last line before its text (time or number line).
    void start_cue(int number, std::string_view number_line, std::string_view start, std::string_view end,
                   std::string_view head) {
        emit();
        open_ = true;
        cue_.number = number;
        cue_.number_line = trim_blanks(number_line);
        cue_.start = start;
        cue_.end = end;
        cue_.head_begin = offset_of(head);
        cue_.text_begin = offset_of(head) + head.size();
        cue_.text_end = cue_.text_begin;
        cue_.has_text = false;
        cue_.timed = false;
    }

    // Text before any cue forms a cue of its own, numbered 0 without times.
    void append_text(std::string_view line) {
        if (!open_) {
            start_cue(0, {}, {}, {}, content_.substr(offset_of(line), 0));
        }
        if (!cue_.has_text) {
            cue_.text_begin = offset_of(line);
            cue_.has_text = true;
        }
        cue_.text_end = offset_of(line) + line.size();
        if (join_text_) {
            if (!cue_.text.empty()) {
                cue_.text += ' ';
            }
            cue_.text += line;
        }
    }

    void take_pending_as_text() {
        pending_ = false;
        append_text(pending_line_);
    }

    void emit() {
        if (open_) {
            on_cue_(cue_);
            cue_.text.clear();
        }
    }

    std::string_view content_;
    bool join_text_;
    const SubRipCueLinesSink& on_cue_;
    bool open_ = false;  // a cue has begun; it stays so
    SubRipCueLines cue_;
    bool after_blank_ = true;  // the start of the text counts as after a blank line
    bool pending_ = false;
    bool pending_after_blank_ = false;
    std::string_view pending_line_;
    int pending_number_ = 0;
};

void scan_cues(std::string_view content, bool join_text, const SubRipCueLinesSink& on_cue) {
    CueReader reader(content, join_text, on_cue);
    LineScanner lines(content);
    std::string_view line, line_end;
    while (lines.next(line, line_end)) {
        if (is_blank_line(line)) {
            reader.blank_line();
        } else {
            reader.other_line(line);
        }
    }
    reader.finish();
}

}  // namespace

bool reads_as_subrip_time_line(std::string_view line) {
    std::string_view start, end;
    return read_time_line(line, start, end);
}

bool reads_as_subrip_time_line(std::string_view line, std::string_view& start, std::string_view& end) {
    return read_time_line(line, start, end);
}

bool reads_as_subrip_number_line(std::string_view line) { return is_number_line(line); }

bool parse_subrip_text(std::string_view content, const SubRipCueSink& on_cue) {
    bool byte_order_mark = starts_with_byte_order_mark(content);
    if (byte_order_mark) {
        content.remove_prefix(kUtf8ByteOrderMark.size());
    }
    scan_cues(content, true, [&](SubRipCueLines& cue) { on_cue(cue.number, cue.start, cue.end, cue.text); });
    return byte_order_mark;
}

void scan_subrip_cues(std::string_view content, const SubRipCueLinesSink& on_cue) { scan_cues(content, false, on_cue); }
