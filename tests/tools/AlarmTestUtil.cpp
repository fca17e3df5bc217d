/*
 * Builds the input of the alert tests. A market with two securities goes into the security list,
 * quotes become raw records sized by their market type, and records are strung together behind a
 * 20-byte head as an answer. The keys link these parts: a quote finds its entry and its reference
 * price only if all three use the same market type and code.
 */
#include "AlarmTestUtil.h"

#include "chartlib/data/RealTimeDataSize.h"

namespace alarmtest {

void AddAlarmTestMarket() {
  // Drops the market of an earlier test first, so repeated calls do not pile up.
  RemoveMarketInfo(0x1100);
  auto* m = new MarketInfo(0x1100);
  m->m_dwDate = 20240102;
  m->m_nSubTypeCount = 1;
  MarketSubType& sub = m->m_SubTypes[0];
  sub.m_wType = 0x1101;
  sub.m_nStockCount = 2;
  sub.m_nFirstIndex = 0;
  std::strncpy(sub.m_szName, "A", sizeof sub.m_szName);
  // Minutes since midnight: 570 is 09:30 and 690 is 11:30.
  sub.m_Periods[0].m_nOpen = 570;
  sub.m_Periods[0].m_nClose = 690;
  sub.m_nTradeMinutes = 120;
  m->ResizeStockArray(2);
  const struct {
    const char* code;
    INT32 reference;
  } stocks[] = {{"600000", 10000}, {"600001", 0}};
  for (int i = 0; i < 2; ++i) {
    StockRecord* r = m->GetStockAt(i);
    r->m_Key.Set(0x1101, stocks[i].code);
    std::snprintf(r->m_szName, sizeof r->m_szName, "S%d", i);
    r->m_lPrevClose = stocks[i].reference;
    r->m_dwAvgVolume = 121000;
    m->AddStockToIndexes(r->GetCode(), r->m_szName, "", i);
  }
  AddMarketInfo(m);
}

StockKey Key(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return key;
}

namespace {
// Skips a value that would not fit whole.
template <class T>
void Put(std::vector<BYTE>& b, size_t at, T v) {
  if (at + sizeof v <= b.size()) std::memcpy(b.data() + at, &v, sizeof v);
}
}  // namespace

std::vector<BYTE> Record(const Quote& q, size_t room) {
  // The 32 is the head; the key's market type decides the size of the block behind it.
  const int size = GetRealTimeDataSize(&q.key, 32);
  std::vector<BYTE> b(size + room);
  std::memcpy(b.data(), &q.key, 8);
  // Every field is written where the tests read it, even past the record's own size: a
  // reader that strays beyond the record sees these values.
  std::vector<BYTE> all(160);
  Put(all, 8, q.minute);
  Put(all, 12, q.lastVolume);
  Put(all, 32, q.first);
  Put(all, 40, q.third);
  Put(all, 44, q.last);
  Put(all, 48, q.total);
  Put(all, 52, q.amount);
  for (int k = 0; k < 5; ++k) {
    Put(all, 60 + 8 * k, q.bids[k]);
    Put(all, 100 + 8 * k, q.asks[k]);
  }
  Put(all, 136, q.hand);
  // Starts at 8 because the key is already in place. Fields past the record's size get in only as
  // far as room allows.
  for (size_t i = 8; i < b.size() && i < all.size(); ++i) b[i] = all[i];
  return b;
}

std::vector<BYTE> Answer(const std::vector<std::vector<BYTE>>& records, INT32 count) {
  std::vector<BYTE> b(20);
  const WORD type = 0x0A03;
  std::memcpy(b.data(), &type, 2);
  // A negative count means the true number; a larger one lets a test name records that are not
  // there.
  if (count < 0) count = static_cast<INT32>(records.size());
  std::memcpy(b.data() + 16, &count, 4);
  for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}

AlarmStockEntry* Entry(const StockKey& key, double up, double down, INT32 high, INT32 low) {
  auto* e = new AlarmStockEntry;
  e->m_Key = key;
  e->m_dBreakUpPrice = up;
  e->m_dBreakDownPrice = down;
  e->m_lHighMark = high;
  e->m_lLowMark = low;
  return e;
}

}  // namespace alarmtest
