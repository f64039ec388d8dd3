// Faithful rewriting of a subtitle file in memory: only cue texts change.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/cue_structure.h"
#include "core/line_breaks.h"
#include "core/subtitle_input.h"
#include "subtitle_rewrite.h"

namespace {

// The line end right after `end` in `text`, or LF when there is none.
std::string_view line_end_after(std::string_view text, size_t end) {
    if (text.substr(end, 2) == "\r\n") {
        return text.substr(end, 2);
    }
    if (end < text.size() && (text[end] == '\r' || text[end] == '\n')) {
        return text.substr(end, 1);
    }
    return "\n";
}

std::string cue_label(const CueSpan& span, size_t position) {
    const std::string number = span.number.empty() ? "" : "number " + span.number + ", ";
    return "cue " + std::to_string(position) + " (" + number + "line " + std::to_string(span.line) + ")";
}

// The text `after` of a cue in the file's own line ends.
std::string file_text(std::string_view after, const std::vector<std::string_view>& ends, std::string_view text,
                      const CueSpan& span, SubtitleFormat format) {
    if (format == SubtitleFormat::ass) {
        // A dialogue text is one line: a break the rule adds is the escape \N.
        std::string escaped;
        for (char c : after) {
            escaped += c == '\n' ? std::string_view("\\N") : std::string_view(&c, 1);
        }
        return escaped;
    }
    return restore_line_breaks(after, ends, ends.empty() ? line_end_after(text, span.end) : ends.front());
}

// The format reader's cues of `text`; its errors name `source`.
CueReading read_cues_of(const FormatEntry& entry, std::string_view text, const std::string& source) {
    try {
        return entry.read_cues(text);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument(source + ": " + error.what());
    }
}

}  // namespace

SubtitleResult rewrite_subtitle(std::string_view input, SubtitleFormat format, const CompiledRule& rule,
                                const RewriteOptions& options) {
    const FormatEntry& entry = format_entry(format);
    const SubtitleText decoded = decode_subtitle_input(input, options.source);
    const std::string_view text = decoded.text;
    CueReading reading = read_cues_of(entry, text, options.source);
    const Markup markup = options.rewrite_markup ? Markup::none : entry.markup;

    SubtitleResult result;
    result.notes = std::move(reading.notes);
    result.is_subtitle = reading.is_subtitle;
    result.cues.reserve(reading.cues.size());
    KeyMatches matches(rule.size(), 0);
    std::string output;
    size_t copied = 0;  // `text` up to here is in `output`
    std::vector<std::string_view> ends;
    for (size_t k = 0; k < reading.cues.size(); ++k) {
        const CueSpan& span = reading.cues[k];
        CueRewrite cue;
        cue.position = k + 1;
        cue.number = span.number;
        cue.start_ms = span.start_ms;
        cue.end_ms = span.end_ms;
        ends.clear();
        cue.before = unify_line_breaks(text.substr(span.begin, span.end - span.begin), ends);
        cue.after = cue.before;
        bool changed = false;
        if (!cue.before.empty()) {
            try {
                changed = rewrite_outside_markup(cue.after, markup, rule, &matches);
            } catch (const std::invalid_argument& error) {
                throw std::invalid_argument(options.source + ", " + cue_label(span, cue.position) + ": " +
                                            error.what());
            }
        }
        if (changed) {
            if (std::optional<std::string> kept = keep_structure(format, span, markup, rule, cue, matches)) {
                result.notes.push_back(cue_label(span, cue.position) + ": " + *kept);
                changed = false;
            }
        }
        if (changed) {
            if (!result.changed) {
                output.reserve(text.size() + text.size() / 8);
            }
            result.changed = true;
            output.append(text, copied, span.begin - copied);
            output += file_text(cue.after, ends, text, span, format);
            copied = span.end;
        }
        result.cues.push_back(std::move(cue));
    }
    for (size_t index = 0; index < matches.size(); ++index) {
        if (matches[index] > 0) {
            result.key_counts.push_back({index, matches[index]});
        }
    }
    if (options.find_shadows) {
        result.shadowed = shadowed_keys(result.cues, result.key_counts, markup, rule);
    }
    if (!result.changed) {
        result.data.assign(input);
        return result;
    }
    output.append(text, copied, std::string_view::npos);
    result.data =
        decoded.encoding == TextEncoding::utf8 ? std::move(output) : encode_from_utf8(output, decoded.encoding);
    return result;
}

std::vector<CueText> read_subtitle(std::string_view input, SubtitleFormat format, const std::string& source) {
    const SubtitleText decoded = decode_subtitle_input(input, source);
    const CueReading reading = read_cues_of(format_entry(format), decoded.text, source);
    std::vector<CueText> cues;
    cues.reserve(reading.cues.size());
    std::vector<std::string_view> ends;
    for (size_t k = 0; k < reading.cues.size(); ++k) {
        const CueSpan& span = reading.cues[k];
        ends.clear();
        cues.push_back({k + 1, span.number, span.start_ms, span.end_ms, span.line,
                        unify_line_breaks(decoded.text.substr(span.begin, span.end - span.begin), ends)});
    }
    return cues;
}
