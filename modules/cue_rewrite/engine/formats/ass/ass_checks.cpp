// Refusing what an ASS script's events section does not say clearly.
#include "formats/ass/ass_checks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/subtitle_error.h"

namespace {

// Validates Format and Dialogue lines for the strict reading and throws a reading error at the
// first thing it cannot accept. The two public methods share state: format_line records how many
// fields there are and where Start and End stand, and dialogue_line relies on that, so a Format
// line has to be checked first. A later Format line replaces the recorded layout for the Dialogue
// lines after it. Time values go through checked_time, which separates a wrong shape from a value
// out of range.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Ends in a throw on every path, so callers need no return after it; the error carries the line's
// number and its offset in the script.
[[noreturn]] void refuse(const AssLine& line, std::string reason, std::optional<std::string> found = std::nullopt) {
    throw reading_error(std::move(reason), line.number, line.begin, std::move(found));
}

// The digits at `position`, at least one and at most `most`; -1 otherwise.
int64_t digits_at(std::string_view text, size_t& position, size_t most) {
    // `position` ends up just past the digits on success, where the caller expects a separator or
    // the end. No digit run gives a negative value, so -1 is unambiguous.
    int64_t value = 0;
    size_t count = 0;
    for (; position < text.size() && is_digit(text[position]); ++position) {
        if (++count > most) {
            return -1;
        }
        value = value * 10 + (text[position] - '0');
    }
    return count == 0 ? -1 : value;
}

// Milliseconds of an H:MM:SS.cc time (one or two digits of minutes and
// seconds, one to three of a decimal fraction); -1 for another shape.
int64_t ass_time_ms(std::string_view text, bool& in_range) {
    size_t position = 0;
    static constexpr char kSeparators[] = {':', ':', '.'};
    static constexpr size_t kMost[] = {9, 2, 2, 3};  // nine digits of hours keep the sum far from overflow
    int64_t fields[4];
    size_t fraction_digits = 0;
    for (size_t field = 0; field < 4; ++field) {
        // The bounds test comes first so that the read stays inside the text; the increment steps
        // over the separator.
        if (field > 0 && (position >= text.size() || text[position++] != kSeparators[field - 1])) {
            return -1;
        }
        const size_t first = position;
        fields[field] = digits_at(text, position, kMost[field]);
        if (fields[field] < 0) {
            return -1;
        }
        fraction_digits = position - first;
    }
    if (position != text.size()) {
        return -1;
    }
    // Set only once the shape is right, so the caller must test for -1 before it looks at the
    // range. Hours have no such limit.
    in_range = fields[1] < 60 && fields[2] < 60;
    int64_t fraction = fields[3];
    // Scales the fraction to thousandths by the digits written: "1:02:03.45" has 45 in two digits,
    // which becomes 450, and the result is 3723 * 1000 + 450 = 3723450.
    for (size_t k = fraction_digits; k < 3; ++k) {
        fraction *= 10;
    }
    return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 1000 + fraction;
}

int64_t checked_time(const AssLine& line, std::string_view value) {
    bool in_range = false;
    const int64_t ms = ass_time_ms(trim_spaces(value), in_range);
    if (ms < 0) {
        refuse(line, "expected a time 'H:MM:SS.cc'", std::string(value));
    }
    if (!in_range) {
        refuse(line, "minutes and seconds must be below 60");
    }
    return ms;
}

}  // namespace

void AssStrictChecks::format_line(const AssLine& line) {
    std::string_view rest = line.text.substr(line.fields);
    bool has_start = false, has_end = false, has_text = false, text_last = false;
    size_t index = 0;
    for (;; ++index) {
        const size_t comma = rest.find(',');
        const std::string_view field = trim_spaces(rest.substr(0, comma));
        // The first field of each name wins; a repeated Start or End is passed over but still
        // counts as a field.
        if (same_ass_name(field, "start") && !has_start) {
            has_start = true;
            start_ = index;
        } else if (same_ass_name(field, "end") && !has_end) {
            has_end = true;
            end_ = index;
        }
        has_text = has_text || same_ass_name(field, "text");
        // Overwritten for every field, so after the loop it tells about the last one, whereas
        // has_text stays true once set.
        text_last = same_ass_name(field, "text");
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    if (!has_start || !has_end || !has_text) {
        refuse(line, std::string("Format line has no ") +
                         (!has_start ? "Start"
                          : !has_end ? "End"
                                     : "Text") +
                         " field");
    }
    if (!text_last) {
        refuse(line, "Format line must end with the Text field");
    }
    has_format_ = true;
    // The loop breaks on the last field's index, so "Start, End, Text" leaves index at 2 and gives
    // 3 fields.
    fields_ = index + 1;
}

void AssStrictChecks::dialogue_line(const AssLine& line, int64_t& start_ms, int64_t& end_ms) const {
    if (!has_format_) {
        refuse(line, "Dialogue line before the Format line");
    }
    std::string_view rest = line.text.substr(line.fields);
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    // Commas within the text count too, so "0:00:01.00,0:00:02.00,Hi, you" has 4 fields under a
    // three-field format. Only too few is an error.
    const size_t present = static_cast<size_t>(std::count(rest.begin(), rest.end(), ',')) + 1;
    if (present < fields_) {
        refuse(line, "Dialogue line has " + std::to_string(present) + " fields, the Format line names " +
                         std::to_string(fields_));
    }
    std::string_view start, end;
    // Stops before the Text field, which format_line made the last. The count above guarantees a
    // comma for each of these fields, so `comma` is never npos here.
    for (size_t index = 0; index < fields_ - 1; ++index) {
        const size_t comma = rest.find(',');
        const std::string_view value = rest.substr(0, comma);
        if (index == start_) {
            start = value;
        } else if (index == end_) {
            end = value;
        }
        rest.remove_prefix(comma + 1);
    }
    start_ms = checked_time(line, start);
    end_ms = checked_time(line, end);
}
