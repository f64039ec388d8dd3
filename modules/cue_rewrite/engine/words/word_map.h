// The words: search pattern -> replacement, as a words file or a mapping
// gives them.
#pragma once

#include <map>
#include <string>

// Search pattern -> replacement format, applied in ascending byte order of keys.
using WordMap = std::map<std::string, std::string>;
