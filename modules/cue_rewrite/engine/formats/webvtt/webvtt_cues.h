// Reading where the cues of a WebVTT file lie in its text.
#pragma once

#include <string_view>

#include "formats/cue_spans.h"

// The cues of `text`, a WebVTT file's UTF-8 text, read as players read it:
// - a UTF-8 byte order mark at the start is skipped; a line ends at LF, CRLF
//   or a lone CR; blocks are separated by empty lines (a line of blanks is
//   no empty line);
// - the first line is "WEBVTT", alone or followed by a blank or a tab and
//   any text; the header runs from it to the first empty line;
// - a block whose first line holds "-->", or whose second line does, is a
//   cue: that line holds its timings, the line before it (if any) is the
//   cue's identifier (`number`), and its text runs from the line after it to
//   the block's end. Times are HH:MM:SS.mmm (hours of two or more digits) or
//   MM:SS.mmm; cue settings may follow the end time;
// - NOTE, STYLE and REGION blocks, and the header, are skipped silently;
//   any other block that is no cue is skipped with a note. Skipped blocks
//   stay where they are: they belong to no span.
// Lenient reading, each with a note: a file without the header line is read
// as if it had one when it holds a cue; a timings line that follows the
// header, a cue text or a comment without an empty line between them starts
// a new cue there.
// A block whose "-->" line (outside a comment) does not read as a timings
// line is no cue, as players skip it: it stays as it is, with a note naming
// the line; such a line after a cue's text ends that cue. A file with neither
// the header line nor a cue throws SubtitleError "line 1: ...". A file
// without a cue is no subtitle. Both policies read alike.
// A cue without text lines has an empty span where its text would start.
CueReading read_webvtt_cues(std::string_view text, CuePolicy policy = CuePolicy::lenient);
