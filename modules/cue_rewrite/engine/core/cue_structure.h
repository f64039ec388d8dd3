// Keeping a file's structure: a rewritten cue text that a reader would take
// for the end of its cue (or of its field) is not written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "subtitle_rewrite.h"

// What in `after`, the rewritten text of the cue at `span`, a reader of
// `format` would take for the end of the cue or of its field where `before`
// had none: a blank line or a time line (SubRip), an empty line or "-->"
// (WebVTT), a line break, or a comma in a Text field before others (ASS).
// Null when `after` still reads as one cue text.
const char* structure_break(SubtitleFormat format, const CueSpan& span, std::string_view before,
                            std::string_view after);

// When `cue.after` breaks structure: `cue.after` becomes `cue.before` again,
// the matches the rule made in it leave `matches`, and the answer says why,
// naming the first key (in application order) after which the text breaks.
std::optional<std::string> keep_structure(SubtitleFormat format, const CueSpan& span, Markup markup,
                                          const CompiledRule& rule, CueRewrite& cue, KeyMatches& matches);
