// Owning handles for libass objects, so every path out of a call releases them.
#pragma once

#include <memory>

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
AssLibraryHandle initAssLibrary();
