// Answers of a server as the local store writes them: the first byte picks one of the store's
// five securities whose key the answer carries (0-4; above: the key as it stands); the rest is
// the answer. What was stored is then asked for
// again from the local request server with a request of the answer's type for that security,
// and the answer built is read to its last byte.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "datastore/local/LocalAnswerStore.h"
#include "datastore/local/LocalRequestServer.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(answer_store)(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), fuzz::AddStoreMarket(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t pick = in.Byte();
  std::vector<BYTE> answer(in.data, in.data + in.size);
  StockKey key{};
  if (pick % 8 < 5) {
    char code[8];
    std::snprintf(code, sizeof code, "%06d", 600000 + pick % 8);
    key.Set(0x1101, code);
    if (answer.size() >= 16) std::memcpy(answer.data() + 8, &key, sizeof key);
  } else if (answer.size() >= 16) {
    std::memcpy(&key, answer.data() + 8, sizeof key);
  }
  const BYTE* p = answer.empty() ? nullptr : answer.data();
  const int n = static_cast<int>(answer.size());
  StoreReceivedAnswer(p, n, 0);
  WORD wType = 0;
  if (n >= 2) std::memcpy(&wType, p, 2);

  // The same type asked for again: a header with one key and the key after it.
  BYTE request[36] = {};
  RequestHeader h{};
  h.m_wType = wType;
  h.m_lRequester = 77;
  h.m_Key = key;
  h.m_nCount = 1;
  std::memcpy(request, &h, sizeof h);
  std::memcpy(request + sizeof h, &key, sizeof key);
  volatile uint8_t sum = 0;
  BuildLocalPacketAnswers(request, sizeof request, 1, [&](const void* built, int length) {
    if (length < 0) __builtin_trap();
    const auto* bytes = static_cast<const uint8_t*>(built);
    for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  });
  return 0;
}
