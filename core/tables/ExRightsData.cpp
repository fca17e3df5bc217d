#include "core/tables/ExRightsData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#include "core/base/DateHelpers.h"
#include "core/tables/KLineMarkList.h"
#include "core/base/Paths.h"
#include "core/base/RecordBytes.h"
#include "core/securities/StockKeyTable.h"
#include "core/securities/StockManager.h"
#include "core/tables/TableFile.h"
#include "core/tables/KLineRecord.h"
#include "platform/sys/settings/Profile.h"
#include "platform/win/Message.h"

namespace {

// The table owns its lists' entries.
class CExRightTable {
 public:
  ~CExRightTable() { Clear(); }
  void Clear() {
    for (auto& [key, list] : m_lists.Entries())
      for (ExRightEntry* entry : list) delete entry;
    m_lists.Clear();
  }
  CStockKeyTable<ExRightList> m_lists;
};

std::unique_ptr<CExRightTable> g_exRights;

INT32 ReadI32(const BYTE* p) {
  INT32 v;
  memcpy(&v, p, 4);
  return v;
}

// Volumes are unsigned 32-bit counts: out-of-range and undefined results are clamped.
INT32 ClampedVolume(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return INT32(DWORD(4294967295u));
  return INT32(DWORD(v));
}

// A key whose file form starts with the list-end marker would end the file where its group
// begins, losing every group after it: such a key is never kept.
bool ReadsAsListEnd(const StockKey& key) {
  BYTE buf[EXRIGHT_GROUP_HEAD_SIZE];
  ExRightGroupHead head{};
  head.m_Key = key;
  return WriteExRightGroupHead(head, buf, sizeof buf) >= 4 && ReadI32(buf) == EXRIGHT_LIST_END;
}

void SaveExRightTable(LPCSTR pszPath) {
  if (!g_exRights || g_exRights->m_lists.GetCount() == 0) return;
  std::vector<BYTE> bytes(EXRIGHT_FILE_HEADER_SIZE, 0);
  for (const auto& [key, list] : g_exRights->m_lists.Entries()) {
    if (ReadsAsListEnd(key)) continue;
    BYTE buf[EXRIGHT_GROUP_HEAD_SIZE];
    ExRightGroupHead head{};
    head.m_Key = key;
    bytes.insert(bytes.end(), buf, buf + WriteExRightGroupHead(head, buf, sizeof buf));
    for (const ExRightEntry* entry : list) {
      ExRightRecord rec{static_cast<INT32>(PackedDateToTime(entry->m_nDate, 0)), entry->m_fBonusRatio,
                        entry->m_fRightsRatio, entry->m_fRightsPrice, entry->m_fDividend};
      BYTE r[sizeof(ExRightRecord)];
      bytes.insert(bytes.end(), r, r + WriteExRightRecord(rec, r, sizeof r));
    }
    const INT32 end = EXRIGHT_LIST_END;
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&end), reinterpret_cast<const BYTE*>(&end) + 4);
  }
  WriteTableFile(pszPath, bytes.data(), bytes.size());
}

// Reads the groups of a file image into the table; answers the latest time value seen.
INT32 ParseExRightFile(const std::vector<BYTE>& bytes) {
  INT32 latest = 0;
  size_t at = EXRIGHT_FILE_HEADER_SIZE;
  const size_t size = bytes.size();
  bool truncated = false;
  while (!truncated && at < size) {
    if (at + 4 <= size && ReadI32(bytes.data() + at) == EXRIGHT_LIST_END) break;
    ExRightGroupHead head;
    if (!ReadExRightGroupHead(bytes.data() + at, size - at, head)) break;
    at += EXRIGHT_GROUP_HEAD_SIZE;
    ExRightList list;
    while (true) {
      if (at + 4 <= size && ReadI32(bytes.data() + at) == EXRIGHT_LIST_END) {
        at += 4;
        break;
      }
      ExRightRecord rec;
      if (!ReadExRightRecord(bytes.data() + at, size - at, rec)) {
        truncated = true;  // a file that ends inside a group keeps what was read
        break;
      }
      at += sizeof(ExRightRecord);
      latest = std::max(latest, rec.m_nTime);
      list.push_back(new ExRightEntry(MakeExRightEntry(rec)));
    }
    bool inserted = false;
    ExRightList* kept = g_exRights->m_lists.Insert(head.m_Key, ExRightList(), &inserted);
    if (inserted) {
      kept->swap(list);
    } else {
      for (ExRightEntry* entry : list) delete entry;  // the first group of a code wins
    }
  }
  return latest;
}

double Adjusted(double price, double unit, const ExRightEntry& e) {
  return (price / unit + e.m_fCash) / e.m_fFactor * unit;
}

INT32 Truncate(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<INT32>(v);
}

void Mark(KLineRecord* k, ExRightEntry* entry, CKLineMarkList* marks) {
  k->m_wFlags |= KLINE_FLAG_EXRIGHT_DAY | KLINE_FLAG_EXTRA;
  if (KLineMarkChain* slot = marks->GetChainOf(*k)->GetSlot(1)) slot->m_pData = entry;
}

// ---- A run of records at once ----
// Each event is applied to the records it concerns, one event after another in the list's
// order: every record still sees its events in that order, each step truncated, so the
// results are those of the record-by-record form to the last unit. The constants of an event
// are read once, and the four prices of a record go through the same operations side by side
// (no operation is replaced by a cheaper one).

// The day a record is compared by: its date, or the day of a minute record's packed time.
DWORD CompareDayOf(DWORD d) {
  return d > 99999999u ? (d / 100000000u + 1990u) * 10000u + (d / 10000u) % 10000u : d;
}

// The four prices of a record side by side. The loops below are compiled twice, the form for
// the processor chosen when the program loads: with the 256-bit instructions one division
// serves all four, without them the compiler splits them into pairs. Every lane goes through
// exactly the scalar operations; the wide form enables no fused multiply-add, so nothing is
// contracted either.
typedef double PriceQuad __attribute__((vector_size(32)));
typedef INT32 PriceIntQuad __attribute__((vector_size(16)));

constexpr size_t kPricesAt = offsetof(KLineRecord, m_lOpen);
static_assert(offsetof(KLineRecord, m_lClose) == kPricesAt + 3 * sizeof(INT32), "open, high, low, close in a row");

// The prices of a record; four values truncated as Truncate above does, lane by lane, into
// 16 bytes. By reference: a wide vector passed by value would depend on the clone's calling
// convention.
__attribute__((always_inline)) inline void LoadPrices(const KLineRecord* p, PriceQuad& a) {
  PriceIntQuad v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(p) + kPricesAt, sizeof v);
  a = __builtin_convertvector(v, PriceQuad);
}

__attribute__((always_inline)) inline void TruncateQuad(const PriceQuad& a, void* pOut) {
  constexpr PriceQuad kLowest = {-2147483648.0, -2147483648.0, -2147483648.0, -2147483648.0};
  constexpr PriceQuad kHighest = {2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0};
  PriceQuad t = a > kLowest ? a : kLowest;  // an undefined value too
  t = t < kHighest ? t : kHighest;
  const PriceIntQuad v = __builtin_convertvector(t, PriceIntQuad);
  std::memcpy(pOut, &v, sizeof v);
}

__attribute__((always_inline)) inline void StorePrices(KLineRecord* p, const PriceQuad& a) {
  TruncateQuad(a, reinterpret_cast<BYTE*>(p) + kPricesAt);
}

__attribute__((always_inline)) inline void ForwardPrices(KLineRecord* p, double x, double cash, double factor) {
  PriceQuad a;
  LoadPrices(p, a);
  StorePrices(p, (a / x + cash) / factor * x);
  p->m_lVolume = ClampedVolume(std::trunc(DWORD(p->m_lVolume) * factor));
}

__attribute__((target_clones("avx2", "default")))
void ForwardOver(KLineRecord* p, KLineRecord* end, const ExRightEntry& e, double x) {
  const double cash = e.m_fCash, factor = e.m_fFactor;
  // The levels go four records at a time, side by side as well.
  for (; end - p >= 4; p += 4) {
    for (int k = 0; k < 4; ++k) ForwardPrices(p + k, x, cash, factor);
    const PriceQuad level = {double(p[0].m_lLevel), double(p[1].m_lLevel), double(p[2].m_lLevel),
                             double(p[3].m_lLevel)};
    INT32 adjusted[4];
    TruncateQuad((level / x + cash) / factor * x, adjusted);
    for (int k = 0; k < 4; ++k) p[k].m_lLevel = adjusted[k];
  }
  for (; p != end; ++p) {
    ForwardPrices(p, x, cash, factor);
    p->m_lLevel = Truncate((p->m_lLevel / x + cash) / factor * x);
  }
}

__attribute__((target_clones("avx2", "default")))
void BackwardOver(KLineRecord* p, KLineRecord* end, const ExRightEntry& e, double x) {
  const double factor = e.m_fFactor;
  const double add = -double(e.m_fRightsRatio) * e.m_fRightsPrice + e.m_fDividend;
  for (; p != end; ++p) {
    PriceQuad a;
    LoadPrices(p, a);
    StorePrices(p, (a / x * factor + add) * x);
    p->m_lVolume = ClampedVolume(std::trunc(DWORD(p->m_lVolume) / factor));
  }
}

// The marks of a run: per record, in the list's order, what the record-by-record form marks
// (marking neither reads nor writes a price, so it may follow the adjustment).
void MarkRun(KLineRecord* pRecords, int nCount, const ExRightList& list, int nMode, CKLineMarkList* marks) {
  std::vector<ExRightEntry*> byDate(list.begin(), list.end());
  std::stable_sort(byDate.begin(), byDate.end(),
                   [](const ExRightEntry* a, const ExRightEntry* b) { return DWORD(a->m_nDate) < DWORD(b->m_nDate); });
  for (int i = 0; i < nCount; ++i) {
    KLineRecord* k = pRecords + i;
    const DWORD d = k->m_dwTime;
    auto it = std::lower_bound(byDate.begin(), byDate.end(), d,
                               [](const ExRightEntry* e, DWORD day) { return DWORD(e->m_nDate) < day; });
    bool marked = false;
    for (; it != byDate.end() && DWORD((*it)->m_nDate) == d; ++it) {
      // Forward, an entry that adjusts the record does not mark it: only a minute record can
      // share a date value with an entry and still lie before its day.
      if ((nMode & EXRIGHT_FORWARD) && (*it)->m_bValid == 1 && CompareDayOf(d) < d) continue;
      Mark(k, *it, marks);
      marked = true;
      if (!(nMode & (EXRIGHT_FORWARD | EXRIGHT_BACKWARD))) break;  // the first entry of the date
    }
    if ((nMode == 2 || nMode == 3) && !marked) {
      k->m_wFlags &= ~KLINE_FLAG_EXTRA;
      if (KLineMarkChain* chain = marks->FindChain(k->m_dwExtra))
        if (KLineMarkChain* slot = chain->GetSlot(1)) slot->m_pData = nullptr;
    }
  }
}

}  // namespace

BOOL ReadExRightGroupHead(const BYTE* p, size_t len, ExRightGroupHead& head) {
  if (!ReadRecordBytes(p, len, head)) return FALSE;
  head.m_Key = NormalizeStockKey(head.m_Key);
  return TRUE;
}

size_t WriteExRightGroupHead(const ExRightGroupHead& head, BYTE* p, size_t cap) {
  ExRightGroupHead out{};
  out.m_Key = FileStockKey(head.m_Key);
  return WriteRecordBytes(out, p, cap);
}

BOOL ReadExRightRecord(const BYTE* p, size_t len, ExRightRecord& rec) { return ReadRecordBytes(p, len, rec); }

size_t WriteExRightRecord(const ExRightRecord& rec, BYTE* p, size_t cap) { return WriteRecordBytes(rec, p, cap); }

ExRightEntry MakeExRightEntry(INT32 nDate, const float values[4]) {
  ExRightEntry e{};
  e.m_bValid = 1;
  e.m_nDate = nDate;
  const float sum = values[0] + values[1];
  e.m_fFactor = sum == 0 ? 1.0f : 1.0f + sum;
  if (!std::isfinite(sum) || !(e.m_fFactor > 0) || !std::isfinite(e.m_fFactor)) {
    // No share count shrinks to nothing or below: such an event adjusts nothing, and is kept
    // as it came so that saving the table loses nothing.
    WriteCoreError(__FILE__, __LINE__, "\xB3\xFD\xC8\xA8\xBC\xC7\xC2\xBC\xB5\xC4\xCB\xCD\xB9\xC9\xD3\xEB\xC5\xE4\xB9\xC9\xB1\xC8\xC0\xFD\xD6\xAE\xBA\xCD\xB2\xBB\xB4\xF3\xD3\xDA-1\xA3\xAC\xD2\xD1\xBA\xF6\xC2\xD4");  // 除权记录的送股与配股比例之和不大于-1，已忽略
    e.m_bValid = 0;
    e.m_fFactor = 1.0f;
  }
  e.m_fCash = values[2] * values[1] - values[3];
  e.m_fBonusRatio = values[0];
  e.m_fRightsRatio = values[1];
  e.m_fRightsPrice = values[2];
  e.m_fDividend = values[3];
  return e;
}

ExRightEntry MakeExRightEntry(const ExRightRecord& rec) {
  const float values[4] = {rec.m_fBonusRatio, rec.m_fRightsRatio, rec.m_fRightsPrice, rec.m_fDividend};
  return MakeExRightEntry(TimeToDateNumber(static_cast<time_t>(rec.m_nTime)), values);
}

CString GetExRightFilePath() { return GetPathOfType(PATH_SETTING) + EXRIGHT_FILE_NAME; }

int LoadExRightData(LPCSTR pszPath) {
  const CString defaultPath = GetExRightFilePath();
  CString path = pszPath ? pszPath : "";
  if (!path.IsEmpty() && path.CompareNoCase(defaultPath) == 0) {
    SaveExRightTable(defaultPath);
    return 0;
  }
  if (!g_exRights) g_exRights = std::make_unique<CExRightTable>();
  g_exRights->Clear();
  const bool import = !path.IsEmpty();
  if (!import) path = defaultPath;

  std::vector<BYTE> bytes;
  if (!ReadTableFile(path, bytes) || bytes.empty()) return g_exRights->m_lists.GetCount();
  if (import) WriteTableFile(defaultPath, bytes.data(), bytes.size());
  INT32 latest = 0;
  try {
    latest = ParseExRightFile(bytes);
  } catch (const std::bad_alloc&) {
    g_exRights->Clear();
    return 0;
  }
  if (latest > 0) {
    CString date;
    date.Format("%08d", TimeToDateNumber(static_cast<time_t>(latest)));
    WritePrivateProfileString("LastUpdated", "exright.dat", date, GetPathOfType(PATH_SETTING) + "ZindleStar.ini");
  }
  return g_exRights->m_lists.GetCount();
}

void FreeExRightData(BOOL bFreeMap) {
  if (bFreeMap)
    g_exRights.reset();
  else if (g_exRights)
    g_exRights->Clear();
}

int GetExRightCount() { return g_exRights ? g_exRights->m_lists.GetCount() : 0; }

ExRightList* FindExRightList(const StockKey* pKey) {
  if (!pKey || !g_exRights) return nullptr;
  if (ReadsAsListEnd(*pKey)) {
    WriteCoreError(__FILE__, __LINE__, "\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB\xD3\xEB\xB3\xFD\xC8\xA8\xB1\xED\xB5\xC4\xBD\xE1\xCA\xF8\xB1\xEA\xBC\xC7\xCF\xE0\xCD\xAC\xA3\xAC\xB2\xBB\xD3\xE8\xB1\xA3\xB4\xE6");  // 股票代码与除权表的结束标记相同，不予保存
    return nullptr;
  }
  if (ExRightList* list = g_exRights->m_lists.Find(*pKey)) return list;
  return g_exRights->m_lists.Insert(*pKey, ExRightList());
}

int CopyExRightData(const StockKey* pKey, ExRightList& entries) {
  entries.clear();
  ExRightList* list = FindExRightList(pKey);
  if (!list) return 0;
  entries = *list;
  return static_cast<int>(entries.size());
}

int ApplyExRightsToRecords(KLineRecord* pRecords, int nCount, const StockKey* pKey, int nMode) {
  if (!pRecords || !pKey || nMode == 0 || !g_exRights) return -1;
  const ExRightList* list = g_exRights->m_lists.Find(*pKey);
  if (!list) return -1;
  const int mode = nMode == 1 ? EXRIGHT_FORWARD : nMode;
  const int unit = GetPriceUnitOfType(pKey->m_wMarketType);
  if (nCount > 0) AdjustKLinesForExRights(pRecords, nCount, list, mode, unit, nullptr);
  return nCount;
}

BOOL AdjustKLineForExRights(KLineRecord* k, const ExRightList* pList, int nMode, int nPriceUnit,
                            CKLineMarkList* marks) {
  if (!k || !pList) return TRUE;
  const DWORD d = k->m_dwTime;
  // A minute record's day, from the packed minute time.
  const DWORD y = d > 99999999u ? (d / 100000000u + 1990u) * 10000u + (d / 10000u) % 10000u : 0u;
  const double x = nPriceUnit > 0 ? nPriceUnit : 1;
  bool marked = false;
  auto markIfDay = [&](ExRightEntry* e) {
    if (marks && DWORD(e->m_nDate) == d) {
      Mark(k, e, marks);
      marked = true;
    }
  };

  if (nMode & EXRIGHT_FORWARD) {
    for (ExRightEntry* e : *pList) {
      const DWORD date = DWORD(e->m_nDate);
      if (e->m_bValid == 1 && (d < date || (y != 0 && y < date))) {
        k->m_lOpen = Truncate(Adjusted(k->m_lOpen, x, *e));
        k->m_lHigh = Truncate(Adjusted(k->m_lHigh, x, *e));
        k->m_lLow = Truncate(Adjusted(k->m_lLow, x, *e));
        k->m_lClose = Truncate(Adjusted(k->m_lClose, x, *e));
        // More shares after the event: earlier volumes grow by the factor; the amount of
        // money traded is what it was.
        k->m_lVolume = ClampedVolume(std::trunc(DWORD(k->m_lVolume) * double(e->m_fFactor)));
        k->m_lLevel = Truncate(Adjusted(k->m_lLevel, x, *e));
      } else {
        markIfDay(e);
      }
    }
  } else if (nMode & EXRIGHT_BACKWARD) {
    for (ExRightEntry* e : *pList) {
      const DWORD date = DWORD(e->m_nDate);
      if (e->m_bValid == 1 && ((y == 0 && d >= date) || (y != 0 && y >= date))) {
        const double add = -double(e->m_fRightsRatio) * e->m_fRightsPrice + e->m_fDividend;
        auto back = [&](INT32 p) { return Truncate((p / x * e->m_fFactor + add) * x); };
        k->m_lOpen = back(k->m_lOpen);
        k->m_lHigh = back(k->m_lHigh);
        k->m_lLow = back(k->m_lLow);
        k->m_lClose = back(k->m_lClose);
        // Prices after the event are raised to the earlier scale: volumes shrink by the
        // factor.
        k->m_lVolume = ClampedVolume(std::trunc(DWORD(k->m_lVolume) / double(e->m_fFactor)));
      }
      markIfDay(e);
    }
  } else if (marks) {
    for (ExRightEntry* e : *pList) {
      if (DWORD(e->m_nDate) == d) {
        Mark(k, e, marks);
        return TRUE;
      }
    }
  }
  if ((nMode == 2 || nMode == 3) && marks && !marked) {
    k->m_wFlags &= ~KLINE_FLAG_EXTRA;
    if (KLineMarkChain* chain = marks->FindChain(k->m_dwExtra))
      if (KLineMarkChain* slot = chain->GetSlot(1)) slot->m_pData = nullptr;
  }
  return TRUE;
}

BOOL AdjustKLinesForExRights(KLineRecord* pRecords, int nCount, const ExRightList* pList, int nMode, int nPriceUnit,
                             CKLineMarkList* pMarks) {
  if (!pRecords || nCount <= 0 || !pList) return TRUE;
  KLineRecord* const end = pRecords + nCount;
  auto earlier = [](const KLineRecord& a, const KLineRecord& b) {
    return CompareDayOf(a.m_dwTime) < CompareDayOf(b.m_dwTime);
  };
  if (!std::is_sorted(pRecords, end, earlier)) {
    for (KLineRecord* k = pRecords; k != end; ++k) AdjustKLineForExRights(k, pList, nMode, nPriceUnit, pMarks);
    return TRUE;
  }
  const double x = nPriceUnit > 0 ? nPriceUnit : 1;
  if (nMode & (EXRIGHT_FORWARD | EXRIGHT_BACKWARD)) {
    for (const ExRightEntry* e : *pList) {
      if (e->m_bValid != 1) continue;
      // The records before the event's day, then those on or after it.
      const DWORD date = DWORD(e->m_nDate);
      KLineRecord* split =
          std::partition_point(pRecords, end, [date](const KLineRecord& r) { return CompareDayOf(r.m_dwTime) < date; });
      if (nMode & EXRIGHT_FORWARD)
        ForwardOver(pRecords, split, *e, x);
      else
        BackwardOver(split, end, *e, x);
    }
  }
  if (pMarks) MarkRun(pRecords, nCount, *pList, nMode, pMarks);
  return TRUE;
}

int ApplyExRightsToView(CExRightsView* pView, const StockKey* pKey, BYTE bValid) {
  if (!pView) return 3;
  if (!pKey) {
    pView->RedrawObject(0);
    return -1;
  }
  ExRightList entries;
  if (CopyExRightData(pKey, entries) == 0) {
    pView->RedrawObject(0);
    return -2;
  }
  // The copy shares the table's entries: this switches them for every later adjustment.
  for (ExRightEntry* e : entries) e->m_bValid = bValid;
  pView->PassUpdateToPage(RegisterWindowMessage("Compile Update Data") - 1, &entries);
  pView->RedrawObject(0);
  return 0;
}
