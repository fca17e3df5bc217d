// The info requests (lists 0x0501/0x0502, item texts 0x0503, user-defined files 0x0504, item
// ranges 0x0507), the file
// download request 0x0505 with its per-file stamp in DownLoadCfg.cfg, and the reading of
// info list answers into entry and date-group lists.
#pragma once

#include <cstddef>

#include "core/connections/RequestHeader.h"
#include "core/info/InfoListEntry.h"

struct CommNotify;

enum : WORD {
  INFO_REQ_SECRET_LIST = 0x0501,
  INFO_REQ_LIST = 0x0502,
  INFO_REQ_TEXT = 0x0503,
  INFO_REQ_USER_FILE = 0x0504,
  INFO_REQ_FILE_DOWNLOAD = 0x0505,
  INFO_REQ_ITEM = 0x0507,
};

#pragma pack(push, 1)
struct InfoRequest {
  RequestHeader m_header;  // +0: m_nCount 50
  BYTE m_reserved1[4];     // +20
  INT32 m_lRangeStart;     // +24: type 0x0507
  INT32 m_lRangeEnd;       // +28: type 0x0507, start + length
  BYTE m_reserved2[4];     // +32
  char m_szKey[128];       // +36: the info key text (0x0502, 0x0507)
  char m_szTitle[64];      // +164: the entry's title (0x0504, 0x0507)
  char m_szAddress[192];   // +228: resolved address, or the file path of 0x0504
};

struct FileDownloadRequest {
  RequestHeader m_header;  // +0: m_nCount 51
  BYTE m_stamp[16];        // +20: the file's stamp; its last word (+32) 1 when looked up
  BYTE m_reserved[192];    // +36
  char m_szName[192];      // +228: file name with extension
  BYTE m_tail[16];         // +420
};

// The head of an info list answer: the request's header, the key text, the data's length;
// the data block follows.
struct InfoListAnswerHead {
  RequestHeader m_header;  // +0
  BYTE m_reserved[12];     // +20
  char m_szKey[384];       // +32
  INT32 m_lDataLength;     // +416
};
#pragma pack(pop)
static_assert(sizeof(InfoRequest) == 420, "info request layout");
static_assert(offsetof(InfoRequest, m_szKey) == 36 && offsetof(InfoRequest, m_szAddress) == 228);
static_assert(sizeof(FileDownloadRequest) == 436, "download request layout");
static_assert(offsetof(FileDownloadRequest, m_szName) == 228);
static_assert(sizeof(InfoListAnswerHead) == 420, "info list answer layout");

#define DOWNLOAD_STAMP_FILE "DownLoadCfg.cfg"
// The key text of "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC" items, routed by the item's market.  // 实时解盘
#define INFO_KEY_LIVE_COMMENT "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC"  // 实时解盘

// A new 420-byte request (delete[]) and its size, or null (size 0) for another type or an
// info path that cannot be resolved. For type 0x0504 the key format is the file path.
BYTE* BuildInfoRequest(const StockKey* pKey, BYTE cSequence, int* pSize, WORD wType, LPCSTR pszKeyFormat,
                       INT32 lRequester, const InfoListEntry* pEntry, LPCSTR pszProvider, LPCSTR pszKey,
                       LPCSTR pszConfigFile);
// A new 436-byte download request (delete[]), or null for an empty path. The stamp comes
// from DownLoadCfg.cfg beside the file unless skipped; a non-zero word replaces its first word.
BYTE* BuildFileDownloadRequest(LPCSTR pszPath, BYTE cValue, int* pSize, BOOL bSkipStamp, DWORD dwStampWord);
BOOL WriteDownloadStamp(const BYTE* pStamp, LPCSTR pszFolder, LPCSTR pszFileName, LPCSTR pszConfigName);
// Reads the stamp of an existing file; for a file that is gone its section is removed (0).
int ReadDownloadStamp(BYTE* pStamp, LPCSTR pszFolder, LPCSTR pszFileName, LPCSTR pszConfigName);

// The key format of an info kind (96, 105, 80, 101, 130), or null.
LPCSTR GetInfoKindKeyFormat(int nKind);
// Takes a completed list answer of the kind: the entries copied into `pEntries` (old blocks
// freed) and, when wanted, grouped by date into `pGroups` (dates of 0 left out).
BOOL GetInfoTypePath(int nKind, const CommNotify* pNotify, CPtrArray* pEntries, CPtrArray* pGroups);
// "title-file name" of an answer body (the record after its 20-byte header).
CString GetInfoFileDisplayName(const BYTE* pBody, int nLength);
