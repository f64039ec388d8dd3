// Subtitle errors with their place as data.
#include "formats/subtitle_error.h"

#include <utility>

#include "words/words_error.h"  // quoted_key

SubtitleError reading_error(std::string reason, size_t line, size_t offset, std::optional<std::string> found) {
    // `reason` is copied into the message here, because the return below moves it and `found` into
    // the problem.
    std::string message = line == 0 ? reason : "line " + std::to_string(line) + ": " + reason;
    if (found) {
        message += ", got " + quoted_key(*found);
    }
    return SubtitleError(message, {"", std::move(reason), line, offset, std::move(found)});
}

SubtitleError error_of_source(const SubtitleError& error, const std::string& source, std::optional<size_t> offset) {
    SubtitleProblem problem = error.problem();
    // Only the copy changes: `reason` and `line` carry over, while the message gains the source in
    // front of any "line N: " it already had.
    problem.source = source;
    problem.offset = offset;
    return SubtitleError(source + ": " + error.what(), std::move(problem));
}
