/*
 * Relays answers to the trading container window and sends requests through the download
 * component. A request's type word decides which titled items it becomes; these travel in a job
 * record together with the site URL and target folders. The component's loader is created on first
 * use and shared through a function static, so later requests reuse it.
 */
#include "frames/comm/InfoService.h"

#include <cstring>

#include "chartlib/display/ProfileHelpers.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/base/RegisteredMessages.h"
#include "core/files/BazmotLoader.h"
#include "app/startup/libraries/DownloadDllLoader.h"
#include "core/securities/StockKey.h"
#include "formula/batch/TempFileName.h"
#include "frames/comm/RecordReaders.h"
#include "info/service/InfoServicePage.h"

namespace {

#define TEXT_INFO_SITE "\xD7\xCA\xD1\xB6\xD5\xBE\xB5\xE3"       // 资讯站点
#define TEXT_INFO_CONNECTION "\xD7\xCA\xD1\xB6"                  // 资讯
#define TEXT_DOWNLOAD_FORMULA "\xCF\xC2\xD4\xD8\xB9\xAB\xCA\xBD" // 下载公式

}  // namespace

BOOL ForwardTradingAnswer(const BYTE* pAnswer, int nLength) {
  if (!pAnswer || nLength < 20 || !g_hBazmotContainer || !::IsWindow(g_hBazmotContainer)) return FALSE;
  const INT32 n = ReadRecordInt(pAnswer, 16);
  // A count that reaches beyond what arrived is refused, not read past the answer.
  if (n < 0 || n > nLength - 20) {
    WriteRunLog("info service: answer count beyond its length");
    return FALSE;
  }
  // The record is the body behind an 8-byte head, so n = 5 gives 13 bytes and n = 0 sends the head
  // alone. SendMessage returns only after the window has handled it, so the local buffer lives
  // long enough.
  std::vector<BYTE> record(size_t(n) + 8);
  const INT32 nKind = 35, nTotal = n + 8;
  std::memcpy(record.data(), &nKind, 4);
  std::memcpy(record.data() + 4, &nTotal, 4);
  if (n > 0) std::memcpy(record.data() + 8, pAnswer + 20, size_t(n));
  ::SendMessage(g_hBazmotContainer, g_nMsgDrumvex, WPARAM(nTotal), reinterpret_cast<LPARAM>(record.data()));
  return TRUE;
}

CDownloadDllLoader* GetDownloadDll() {
  static CDownloadDllLoader* s_pLoader = nullptr;
  static bool s_bTried = false;
  if (s_pLoader || s_bTried) return s_pLoader;
  // Set before loading, so a failed load is not tried again in this process and later calls return
  // null at once.
  s_bTried = true;
  auto* pLoader = new CDownloadDllLoader;
  if (!pLoader->Load()) {
    delete pLoader;
    return nullptr;
  }
  // The component learns the site and the connection it works for.
  static char szSite[] = TEXT_INFO_SITE;
  DownloadJobRecord job;
  job.url = TEXT_INFO_CONNECTION;
  job.target = GetProgramProfilePath();
  job.pValue = szSite;
  job.kind = 0xA0000;
  pLoader->OperatorA(&job);
  s_pLoader = pLoader;
  return s_pLoader;
}

std::vector<InfoSiteItem> BuildInfoSiteItems(const BYTE* p, int nLength) {
  std::vector<InfoSiteItem> items;
  if (!p || nLength < 20) return items;
  const WORD t = ReadRecordWord(p, 0);
  const CString strBody = EncodeMarkedText(p, nLength);
  // Reads a fixed 16-byte text field that may lack a terminating null; a field not wholly inside
  // the request gives an empty title.
  auto textAt = [&](int nOffset) {
    if (nLength < nOffset + 16) return CString();
    const char* s = reinterpret_cast<const char*>(p + nOffset);
    return CString(s, int(strnlen(s, 16)));
  };
  // The order matters because the tests overlap: 0x0909 is caught here and never reaches the
  // low-digit test for 9, while 0x0102 goes on to the key list and yields one item per key. A type
  // that matches no branch returns an empty list.
  if ((t & 0xF00) == 0x900 || (t & 0xF00) == 0xA00) {
    items.push_back({textAt(16), strBody});
  } else if ((t & 0xF00) == 0xB00) {
    items.push_back({textAt(23), strBody});
  } else if ((t & 0xF) == 2 && ((t & 0xF00) == 0x100 || (t & 0xF00) == 0x200)) {
    if (nLength < 22) return items;
    // The count never reaches beyond the keys that arrived.
    const int nCount = std::min<int>(ReadRecordShort(p, 20), (nLength - 22) / int(sizeof(StockKey)));
    for (int i = 0; i < nCount; ++i) {
      StockKey key;
      std::memcpy(&key, p + 22 + i * int(sizeof(StockKey)), sizeof key);
      items.push_back({key.GetCode(), strBody});
    }
  } else if ((t & 0xF) == 9) {
    items.push_back({TEXT_DOWNLOAD_FORMULA, strBody});
  }
  return items;
}

BOOL SendRequestOverInfoSite(const void* pRequest, int nLength) {
  return SendRequestOverInfoSite(GetDownloadDll(), pRequest, nLength);
}

BOOL SendRequestOverInfoSite(CDownloadDllLoader* pLoader, const void* pRequest, int nLength) {
  if (!pRequest || nLength < 1) return FALSE;
  DownloadJobRecord job;
  job.items = BuildInfoSiteItems(static_cast<const BYTE*>(pRequest), nLength);
  if (!pLoader) {
    WriteRunLog("info service: Download.dll is not installed; the request over the info site was not sent");
    return FALSE;
  }
  job.url = BuildInfoSiteUrl("info/Info.dll?", "QevInfoCommand");
  job.target = GetPathOfType(PATH_DOWNLOAD_TEMP);
  CWnd* pMain = AfxGetMainWnd();
  job.hMainWnd = pMain ? pMain->GetSafeHwnd() : nullptr;
  // Here pValue carries a registered message number cast to a pointer, not an address as in
  // GetDownloadDll, so it must not be dereferenced for this kind of job.
  job.pValue = reinterpret_cast<void*>(UINT_PTR(g_nMsgDownloadDataOther));
  job.programFolder = GetAppDirectory();
  job.target2 = job.target;
  job.kind = 0x10000;
  return pLoader->OperatorA(&job) != 0;
}
