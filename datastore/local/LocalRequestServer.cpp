/*
 * Answers data requests on this machine from local files and the market store, and hands the
 * results to a session's window in the form of communication notices. A packet is split into its
 * requests, each request is checked for length and sent by its type group to one builder, and the
 * builder passes finished answers to a sink. The sink made here copies an answer and sends a start
 * and a complete notice for it. Builders that lack data usually just return without calling the
 * sink, so a request may bring no answer. The market store helpers at the end are shared with the
 * report and intraday builders.
 */
#include "datastore/local/LocalRequestServer.h"

#include <algorithm>
#include <new>

#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/tables/SmallTables.h"
#include "core/securities/StockManager.h"
#include "datastore/files/IntradayStoreFile.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/local/LocalAnswerBuilders.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "datastore/files/MassDataFile.h"
#include "datastore/files/MemBlock.h"
#include "datastore/files/ProgramOptions.h"
#include "platform/platform.h"

namespace {

const char kRequestSource[] = ".\\KPDisk";
// "打开81文件:%s失败", "81文件长度<=于0:%s失败", "81文件长度不合法:%s失败", "读入81文件:%s失败", GBK.
const char kOpenFailed[] = "\xB4\xF2\xBF\xAA" "81\xCE\xC4\xBC\xFE:%s\xCA\xA7\xB0\xDC";
const char kEmptyFile[] = "81\xCE\xC4\xBC\xFE\xB3\xA4\xB6\xC8<=\xD3\xDA" "0:%s\xCA\xA7\xB0\xDC";
const char kBadLength[] = "81\xCE\xC4\xBC\xFE\xB3\xA4\xB6\xC8\xB2\xBB\xBA\xCF\xB7\xA8:%s\xCA\xA7\xB0\xDC";
const char kShortRead[] = "\xB6\xC1\xC8\xEB" "81\xCE\xC4\xBC\xFE:%s\xCA\xA7\xB0\xDC";

#define INDEX_PAIR_ITEM 32
#define STORED_ANSWER_HEAD 24
#define STORED_ANSWER_RECORD 16
#define FINANCE_FILE_RECORD 160

// The format must contain exactly one %s, which receives the path.
void LogStoredAnswerError(int nLine, const char* format, const CString& path) {
  CString text;
  text.Format(format, static_cast<LPCSTR>(path));
  WriteDataStoreError(kRequestSource, nLine, text);
}

// Index pair: the two standard indexes with their entry values.
void BuildIndexPair(const RequestHeader* pRequest, const LocalAnswerSink& sink) {
  BYTE answer[LOCAL_ANSWER_HEADER + 4 + 2 * INDEX_PAIR_ITEM] = {};
  // The type is set directly and the request's header is not copied, so the other header fields
  // stay zero.
  StoreField<WORD>(answer, 0, ANS_INDEX_PAIR);
  // The count stays 2 even when fewer indexes could be read; the items not filled are then all
  // zero.
  StoreField<INT32>(answer, 16, 2);
  (void)pRequest;
  int slot = 0;
  for (int kind : {18, 27}) {
    const StockRecord* index = GetIndexStockOfKind(kind);
    if (index == nullptr) continue;
    // An index with an unknown market drops the whole answer, unlike a missing index, which is
    // just skipped.
    if (GetMarketInfoOfType(index->m_Key.m_wMarketType) == nullptr) return;
    BYTE* item = answer + 20 + slot * INDEX_PAIR_ITEM;
    memset(item, 0, INDEX_PAIR_ITEM);
    BYTE entry[LOCAL_ENTRY_SIZE];
    if (!ReadLocalEntry(index->m_Key, entry)) continue;  // the next index takes the slot
    memcpy(item, &index->m_Key, 8);
    // Three pieces of the entry follow the key and fill the item exactly: 8 + 12 + 4 + 6 + 2 = 32
    // bytes.
    memcpy(item + 8, entry + 52, 12);
    memcpy(item + 20, entry + 64, 4);
    memcpy(item + 24, entry + 82, 6);
    memcpy(item + 30, entry + 98, 2);
    ++slot;
  }
  sink(answer, sizeof answer);
}

// A stored answer file ("81" file), answered as it was received under this request's head.
void BuildStoredAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  // The last field read is the SHORT at 26, which ends at byte 28.
  if (nLength < 28) return;
  const WORD market = LoadField<WORD>(pRequest, 20);
  if (LoadField<SHORT>(pRequest, 22) <= 0 || LoadField<WORD>(pRequest, 24) == 0) return;
  CString path;
  // The file name is the market's answer folder followed by the signed number from 26 in decimal.
  path.Format("%s%d", static_cast<LPCSTR>(GetOtherDataPath(market, LOCAL_DATA_ANSWERS)),
              static_cast<int>(LoadField<SHORT>(pRequest, 26)));
  // No file is kept until the server has answered this request once: a page that asks again
  // every few seconds while no server takes it gets no answer, and no error line each time.
  if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES && (::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND))
    return;
  CFile* file = OpenDataFile(path, TRUE);
  if (file == nullptr) {
    LogStoredAnswerError(3188, kOpenFailed, path);
    return;
  }
  std::vector<BYTE> bytes;
  bool ok = false;
  try {
    const LONGLONG length = static_cast<LONGLONG>(file->GetLength());
    if (length <= 0) {
      LogStoredAnswerError(3196, kEmptyFile, path);
    } else if (length % STORED_ANSWER_RECORD != STORED_ANSWER_HEAD - STORED_ANSWER_RECORD || length > 0x7FFFFFFF) {
      LogStoredAnswerError(3212, kBadLength, path);
    } else {
      bytes.resize(static_cast<size_t>(length));
      if (file->Read(bytes.data(), static_cast<UINT>(length)) != static_cast<UINT>(length))
        LogStoredAnswerError(3227, kShortRead, path);
      else
        ok = true;
    }
    file->Close();
  } catch (CFileException* e) {
    // MFC throws file exceptions as pointers, and the handler that keeps one must delete it.
    e->Delete();
    LogStoredAnswerError(3227, kShortRead, path);
  } catch (const std::bad_alloc&) {
  }
  // Reached after success and after the caught exceptions alike; ok is set by a complete read
  // alone, so a partly filled buffer is not sent.
  delete file;
  if (!ok) return;
  memset(bytes.data(), 0, LOCAL_ANSWER_HEADER);
  CopyAnswerHeader(bytes.data(), pRequest);
  sink(bytes.data(), static_cast<int>(bytes.size()));
}

// The K-lines of a security converted from its file.
void BuildKLineAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  if (!HasKLinePart(*pRequest) || nLength < static_cast<int>(sizeof(RequestHeader) + sizeof(KLineRequestPart))) return;
  KLineRequestPart part;
  // Copied out because the part follows the header in a raw packet.
  memcpy(&part, reinterpret_cast<const BYTE*>(pRequest) + sizeof(RequestHeader), sizeof part);
  // Answers requests from the newest line on; a zero count or any skip gets no answer.
  if (part.m_wCount == 0 || part.m_wSkip != 0) return;
  // With this option set, period values outside the allowed cycles are turned away before the file
  // is read.
  if ((ProgramOptionWord() & PROGRAM_OPTION_RAW_PERIODS) && !IsAllowedCycleValue(part.m_nPeriod)) return;
  CLocalDataReader reader;
  // The buffer is not released here, and its lines are copied while the reader still exists.
  const KLineBuffer* lines = reader.ReadKLineData(pRequest, &part, KLINE_READ_FILE, 0);
  if (lines == nullptr || lines->m_nCount <= 0) return;
  ZeroFilledBuffer answer;
  const int n = lines->m_nCount;
  BYTE* p = static_cast<BYTE*>(answer.Allocate(20 + 32 * n));
  if (p == nullptr) return;
  CopyAnswerHeader(p, pRequest);
  // Must follow CopyAnswerHeader, which stores the request's type in the same place.
  StoreField<WORD>(p, 0, ANS_KLINE);
  StoreField<INT32>(p, 16, n);
  for (int i = 0; i < n; ++i) memcpy(p + 20 + 32 * i, &lines->m_pData[i], 32);
  sink(p, answer.m_nSize);
}

// The security's finance file: 160-byte records as stored.
void BuildFinanceAnswer(const RequestHeader* pRequest, const LocalAnswerSink& sink) {
  CString path;
  // The security comes from the key in the header, not from a key in the body.
  GetDataFilePath(path, &pRequest->m_Key, LOCAL_DATA_FINANCE, DATA_PATH_NORMAL, CString(), nullptr);
  CFile* file = OpenDataFile(path, TRUE);
  if (file == nullptr) return;
  ZeroFilledBuffer answer;
  int size = 0;
  try {
    // Whole records are counted, so a partial one at the end of the file is ignored.
    const LONGLONG records = static_cast<LONGLONG>(file->GetLength()) / FINANCE_FILE_RECORD;
    // The limit keeps the size within an int: the largest count let through, 13421770, needs
    // 13421770 * 160 + 20 = 2147483220 bytes.
    if (records > 0 && records < 0x7FFFFFFF / FINANCE_FILE_RECORD - 1) {
      BYTE* p = static_cast<BYTE*>(answer.Allocate(static_cast<int>(20 + records * FINANCE_FILE_RECORD)));
      if (p != nullptr) {
        CopyAnswerHeader(p, pRequest);
        StoreField<INT32>(p, 16, static_cast<INT32>(records));
        const UINT bytes = static_cast<UINT>(records * FINANCE_FILE_RECORD);
        // The size is set by a full read alone and doubles as the success mark; the sink runs
        // after the file is closed and deleted.
        if (file->Read(p + 20, bytes) == bytes) size = answer.m_nSize;
      }
    }
    file->Close();
  } catch (CFileException* e) {
    e->Delete();
    size = 0;
  }
  delete file;
  if (size > 0) sink(answer.m_pData, size);
}

// Mass data of the listed markets.
void BuildMassAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  // The body count is in 8-byte units when positive and in bytes when negative. At least 138 bytes
  // are needed: 17 * 8 = 136 falls short, 18 * 8 = 144 is enough.
  if (!(pRequest->m_nCount >= 18 || -pRequest->m_nCount >= 138) || nLength < 156) return;
  const INT32 markets = LoadField<INT32>(pRequest, 152);
  // The market list must lie inside the request: with 160 bytes, (160 - 156) / 2 = 2 markets are
  // possible.
  if (markets < 0 || markets > (nLength - 156) / 2) return;
  std::vector<BYTE> records;
  for (int i = 0; i < markets; ++i) {
    MemBlock block;
    // A market whose data cannot be loaded is left out; the others are joined in the order of the
    // request.
    if (CMassDataFile::LoadMassData(&block, LoadField<WORD>(pRequest, 156 + 2 * i))) {
      const BYTE* p = static_cast<const BYTE*>(block.m_pData);
      records.insert(records.end(), p, p + block.m_nSize);
    }
    block.Free();
  }
  if (records.empty()) return;
  ZeroFilledBuffer answer;
  BYTE* p = static_cast<BYTE*>(answer.Allocate(static_cast<int>(148 + records.size())));
  if (p == nullptr) return;
  CopyAnswerHeader(p, pRequest);
  // Gives 128 bytes of the request back at 16..143, followed by the record count at 144 and the
  // records from 148.
  memcpy(p + 16, reinterpret_cast<const BYTE*>(pRequest) + 24, 128);
  StoreField<INT32>(p, 144, static_cast<INT32>(records.size() / MASS_RECORD_SIZE));
  memcpy(p + 148, records.data(), records.size());
  sink(p, answer.m_nSize);
}

}  // namespace

// A positive count means 8-byte units, a negative one plain bytes: 3 gives 24 and -30 gives 30.
int RequestBodyBytes(const RequestHeader* pRequest) {
  return pRequest->m_nCount >= 0 ? pRequest->m_nCount * 8 : -pRequest->m_nCount;
}

// A zero count passes whatever size is asked for, so callers must also compare the packet length
// before they read a field. For 20 bytes a count of 3 passes (24) and 2 does not (16).
BOOL CheckBodySize(const RequestHeader* pRequest, int nBytes) {
  const int n = pRequest->m_nCount;
  return n == 0 || (n > 0 && n * 8 >= nBytes) || (n < 0 && -n >= nBytes);
}

// Fills the first 16 bytes of an answer. The request's body count is not carried over, because
// builders put their own data from 16 on.
void CopyAnswerHeader(void* pAnswer, const void* pRequest) {
  RequestHeader header;
  memcpy(&header, pRequest, sizeof header);
  BYTE* p = static_cast<BYTE*>(pAnswer);
  StoreField(p, 0, header.m_wType);
  StoreField(p, 2, header.m_cSequence);
  StoreField(p, 3, header.m_cRouting);
  StoreField(p, 4, header.m_lRequester);
  StoreField(p, 8, header.m_Key);
}

// Returns -2 for a missing or too short request and 0 otherwise. Zero does not say that an answer
// was sent: unknown types and missing data end the same way.
int BuildLocalAnswers(const RequestHeader* pRequest, int nLength, int nFlag, const LocalAnswerSink& sink) {
  if (pRequest == nullptr || nLength < static_cast<int>(sizeof(RequestHeader))) return -2;
  // A negative body size counts bytes: the request must hold them all.
  const int need = static_cast<int>(sizeof(RequestHeader)) + std::max(RequestBodyBytes(pRequest), 0);
  if (nLength < need || (pRequest->m_nCount < 0 && nLength < 28)) return -2;
  const WORD type = pRequest->m_wType;
  // The mask keeps the group and drops the low byte: 0x0603 belongs to 0x0600.
  const WORD group = type & 0x1F00;
  // With a zero flag, just the 0x0500 group and live comments get past this point; other requests
  // are accepted without an answer.
  if (nFlag == 0 && group != 0x0500 && type != REQ_LIVE_COMMENT) return 0;
  switch (group) {
    case 0x0100:
      if (type == REQ_INDEX_PAIR) BuildIndexPair(pRequest, sink);
      break;
    case 0x0200:
      if (type == REQ_STORED_ANSWER)
        BuildStoredAnswer(pRequest, nLength, sink);
      else if (type >= REQ_QUOTES && type <= REQ_SORTED_PAGE)
        BuildReportAnswer(pRequest, nLength, sink);
      break;
    case 0x0300:
    case 0x0600:
    case 0x0700: BuildIntradayAnswer(pRequest, nLength, sink); break;
    case 0x0400: BuildKLineAnswer(pRequest, nLength, sink); break;
    case 0x0500:
      if (type >= 0x0501 && type <= 0x0504) BuildInfoTextAnswer(pRequest, nLength, sink);
      break;
    case 0x0800:
      if (type == REQ_FINANCE) BuildFinanceAnswer(pRequest, sink);
      break;
    case 0x0900:
      if (type == REQ_MASS_DATA) BuildMassAnswer(pRequest, nLength, sink);
      break;
    default: break;
  }
  return 0;
}

// Returns 1 once the packet has been walked and 0 when it is malformed. The results of the single
// requests are not passed on.
int BuildLocalPacketAnswers(const void* pPacket, int nLength, int nFlag, const LocalAnswerSink& sink) {
  if (pPacket == nullptr || nLength < static_cast<int>(sizeof(RequestHeader))) return 0;
  const BYTE* p = static_cast<const BYTE*>(pPacket);
  if (LoadField<WORD>(p, 0) != REQ_BUNDLE) {
    BuildLocalAnswers(reinterpret_cast<const RequestHeader*>(p), nLength, nFlag, sink);
    return 1;
  }
  // A bundle holds the number of parts at 16, a WORD length for each from 18, then the parts
  // themselves: with 3 parts the first starts at 18 + 6 = 24.
  const int parts = LoadField<SHORT>(p, 16);
  if (parts < 0 || 18 + 2 * parts > nLength) return 0;
  // All lengths are added up before the first part is handled, so a bundle that overruns the
  // packet is refused as a whole. Even 32767 parts of 65535 bytes sum to 2147450897 with the
  // table, which fits a 32-bit long.
  long total = 18 + 2L * parts;
  for (int i = 0; i < parts; ++i) total += LoadField<WORD>(p, 18 + 2 * i);
  if (total > nLength) return 0;
  int offset = 18 + 2 * parts;
  for (int i = 0; i < parts; ++i) {
    const int length = LoadField<WORD>(p, 18 + 2 * i);
    // Parts are copied: a part need not start on a header's alignment.
    std::vector<BYTE> part(p + offset, p + offset + length);
    // A part too short for a header is skipped, but its length still counts towards the next
    // offset.
    if (length >= static_cast<int>(sizeof(RequestHeader)))
      BuildLocalAnswers(reinterpret_cast<const RequestHeader*>(part.data()), length, nFlag, sink);
    offset += length;
  }
  return 1;
}

// SendMessage returns after the window has handled the notice, and DeliverLocalAnswer depends on
// that for the lifetime of its data. A session without a live window gives 0.
LRESULT SendLocalNotice(CLocalDataReader* pSession, WPARAM wParam, LPARAM lParam) {
  if (pSession == nullptr || pSession->GetOwner() == nullptr || !IsWindow(pSession->GetOwner())) return 0;
  return SendMessage(pSession->GetOwner(), pSession->GetMessage(), wParam, lParam);
}

// Sends one answer as two notices, a start with nothing done and a complete with the full length.
// Both point to the same copy, which is freed on return, so a receiver that wants the bytes later
// must copy them.
void DeliverLocalAnswer(CLocalDataReader* pSession, const void* pAnswer, int nLength) {
  if (pAnswer == nullptr || nLength < 1) return;
  MemBlock block;
  if (block.Alloc(nLength) == nullptr) return;
  memcpy(block.m_pData, pAnswer, static_cast<size_t>(nLength));
  CommNotify notify{};
  notify.size = 36;
  notify.handle = pSession;
  notify.kind = COMM_RECEIVED;
  notify.code = COMM_START;
  notify.total = static_cast<DWORD>(nLength);
  notify.done = 0;
  notify.data = static_cast<const BYTE*>(block.m_pData);
  SendLocalNotice(pSession, 0, reinterpret_cast<LPARAM>(&notify));
  notify.code = COMM_COMPLETE;
  notify.done = static_cast<DWORD>(nLength);
  SendLocalNotice(pSession, 0, reinterpret_cast<LPARAM>(&notify));
  block.Free();
}

// The answers are delivered while this call runs, so the session must stay alive until it returns.
int HandleLocalRequest(CLocalDataReader* pSession, const RequestHeader* pRequest, int nLength, int nFlag) {
  return BuildLocalAnswers(pRequest, nLength, nFlag,
                           [pSession](const void* p, int n) { DeliverLocalAnswer(pSession, p, n); });
}

int HandleLocalPacket(CLocalDataReader* pSession, const void* pPacket, int nLength, int nFlag) {
  return BuildLocalPacketAnswers(pPacket, nLength, nFlag,
                                 [pSession](const void* p, int n) { DeliverLocalAnswer(pSession, p, n); });
}

// The market is handed back even when the result is null, so a caller can tell an unknown market
// from a store that is not ready.
CMarketIntradayStore* GetLocalMarketStore(WORD wMarketType, MarketInfo** ppMarket) {
  MarketInfo* market = GetMarketInfoOfType(wMarketType);
  if (ppMarket != nullptr) *ppMarket = market;
  if (market == nullptr) return nullptr;
  CMarketIntradayStore* store = GetMarketIntradayStore(market);
  if (store == nullptr) return nullptr;
  // Opening is requested on each call and its result is not used; IsStoreReady decides whether the
  // store can be read.
  store->OpenForMarket(market, FALSE);
  return IsStoreReady(store) ? store : nullptr;
}

// The caller's buffer must have room for LOCAL_ENTRY_SIZE bytes.
BOOL ReadLocalEntry(const StockKey& key, BYTE* pEntry) {
  CMarketIntradayStore* store = GetLocalMarketStore(key.m_wMarketType);
  return store != nullptr && store->ReadEntry(&key, pEntry, LOCAL_ENTRY_SIZE) ? TRUE : FALSE;
}

// Size of the real-time block that begins at byte 40 of an entry; 0 means that the market has
// none, and BuildQuotes skips such keys. Report rows hold 112 bytes of it, so a larger size here
// would read past a row in BuildSortedPage.
int GetLocalRealTimeSize(WORD wMarketType) {
  // Tested first, since types from 0x8000 up would otherwise fall to the default and give 0.
  if (wMarketType >= 0x8000) return 24;
  switch (wMarketType & 0xF000) {
    case 0x1000: return IsStockIndexType(wMarketType) ? 80 : 112;
    case 0x2000: return 108;
    case 0x4000:
    case 0x5000: return 96;
    default: return 0;
  }
}

// A negative result sends GetReportSortValues to its computed columns; any other is used as an
// index into a row's 28 words and must stay below that.
int GetColumnWordIndex(int nColumnId) { return GetQuoteFieldIndex(nColumnId); }
