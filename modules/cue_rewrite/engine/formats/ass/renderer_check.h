// Whether libass can create a renderer, which the overwrite mode requires
// before it touches a script.
#pragma once

// True when a libass renderer exists. The renderer is never used: the first
// one created is kept, with a library handle of its own, until the process
// ends, since releasing one (its empty caches are walked page by page) costs
// more than parsing a short script. A failure is retried on the next call.
// Safe to call from several threads.
bool ass_renderer_available();
