// Engine-internal functions: the dispatch helpers and the four format paths.
#pragma once

#include <cstddef>
#include <string>

// Whether `fullString` ends with `ending`, byte for byte.
bool endsWith(const std::string& fullString, const std::string& ending);

// "[Vernified] " + subfile, with everything from the last full stop on
// replaced by `extension` (".srt", ".ass" or ".json").
std::string resultName(const std::string& subfile, const std::string& extension);

// SubRip overwrite and modify modes. Failures to read the input or to create
// the scratch copy or the result are reported on std::cerr and give "";
// exceptions from the word file and the replacement rule pass on. The modify
// mode throws std::invalid_argument when the input, or a rewritten cue text,
// is not valid UTF-8; the overwrite mode keeps whatever bytes it reads.
std::string srtSubtitles(const std::string& subfile, const std::string& replacementFile);
std::string modifySrt(const std::string& subfile, const std::string& replacementFile);

// ASS overwrite mode: input and output failures on std::cerr with "";
// exceptions from the word file and the replacement rule pass on.
std::string assSubtitles(const std::string& subfile, const std::string& replacementFile);

// ASS modify mode: every std::exception is printed on std::cout and gives "",
// among them an input or a rewritten event text that is not valid UTF-8.
std::string modifyAss(const std::string& subfile, const std::string& replacementFile);

// Where the text field of a dialogue line (after "Dialogue:") begins, given the
// events format (after "Format:"); std::string::npos when it cannot tell.
size_t find_nth(const std::string& master, const std::string& word);
