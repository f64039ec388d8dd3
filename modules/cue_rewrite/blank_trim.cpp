// Trimming the empty lines around a SubRip file into a private scratch copy.
#include "blank_trim.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

#include <unistd.h>

#include "whole_file.h"

namespace {

std::string scratchTemplate()
{
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') {
        dir = "/tmp";
    }
    return std::string(dir) + "/cleaned_sub.XXXXXX";
}

bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The lines of `content` as std::getline reads them (a last line without a
// line feed counts, the empty text after a final one does not), without the
// empty lines at both ends, joined with line feeds and none after the last.
std::string joinTrimmed(const std::string& content)
{
    std::vector<std::pair<size_t, size_t>> lines;  // start, length
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        lines.emplace_back(start, end - start);
        start = end + 1;
    }
    size_t first = 0;
    size_t last = lines.size();
    while (first < last && lines[first].second == 0) {
        ++first;
    }
    while (last > first && lines[last - 1].second == 0) {
        --last;
    }
    if (first == last) {
        return "";
    }
    // Between the first and the last kept line the bytes stay as they are.
    return content.substr(lines[first].first, lines[last - 1].first + lines[last - 1].second - lines[first].first);
}

}  // namespace

ScratchFileGuard::~ScratchFileGuard()
{
    if (!path_.empty()) {
        std::remove(path_.c_str());
    }
}

std::string removeBlankLinesFromStartAndEnd(const std::string& inputFilePath)
{
    std::string content;
    if (readWholeFile(inputFilePath, content) != ReadOutcome::ok) {
        std::cerr << "Error opening input file." << std::endl;
        return "";
    }
    return writeTrimmedCopy(content);
}

std::string writeTrimmedCopy(const std::string& content)
{
    std::string trimmed = joinTrimmed(content);

    // mkstemp creates the file exclusively, so no existing file is replaced and
    // concurrent calls never share a copy.
    std::string name = scratchTemplate();
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::cerr << "Error opening output file." << std::endl;
        return "";
    }
    ScratchFileGuard guard(name);
    bool written = writeAll(fd, trimmed);
    if (::close(fd) != 0 || !written) {
        std::cerr << "Error opening output file." << std::endl;
        return "";
    }
    guard.release();
    return name;
}
