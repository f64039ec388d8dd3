// Whole-file reads and writes shared by the format paths.
#include "whole_file.h"

#include <cstdio>
#include <fstream>

ReadOutcome readWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        return ReadOutcome::cannotOpen;
    }
    std::string content;
    char chunk[65536];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        content.append(chunk, static_cast<size_t>(file.gcount()));
    }
    // End of file ends the loop with failbit; a read error sets badbit.
    if (file.bad()) {
        return ReadOutcome::readError;
    }
    bytes.swap(content);
    return ReadOutcome::ok;
}

bool writeWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        return false;
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (file.fail()) {
        std::remove(path.c_str());  // a cut-off result would pass for a whole one
        return false;
    }
    return true;
}
