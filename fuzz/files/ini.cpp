// Ini files: the input is a file read by the profile functions, whole and into small buffers
// (the lists of section and key names are cut to the buffer as they must be).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

namespace {

// A buffer of the size with a guard on each side, checked after the call.
struct Guarded {
  explicit Guarded(size_t size) : bytes(size + 16, 0x5A), size(size) {}
  LPSTR Data() { return bytes.data() + 8; }
  void Check() const {
    for (size_t i = 0; i < 8; ++i)
      if (bytes[i] != 0x5A || bytes[bytes.size() - 1 - i] != 0x5A) __builtin_trap();
  }
  std::vector<char> bytes;
  DWORD size;
};

}  // namespace

QUELBO_FUZZ_TARGET(ini)(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const size_t small = in.Byte() % 32;
  const std::string path = fuzz::WriteFile("fuzz.ini", in.data, in.size);
  const CString file = CString(path.c_str());
  std::vector<std::string> sections;
  for (size_t bufferSize : {small, size_t(4096)}) {
    Guarded names(bufferSize);
    GetPrivateProfileSectionNames(names.Data(), names.size, file);
    names.Check();
    if (bufferSize == 4096)
      for (const char* p = names.Data(); *p && sections.size() < 16; p += strlen(p) + 1) sections.push_back(p);
  }
  for (const std::string& section : sections) {
    for (size_t bufferSize : {small, size_t(4096)}) {
      Guarded keys(bufferSize), entries(bufferSize), value(bufferSize);
      GetPrivateProfileString(section.c_str(), nullptr, "", keys.Data(), keys.size, file);
      keys.Check();
      GetPrivateProfileSection(section.c_str(), entries.Data(), entries.size, file);
      entries.Check();
      if (bufferSize && *keys.Data()) {
        GetPrivateProfileString(section.c_str(), keys.Data(), "default", value.Data(), value.size, file);
        value.Check();
        GetPrivateProfileInt(section.c_str(), keys.Data(), 0, file);
      }
    }
  }
  return 0;
}
