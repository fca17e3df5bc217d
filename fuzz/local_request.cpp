// Requests to the local request server, as a page frame hands them over when it works from the
// local store: the first byte is the flag (0: only info and commentary requests, else all), the
// rest the packet, single or bundled. The store holds one market of five securities with two
// trading sessions, and every answer built is read to its last byte.
#include <cstdint>

#include "datastore/local/LocalRequestServer.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), fuzz::AddStoreMarket(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const int flag = in.Byte() & 1;
  volatile uint8_t sum = 0;
  BuildLocalPacketAnswers(in.data, static_cast<int>(in.size), flag, [&](const void* answer, int length) {
    if (length < 0) __builtin_trap();
    const auto* bytes = static_cast<const uint8_t*>(answer);
    for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  });
  return 0;
}
