// Report answers of the local request server: the quotes of listed keys, reports by field
// masks and pages of a report sorted by a column, all from the market store.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/tables/FinanceData.h"
#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "core/info/BlockFileReader.h"
#include "core/base/Paths.h"
#include "core/tables/SmallTables.h"
#include "core/securities/StockManager.h"
#include "datastore/files/IntradayStoreFile.h"
#include "datastore/local/LocalAnswerBuilders.h"
#include "datastore/files/MemBlock.h"
#include "platform/platform.h"

namespace {

#define REPORT_ROW_SIZE 144
// 28 words are 112 bytes, the largest block size that GetLocalRealTimeSize returns, so a row can
// supply the whole real-time block of a quote item.
#define ROW_WORDS 28
#define SELECT_LISTED 0x0800
#define SELECT_BLOCK 0x0400
// The missing values are the two ends of the INT32 range, so a row without a value sorts behind
// the others in the chosen direction.
#define MISSING_ASCENDING 0x7FFFFFFF
#define MISSING_DESCENDING static_cast<INT32>(0x80000000)

// A copy of what one security's entry held at selection time: words are entry bytes 40..151 and
// extra is 16..39. The meaning of ref depends on the column the rows were selected for.
struct ReportRow {
  StockKey key;
  INT32 ref = 0;
  INT32 words[ROW_WORDS] = {};
  INT32 extra[6] = {};
};

// Picks the value that GetReportSortValues compares a row with: previous close, average volume or
// an INT32 of the entry, depending on the column. An unknown security gives 0, which the ratio
// columns treat as no reference.
INT32 ReferenceValue(int column, const StockKey& key, const BYTE* entry) {
  switch (column) {
    case 10049: case 10050: case 10057: case 10059: case 10070: {
      const StockRecord* r = FindStockByCode(&key, FALSE);
      return r != nullptr ? r->m_lPrevClose : 0;
    }
    case 10052: return LoadField<INT32>(entry, 20);
    case 10060: case 10123: {
      const StockRecord* r = FindStockByCode(&key, FALSE);
      return r != nullptr ? static_cast<INT32>(r->m_dwAvgVolume) : 0;
    }
    default: return 0;
  }
}

void FillRow(ReportRow& row, int column, const StockKey& key, const BYTE* entry) {
  row.key = key;
  row.ref = ReferenceValue(column, key, entry);
  memcpy(row.words, entry + 40, sizeof row.words);
  memcpy(row.extra, entry + 16, sizeof row.extra);
}

// Selectors below 0x1300 match one type exactly. From there on the low digit must agree and at
// least one of the bits 0x100 and 0x200: selector 0x1301 takes 0x1101 and 0x1201 but not 0x1001,
// which differs in both.
bool TypeMatches(WORD selector, WORD type) {
  if (selector < 0x1300) return type == selector;
  return (type & 0xF) == (selector & 0xF) && (((type ^ selector) & 0x100) == 0 || ((type ^ selector) & 0x200) == 0);
}

// The rows of a report request: listed keys, a block's keys or a market's entries.
bool SelectRows(WORD selector, const BYTE* keys, int keyCount, const CString& block, int column,
                std::vector<ReportRow>& rows) {
  BYTE entry[LOCAL_ENTRY_SIZE];
  // Keys without a readable entry are left out, so there may be fewer rows than keys. The shared
  // entry buffer can be reused because FillRow copies what it needs.
  auto addKey = [&](const StockKey& key) {
    if (!ReadLocalEntry(key, entry)) return;
    rows.emplace_back();
    FillRow(rows.back(), column, key, entry);
  };
  if (selector == SELECT_LISTED) {
    for (int i = 0; i < keyCount; ++i) addKey(LoadField<StockKey>(keys, 8 * i));
  } else if (selector == SELECT_BLOCK) {
    CByteArray blockKeys;
    const int blockCount = ReadBlockKeys(blockKeys, block);
    for (int i = 0; i < blockCount; ++i) addKey(LoadField<StockKey>(blockKeys.GetData(), 8 * i));
  } else {
    // The low digit is cleared to find the store; TypeMatches applies it afterwards to the single
    // slots.
    CMarketIntradayStore* store = GetLocalMarketStore(selector & 0xFFF0);
    if (store == nullptr) return false;
    int count = 0;
    const IntradayEntrySlot* slots = store->ReadAllEntries(count);
    if (slots == nullptr) return false;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      // Slots with market type 0 hold no security for this purpose and are passed over.
      if (slots[i].m_Key.m_wMarketType == 0 || !TypeMatches(selector, slots[i].m_Key.m_wMarketType)) continue;
      rows.emplace_back();
      // The slot's entry is used in place, so its bytes must be laid out like those ReadLocalEntry
      // delivers.
      FillRow(rows.back(), column, slots[i].m_Key, reinterpret_cast<const BYTE*>(&slots[i].m_Entry));
    }
  }
  // True does not mean that there are rows: an empty list or block also ends here, and callers
  // must check.
  return true;
}

// A zero-terminated text inside the request from `offset`, or "".
CString TextAt(const RequestHeader* pRequest, int nLength, int offset) {
  // An offset at or behind the end gives an empty text, and the length passed on below keeps the
  // search inside the request.
  if (offset >= nLength) return CString();
  const char* p = reinterpret_cast<const char*>(pRequest) + offset;
  return FieldText(p, nLength - offset);
}

// Writes one quote item (key, six words, real-time block); the bytes it takes, 0 when the
// key's market has no block.
int WriteQuoteItem(BYTE* item, const StockKey& key, const BYTE* entry) {
  const int s = GetLocalRealTimeSize(key.m_wMarketType);
  if (s == 0) return 0;
  memcpy(item, &key, 8);
  if (entry != nullptr) {
    memcpy(item + 8, entry + 16, 24);
    memcpy(item + 32, entry + 40, static_cast<size_t>(s));
  }
  // The key takes 8 bytes and the entry part 24, then the block follows: a 0x2000 market takes 32
  // + 108 = 140. Item length thus varies by market, and a reader has to derive it from each key.
  return 32 + s;
}

void BuildQuotes(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  // A negative count is taken as no keys, and the answer then goes out with a zero count.
  const int n = std::max<int>(pRequest->m_nCount, 0);
  if (nLength < 20 + 8 * n) return;
  ZeroFilledBuffer answer;
  // Every item gets the same room, which must be at least 32 + 112 = 144 bytes, plus one spare
  // item. Items are then written without gaps.
  BYTE* p = static_cast<BYTE*>(answer.Allocate(20 + LOCAL_REPORT_ITEM_ROOM * (n + 1)));
  if (p == nullptr) return;
  CopyAnswerHeader(p, pRequest);
  int at = 20, written = 0;
  BYTE entry[LOCAL_ENTRY_SIZE];
  for (int i = 0; i < n; ++i) {
    const StockKey key = LoadField<StockKey>(pRequest, 20 + 8 * i);
    if (GetLocalRealTimeSize(key.m_wMarketType) == 0 || !ReadLocalEntry(key, entry)) continue;
    at += WriteQuoteItem(p + at, key, entry);
    ++written;
  }
  // The count says how many items follow: keys that gave no item are not counted.
  StoreField<INT32>(p, 16, written);
  // The whole buffer is sent, not just the bytes up to the last item, so the count and not the
  // length marks the end.
  sink(p, answer.m_nSize);
}

// Packs the chosen fields in bit order. Bits 0 to 27 of the first mask take four bytes each, but
// words 12 to 15, 22 to 25 and 27 are left as they are in the cleared output: mask 0x1008 writes
// word 3 at 0 and leaves 4..7 zero for word 12. The bytes used must not exceed the record size
// computed in BuildMaskedReport.
int PackFields(BYTE* out, const ReportRow& row, DWORD mask1, DWORD mask2) {
  // Rows of these markets carry their key and no field values, yet still take a full record.
  if ((row.key.m_wMarketType & 0xFFF0) == 0x4000) return 0;
  int at = 0;
  for (int k = 0; k < 32; ++k) {
    if (!(mask1 & (1u << k)) || k >= 28) continue;
    const bool copy = k <= 11 || (k >= 16 && k <= 21) || k == 26;
    if (copy) StoreField<INT32>(out, at, row.words[k]);
    at += 4;
  }
  for (int k = 0; k < 6; ++k) {
    if (!(mask2 & (1u << k))) continue;
    // Of the first extra value just the low 16 bits are sent; the others go out whole.
    StoreField<INT32>(out, at, k == 0 ? static_cast<INT32>(static_cast<WORD>(row.extra[0])) : row.extra[k]);
    at += 4;
  }
  return at;
}

void BuildMaskedReport(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  if (!CheckBodySize(pRequest, 20) || nLength < 32) return;
  const DWORD mask1 = LoadField<DWORD>(pRequest, 20), mask2 = LoadField<DWORD>(pRequest, 24);
  const WORD selector = LoadField<WORD>(pRequest, 28);
  // The stated number is limited to the keys the request really holds: 60 bytes allow (60 - 32) /
  // 8 = 3.
  const int keyCount = std::clamp<int>(LoadField<SHORT>(pRequest, 30), 0, (nLength - 32) / 8);
  std::vector<ReportRow> rows;
  // The bytes from 32 are passed both as keys and as a block name; the selector decides which of
  // them SelectRows uses. Column 0 leaves ref at 0, as this report does not sort.
  if (!SelectRows(selector, reinterpret_cast<const BYTE*>(pRequest) + 32, keyCount, TextAt(pRequest, nLength, 32), 0,
                  rows) ||
      rows.empty())
    return;
  const int r = GetMaskedRecordSize(mask1) + GetMaskedRecordSize(mask2) + 8;
  // Computed in 64 bits so that a large product is caught by the limit below instead of wrapping.
  // Ten rows of 16 bytes give 28 + 160 = 188.
  const long long total = 28 + static_cast<long long>(r) * static_cast<long long>(rows.size());
  MemBlock answer;
  if (total > 0x7FFFFFFF || answer.Alloc(static_cast<int>(total)) == nullptr) {
    WriteDataStoreError(".\\KPDisk", 4207, "memeroy out");
    return;
  }
  BYTE* p = static_cast<BYTE*>(answer.m_pData);
  // PackFields skips some words and whole markets, so their places must be zero beforehand.
  memset(p, 0, static_cast<size_t>(total));
  CopyAnswerHeader(p, pRequest);
  StoreField<DWORD>(p, 16, mask1);
  StoreField<DWORD>(p, 20, mask2);
  StoreField<INT32>(p, 24, static_cast<INT32>(total - 28));
  BYTE* row = p + 28;
  for (const ReportRow& each : rows) {
    memcpy(row, &each.key, 8);
    PackFields(row + 8, each, mask1, mask2);
    row += r;
  }
  sink(p, static_cast<int>(total));
  answer.Free();
}

// One sort value per row; FALSE for a column that cannot be sorted by.
BOOL GetReportSortValues(int column, const std::vector<ReportRow>& rows, std::vector<INT32>& values, INT32 missing) {
  // Rows start as missing, and each case below writes a value just when its inputs allow one.
  values.assign(rows.size(), missing);
  // Columns that stand directly in the row are taken from there; the switch handles the computed
  // ones.
  const int word = GetColumnWordIndex(column);
  const MarketSubType* sh = GetSubTypeInfo(0x1100);
  for (size_t i = 0; i < rows.size(); ++i) {
    const ReportRow& row = rows[i];
    const INT32* w = row.words;
    const double ref = row.ref;
    INT32& v = values[i];
    if (word >= 0) {
      v = w[word];
      continue;
    }
    switch (column) {
      case 10050:
        if (w[3] != 0 && row.ref != 0) v = static_cast<INT32>((static_cast<double>(w[3]) - ref) * 10000);
        break;
      case 10052: case 10175: case 10059: case 10155: case 10123: v = row.ref; break;
      case 10057:
        // The change against the reference in hundredths of a percent: 105 against 100 gives 5 *
        // 10000 / 100 = 500.
        if (row.ref != 0 && w[3] != 0) v = static_cast<INT32>((static_cast<double>(w[3]) - ref) * 10000 / ref);
        break;
      case 10060: {
        int m = sh != nullptr ? LoadField<SHORT>(sh, 30) : 0;
        if (m == 0) m = 1;
        const double divisor = m * ref / 24000.0;
        // The clamp to 2e9 either way keeps the conversion within INT32 and clear of both missing
        // values.
        if (divisor != 0 && w[3] > 0) v = static_cast<INT32>(std::clamp(w[4] / divisor, -2e9, 2e9));
        break;
      }
      case 10065: case 10066: v = 0; break;
      case 10069: {
        // This word holds the bits of a float, so it is copied rather than converted as an
        // integer.
        float amount;
        memcpy(&amount, &w[5], 4);
        if (w[4] != 0) v = static_cast<INT32>(std::clamp(static_cast<double>(amount) * 10000 / w[4], -2e9, 2e9));
        break;
      }
      case 10070:
        // The distance between two words relative to the reference: 110 and 100 with reference 100
        // give 1000.
        if (row.ref > 0 && w[3] > 0) v = static_cast<INT32>((static_cast<double>(w[1]) - w[2]) * 10000 / ref);
        break;
      case 10071: case 10072: {
        // Adds every second word, five for each side. Column 10072 takes the difference, 10071 the
        // share: 300 against 100 gives 200 / 400 * 10000 = 5000.
        const double b = static_cast<double>(w[7]) + w[9] + w[11] + w[13] + w[15];
        const double s = static_cast<double>(w[17]) + w[19] + w[21] + w[23] + w[25];
        if (w[3] <= 0) break;
        if (column == 10072) v = static_cast<INT32>(std::clamp(b - s, -2e9, 2e9));
        else if (b + s > 0) v = static_cast<INT32>((b - s) / (b + s) * 10000);
        break;
      }
      case 10122: {
        const double c = GetCirculatingShares(GetFinanceData(&row.key), &row.key);
        // Without usable finance data or a positive word 3 the row stays missing and sorts last.
        if (c == 0 || c == FINANCE_INVALID_VALUE || w[3] <= 0) break;
        v = static_cast<INT32>(std::clamp(c > 10000 ? w[4] / (c * 0.0001) : w[4] / c, -2e9, 2e9));
        break;
      }
      case 10124: {
        const double e = GetFinanceValue(GetFinanceData(&row.key), 11195);
        if (e == 0 || e == FINANCE_INVALID_VALUE || w[3] <= 0) break;
        v = static_cast<INT32>(std::clamp(w[3] / e, -2e9, 2e9));
        break;
      }
      // One unsupported column ends the whole request, and BuildSortedPage then sends nothing.
      default: return FALSE;
    }
  }
  return TRUE;
}

void BuildSortedPage(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  if (!CheckBodySize(pRequest, 24) || nLength < 36) return;
  const WORD selector = LoadField<WORD>(pRequest, 20);
  const int first = LoadField<SHORT>(pRequest, 22), pageSize = LoadField<SHORT>(pRequest, 24);
  const bool descending = LoadField<BYTE>(pRequest, 26) != 0;
  const int column = LoadField<SHORT>(pRequest, 28);
  if (first < 0 || pageSize <= 0) return;
  const int keyCount = std::clamp<int>(LoadField<SHORT>(pRequest, 32), 0, (nLength - 36) / 8);
  std::vector<ReportRow> rows;
  if (!SelectRows(selector, reinterpret_cast<const BYTE*>(pRequest) + 36, keyCount, TextAt(pRequest, nLength, 36),
                  column, rows))
    return;
  // Row numbers are sorted as SHORT, so at most 32767 rows take part.
  const int v = static_cast<int>(std::min<size_t>(rows.size(), 0x7FFF));
  // The last page may be short: first 40 and size 20 with 50 rows give rows 40 to 49. A page that
  // starts behind the last row gets no answer.
  const int last = std::min(first + pageSize, v);
  const int m = last - first;
  if (m <= 0) return;
  const INT32 missing = descending ? MISSING_DESCENDING : MISSING_ASCENDING;
  std::vector<INT32> values;
  if (!GetReportSortValues(column, rows, values, missing)) return;
  std::vector<SHORT> order(static_cast<size_t>(v));
  for (int i = 0; i < v; ++i) order[static_cast<size_t>(i)] = static_cast<SHORT>(i);
  // Rows without a value hold the missing value, which sorts last either way; equal
  // values keep their selection order.
  std::stable_sort(order.begin(), order.end(), [&](SHORT a, SHORT b) {
    return descending ? values[static_cast<size_t>(a)] > values[static_cast<size_t>(b)]
                      : values[static_cast<size_t>(a)] < values[static_cast<size_t>(b)];
  });
  // Since missing values sort last, this count is also the first sorted position without a value.
  const int c = static_cast<int>(std::count_if(values.begin(), values.begin() + v, [&](INT32 x) { return x != missing; }));
  ZeroFilledBuffer answer;
  BYTE* p = static_cast<BYTE*>(answer.Allocate(20 + LOCAL_REPORT_ITEM_ROOM * (m + 1)));
  if (p == nullptr) return;
  CopyAnswerHeader(p, pRequest);
  // Replaces the request's key in the header with that of the first selected row, which need not
  // be first in the sorted order; it must come after CopyAnswerHeader.
  memcpy(p + 8, &rows[0].key, 8);
  StoreField<INT32>(p, 16, m);
  int at = 20;
  BYTE entry[LOCAL_ENTRY_SIZE];
  for (int pos = first; pos < last; ++pos) {
    const ReportRow& row = rows[static_cast<size_t>(order[static_cast<size_t>(pos)])];
    const int s = GetLocalRealTimeSize(row.key.m_wMarketType);
    // Rows without a value send their key alone but take the full item length, so the receiver can
    // step over them as usual.
    if (pos >= c) {
      memcpy(p + at, &row.key, 8);
      at += 32 + s;
      continue;
    }
    memcpy(p + at, &row.key, 8);
    if (ReadLocalEntry(row.key, entry)) memcpy(p + at + 8, entry + 16, 24);
    // Taken from the row and not from the entry just read, so the block shown agrees with the
    // values that were sorted.
    memcpy(p + at + 32, row.words, static_cast<size_t>(s));
    at += 32 + s;
  }
  sink(p, answer.m_nSize);
}

}  // namespace

void BuildReportAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  switch (pRequest->m_wType) {
    case REQ_QUOTES: BuildQuotes(pRequest, nLength, sink); break;
    case REQ_MASKED_REPORT: BuildMaskedReport(pRequest, nLength, sink); break;
    case REQ_SORTED_PAGE: BuildSortedPage(pRequest, nLength, sink); break;
    default: break;
  }
}
