// Where the cue texts of a SubRip file lie in its text.
#pragma once

#include <string_view>

#include "formats/cue_spans.h"

// The cues of `text`, a SubRip file's UTF-8 text, found by the rules of
// parse_subrip_text: each cue's span runs from its first text line to the end
// of its last (an empty span after its time or number line when it has none),
// a byte order mark at the start lies outside every span. `number` is the
// number line as written, or the number the reader gives a cue without one;
// times come from the time line (a cue without one has those of the cue
// before it; -1 when there are none or they cannot be read). A text without
// a time line has no cues and is no subtitle. CuePolicy::strict refuses a
// cue without times and a text with lines but no time line, with
// subrip_timing_problem.
CueReading read_subrip_spans(std::string_view text, CuePolicy policy = CuePolicy::lenient);
