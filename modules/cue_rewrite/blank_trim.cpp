// Trimming the empty lines around a SubRip file into a private scratch copy.
#include "blank_trim.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include <unistd.h>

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

std::string joinTrimmed(const std::vector<std::string>& lines)
{
    size_t first = 0;
    size_t last = lines.size();
    while (first < last && lines[first].empty()) {
        ++first;
    }
    while (last > first && lines[last - 1].empty()) {
        --last;
    }
    std::string joined;
    for (size_t i = first; i < last; ++i) {
        if (i > first) {
            joined += '\n';
        }
        joined += lines[i];
    }
    return joined;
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
    std::vector<std::string> lines;
    {
        std::ifstream input(inputFilePath);
        std::string line;
        while (input.is_open() && std::getline(input, line)) {
            lines.push_back(line);
        }
        // A directory opens but fails to read (badbit): it is no input either.
        if (!input.is_open() || input.bad()) {
            std::cerr << "Error opening input file." << std::endl;
            return "";
        }
    }
    std::string content = joinTrimmed(lines);

    // mkstemp creates the file exclusively, so no existing file is replaced and
    // concurrent calls never share a copy.
    std::string name = scratchTemplate();
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::cerr << "Error opening output file." << std::endl;
        return "";
    }
    ScratchFileGuard guard(name);
    bool written = writeAll(fd, content);
    if (::close(fd) != 0 || !written) {
        std::cerr << "Error opening output file." << std::endl;
        return "";
    }
    guard.release();
    return name;
}
