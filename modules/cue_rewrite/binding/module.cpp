// The extension module c_vernifier.cue_rewrite: converts arguments, calls one
// engine function, converts the answer back.
#include <cvkit/cvkit.hpp>

#include <string>

#include "cue_rewrite.h"
#include "dict_bridge.h"

using cvkit::Owned;

namespace {

// Needs static storage, since PyInit_cue_rewrite passes it as a template argument.
cvkit::ModuleRecord module_record{"cue_rewrite", "c_vernifier.cue_rewrite"};

using RewriteEntry = std::string (*)(const std::string&, const std::string&);

// Shared body of the two rewriting functions: exact str arguments, encoded
// as UTF-8, one engine call, its answer decoded back.
PyObject* rewrite(RewriteEntry entry, PyObject* const* args) {
    // Both types are checked before either text is encoded, so a wrong second argument is reported
    // ahead of an encoding failure in the first. The false means None is refused too.
    if (cvkit::check_exact_type(args[0], &PyUnicode_Type, "subfile", false) < 0 ||
        cvkit::check_exact_type(args[1], &PyUnicode_Type, "replacementFile", false) < 0) {
        return nullptr;
    }
    std::string subfile, replacement_file, result;
    if (cvkit::utf8_from_str(args[0], subfile) < 0 || cvkit::utf8_from_str(args[1], replacement_file) < 0) {
        return nullptr;
    }
    // The engine is C++ and may throw; an exception must not travel into the interpreter's C
    // frames, so the call runs inside guarded.
    if (cvkit::guarded([&] { result = entry(subfile, replacement_file); }) < 0) return nullptr;
    return cvkit::str_from_utf8(result);
}

PyObject* cue_rewrite_py(PyObject*, PyObject* const* args) { return rewrite(cueRewrite, args); }

PyObject* overwrite_subs(PyObject*, PyObject* const* args) { return rewrite(overwriteSubs, args); }

// str.encode(obj, "utf-8") of an argument that passed the str-or-None test.
int encode_argument(PyObject* obj, std::string& out) {
    // None gets past the type check in find_key_by_string_wrapper, so it is turned away here, with
    // the wording str.encode uses.
    if (obj == Py_None) {
        PyErr_SetString(PyExc_TypeError, "descriptor 'encode' for 'str' objects doesn't apply to a 'NoneType' object");
        return -1;
    }
    return cvkit::encoded_utf8(obj, out);
}

PyObject* find_key_by_string_wrapper(PyObject*, PyObject* const* args) {
    if (cvkit::check_exact_type(args[0], &PyDict_Type, "py_dictionary", true) < 0 ||
        cvkit::check_exact_type(args[1], &PyUnicode_Type, "target_string", true) < 0 ||
        cvkit::check_exact_type(args[2], &PyUnicode_Type, "search_array", true) < 0) {
        return nullptr;
    }
    OuterMap dictionary;
    std::string target, search, result;
    // Conversion runs left to right and stops at the first failure: when both the dictionary and
    // target_string are None, the caller sees the AttributeError for the dictionary.
    if (to_cpp_dict(args[0], dictionary) < 0 || encode_argument(args[1], target) < 0 ||
        encode_argument(args[2], search) < 0) {
        return nullptr;
    }
    if (cvkit::guarded([&] { result = find_key_by_string(dictionary, target, search); }) < 0) return nullptr;
    return cvkit::str_from_utf8(result);
}

const char* const rewrite_params[] = {"subfile", "replacementFile"};
// Name and type alternate up to the closing null; "return" stands for the result.
const char* const rewrite_annotations[] = {"subfile", "str", "replacementFile", "str", "return", "str", nullptr};
const char* const lookup_params[] = {"py_dictionary", "target_string", "search_array"};

// The bodies read args by position without checking a count, so the parameter list, its length
// here and those indices have to change together.
const cvkit::FunctionSpec cue_rewrite_py_spec = {
    {"cue_rewrite_py", rewrite_params, 2}, nullptr, nullptr, rewrite_annotations, cue_rewrite_py,
};
const cvkit::FunctionSpec overwrite_subs_spec = {
    {"overwrite_subs", rewrite_params, 2}, nullptr, nullptr, rewrite_annotations, overwrite_subs,
};
const cvkit::FunctionSpec lookup_spec = {
    {"find_key_by_string_wrapper", lookup_params, 3}, nullptr, nullptr, nullptr, find_key_by_string_wrapper,
};

// A function becomes visible in Python by being listed here; a spec alone does not add it.
const cvkit::FunctionSpec* const functions[] = {&cue_rewrite_py_spec, &overwrite_subs_spec, &lookup_spec};

int fill_module(PyObject* module) { return cvkit::add_functions(module, module_record.full_name, functions); }

}  // namespace

PyMODINIT_FUNC PyInit_cue_rewrite(void) { return cvkit::init_module<module_record, fill_module>(); }
