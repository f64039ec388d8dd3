// The renderer kept for the overwrite mode's check.
#include "formats/ass/renderer_check.h"

#include <mutex>
#include <utility>

#include "formats/ass/libass_handles.h"

namespace {

// Members are released in reverse order: the renderer, then its library.
struct KeptRenderer {
    AssLibraryHandle library;
    AssRendererHandle renderer;
};

}  // namespace

bool ass_renderer_available() {
    static std::mutex mutex;
    static KeptRenderer kept;
    std::lock_guard<std::mutex> lock(mutex);
    if (!kept.renderer) {
        AssLibraryHandle library = init_ass_library();
        if (!library) {
            return false;
        }
        AssRendererHandle renderer(ass_renderer_init(library.get()));
        if (!renderer) {
            return false;
        }
        kept.library = std::move(library);
        kept.renderer = std::move(renderer);
    }
    return true;
}
