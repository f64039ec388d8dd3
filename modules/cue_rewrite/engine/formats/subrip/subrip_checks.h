// The strict policy of the SubRip cue reader: a cue without readable times
// is refused, naming the line where a time line was expected.
#pragma once

#include <cstddef>
#include <string_view>

#include "formats/subtitle_error.h"

// Why the cue whose first line (its time line, else its number line, else its
// first text line) begins at `head` in `content` has no readable times: a
// time line whose times are not HH:MM:SS,mmm (a full stop or a colon for the
// comma, any count of digits before it, one to three after), or whose minutes
// or seconds are 60 or more; else the first line from `head` on that is
// neither blank nor a number line, which is no time line. Offsets in the
// error count from `skipped` bytes before `content`.
SubtitleError subrip_timing_problem(std::string_view content, size_t head, size_t skipped);
