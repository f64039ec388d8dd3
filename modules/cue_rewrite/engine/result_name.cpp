// Naming results after their input, and telling formats by their ending.
#include "result_name.h"

bool endsWith(const std::string& fullString, const std::string& ending) {
    // The unsigned subtraction below would wrap around for an ending longer than the string.
    if (fullString.size() < ending.size()) {
        return false;
    }
    return fullString.compare(fullString.size() - ending.size(), ending.size(), ending) == 0;
}

std::string result_name(const std::string& subfile, const std::string& extension) {
    std::string name = "[Vernified] " + subfile;
    // Only the last ending goes: "talk.en.srt" with ".json" gives "[Vernified] talk.en.json".
    size_t last_dot = name.rfind('.');
    if (last_dot != std::string::npos) {
        name.replace(last_dot, std::string::npos, extension);
    }
    return name;
}
