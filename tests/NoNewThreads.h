// Shared by the test executables: holds the calling process to the threads it has, for the child
// process of a death test that checks what the program does when no thread can be made. Root
// first becomes a user the process limit binds. FALSE when the limit could not be set.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

inline bool ForbidNewThreads() {
  if (::getuid() == 0 && ::setuid(65534) != 0) return false;
  const rlimit none{0, 0};
  return ::setrlimit(RLIMIT_NPROC, &none) == 0;
}
