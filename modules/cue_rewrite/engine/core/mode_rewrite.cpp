// The file modes' results, for SubRip and ASS, made in memory.
#include "core/mode_rewrite.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/blank_trim.h"
#include "formats/ass/ass_events.h"
#include "formats/json_result.h"
#include "formats/subrip/subrip_text.h"
#include "text/text_encoding.h"
#include "text/utf8_check.h"

namespace {

// Every cue renumbered as read, its text joined by blanks, cues separated by
// an empty line; no line end after the last. Built whole before the caller
// writes anything, sized like the input with room for rewrites that lengthen
// the texts a little: growing by doubling would hold two buffers at once.
std::string overwrite_subrip(const ModeInput& input, CompiledRule& rule) {
    const std::string_view trimmed = trim_blank_edges(input.text);
    const bool encode_back = input.encoding != TextEncoding::utf8;
    std::string result(starts_with_byte_order_mark(trimmed) ? kUtf8ByteOrderMark : "");
    result.reserve(trimmed.size() + trimmed.size() / 16 + 16);
    bool first_cue = true;
    parse_subrip_text(trimmed, [&](int subNo, std::string_view start, std::string_view end, std::string& text) {
        if (!first_cue) {
            result += "\n\n";
        }
        first_cue = false;
        result += std::to_string(subNo);
        result += '\n';
        result.append(start).append(" --> ").append(end) += '\n';
        text = rule.apply(std::move(text));  // the parser's buffer comes back for the next cue
        if (encode_back) {
            // Only UTF-8 can be written back in the input's encoding.
            require_utf8_cue_text(input.source, std::to_string(subNo), text);
        }
        result += text;
    });
    return encode_back ? encode_from_utf8(result, input.encoding) : result;
}

// The rewritten texts by cue number; a repeated number keeps the later text.
std::string modify_subrip(ModeInput input, CompiledRule& rule) {
    TextMembers members;
    parse_subrip_text(trim_blank_edges(input.text),
                      [&](int subNo, std::string_view, std::string_view, std::string& text) {
                          std::string number = std::to_string(subNo);
                          text = rule.apply(std::move(text));
                          // A key can cut a multi-byte character, a value can hold stray bytes.
                          require_utf8_cue_text(input.source, number, text);
                          members.emplace_back(std::move(number), text);
                      });
    std::string().swap(input.text);  // its memory serves the rendered document
    return render_text_members(members);
}

std::string overwrite_ass(const ModeInput& input, CompiledRule& rule, std::ostream& messages) {
    const bool encode_back = input.encoding != TextEncoding::utf8;
    std::string rewritten = rewrite_events(input.text, rule, input.source, encode_back, messages);
    return encode_back ? encode_from_utf8(rewritten, input.encoding) : rewritten;
}

// The rewritten event texts by position.
std::string modify_ass(ModeInput input, CompiledRule& rule) {
    TextMembers texts;
    texts.reserve(input.events.size());
    for (size_t i = 0; i < input.events.size(); ++i) {
        std::string rewritten = rule.apply(std::move(input.events[i]));
        std::string position = std::to_string(i + 1);
        // A key can cut a multi-byte character, a value can hold stray bytes.
        require_utf8_cue_text(input.source, position, rewritten);
        texts.emplace_back(std::move(position), std::move(rewritten));
    }
    std::vector<std::string>().swap(input.events);
    return render_text_members(texts);
}

}  // namespace

std::string rewrite_in_mode(ModeInput input, SubtitleFormat format, FileMode mode, CompiledRule& rule,
                            std::ostream& messages) {
    if (format == SubtitleFormat::subrip) {
        return mode == FileMode::overwrite ? overwrite_subrip(input, rule) : modify_subrip(std::move(input), rule);
    }
    if (format == SubtitleFormat::ass) {
        return mode == FileMode::overwrite ? overwrite_ass(input, rule, messages) : modify_ass(std::move(input), rule);
    }
    throw std::invalid_argument("no file-mode result for format '" + std::string(format_entry(format).name) +
                                "' in this mode");
}
