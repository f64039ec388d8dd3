// The extension module c_vernifier.cue_align: converts cue dictionaries,
// calls the pairing engine, converts its records back.
#include <cvkit/cvkit.hpp>

#include <string>
#include <vector>

#include "conversions.h"
#include "cue_align.h"
#include "search_type.h"

using cvkit::Owned;

namespace {

// Exposes the pairing engine to Python as functions over cue dictionaries. find_intersections
// turns two lists into C++ records, runs the engine, then passes each resulting group through
// match_to_dict, which builds a dictionary and has the member cues converted in turn. Import runs
// the margin check and prepares the shared constants and the interned name before it adds the
// functions that rely on them. Failures travel up as a null or negative result.
cvkit::ModuleRecord module_record{"cue_align", "c_vernifier.cue_align"};
PyObject* match_to_dict_name;

const char* const record_doc = "\n    Convert Example struct to a Python dictionary\n    ";
const char* const intersections_doc = "\n    Wrapper for the test function to work with Python dictionaries\n    ";

// A record text as str: decoded strictly as UTF-8, by length.
int set_text(PyObject* dict, const char* key, const std::string& bytes) {
    Owned text(cvkit::str_from_utf8(bytes));
    return text ? PyDict_SetItemString(dict, key, text.get()) : -1;
}

int set_int(PyObject* dict, const char* key, int32_t value) {
    Owned number(PyLong_FromLong(value));
    return number ? PyDict_SetItemString(dict, key, number.get()) : -1;
}

PyObject* interval_to_dict(PyObject*, PyObject* const* args) {
    IntervalVar interval;
    if (interval_from_py(args[0], interval) < 0) return nullptr;
    Owned dict(PyDict_New());
    // The chain stops at the first failure. Insertion order is the key order Python callers see:
    // start, end, text, original, nl.
    if (!dict || set_int(dict.get(), "start", interval.start) < 0 || set_int(dict.get(), "end", interval.end) < 0 ||
        set_text(dict.get(), "text", interval.text) < 0 || set_text(dict.get(), "original", interval.original) < 0 ||
        set_int(dict.get(), "nl", interval.nl) < 0) {
        return nullptr;
    }
    return dict.release();
}

int set_results(PyObject* func, PyObject* dict, const char* key, const std::vector<IntervalVar>& intervals) {
    Owned list(intervals_through_interval_to_dict(intervals, cvkit::function_globals(func)));
    return list ? PyDict_SetItemString(dict, key, list.get()) : -1;
}

PyObject* match_to_dict(PyObject* func, PyObject* const* args) {
    MatchesVar match;
    if (match_from_py(args[0], match) < 0) return nullptr;
    Owned dict(PyDict_New());
    if (!dict || set_int(dict.get(), "start", match.start) < 0 || set_int(dict.get(), "end", match.end) < 0 ||
        set_results(func, dict.get(), "original", match.original) < 0 ||
        set_results(func, dict.get(), "reference", match.reference) < 0) {
        return nullptr;
    }
    return dict.release();
}

PyObject* find_intersections(PyObject* func, PyObject* const* args) {
    if (cvkit::check_exact_type(args[0], &PyList_Type, "set_a_dicts", true) < 0 ||
        cvkit::check_exact_type(args[1], &PyList_Type, "set_b_dicts", true) < 0) {
        return nullptr;
    }
    std::vector<IntervalVar> set_a, set_b;
    std::vector<MatchesVar> matches;
    // The engine allocates and so may throw, and a C++ exception must not unwind through the
    // interpreter's C frames; hence the call goes through guarded. It runs only once both lists
    // have converted.
    if (cues_from_list(args[0], set_a) < 0 || cues_from_list(args[1], set_b) < 0 ||
        !cvkit::guarded([&] { matches = find_intersections_c(set_a, set_b); })) {
        return nullptr;
    }
    Owned result(PyList_New(0));
    if (!result) return nullptr;
    for (const MatchesVar& match : matches) {
        // Looked up by name for each group instead of calling the C++ function directly, so
        // whatever the lookup finds under match_to_dict does the conversion. With no groups there
        // is no lookup, and the result is an empty list.
        Owned convert(cvkit::lookup_name(cvkit::function_globals(func), match_to_dict_name));
        // Each step runs only if the one before it succeeded, so the single null check below
        // covers all three.
        Owned group(convert ? match_to_py(match) : nullptr);
        Owned converted(group ? PyObject_CallOneArg(convert.get(), group.get()) : nullptr);
        if (!converted || PyList_Append(result.get(), converted.get()) < 0) return nullptr;
    }
    return result.release();
}

const char* const interval_params[] = {"interval"};
const char* const match_params[] = {"match"};
// The implementation reads args by index, so set_a_dicts must stay first; the 2 in the table below
// is this array's length.
const char* const intersections_params[] = {"set_a_dicts", "set_b_dicts"};

// Bound in this order.
const cvkit::FunctionSpec functions[] = {
    {"interval_to_dict", nullptr, record_doc, {"interval_to_dict", interval_params, 1}, nullptr, interval_to_dict},
    {"match_to_dict", nullptr, record_doc, {"match_to_dict", match_params, 1}, nullptr, match_to_dict},
    {"find_intersections", nullptr, intersections_doc, {"find_intersections", intersections_params, 2}, nullptr,
     find_intersections},
};

// After a failed parse the stored margin is still the default: PAIR_MARGIN=abc would leave 1000.
// Raising ValueError here stops the import, so nothing is paired with a tolerance the user did not
// choose.
int check_margin() {
    if (margin_error().empty()) return 0;
    PyErr_SetString(PyExc_ValueError, margin_error().c_str());
    return -1;
}

int fill_module(PyObject* module) {
    Owned module_name(PyUnicode_FromString(module_record.full_name));
    if (!module_name || check_margin() < 0 || prepare_conversion_constants() < 0 ||
        !cvkit::interned(match_to_dict_name, "match_to_dict") ||
        !add_interval_search_type(module, module_name.get()) ||
        cvkit::add_functions(module, module_record.full_name, functions) < 0) {
        return -1;
    }
    // PyModule_AddObjectRef takes its own reference, so the local one stays with Owned.
    Owned test_dict(PyDict_New());
    return test_dict ? PyModule_AddObjectRef(module, "__test__", test_dict.get()) : -1;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(cvkit::create_slot<module_record>)},
    {Py_mod_exec, reinterpret_cast<void*>(cvkit::exec_slot<module_record, fill_module>)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "cue_align", nullptr, 0, nullptr, module_slots, nullptr, nullptr, nullptr,
};

}  // namespace

// Multi-phase initialisation: this returns only the definition, and the import system then runs
// the create and exec slots, so a bad PAIR_MARGIN surfaces from fill_module, not here.
PyMODINIT_FUNC PyInit_cue_align(void) { return PyModuleDef_Init(&module_def); }
