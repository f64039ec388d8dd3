// The extension module c_vernifier._rewriter: the class Rewriter and its
// exception WordsError, re-exported by the package; the subtitle result types
// and read_cues.
#include <cvkit/cvkit.hpp>

#include "rewriter_type.h"
#include "subtitle_objects.h"
#include "words_error_type.h"

namespace {

cvkit::ModuleRecord module_record{"_rewriter", "c_vernifier._rewriter"};

int fill_module(PyObject* module) {
    return add_words_error_type(module) && add_rewriter_type(module) && add_subtitle_objects(module) == 0 ? 0 : -1;
}

}  // namespace

PyMODINIT_FUNC PyInit__rewriter(void) { return cvkit::init_module<module_record, fill_module>(); }
