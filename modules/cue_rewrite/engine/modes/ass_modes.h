// The ASS overwrite and modify modes.
#pragma once

#include <string>

#include "formats/ass/ass_events.h"  // find_nth

// ASS overwrite mode: input and output failures on std::cerr with "";
// exceptions from the word file and the replacement rule pass on.
std::string assSubtitles(const std::string& subfile, const std::string& replacementFile);

// ASS modify mode: every std::exception is printed on std::cout and gives "",
// among them an input or a rewritten event text that is not valid UTF-8.
std::string modifyAss(const std::string& subfile, const std::string& replacementFile);
