// Loading the replacement word file and applying its entries to a text.
#include "replacement_words.h"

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

std::string applyReplacementWords(std::string text, const WordMap& words)
{
    return ReplacementRule(words).apply(std::move(text));
}

ReplacementRule::ReplacementRule(const WordMap& words)
{
    entries_.reserve(words.size());
    for (const auto& [pattern, format] : words) {
        entries_.push_back(Entry{pattern, format, nullptr});
    }
}

std::string ReplacementRule::apply(std::string text)
{
    for (Entry& entry : entries_) {
        if (!entry.compiled) {
            entry.compiled = std::make_unique<std::regex>(entry.pattern, std::regex_constants::icase);
        }
        text = std::regex_replace(text, *entry.compiled, entry.format);
    }
    return text;
}
