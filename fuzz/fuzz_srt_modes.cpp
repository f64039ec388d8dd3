// SubRip text through both SubRip modes, which must agree cue for cue.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "words_for_texts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enter_private_work_dir();
    write_file("words.json", kFuzzWords);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    write_file("in.srt", std::string(reinterpret_cast<const char*>(data), size));
    // With a valid words file the SubRip modes have no reason to throw: an
    // escaping exception ends the run as a crash.
    check_srt_modes("in.srt", "words.json");
    clear_work_dir("words.json");
    return 0;
}
