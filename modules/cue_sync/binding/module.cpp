// The extension module c_vernifier.cue_sync: pairing by overlap and the time
// map between two tracks.
#include <cvkit/cvkit.hpp>

#include "cue_sync.h"
#include "overlap_call.h"
#include "sync_call.h"

namespace {

// A namespace-scope object, because init_module takes it as a template argument and that needs
// static storage.
cvkit::ModuleRecord module_record{"cue_sync", "c_vernifier.cue_sync"};

const cvkit::FunctionSpec* const functions[] = {&overlap_groups_spec, &sync_map_spec};

// The defaults the bodies use, shown to introspection.
int show_defaults(PyObject* module, PyObject* share) {
    PyObject* globals = PyModule_GetDict(module);                         // borrowed
    PyObject* overlap = PyDict_GetItemString(globals, "overlap_groups");  // borrowed
    PyObject* sync = PyDict_GetItemString(globals, "sync_map");           // borrowed
    cvkit::Owned positional(PyTuple_Pack(1, share));
    cvkit::Owned keywords(Py_BuildValue("{s:O,s:O}", "cuts", Py_True, "framerate", Py_True));
    if (!overlap || !sync || !positional || !keywords) return -1;
    // min_share can be passed by position, so its default goes in a tuple; cuts and framerate are
    // keyword-only, so theirs go in a dictionary.
    cvkit::set_defaults(overlap, positional.get(), Py_None);
    cvkit::set_defaults(sync, Py_None, keywords.get());
    return 0;
}

int fill_module(PyObject* module) {
    cvkit::Owned share(PyFloat_FromDouble(cue_sync::kDefaultMinShare));
    // The score is created only if the share was, so testing score alone covers both.
    cvkit::Owned score(share ? PyFloat_FromDouble(cue_sync::kDefaultMinScore) : nullptr);
    // The functions must be added before show_defaults runs, since it looks them up by name in the
    // module's dictionary. PyModule_AddObjectRef takes its own reference, so both Owned objects
    // still release theirs.
    if (!score || cvkit::add_functions(module, module_record.full_name, functions) < 0 ||
        show_defaults(module, share.get()) < 0 || PyModule_AddObjectRef(module, "DEFAULT_MIN_SHARE", share.get()) < 0 ||
        PyModule_AddObjectRef(module, "DEFAULT_MIN_SCORE", score.get()) < 0) {
        return -1;
    }
    return 0;
}

}  // namespace

PyMODINIT_FUNC PyInit_cue_sync(void) { return cvkit::init_module<module_record, fill_module>(); }
