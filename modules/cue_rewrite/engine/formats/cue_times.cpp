// Reading cue times.
#include "formats/cue_times.h"

#include <cstddef>

namespace {

// The digits at `position` as a number, at most `max_digits` of them; false
// without any, or when more follow.
bool read_digits(std::string_view text, size_t& position, size_t max_digits, int64_t& value, size_t& count) {
    value = 0;
    count = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        if (++count > max_digits) {
            return false;
        }
        value = value * 10 + (text[position] - '0');
        ++position;
    }
    return count > 0;
}

}  // namespace

int64_t time_text_ms(std::string_view text) {
    int64_t fields[4];
    size_t digits = 0;
    size_t position = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            char separator = position < text.size() ? text[position] : '\0';
            bool expected = field < 3 ? separator == ':' : separator == ',' || separator == '.' || separator == ':';
            if (!expected) {
                return -1;
            }
            ++position;
        }
        // Hours may be long; nine digits keep the sum far from overflow.
        if (!read_digits(text, position, field == 3 ? 3 : 9, fields[field], digits)) {
            return -1;
        }
    }
    if (position != text.size() || fields[1] >= 60 || fields[2] >= 60) {
        return -1;
    }
    int64_t fraction = fields[3];
    for (size_t k = digits; k < 3; ++k) {
        fraction *= 10;
    }
    return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 1000 + fraction;
}
