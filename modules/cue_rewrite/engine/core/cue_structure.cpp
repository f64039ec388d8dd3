// Finding rewritten cue texts that would change their file's structure.
#include "core/cue_structure.h"

#include <cstddef>
#include <vector>

#include "formats/line_scanner.h"
#include "formats/subrip/subrip_text.h"
#include "words/words_error.h"

namespace {

// How many lines of `text` pass `test`; lines end at LF, CRLF or a lone CR,
// and a line break at the end leaves an empty last line (the file's own line
// end follows the cue).
template <class Test>
size_t count_lines(std::string_view text, Test test) {
    size_t found = 0;
    bool ended = true;  // the text is empty or ends with a line end: an empty line follows
    LineScanner lines(text);
    std::string_view line, line_end;
    while (lines.next(line, line_end)) {
        found += test(line) ? 1 : 0;
        ended = !line_end.empty();
    }
    return found + (ended && test(std::string_view()) ? 1 : 0);
}

bool blank_line(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool webvtt_cue_end(std::string_view line) { return line.empty() || line.find("-->") != std::string_view::npos; }

size_t count_of(std::string_view text, char byte) {
    size_t found = 0;
    for (char c : text) {
        found += c == byte ? 1 : 0;
    }
    return found;
}

// Whether `after` holds more lines passing `test` than `before`. Such lines
// are rare in a rewritten text, so `before` is only counted when `after`
// holds one.
template <class Test>
bool more_lines(std::string_view before, std::string_view after, Test test) {
    const size_t in_after = count_lines(after, test);
    return in_after != 0 && in_after > count_lines(before, test);
}

}  // namespace

const char* structure_break(SubtitleFormat format, const CueSpan& span, std::string_view before,
                            std::string_view after) {
    switch (format) {
        case SubtitleFormat::subrip:
            if (more_lines(before, after, blank_line)) {
                return "puts a blank line in it, where a reader ends the cue";
            }
            if (more_lines(before, after, [](std::string_view line) { return reads_as_subrip_time_line(line); })) {
                return "puts a line in it that reads as a time line";
            }
            return nullptr;
        case SubtitleFormat::webvtt:
            if (more_lines(before, after, webvtt_cue_end)) {
                return "puts an empty line or \"-->\" in it, where a reader ends the cue";
            }
            return nullptr;
        case SubtitleFormat::ass:
            // A line feed the rule adds is written as \N; a carriage return would end the line.
            if (count_of(after, '\r') > count_of(before, '\r')) {
                return "puts a line break in it, which would end the Dialogue line";
            }
            if (span.ends_at_comma && count_of(after, ',') > count_of(before, ',')) {
                return "puts a comma in it, which would end the Text field";
            }
            return nullptr;
    }
    return nullptr;
}

namespace {

// The keys that changed `text`, applied one more at a time: the first after
// which the text breaks structure (keys that matched nothing change nothing,
// so leaving them out gives the same texts).
size_t breaking_key(SubtitleFormat format, const CueSpan& span, Markup markup, const CompiledRule& rule,
                    const std::string& before, const std::vector<KeyChange>& changes) {
    WordList keys;
    for (const KeyChange& change : changes) {
        keys.emplace_back(rule.pattern(change.index), rule.format(change.index));
        const CompiledRule first_keys = CompiledRule::in_order(keys, "the cue's keys");
        std::string text = before;
        rewrite_outside_markup(text, markup, first_keys, nullptr);
        if (structure_break(format, span, before, text) != nullptr) {
            return change.index;
        }
    }
    return changes.back().index;
}

}  // namespace

std::optional<std::string> keep_structure(SubtitleFormat format, const CueSpan& span, Markup markup,
                                          const CompiledRule& rule, CueRewrite& cue, KeyMatches& matches) {
    const char* reason = structure_break(format, span, cue.before, cue.after);
    if (reason == nullptr) {
        return std::nullopt;
    }
    std::string text = cue.before;
    const std::vector<KeyChange> changes = changes_outside_markup(text, markup, rule);
    for (const KeyChange& change : changes) {
        matches[change.index] -= change.matches;
    }
    cue.after = cue.before;
    if (changes.empty()) {
        return std::string("not rewritten: the rewrite ") + reason;  // not reached: some key changed it
    }
    const size_t key = breaking_key(format, span, markup, rule, cue.before, changes);
    return "not rewritten: key " + quoted_key(rule.pattern(key)) + " " + reason;
}
