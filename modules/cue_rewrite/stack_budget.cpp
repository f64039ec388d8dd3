// Placeholder until the budget is measured: every text is let through.
#include "stack_budget.h"

void requireMatcherStack(const std::string&, size_t)
{
}
