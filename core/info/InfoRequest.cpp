/*
 * Fills fixed-size binary records for info and download requests and turns list answers into lists
 * of entries. List and item requests carry a resolved address and the four-field key text;
 * GetInfoTypePath takes that text from an answer and compares its first field with the kind's
 * format to see whether the answer belongs to it. Download requests can carry a 16-byte stamp kept
 * in an ini file beside the file. The entry and group lists own their blocks, which the Free
 * functions release.
 */
#include "core/info/InfoRequest.h"

#include <cstring>
#include <memory>

#include "core/connections/QevComm.h"
#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "core/settings/IniSettings.h"
#include "core/info/InfoProvider.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/info/InfoItemFile.h"

namespace {
// Config files served by the info connection.
BOOL IsInfoConnectionConfig(LPCSTR pszConfigFile) {
  if (!pszConfigFile) return FALSE;
  const CString name(pszConfigFile);
  return name.CompareNoCase("secrettree.ini") == 0 || name.CompareNoCase("baseinfotree.ini") == 0;
}

// The text of a field at an offset of a body of nLength bytes, cut at the body's end.
CString TextAt(const BYTE* pBody, int nLength, int nOffset, int nWidth) {
  if (nLength <= nOffset) return CString();
  // A body of 170 bytes, offset 144 and width 64 leave 26 bytes to read.
  const size_t width = (size_t)std::min(nLength - nOffset, nWidth);
  const char* text = reinterpret_cast<const char*>(pBody + nOffset);
  return FieldText(text, width);
}
}  // namespace

BYTE* BuildInfoRequest(const StockKey* pKey, BYTE cSequence, int* pSize, WORD wType, LPCSTR pszKeyFormat,
                       INT32 lRequester, const InfoListEntry* pEntry, LPCSTR pszProvider, LPCSTR pszKey,
                       LPCSTR pszConfigFile) {
  // Cleared first, so that every early return below reports size 0 with its null.
  if (pSize) *pSize = 0;
  if ((wType & 0x1F00) != 0x0500) return nullptr;
  if (wType != INFO_REQ_SECRET_LIST && wType != INFO_REQ_LIST && wType != INFO_REQ_TEXT && wType != INFO_REQ_USER_FILE &&
      wType != INFO_REQ_ITEM)
    return nullptr;
  auto request = std::make_unique<InfoRequest>();
  std::memset(request.get(), 0, sizeof(InfoRequest));
  // The caller's arguments are joined as they came, not as the resolvers settle them, so an
  // omitted provider goes out as a blank field.
  const CString keyText = JoinInfoKeyFields(pszKeyFormat, pszProvider, pszKey, pszConfigFile);
  BOOL routeByMarket = FALSE;
  if (wType == INFO_REQ_LIST || wType == INFO_REQ_SECRET_LIST) {
    CString address;
    if (!ResolveInfoPath(pKey, pszKeyFormat, &address, nullptr, nullptr, pszProvider, pszKey, pszConfigFile))
      return nullptr;
    CopyField(request->m_szAddress, sizeof request->m_szAddress, address);
    CopyField(request->m_szKey, sizeof request->m_szKey, keyText);
    if (pKey) request->m_header.m_Key = *pKey;
  } else if (wType == INFO_REQ_ITEM || wType == INFO_REQ_TEXT) {
    CString address;
    if (!ResolveInfoItemPath(pKey, pEntry, pszKeyFormat, &address, nullptr, pszProvider, pszKey, pszConfigFile,
                             nullptr))
      return nullptr;
    // pEntry is part of this test because the routing step below takes the market type from it.
    routeByMarket = wType == INFO_REQ_ITEM && pEntry && pszKey && std::strcmp(pszKey, INFO_KEY_LIVE_COMMENT) == 0 &&
                    (!pszConfigFile || !*pszConfigFile);
    if (pEntry) CopyField(request->m_szTitle, sizeof request->m_szTitle, pEntry->GetTitle());
    CopyField(request->m_szAddress, sizeof request->m_szAddress, address);
    CopyField(request->m_szKey, sizeof request->m_szKey, keyText);
    if (pKey) request->m_header.m_Key = *pKey;
    if (pEntry) {
      request->m_lRangeStart = pEntry->m_lRangeStart;
      // The range is stored as start and end: start 100 and length 50 give an end of 150. Without
      // an entry both stay 0.
      request->m_lRangeEnd = pEntry->m_lRangeStart + pEntry->m_lRangeLength;
    }
  } else {
    if (pEntry) CopyField(request->m_szTitle, sizeof request->m_szTitle, pEntry->GetTitle());
    CopyField(request->m_szAddress, sizeof request->m_szAddress, pszKeyFormat ? pszKeyFormat : "");
    // Called for its side effect of creating the folder; the returned path is not used.
    GetUsrDefInfoPath();
  }
  RequestHeader& header = request->m_header;
  header.m_wType = wType;
  header.m_cSequence = cSequence;
  // The connection number sits above the low two bits: a value of 3 would be stored as 12.
  header.m_cRouting = (BYTE)((IsInfoConnectionConfig(pszConfigFile) ? CONNECTION_INFO : CONNECTION_QUOTES) << 2);
  header.m_lRequester = lRequester;
  header.m_nCount = 50;
  if (routeByMarket)
    SetRequestConnection(&header, (int)sizeof(InfoRequest),
                         GetLoginTypeOfConnection(GetConnectionIdOfMarket(&pEntry->m_wMarketType)));
  BYTE* bytes = new BYTE[sizeof(InfoRequest)];
  std::memcpy(bytes, request.get(), sizeof(InfoRequest));
  if (pSize) *pSize = (int)sizeof(InfoRequest);
  return bytes;
}

BYTE* BuildFileDownloadRequest(LPCSTR pszPath, BYTE cValue, int* pSize, BOOL bSkipStamp, DWORD dwStampWord) {
  if (pSize) *pSize = 0;
  if (!pszPath || !*pszPath) return nullptr;
  FileDownloadRequest request;
  std::memset(&request, 0, sizeof request);
  request.m_header.m_wType = INFO_REQ_FILE_DOWNLOAD;
  request.m_header.m_cSequence = cValue;
  request.m_header.m_nCount = 51;
  const CString path(pszPath);
  // Without a separator slash is -1, so the folder is empty and the name is the whole path. Only
  // the name goes into the request.
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  const CString folder = path.Left(slash + 1);
  const CString name = path.Mid(slash + 1);
  CopyField(request.m_szName, sizeof request.m_szName, name);
  if (!bSkipStamp) {
    // For a file that does not exist the stamp stays zero from the memset. The 1 is written over
    // the last word afterwards, whether or not a stamp was found.
    ReadDownloadStamp(request.m_stamp, folder, name, DOWNLOAD_STAMP_FILE);
    const DWORD looked = 1;
    std::memcpy(request.m_stamp + 12, &looked, 4);
  }
  if (dwStampWord) std::memcpy(request.m_stamp, &dwStampWord, 4);
  BYTE* bytes = new BYTE[sizeof request];
  std::memcpy(bytes, &request, sizeof request);
  if (pSize) *pSize = (int)sizeof request;
  return bytes;
}

BOOL WriteDownloadStamp(const BYTE* pStamp, LPCSTR pszFolder, LPCSTR pszFileName, LPCSTR pszConfigName) {
  const CString folder(pszFolder ? pszFolder : "");
  // The section is the file's path built by plain joining, so the folder needs its trailing
  // backslash, and ReadDownloadStamp must join it the same way.
  return WriteIniBinary(folder + pszFileName, "1", pStamp, 16, folder + pszConfigName);
}

int ReadDownloadStamp(BYTE* pStamp, LPCSTR pszFolder, LPCSTR pszFileName, LPCSTR pszConfigName) {
  const CString folder(pszFolder ? pszFolder : "");
  const CString section = folder + pszFileName;
  const CString config = folder + pszConfigName;
  if (PathExists(section)) return ReadIniBinary(section, "1", pStamp, 16, config);
  // A null key removes the whole section, so that a file downloaded again later does not inherit
  // the old stamp. pStamp is not touched on this path, so the caller must have set it beforehand.
  if (PathExists(config)) WriteIniString(section, nullptr, nullptr, config);
  return 0;
}

LPCSTR GetInfoKindKeyFormat(int nKind) {
  switch (nKind) {
    case 96: return INFO_KEY_INTRADAY;
    case 105: return INFO_KEY_AFTER_HOURS;
    case 80: return INFO_KEY_F10;
    case 101: return INFO_KEY_FEATURED;
    case 130: return INFO_KEY_REPORT;
    default: return nullptr;
  }
}

BOOL GetInfoTypePath(int nKind, const CommNotify* pNotify, CPtrArray* pEntries, CPtrArray* pGroups) {
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || (!pEntries && !pGroups)) return FALSE;
  const int total = (int)pNotify->total;
  if (total < (int)sizeof(InfoListAnswerHead)) return FALSE;
  InfoListAnswerHead head;
  std::memcpy(&head, pNotify->data, sizeof head);
  if (head.m_header.m_wType != 0x0501 && head.m_header.m_wType != INFO_REQ_LIST) return FALSE;
  const LPCSTR format = GetInfoKindKeyFormat(nKind);
  if (!format) return FALSE;
  CString f1, f2, f3, f4;
  SplitInfoKeyFields(FieldText(head.m_szKey, sizeof head.m_szKey), f1, f2, f3, f4);
  if (f1.CompareNoCase(format) != 0) return FALSE;
  // The data must lie inside the record that came.
  const int length = head.m_lDataLength;
  // With a total of 1000 and the 420-byte head, at most 580 data bytes are accepted.
  if (length < 0 || length > total - (int)sizeof head) return FALSE;
  int count = 0;
  const InfoListEntry* entries = CheckInfoDataHeader(pNotify->data + sizeof head, length, &count);
  if (!entries) return FALSE;
  if (pEntries) {
    // Old blocks are freed only after the checks above have passed, so a refused answer leaves
    // both lists as they were.
    FreeInfoEntryList(*pEntries);
    for (int i = 0; i < count; ++i) {
      auto* copy = new InfoListEntry;
      std::memcpy(copy, &entries[i], sizeof *copy);
      pEntries->Add(copy);
    }
  }
  if (pGroups) {
    FreeInfoGroupList(*pGroups);
    InfoDateGroup* group = nullptr;
    INT32 previous = 0;
    for (int i = 0; i < count; ++i) {
      InfoListEntry entry;
      std::memcpy(&entry, &entries[i], sizeof entry);
      // Skipped before previous is updated, so dates 5, 0, 5 form one group. Only neighbours are
      // compared: 5, 4, 5 makes three groups.
      if (entry.m_lDate == 0) continue;
      auto* copy = new InfoListEntry(entry);
      // Group copies keep at most 62 title bytes; the copies in pEntries keep the whole title.
      std::memset(copy->m_szTitle + 62, 0, sizeof copy->m_szTitle - 62);
      if (!group || entry.m_lDate != previous) {
        group = new InfoDateGroup;
        group->m_dwDate = (DWORD)entry.m_lDate;
        pGroups->Add(group);
      }
      previous = entry.m_lDate;
      group->m_list.Add(copy);
    }
  }
  return TRUE;
}

CString GetInfoFileDisplayName(const BYTE* pBody, int nLength) {
  if (!pBody) return CString();
  // The body starts after the 20-byte header, so record offsets 164 and 228 become 144 and 208. A
  // body that ends before the address gives the title and a bare "-".
  const int kTitle = offsetof(InfoRequest, m_szTitle) - sizeof(RequestHeader);
  const int kAddress = offsetof(InfoRequest, m_szAddress) - sizeof(RequestHeader);
  const CString title = TextAt(pBody, nLength, kTitle, sizeof(InfoRequest::m_szTitle));
  const CString path = TextAt(pBody, nLength, kAddress, sizeof(InfoRequest::m_szAddress));
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return title + "-" + path.Mid(slash + 1);
}

void FreeInfoEntryList(CPtrArray& entries) {
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) delete static_cast<InfoListEntry*>(entries[i]);
  entries.RemoveAll();
}

void FreeInfoGroupList(CPtrArray& groups) {
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
    auto* group = static_cast<InfoDateGroup*>(groups[i]);
    if (!group) continue;
    // The entries go first, since deleting the group does not free the blocks its pointer array
    // refers to.
    FreeInfoEntryList(group->m_list);
    delete group;
  }
  groups.RemoveAll();
}
