#include "formula/batch/JobDataServices.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/FinanceData.h"
#include "datastore/files/MarketInitFile.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/values/KPDataSource.h"

namespace {

// Codes are blank-padded in the tables; a formula naming another security pads with zeros.
uint64_t KeyWord(WORD marketType, const char* code) {
  char padded[6];
  for (int i = 0; i < 6; ++i) padded[i] = code[i] ? code[i] : ' ';
  uint64_t word = marketType;
  for (int i = 0; i < 6; ++i) word |= uint64_t(BYTE(padded[i])) << (16 + 8 * i);
  return word;
}
uint64_t KeyWord(const StockKey& key) { return KeyWord(key.m_wMarketType, key.m_szCode); }
// The same code in the same market (the sub-type left out), for a key of another sub-type.
uint64_t MarketWord(const StockKey& key) { return KeyWord(WORD(key.m_wMarketType & 0xFFF0), key.m_szCode); }

struct JobStock {
  StockKey key{};
  LRESULT unit = 0;
  LRESULT decimals = 0;
  bool hasFinance = false;
  bool hasQuote = false;
  FinanceRecord finance{};
  SecuritySnapshot quote{};
};

struct JobSnapshot {
  std::vector<JobStock> stocks;
  std::unordered_map<uint64_t, size_t> byKey;
  std::unordered_map<uint64_t, size_t> byMarket;

  const JobStock* Find(const StockKey* key) const {
    if (!key) return nullptr;
    auto it = byKey.find(KeyWord(*key));
    if (it != byKey.end()) return &stocks[it->second];
    it = byMarket.find(MarketWord(*key));
    return it == byMarket.end() ? nullptr : &stocks[it->second];
  }
};

std::atomic<bool> g_installed{false};
std::atomic<DWORD> g_ownerThread{0};
std::mutex g_snapshotLock;
std::shared_ptr<const JobSnapshot> g_snapshot;
std::atomic<unsigned> g_generation{0};

// The snapshot of this thread's job, refreshed when a new job has taken one. The one it replaces
// lives until the next refresh: a caller may still hold an answer into it (a security record
// taken before a job started, used for the next request).
const JobSnapshot* ThreadSnapshot() {
  thread_local std::shared_ptr<const JobSnapshot> held, previous;
  thread_local unsigned heldGeneration = ~0u;
  const unsigned now = g_generation;
  if (now != heldGeneration) {
    std::lock_guard<std::mutex> guard(g_snapshotLock);
    previous = std::move(held);
    held = g_snapshot;
    heldGeneration = g_generation;
  }
  return held.get();
}

LRESULT KLines(const DataSourceRequest* request) {
  if (!request) return 0;
  thread_local KLineAnswer answer;
  // The reader of RequestLocalKLineData is one per thread.
  KLineBuffer* buffer = RequestLocalKLineData(&request->key);
  if (!buffer || buffer->m_nCount <= 0) return 0;
  answer = KLineAnswer{buffer->m_pData, buffer->m_nCount};
  return reinterpret_cast<LRESULT>(&answer);
}

// The answers of the thread that owns the tables.
LRESULT LiveAnswer(WPARAM command, const StockKey* key) {
  switch (command) {
    case CKPDataSource::ServicePriceUnit: return GetPriceUnit(key);
    case CKPDataSource::ServicePriceDecimals: return GetPriceDecimals(key);
    case CKPDataSource::ServiceFinance: return reinterpret_cast<LRESULT>(GetFinanceData(key));
    case CKPDataSource::ServiceSnapshot: return reinterpret_cast<LRESULT>(GetSecuritySnapshot(key));
    case CKPDataSource::ServiceStockRecord: {
      StockRecord* record = FindStockByCode(key, FALSE);
      // The caller reads the answer as a security key.
      return record ? reinterpret_cast<LRESULT>(&record->m_Key) : 0;
    }
    default: return 0;
  }
}

}  // namespace

void InstallJobDataServices() {
  g_ownerThread = GetCurrentThreadId();
  g_installed = true;
  SetDataServiceProc(JobDataService);
}

bool JobDataServicesInstalled() { return g_installed && GetDataServiceProc() == JobDataService; }

void TakeJobDataSnapshot(const std::vector<StockRecord*>& range) {
  if (!JobDataServicesInstalled()) return;
  auto snapshot = std::make_shared<JobSnapshot>();
  auto add = [&](const StockRecord* record) -> JobStock* {
    if (!record || record->m_Key.IsEmpty()) return nullptr;
    const auto found = snapshot->byKey.find(KeyWord(record->m_Key));
    if (found != snapshot->byKey.end()) return &snapshot->stocks[found->second];
    JobStock stock;
    stock.key = record->m_Key;
    stock.unit = GetPriceUnit(record);
    stock.decimals = GetPriceDecimals(&record->m_Key);
    if (const FinanceRecord* finance = GetFinanceData(&record->m_Key)) {
      stock.finance = *finance;
      stock.hasFinance = true;
    }
    const size_t at = snapshot->stocks.size();
    snapshot->stocks.push_back(stock);
    snapshot->byKey.emplace(KeyWord(stock.key), at);
    snapshot->byMarket.emplace(MarketWord(stock.key), at);
    return &snapshot->stocks[at];
  };
  for (MarketInfo* market : GetAllMarketInfos()) {
    if (!market) continue;
    const int count = market->GetStockCount();
    snapshot->stocks.reserve(snapshot->stocks.size() + size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) add(market->GetStockAt(i));
  }
  // Quotes only for the range: reading one goes to the market's store.
  for (const StockRecord* record : range)
    if (JobStock* stock = add(record))
      if (const SecuritySnapshot* quote = GetSecuritySnapshot(&stock->key)) {
        stock->quote = *quote;
        stock->hasQuote = true;
      }
  std::lock_guard<std::mutex> guard(g_snapshotLock);
  g_snapshot = std::move(snapshot);
  ++g_generation;
}

LRESULT JobDataService(WPARAM command, LPARAM arg) {
  if (command == CKPDataSource::ServiceKLines) return KLines(reinterpret_cast<const DataSourceRequest*>(arg));
  const auto* key = reinterpret_cast<const StockKey*>(arg);
  if (!key) return 0;
  if (GetCurrentThreadId() == g_ownerThread) return LiveAnswer(command, key);
  const JobSnapshot* snapshot = ThreadSnapshot();
  const JobStock* stock = snapshot ? snapshot->Find(key) : nullptr;
  if (!stock) return 0;
  switch (command) {
    case CKPDataSource::ServicePriceUnit: return stock->unit;
    case CKPDataSource::ServicePriceDecimals: return stock->decimals;
    case CKPDataSource::ServiceFinance: return stock->hasFinance ? reinterpret_cast<LRESULT>(&stock->finance) : 0;
    case CKPDataSource::ServiceSnapshot: return stock->hasQuote ? reinterpret_cast<LRESULT>(&stock->quote) : 0;
    case CKPDataSource::ServiceStockRecord: return reinterpret_cast<LRESULT>(&stock->key);
    default: return 0;  // the ex-rights lists are not copied: the jobs read plain K-lines
  }
}
