/*
 * Turns interval and match records into plain Python dicts. The two Python functions first parse
 * their argument into a record, then build the dict from it; the two "through" functions start
 * from a record and use whatever the function's name resolves to in the given globals, so a
 * replacement put there takes effect. A match builds its two cue lists through that same lookup.
 * The lookups need the interned names, so prepare_result_constants has to run first. A failed step
 * ends the build with null or -1.
 */
#include "result_forms.h"

#include <cvkit/cvkit.hpp>

#include <string>

#include "conversions.h"

using cvkit::Owned;

namespace {

PyObject* interval_to_dict_name;
PyObject* match_to_dict_name;

// A record text as str: decoded strictly as UTF-8, by length.
int set_text(PyObject* dict, const char* key, const std::string& bytes) {
    Owned text(cvkit::str_from_utf8(bytes));
    // PyDict_SetItemString takes a reference of its own, so the one held by text is still dropped
    // here.
    return text ? PyDict_SetItemString(dict, key, text.get()) : -1;
}

int set_int(PyObject* dict, const char* key, int32_t value) {
    Owned number(PyLong_FromLong(value));
    return number ? PyDict_SetItemString(dict, key, number.get()) : -1;
}

PyObject* interval_result(const IntervalVar& interval) {
    Owned dict(PyDict_New());
    // The chain stops at its first failure, so no further Python call runs with an exception
    // pending. The order of the calls is also the key order of the dict.
    if (!dict || set_int(dict.get(), "start", interval.start) < 0 || set_int(dict.get(), "end", interval.end) < 0 ||
        set_text(dict.get(), "text", interval.text) < 0 || set_text(dict.get(), "original", interval.original) < 0 ||
        set_int(dict.get(), "nl", interval.nl) < 0) {
        return nullptr;
    }
    return dict.release();
}

// The nested cues take the name lookup too, so rebinding interval_to_dict in globals changes what
// a match's dict contains.
int set_results(PyObject* dict, const char* key, const std::vector<IntervalVar>& intervals, PyObject* globals) {
    Owned list(intervals_through_interval_to_dict(intervals, globals));
    return list ? PyDict_SetItemString(dict, key, list.get()) : -1;
}

PyObject* match_result(const MatchesVar& match, PyObject* globals) {
    Owned dict(PyDict_New());
    if (!dict || set_int(dict.get(), "start", match.start) < 0 || set_int(dict.get(), "end", match.end) < 0 ||
        set_results(dict.get(), "original", match.original, globals) < 0 ||
        set_results(dict.get(), "reference", match.reference, globals) < 0) {
        return nullptr;
    }
    return dict.release();
}

PyObject* interval_to_dict(PyObject*, PyObject* const* args) {
    IntervalVar interval;
    return interval_from_py(args[0], interval) < 0 ? nullptr : interval_result(interval);
}

// The lookup for the nested cues uses the globals this function was defined with, as a Python
// function body would.
PyObject* match_to_dict(PyObject* func, PyObject* const* args) {
    MatchesVar match;
    return match_from_py(args[0], match) < 0 ? nullptr : match_result(match, cvkit::function_globals(func));
}

const char* const record_doc = "\n    Convert Example struct to a Python dictionary\n    ";
const char* const interval_params[] = {"interval"};
const char* const match_params[] = {"match"};

}  // namespace

const cvkit::FunctionSpec interval_to_dict_spec = {
    {"interval_to_dict", interval_params, 1}, nullptr, record_doc, nullptr, interval_to_dict,
};
const cvkit::FunctionSpec match_to_dict_spec = {
    {"match_to_dict", match_params, 1}, nullptr, record_doc, nullptr, match_to_dict,
};

int prepare_result_constants() {
    return cvkit::interned(interval_to_dict_name, "interval_to_dict") &&
                   cvkit::interned(match_to_dict_name, "match_to_dict")
               ? 0
               : -1;
}

// When a name resolves to this module's own function, its result is built
// straight from the engine record: the round trip through the bytes-valued
// dictionary gives the same result.
PyObject* intervals_through_interval_to_dict(const std::vector<IntervalVar>& intervals, PyObject* globals) {
    Owned list(PyList_New(0));
    if (!list) return nullptr;
    for (const IntervalVar& interval : intervals) {
        // A replacement is arbitrary Python code and may rebind the name while it runs; looking it
        // up inside the loop lets that count from the next record on. With no records there is no
        // lookup, so an unbound name raises nothing.
        Owned convert(cvkit::lookup_name(globals, interval_to_dict_name));
        if (!convert) return nullptr;
        Owned result;
        if (cvkit::is_function_for(convert.get(), interval_to_dict_spec)) {
            result.reset(interval_result(interval));
        } else {
            Owned record(interval_to_py(interval));
            if (record) result.reset(PyObject_CallOneArg(convert.get(), record.get()));
        }
        // An empty result covers a failed record conversion as well as a failed call.
        if (!result || PyList_Append(list.get(), result.get()) < 0) return nullptr;
    }
    return list.release();
}

PyObject* match_through_match_to_dict(const MatchesVar& match, PyObject* globals) {
    Owned convert(cvkit::lookup_name(globals, match_to_dict_name));
    if (!convert) return nullptr;
    if (cvkit::is_function_for(convert.get(), match_to_dict_spec)) {
        // Passes the globals of the function that was found, not the caller's, because a real call
        // would resolve interval_to_dict there.
        return match_result(match, cvkit::function_globals(convert.get()));
    }
    Owned group(match_to_py(match));
    return group ? PyObject_CallOneArg(convert.get(), group.get()) : nullptr;
}
