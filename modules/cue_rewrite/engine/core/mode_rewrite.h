// The results of the file overwrite and modify modes, made in memory.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "matching/compiled_rule.h"
#include "subtitle_rewrite.h"
#include "text/text_encoding.h"

enum class FileMode { overwrite, modify };

// A file's text as the file modes read it.
struct ModeInput {
    std::string text;                            // UTF-8, decoded when the file's mark names UTF-16 or UTF-32
    TextEncoding encoding = TextEncoding::utf8;  // of the file as given
    std::string source;                          // names the file in errors
    std::vector<std::string> events;             // ASS modify mode: the event texts libass read, in order
};

// The bytes of the result of `mode` for `input`:
// - SubRip overwrite: the cues as "number, times, text joined by blanks",
//   separated by an empty line, with no final line end, encoded back;
// - SubRip modify: the JSON document of rewritten texts by cue number;
// - ASS overwrite: the script with each dialogue text rewritten, every other
//   line as it was, a last line without a line end given a line feed, encoded
//   back. The position of each events Format line's first field is printed on
//   `messages` as it is read.
// - ASS modify: the JSON document of the rewritten `input.events` by
//   position (libass reads a script's events; the text is not read here).
// Other formats throw std::invalid_argument. A rewritten text that cannot be
// written (modify mode, or encoding back) throws std::invalid_argument naming
// `input.source` and the cue; exceptions from the rule pass on.
std::string rewrite_in_mode(ModeInput input, SubtitleFormat format, FileMode mode, CompiledRule& rule,
                            std::ostream& messages);
