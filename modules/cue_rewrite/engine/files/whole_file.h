// Reading and writing a file as one block of bytes.
#pragma once

#include <string>

enum class ReadOutcome { ok, cannotOpen, readError };

// Reads every byte of `path` into `bytes`, without line-end translation. Only
// a regular file (or a link to one) is read: a directory, a FIFO or a device
// gives cannotOpen at once, without waiting for a writer or reading forever.
ReadOutcome readWholeFile(const std::string& path, std::string& bytes);

// Creates or truncates `path` and writes `bytes`. False when the file cannot be
// opened, or when the write fails (the partial file is then removed).
bool writeWholeFile(const std::string& path, const std::string& bytes);
