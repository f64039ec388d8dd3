// The replacement word file: a JSON object of search pattern -> replacement.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// Search pattern -> replacement format, applied in ascending byte order of keys.
using WordMap = std::map<std::string, std::string>;

// Search pattern -> replacement format pairs, applied in the order given.
using WordList = std::vector<std::pair<std::string, std::string>>;

// Reads the JSON object in `filename`, each value as replacement_text gives it
// (numbers written as reals by their "%.17g" text). Throws std::runtime_error "Failed to open
// replacement words file" when it is not a readable regular file; jsoncpp's
// exceptions pass on (among them its nesting limit of 1000 levels).
WordMap loadReplacementWords(const std::string& filename);
