// ASS cue spans: the events section scanned as the ASS modes scan it.
#include "formats/ass/ass_spans.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/ass/ass_checks.h"
#include "formats/ass/ass_events.h"
#include "formats/ass/ass_lines.h"
#include "formats/cue_times.h"
#include "formats/subtitle_error.h"

namespace {

// Finds where each dialogue text lies in a script and when it is shown, without changing anything.
// One pass over the scanner's lines keeps the latest Format line and the indexes of its Start, End
// and Text fields, and every later Dialogue line is cut up by them into a CueSpan of offsets into
// the whole script. Lenient reading notes a line whose text it cannot place and goes on; strict
// reading runs AssStrictChecks on each line first and takes its exceptions as the result.
std::string_view trim_blanks(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last + 1 - first);
}

// Field `index` of the comma-separated `fields`, without blanks around it.
std::string_view field_at(std::string_view fields, size_t index) {
    // Drops one field per round: for index 1 of "0,0:00:01.00,Hi" the "0," goes and "0:00:01.00"
    // is returned. Too few fields give an empty view.
    for (size_t k = 0; k < index; ++k) {
        size_t comma = fields.find(',');
        if (comma == std::string_view::npos) {
            return {};
        }
        fields.remove_prefix(comma + 1);
    }
    return trim_blanks(fields.substr(0, fields.find(',')));
}

// The index of field `name` in a Format line's fields, or npos.
size_t field_index(std::string_view format, std::string_view name) {
    // Returns the first match, and tests the last field before giving up for want of a comma.
    for (size_t index = 0;; ++index) {
        size_t comma = format.find(',');
        if (same_ass_name(trim_blanks(format.substr(0, comma)), name)) {
            return index;
        }
        if (comma == std::string_view::npos) {
            return std::string_view::npos;
        }
        format.remove_prefix(comma + 1);
    }
}

int64_t field_time(std::string_view fields, size_t index) {
    // A field the Format line does not name has no time, given as -1.
    return index == std::string_view::npos ? -1 : time_text_ms(field_at(fields, index));
}

// Where field `index` of the comma-separated `fields` lies: [begin, end),
// ending at the next comma. False when there are too few fields.
bool field_range(std::string_view fields, size_t index, size_t& begin, size_t& end) {
    begin = 0;
    for (size_t k = 0; k < index; ++k) {
        size_t comma = fields.find(',', begin);
        if (comma == std::string_view::npos) {
            return false;
        }
        begin = comma + 1;
    }
    // For the last field find gives npos, which min turns into the end of the text. Unlike
    // field_at this keeps the blanks: index 1 of "a, b,c" is [2, 4).
    end = std::min(fields.find(',', begin), fields.size());
    return true;
}

std::string no_text_field(size_t line_number, size_t dialogue_line) {
    return "line " + std::to_string(line_number) + ": Dialogue line " + std::to_string(dialogue_line) +
           " has no text field the Format line places; left as it is";
}

}  // namespace

CueReading read_ass_spans(std::string_view text, CuePolicy policy) {
    CueReading reading;
    reading.is_subtitle = false;  // until an events section is found
    AssStrictChecks checks;
    std::string_view master_format;  // a view into `text`
    size_t start_field = std::string_view::npos;
    size_t end_field = std::string_view::npos;
    size_t text_field = std::string_view::npos;
    size_t last_field = 0;
    size_t dialogue_lines = 0;
    AssEventsScanner lines(text, policy == CuePolicy::strict ? AssHeaders::any_case : AssHeaders::exact);
    AssLine line;
    while (lines.next(line)) {
        if (line.kind == AssLineKind::events_header) {
            reading.is_subtitle = true;
        } else if (line.kind == AssLineKind::format) {
            // Checked before the layout is taken over, so a refused Format line never reaches the
            // Dialogue lines.
            if (policy == CuePolicy::strict) {
                checks.format_line(line);
            }
            master_format = line.text.substr(line.fields);
            start_field = field_index(master_format, "Start");
            end_field = field_index(master_format, "End");
            text_field = field_index(master_format, "Text");
            // The number of commas is also the index of the last field: "Start, End, Text" has
            // two, and Text is field 2.
            last_field = static_cast<size_t>(std::count(master_format.begin(), master_format.end(), ','));
        } else if (line.kind == AssLineKind::dialogue) {
            ++dialogue_lines;
            std::string_view fields = line.text.substr(line.fields);
            // Offsets found in `fields` count from here: a line at 100 that starts with
            // "Dialogue:" has its base at 109.
            const size_t base = line.begin + line.fields;
            CueSpan span;
            if (policy == CuePolicy::strict) {
                checks.dialogue_line(line, span.start_ms, span.end_ms);
            }
            // A Format line without Text leaves npos, which is never below last_field, so that
            // case, like Text in last place, takes the other branch and counts commas.
            if (text_field < last_field) {
                // A Text field before others ends at its comma.
                size_t begin, end;
                if (!field_range(fields, text_field, begin, end)) {
                    reading.notes.push_back(no_text_field(line.number, dialogue_lines));
                    continue;
                }
                span.begin = base + begin;
                span.end = base + end;
                // Marks that a comma closes this text and further fields follow, so a comma put
                // into it would shift them.
                span.ends_at_comma = true;
                span.start_ms = field_time(fields, start_field);
                span.end_ms = field_time(fields, end_field);
            } else {
                const size_t t = text_field_offset(master_format, fields);
                if (t == std::string::npos) {
                    reading.notes.push_back(no_text_field(line.number, dialogue_lines));
                    continue;
                }
                span.begin = base + t;
                // The text runs to the end of the line with its commas, but without the line end.
                span.end = line.begin + line.text.size();
                if (policy == CuePolicy::lenient) {
                    // Cut off at the text, so that nothing in it can be read as a time even when
                    // the format names Start or End last.
                    span.start_ms = field_time(fields.substr(0, t), start_field);
                    span.end_ms = field_time(fields.substr(0, t), end_field);
                }
            }
            // Lines skipped above were counted too, so a cue's number is its place among all
            // dialogue lines, as in rewrite_events.
            span.number = std::to_string(dialogue_lines);
            span.line = line.number;
            reading.cues.push_back(std::move(span));
        }
    }
    // Lenient reading reports the same case through is_subtitle instead of throwing. The zeros
    // stand for no particular line, since line numbers start at 1.
    if (policy == CuePolicy::strict && !reading.is_subtitle) {
        throw reading_error("not an ASS script: no [Events] section", 0, 0);
    }
    return reading;
}
