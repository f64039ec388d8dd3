// The two entry points, which pick the format path by the file's ending.
#include "cue_rewrite.h"

#include <stdexcept>

#include "matching/std_regex/large_stack.h"
#include "modes/ass_modes.h"
#include "modes/srt_modes.h"
#include "result_name.h"

namespace {

using FormatPath = std::string (*)(const std::string&, const std::string&);

// Runs the format path with the stack the regular-expression matcher needs.
std::string run_format_path(FormatPath path, const std::string& subfile, const std::string& replacementFile) {
    // The file system would cut a path at a zero byte: another file than the
    // one named (and returned) would be read or written.
    if (subfile.find('\0') != std::string::npos || replacementFile.find('\0') != std::string::npos) {
        throw std::invalid_argument("embedded null byte");
    }
    std::string result;
    run_with_large_stack([&] { result = path(subfile, replacementFile); });
    return result;
}

// Picks the path for the file's ending: ".ass" or ".srt"; "" for any other.
std::string dispatch(FormatPath ass_path, FormatPath srt_path, const std::string& subfile,
                     const std::string& replacementFile) {
    if (endsWith(subfile, ".ass")) {
        return run_format_path(ass_path, subfile, replacementFile);
    }
    if (endsWith(subfile, ".srt")) {
        return run_format_path(srt_path, subfile, replacementFile);
    }
    return "";
}

}  // namespace

std::string cueRewrite(const std::string& subfile, const std::string& replacementFile) {
    return dispatch(modifyAss, modifySrt, subfile, replacementFile);
}

std::string overwriteSubs(const std::string& subfile, const std::string& replacementFile) {
    return dispatch(assSubtitles, srtSubtitles, subfile, replacementFile);
}
