// A dump of the three-level dictionary on standard output, for debugging. The
// Python modules do not call it.
#include "classic/print_map.h"

#include <iostream>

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
