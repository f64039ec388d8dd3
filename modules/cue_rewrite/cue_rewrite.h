// Public interface of the subtitle rewriting engine. Knows nothing of Python.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// Modify mode: writes "[Vernified] <subfile>" with a ".json" extension, mapping
// each cue to its rewritten text. Returns the result name, or "" for no result.
std::string cueRewrite(const std::string& subfile, const std::string& replacementFile);

// Overwrite mode: writes "[Vernified] <subfile>", a subtitle file of the input's
// format with every cue text rewritten. Returns the result name, or "".
std::string overwriteSubs(const std::string& subfile, const std::string& replacementFile);

// Three-level word-variant dictionary: category -> entry -> list name -> strings.
using InnerMostMap = std::unordered_map<std::string, std::vector<std::string>>;
using InnerMap = std::unordered_map<std::string, InnerMostMap>;
using OuterMap = std::unordered_map<std::string, InnerMap>;

// The entry of category "honorifics" whose list `search_array` holds
// `target_string`, or "" when there is none.
std::string find_key_by_string(const OuterMap& dictionary, const std::string& target_string,
                               const std::string& search_array);

// Writes the whole dictionary to std::cout, for diagnosis.
void printMap(const OuterMap& cpp_dict);
