// Telling, without blocking, whether a path names a file that can be read
// to its end.
#pragma once

#include <string>

// True when `path` opens for reading and is a regular file (or a link to
// one). A FIFO, a directory or a device gives false at once: the open does
// not wait for a writer, and nothing is read.
bool isReadableRegularFile(const std::string& path);
