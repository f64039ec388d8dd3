// Parsing SubRip text held in memory, line by line as std::getline reads it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Called once per cue, in file order. The views and `text` (the cue's lines
// joined by blanks) are valid only during the call; the callee may take or
// change `text`.
using SubRipCueSink = std::function<void(int subNo, std::string_view start, std::string_view end, std::string& text)>;

// Parses `content` exactly as the stream parser reads a file of these bytes:
// lines end at line feeds, the empty text after a final line feed is no line,
// and only a last line without a line feed ends the last cue at end of input.
// Carriage returns are dropped from every line. Returns whether `content`
// began with a UTF-8 byte order mark (which is skipped).
bool parse_subrip_text(std::string_view content, const SubRipCueSink& on_cue);

// Whether `content` begins with a UTF-8 byte order mark.
bool starts_with_byte_order_mark(std::string_view content);

// Field `index` of `text` split at `delim` by std::getline: a leading
// delimiter opens an empty field, a trailing one opens none; a missing field
// is empty.
std::string_view getline_field(std::string_view text, char delim, size_t index);

// `text` read as std::atoi reads it: leading white space, an optional sign,
// then digits; 0 without digits; out-of-range values clamp to the `long` range
// and then keep their low 32 bits. Stops at a zero byte like the C function.
int leading_integer(std::string_view text);
