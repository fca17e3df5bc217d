/*
 * Passes a server's text to an installed callback, so that this layer can open a window without
 * depending on the code that makes it; with no callback installed, the text goes to the error log.
 */
#include "datastore/download/DownloadNotice.h"

#include "core/base/Paths.h"

namespace {
DOWNLOADNOTICEWINDOW g_pfnShowNotice = nullptr;
}  // namespace

void SetDownloadNoticeWindow(DOWNLOADNOTICEWINDOW pfnShow) { g_pfnShowNotice = pfnShow; }

CWnd* ShowDownloadNotice(CWnd* pOwner, LPCSTR pszText) {
  if (!pszText || !*pszText) return nullptr;
  CWnd* pShown = g_pfnShowNotice ? g_pfnShowNotice(pOwner, pszText) : nullptr;
  if (!pShown) WriteQuelboError("DataDownload", __LINE__, CString("a server notice could not be shown: ") + pszText);
  return pShown;
}
