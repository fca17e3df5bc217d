// Imported .dad and .vkr files: the first byte picks the reader; the rest is the file, opened,
// indexed and every indexed security read in both forms.
#include <cstdint>
#include <cstring>

#include "core/connections/RequestHeader.h"
#include "datastore/download/VkrFileReader.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

namespace {

void ReadAll(CDadFileReader& reader, const uint8_t* data, size_t size) {
  // The keys the blocks of the file name: the reader indexes by them.
  for (size_t at = 0; at + 4 + sizeof(StockKey) <= size; ++at) {
    if (memcmp(data + at, "\xFF\xFF\xFF\xFF", 4) != 0) continue;
    StockKey key;
    if (!reader.ReadBlockKey(static_cast<LONGLONG>(at), key)) continue;
    reader.ReadRaw(&key);
    struct {
      RequestHeader header;
      StockKey key;
    } request{};
    request.key = key;
    reader.Read(&request, 1000);
  }
}

}  // namespace

QUELBO_FUZZ_TARGET(import_files)(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const bool vkr = in.Byte() & 1;
  const std::string path = fuzz::WriteFile(vkr ? "import.vkr" : "import.dad", in.data, in.size);
  if (vkr) {
    CVkrFileReader reader;
    if (reader.Open(CString(path.c_str()), 0)) ReadAll(reader, in.data, in.size);
  } else {
    CDadFileReader reader;
    if (reader.Open(CString(path.c_str()), 0)) ReadAll(reader, in.data, in.size);
  }
  return 0;
}
