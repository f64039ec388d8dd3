// Trimming the empty lines around a SubRip file into a private scratch copy.
#include "files/blank_trim.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include <unistd.h>

#include "files/whole_file.h"

namespace {

std::string scratchTemplate() {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') {
        dir = "/tmp";
    }
    return std::string(dir) + "/cleaned_sub.XXXXXX";
}

bool writeAll(int fd, std::string_view bytes) {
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

}  // namespace

ScratchFileGuard::~ScratchFileGuard() {
    if (!path_.empty()) {
        std::remove(path_.c_str());
    }
}

std::string removeBlankLinesFromStartAndEnd(const std::string& inputFilePath) {
    std::string content;
    if (readWholeFile(inputFilePath, content) != ReadOutcome::ok) {
        std::cerr << "Error opening input file." << std::endl;
        return "";
    }
    return writeTrimmedCopy(content);
}

std::string_view trimBlankEdges(std::string_view content) {
    // The empty lines at the start are the line feeds there; those at the end
    // are the line feeds after the last other byte (the text after a final
    // line feed is no line).
    size_t first = content.find_first_not_of('\n');
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = content.find_last_not_of('\n');
    return content.substr(first, last - first + 1);
}

std::string writeTrimmedCopy(const std::string& content) { return writeScratchCopy(trimBlankEdges(content)); }

std::string writeScratchCopy(std::string_view trimmed) {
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
