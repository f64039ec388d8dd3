// Reading words files, and word lists given in memory.
#include "words/word_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <json/reader.h>
#include <json/value.h>

#include "files/whole_file.h"
#include "words/words_error.h"

namespace {

std::string system_reason(int error) { return std::system_category().message(error); }

// Why the file at `path` could not be read, asked again of the file system.
std::string unreadable_reason(const std::string& path, ReadOutcome outcome) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return system_reason(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return system_reason(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file";
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return system_reason(errno);
    }
    ::close(fd);
    return outcome == ReadOutcome::read_error ? "read error" : "cannot be opened";
}

// "line L, column C: reason" from the reader's first reported error
// ("* Line L, Column C\n  reason\n..."); the report as it is otherwise.
std::string first_parse_error(const std::string& report) {
    const std::string marker = "* Line ";
    const size_t first_end = report.find('\n');
    const size_t second_end = first_end == std::string::npos ? first_end : report.find('\n', first_end + 1);
    if (report.compare(0, marker.size(), marker) != 0 || second_end == std::string::npos) {
        std::string whole = report;
        whole.erase(whole.find_last_not_of(" \n") + 1);
        return whole;
    }
    std::string place = report.substr(2, first_end - 2);  // "Line L, Column C"
    place[0] = 'l';
    const size_t column = place.find("Column");
    if (column != std::string::npos) {
        place[column] = 'c';
    }
    std::string reason = report.substr(first_end + 1, second_end - first_end - 1);
    reason.erase(0, reason.find_first_not_of(' '));
    return place + ": " + reason;
}

const char* kind_of(const Json::Value& value) {
    switch (value.type()) {
        case Json::arrayValue:
            return "an array";
        case Json::objectValue:
            return "an object";
        case Json::stringValue:
            return "a string";
        case Json::booleanValue:
            return "a boolean";
        default:
            return "a number";
    }
}

Json::Value parse_document(const std::string& content, const std::string& source, WordsPolicy policy) {
    // The settings of jsoncpp's stream extraction, which the lenient policy
    // stands for: its failures are those of `stream >> root`.
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string report;
    bool parsed = false;
    try {
        parsed = reader->parse(content.data(), content.data() + content.size(), &root, &report);
    } catch (const std::exception& error) {  // its nesting limit throws
        if (policy == WordsPolicy::lenient) {
            throw;
        }
        throw WordsError(source, error.what());
    }
    if (!parsed) {
        if (policy == WordsPolicy::lenient) {
            throw Json::RuntimeError(report);
        }
        throw WordsError(source, first_parse_error(report));
    }
    return root;
}

}  // namespace

std::string words_file_source(const std::string& path) { return "words file " + path; }

WordMap read_words_file(const std::string& path, WordsPolicy policy) {
    const bool lenient = policy == WordsPolicy::lenient;
    const std::string source = words_file_source(path);
    if (!lenient && path.find('\0') != std::string::npos) {
        throw WordsError(source, "embedded null byte");
    }
    // Read like any input: a directory, a FIFO or a device is no words file,
    // and opening a FIFO must not wait for a writer.
    std::string content;
    ReadOutcome outcome = read_whole_file(path, content);
    if (outcome != ReadOutcome::ok) {
        if (lenient) {
            throw std::runtime_error("Failed to open replacement words file");
        }
        throw WordsError(source, unreadable_reason(path, outcome));
    }
    const Json::Value root = parse_document(content, source, policy);
    if (!lenient && !root.isNull() && !root.isObject()) {
        throw WordsError(source, std::string("the top-level value is ") + kind_of(root) + ", not an object");
    }
    // Lenient: jsoncpp refuses a top-level value that is neither an object
    // nor null here, and a member value that is an array or an object in
    // replacement_text.
    std::vector<std::string> names = root.getMemberNames();
    std::sort(names.begin(), names.end());  // application order, so positions are indices
    WordMap words;
    for (size_t index = 0; index < names.size(); ++index) {
        const Json::Value& value = root[names[index]];
        if (!lenient && (value.isArray() || value.isObject())) {
            throw WordsError(source,
                             std::string("the value is ") + kind_of(value) + ", not a string, number, boolean or null",
                             names[index], index);
        }
        words.emplace_hint(words.end(), names[index], replacement_text(value));
    }
    return words;
}

WordMap words_from_values(const std::vector<std::pair<std::string, WordValue>>& values, const std::string& source) {
    std::map<std::string, const WordValue*> ordered;
    for (const auto& [pattern, value] : values) {
        ordered[pattern] = &value;
    }
    WordMap words;
    size_t index = 0;
    for (const auto& [pattern, value] : ordered) {
        try {
            words.emplace_hint(words.end(), pattern, replacement_text(*value));
        } catch (const std::domain_error& error) {
            throw WordsError(source, error.what(), pattern, index);
        }
        ++index;
    }
    return words;
}
