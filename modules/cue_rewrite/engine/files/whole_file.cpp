// Whole-file reads and writes shared by the format paths.
#include "files/whole_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "files/regular_file.h"

// Moves whole files between disk and memory: reading drains a descriptor that RegularFile opens
// and closes, writing replaces the target through a stream, and both report failure by return
// value.
ReadOutcome read_whole_file(const std::string& path, std::string& bytes) {
    RegularFile file(path);
    if (!file.is_open()) {
        return ReadOutcome::cannot_open;
    }
    std::string content;
    // Only a hint: the loop reads until end of file, so a file that grows or shrinks meanwhile is
    // still read to its end.
    content.reserve(static_cast<size_t>(file.size()));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(file.descriptor(), chunk, sizeof chunk);
        if (n > 0) {
            content.append(chunk, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // An interrupted read goes round again; other errors leave the caller's `bytes`
            // untouched.
            return ReadOutcome::read_error;
        }
    }
    bytes.swap(content);
    return ReadOutcome::ok;
}

bool write_whole_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        return false;
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also sees errors that surface only then.
    file.close();
    if (file.fail()) {
        std::remove(path.c_str());  // a cut-off result would pass for a whole one
        return false;
    }
    return true;
}
