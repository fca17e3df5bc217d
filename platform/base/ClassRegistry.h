// The run-time class registry seen from the module loader: a library's class records live in
// the library's own memory, so they leave the registry before the library is unmapped.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct CRuntimeClass;

using QAddressRange = std::pair<std::uintptr_t, std::uintptr_t>;  // [first, second)

// Takes the classes whose records lie in one of the ranges out of the registry; returns them.
std::vector<CRuntimeClass*> QTakeClassesIn(const std::vector<QAddressRange>& ranges);
// Puts classes taken out back (the library stayed loaded after all).
void QPutClassesBack(const std::vector<CRuntimeClass*>& classes);
