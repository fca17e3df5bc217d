// The registry text: the input is Registry.txt of the installation, read again and walked
// under every root (key names, values and their data into buffers of a few sizes).
#include <cstdint>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

namespace {

// Goes depth first. The budget is passed by reference, so values and subkeys at every level draw
// on one count, and once it reaches zero the loops of all the callers end too.
void Walk(HKEY key, int depth, int& budget) {
  for (DWORD i = 0; budget > 0; ++i, --budget) {
    char name[64];
    DWORD nameLength = sizeof name, type = 0;
    BYTE value[64];
    // Odd indexes offer no room for data, so a value that has some takes the too-small path and is
    // not queried by name below.
    DWORD valueSize = (i & 1) ? 0 : sizeof value;
    LONG r = RegEnumValue(key, i, name, &nameLength, nullptr, &type, value, &valueSize);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_SUCCESS) {
      DWORD size = 4;
      RegQueryValueEx(key, name, nullptr, &type, value, &size);
    }
  }
  DWORD subKeys = 0, values = 0, maxName = 0, maxValue = 0;
  RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxName, nullptr, &values, nullptr, &maxValue, nullptr,
                  nullptr);
  for (DWORD i = 0; budget > 0; ++i, --budget) {
    char name[256];
    DWORD nameLength = (i & 1) ? 8 : sizeof name;
    LONG r = RegEnumKeyEx(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    // A name of 8 characters at an odd index does not fit with its terminator, so its subtree is
    // passed over. Keys at depth 32 still have their subkeys listed, but not opened.
    if (r != ERROR_SUCCESS || depth >= 32) continue;
    HKEY sub;
    if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
      Walk(sub, depth + 1, budget);
      RegCloseKey(sub);
    }
  }
}

}  // namespace

QUELBO_FUZZ_TARGET(registry)(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Registry.txt", data, size);
  QRegistryReload();
  // One count for the four roots together: what an earlier root uses up is gone for the later
  // ones.
  int budget = 20000;
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS})
    Walk(root, 0, budget);
  return 0;
}
