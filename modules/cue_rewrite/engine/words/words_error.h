// What is wrong with a words file or a word list, for rules whose keys are
// all checked when they are made.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

class WordsError : public std::invalid_argument {
public:
    // A problem of the whole source ("words file <path>" or another label).
    WordsError(const std::string& source, const std::string& reason);
    // A problem of one key: `index` is its position in application order.
    WordsError(const std::string& source, const std::string& reason, const std::string& key, size_t index);

    const std::string& reason() const { return reason_; }
    const std::optional<std::string>& key() const { return key_; }
    const std::optional<size_t>& index() const { return index_; }

private:
    std::string reason_;
    std::optional<std::string> key_;
    std::optional<size_t> index_;
};

// `key` between double quotes, with quotes, backslashes and control bytes
// escaped, so that a message shows exactly which key is meant.
std::string quoted_key(const std::string& key);
