// Creation of the libass library handle with its message filter, and reading
// a script from a file.
#include "formats/ass/libass_handles.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// libass levels: 0 fatal, 1 error, 2 warning, 4 and up information and debug.
const int kMostVerboseLevelShown = 2;

void print_important_messages(int level, const char* format, va_list args, void*) {
    if (level > kMostVerboseLevelShown) {
        return;
    }
    std::fputs("[ass] ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

}  // namespace

AssLibraryHandle init_ass_library() {
    AssLibraryHandle library(ass_library_init());
    if (library) {
        ass_set_message_cb(library.get(), print_important_messages, nullptr);
    }
    return library;
}

AssTrackHandle read_ass_file(ASS_Library* library, const std::string& path) {
    // ass_read_file takes a writable path.
    std::vector<char> writable_path(path.c_str(), path.c_str() + path.size() + 1);
    return AssTrackHandle(ass_read_file(library, writable_path.data(), nullptr));
}

AssTrackHandle read_ass_memory(ASS_Library* library, std::string& text) {
    // libass parses a copy of the bytes it is given: `text` stays as it is.
    return AssTrackHandle(ass_read_memory(library, text.data(), text.size(), nullptr));
}
