// Requests to the local request server, as a page frame hands them over when it works from the
// local store: bit 0 of the first byte is the flag (0: only info and commentary requests, else
// all), the rest the packet, single or bundled. The store holds one market of five securities
// with two trading sessions, and every answer built is read to its last byte.
//
// With bit 1 of the first byte set, a file of the store comes before the packet: the next byte
// picks it (even: the info text kpinfo\News\a.txt that the info requests name, odd: the mass
// file of the store's market), the two after it give its length, then come its bytes. Each
// file is removed again after the input, so that no input leaves one for the next.
#include <algorithm>
#include <cstdint>

#include "core/info/InfoProvider.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/files/MassDataFile.h"
#include "datastore/local/LocalRequestServer.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

namespace {

// Where the info requests of the seeds find their text: the folder of provider kpinfo, key News.
CString InfoTextFile() {
  CString folder;
  ResolveInfoPath(nullptr, "", nullptr, nullptr, &folder, "kpinfo", "News", "");
  return folder + "a.txt";
}

// Writes a file of the store at its system path, wherever the store's folders lie.
void PutStoreFile(const CString& path, const uint8_t* data, size_t size) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) __builtin_trap();
  if (size) file.Write(data, static_cast<UINT>(size));
  file.Close();
}

}  // namespace

QUELBO_FUZZ_TARGET(local_request)(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), fuzz::AddStoreMarket(), true);
  (void)ready;
  static const CString infoText = InfoTextFile(), massFile = GetOtherDataPath(0x1101, LOCAL_DATA_MASS);
  fuzz::Input in{data, size};
  const uint8_t options = in.Byte();
  const int flag = options & 1;
  CString file;
  if (options & 2) {
    file = in.Byte() & 1 ? massFile : infoText;
    const size_t length = std::min<size_t>(in.size, size_t(in.Byte()) | size_t(in.Byte()) << 8);
    PutStoreFile(file, in.data, length);
    in.data += length;
    in.size -= length;
  }
  volatile uint8_t sum = 0;
  BuildLocalPacketAnswers(in.data, static_cast<int>(in.size), flag, [&](const void* answer, int length) {
    if (length < 0) __builtin_trap();
    const auto* bytes = static_cast<const uint8_t*>(answer);
    for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  });
  if (!file.IsEmpty()) ::DeleteFile(file);
  return 0;
}
