// Owning handles for libass objects, so every path out of a call releases them.
#pragma once

#include <memory>
#include <string>

#include <ass/ass.h>

struct AssLibraryRelease {
    void operator()(ASS_Library* library) const { ass_library_done(library); }
};
struct AssRendererRelease {
    void operator()(ASS_Renderer* renderer) const { ass_renderer_done(renderer); }
};
struct AssTrackRelease {
    void operator()(ASS_Track* track) const { ass_free_track(track); }
};

// Declare in the order library, renderer, track: locals are destroyed in
// reverse, which is the order libass wants them released.
using AssLibraryHandle = std::unique_ptr<ASS_Library, AssLibraryRelease>;
using AssRendererHandle = std::unique_ptr<ASS_Renderer, AssRendererRelease>;
using AssTrackHandle = std::unique_ptr<ASS_Track, AssTrackRelease>;

// ass_library_init with libass's messages filtered: only fatal errors, errors
// and warnings reach stderr, not the informational lines printed on every
// call. Null when libass cannot be initialised.
AssLibraryHandle init_ass_library();

// The script at `path` as libass reads and parses it, with no code page; null
// when the file cannot be read or is not an ASS/SSA script. libass holds the
// only copy of the bytes while it parses. The path is opened as it is: check
// first that it is a regular file, since libass would wait on a FIFO.
AssTrackHandle read_ass_file(ASS_Library* library, const std::string& path);

// The script held in `text` as libass parses it, with no code page; null when
// it is not an ASS/SSA script. `text` is left unchanged.
AssTrackHandle read_ass_memory(ASS_Library* library, std::string& text);
