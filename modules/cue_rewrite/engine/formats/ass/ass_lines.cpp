// The events section of an ASS script, line by line.
#include "formats/ass/ass_lines.h"

#include "text/text_encoding.h"

namespace {

// Classifies script lines one at a time for the readers of the events section. Each call of next
// takes a line from the LineScanner, works out its number, offset and keyword, and lets kind_of
// judge it by whether the section is open. Only then does it open or close the section, so the
// state carries from line to line and one scanner has to see the whole script in order.
constexpr std::string_view kEventsHeader = "[Events]";
constexpr std::string_view kFormat = "Format:";
constexpr std::string_view kDialogue = "Dialogue:";

bool keyword_at(std::string_view line, size_t first, std::string_view keyword) {
    // The npos test must come first, since substr throws on a start beyond the end. A line shorter
    // than the keyword simply compares unequal.
    return first != std::string_view::npos && line.substr(first, keyword.size()) == keyword;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A header "[name]" whose name, without blanks around it, is "events" in any case.
bool events_named(std::string_view line, size_t first) {
    // `first` is the opening bracket, so "[ EVENTS ]" yields " EVENTS ", trimmed below to a match.
    // Text after the closing bracket is ignored.
    const size_t close = line.find(']', first);
    if (close == std::string_view::npos) {
        return false;
    }
    std::string_view name = line.substr(first + 1, close - first - 1);
    while (!name.empty() && is_blank(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && is_blank(name.back())) {
        name.remove_suffix(1);
    }
    return same_ass_name(name, "events");
}

}  // namespace

bool same_ass_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        // Folds ASCII letters only and uses no locale, so bytes of multi-byte characters must
        // match exactly.
        const char x = a[k] >= 'A' && a[k] <= 'Z' ? static_cast<char>(a[k] - 'A' + 'a') : a[k];
        const char y = b[k] >= 'A' && b[k] <= 'Z' ? static_cast<char>(b[k] - 'A' + 'a') : b[k];
        if (x != y) {
            return false;
        }
    }
    return true;
}

AssLineKind AssEventsScanner::kind_of(std::string_view text, size_t keyword) const {
    // Tested before the section state, so an events header is recognised anywhere and a later one
    // opens the section again.
    const bool header = headers_ == AssHeaders::exact ? keyword_at(text, keyword, kEventsHeader)
                                                      : keyword_at(text, keyword, "[") && events_named(text, keyword);
    if (header) {
        return AssLineKind::events_header;
    }
    if (!in_events_) {
        return AssLineKind::outside;
    }
    if (keyword_at(text, keyword, kFormat)) {
        return AssLineKind::format;
    }
    if (keyword_at(text, keyword, kDialogue)) {
        return AssLineKind::dialogue;
    }
    // Under the exact setting "[events]" lands here as well and closes the section.
    return keyword_at(text, keyword, "[") ? AssLineKind::section_end : AssLineKind::other;
}

bool AssEventsScanner::next(AssLine& line) {
    if (!lines_.next(line.text, line.line_end)) {
        return false;
    }
    line.number = ++number_;
    // Taken before the advance, which includes the line end: after "[Events]\r\n" at 0 the next
    // line begins at 8 + 2 = 10.
    line.begin = position_;
    position_ += line.text.size() + line.line_end.size();
    // A byte order mark before the first line is no part of it.
    const size_t skipped = number_ == 1 && starts_with_byte_order_mark(line.text) ? kUtf8ByteOrderMark.size() : 0;
    line.keyword = line.text.find_first_not_of(" \t", skipped);
    line.kind = kind_of(line.text, line.keyword);
    if (line.kind == AssLineKind::events_header) {
        in_events_ = true;
    } else if (line.kind == AssLineKind::section_end) {
        in_events_ = false;
    }
    // An offset within the line, not the script: "  Dialogue:" has its keyword at 2, so its fields
    // start at 2 + 9 = 11. A blank after the colon stays part of the first field.
    line.fields = line.kind == AssLineKind::format     ? line.keyword + kFormat.size()
                  : line.kind == AssLineKind::dialogue ? line.keyword + kDialogue.size()
                                                       : 0;
    return true;
}
