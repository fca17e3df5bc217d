/*
 * Backs the shared dialogs with message boxes, an error prompt, a lookup of the active page frame
 * and conversions between date pickers and YYYYMMDD numbers. The error prompt prefers the active
 * frame and falls back to a message box. The frame's window is reached through its data provider.
 * The picker helpers take a dialog and a control id, and do nothing when either leads to no
 * control.
 */
#include "tools/common/CommonDialogs.h"

#include <cstdarg>
#include <cstdio>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"

namespace {
#define TEXT_ERROR_PROMPT "\xB4\xED\xCE\xF3\xCC\xE1\xCA\xBE...\r\n\r\n"  // 错误提示...\r\n\r\n
}

int CommonMessageBox(CWnd* pOwner, LPCSTR pszText, LPCSTR pszCaption, UINT nType) {
  const HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  return ::MessageBox(hOwner, pszText, pszCaption, nType);
}

int ShowErrorPrompt(LPCSTR pszFormat, ...) {
  char szText[2048];
  va_list args;
  va_start(args, pszFormat);
  // A longer text is cut to 2047 bytes and its ending zero.
  std::vsnprintf(szText, sizeof szText, pszFormat ? pszFormat : "", args);
  va_end(args);
  if (CPageFrame* pFrame = GetActivePageFrame()) {
    // The frame shows the text in its prompt window, as it shows the data store's job logs.
    const CString strText = CString(TEXT_ERROR_PROMPT) + szText;
    // SendMessage returns only after the frame has handled the text, so the address of a local
    // string may be passed; a posted message would outlive it.
    pFrame->SendMessage(g_nMsgDownloadData, 8, reinterpret_cast<LPARAM>(&strText));
    return 1;
  }
  AfxMessageBox(szText);
  return 0;
}

CDataProvider* GetActiveFrameProvider() {
  // Only a page frame answers for itself: the default provider stands for none.
  CDataProvider* pProvider = GetDataProvider(nullptr);
  return pProvider && pProvider->GetProviderWindow() ? pProvider : nullptr;
}

CWnd* GetActiveFrameWindow() {
  CDataProvider* pProvider = GetActiveFrameProvider();
  CWnd* pWnd = pProvider ? pProvider->GetProviderWindow() : nullptr;
  return pWnd && ::IsWindow(pWnd->GetSafeHwnd()) ? pWnd : nullptr;
}

const UINT g_nCommonCompileDataMsg = ::RegisterWindowMessage("Compile Data");

int GetPickerDate(CWnd* pDialog, int nId) {
  CWnd* pPicker = pDialog ? pDialog->GetDlgItem(nId) : nullptr;
  if (!pPicker) return 0;
  SYSTEMTIME st{};
  pPicker->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
  return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

void SetPickerDate(CWnd* pDialog, int nId, int nDate) {
  CWnd* pPicker = pDialog ? pDialog->GetDlgItem(nId) : nullptr;
  // 20240315 gives month 202403 % 100 = 3 and day 15; the year, 2024, is nDate / 10000. A nDate of
  // 0 or less fails the year test below, as SYSTEMTIME years start at 1601.
  const int nMonth = nDate / 100 % 100, nDay = nDate % 100;
  if (!pPicker || nDate / 10000 < 1601 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31) return;
  SYSTEMTIME st{};
  st.wYear = WORD(nDate / 10000);
  st.wMonth = WORD(nMonth);
  st.wDay = WORD(nDay);
  pPicker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

void SetPickerRange(CWnd* pDialog, int nId) {
  CWnd* pPicker = pDialog ? pDialog->GetDlgItem(nId) : nullptr;
  if (!pPicker) return;
  SYSTEMTIME range[2]{};
  range[0].wYear = 1978;
  range[1].wYear = 2038;
  range[0].wMonth = range[1].wMonth = 1;
  range[0].wDay = range[1].wDay = 1;
  pPicker->SendMessage(DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
}
