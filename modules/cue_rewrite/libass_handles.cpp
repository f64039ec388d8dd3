// Creation of the libass library handle with its message filter.
#include "libass_handles.h"

#include <cstdarg>
#include <cstdio>

namespace {

// libass levels: 0 fatal, 1 error, 2 warning, 4 and up information and debug.
const int kMostVerboseLevelShown = 2;

void printImportantMessages(int level, const char* format, va_list args, void*)
{
    if (level > kMostVerboseLevelShown) {
        return;
    }
    std::fputs("[ass] ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

}  // namespace

AssLibraryHandle initAssLibrary()
{
    AssLibraryHandle library(ass_library_init());
    if (library) {
        ass_set_message_cb(library.get(), printImportantMessages, nullptr);
    }
    return library;
}
