// ASS cue spans: the events section scanned as the ASS modes scan it.
#include "formats/ass/ass_spans.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/ass/ass_events.h"
#include "formats/cue_times.h"
#include "formats/line_scanner.h"

namespace {

// Whether `keyword` stands at `first`, the line's first byte other than a
// blank or tab (npos for none).
bool keyword_at(std::string_view line, size_t first, std::string_view keyword) {
    return first != std::string_view::npos && line.substr(first, keyword.size()) == keyword;
}

std::string_view trim_blanks(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last + 1 - first);
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        char x = a[k] >= 'A' && a[k] <= 'Z' ? static_cast<char>(a[k] - 'A' + 'a') : a[k];
        char y = b[k] >= 'A' && b[k] <= 'Z' ? static_cast<char>(b[k] - 'A' + 'a') : b[k];
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Field `index` of the comma-separated `fields`, without blanks around it.
std::string_view field_at(std::string_view fields, size_t index) {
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
    for (size_t index = 0;; ++index) {
        size_t comma = format.find(',');
        if (same_name(trim_blanks(format.substr(0, comma)), name)) {
            return index;
        }
        if (comma == std::string_view::npos) {
            return std::string_view::npos;
        }
        format.remove_prefix(comma + 1);
    }
}

int64_t field_time(std::string_view fields, size_t index) {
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
    end = std::min(fields.find(',', begin), fields.size());
    return true;
}

std::string no_text_field(size_t line_number, size_t dialogue_line) {
    return "line " + std::to_string(line_number) + ": Dialogue line " + std::to_string(dialogue_line) +
           " has no text field the Format line places; left as it is";
}

}  // namespace

CueReading read_ass_spans(std::string_view text) {
    static const std::string_view kFormat = "Format:";
    static const std::string_view kDialogue = "Dialogue:";
    static const std::string_view kEventsHeader = "[Events]";
    static const std::string_view kSectionHeader = "[";

    CueReading reading;
    reading.is_subtitle = false;  // until an events section is found
    bool in_events = false;
    std::string master_format;
    size_t start_field = std::string_view::npos;
    size_t end_field = std::string_view::npos;
    size_t text_field = std::string_view::npos;
    size_t last_field = 0;
    size_t dialogue_lines = 0;
    size_t line_number = 0;
    LineScanner lines(text);
    std::string_view line, line_end;
    while (lines.next(line, line_end)) {
        ++line_number;
        // A UTF-8 byte order mark before the first line is no part of it.
        const size_t skipped = line_number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        size_t p = line.find_first_not_of(" \t", skipped);
        if (keyword_at(line, p, kEventsHeader)) {
            in_events = true;
            reading.is_subtitle = true;
        } else if (!in_events) {
            continue;
        } else if (keyword_at(line, p, kFormat)) {
            master_format.assign(line.substr(p + kFormat.size()));
            start_field = field_index(master_format, "Start");
            end_field = field_index(master_format, "End");
            text_field = field_index(master_format, "Text");
            last_field = static_cast<size_t>(std::count(master_format.begin(), master_format.end(), ','));
        } else if (keyword_at(line, p, kDialogue)) {
            ++dialogue_lines;
            size_t fields_start = p + kDialogue.size();
            std::string_view fields = line.substr(fields_start);
            const size_t base = static_cast<size_t>(line.data() - text.data()) + fields_start;
            CueSpan span;
            if (text_field < last_field) {
                // A Text field before others ends at its comma.
                size_t begin, end;
                if (!field_range(fields, text_field, begin, end)) {
                    reading.notes.push_back(no_text_field(line_number, dialogue_lines));
                    continue;
                }
                span.begin = base + begin;
                span.end = base + end;
                span.ends_at_comma = true;
                span.start_ms = field_time(fields, start_field);
                span.end_ms = field_time(fields, end_field);
            } else {
                size_t t = find_nth(master_format, std::string(fields));
                if (t == std::string::npos) {
                    reading.notes.push_back(no_text_field(line_number, dialogue_lines));
                    continue;
                }
                span.begin = base + t;
                span.end = static_cast<size_t>(line.data() - text.data()) + line.size();
                span.start_ms = field_time(fields.substr(0, t), start_field);
                span.end_ms = field_time(fields.substr(0, t), end_field);
            }
            span.number = std::to_string(dialogue_lines);
            span.line = line_number;
            reading.cues.push_back(std::move(span));
        } else if (keyword_at(line, p, kSectionHeader)) {
            in_events = false;
        }
    }
    return reading;
}
