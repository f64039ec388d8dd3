// The SubRip paths: overwrite mode (a rewritten .srt) and modify mode (a JSON
// document of rewritten texts by cue number). Files, the scratch copy and
// messages are handled here; the result is made by the in-memory core.
#include "modes/srt_modes.h"

#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "core/mode_rewrite.h"
#include "files/blank_trim.h"
#include "files/whole_file.h"
#include "matching/replacement_words.h"
#include "result_name.h"
#include "text/text_encoding.h"
#include "text/utf8_check.h"

namespace {

// Writes the finished result, or reports why not and gives "".
std::string deliver_result(const std::string& name, const std::string& bytes) {
    if (!write_whole_file(name, bytes)) {
        std::cerr << "Could not open the output file: " << name << std::endl;
        return "";
    }
    return name;
}

// What both modes start from: the input read once and its scratch copy, which
// holds the input's trimmed part (what is parsed).
struct SubRipInput {
    std::string content;  // UTF-8 once decoded from another marked encoding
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
    input.scratch.adopt(write_scratch_copy(trim_blank_edges(input.content)));
    return !input.scratch.path().empty();
}

// The input's text handed to the in-memory core; the scratch copy stays.
ModeInput mode_input(const std::string& subfile, SubRipInput& input) {
    ModeInput made;
    made.text = std::move(input.content);
    made.encoding = input.encoding;
    made.source = subfile;
    return made;
}

}  // namespace

std::string srtSubtitles(const std::string& subfile, const std::string& replacementFile) {
    SubRipInput input;
    if (!open_subrip_input(subfile, false, input)) {
        return "";
    }
    std::string name = result_name(subfile, ".srt");
    CompiledRule rule = load_modes_rule(replacementFile);
    // The whole result is made before the file is touched, so an exception
    // leaves any existing file at `name` as it was.
    std::string result =
        rewrite_in_mode(mode_input(subfile, input), SubtitleFormat::subrip, FileMode::overwrite, rule, std::cout);
    return deliver_result(name, result);
}

std::string modifySrt(const std::string& subfile, const std::string& replacementFile) {
    SubRipInput input;
    if (!open_subrip_input(subfile, true, input)) {
        return "";
    }
    std::string name = result_name(subfile, ".json");
    CompiledRule rule = load_modes_rule(replacementFile);
    std::string result =
        rewrite_in_mode(mode_input(subfile, input), SubtitleFormat::subrip, FileMode::modify, rule, std::cout);
    return deliver_result(name, result);
}
