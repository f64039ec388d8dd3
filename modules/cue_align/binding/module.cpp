// The extension module c_vernifier.cue_align: converts cue dictionaries,
// calls the pairing engine, converts its records back.
#include <cvkit/cvkit.hpp>

#include "conversions.h"
#include "cue_align.h"
#include "cue_objects.h"
#include "pairing_results.h"
#include "result_forms.h"
#include "search_type.h"

using cvkit::Owned;

namespace {

cvkit::ModuleRecord module_record{"cue_align", "c_vernifier.cue_align"};

const char* const intersections_doc = "\n    Wrapper for the test function to work with Python dictionaries\n    ";

PyObject* find_intersections(PyObject* func, PyObject* const* args) {
    // track_from_list reads its argument with list macros that do not check the type, so both
    // arguments are tested before either is read.
    if (cvkit::check_exact_type(args[0], &PyList_Type, "set_a_dicts", true) < 0 ||
        cvkit::check_exact_type(args[1], &PyList_Type, "set_b_dicts", true) < 0) {
        return nullptr;
    }
    PairingTrack set_a, set_b;
    IntersectionPositions found;
    // set_a is read completely before set_b, and a failure in either skips the search. `found`
    // refers to cues by their position in the two tracks, so neither may be reordered before
    // pairing_results has used it.
    if (track_from_list(args[0], set_a, true) < 0 || track_from_list(args[1], set_b, true) < 0 ||
        cvkit::guarded([&] { found = find_intersection_positions(set_a.spans, set_b.spans); }) < 0) {
        return nullptr;
    }
    // The converters are looked up by name in this function's globals, so rebinding
    // interval_to_dict or match_to_dict there changes how results are made.
    return pairing_results(found, set_a, set_b, cvkit::function_globals(func));
}

const char* const intersections_params[] = {"set_a_dicts", "set_b_dicts"};
const cvkit::FunctionSpec find_intersections_spec = {
    {"find_intersections", intersections_params, 2}, nullptr, intersections_doc, nullptr, find_intersections,
};

// Bound in this order.
const cvkit::FunctionSpec* const functions[] = {&interval_to_dict_spec, &match_to_dict_spec, &find_intersections_spec};

// Turns a non-empty margin_error() text into a ValueError, which makes the import fail.
int check_margin() {
    if (margin_error().empty()) return 0;
    PyErr_SetString(PyExc_ValueError, margin_error().c_str());
    return -1;
}

int fill_module(PyObject* module) {
    Owned module_name(PyUnicode_FromString(module_record.full_name));
    // The steps stop at the first failure. The margin is checked before anything is added to the
    // module, and the key names are ready before the functions that use them are bound.
    if (!module_name || check_margin() < 0 || prepare_conversion_constants() < 0 || prepare_result_constants() < 0 ||
        add_interval_search_type(module, module_name.get()) < 0 ||
        cvkit::add_functions(module, module_record.full_name, functions) < 0) {
        return -1;
    }
    Owned test_dict(PyDict_New());
    return test_dict ? PyModule_AddObjectRef(module, "__test__", test_dict.get()) : -1;
}

}  // namespace

PyMODINIT_FUNC PyInit_cue_align(void) { return cvkit::init_module<module_record, fill_module>(); }
