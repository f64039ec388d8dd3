// Loading the replacement word file.
#include "word_file.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <json/json.h>

WordMap loadReplacementWords(const std::string& filename)
{
    std::ifstream file(filename);
    // A directory opens as a stream but holds no document.
    std::error_code ignored;
    if (file.fail() || std::filesystem::is_directory(filename, ignored)) {
        throw std::runtime_error("Failed to open replacement words file");
    }
    Json::Value root;
    file >> root;

    WordMap words;
    for (const std::string& name : root.getMemberNames()) {
        words[name] = root[name].asString();
    }
    return words;
}
