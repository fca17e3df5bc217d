// A 0x0505 answer of the download service (or another answer type the install hands on),
// installed into the temporary installation.
#include <cstdint>
#include <vector>

#include "datastore/download/InstallDownloadedFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(downloaded_file)(const uint8_t* data, size_t size) {
  static const bool once = [] {
    fuzz::Home();
    QSetShellRunner([](const QShellRequest&) { return INT_PTR(42); });  // help files open nothing
    return true;
  }();
  (void)once;
  // The conversion of the system blocks runs on a thread of its own: it starts only when one
  // input carries both halves of the pair.
  ForgetSystemBlockArrivals();
  std::vector<BYTE> answer(data, data + size);
  InstallDownloadedFile(answer.empty() ? nullptr : answer.data(), static_cast<int>(answer.size()));
  return 0;
}
