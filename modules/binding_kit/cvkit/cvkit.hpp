// The binding toolkit shared by the extension modules.
#pragma once

#include "args.hpp"
#include "errors.hpp"
#include "function.hpp"
#include "iterate.hpp"
#include "lists.hpp"
#include "module_init.hpp"
#include "names.hpp"
#include "owned.hpp"
#include "strings.hpp"
#include "unlocked.hpp"
