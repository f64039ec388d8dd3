// overlap_groups(a, b, min_share=DEFAULT_MIN_SHARE)
#pragma once

#include <cvkit/cvkit.hpp>

extern const cvkit::FunctionSpec overlap_groups_spec;
