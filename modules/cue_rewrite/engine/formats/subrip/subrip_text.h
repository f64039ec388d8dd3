// Reading the cues of SubRip text held in memory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "text/text_encoding.h"  // starts_with_byte_order_mark

// Called once per cue, in file order. The views and `text` (the cue's lines
// joined by blanks) are valid only during the call; the callee may take or
// change `text`.
using SubRipCueSink = std::function<void(int subNo, std::string_view start, std::string_view end, std::string& text)>;

// Reads the cues of `content`, a SubRip file's text:
// - a line ends at LF, CRLF or a lone CR; a blank line is empty or holds only
//   blanks and tabs;
// - a cue starts at a time line: one holding "-->", or one starting (after
//   blanks) with a time, a malformed arrow (hyphens, blanks, ">") and a second
//   time. Its start is the text before the arrow, its end the first word
//   after it, both without blanks around them;
// - a line holding only a number just before a time line is that cue's number
//   (after a blank line, blank lines may stand between them); a cue without
//   one is numbered after the cue before it, 1 for the first;
// - every other line up to the next cue is text of the cue, blank lines inside
//   the text included; the lines are joined by one blank;
// - after a blank line, a number line that no time line follows starts a cue
//   with the times of the cue before it, or is dropped at the end of the text;
//   text before the first cue is a cue numbered 0 without times.
// On a file of number, "-->" time line and text lines per cue, the cues
// separated by empty lines, this is what the stream parser reads. Returns
// whether `content` began with a UTF-8 byte order mark (which is skipped).
bool parse_subrip_text(std::string_view content, const SubRipCueSink& on_cue);

// One cue as parse_subrip_text finds it, with where its text lies: the
// range from its first text line to the end of its last (line ends and blank
// lines between them included), or an empty range after its time or number
// line when it has no text line. Views point into the scanned text.
struct SubRipCueLines {
    int number = 0;
    std::string_view number_line;  // as written, without blanks around it; empty without one
    std::string_view start;
    std::string_view end;
    size_t head_begin = 0;  // where its time line (else number line, else first line) begins
    size_t text_begin = 0;
    size_t text_end = 0;
    bool has_text = false;
    bool timed = false;  // it starts at a time line of its own
    std::string text;  // the lines joined by blanks, for parse_subrip_text only
};

using SubRipCueLinesSink = std::function<void(SubRipCueLines& cue)>;

// The cues of `content` by the rules of parse_subrip_text, offsets relative
// to `content` (a byte order mark is not skipped: the caller skips it).
void scan_subrip_cues(std::string_view content, const SubRipCueLinesSink& on_cue);

// Whether `line` (without its line end) starts a cue as a time line; with
// its start and end time texts, as parse_subrip_text reads them.
bool reads_as_subrip_time_line(std::string_view line);
bool reads_as_subrip_time_line(std::string_view line, std::string_view& start, std::string_view& end);

// Whether `line` holds only a number: digits with an optional sign, blanks
// and tabs around them.
bool reads_as_subrip_number_line(std::string_view line);

// Field `index` of `text` split at `delim` by std::getline: a leading
// delimiter opens an empty field, a trailing one opens none; a missing field
// is empty.
std::string_view getline_field(std::string_view text, char delim, size_t index);

// `text` read as std::atoi reads it: leading white space, an optional sign,
// then digits; 0 without digits; out-of-range values clamp to the `long` range
// and then keep their low 32 bits. Stops at a zero byte like the C function.
int leading_integer(std::string_view text);
