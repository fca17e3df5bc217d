// Outside libraries that the layer loads at their first use instead of linking: most runs never
// need them, and each brings dozens of libraries that the loader would map and relocate at
// every start. Only their headers' types are used; the calls go through bound pointers.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>

// The first of `names` that loads, or null after one line on stderr ("<who>: <what> cannot be
// loaded: <why>") when none does.
inline void* QLoadLateLibrary(std::initializer_list<const char*> names, const char* who, const char* what) {
  for (const char* name : names)
    if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
  const char* why = dlerror();
  std::fprintf(stderr, "%s: %s cannot be loaded: %s\n", who, what, why ? why : "not found");
  return nullptr;
}

// Binds one call of a loaded library; false when the library lacks it.
template <class F>
bool QBindLateCall(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}
