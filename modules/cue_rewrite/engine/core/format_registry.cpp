// The table of subtitle formats.
#include <stdexcept>
#include <string>

#include "formats/ass/ass_spans.h"
#include "formats/subrip/subrip_spans.h"
#include "formats/webvtt/webvtt_cues.h"
#include "subtitle_rewrite.h"

const std::vector<FormatEntry>& subtitle_formats() {
    static const std::vector<FormatEntry> formats = {
        {SubtitleFormat::subrip, "srt", read_subrip_spans, Markup::subrip},
        {SubtitleFormat::ass, "ass", read_ass_spans, Markup::ass},
        {SubtitleFormat::webvtt, "vtt", read_webvtt_cues, Markup::webvtt},
    };
    return formats;
}

const FormatEntry& format_entry(SubtitleFormat format) {
    for (const FormatEntry& entry : subtitle_formats()) {
        if (entry.format == format) {
            return entry;
        }
    }
    throw std::invalid_argument("unknown subtitle format");
}

std::string known_format_names() {
    std::string names;
    for (const FormatEntry& entry : subtitle_formats()) {
        names += names.empty() ? "'" : ", '";
        names += entry.name;
        names += "'";
    }
    return names;
}

namespace {

const FormatEntry& entry_named(std::string_view name, const char* what) {
    for (const FormatEntry& entry : subtitle_formats()) {
        if (name == entry.name) {
            return entry;
        }
    }
    throw std::invalid_argument("unknown " + std::string(what) + " '" + std::string(name) +
                                "' (known: " + known_format_names() + ")");
}

}  // namespace

SubtitleFormat format_named(std::string_view name) { return entry_named(name, "subtitle kind").format; }

Markup markup_named(std::string_view name) { return entry_named(name, "markup").markup; }
