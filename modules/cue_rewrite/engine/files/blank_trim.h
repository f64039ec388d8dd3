// The trimmed scratch copy of a SubRip file that the SubRip paths parse.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// Writes `inputFilePath` without its leading and trailing empty lines, and with
// no line feed after the last line, to a new uniquely named file in the
// temporary directory (TMPDIR, else /tmp). Returns that file's name, or "" after
// reporting on std::cerr when the input cannot be read (it is missing, not a
// regular file, or unreadable) or the copy not written.
std::string removeBlankLinesFromStartAndEnd(const std::string& inputFilePath);

// The same copy made from `content`, the input's bytes already read.
std::string write_trimmed_copy(const std::string& content);

// The part of `content` that the copy holds: the lines as std::getline reads
// them without the empty lines at both ends, and no line feed after the last.
std::string_view trim_blank_edges(std::string_view content);

// Writes `trimmed` as is to a new scratch copy; its name, or "" after reporting
// on std::cerr.
std::string write_scratch_copy(std::string_view trimmed);

// Removes the named scratch file when it goes out of scope, on every path.
class ScratchFileGuard {
public:
    ScratchFileGuard() = default;
    explicit ScratchFileGuard(std::string path) : path_(std::move(path)) {}
    ~ScratchFileGuard();
    ScratchFileGuard(const ScratchFileGuard&) = delete;
    ScratchFileGuard& operator=(const ScratchFileGuard&) = delete;

    const std::string& path() const { return path_; }
    // Takes charge of `path`; the guard must hold none yet.
    void adopt(std::string path) { path_ = std::move(path); }
    // Keeps the file: the guard no longer removes it.
    void release() { path_.clear(); }

private:
    std::string path_;
};
