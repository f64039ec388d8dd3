// What is wrong with a subtitle file and where, as data, for callers that
// report it their own way (as WordsError carries its key and index).
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

struct SubtitleProblem {
    std::string source;                // what messages call the input; empty inside a reader
    std::string reason;                // what is wrong, without source or place
    size_t line = 0;                   // 1-based; 0 when no line is meant
    std::optional<size_t> offset;      // byte offset of that line (or byte) in the text read
    std::optional<std::string> found;  // what stands where something else was expected
};

class SubtitleError : public std::invalid_argument {
public:
    SubtitleError(const std::string& message, SubtitleProblem problem)
        : std::invalid_argument(message), problem_(std::move(problem)) {}

    const SubtitleProblem& problem() const { return problem_; }

private:
    SubtitleProblem problem_;
};

// A reader's refusal, before the source is known: "line N: <reason>" (the
// reason alone for line 0), then ", got "<found>"" when something was found.
SubtitleError reading_error(std::string reason, size_t line, size_t offset,
                            std::optional<std::string> found = std::nullopt);

// `error` as a failure of the input `source`: "<source>: <message>", the
// offset now counted in the input as given.
SubtitleError error_of_source(const SubtitleError& error, const std::string& source, std::optional<size_t> offset);
