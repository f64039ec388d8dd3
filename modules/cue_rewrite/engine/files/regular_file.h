// Opening a path for reading only when it names a regular file, without
// blocking.
#pragma once

#include <sys/types.h>

#include <string>

// A read-only descriptor of a regular file (or of the one a link names),
// closed on destruction. A FIFO, a directory or a device is not opened: the
// open does not wait for a writer, and nothing is read.
class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // The size when opened, in bytes.
    off_t size() const { return size_; }

private:
    int fd_ = -1;
    off_t size_ = 0;
};

// True when `path` opens for reading and is a regular file (or a link to one).
bool is_readable_regular_file(const std::string& path);
