/*
 * Fills a progress record and sends it to a window; the target handle is atomic, so one thread may
 * set it while another reads it.
 */
#include "datastore/download/InstallProgress.h"

#include <atomic>

#include "core/base/FixedField.h"

namespace {
std::atomic<HWND> s_hProgressWindow{nullptr};
}  // namespace

UINT GetDownloadDataMessage() {
  static const UINT message = ::RegisterWindowMessage("QEV_DOWNLOADDATA_MSG");
  return message;
}

void SetInstallProgressWindow(HWND hWnd) { s_hProgressWindow = hWnd; }
HWND GetInstallProgressWindow() { return s_hProgressWindow; }

LRESULT SendInstallProgress(HWND hWnd, int nCode, int nValue, int nCounter, LPCSTR pszText) {
  if (hWnd == nullptr || !::IsWindow(hWnd)) return 0;
  InstallProgressRecord record{};
  record.m_nCode = nCode;
  record.m_nValue = nValue;
  record.m_nCounter = nCounter;
  CopyField(record.m_szText, sizeof record.m_szText, pszText);
  record.m_nKind = 2;
  // SendMessage returns only after the window has handled the record, so a pointer into this stack
  // frame stays valid.
  return ::SendMessage(hWnd, GetDownloadDataMessage(), INSTALL_MSG_PROGRESS, reinterpret_cast<LPARAM>(&record));
}
