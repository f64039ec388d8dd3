// ASS scripts through both ASS modes: the overwrite result keeps the script's
// lines, the modify result numbers the events from 1.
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
    write_file("in.ass", std::string(reinterpret_cast<const char*>(data), size));
    check_ass_modes("in.ass", "words.json");
    clear_work_dir("words.json");
    return 0;
}
