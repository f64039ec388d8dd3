// Where the cue texts of a subtitle file lie in its text, as each format's
// reader finds them. Faithful rewriting replaces only these ranges, so
// everything else in the file (numbers, time lines, headers, blank lines,
// line ends) stays byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One cue: its text's byte range in the file's UTF-8 text (line ends inside
// the text included, the line end after its last line excluded), what the
// format calls it, and its times in milliseconds (-1 when it has none).
struct CueSpan {
    size_t begin = 0;
    size_t end = 0;
    std::string number;  // SubRip number, ASS event position, WebVTT identifier; may be empty
    int64_t start_ms = -1;
    int64_t end_ms = -1;
    size_t line = 0;  // 1-based line where the cue begins in the text (0: not known)
    bool ends_at_comma = false;  // an ASS text field that is not the line's last: a comma would end it
};

// How a reader takes what it cannot read as cues. `lenient`, as the rewriting
// reads: it is left as it is, with a note. `strict`, for callers that need
// every cue with its times: it is refused with a SubtitleError naming the line
// (each reader says what it refuses).
enum class CuePolicy { lenient, strict };

// A format reader's answer: the cues in file order, and notes on what it
// read leniently (a missing header, a skipped block), one line each.
// `is_subtitle` is false for a text without a cue time line (SubRip,
// WebVTT) or without an events section (ASS): it then has no cues.
struct CueReading {
    std::vector<CueSpan> cues;
    std::vector<std::string> notes;
    bool is_subtitle = true;
};

// A piece of a cue text: plain text the words apply to, or markup (tags,
// override blocks, escapes) that stays as it is.
struct TextPiece {
    size_t begin = 0;
    size_t end = 0;
    bool markup = false;
};
