// Reading and writing a file as one block of bytes.
#pragma once

#include <string>

enum class ReadOutcome { ok, cannot_open, read_error };

// Reads every byte of `path` into `bytes`, without line-end translation. Only
// a regular file (or a link to one) is read: a directory, a FIFO or a device
// gives cannot_open at once, without waiting for a writer or reading forever.
ReadOutcome read_whole_file(const std::string& path, std::string& bytes);

// Creates or truncates `path` and writes `bytes`. False when the file cannot be
// opened, or when the write fails (the partial file is then removed).
bool write_whole_file(const std::string& path, const std::string& bytes);
