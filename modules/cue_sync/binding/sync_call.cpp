/*
 * Exposes the timing-based mapping of one track onto another to Python. A call reads both tracks
 * into spans and the two flags into options, and the first failure ends it with a null result. The
 * map is then computed from those C++ values and converted to a tuple of segment list and score.
 * The spec at the end binds the body to its parameter names, doc text and annotations.
 */
#include "sync_call.h"

#include "cue_sync.h"
#include "spans.h"

using cvkit::Owned;

namespace {

const char* const sync_map_doc = "sync_map(reference, target, *, cuts=True, framerate=True)\n"
                                 "--\n\n"
                                 "The time map that lays target onto reference, from timing alone. Both\n"
                                 "are sequences of (start_ms, end_ms) pairs. Returns (segments, score):\n"
                                 "each segment is (start_ms, end_ms, ratio, offset_ms) in target time (the\n"
                                 "first start and the last end None), and a target time t in it maps to\n"
                                 "t * ratio + offset_ms; score is the share of the target's cue time that\n"
                                 "lies on reference cue time after mapping.";

// Returns a new reference in both cases, None included, because the caller hands it on to be
// consumed.
PyObject* bound_to_py(bool present, int64_t time) { return present ? PyLong_FromLongLong(time) : Py_NewRef(Py_None); }

PyObject* segment_to_py(const cue_sync::MapSegment& s) {
    // "N" takes over the references from bound_to_py, so nothing is released here. An open bound
    // shows as None whatever number the segment holds.
    return Py_BuildValue("(NNdd)", bound_to_py(s.has_start, s.start), bound_to_py(s.has_end, s.end), s.ratio, s.offset);
}

PyObject* map_to_py(const cue_sync::TimeMap& map) {
    Owned segments(cvkit::list_of(map.segments, segment_to_py));
    if (!segments) return nullptr;
    // "O" adds a reference of its own while segments drops its one on return; "N" here would
    // release the list once too often.
    return Py_BuildValue("(Od)", segments.get(), map.score);
}

PyObject* sync_map(PyObject*, PyObject* const* args) {
    std::vector<cue_sync::Span> reference, target;
    cue_sync::SyncOptions options;
    cue_sync::TimeMap map;
    if (spans_from_py(args[0], "sync_map", "reference", reference) < 0 ||
        spans_from_py(args[1], "sync_map", "target", target) < 0 ||
        cvkit::flag_from_py(args[2], "sync_map(): cuts must be a bool", options.cuts) < 0 ||
        cvkit::flag_from_py(args[3], "sync_map(): framerate must be a bool", options.framerate) < 0 ||
        cvkit::without_lock([&] { map = cue_sync::sync_map(reference, target, options); }) < 0) {
        return nullptr;
    }
    return map_to_py(map);
}

// The body reads args[0] to args[3] in this order. The last two are keyword-only, as the '*' in
// the doc text shows.
const char* const sync_map_params[] = {"reference", "target", "cuts", "framerate"};
const char* const sync_map_annotations[] = {
    "reference", "Iterable[tuple[int, int]]",
    "target",    "Iterable[tuple[int, int]]",
    "cuts",      "bool",
    "framerate", "bool",
    "return",    "tuple[list[tuple[int | None, int | None, float, float]], float]",
    nullptr,
};

}  // namespace

const cvkit::FunctionSpec sync_map_spec = {
    {"sync_map", sync_map_params, 4, 2, 2}, nullptr, sync_map_doc, sync_map_annotations, sync_map,
};
