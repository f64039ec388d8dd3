// sync_map(reference, target, *, cuts=True, framerate=True)
#pragma once

#include <cvkit/cvkit.hpp>

extern const cvkit::FunctionSpec sync_map_spec;
