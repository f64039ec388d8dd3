// The extension module c_vernifier._rewriter: the class Rewriter and its
// exception WordsError, re-exported by the package.
#include <cvkit/cvkit.hpp>

#include "rewriter_type.h"
#include "words_error_type.h"

namespace {

cvkit::ModuleRecord module_record{"_rewriter", "c_vernifier._rewriter"};

int fill_module(PyObject* module) { return add_words_error_type(module) && add_rewriter_type(module) ? 0 : -1; }

PyModuleDef_Slot module_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(cvkit::create_slot<module_record>)},
    {Py_mod_exec, reinterpret_cast<void*>(cvkit::exec_slot<module_record, fill_module>)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "_rewriter", nullptr, 0, nullptr, module_slots, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__rewriter(void) { return PyModuleDef_Init(&module_def); }
