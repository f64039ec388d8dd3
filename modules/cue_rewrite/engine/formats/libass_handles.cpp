// Creation of the libass library handle with its message filter, and reading
// a script from a file.
#include "formats/libass_handles.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// libass levels: 0 fatal, 1 error, 2 warning, 4 and up information and debug.
const int kMostVerboseLevelShown = 2;

void printImportantMessages(int level, const char* format, va_list args, void*) {
    if (level > kMostVerboseLevelShown) {
        return;
    }
    std::fputs("[ass] ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

}  // namespace

AssLibraryHandle initAssLibrary() {
    AssLibraryHandle library(ass_library_init());
    if (library) {
        ass_set_message_cb(library.get(), printImportantMessages, nullptr);
    }
    return library;
}

AssTrackHandle readAssFile(ASS_Library* library, const std::string& path) {
    // ass_read_file takes a writable path.
    std::vector<char> writablePath(path.c_str(), path.c_str() + path.size() + 1);
    return AssTrackHandle(ass_read_file(library, writablePath.data(), nullptr));
}
