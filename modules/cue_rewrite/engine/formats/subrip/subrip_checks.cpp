// Saying why a SubRip cue has no times.
#include "formats/subrip/subrip_checks.h"

#include <algorithm>
#include <optional>
#include <string>

#include "formats/line_counter.h"
#include "formats/line_scanner.h"
#include "formats/subrip/subrip_text.h"

namespace {

// Walks the lines from a cue's head and returns the first problem that explains its missing times.
// The head line alone has its times tested field by field, and only when it reads as a time line.
// Past that test, blank and number lines are skipped and the first other line is reported. When
// the lines run out, the error points back at the head line.
const char* const kExpectedTimeLine = "expected a cue time line 'HH:MM:SS,mmm --> HH:MM:SS,mmm'";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank_line(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Hours, minutes, seconds and a fraction of one to three digits; false for
// another shape. Minutes and seconds saturate at 60.
bool time_fields(std::string_view text, unsigned& minutes, unsigned& seconds) {
    unsigned fields[4] = {0, 0, 0, 0};
    size_t position = 0;
    for (size_t field = 0; field < 4; ++field) {
        if (field > 0) {
            // The zero byte stands for the end of the text and matches no separator, so "00:01"
            // fails at the seconds field.
            const char separator = position < text.size() ? text[position] : '\0';
            const bool expected =
                field < 3 ? separator == ':' : separator == ',' || separator == '.' || separator == ':';
            if (!expected) {
                return false;
            }
            ++position;
        }
        const size_t first = position;
        for (; position < text.size() && is_digit(text[position]); ++position) {
            // Capping after each digit keeps a long run from overflowing: 60 and a 9 give 609, cut
            // back to 60. "75" also ends as 60, which the caller's range test still refuses.
            fields[field] = std::min(fields[field] * 10 + static_cast<unsigned>(text[position] - '0'), 60u);
        }
        // The fraction is judged by its digit count, since its value is capped too: ",5" passes
        // and ",5000" fails.
        if (position == first || (field == 3 && position - first > 3)) {
            return false;
        }
    }
    minutes = fields[1];
    seconds = fields[2];
    // Anything left after the fraction, even a blank, makes the shape wrong.
    return position == text.size();
}

// The problem of a time line's times, start first, each its shape then its range.
std::optional<SubtitleError> times_problem(std::string_view start, std::string_view end, size_t line, size_t offset) {
    for (std::string_view time : {start, end}) {
        unsigned minutes, seconds;
        if (!time_fields(time, minutes, seconds)) {
            return reading_error(kExpectedTimeLine, line, offset, std::string(start) + " --> " + std::string(end));
        }
        if (minutes >= 60 || seconds >= 60) {
            return reading_error("minutes and seconds must be below 60", line, offset);
        }
    }
    return std::nullopt;
}

}  // namespace

SubtitleError subrip_timing_problem(std::string_view content, size_t head, size_t skipped) {
    // Counted in the whole content, because the scanner below starts at `head` and knows nothing
    // of the lines before it.
    const size_t head_line = LineCounter(content).line_of(head);
    LineScanner lines(content.substr(head));
    std::string_view line, line_end, start, end;
    std::string_view first_line;
    size_t number = head_line;
    size_t offset = head;
    while (lines.next(line, line_end)) {
        if (number == head_line) {
            first_line = line;
            if (reads_as_subrip_time_line(line, start, end)) {
                if (std::optional<SubtitleError> problem = times_problem(start, end, number, skipped + offset)) {
                    return *problem;
                }
            }
        }
        if (!is_blank_line(line) && !reads_as_subrip_number_line(line)) {
            return reading_error(kExpectedTimeLine, number, skipped + offset, std::string(line));
        }
        // The line end is added at its own length, so offsets stay right with CRLF.
        offset += line.size() + line_end.size();
        ++number;
    }
    return reading_error(kExpectedTimeLine, head_line, skipped + head, std::string(first_line));
}
