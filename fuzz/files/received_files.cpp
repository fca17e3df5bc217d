// The files the start-up transfer receives: the first byte picks the answer's reader (the
// data and transferred files, the server's configuration text, a block file, a formula file)
// or a plug-in file whose saved header names the version that the start-up request sends;
// the rest is the answer or the file. Archives are installed and notices shown as the program
// does.
#include <cstdint>
#include <vector>

#include "frames/comm/ReceivedFiles.h"
#include "frames/comm/StartupTransfer.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(received_files)(const uint8_t* data, size_t size) {
  static const bool once = [] {
    fuzz::Home();
    return true;
  }();
  (void)once;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  std::vector<BYTE> answer(in.data, in.data + in.size);
  const BYTE* p = answer.empty() ? nullptr : answer.data();
  const int n = static_cast<int>(answer.size());
  ForgetReceivedFileNotices();
  switch (kind % 5) {
    case 0: HandleTransferredFileAnswer(p, n); break;
    case 1: HandleServerConfigAnswer(p, n); break;
    case 2: SaveBlockFileAnswer(p, n, nullptr); break;
    case 3: SaveFormulaFileAnswer(p, n); break;
    case 4: {
      fuzz::WriteFile("ExternDll/fuzz.dll", in.data, in.size);
      ReadPluginFileHeader("fuzz.dll");
      break;
    }
  }
  return 0;
}
