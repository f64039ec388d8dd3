#include "result_forms.h"

#include <cvkit/cvkit.hpp>

#include <string>
#include <vector>

#include "conversions.h"
#include "converter_call.h"

using cvkit::Owned;

namespace {

PyObject* interval_to_dict_name;

int set_new_item(PyObject* dict, RecordKey k, PyObject* value) {
    Owned owned(value);
    return owned ? PyDict_SetItem(dict, record_key(k), owned.get()) : -1;
}

PyObject* interval_result(const IntervalVar& interval) {
    Owned dict(PyDict_New());
    if (!dict || set_new_item(dict.get(), kStart, PyLong_FromLong(interval.start)) < 0 ||
        set_new_item(dict.get(), kEnd, PyLong_FromLong(interval.end)) < 0 ||
        set_new_item(dict.get(), kText, cvkit::str_from_utf8(interval.text)) < 0 ||
        set_new_item(dict.get(), kOriginal, cvkit::str_from_utf8(interval.original)) < 0 ||
        set_new_item(dict.get(), kNl, PyLong_FromLong(interval.nl)) < 0) {
        return nullptr;
    }
    return dict.release();
}

// interval_to_dict(interval_to_py(r)) for r = record_at(k), k below `count`,
// in a new list. The name is looked up for every record; while it resolves to
// this module's own function, whose result is built straight from the record
// (the round trip through the bytes-valued dictionary gives the same result),
// no Python code runs and the namespaces cannot change, so the name found is
// kept until a call into Python.
template <class RecordAt>
PyObject* results_list(std::size_t count, RecordAt&& record_at, PyObject* globals) {
    Owned list(cvkit::unfilled_list(count));
    if (!list) return nullptr;
    Owned convert;
    for (std::size_t k = 0; k < count; ++k) {
        if (!convert && !(convert = Owned(cvkit::lookup_name(globals, interval_to_dict_name)))) return nullptr;
        PyObject* result = through_converter(
            convert.get(), interval_to_dict_spec, [&] { return interval_result(record_at(k)); },
            [&] { return interval_to_py(record_at(k)); },
            [&](PyObject* record) {
                // Python code runs: the name is looked up again for the next record.
                Owned called = std::move(convert);
                return PyObject_CallOneArg(called.get(), record);
            });
        if (!result) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), result);
    }
    return cvkit::finished_list(list);
}

PyObject* intervals_result(const std::vector<IntervalVar>& intervals, PyObject* globals) {
    return results_list(intervals.size(), [&](std::size_t k) -> const IntervalVar& { return intervals[k]; }, globals);
}

PyObject* match_result(const MatchesVar& match, PyObject* globals) {
    Owned dict(PyDict_New());
    if (!dict || set_new_item(dict.get(), kStart, PyLong_FromLong(match.start)) < 0 ||
        set_new_item(dict.get(), kEnd, PyLong_FromLong(match.end)) < 0 ||
        set_new_item(dict.get(), kOriginal, intervals_result(match.original, globals)) < 0 ||
        set_new_item(dict.get(), kReference, intervals_result(match.reference, globals)) < 0) {
        return nullptr;
    }
    return dict.release();
}

PyObject* interval_to_dict(PyObject*, PyObject* const* args) {
    IntervalVar interval;
    return interval_from_py(args[0], interval) < 0 ? nullptr : interval_result(interval);
}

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

int prepare_result_constants() { return cvkit::interned(interval_to_dict_name, "interval_to_dict") ? 0 : -1; }
