#include "datastore/local/LocalAnswerStore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/base/Paths.h"
#include "core/tables/SmallTables.h"
#include "core/securities/StockManager.h"
#include "datastore/files/HisDataBaseFile.h"
#include "datastore/download/InstallDownloadedFile.h"
#include "datastore/files/IntradayStoreFile.h"
#include "datastore/local/LiveComment.h"
#include "datastore/local/LocalAnswerBuilders.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "datastore/files/MassDataFile.h"
#include "datastore/files/MemBlock.h"
#include "platform/platform.h"

namespace {

#define POINT_SIZE 36
#define TICK_SIZE 24
#define HEAD_TICKS 18
#define MAX_POINTS 1441

const char kAnswerWriteSource[] = ".\\KPDiskWriteData";
// "实时数据保存:数据头错误", GBK.
const char kNoAnswer[] = "\xCA\xB5\xCA\xB1\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xCA\xFD\xBE\xDD\xCD\xB7\xB4\xED\xCE\xF3";
// "实时数据保存:应答长度不足,类型%04X,长度%d", GBK.
const char kShortAnswer[] =
    "\xCA\xB5\xCA\xB1\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xD3\xA6\xB4\xF0\xB3\xA4\xB6\xC8\xB2\xBB\xD7\xE3,"
    "\xC0\xE0\xD0\xCD%04X,\xB3\xA4\xB6\xC8%d";
// "打开81文件失败", GBK.
const char kOpenStoredFailed[] = "\xB4\xF2\xBF\xAA" "81\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC";

const char kUnknownItemSize[] = "\xCA\xB5\xCA\xB1\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xCE\xB4\xD6\xAA\xCA\xD0\xB3\xA1%04X\xB5\xC4\xD0\xD0\xC7\xE9\xCF\xEE,\xC6\xE4\xBA\xF3\xB5\xC4\xCF\xEE\xCE\xDE\xB7\xA8\xB6\xA8\xCE\xBB";  // 实时数据保存:未知市场%04X的行情项,其后的项无法定位

// Whether the answer holds `need` bytes; a short one is logged.
bool Holds(const BYTE* answer, int length, long long need) {
  if (need <= length) return true;
  CString text;
  text.Format(kShortAnswer, static_cast<unsigned>(LoadField<WORD>(answer, 0)), length);
  WriteRunLog(text);
  return false;
}

int PointCapacity(WORD type) {
  const MarketSubType* sub = GetSubTypeInfo(type);
  const int minutes = sub != nullptr ? sub->m_nTradeMinutes : 0;
  return minutes > 240 ? std::min(minutes + 1, MAX_POINTS) : 241;
}

// The fields an answer carries over the stored points.
void StoreMinutePoints(const StockKey& key, const PointLayout& layout, const BYTE* answer, int length) {
  if (!Holds(answer, length, layout.countOffset + (layout.shortCount ? 2LL : 4LL))) return;
  const int n = layout.shortCount ? LoadField<WORD>(answer, layout.countOffset) : LoadField<INT32>(answer, layout.countOffset);
  if (n < 1 || !Holds(answer, length, layout.firstPoint + static_cast<long long>(layout.itemSize) * n)) return;
  IntradaySeries stored;
  const bool have = ReadIntradaySeries(key, stored);
  std::vector<BYTE> points(static_cast<size_t>(n) * POINT_SIZE, 0);
  // A series of ticks alone has no points to carry over (and no buffer to copy from).
  if (have && stored.count > 0)
    memcpy(points.data(), stored.points.data(), static_cast<size_t>(std::min(n, stored.count)) * POINT_SIZE);
  for (int i = 0; i < n; ++i) {
    BYTE* point = points.data() + static_cast<size_t>(i) * POINT_SIZE;
    const BYTE* item = answer + layout.firstPoint + layout.itemSize * i;
    for (int f = 0; f < layout.fieldCount; ++f) {
      memcpy(point + layout.fields[f].pointOffset, item, static_cast<size_t>(layout.fields[f].width));
      item += layout.fields[f].width;
    }
  }
  StoreIntradaySeries(key, nullptr, nullptr, nullptr, 0, points.data(), n);
}

// A sorted page's item of a security without a sort value carries only its key: such an
// item is skipped, so that it does not wipe the quote stored before.
//
// The count is the header's 16-bit count (a sorted page carries its whole list's length in the
// next two bytes). A quote answer counts the keys it was asked for, its heading row's empty
// key and keys without a quote included, and carries items only for the others: an answer
// that ends where an item would begin is whole; one that ends inside an item is short.
void StoreQuoteItems(const BYTE* answer, int length, bool bSkipKeyOnly) {
  if (!Holds(answer, length, 20)) return;
  const int count = LoadField<WORD>(answer, 16);
  int at = 20;
  for (int i = 0; i < count && at < length; ++i) {
    if (!Holds(answer, length, at + 8LL)) return;
    const StockKey key = LoadField<StockKey>(answer, at);
    const int s = GetLocalRealTimeSize(key.m_wMarketType);
    if (s == 0) {
      // The item's length is unknown, so neither it nor any item after it can be found.
      CString text;
      text.Format(kUnknownItemSize, static_cast<unsigned>(key.m_wMarketType));
      WriteRunLog(text);
      return;
    }
    if (!Holds(answer, length, at + 32LL + s)) return;
    const BYTE* body = answer + at + 8;
    if (bSkipKeyOnly && std::all_of(body, body + 24 + s, [](BYTE b) { return b == 0; })) {
      at += 32 + s;
      continue;
    }
    UpdateEntryPart(key, answer + at + 32, 24, s);
    UpdateEntryPart(key, answer + at + 8, 0, 24);
    at += 32 + s;
  }
}

void StoreMaskedReport(const BYTE* answer, int length) {
  if (!Holds(answer, length, 28)) return;
  const DWORD mask1 = LoadField<DWORD>(answer, 16), mask2 = LoadField<DWORD>(answer, 20);
  const int bytes = LoadField<INT32>(answer, 24);
  if (bytes < 0 || !Holds(answer, length, 28LL + bytes)) return;
  const int r = GetMaskedRecordSize(mask1) + GetMaskedRecordSize(mask2) + 8;
  for (int at = 28; at + r <= 28 + bytes; at += r) {
    const StockKey key = LoadField<StockKey>(answer, at);
    if (!IsStockIndexType(key.m_wMarketType)) continue;
    BYTE entry[LOCAL_ENTRY_SIZE];
    if (!ReadLocalEntry(key, entry)) continue;
    INT32 slots[QUOTE_SLOT_COUNT], extension[QUOTE_EXTENSION_COUNT];
    memcpy(slots, entry + 40, sizeof slots);
    memcpy(extension, entry + 16, sizeof extension);
    if (UnpackMaskedFields(answer + at, static_cast<size_t>(r), mask1, mask2, slots, extension, nullptr) == nullptr)
      continue;
    UpdateEntryPart(key, slots, 24, sizeof slots);
    UpdateEntryPart(key, extension, 0, sizeof extension);
  }
}

void StoreStoredAnswer(const BYTE* answer, int length) {
  if (!Holds(answer, length, 24)) return;
  const WORD mask = LoadField<WORD>(answer, 16);
  const SHORT count = LoadField<SHORT>(answer, 18);
  if (mask < 1 || count < 1) return;
  const long long body = static_cast<long long>(count) * std::popcount(static_cast<unsigned>(mask)) * 16;
  if (!Holds(answer, length, 24 + body)) return;
  CString path;
  path.Format("%s%d", static_cast<LPCSTR>(GetOtherDataPath(LoadField<WORD>(answer, 8), LOCAL_DATA_ANSWERS)),
              static_cast<int>(LoadField<SHORT>(answer, 22)));
  CFile* file = OpenDataFile(path, FALSE);
  if (file == nullptr) {
    WriteDataStoreError(kAnswerWriteSource, 489, kOpenStoredFailed);
    return;
  }
  try {
    file->Write(answer, static_cast<UINT>(24 + body));
    file->Close();
  } catch (CFileException* e) {
    e->Delete();
    WriteDataStoreError(kAnswerWriteSource, 489, kOpenStoredFailed);
  }
  delete file;
}

void StoreTrend(const StockKey& key, const BYTE* answer, int length) {
  if (!Holds(answer, length, 140)) return;
  const int count = LoadField<SHORT>(answer, 136);
  if (count < 1 || !Holds(answer, length, 140LL + 20 * count)) return;
  BYTE head[140] = {};
  memcpy(head + 16, answer + 16, 124);
  CHisDataBaseFile file(GetHisDataFilePath(&key, HISDB_KIND_TREND), HISDB_KIND_TREND);
  if (!file.IsOpen() || !file.LoadIndex()) return;
  file.WriteDay(answer + 140, count, head, LoadField<INT32>(head, 16));
}

void StoreTicks(const StockKey& key, WORD type, const BYTE* answer, int length) {
  if (FindStockByCode(&key, FALSE) == nullptr) return;
  int count = 0, first = 20;
  if (type == 0x0305) {
    const int s = GetLocalRealTimeSize(key.m_wMarketType);
    if (!Holds(answer, length, 156)) return;
    UpdateEntryPart(key, answer + 40, 24, std::min(s, 112));
    UpdateEntryPart(key, answer + 16, 0, 24);
    count = LoadField<SHORT>(answer, 152);
    first = 156;
  } else {
    if (!Holds(answer, length, 20)) return;
    count = LoadField<SHORT>(answer, 16);
  }
  const INT32 kind = type == 0x0605 ? HISDB_KIND_TICKS16 : HISDB_KIND_TICKS;
  const int recordSize = kind == HISDB_KIND_TICKS16 ? 16 : TICK_SIZE;
  const MarketInfo* market = GetMarketInfoOfType(key.m_wMarketType);
  if (count <= 0 || market == nullptr || !Holds(answer, length, first + static_cast<long long>(recordSize) * count))
    return;
  CHisDataBaseFile file(GetHisDataFilePath(&key, kind), kind);
  if (!file.IsOpen() || !file.LoadIndex()) return;
  file.WriteDay(answer + first, count, nullptr, static_cast<int>(market->m_dwDate));
}

void StoreBso(const StockKey& key, const BYTE* answer, int length) {
  if (!Holds(answer, length, 28)) return;
  const MarketInfo* market = GetMarketInfoOfType(key.m_wMarketType);
  if (market == nullptr) return;
  INT32 date = LoadField<INT32>(answer, 20);
  if (date == 0) date = static_cast<INT32>(market->m_dwDate);
  const INT32 count = LoadField<INT32>(answer, 24);
  if (count < 1 || count > 0xFFFF || !Holds(answer, length, 28LL + 96LL * count)) return;
  CHisDataBaseFile file(GetHisDataFilePath(&key, HISDB_KIND_BSO), HISDB_KIND_BSO);
  if (!file.IsOpen() || !file.LoadIndex()) return;
  if (static_cast<DWORD>(date) == market->m_dwDate) {
    HisDataBaseEntry stored{};
    if (file.ReadDay(nullptr, &stored, date, -1, 0, date) && stored.m_wRecordCount > count) return;
  }
  HisDataBaseEntry entry{};
  entry.m_nReserved = static_cast<INT32>(LoadField<WORD>(answer, 16) | (LoadField<WORD>(answer, 18) << 16));
  file.WriteDay(answer + 28, count, &entry, date);
}

void StoreFinance(const StockKey& key, const BYTE* answer, int length) {
  if (!Holds(answer, length, 20)) return;
  const INT32 count = LoadField<INT32>(answer, 16);
  if (count < 0 || !Holds(answer, length, 20LL + 160LL * count)) return;
  CString path;
  GetDataFilePath(path, &key, LOCAL_DATA_FINANCE, DATA_PATH_NORMAL, CString(), nullptr);
  CFile* file = OpenDataFile(path, FALSE);
  if (file == nullptr) return;
  try {
    file->Write(answer + 20, static_cast<UINT>(160 * count));
    file->Close();
  } catch (CFileException* e) {
    e->Delete();
  }
  delete file;
}

void StoreMass(const BYTE* answer, int length) {
  if (!Holds(answer, length, 148)) return;
  const INT32 count = LoadField<INT32>(answer, 144);
  if (count < 1 || count > 0x7FFF || !Holds(answer, length, 148LL + MASS_RECORD_SIZE * count)) return;
  std::vector<MassRecord> records(static_cast<size_t>(count));
  memcpy(records.data(), answer + 148, records.size() * sizeof(MassRecord));
  CMassDataFile::SaveMassData(records.data(), count);
}

}  // namespace

int UpdateEntryPart(const StockKey& key, const void* pData, int nPartOffset, int nLength) {
  CMarketIntradayStore* store = GetLocalMarketStore(key.m_wMarketType);
  return store != nullptr && store->WriteBody(&key, pData, nPartOffset, nLength) ? 1 : 0;
}

int StoreIntradaySeries(const StockKey& key, const void* pRealTime, const void* pWords, const void* pTicks, int nTicks,
                        const void* pPoints, int nPoints) {
  CMarketIntradayStore* store = GetLocalMarketStore(key.m_wMarketType);
  if (store == nullptr) return 0;
  if (pRealTime != nullptr) {
    UpdateEntryPart(key, pRealTime, 24, std::min(GetLocalRealTimeSize(key.m_wMarketType), 112));
    if (pWords != nullptr) UpdateEntryPart(key, pWords, 0, 24);
  }
  const int d = PointCapacity(key.m_wMarketType);
  thread_local std::vector<BYTE> series;
  series.assign(INTRADAY_BLOCK_HEAD_SIZE + static_cast<size_t>(d) * POINT_SIZE, 0);
  IntradaySeries stored;
  const bool have = ReadIntradaySeries(key, stored);
  int points = 0;
  if (pTicks != nullptr && nTicks > 0) {
    const int k = std::min(nTicks, HEAD_TICKS);
    memcpy(series.data(), static_cast<const BYTE*>(pTicks) + static_cast<size_t>(nTicks - k) * TICK_SIZE,
           static_cast<size_t>(k) * TICK_SIZE);
    // The minute points already stored stay (a block of ticks alone has none).
    if (have) points = std::min(stored.count, d);
    if (points > 0)
      memcpy(series.data() + INTRADAY_BLOCK_HEAD_SIZE, stored.points.data(), static_cast<size_t>(points) * POINT_SIZE);
  } else {
    if (pPoints == nullptr || nPoints < 1) return 0;
    points = std::min(nPoints, d);
    memcpy(series.data() + INTRADAY_BLOCK_HEAD_SIZE, pPoints, static_cast<size_t>(points) * POINT_SIZE);
    // The ticks already stored stay.
    if (have) memcpy(series.data(), stored.head.data(), INTRADAY_BLOCK_HEAD_SIZE);
  }
  const int length = INTRADAY_BLOCK_HEAD_SIZE + points * POINT_SIZE;
  if (!store->WriteDataBlock(&key, series.data(), length, static_cast<int>(series.size()))) return 0;
  // A block that is already there takes a longer write from its points on: its head (the
  // ticks) is written by itself.
  if (have && length > INTRADAY_BLOCK_HEAD_SIZE)
    return store->WriteDataBlock(&key, series.data(), INTRADAY_BLOCK_HEAD_SIZE, static_cast<int>(series.size()));
  return 1;
}

namespace {

// The minute-point answers: the real-time block and six words they carry go to the entry first.
void StorePointAnswer(WORD type, const StockKey& key, const BYTE* answer, int length) {
  const PointLayout* layout = FindPointLayout(type);
  if (FindStockOrDefault(&key) == nullptr) return;
  if (type == 0x0301 || type == 0x0302) {
    const int s = std::min(GetLocalRealTimeSize(key.m_wMarketType), 112);
    if (!Holds(answer, length, 156)) return;
    UpdateEntryPart(key, answer + 44, 24, s);
    UpdateEntryPart(key, answer + 20, 0, 24);
  } else if (layout->shortCount) {
    if (!Holds(answer, length, 100)) return;
    UpdateEntryPart(key, answer + 16, 24, 80);
  }
  StoreMinutePoints(key, *layout, answer, length);
}

void StoreTickSeries(WORD, const StockKey& key, const BYTE* answer, int length) {
  if (!Holds(answer, length, 20)) return;
  const int k = LoadField<INT32>(answer, 16);
  if (k > 0 && k <= 0xFFFF && Holds(answer, length, 20LL + TICK_SIZE * k))
    StoreIntradaySeries(key, nullptr, nullptr, answer + 20, k, nullptr, 0);
}

// What keeps an answer of one type: (type, the header's key, answer, length).
using AnswerStoreFn = void (*)(WORD, const StockKey&, const BYTE*, int);

// The store of an answer type; null for the types the store keeps nothing of.
AnswerStoreFn FindAnswerStore(WORD type) {
  if (FindPointLayout(type) != nullptr) return StorePointAnswer;
  switch (type) {
    case 0x0201:
    case 0x0203:
      return [](WORD t, const StockKey&, const BYTE* a, int n) { StoreQuoteItems(a, n, t == 0x0203); };
    case 0x0202: return [](WORD, const StockKey&, const BYTE* a, int n) { StoreMaskedReport(a, n); };
    case 0x0205: return [](WORD, const StockKey&, const BYTE* a, int n) { StoreStoredAnswer(a, n); };
    case 0x0603: return StoreTickSeries;
    case 0x0304:
    case 0x0309: return [](WORD, const StockKey& k, const BYTE* a, int n) { StoreTrend(k, a, n); };
    case 0x0305:
    case 0x0601:
    case 0x0605: return [](WORD t, const StockKey& k, const BYTE* a, int n) { StoreTicks(k, t, a, n); };
    case 0x0602: return [](WORD, const StockKey& k, const BYTE* a, int n) { StoreBso(k, a, n); };
    case 0x0802: return [](WORD, const StockKey& k, const BYTE* a, int n) { StoreFinance(k, a, n); };
    case 0x0901: return [](WORD, const StockKey&, const BYTE* a, int n) { StoreMass(a, n); };
    case REQ_LIVE_COMMENT: return [](WORD, const StockKey&, const BYTE* a, int n) { StoreLiveCommentAnswer(a, n); };
    case 0x0501:
    case 0x0502:
    case 0x0503:
    case 0x0504: return [](WORD, const StockKey&, const BYTE* a, int n) { InstallInfoAnswer(a, n); };
    case 0x0505: return [](WORD, const StockKey&, const BYTE* a, int n) { InstallDownloadedFile(a, n); };
    default: return nullptr;
  }
}

// The least length of an answer of a type the store keeps: every byte its store reads
// before it has a count to check the rest against. An answer from a server is outside data,
// so nothing below this length is read at all.
long long LeastAnswerLength(WORD type) {
  if (const PointLayout* layout = FindPointLayout(type)) {
    if (type == 0x0301 || type == 0x0302) return 156;
    return std::max<long long>(layout->shortCount ? 100 : 20, layout->countOffset + (layout->shortCount ? 2 : 4));
  }
  struct Least {
    WORD type;
    int length;
  };
  static const Least kLeast[] = {
      {0x0201, 20}, {0x0203, 20}, {0x0202, 28}, {0x0205, 24}, {0x0603, 20}, {0x0304, 140}, {0x0309, 140},
      {0x0305, 156}, {0x0601, 20}, {0x0605, 20}, {0x0602, 28}, {0x0802, 20}, {0x0901, 148},
      {REQ_LIVE_COMMENT, 20},
  };
  for (const Least& least : kLeast)
    if (least.type == type) return least.length;
  return 16;  // the answer header; the info and file installers check the rest themselves
}

}  // namespace

void StoreReceivedAnswer(const void* pAnswer, int nLength, DWORD dwTag) {
  (void)dwTag;
  if (pAnswer == nullptr || nLength < 2) {
    WriteRunLog(kNoAnswer);
    return;
  }
  const BYTE* answer = static_cast<const BYTE*>(pAnswer);
  const WORD type = LoadField<WORD>(answer, 0);
  // Every answer of a connection is offered here, also those that are no data at all: the
  // server's 4-byte keep-alive (0x0905) and download-end (0x1905) answers come every few
  // seconds. The store keeps nothing of such types, whatever their length, and says nothing.
  const AnswerStoreFn store = FindAnswerStore(type);
  if (store == nullptr) return;
  if (nLength < 16) {
    WriteRunLog(kNoAnswer);
    return;
  }
  if (!Holds(answer, nLength, LeastAnswerLength(type))) return;
  store(type, LoadField<StockKey>(answer, 8), answer, nLength);
}
