// The lines of an ASS script as its events readers see them: the one scan of
// the [Events] section that the rewriting of dialogue lines and the cue
// reader share.
#pragma once

#include <cstddef>
#include <string_view>

#include "formats/line_scanner.h"

enum class AssLineKind {
    outside,        // before the events section, or after it ended
    events_header,  // the events section's header
    section_end,    // another section header, which ends the events section
    format,         // a Format line of the events section
    dialogue,       // a Dialogue line of the events section
    other,          // any other line of the events section
};

// How the events header is told: `exact`, "[Events]" as written (as the
// modes read scripts); `any_case`, a header whose name before "]", without
// blanks around it, is "events" in any letter case.
enum class AssHeaders { exact, any_case };

struct AssLine {
    AssLineKind kind = AssLineKind::outside;
    std::string_view text;      // without its line end
    std::string_view line_end;  // LF, CRLF, CR, or "" for a last line without one
    size_t number = 0;          // 1-based
    size_t begin = 0;           // where the line begins in the script
    // Where the line's keyword begins: its first byte other than a blank or a
    // tab (after a byte order mark on the first line), npos for none. Section
    // headers and the lines within sections are read after leading blanks.
    size_t keyword = std::string_view::npos;
    size_t fields = 0;  // Format and Dialogue lines: where the text after the colon begins
};

// Whether `a` and `b` are the same name in any ASCII letter case, as ASS
// readers compare section and field names.
bool same_ass_name(std::string_view a, std::string_view b);

// Hands out the lines of a script in order, each classified.
class AssEventsScanner {
public:
    AssEventsScanner(std::string_view script, AssHeaders headers)
        : script_(script), lines_(script), headers_(headers) {}

    bool next(AssLine& line);

private:
    AssLineKind kind_of(std::string_view text, size_t keyword) const;

    std::string_view script_;
    LineScanner lines_;
    AssHeaders headers_;
    bool in_events_ = false;
    size_t number_ = 0;
    size_t position_ = 0;
};
