// The words: search pattern -> replacement, as a words file or a mapping
// gives them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// Search pattern -> replacement format, applied in ascending byte order of keys.
using WordMap = std::map<std::string, std::string>;

// Search pattern -> replacement format pairs, applied in the order given.
using WordList = std::vector<std::pair<std::string, std::string>>;
