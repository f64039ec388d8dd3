// The word-variant lookup over the three-level dictionary.
#include "lookup.h"

#include <algorithm>
#include <iostream>

std::string find_key_by_string(const OuterMap& dictionary, const std::string& target_string,
                               const std::string& search_array) {
    auto category = dictionary.find("honorifics");
    if (category == dictionary.end()) {
        return "";
    }
    // The map has no defined order, so when several entries hold the string, which one is returned
    // is unspecified.
    for (const auto& [entryName, lists] : category->second) {
        auto list = lists.find(search_array);
        if (list == lists.end()) {
            continue;
        }
        // Strings are compared whole and byte for byte, so a difference in case is no match.
        if (std::find(list->second.begin(), list->second.end(), target_string) != list->second.end()) {
            return entryName;
        }
    }
    return "";
}
