// The word-variant lookup over a three-level dictionary.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// Three-level word-variant dictionary: category -> entry -> list name -> strings.
using InnerMostMap = std::unordered_map<std::string, std::vector<std::string>>;
using InnerMap = std::unordered_map<std::string, InnerMostMap>;
using OuterMap = std::unordered_map<std::string, InnerMap>;

// The entry of category "honorifics" whose list `search_array` holds
// `target_string`, or "" when there is none.
std::string find_key_by_string(const OuterMap& dictionary, const std::string& target_string,
                               const std::string& search_array);
