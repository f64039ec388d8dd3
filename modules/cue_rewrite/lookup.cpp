// The word-variant lookup over the three-level dictionary, and its dump.
#include <algorithm>
#include <iostream>

#include "cue_rewrite.h"

// Searches only the "honorifics" category, where search_array names the list to look in within
// each entry. The result is the name of the first entry, in the map's iteration order, whose list
// holds target_string; an empty string means no match or no such category.
std::string find_key_by_string(const OuterMap& dictionary, const std::string& target_string,
                               const std::string& search_array) {
    auto category = dictionary.find("honorifics");
    if (category == dictionary.end()) {
        return "";
    }
    for (const auto& [entryName, lists] : category->second) {
        auto list = lists.find(search_array);
        // Entries need not have the list; one without it is passed over and the search goes on.
        if (list == lists.end()) {
            continue;
        }
        if (std::find(list->second.begin(), list->second.end(), target_string) != list->second.end()) {
            return entryName;
        }
    }
    return "";
}

// Each level is indented two blanks deeper than the one around it, and an empty list still prints
// its "Values:" line.
void printMap(const OuterMap& cpp_dict) {
    for (const auto& [category, entries] : cpp_dict) {
        std::cout << "Outer Key: " << category << std::endl;
        for (const auto& [entry, lists] : entries) {
            std::cout << "  Inner Key: " << entry << std::endl;
            for (const auto& [listName, strings] : lists) {
                std::cout << "    Inner Most Key: " << listName << std::endl;
                std::cout << "      Values: ";
                for (const std::string& value : strings) {
                    std::cout << value << " ";
                }
                std::cout << std::endl;
            }
        }
    }
}
