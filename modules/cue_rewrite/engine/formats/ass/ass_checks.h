// The strict policy of the ASS cue reader: what the lenient reading passes
// over with a note or leaves without times is refused, naming the line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/ass/ass_lines.h"

class AssStrictChecks {
public:
    // A Format line must name the Start, End and Text fields, Text last
    // (so that it keeps its commas).
    void format_line(const AssLine& line);

    // A Dialogue line needs a Format line before it and as many fields as it
    // names; its Start and End are H:MM:SS.cc with minutes and seconds below
    // 60 (blanks around them allowed), given in milliseconds.
    void dialogue_line(const AssLine& line, int64_t& start_ms, int64_t& end_ms) const;

private:
    bool has_format_ = false;
    size_t fields_ = 0;  // how many the Format line names
    size_t start_ = 0;   // where Start and End are among them
    size_t end_ = 0;
};
