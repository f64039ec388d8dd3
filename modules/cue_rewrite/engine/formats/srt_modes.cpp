// The SubRip paths: overwrite mode (a rewritten .srt) and modify mode (a JSON
// document of rewritten texts by cue number).
#include "formats/srt_modes.h"

#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "files/blank_trim.h"
#include "files/whole_file.h"
#include "formats/json_result.h"
#include "formats/subrip_text.h"
#include "matching/replacement_words.h"
#include "result_name.h"
#include "text/text_encoding.h"
#include "text/utf8_check.h"

namespace {

const char* const kByteOrderMark = "\xEF\xBB\xBF";

// Writes the finished result, or reports why not and gives "".
std::string deliver_result(const std::string& name, const std::string& bytes) {
    if (!write_whole_file(name, bytes)) {
        std::cerr << "Could not open the output file: " << name << std::endl;
        return "";
    }
    return name;
}

// What both modes start from: the input read once, its trimmed part (what the
// scratch copy holds and what is parsed), and the scratch copy itself.
struct SubRipInput {
    std::string content;  // UTF-8 once decoded from another marked encoding
    std::string_view trimmed;
    ScratchFileGuard scratch;
    TextEncoding encoding = TextEncoding::utf8;  // of the file as given
};

// Reads the input, decodes it when its mark names UTF-16 or UTF-32, and writes
// its scratch copy. Checks run on the file as given, so that offsets in errors
// are those of the file: a file without such a mark must hold no zero byte,
// and for the modify mode must be UTF-8. False after reporting when the input
// or the copy fails; throws std::invalid_argument for a refused input.
bool open_subrip_input(const std::string& subfile, bool require_utf8, SubRipInput& input) {
    if (read_whole_file(subfile, input.content) != ReadOutcome::ok) {
        std::cerr << "Error opening input file." << std::endl;
        return false;
    }
    input.encoding = marked_encoding(input.content);
    if (input.encoding != TextEncoding::utf8) {
        input.content = decode_to_utf8(input.content, input.encoding, subfile);
    } else {
        refuse_zero_bytes(subfile, input.content);
        if (require_utf8) {
            require_utf8_subtitle(subfile, input.content);
        }
    }
    input.trimmed = trim_blank_edges(input.content);
    input.scratch.adopt(write_scratch_copy(input.trimmed));
    return !input.scratch.path().empty();
}

}  // namespace

std::string srtSubtitles(const std::string& subfile, const std::string& replacementFile) {
    SubRipInput input;
    if (!open_subrip_input(subfile, false, input)) {
        return "";
    }
    const std::string_view trimmed = input.trimmed;
    std::string name = result_name(subfile, ".srt");
    CompiledRule rule = load_modes_rule(replacementFile);

    // The whole result is built before the file is touched, so an exception
    // leaves any existing file at `name` as it was. Sized like the input, with
    // room for rewrites that lengthen the texts a little: growing by doubling
    // would hold the old and the new buffer at once.
    std::string result = starts_with_byte_order_mark(trimmed) ? kByteOrderMark : "";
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
        if (input.encoding != TextEncoding::utf8) {
            // Only UTF-8 can be written back in the input's encoding.
            require_utf8_cue_text(subfile, std::to_string(subNo), text);
        }
        result += text;
    });
    if (input.encoding != TextEncoding::utf8) {
        result = encode_from_utf8(result, input.encoding);
    }
    return deliver_result(name, result);
}

std::string modifySrt(const std::string& subfile, const std::string& replacementFile) {
    SubRipInput input;
    if (!open_subrip_input(subfile, true, input)) {
        return "";
    }
    std::string name = result_name(subfile, ".json");
    CompiledRule rule = load_modes_rule(replacementFile);

    // A repeated number keeps the later text; no cue gives null.
    TextMembers members;
    parse_subrip_text(input.trimmed, [&](int subNo, std::string_view, std::string_view, std::string& text) {
        std::string number = std::to_string(subNo);
        text = rule.apply(std::move(text));
        // A key can cut a multi-byte character, a value can hold stray bytes.
        require_utf8_cue_text(subfile, number, text);
        members.emplace_back(std::move(number), text);
    });
    std::string().swap(input.content);  // its memory serves the rendered document
    return deliver_result(name, render_text_members(members));
}
