/*
 * Builds request packets byte by byte, runs them through the local request server and collects
 * what it sends back, over a store that is rebuilt for each test. SetUp clears the data root
 * before it adds the market and writes its init file, and SetEntry then fills the entries that the
 * answers are built from, so it must run before the requests that read them. TearDown takes the
 * market out again.
 */
#include "LocalStoreFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DatastoreTestUtil.h"
#include "datastore/local/LocalAnswerStore.h"
#include "datastore/local/LocalRequestServer.h"
#include "datastore/files/MarketInitFile.h"

StockKey Key(int i, WORD type) {
  StockKey key;
  key.Set(type, std::to_string(600000 + i).c_str());
  return key;
}

// The header is copied without a check, so total must be at least its 20 bytes; the body key goes
// in only from 28 bytes up.
Bytes MakeRequest(WORD type, size_t total, SHORT units, const StockKey& key) {
  Bytes r(total, 0);
  RequestHeader h{};
  h.m_wType = type;
  h.m_cSequence = 5;
  h.m_lRequester = 77;
  h.m_Key = key;
  h.m_nCount = units;
  memcpy(r.data(), &h, sizeof h);
  if (total >= 28) memcpy(r.data() + 20, &key, 8);
  return r;
}

Bytes GainPageRequest() {
  Bytes r = MakeRequest(0x0203, 36, 0, Key(0));
  Put<WORD>(r, 20, 0x1101);
  Put<SHORT>(r, 22, 0);
  Put<SHORT>(r, 24, 20);
  r[26] = 1;
  Put<SHORT>(r, 28, 10057);
  return r;
}

std::vector<Bytes> Answer(const Bytes& packet, int flag) {
  std::vector<Bytes> out;
  BuildLocalPacketAnswers(packet.data(), static_cast<int>(packet.size()), flag, [&](const void* p, int n) {
    out.emplace_back(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
  });
  return out;
}

std::string RunLogText() {
  std::ifstream log(TestHome() + "/Setting/runlog.dat", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(log)), {});
}

// Matches do not overlap: "aa" occurs twice in "aaaa". The part must not be empty, or the search
// would never move on.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void LocalStore::SetUp() {
  std::error_code ec;
  std::filesystem::remove_all(TestDataRoot(), ec);
  // The file name is the type in decimal, 4352.fen. The error code lets a missing file pass.
  std::filesystem::remove(TestHome() + "/FenshiDat/" + std::to_string(0x1100) + ".fen", ec);
  m_pMarket = AddTestMarket(0x1100, 5, 600000, {{570, 690}, {780, 900}});
  ASSERT_TRUE(SaveMarketInitFile(m_pMarket, TRUE));
}

void LocalStore::TearDown() { RemoveMarketInfo(0x1100); }

void LocalStore::SetEntry(int i, INT32 seed, INT32 price, INT32 refOffset) {
  INT32 words[6], block[28];
  for (int k = 0; k < 6; ++k) words[k] = seed + k;
  for (int k = 0; k < 28; ++k) block[k] = seed * 100 + k;
  // Word 3 holds the price instead of its seed value; with seed 2 its neighbours are 202 and 204.
  block[3] = price;
  ASSERT_TRUE(UpdateEntryPart(Key(i), words, 0, sizeof words));
  ASSERT_TRUE(UpdateEntryPart(Key(i), block, 24, sizeof block));
  m_pMarket->GetStockAt(i)->m_lPrevClose = refOffset;
}
