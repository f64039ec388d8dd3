// The cue timings line, read as players read it.
#include "formats/webvtt/webvtt_timings.h"

#include <cstddef>
#include <limits>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Blanks, tabs and form feeds: the white space a line can hold.
size_t skip_white_space(std::string_view line, size_t position) {
    while (position < line.size() && (line[position] == ' ' || line[position] == '\t' || line[position] == '\f')) {
        ++position;
    }
    return position;
}

// The digits at `position` as a number, and how many there were; false for
// none or for a number past `limit`.
bool read_digits(std::string_view line, size_t& position, int64_t limit, int64_t& value, size_t& count) {
    size_t first = position;
    value = 0;
    while (position < line.size() && is_digit(line[position])) {
        int64_t digit = line[position] - '0';
        if (value > (limit - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
        ++position;
    }
    count = position - first;
    return count > 0;
}

// Exactly `count` digits at `position`, after the separator `separator`.
bool read_field(std::string_view line, size_t& position, char separator, size_t count, int64_t& value) {
    if (position >= line.size() || line[position] != separator) {
        return false;
    }
    ++position;
    size_t digits = 0;
    return read_digits(line, position, std::numeric_limits<int64_t>::max(), value, digits) && digits == count;
}

bool read_time(std::string_view line, size_t& position, int64_t& milliseconds) {
    // Hours bounded so that the total stays within int64_t.
    const int64_t max_hours = std::numeric_limits<int64_t>::max() / 3600000 - 1;
    int64_t first = 0;
    size_t first_digits = 0;
    if (!read_digits(line, position, max_hours, first, first_digits)) {
        return false;
    }
    bool hours = first_digits != 2 || first > 59;
    int64_t second = 0;
    if (!read_field(line, position, ':', 2, second)) {
        return false;
    }
    int64_t hour = 0, minute = first, seconds = second;
    if (hours || (position < line.size() && line[position] == ':')) {
        hour = first;
        minute = second;
        if (!read_field(line, position, ':', 2, seconds)) {
            return false;
        }
    }
    int64_t fraction = 0;
    if (!read_field(line, position, '.', 3, fraction)) {
        return false;
    }
    if (minute > 59 || seconds > 59) {
        return false;
    }
    milliseconds = ((hour * 60 + minute) * 60 + seconds) * 1000 + fraction;
    return true;
}

}  // namespace

bool read_webvtt_timings(std::string_view line, int64_t& start_ms, int64_t& end_ms) {
    size_t position = skip_white_space(line, 0);
    int64_t start = 0, end = 0;
    if (!read_time(line, position, start)) {
        return false;
    }
    position = skip_white_space(line, position);
    if (line.substr(position, 3) != "-->") {
        return false;
    }
    position = skip_white_space(line, position + 3);
    if (!read_time(line, position, end)) {
        return false;
    }
    start_ms = start;
    end_ms = end;
    return true;
}
