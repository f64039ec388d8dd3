// The extension module c_vernifier._rewriter: the class Rewriter and its
// exception WordsError, re-exported by the package; the subtitle result types
// and read_cues. Multi-phase initialisation with the objects in module state:
// every module object (a re-import, another interpreter) gets its own.
#include "module_state.h"
#include "rewriter_type.h"
#include "subtitle_objects.h"
#include "words_error_type.h"

namespace {

int exec_module(PyObject* module) {
    RewriterState* state = module_state(module);
    if (add_words_error_type(module, *state) < 0 || add_rewriter_type(module, *state) < 0 ||
        add_subtitle_objects(module, *state) < 0) {
        return -1;
    }
    return 0;
}

int traverse_module(PyObject* module, visitproc visit, void* arg) {
    RewriterState* state = module_state(module);
    if (!state) return 0;  // not executed yet
    Py_VISIT(state->rewriter_type);
    Py_VISIT(state->words_error);
    Py_VISIT(state->restore);
    Py_VISIT(state->result_type);
    Py_VISIT(state->cue_type);
    Py_VISIT(state->track_cue_type);
    return 0;
}

int clear_module(PyObject* module) {
    RewriterState* state = module_state(module);
    if (!state) return 0;
    Py_CLEAR(state->rewriter_type);
    Py_CLEAR(state->words_error);
    Py_CLEAR(state->restore);
    Py_CLEAR(state->result_type);
    Py_CLEAR(state->cue_type);
    Py_CLEAR(state->track_cue_type);
    return 0;
}

void free_module(void* module) { clear_module(static_cast<PyObject*>(module)); }

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_SUPPORTED},
    {0, nullptr},
};

}  // namespace

PyModuleDef rewriter_module_def = {
    PyModuleDef_HEAD_INIT, "c_vernifier._rewriter", nullptr,      sizeof(RewriterState), nullptr,
    module_slots,          traverse_module,         clear_module, free_module,
};

PyMODINIT_FUNC PyInit__rewriter(void) { return PyModuleDef_Init(&rewriter_module_def); }
