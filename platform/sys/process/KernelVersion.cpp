/*
 * Parses up to three dotted numbers at the start of uname's release; missing ones stay zero.
 */
#include "platform/sys/process/KernelVersion.h"

#include <sys/utsname.h>

#include <cstdlib>

BOOL QGetKernelVersion(DWORD* major, DWORD* minor, DWORD* build) {
  DWORD numbers[3] = {0, 0, 0};
  utsname u;
  BOOL ok = uname(&u) == 0;
  if (ok) {
    const char* p = u.release;
    for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) {
      char* end = nullptr;
      numbers[i] = DWORD(strtoul(p, &end, 10));
      p = end;
      // "6.1-rc2" stops here at '-' and gives 6, 1, 0.
      if (*p != '.') break;
      ++p;
    }
  }
  if (major) *major = numbers[0];
  if (minor) *minor = numbers[1];
  if (build) *build = numbers[2];
  return ok;
}
