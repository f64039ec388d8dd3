// Results made through a converter looked up by name (interval_to_dict,
// match_to_dict), which the caller may have rebound.
#pragma once

#include <cvkit/cvkit.hpp>

// The converter's result for one object: built by `direct()` when `convert`
// is this module's own function `own` (whose result the direct form equals,
// without the intermediate object); otherwise the object `record()` makes is
// passed to `call`. Returns a new reference, or null with an exception set.
template <class Direct, class Record, class Call>
PyObject* through_converter(PyObject* convert, const cvkit::FunctionSpec& own, Direct&& direct, Record&& record,
                            Call&& call) {
    if (cvkit::is_function_for(convert, own)) return direct();
    cvkit::Owned made(record());
    return made ? call(made.get()) : nullptr;
}
