// Reading words files, and word lists given in memory.
#include "words/word_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <json/reader.h>
#include <json/value.h>

#include "files/whole_file.h"
#include "words/json_extensions.h"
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

// The reader's verdict on `content`: false with its report when it fails.
// Its nesting limit throws: as it is for the lenient policy, as WordsError
// otherwise.
bool parse_with(const Json::CharReaderBuilder& builder, const std::string& content, const std::string& source,
                WordsPolicy policy, Json::Value& root, std::string& report) {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(content.data(), content.data() + content.size(), &root, &report);
    } catch (const std::exception& error) {
        if (policy == WordsPolicy::lenient) {
            throw;
        }
        throw WordsError(source, error.what());
    }
}

Json::Value parse_document(const std::string& content, const std::string& source, WordsPolicy policy) {
    // The settings of jsoncpp's stream extraction, which the lenient policy
    // stands for: its failures are those of `stream >> root`.
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string report;
    if (!parse_with(builder, content, source, policy, root, report)) {
        if (policy == WordsPolicy::lenient) {
            throw Json::RuntimeError(report);
        }
        throw WordsError(source, first_parse_error(report));
    }
    return root;
}

// The file's bytes. Read like any input: a directory, a FIFO or a device is
// no words file, and opening a FIFO must not wait for a writer.
std::string read_content(const std::string& path, const std::string& source, WordsPolicy policy) {
    const bool lenient = policy == WordsPolicy::lenient;
    if (!lenient && path.find('\0') != std::string::npos) {
        throw WordsError(source, "embedded null byte");
    }
    std::string content;
    ReadOutcome outcome = read_whole_file(path, content);
    if (outcome != ReadOutcome::ok) {
        if (lenient) {
            throw std::runtime_error("Failed to open replacement words file");
        }
        throw WordsError(source, unreadable_reason(path, outcome));
    }
    return content;
}

// `names` (in byte order) in the order in which the file gives them. Each
// member's place is looked up once: a lookup per comparison made a large
// file's load several times slower.
std::vector<std::string> in_file_order(const Json::Value& root, std::vector<std::string> names) {
    std::vector<std::pair<ptrdiff_t, size_t>> starts;  // (offset in the file, index in `names`)
    starts.reserve(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        starts.emplace_back(root[names[k]].getOffsetStart(), k);
    }
    std::stable_sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ordered;
    ordered.reserve(names.size());
    for (const auto& start : starts) {
        ordered.push_back(std::move(names[start.second]));
    }
    return ordered;
}

// The member names of a top-level object in application order, each value
// checked.
std::vector<std::string> member_names(const Json::Value& root, const std::string& source, KeyOrder order) {
    if (root.isNull()) {
        return {};
    }
    if (!root.isObject()) {
        throw WordsError(source, std::string("the top-level value is ") + kind_of(root) + ", not an object");
    }
    std::vector<std::string> names = root.getMemberNames();
    std::sort(names.begin(), names.end());
    if (order == KeyOrder::file) {
        names = in_file_order(root, std::move(names));
    }
    for (size_t index = 0; index < names.size(); ++index) {
        const Json::Value& value = root[names[index]];
        if (value.isArray() || value.isObject()) {
            throw WordsError(source,
                             std::string("the value is ") + kind_of(value) + ", not a string, number, boolean or null",
                             names[index], index);
        }
    }
    return names;
}

size_t position_of(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

const char* const kDuplicateKey = "Duplicate key: '";
const char* const kEmptyKey = "the key is empty: it matches between every two characters";
const char* const kRepeatedKey = "the key is given twice";
const char* const kZeroByte = "the value holds a zero byte (\\u0000), which no subtitle text holds";

// `text`, the replacement of key `index`, refused when it holds a zero byte.
std::string without_zero_byte(std::string text, const std::string& source, const std::string& key, size_t index) {
    if (text.find('\0') != std::string::npos) {
        throw WordsError(source, kZeroByte, key, index);
    }
    return text;
}

// A member value's replacement: an integer as the file writes it, whatever
// its size (the reader keeps only a real for one beyond 64 bits).
std::string member_text(const Json::Value& value, const std::string& content) {
    if (value.type() == Json::realValue && value.getOffsetStart() >= 0 &&
        value.getOffsetLimit() > value.getOffsetStart()) {
        const size_t start = static_cast<size_t>(value.getOffsetStart());
        const std::string written = content.substr(start, static_cast<size_t>(value.getOffsetLimit()) - start);
        const size_t digits = written[0] == '-' ? 1 : 0;
        if (written.size() > digits && written.find_first_not_of("0123456789", digits) == std::string::npos) {
            return written;
        }
    }
    return replacement_text(value);
}

// The key of the reader's duplicate-key report among `names` (the longest
// that fits, since a key may hold quotes and line breaks), or none.
std::optional<std::string> reported_duplicate(const std::string& report, const std::vector<std::string>& names) {
    const size_t first_end = report.find('\n');
    const size_t start = report.find(kDuplicateKey);
    if (first_end == std::string::npos || start != first_end + 3) {
        return std::nullopt;
    }
    const size_t key_start = start + std::char_traits<char>::length(kDuplicateKey);
    std::optional<std::string> found;
    for (const std::string& name : names) {
        if (report.compare(key_start, name.size() + 2, name + "'\n") == 0 && (!found || name.size() > found->size())) {
            found = name;
        }
    }
    return found;
}

// Throws for text after the top-level value and for a key given twice.
void reject_extra_and_repeats(const std::string& content, const std::string& source,
                              const std::vector<std::string>& names) {
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    Json::Value root;
    std::string report;
    if (parse_with(builder, content, source, WordsPolicy::diagnosing, root, report)) {
        return;
    }
    const std::optional<std::string> repeated = reported_duplicate(report, names);
    if (repeated) {
        throw WordsError(source, kRepeatedKey, *repeated, position_of(names, *repeated));
    }
    std::string reason = first_parse_error(report);
    const std::string extra = "Extra non-whitespace after JSON value.";
    if (reason.size() > extra.size() && reason.compare(reason.size() - extra.size(), extra.size(), extra) == 0) {
        reason.replace(reason.size() - extra.size(), extra.size(), "text after the top-level object");
    }
    throw WordsError(source, reason);
}

// The diagnosing reading: the document checked as a whole.
WordList checked_words(const std::string& path, KeyOrder order) {
    const std::string source = words_file_source(path);
    const std::string content = read_content(path, source, WordsPolicy::diagnosing);
    const Json::Value root = parse_document(content, source, WordsPolicy::diagnosing);
    const std::vector<std::string> names = member_names(root, source, order);
    reject_extra_and_repeats(content, source, names);
    if (const std::optional<std::string> extension = first_json_extension(content)) {
        throw WordsError(source, *extension);
    }
    const size_t empty = position_of(names, "");
    if (empty < names.size()) {
        throw WordsError(source, kEmptyKey, "", empty);
    }
    WordList words;
    words.reserve(names.size());
    for (size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        words.emplace_back(name, without_zero_byte(member_text(root[name], content), source, name, index));
    }
    return words;
}

// The lenient reading: what `stream >> root` takes, as the rewriting modes
// always read it.
WordMap lenient_words(const std::string& path) {
    const std::string source = words_file_source(path);
    const Json::Value root =
        parse_document(read_content(path, source, WordsPolicy::lenient), source, WordsPolicy::lenient);
    // jsoncpp refuses a top-level value that is neither an object nor null
    // here, and a member value that is an array or an object in
    // replacement_text.
    std::vector<std::string> names = root.getMemberNames();
    std::sort(names.begin(), names.end());
    WordMap words;
    for (const std::string& name : names) {
        words.emplace_hint(words.end(), name, replacement_text(root[name]));
    }
    return words;
}

}  // namespace

std::string words_file_source(const std::string& path) { return "words file " + path; }

WordMap read_words_file(const std::string& path, WordsPolicy policy) {
    if (policy == WordsPolicy::lenient) {
        return lenient_words(path);
    }
    WordList list = checked_words(path, KeyOrder::bytes);
    WordMap words;
    for (auto& [pattern, format] : list) {
        words.emplace_hint(words.end(), std::move(pattern), std::move(format));
    }
    return words;
}

WordList load_strict_words(const std::string& path, KeyOrder order) { return checked_words(path, order); }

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

WordList strict_words_from_values(const std::vector<std::pair<std::string, WordValue>>& values,
                                  const std::string& source, KeyOrder order) {
    std::vector<size_t> positions(values.size());
    for (size_t k = 0; k < positions.size(); ++k) {
        positions[k] = k;
    }
    const auto by_key = [&](size_t a, size_t b) { return values[a].first < values[b].first; };
    std::vector<size_t> sorted = positions;
    std::stable_sort(sorted.begin(), sorted.end(), by_key);
    for (size_t k = 0; k < sorted.size(); ++k) {
        const std::string& key = values[sorted[k]].first;
        if (key.empty()) {
            throw WordsError(source, kEmptyKey, key, order == KeyOrder::file ? sorted[k] : k);
        }
        if (k > 0 && key == values[sorted[k - 1]].first) {
            throw WordsError(source, kRepeatedKey, key, order == KeyOrder::file ? sorted[k - 1] : k - 1);
        }
    }
    const std::vector<size_t>& applied = order == KeyOrder::file ? positions : sorted;
    WordList words;
    words.reserve(values.size());
    for (size_t index = 0; index < applied.size(); ++index) {
        const auto& [pattern, value] = values[applied[index]];
        std::string text;
        try {
            text = replacement_text(value);
        } catch (const std::domain_error& error) {
            throw WordsError(source, error.what(), pattern, index);
        }
        words.emplace_back(pattern, without_zero_byte(std::move(text), source, pattern, index));
    }
    return words;
}