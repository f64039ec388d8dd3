// SubRip cue spans from the one SubRip reader.
#include "formats/subrip/subrip_spans.h"

#include <optional>
#include <string>
#include <utility>

#include "formats/cue_times.h"
#include "formats/line_counter.h"
#include "formats/subrip/subrip_checks.h"
#include "formats/subrip/subrip_text.h"

namespace {

// Turns each scanned cue into a span, shifting its offsets past a byte order mark so that they fit
// the whole text. The first cue with unreadable times is only remembered during the scan, since
// whether any time line exists is known only at the end. The strict policy then throws for it,
// while otherwise the reading is returned.
bool holds_only_blank_lines(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

CueReading read_subrip_spans(std::string_view text, CuePolicy policy) {
    const size_t skipped = starts_with_byte_order_mark(text) ? kUtf8ByteOrderMark.size() : 0;
    std::string_view content = text.substr(skipped);
    CueReading reading;
    LineCounter lines(content);
    bool timed = false;
    std::optional<size_t> untimed_head;  // where the first cue without times begins
    scan_subrip_cues(content, [&](SubRipCueLines& cue) {
        timed = timed || cue.timed;
        CueSpan span;
        span.begin = skipped + cue.text_begin;
        span.end = skipped + cue.text_end;
        // The written form is kept, so "007" does not become "7".
        span.number = cue.number_line.empty() ? std::to_string(cue.number) : std::string(cue.number_line);
        span.start_ms = time_text_ms(cue.start);
        span.end_ms = time_text_ms(cue.end);
        span.line = lines.line_of(cue.head_begin);
        if ((span.start_ms < 0 || span.end_ms < 0) && !untimed_head) {
            untimed_head = cue.head_begin;
        }
        reading.cues.push_back(std::move(span));
    });
    if (!timed) {
        // Without a time line the text is no SubRip file, not one cue.
        reading.cues.clear();
        reading.is_subtitle = false;
        // Replaces any head found in the scan, so the search for the offending line starts at the
        // top. Blank content leaves nothing to report, and even the strict policy returns it
        // without cues.
        untimed_head = holds_only_blank_lines(content) ? std::nullopt : std::optional<size_t>(0);
    }
    if (policy == CuePolicy::strict && untimed_head) {
        throw subrip_timing_problem(content, *untimed_head, skipped);
    }
    return reading;
}
