// Trimming the empty lines around a SubRip file into a private scratch copy.
#include "files/blank_trim.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "files/whole_file.h"

namespace {

std::string scratch_template() {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') {
        dir = "/tmp";
    }
    return std::string(dir) + "/cleaned_sub.XXXXXX";
}

bool write_all(int fd, std::string_view bytes) {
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
    if (read_whole_file(inputFilePath, content) != ReadOutcome::ok) {
        std::cerr << "Error opening input file." << std::endl;
        return "";
    }
    return write_trimmed_copy(content);
}

std::string_view trim_blank_edges(std::string_view content) {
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

std::string write_trimmed_copy(const std::string& content) { return write_scratch_copy(trim_blank_edges(content)); }

std::string write_scratch_copy(std::string_view trimmed) {
    // mkstemp creates the file exclusively, so no existing file is replaced and
    // concurrent calls never share a copy.
    std::string name = scratch_template();
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::cerr << "Error opening output file." << std::endl;
        return "";
    }
    ScratchFileGuard guard(name);
    bool written = write_all(fd, trimmed);
    if (::close(fd) != 0 || !written) {
        std::cerr << "Error opening output file." << std::endl;
        return "";
    }
    guard.release();
    return name;
}
