// Where the dialogue texts of an ASS script lie in its text.
#pragma once

#include <string_view>

#include "formats/cue_spans.h"

// The cues of `text`, an ASS script's UTF-8 text, found as the ASS modes find
// them: in the [Events] section (headers and lines may be indented), each
// Dialogue line's text field by find_nth with the section's last Format line,
// up to the line's own line end; when that Format line names its Text field
// before others, the field at that position, up to its comma. `number` is the dialogue line's position in
// the section, counting from 1, as the modify mode numbers events; times come
// from the Start and End fields the Format line names (-1 when missing or not
// H:MM:SS.cc). A dialogue line whose text field cannot be found is no cue and
// gets a note. A text without an events section is no subtitle.
// CuePolicy::strict takes a header "[events]" in any case and with blanks
// inside the brackets, and refuses a text without an events section and the
// Format and Dialogue lines that AssStrictChecks refuses.
CueReading read_ass_spans(std::string_view text, CuePolicy policy = CuePolicy::lenient);
