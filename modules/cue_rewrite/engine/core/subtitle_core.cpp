// Faithful rewriting of a subtitle file in memory: only cue texts change.
#include <optional>
#include <string>
#include <utility>

#include "core/cue_structure.h"
#include "core/key_matches.h"
#include "core/line_breaks.h"
#include "core/subtitle_input.h"
#include "subtitle_rewrite.h"

namespace {

// ------------------------------------------------------------ error places

// The byte offset in the input of `offset` in its decoded text.
size_t input_offset(const SubtitleText& decoded, size_t offset) {
    if (decoded.encoding() == TextEncoding::utf8) {
        return offset;
    }
    return encode_from_utf8(decoded.text().substr(0, offset), decoded.encoding()).size();
}

// The format reader's cues of `decoded`; its errors name `source`.
CueReading read_cues_of(const FormatEntry& entry, const SubtitleText& decoded, CuePolicy policy,
                        const std::string& source) {
    try {
        return entry.read_cues(decoded.text(), policy);
    } catch (const SubtitleError& error) {
        const std::optional<size_t> offset = error.problem().offset;
        throw error_of_source(error, source, offset ? std::optional(input_offset(decoded, *offset)) : std::nullopt);
    }
}

std::string cue_label(const CueSpan& span, size_t position) {
    const std::string number = span.number.empty() ? "" : "number " + span.number + ", ";
    return "cue " + std::to_string(position) + " (" + number + "line " + std::to_string(span.line) + ")";
}

// ---------------------------------------------------------------- one cue

// What every cue's rewriting shares.
struct CueContext {
    const SubtitleText& decoded;
    SubtitleFormat format;
    Markup markup;
    const CompiledRule& rule;
    const std::string& source;
};

// Rewrites `cue.after`, adding the matches to `matches`; a failure names the
// cue, its line and its offset in the input.
bool rewrite_cue_text(const CueContext& context, const CueSpan& span, CueRewrite& cue, KeyMatches& matches) {
    try {
        return rewrite_outside_markup(cue.after, context.markup, context.rule, &matches);
    } catch (const std::invalid_argument& error) {
        const std::string label = cue_label(span, cue.position);
        throw SubtitleError(
            context.source + ", " + label + ": " + error.what(),
            {context.source, error.what(), span.line, input_offset(context.decoded, span.begin), std::nullopt});
    }
}

// The cue at `span` with its text rewritten, unless the rewrite would change
// the file's structure (then a note says why). True when its text changes.
bool rewrite_cue(const CueContext& context, const CueSpan& span, CueRewrite& cue, std::vector<std::string_view>& ends,
                 KeyMatches& matches, std::vector<std::string>& notes) {
    const std::string_view text = context.decoded.text();
    ends.clear();
    cue.before = unify_line_breaks(text.substr(span.begin, span.end - span.begin), ends);
    cue.after = cue.before;
    if (cue.before.empty() || !rewrite_cue_text(context, span, cue, matches)) {
        return false;
    }
    if (std::optional<std::string> kept =
            keep_structure(context.format, span, context.markup, context.rule, cue, matches)) {
        notes.push_back(cue_label(span, cue.position) + ": " + *kept);
        return false;
    }
    return true;
}

// ------------------------------------------------------------- splicing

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

// The result's bytes: the decoded text with some cue spans replaced, each
// piece written once, straight in the input's encoding (its mark first).
class SplicedOutput {
public:
    // `room`: the input's size, which the result's usually nears.
    SplicedOutput(const SubtitleText& decoded, size_t room) : decoded_(decoded), room_(room) {}

    // The text up to `span` as it is, then `replacement` in its place.
    void replace(const CueSpan& span, std::string_view replacement) {
        if (!started_) {
            start();
        }
        write(decoded_.text().substr(copied_, span.begin - copied_));
        write(replacement);
        copied_ = span.end;
    }

    // The bytes, with the rest of the text.
    std::string finish() && {
        write(decoded_.text().substr(copied_));
        return std::move(bytes_);
    }

private:
    void start() {
        started_ = true;
        if (decoded_.encoding() != TextEncoding::utf8) {
            bytes_ = encode_from_utf8("", decoded_.encoding());  // the mark
        }
        bytes_.reserve(room_ + room_ / 8);
    }

    // Re-encoding: UTF-8 as it is, anything else converted.
    void write(std::string_view text) {
        if (decoded_.encoding() == TextEncoding::utf8) {
            bytes_ += text;
        } else {
            append_encoded(bytes_, text, decoded_.encoding());
        }
    }

    const SubtitleText& decoded_;
    size_t room_;
    std::string bytes_;
    size_t copied_ = 0;  // the text up to here is written
    bool started_ = false;
};

}  // namespace

SubtitleResult rewrite_subtitle(std::string_view input, SubtitleFormat format, const CompiledRule& rule,
                                const RewriteOptions& options) {
    const FormatEntry& entry = format_entry(format);
    const SubtitleText decoded = decode_subtitle_input(input, options.source);
    CueReading reading = read_cues_of(entry, decoded, CuePolicy::lenient, options.source);
    const CueContext context{decoded, format, options.rewrite_markup ? Markup::none : entry.markup, rule,
                             options.source};

    SubtitleResult result;
    result.notes = std::move(reading.notes);
    result.is_subtitle = reading.is_subtitle;
    result.cues.resize(reading.cues.size());
    KeyMatches matches(rule.size(), 0);
    SplicedOutput output(decoded, input.size());
    std::vector<std::string_view> ends;
    for (size_t k = 0; k < reading.cues.size(); ++k) {
        const CueSpan& span = reading.cues[k];
        CueRewrite& cue = result.cues[k];
        cue.position = k + 1;
        cue.number = span.number;
        cue.start_ms = span.start_ms;
        cue.end_ms = span.end_ms;
        if (rewrite_cue(context, span, cue, ends, matches, result.notes)) {
            output.replace(span, file_text(cue.after, ends, decoded.text(), span, format));
            result.changed = true;
        }
    }
    result.key_counts = keys_that_matched<KeyCount>(matches);
    if (options.find_shadows) {
        result.shadowed = shadowed_keys(result.cues, result.key_counts, context.markup, rule);
    }
    result.data = result.changed ? std::move(output).finish() : std::string(input);
    return result;
}

std::vector<CueText> read_subtitle(std::string_view input, SubtitleFormat format, const std::string& source,
                                   CuePolicy policy) {
    const SubtitleText decoded = decode_subtitle_input(input, source);
    const CueReading reading = read_cues_of(format_entry(format), decoded, policy, source);
    std::vector<CueText> cues;
    cues.reserve(reading.cues.size());
    std::vector<std::string_view> ends;
    for (size_t k = 0; k < reading.cues.size(); ++k) {
        const CueSpan& span = reading.cues[k];
        ends.clear();
        cues.push_back({k + 1, span.number, span.start_ms, span.end_ms, span.line,
                        unify_line_breaks(decoded.text().substr(span.begin, span.end - span.begin), ends)});
    }
    return cues;
}
