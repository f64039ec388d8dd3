// Rewriting subtitle files held in memory: the one header a binding of the
// in-memory engine includes. Knows nothing of Python.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cue_spans.h"
#include "formats/markup.h"
#include "formats/subtitle_error.h"
#include "matching/compiled_rule.h"

// ------------------------------------------------------------------ formats

enum class SubtitleFormat { subrip, ass, webvtt };

// What the engine knows of a format: its name, how its cues are found in a
// file's UTF-8 text, and the markup its cue texts hold.
struct FormatEntry {
    SubtitleFormat format;
    const char* name;
    CueReading (*read_cues)(std::string_view text, CuePolicy policy);
    Markup markup;
};

// Every format, in the order their names are listed.
const std::vector<FormatEntry>& subtitle_formats();
const FormatEntry& format_entry(SubtitleFormat format);

// The format called `name` ("srt", "ass", "vtt"). Throws std::invalid_argument
// listing the known names for any other.
SubtitleFormat format_named(std::string_view name);

// The markup called `name`: a format's name gives that format's markup.
// Throws std::invalid_argument listing the known names for any other.
Markup markup_named(std::string_view name);

// The known names, quoted and separated by commas: "'srt', 'ass', 'vtt'".
std::string known_format_names();

// ---------------------------------------------------------------- rewriting

struct RewriteOptions {
    // Apply the rule to whole cue texts, markup included.
    bool rewrite_markup = false;
    // What messages call the input.
    std::string source = "subtitle data";
    // Find the keys that an earlier key left nothing to change (see
    // shadowed_keys); costs about one more pass of the rule over the file.
    bool find_shadows = false;
};

// One cue of a rewritten file. Texts have their line breaks as "\n".
struct CueRewrite {
    size_t position = 0;  // in the file, counting from 1
    std::string number;   // as the format reader gives it
    int64_t start_ms = -1;
    int64_t end_ms = -1;
    std::string before;
    std::string after;
};

// How many matches key `index` (in application order) replaced in all.
struct KeyCount {
    size_t index = 0;
    size_t count = 0;
};

// A key that matched nothing in a file, though it would have changed some
// cue texts had an earlier key (`by`) not changed them first; `cues` counts
// those cues.
struct ShadowedKey {
    size_t index = 0;
    size_t by = 0;
    size_t cues = 0;
};

struct SubtitleResult {
    std::string data;                  // the result's bytes
    std::vector<CueRewrite> cues;      // in file order
    std::vector<KeyCount> key_counts;  // keys that matched, in application order
    std::vector<std::string> notes;    // what the reader read leniently, what the result may read differently
    std::vector<ShadowedKey> shadowed;  // with RewriteOptions::find_shadows, by key then by the earlier key
    bool changed = false;              // false: `data` is the input, byte for byte
    bool is_subtitle = true;           // false: no cue time line (SubRip, WebVTT) or no events section (ASS)
};

// `input`, a file's bytes, with only its rewritten cue texts replaced:
// numbers, time lines, headers, blank lines, line ends, the final line end
// or its absence, the byte order mark and the encoding stay.
// - Input: UTF-8 (a UTF-8 byte order mark is kept), or UTF-16/UTF-32 by their
//   mark (decoded, rewritten, encoded back with the same mark). Anything else
//   that is not UTF-8 throws SubtitleError naming the line and byte offset;
//   legacy encodings are the caller's to decode.
// - The rule sees each cue text with its line breaks as "\n". Afterwards each
//   "\n" gets back the line end it was, in order, while the count of line
//   breaks is unchanged; when a key adds or removes some, every line break of
//   that cue gets the cue's first line end (or the one after the cue, or LF).
//   In ASS, where a line break would end the dialogue line, a "\n" the rule
//   adds becomes the line-break escape \N.
// - Unless `options.rewrite_markup`, the rule is applied to each piece of
//   text between markup on its own, so no key matches across or inside markup.
// - A rewritten text that a reader would take for the end of its cue (or of
//   its ASS field) is not written: the cue keeps its text, and a note names
//   the cue and the key.
// - A file in which nothing changed comes back byte for byte.
// Throws SubtitleError when a rewritten text is not UTF-8, naming the cue (its
// line and offset as data).
SubtitleResult rewrite_subtitle(std::string_view input, SubtitleFormat format, const CompiledRule& rule,
                                const RewriteOptions& options);

// One cue as read from a file: its text with line breaks as "\n".
struct CueText {
    size_t position = 0;
    std::string number;
    int64_t start_ms = -1;
    int64_t end_ms = -1;
    size_t line = 0;
    std::string text;
};

// The cues of `input`, a file's bytes, decoded as rewrite_subtitle decodes
// them (and refused as it refuses them), read with `policy`; `source` names
// it in messages and in the SubtitleError of a refusal.
std::vector<CueText> read_subtitle(std::string_view input, SubtitleFormat format, const std::string& source,
                                   CuePolicy policy = CuePolicy::lenient);

// The keys without a count in `counts` that would have changed some cue's
// text (between `markup`) as it was read, but not at their own turn, because
// an earlier key changed it first: per such key and earlier key, how many
// cues.
std::vector<ShadowedKey> shadowed_keys(const std::vector<CueRewrite>& cues, const std::vector<KeyCount>& counts,
                                       Markup markup, const CompiledRule& rule);

// -------------------------------------------------------- texts with markup

// Per key (in application order), the matches it replaced.
using KeyMatches = std::vector<size_t>;

// Rewrites `text` with the rule applied to each piece between markup on its
// own (Markup::none: the whole text); false when nothing changed. With
// `matches` (sized to the rule), adds each key's replaced matches.
bool rewrite_outside_markup(std::string& text, Markup markup, const CompiledRule& rule, KeyMatches* matches);

// The keys that change `text` between its markup, in application order, with
// how many matches each replaced (CompiledRule::changes for Markup::none);
// the rewritten text is left in `text`.
std::vector<KeyChange> changes_outside_markup(std::string& text, Markup markup, const CompiledRule& rule);

// rewrite_outside_markup for each text. Failures name the text's position.
RewrittenBatch rewrite_all_outside_markup(const std::vector<std::string_view>& texts, Markup markup,
                                          const CompiledRule& rule);
