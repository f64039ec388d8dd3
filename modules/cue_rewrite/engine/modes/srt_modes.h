// The SubRip overwrite and modify modes.
#pragma once

#include <string>

// SubRip overwrite and modify modes. Failures to read the input or to create
// the scratch copy or the result are reported on std::cerr and give "";
// exceptions from the word file and the replacement rule pass on. The modify
// mode throws std::invalid_argument when the input, or a rewritten cue text,
// is not valid UTF-8; the overwrite mode keeps whatever bytes it reads.
std::string srtSubtitles(const std::string& subfile, const std::string& replacementFile);
std::string modifySrt(const std::string& subfile, const std::string& replacementFile);
