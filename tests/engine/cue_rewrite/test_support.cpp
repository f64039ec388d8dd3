#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

void WorkDirTest::SetUp() {
    previousDir_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "cue_rewrite_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    workDir_ = pattern;
    scratchDir_ = workDir_ + "/scratch";
    fs::create_directory(scratchDir_);
    fs::current_path(workDir_);

    const char* tmpdir = std::getenv("TMPDIR");
    hadTmpdir_ = tmpdir != nullptr;
    previousTmpdir_ = tmpdir != nullptr ? tmpdir : "";
    ::setenv("TMPDIR", scratchDir_.c_str(), 1);
}

void WorkDirTest::TearDown() {
    if (hadTmpdir_) {
        ::setenv("TMPDIR", previousTmpdir_.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    fs::current_path(previousDir_);
    std::error_code ignored;
    fs::remove_all(workDir_, ignored);
}

std::vector<std::string> WorkDirTest::entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

StreamCapture::StreamCapture(std::ostream& stream) : stream_(stream), previous_(stream.rdbuf()) {
    stream_.rdbuf(buffer_.rdbuf());
}

StreamCapture::~StreamCapture() { stream_.rdbuf(previous_); }
