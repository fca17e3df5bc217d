// The local K-line request: a request header followed by the K-line part that the local
// reader and the period converter read.
#pragma once

#include <cstddef>

#include "core/connections/RequestHeader.h"
#include "platform/platform.h"

// Data types of the K-line files.
enum : WORD {
  KLINE_DATA_DAY = 0x0010,
  KLINE_DATA_MIN5 = 0x0030,
  KLINE_DATA_MIN1 = 0x00C0,
  KLINE_DATA_FIXED = 0x00E0,  // never converted
};

#define REQ_LOCAL_KLINE 0x0402

#pragma pack(push, 1)
struct KLineRequestPart {
  SHORT m_nPeriod;      // 1: the file's own; 7, 30, 90, 360 of days; 3, 6, 12, 24 of 5 minutes
  WORD m_wSkip;         // newest records to leave out
  DWORD m_dwReserved;
  WORD m_wCount;        // records wanted (0 with mode 1: all)
  WORD m_wDataType;     // KLINE_DATA_...
  StockKey m_Key;       // the security
};
static_assert(sizeof(KLineRequestPart) == 20);

struct LocalKLineRequest {
  RequestHeader m_Header;  // type REQ_LOCAL_KLINE, m_nCount = body size in 8-byte units (3)
  KLineRequestPart m_KLine;
  DWORD m_dwReserved;
};
static_assert(sizeof(LocalKLineRequest) == 44);
#pragma pack(pop)

// The request for all day records of a security in the file's own period.
void InitLocalKLineRequest(LocalKLineRequest& req, const StockKey& key);
// TRUE when the header's body-size word says the K-line part follows it: 3 or more
// 8-byte units, or a negative byte count of 20 or more.
BOOL HasKLinePart(const RequestHeader& header);

// Reads a request from `len` bytes; FALSE when fewer than 44 bytes are there.
BOOL ReadLocalKLineRequest(const BYTE* p, size_t len, LocalKLineRequest& req);
// Writes a request into `cap` bytes; the bytes written (44) or 0 when short.
size_t WriteLocalKLineRequest(const LocalKLineRequest& req, BYTE* p, size_t cap);

// The file that holds the K-lines a request part asks for (a month contract's own file, for the
// continuous contract). A path to read from makes no folder on the way.
CString GetKLinePartFilePath(const KLineRequestPart& part, bool bReadOnly = false);
