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
// A line holding "-->" that is not in a comment must read as a timings line:
// std::invalid_argument "line N: ..." otherwise (a cue would be lost), and
// also for a file with neither the header line nor a cue.
// A cue without text lines has an empty span where its text would start.
CueReading read_webvtt_cues(std::string_view text);
