// Zip archives as the zip library unpacks them (downloaded data and start-up files): the input
// is the archive, unpacked into an empty folder that is removed again afterwards. An entry that
// would land outside the folder must refuse the whole archive; nothing may be written outside.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

extern "C" int UnZip(const char* archivePath, const char* destinationFolder);

QUELBO_FUZZ_TARGET(zip)(const uint8_t* data, size_t size) {
  const std::string archive = fuzz::WriteFile("zip/in.zip", data, size);
  const std::string folder = fuzz::Home() + "/zip/out";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  UnZip(archive.c_str(), folder.c_str());
  // Whatever the archive held, the folder beside the output stays as it was: the archive and
  // the output folder alone.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::Home() + "/zip", ec)) {
    (void)entry;
    ++entries;
  }
  if (entries != 2) __builtin_trap();
  std::filesystem::remove_all(folder, ec);
  return 0;
}
