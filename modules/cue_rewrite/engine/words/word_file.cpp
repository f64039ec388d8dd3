// Loading the replacement word file.
#include "words/word_map.h"

#include <sstream>
#include <stdexcept>

#include <json/json.h>

#include "words/replacement_text.h"
#include "files/whole_file.h"

WordMap loadReplacementWords(const std::string& filename) {
    // Read like any input: a directory, a FIFO or a device is no words file,
    // and opening a FIFO must not wait for a writer.
    std::string content;
    if (read_whole_file(filename, content) != ReadOutcome::ok) {
        throw std::runtime_error("Failed to open replacement words file");
    }
    std::istringstream stream(std::move(content));
    Json::Value root;
    stream >> root;

    WordMap words;
    for (const std::string& name : root.getMemberNames()) {
        words[name] = replacement_text(root[name]);
    }
    return words;
}
