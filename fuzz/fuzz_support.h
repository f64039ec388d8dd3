// Shared pieces of the engine fuzz targets: a private working directory and
// the checks that a rewrite's results must pass.
#pragma once

#include <string>

// Makes a private directory (on /dev/shm when there is one), points TMPDIR at
// it and makes it the working directory, so the modes' relative result names
// and scratch copies land there. Call once, from LLVMFuzzerInitialize.
void enter_private_work_dir();

// Removes every entry of the working directory except those named in `keep`
// (separated by '\n'), so each run starts from the same files.
void clear_work_dir(const std::string& keep);

void write_file(const std::string& path, const std::string& bytes);

// Prints the reason with the file's content and aborts: libFuzzer then keeps
// the input as a crash reproducer.
[[noreturn]] void fail_check(const std::string& reason, const std::string& detail);

// Runs both SubRip modes on `subfile` with `words` and checks that they agree:
// the overwrite result has the shape number / time line / text per cue, the
// modify result maps each number to the same text, and no scratch copy is left.
// The modify mode must refuse (std::invalid_argument) exactly the files that
// are not UTF-8. Other exceptions of the modes pass on.
void check_srt_modes(const std::string& subfile, const std::string& words);

// Runs both ASS modes on `subfile` with `words`. When the overwrite mode writes
// a result, it must have the input's lines, only dialogue lines changed; when
// the modify mode writes one, it must parse and hold the members 1..n.
// Exceptions of the modes pass on.
void check_ass_modes(const std::string& subfile, const std::string& words);
