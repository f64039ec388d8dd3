/*
 * Gives each test a fresh directory to work in and lets it inspect files and stream output. SetUp
 * saves the current directory and TMPDIR before replacing them, and TearDown relies on those saved
 * values to put both back. The capture class swaps a stream's buffer for as long as it lives.
 */
#include "test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void WorkDirTest::SetUp() {
    previous_dir_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "cue_rewrite_test.XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so pattern then holds the real path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    work_dir_ = pattern;
    scratch_dir_ = work_dir_ + "/scratch";
    fs::create_directory(scratch_dir_);
    fs::current_path(work_dir_);

    const char* tmpdir = std::getenv("TMPDIR");
    had_tmpdir_ = tmpdir != nullptr;
    previous_tmpdir_ = tmpdir != nullptr ? tmpdir : "";
    ::setenv("TMPDIR", scratch_dir_.c_str(), 1);
}

void WorkDirTest::TearDown() {
    if (had_tmpdir_) {
        ::setenv("TMPDIR", previous_tmpdir_.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    // Leaves the directory before deleting it.
    fs::current_path(previous_dir_);
    std::error_code ignored;
    fs::remove_all(work_dir_, ignored);
}

std::vector<std::string> WorkDirTest::entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// symlink_status does not follow links, so a dangling link counts as existing.
bool file_exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

StreamCapture::StreamCapture(std::ostream& stream) : stream_(stream), previous_(stream.rdbuf()) {
    stream_.rdbuf(buffer_.rdbuf());
}

// The stream must outlive the capture.
StreamCapture::~StreamCapture() { stream_.rdbuf(previous_); }
