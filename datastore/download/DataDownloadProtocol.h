// The download protocol of the quote server (record type 0x0403): the request for the
// list of downloadable markets and for K-lines of markets or securities, the reading of
// its answers, and the writing of received K-lines into the local store.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "core/tables/KLineRecord.h"
#include "platform/base/String.h"

#define REQ_DATA_DOWNLOAD 0x0403
#define REQ_SERVER_NOTICE 0x0104

// Operations of the request. The modify operations correct one security's K-lines on the
// server: one-minute, five-minute and day records.
enum : WORD {
  DOWNLOAD_OP_KLINES = 1,
  DOWNLOAD_OP_MODIFY_MIN1 = 109,
  DOWNLOAD_OP_MODIFY_MIN5 = 110,
  DOWNLOAD_OP_MODIFY_DAY = 111,
  DOWNLOAD_OP_MARKETS = 128
};
// Sub-codes of the answers (the header's count field).
enum : WORD {
  DOWNLOAD_ANSWER_REPLACE = 1,     // a security's K-lines that replace its file
  DOWNLOAD_ANSWER_MERGE = 8,       // a security's K-lines to merge into its file
  DOWNLOAD_ANSWER_DELETED = 0x10,  // a security's data was deleted
  DOWNLOAD_ANSWER_MARKETS = 128,   // the downloadable markets
  DOWNLOAD_ANSWER_DONE = 0x1000,   // the request is finished
};
// Bit 0: today's data is not supplemented; bit 1 is always set.
#define DOWNLOAD_FLAGS_NO_TODAY 0x01
#define DOWNLOAD_FLAGS_ALWAYS 0x02
// Start and end of the whole history.
#define DOWNLOAD_RANGE_ALL 0xFFFFFFFFu

#pragma pack(push, 1)
// The body after the request header; the codes and 16 reserved bytes follow it.
struct DownloadRequestBody {
  WORD m_wOperation;
  DWORD m_dwPeriod;    // KLINE_DATA_DAY, _MIN5 or _MIN1
  DWORD m_dwStart;     // YYYYMMDD for days, a packed minute time for minutes
  DWORD m_dwEnd;
  INT32 m_lPassword;
  BYTE m_cFlags;
  BYTE m_cReserved[3];
  DWORD m_dwCodeCount;
};
static_assert(sizeof(DownloadRequestBody) == 26);

// One entry of the market list answer.
struct DownloadMarketEntry {
  WORD m_wMarketType;
  char m_szName[64];  // GBK, zero-terminated
};
static_assert(sizeof(DownloadMarketEntry) == 66);
#pragma pack(pop)

#define DOWNLOAD_REQUEST_FIXED_LENGTH (sizeof(RequestHeader) + sizeof(DownloadRequestBody) + 16)
static_assert(DOWNLOAD_REQUEST_FIXED_LENGTH == 62);

// What a request asks for.
struct DownloadRequestSpec {
  INT32 m_lRequester = 0;  // echoed by the server
  WORD m_wOperation = DOWNLOAD_OP_MARKETS;
  DWORD m_dwPeriod = 0;
  DWORD m_dwStart = 0;
  DWORD m_dwEnd = 0;
  INT32 m_lPassword = 0;
  BYTE m_cFlags = 0;
  std::vector<StockKey> m_Keys;  // a market entry has only its type, a security its full key
};

// The request record: 62 + 8 x n bytes.
std::vector<BYTE> BuildDownloadRequest(const DownloadRequestSpec& spec);
// The modify request: the request of one security (70 bytes, the operation the kind 109, 110 or
// 111 and the period its data type) followed by the 40-byte records; empty for another kind.
std::vector<BYTE> BuildModifyRequest(INT32 lRequester, WORD wKind, const StockKey& key, const KLineRecord* pRecords,
                                     int nCount, INT32 lPassword);
// The market-list request (62 bytes).
std::vector<BYTE> BuildMarketListRequest(INT32 lRequester);
// Reads a request (the simulator's side); FALSE when it is short or its code count does
// not fit the record.
BOOL ReadDownloadRequest(const BYTE* p, size_t len, DownloadRequestSpec& spec);

// A security's K-line answer (sub-codes 1 and 8).
struct DownloadKLineAnswer {
  StockKey m_Key;
  WORD m_wPeriod = 0;
  const BYTE* m_pData = nullptr;
  DWORD m_dwLength = 0;  // bytes of records
};

// The sub-code of a download answer.
WORD GetDownloadSubCode(const BYTE* p, size_t len);
// FALSE when the answer is shorter than its stated data length.
BOOL ReadDownloadKLineAnswer(const BYTE* p, size_t len, DownloadKLineAnswer& answer);
// The entries of a market-list answer that arrived whole; FALSE when the header is short.
BOOL ReadDownloadMarketList(const BYTE* p, size_t len, std::vector<DownloadMarketEntry>& entries);
// The text of a server notice (type 0x0104); empty when it has none or is short.
std::string ReadServerNoticeText(const BYTE* p, size_t len);

// The answers that the simulator and the tests build.
std::vector<BYTE> BuildDownloadAnswer(INT32 lRequester, WORD wSubCode, const StockKey* pKey, WORD wPeriod,
                                      const KLineRecord* pRecords, int nCount);
std::vector<BYTE> BuildMarketListAnswer(INT32 lRequester, const std::vector<DownloadMarketEntry>& entries);
std::vector<BYTE> BuildServerNotice(const std::string& strText);

// The packed minute time (K-line record form) of a local calendar time; 0 for none or a
// year that cannot be packed.
DWORD PackMinuteTime(const struct tm* pTime);


// Writes a K-line answer into its file of the store, replacing it or merging into it, under
// the file's lock. Received records with an impossible time or price are left out; a merge
// keeps every readable record of the old file outside the received days (a damaged file's
// too, one without a readable record is set aside). Returns the path written; empty when the
// answer was skipped (no data, nothing sound, another period, not whole records, an unsorted
// block) or the file could not be written, and the old file is then kept.
CString SaveDownloadedKLines(const DownloadKLineAnswer& answer, BOOL bMerge);
