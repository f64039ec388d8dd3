// The WebVTT cue reader: one pass over the lines, one block at a time.
#include "formats/webvtt/webvtt_cues.h"

#include <algorithm>
#include <string>
#include <utility>

#include "formats/line_scanner.h"
#include "formats/subtitle_error.h"
#include "formats/webvtt/webvtt_timings.h"
#include "text/text_encoding.h"

namespace {

// Whether `line` is `keyword` alone or followed by a blank or a tab.
bool keyword_line(std::string_view line, std::string_view keyword) {
    return line.substr(0, keyword.size()) == keyword &&
           (line.size() == keyword.size() || line[keyword.size()] == ' ' || line[keyword.size()] == '\t');
}

// Whether `line` is `keyword` with nothing but blanks and tabs after it.
bool keyword_alone(std::string_view line, std::string_view keyword) {
    if (line.substr(0, keyword.size()) != keyword) {
        return false;
    }
    return line.find_first_not_of(" \t", keyword.size()) == std::string_view::npos;
}

// Room for the cues of `text`: one per "-->", but no more than the shortest
// timings lines ("00:00.000-->00:00.000", 21 bytes) fit, so that arrows in
// comments cannot make it large.
size_t cue_room(std::string_view text) {
    size_t count = 0;
    for (size_t found = text.find("-->"); found != std::string_view::npos; found = text.find("-->", found + 3)) {
        ++count;
    }
    return std::min(count, text.size() / 21 + 1);
}

std::string line_message(size_t line_number, const char* what) {
    return "line " + std::to_string(line_number) + ": " + what;
}

// One line of the text: its number, its bytes without the line end, and
// where the next line starts.
struct Line {
    size_t number = 0;
    std::string_view bytes;
    size_t begin = 0;
    size_t next = 0;
};

class WebVttReader {
public:
    explicit WebVttReader(CueReading& reading) : reading_(reading) {}

    void header() { state_ = State::header; }

    void line(const Line& line) {
        if (line.bytes.empty()) {
            end_block();
            return;
        }
        if (line.bytes.find("-->") != std::string_view::npos) {
            arrow_line(line);
            return;
        }
        switch (state_) {
            case State::between:
                first_line_ = line;
                state_ = State::first_line;
                break;
            case State::first_line:
                classify_block();
                break;
            case State::cue_text:
                extend_text(line);
                break;
            case State::header:
            case State::comment:
            case State::skipped:
                break;
        }
    }

    void finish() { end_block(); }

private:
    enum class State { between, header, first_line, cue_text, comment, skipped };

    void arrow_line(const Line& line) {
        int64_t start_ms = 0, end_ms = 0;
        if (!read_webvtt_timings(line.bytes, start_ms, end_ms)) {
            if (in_comment(line)) {
                state_ = State::comment;  // a comment is free text
                return;
            }
            // As a player does: the block is no cue and stays as it is.
            reading_.notes.push_back(line_message(
                line.number, "cue timings not readable (times are HH:MM:SS.mmm or MM:SS.mmm); block left as it is"));
            state_ = State::skipped;
            return;
        }
        std::string identifier;
        if (state_ == State::first_line) {
            identifier = std::string(first_line_.bytes);
        } else if (state_ != State::between) {
            reading_.notes.push_back(line_message(line.number, "no empty line before this cue"));
        }
        CueSpan cue;
        cue.begin = line.next;
        cue.end = line.next;
        cue.number = std::move(identifier);
        cue.start_ms = start_ms;
        cue.end_ms = end_ms;
        cue.line = line.number;
        reading_.cues.push_back(std::move(cue));
        has_text_ = false;
        state_ = State::cue_text;
    }

    // Whether `line` belongs to a comment, as its first line or a later one.
    bool in_comment(const Line& line) const {
        switch (state_) {
            case State::comment:
                return true;
            case State::first_line:
                return keyword_line(first_line_.bytes, "NOTE");
            case State::between:
                return keyword_line(line.bytes, "NOTE");
            default:
                return false;
        }
    }

    void extend_text(const Line& line) {
        CueSpan& cue = reading_.cues.back();
        if (!has_text_) {
            cue.begin = line.begin;
            has_text_ = true;
        }
        cue.end = line.begin + line.bytes.size();
    }

    // The block that `first_line_` begins holds no cue (no timings on its
    // first two lines): a comment, a style or region block, or a skipped one.
    void classify_block() {
        std::string_view first = first_line_.bytes;
        if (keyword_line(first, "NOTE")) {
            state_ = State::comment;
            return;
        }
        if (!keyword_alone(first, "STYLE") && !keyword_alone(first, "REGION")) {
            reading_.notes.push_back(line_message(first_line_.number, "skipped a block that is no cue"));
        }
        state_ = State::skipped;
    }

    void end_block() {
        if (state_ == State::first_line) {
            classify_block();
        }
        state_ = State::between;
    }

    CueReading& reading_;
    State state_ = State::between;
    Line first_line_;
    bool has_text_ = false;
};

}  // namespace

CueReading read_webvtt_cues(std::string_view text, CuePolicy) {
    size_t offset = starts_with_byte_order_mark(text) ? kUtf8ByteOrderMark.size() : 0;
    CueReading reading;
    reading.cues.reserve(cue_room(text));
    WebVttReader reader(reading);
    LineScanner lines(text.substr(offset));
    Line line;
    std::string_view bytes, line_end;
    bool header = false;
    while (lines.next(bytes, line_end)) {
        line.number += 1;
        line.bytes = bytes;
        line.begin = offset;
        offset += bytes.size() + line_end.size();
        line.next = offset;
        if (line.number == 1) {
            header = keyword_line(bytes, "WEBVTT");
            if (header) {
                reader.header();
                continue;
            }
            reading.notes.push_back(line_message(1, "no WEBVTT header"));
        }
        reader.line(line);
    }
    reader.finish();
    if (!header && reading.cues.empty()) {
        throw reading_error("no WEBVTT header and no cue: not a WebVTT file", 1, 0);
    }
    reading.is_subtitle = !reading.cues.empty();
    return reading;
}
