// A dump of the three-level dictionary. The Python modules do not call it.
#pragma once

#include "lookup.h"

// Writes the whole dictionary to std::cout, for diagnosis.
void printMap(const OuterMap& cpp_dict);
