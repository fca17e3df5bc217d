/*
 * Keeps the process-wide table of markets and answers questions that need it: which securities
 * match a text or key, where a sub-type lies in its market, which menu command belongs to it, and
 * how its prices and trading minutes are read. A type usually has its low four bits masked off to
 * find the market record, and those bits then pick the sub-type. The functions take the recursive
 * list lock, so they may call each other while holding it. The exception is the default security,
 * whose hook must run with the lock free; code that may reach GetDefaultStock should not hold it.
 */
#include "core/securities/StockManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "core/base/FixedField.h"

// Built at first use. It must be recursive because calls nest: GetTradePeriods holds it while
// GetSubTypeInfo and then GetMarketInfo take it again.
std::recursive_mutex& GetStockListMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

namespace {

// The market table: the class library's integer-keyed map with its 17 buckets, whose
// enumeration order (buckets ascending, the newest record of a bucket first) decides which
// market a search over several markets meets first. The table owns its records.
class CMarketTable {
 public:
  MarketInfo* Lookup(int nKey) const {
    MarketInfo* p = nullptr;
    return m_map.Lookup(nKey, p) ? p : nullptr;
  }
  // Refuses a key already in use, so a record in the table is not overwritten and lost; on false
  // the caller still owns p.
  bool Add(int nKey, MarketInfo* p) {
    if (Lookup(nKey)) return false;
    m_map.SetAt(nKey, p);
    return true;
  }
  // Unlinks the record without deleting it; ownership passes to the caller.
  MarketInfo* Remove(int nKey) {
    MarketInfo* p = Lookup(nKey);
    if (p) m_map.RemoveKey(nKey);
    return p;
  }
  std::vector<MarketInfo*> All() const {
    std::vector<MarketInfo*> all;
    all.reserve((size_t)m_map.GetCount());
    for (POSITION pos = m_map.GetStartPosition(); pos;) {
      int nKey = 0;
      MarketInfo* p = nullptr;
      m_map.GetNextAssoc(pos, nKey, p);
      all.push_back(p);
    }
    return all;
  }
  // Visits the markets until `visit` answers true; no copy of the table, as the look-ups of
  // every pushed record walk it.
  template <typename F>
  bool Any(F visit) const {
    // The position walks the live map, so `visit` must not add or remove markets.
    for (POSITION pos = m_map.GetStartPosition(); pos;) {
      int nKey = 0;
      MarketInfo* p = nullptr;
      m_map.GetNextAssoc(pos, nKey, p);
      if (visit(p)) return true;
    }
    return false;
  }
  std::vector<MarketInfo*> TakeAll() {
    std::vector<MarketInfo*> all = All();
    m_map.RemoveAll();
    return all;
  }

 private:
  CMap<int, int, MarketInfo*, MarketInfo*> m_map;
};

CMarketTable& MarketTable() {
  static CMarketTable table;
  return table;
}

// Each key has to pass through here: 0x8000 is stored as -32768, and a plain cast to int would
// look for 32768 and miss it.
int TableKey(WORD wType) { return (int)(SHORT)wType; }

bool HasSubTypeName(const MarketInfo& r, int i) { return r.m_SubTypes[i].m_szName[0] != 0; }

// Clamped so that a count out of range in a market record cannot lead past the end of m_SubTypes.
int SubTypeCountOf(const MarketInfo& r) {
  return std::clamp<int>(r.m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES);
}

// Atomic because GetDefaultStock loads it without holding the list's lock.
std::atomic<STOCKLOOKUPHOOK> g_pfnStockLookupHook{nullptr};

}  // namespace

// ---- The market table ---------------------------------------------------------------

MarketInfo* GetMarketInfo(WORD wType) {
  if (wType == 0) return nullptr;
  CStockListLock lock;
  // An exact match comes first, then the group's record: 0x1100 falls back to 0x1000 when Shanghai
  // has no record of its own.
  if (MarketInfo* p = MarketTable().Lookup(TableKey(wType))) return p;
  return MarketTable().Lookup(TableKey(GetMarketGroup(wType)));
}

// On TRUE the table owns the record and later deletes it; on FALSE it stays with the caller. A
// record without a table type is filed under its own type, and one with neither is refused, since
// GetMarketInfo answers null for type 0.
BOOL AddMarketInfo(MarketInfo* pInfo) {
  if (!pInfo) return FALSE;
  if (pInfo->m_wTableType == 0) pInfo->m_wTableType = pInfo->m_wType;
  if (pInfo->m_wTableType == 0) return FALSE;
  CStockListLock lock;
  return MarketTable().Add(TableKey(pInfo->m_wTableType), pInfo) ? TRUE : FALSE;
}

BOOL RemoveMarketInfo(WORD wType) {
  CStockListLock lock;
  // No fallback to the group here, unlike GetMarketInfo: 0x1101 removes the record under 0x1100 or
  // nothing. Pointers to the removed record are invalid afterwards.
  MarketInfo* p = MarketTable().Remove(TableKey((WORD)(wType & 0xFFF0)));
  if (!p) return FALSE;
  delete p;
  return TRUE;
}

void FreeAllMarketInfos() {
  CStockListLock lock;
  for (MarketInfo* p : MarketTable().TakeAll()) delete p;
}

void CreateReservedMarkets() {
  CStockListLock lock;
  for (WORD w : {MARKET_BLOCK, MARKET_RESERVED}) {
    auto* p = new MarketInfo(w);
    // A market already present stays as it is and the new record is dropped, so a repeated call
    // does no harm.
    if (!AddMarketInfo(p)) delete p;
  }
}

std::vector<MarketInfo*> GetAllMarketInfos() {
  CStockListLock lock;
  return MarketTable().All();
}

int GetMarketInfosOfGroup(WORD wGroup, std::vector<MarketInfo*>& infos) {
  CStockListLock lock;
  for (MarketInfo* p : MarketTable().All()) {
    // wGroup is compared unmasked, so it must be a bare group such as 0x1000; 0x1100 would match
    // nothing.
    if ((p->GetTableType() & 0xF000) != wGroup) continue;
    // Inserts before the first null or larger type, which keeps a list that was in ascending order
    // sorted. Entries the caller passed in stay and are part of the returned size, whereas
    // GetMarketTypesOfGroup returns just the number it added.
    auto it = std::find_if(infos.begin(), infos.end(),
                           [&](MarketInfo* q) { return !q || q->GetTableType() > p->GetTableType(); });
    infos.insert(it, p);
  }
  return (int)infos.size();
}

int GetMarketTypesOfGroup(WORD wGroup, std::vector<WORD>& types) {
  CStockListLock lock;
  int n = 0;
  for (MarketInfo* p : MarketTable().All()) {
    if ((p->GetTableType() & 0xF000) != wGroup) continue;
    const WORD w = p->GetTableType();
    types.insert(std::find_if(types.begin(), types.end(), [&](WORD q) { return q > w; }), w);
    ++n;
  }
  return n;
}

int CollectStocksOfGroup(std::vector<StockRecord*>* pStocks, WORD wGroup) {
  CStockListLock lock;
  int nTotal = 0;
  for (MarketInfo* p : MarketTable().All()) {
    const WORD w = p->GetTableType();
    // Blocks need this test of their own because 0x1400 also belongs to group 0x1000.
    if (w == MARKET_RESERVED || w == MARKET_BLOCK) continue;
    if (wGroup != 0 && GetMarketGroup(w) != GetMarketGroup(wGroup)) continue;
    // Without a vector the securities are only counted. With one they are appended, and the result
    // is its whole size, earlier entries included.
    if (!pStocks) {
      nTotal += p->GetStockCount();
      continue;
    }
    for (int i = 0; StockRecord* r = p->GetStockAt(i); ++i) pStocks->push_back(r);
  }
  return pStocks ? (int)pStocks->size() : nTotal;
}

// ---- Sub-types ------------------------------------------------------------------------

MarketSubType* GetSubTypeInfo(WORD wType) {
  CStockListLock lock;
  MarketInfo* r = GetMarketInfo((WORD)(wType & 0xFFF0));
  if (!r) return nullptr;
  int i = GetSubTypeIndex(wType);
  // An index past the count reads sub-type 0, so null means that no market was found, not that the
  // sub-type is unknown.
  if (i >= SubTypeCountOf(*r)) i = 0;
  return &r->m_SubTypes[i];
}

int GetSubTypeStockCount(WORD wType) {
  CStockListLock lock;
  const MarketInfo* r = GetMarketInfo((WORD)(wType & 0xFFF0));
  if (!r) return 0;
  const int n = SubTypeCountOf(*r);
  int i = GetSubTypeIndex(wType);
  if (i >= n) i = 0;
  // A type that names an unnamed place reads the last sub-type.
  if (n > 0 && !HasSubTypeName(*r, i)) return r->m_SubTypes[n - 1].m_nStockCount;
  return r->m_SubTypes[i].m_nStockCount;
}

int GetSubTypeStartIndex(WORD wType) {
  CStockListLock lock;
  const MarketInfo* r = GetMarketInfo((WORD)(wType & 0xFFF0));
  if (!r) return 0;
  const int n = SubTypeCountOf(*r);
  if (n == 0) return 0;
  const int i = GetSubTypeIndex(wType);
  if (!HasSubTypeName(*r, i)) return r->m_SubTypes[n - 1].m_nFirstIndex;
  if (i < n) return r->m_SubTypes[i].m_nFirstIndex;
  // GetSubTypeStockCount answers with sub-type 0 for an index past the count, so the start is set
  // back by that same count from the end of the last sub-type. If the last starts at 900 with 100
  // securities and sub-type 0 has 50, the start is 950 and the range ends at 1000.
  const MarketSubType& last = r->m_SubTypes[n - 1];
  return last.m_nFirstIndex + last.m_nStockCount - r->m_SubTypes[0].m_nStockCount;
}

// ---- Lookups --------------------------------------------------------------------------

namespace {

// Searches the markets `accept` admits in table order and stops at the first hit. The returned
// index counts inside that market, so it means nothing without knowing which one matched. On a
// miss the result is negative and *ppRecord is null.
template <class Pred>
int FindInMarkets(StockRecord** ppRecord, LPCSTR pszText, int nFlags, Pred accept) {
  CStockListLock lock;
  if (ppRecord) *ppRecord = nullptr;
  int found = -1;
  MarketTable().Any([&](MarketInfo* p) {
    if (!accept(p->GetTableType())) return false;
    found = p->FindStockIndex(pszText, 0, nFlags);
    if (found < 0) return false;
    if (ppRecord) *ppRecord = p->GetStockAt(found);
    return true;
  });
  return found;
}

}  // namespace

int FindStockInMarkets(StockRecord** ppRecord, LPCSTR pszText, WORD wType, int nFlags) {
  return FindInMarkets(ppRecord, pszText, nFlags, [wType](WORD w) {
    // Type 0 admits every market, blocks and the reserved one included. Otherwise the sub-type
    // bits are ignored: 0x1101 searches the market filed under 0x1100, with no fallback to 0x1000.
    return wType == 0 || (w & 0xFFF0) == (wType & 0xFFF0);
  });
}

// The default security is asked for outside the list's lock (its hook talks to windows).
StockRecord* FindStock(LPCSTR pszText, WORD wType, int nFlags, BOOL bDefault) {
  StockRecord* p = nullptr;
  if (FindStockInMarkets(&p, pszText, wType, nFlags) >= 0) return p;
  // This flag outweighs bDefault.
  if (nFlags & FIND_NO_DEFAULT) return nullptr;
  return bDefault ? GetDefaultStock() : nullptr;
}

StockRecord* FindStockByCode(const StockKey* pKey, BOOL bDefault) {
  StockRecord* p = nullptr;
  if (pKey) {
    char code[7];
    pKey->GetCodeText(code);
    // The market the key names first: the walk over every market is for keys whose table
    // is kept under another type.
    if (pKey->m_wMarketType != 0) {
      // The lock ends with this block, before the default security may be asked for below.
      CStockListLock lock;
      if (MarketInfo* m = MarketTable().Lookup(TableKey((WORD)(pKey->m_wMarketType & 0xFFF0)))) {
        const int i = m->FindStockIndex(code, 0, FIND_BY_CODE);
        if (i >= 0 && (p = m->GetStockAt(i)) != nullptr) return p;
      }
    }
    if (FindStockInMarkets(&p, code, pKey->m_wMarketType, FIND_BY_CODE) >= 0 && p) return p;
  }
  return bDefault ? GetDefaultStock() : nullptr;
}

// The market type is ignored; it has no name for that reason.
int FindStockAnyMarket(StockRecord** ppRecord, LPCSTR pszText, WORD, int nFlags) {
  return FindInMarkets(ppRecord, pszText, nFlags,
                       [](WORD w) { return w != MARKET_BLOCK && w != MARKET_RESERVED; });
}

StockRecord* FindStockAny(LPCSTR pszText, WORD wType, int nFlags) {
  StockRecord* p = nullptr;
  FindStockAnyMarket(&p, pszText, wType, nFlags);
  return p;
}

StockRecord* FindSpecialMarketStock(LPCSTR pszText, int nFlags) {
  CStockListLock lock;
  for (MarketInfo* p : MarketTable().All()) {
    if (p->GetTableType() != MARKET_BLOCK) continue;
    const int i = p->FindStockIndex(pszText, 0, nFlags);
    // Table keys are unique, so once the block market is met its answer is final, even a miss.
    return i < 0 ? nullptr : p->GetStockAt(i);
  }
  return nullptr;
}

// Finds the security, then steps through its sub-type's index range, wrapping at both ends, until
// a filled slot turns up. With start 100 and count 50, a step forward from 149 goes to 100 and a
// step back from 100 goes to 149. Type 0 gives null, as it names no market record.
static StockRecord* StepInSubType(LPCSTR pszText, WORD wType, int nFlags, int nStep) {
  CStockListLock lock;
  int i = FindStockInMarkets(nullptr, pszText, wType, nFlags);
  if (i < 0) return nullptr;
  MarketInfo* r = GetMarketInfo((WORD)(wType & 0xFFF0));
  const int s = GetSubTypeStartIndex(wType), c = GetSubTypeStockCount(wType);
  if (!r || c <= 0) return nullptr;
  const int nStart = i;
  // Bounded by the count because the security found may lie outside the sub-type's range, in which
  // case the walk never comes back to nStart.
  for (int n = 0; n < c; ++n) {
    i += nStep;
    if (i >= s + c || i < s) i = nStep > 0 ? s : s + c - 1;
    if (i == nStart) return nullptr;
    StockRecord* p = r->GetStockAt(i);
    // Slots whose code begins with a zero byte or a blank are empty and passed over.
    if (p && p->m_Key.m_szCode[0] != 0 && p->m_Key.m_szCode[0] != ' ') return p;
  }
  return nullptr;
}

StockRecord* FindNextStockInSubType(LPCSTR pszText, WORD wType, int nFlags) {
  return StepInSubType(pszText, wType, nFlags, +1);
}

StockRecord* FindPrevStockInSubType(LPCSTR pszText, WORD wType, int nFlags) {
  return StepInSubType(pszText, wType, nFlags, -1);
}

// ---- The default security -------------------------------------------------------------

void SetStockLookupHook(STOCKLOOKUPHOOK pfnHook) { g_pfnStockLookupHook = pfnHook; }
STOCKLOOKUPHOOK GetStockLookupHook() { return g_pfnStockLookupHook; }

// Returns the same object on each call and never null; its contents start as 0x1101 "000001" and
// are replaced by what the hook leaves in the copy. A caller that needs the values later should
// copy them, as the next call may change them.
StockRecord* GetDefaultStock() {
  static StockRecord* const s_pDefault = [] {
    auto* p = new StockRecord;  // kept for the life of the process
    p->m_Key.Set(0x1101, "000001");
    return p;
  }();
  // The hook asks the windows for the current security: it runs on a copy, outside the
  // list's lock, so that a window thread waiting for the lock cannot block it.
  if (STOCKLOOKUPHOOK pfn = g_pfnStockLookupHook.load()) {
    StockRecord current;
    {
      CStockListLock lock;
      current.CopyFrom(s_pDefault);
    }
    pfn(&current, 0);
    CStockListLock lock;
    s_pDefault->CopyFrom(&current);
  }
  return s_pDefault;
}

// ---- Sub-type menu commands -----------------------------------------------------------

BOOL AssignSubTypeCommands(WORD wType) {
  CStockListLock lock;
  // The ids run on across all markets of the group in table order, so an added market or a newly
  // filled sub-type can shift the ids of others at the next run.
  int nId = GetGroupCommandBase(wType);
  if (nId < 0) return TRUE;
  for (MarketInfo* p : MarketTable().All()) {
    if (!IsSameMarket(p->GetTableType(), wType)) continue;
    // Zeroed first, so a sub-type that has lost its name and securities does not keep an old id.
    std::memset(p->m_nCommandIds, 0, sizeof p->m_nCommandIds);
    for (int i = 0; i < MARKET_MAX_SUBTYPES; ++i)
      if (p->m_szDisplayNames[i][0] != 0 || p->m_SubTypes[i].m_nStockCount > 0) p->m_nCommandIds[i] = nId++;
  }
  return TRUE;
}

int GetSubTypeCommand(WORD wMarketType, WORD wSubTypeBits) {
  CStockListLock lock;
  for (MarketInfo* p : MarketTable().All()) {
    // wMarketType must have its low four bits clear, such as 0x1100, or no market matches.
    if ((p->GetTableType() & 0xFFF0) != wMarketType) continue;
    const int nId = p->FindSubTypeCommand((WORD)(wMarketType | wSubTypeBits));
    if (nId != -1) return nId;
  }
  return -1;
}

int GetSubTypeOfCommand(int nCommand) {
  CStockListLock lock;
  for (MarketInfo* p : MarketTable().All()) {
    const int nType = p->FindCommandSubType(nCommand);
    if (nType != -1) return nType;
  }
  return -1;
}

// Gives the Shanghai market, or else the combined 0x1000 one, six entries for the all-securities
// classes; the argument is ignored. Run it after AssignSubTypeCommands, which clears the command
// ids of every market in the group, these included.
BOOL AddAllClassesSubTypes(WORD) {
  CStockListLock lock;
  MarketInfo* r = MarketTable().Lookup(TableKey(MARKET_SH));
  if (!r) r = MarketTable().Lookup(TableKey(MARKET_SHSZ));
  if (!r || !r->HasStockArray()) return FALSE;
  static const struct {
    WORD wType;
    const char* pszName;  // GBK
  } kClasses[] = {
      {0x1140, "\xCB\xF9\xD3\xD0\xD6\xB8\xCA\xFD"},   // 所有指数
      {0x1141, "\xCB\xF9\xD3\xD0" "A\xB9\xC9"},       // 所有A股
      {0x1142, "\xCB\xF9\xD3\xD0" "B\xB9\xC9"},       // 所有B股
      {0x1143, "\xCB\xF9\xD3\xD0\xD5\xAE\xC8\xAF"},   // 所有债券
      {0x1144, "\xCB\xF9\xD3\xD0\xBB\xF9\xBD\xF0 "},  // 所有基金 (with its trailing blank)
      {0x114A, "\xCB\xF9\xD3\xD0\xC8\xA8\xD6\xA4 "},  // 所有权证 (with its trailing blank)
  };
  const int nBase = GetGroupCommandBase(MARKET_SHSZ);
  for (int k = 0; k < 6; ++k) {
    // Slots 30 to 35 lie beyond the 16 that the four sub-type bits can address, so they do not
    // collide with real sub-types.
    const int i = 30 + k;
    r->m_SubTypes[i].m_wType = kClasses[k].wType;
    CopyField(r->m_szDisplayNames[i], sizeof r->m_szDisplayNames[i], kClasses[k].pszName);
    // Gives 26707 to 26712, below the first Hong Kong id, 26717.
    r->m_nCommandIds[i] = nBase + 70 + k;
  }
  return TRUE;
}

// ---- Rules that read a sub-type's settings ---------------------------------------------

int GetPriceDecimalsOfType(WORD wType) {
  CStockListLock lock;
  // A setting of 0 counts as unset and leaves the choice to the fixed table.
  if (const MarketSubType* s = GetSubTypeInfo(wType); s && s->m_nDecimals > 0) return s->m_nDecimals;
  return GetFixedPriceDecimalsOfType(wType);
}

// The result is at least 1, so ForexDecimals can divide by it.
int GetPriceUnitOfType(WORD wType) {
  CStockListLock lock;
  if (const MarketSubType* s = GetSubTypeInfo(wType); s && s->m_nPriceUnit > 0) return s->m_nPriceUnit;
  return 1;
}

int GetPriceUnit(const StockRecord* pRecord) { return pRecord ? GetPriceUnitOfType(pRecord->m_Key.m_wMarketType) : 1; }
int GetPriceUnit(const StockKey* pKey) { return pKey ? GetPriceUnitOfType(pKey->m_wMarketType) : 1; }

namespace {

// Decimals of a foreign-exchange rate by its size: the larger the rate, the fewer.
int ForexDecimals(const StockRecord& r) {
  // The division drops the fraction: a stored close of 1253400 with unit 10000 gives 125, hence 2
  // decimals. Values from 10 to 99 pass all the tests and get 3.
  const int v = r.m_lPrevClose / GetPriceUnitOfType(r.m_Key.m_wMarketType);
  if (v >= 10000) return 0;
  if (v >= 1000) return 1;
  if (v >= 100) return 2;
  if (v < 10) return 4;
  return 3;
}

int DecimalsByCodeOrType(const StockKey& key) {
  CStockListLock lock;
  if (GetMarketGroup(key.m_wMarketType) == MARKET_SHSZ) {
    // The code comes before the type here: "500001" under 0x1104 gives 3, though the fixed table
    // has 4 for that sub-type.
    const SHORT n = GetDecimalsByCodePrefix(&key);
    if (n != -1) return n;
  }
  return GetPriceDecimalsOfType(key.m_wMarketType);
}

// Takes no lock for its own read of the setting, so the caller must hold the list's lock. 0 means
// no market or no setting.
int SubTypeDecimals(WORD wType) {
  const MarketSubType* s = GetSubTypeInfo(wType);
  return s ? s->m_nDecimals : 0;
}

}  // namespace

int GetStockPriceDecimals(const StockRecord* pRecord) {
  if (!pRecord) return 2;
  CStockListLock lock;
  const WORD t = pRecord->m_Key.m_wMarketType;
  // The sub-type's setting comes first, then the size of a foreign-exchange rate, then the code
  // prefix and the fixed rule for the type.
  if (const int n = SubTypeDecimals(t); n > 0) return n;
  if (!pRecord->IsBlank() && IsSameMarket(t, MARKET_FOREX)) return ForexDecimals(*pRecord);
  return DecimalsByCodeOrType(pRecord->m_Key);
}

int GetPriceDecimals(const StockKey* pKey) {
  if (!pKey) return 2;
  {
    // Held for this read only: FindStockByCode below may reach GetDefaultStock, whose hook must
    // run with the lock free.
    CStockListLock lock;
    if (const int n = SubTypeDecimals(pKey->m_wMarketType); n > 0) return n;
  }
  if (IsSameMarket(pKey->m_wMarketType, MARKET_FOREX)) {
    // With TRUE the result is never null, so it can be used without a test.
    StockRecord* p = FindStockByCode(pKey, TRUE);
    if (!p->IsBlank()) return GetStockPriceDecimals(p);
  }
  return DecimalsByCodeOrType(*pKey);
}

const TradePeriod* GetTradePeriods(WORD wType, int* pCount) {
  CStockListLock lock;
  const MarketSubType* s = GetSubTypeInfo(wType);
  if (!s) return nullptr;
  // The count is that of the whole array, so the caller has to pass over empty periods itself. It
  // is not written when there is no market.
  if (pCount) *pCount = MARKET_TRADE_PERIODS;
  return s->m_Periods;
}

int GetTradeMinuteCount(WORD wType) {
  CStockListLock lock;
  const MarketSubType* s = GetSubTypeInfo(wType);
  // One more than the minutes because the opening is a point too: 240 minutes have indexes 0 to
  // 240.
  return s ? s->m_nTradeMinutes + 1 : 0;
}

int GetMinuteOfDay(WORD wType, int nOffset, int* pNextDay) {
  CStockListLock lock;
  const MarketSubType* s = GetSubTypeInfo(wType);
  return s ? GetMinuteOfDay(*s, nOffset, pNextDay) : 0;
}

BOOL GetTimeOfMinuteIndex(time_t& tOut, WORD wType, int nIndex, BOOL bClamp) {
  CStockListLock lock;
  const MarketInfo* r = GetMarketInfo((WORD)(wType & 0xFFF0));
  const MarketSubType* s = GetSubTypeInfo(wType);
  if (!r || !s) return FALSE;
  if (bClamp) {
    const int nTotal = s->m_nTradeMinutes;
    // With 240 minutes, 231 and above become 240 while 230 stays. This also brings an index past
    // the end back to the close, where GetMinuteOfIndex would give -1.
    if (nIndex > nTotal - 10) nIndex = nTotal;
  }
  const int m = GetMinuteOfIndex(*s, nIndex);
  if (m < 0) return FALSE;
  const time_t now = time(nullptr);
  struct tm t {};
  localtime_r(&now, &t);
  int nYear = (int)(r->m_dwDate / 10000), nMonth = (int)(r->m_dwDate / 100 % 100), nDay = (int)(r->m_dwDate % 100);
  // Each part is replaced on its own, so a date of 0 becomes 1 January of the current year.
  if (nDay < 1 || nDay > 31) nDay = 1;
  if (nMonth < 1 || nMonth > 12) nMonth = 1;
  if (nYear < 1970 || nYear > 2038) nYear = t.tm_year + 1900;
  struct tm d {};
  d.tm_year = nYear - 1900;
  d.tm_mon = nMonth - 1;
  d.tm_mday = nDay;
  // A close at minute 1440 gives hour 24, which mktime turns into midnight of the next day.
  d.tm_hour = m / 60;
  d.tm_min = m % 60;
  // Leaves it to mktime to work out whether daylight saving time applies.
  d.tm_isdst = -1;
  tOut = mktime(&d);
  return TRUE;
}

int GetMinuteIndexOfTime(WORD wType, int nHHMM) {
  CStockListLock lock;
  const MarketSubType* s = GetSubTypeInfo(wType);
  return s ? GetMinuteIndexOfTime(*s, nHHMM) : 0;
}

SHORT GetSubTypeAmountUnit(WORD wType) {
  CStockListLock lock;
  const MarketSubType* s = GetSubTypeInfo(wType);
  return s ? s->m_nAmountUnit : 0;
}

StockRecord* GetIndexStockOfKind(int nKind) {
  char code[7];
  int nType = -1;
  GetIndexCodeOfKind(code, nKind, &nType);
  // An unlisted kind leaves nType at -1; without this test the cast below would turn it into
  // 0xFFFF.
  if (nType < 0) return nullptr;
  StockRecord* p = nullptr;
  FindStockInMarkets(&p, code, (WORD)nType, FIND_BY_CODE);
  return p;
}
