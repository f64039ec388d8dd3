// Splitting a line into fields, as std::getline reads them.
#include "formats/split.h"

// Each search resumes just past the last delimiter, so "a,,b," gives "a", "" and "b", added after
// whatever `elems` already held.
std::vector<std::string>& split(const std::string& s, char delim, std::vector<std::string>& elems) {
    size_t start = 0;
    while (start < s.size()) {
        size_t found = s.find(delim, start);
        if (found == std::string::npos) {
            elems.push_back(s.substr(start));
            break;
        }
        elems.push_back(s.substr(start, found - start));
        start = found + 1;
    }
    return elems;
}
