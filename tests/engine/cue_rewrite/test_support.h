// Shared helpers for the engine tests: a private working directory, file
// access and capture of the standard streams.
#pragma once

#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Runs each test in a fresh temporary directory (result names are relative to
// the working directory) with TMPDIR pointing at its own "scratch" directory,
// so scratch copies can be watched.
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Absolute path of the scratch directory that TMPDIR names.
    const std::string& scratch_dir() const { return scratch_dir_; }
    // Names of the entries in `dir`, sorted.
    static std::vector<std::string> entries(const std::string& dir);

private:
    std::string work_dir_;
    std::string scratch_dir_;
    std::string previous_dir_;
    bool had_tmpdir_ = false;
    std::string previous_tmpdir_;
};

// One parsed SubRip cue: number, time texts and text, as a test expects them.
struct Cue {
    int number;
    std::string start;
    std::string end;
    std::string text;
    bool operator==(const Cue& other) const {
        return number == other.number && start == other.start && end == other.end && text == other.text;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Cue& cue) {
    return out << "{" << cue.number << ", '" << cue.start << "', '" << cue.end << "', '" << cue.text << "'}";
}

// A text of up to `max_length` bytes drawn from `alphabet`.
inline std::string random_text(std::mt19937& random, const std::string& alphabet, unsigned max_length) {
    std::string text(random() % (max_length + 1), ' ');
    for (char& c : text) {
        c = alphabet[random() % alphabet.size()];
    }
    return text;
}

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Redirects a standard stream into a buffer for its lifetime.
class StreamCapture {
public:
    explicit StreamCapture(std::ostream& stream);
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;
    std::string text() const { return buffer_.str(); }

private:
    std::ostream& stream_;
    std::streambuf* previous_;
    std::ostringstream buffer_;
};
