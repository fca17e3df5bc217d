/*
 * Hosts the status window and, when FilterMenu.cfg gives a positive height, a web strip above it.
 * InitStatusBar creates the strip first, then the status window, and lays both out;
 * DestroyChildren takes them down and clears the outside pointers to the status window. The
 * strip's options are read from the file at each use, not cached.
 */
#include "app/bars/DlgToolBarStatus.h"

#include <algorithm>

#include "app/bars/DialogBarMap.h"
#include "app/mainframe/MainFrmTopTitle.h"
#include "app/views/StatusWnd.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"

IMPLEMENT_DYNAMIC(CDlgToolBarStatus, CDlgToolBarBase)

namespace {
constexpr char kOptionsSection[] = "\xd1\xa1\xcf\xee";  // 选项
// "是否使用超文本状态条_资讯浏览"
constexpr char kStripKey[] = "\xca\xc7\xb7\xf1\xca\xb9\xd3\xc3\xb3\xac\xce\xc4\xb1\xbe\xd7\xb4\xcc\xac\xcc\xf5\x5f\xd7\xca\xd1\xb6\xe4\xaf\xc0\xc0";
constexpr UINT kStripId = 30884;
constexpr UINT kStatusWndId = 1001;
constexpr int kStatusHeight = 20;

CString FilterMenuFile() { return GetPathOfType(PATH_SETTING) + "FilterMenu.cfg"; }
}  // namespace

int GetStatusStripHeight() { return ReadIniIntDefault(kOptionsSection, kStripKey, 0, FilterMenuFile()); }
CString GetStatusStripUrl() { return ReadIniStringDefault(kOptionsSection, CString(kStripKey) + "_URL", "", FilterMenuFile()); }
BOOL IsStatusStripLarge(int nDefault) {
  return ReadIniIntDefault(kOptionsSection, CString(kStripKey) + "_MAX", nDefault, FilterMenuFile()) != 0;
}
void SetStatusStripLarge(BOOL bLarge) {
  WriteIniString(kOptionsSection, CString(kStripKey) + "_MAX", bLarge ? "1" : "0", FilterMenuFile());
}

CSize CDlgToolBarStatus::GetDefaultSize() {
  // A strip of 60 gives a height of 80; without a strip, or with a negative setting, it stays 20.
  const int h = m_pStrip ? std::max(0, GetStatusStripHeight()) : 0;
  return CSize(kStatusHeight, kStatusHeight + h);
}

CStatusWnd* CDlgToolBarStatus::InitStatusBar(CStatusWnd** ppHolder) {
  m_ppHolder = ppHolder;
  // The layout made while creating the strip returns at once, since m_pStatusWnd is still null;
  // the LayoutChildren call below places both windows.
  CreateHypertextStrip(2);
  auto* pStatus = new CStatusWnd;
  if (!pStatus->Create(this, kStatusWndId, CRect(0, 0, 93, 17))) {
    delete pStatus;
    return nullptr;
  }
  m_pStatusWnd = pStatus;
  if (m_ppHolder) *m_ppHolder = pStatus;
  LayoutChildren();
  return pStatus;
}

CMainFrmTopTitle* CDlgToolBarStatus::CreateHypertextStrip(int nKind) {
  if (nKind != 2) return nullptr;
  if (m_pStrip) return m_pStrip;
  const int nHeight = GetStatusStripHeight();
  if (nHeight <= 0 || !GetSafeHwnd()) return nullptr;
  auto* pStrip = new CMainFrmTopTitle(1, GetStatusStripUrl());
  if (!pStrip->Create(this, kDialogBarTemplate, 0x2830 | WS_CHILD | WS_VISIBLE, kStripId)) {
    delete pStrip;
    return nullptr;
  }
  m_pStrip = pStrip;
  m_sizeDefault.cy = kStatusHeight + nHeight;
  // A strip that is not large still exists, but the bar starts at 20 pixels, which leaves it no
  // height. A missing option counts as large.
  if (!IsStatusStripLarge(1)) m_sizeDefault.cy = kStatusHeight;
  LayoutChildren();
  return pStrip;
}

void CDlgToolBarStatus::NavigateStrip(LPCSTR pszUrl) {
  if (m_pStrip && pszUrl && *pszUrl) m_pStrip->SetWebButtonUrl(pszUrl);
}

void CDlgToolBarStatus::ShowHypertextMessage(int nMsgId) {
  if (!m_pStrip) return;
  CString strUrl = GetStatusStripUrl();
  CString strId;
  strId.Format("%d", nMsgId);
  // Works on a fresh copy of the configured address, so the placeholder is there again for the
  // next message: number 42 turns "%msgid%" into "42".
  strUrl.Replace("%msgid%", strId);
  NavigateStrip(strUrl);
}

void CDlgToolBarStatus::DestroyChildren() {
  // The outside pointers are cleared before the window is deleted, and only if they still point to
  // it. The holder passed to InitStatusBar must therefore outlive this call.
  if (m_ppHolder && *m_ppHolder == m_pStatusWnd) *m_ppHolder = nullptr;
  if (g_pStatusWnd == m_pStatusWnd) g_pStatusWnd = nullptr;
  if (m_pStatusWnd) {
    if (m_pStatusWnd->GetSafeHwnd()) m_pStatusWnd->DestroyWindow();
    delete m_pStatusWnd;
    m_pStatusWnd = nullptr;
  }
  if (m_pStrip) {
    if (m_pStrip->GetSafeHwnd()) m_pStrip->DestroyWindow();  // its HTML pane goes with it
    delete m_pStrip;
    m_pStrip = nullptr;
  }
}

void CDlgToolBarStatus::LayoutChildren() {
  if (!m_pStatusWnd || !m_pStatusWnd->GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  CRect rcStatus = rc;
  if (m_pStrip && m_pStrip->GetSafeHwnd()) {
    CRect rcStrip(rc.left, rc.top, rc.right, rc.bottom - kStatusHeight);
    m_pStrip->MoveWindow(&rcStrip);
    rcStatus.top = rc.bottom - kStatusHeight;
  }
  // The status window reaches 3 pixels past its 20-pixel band at top and bottom. In a client area
  // 80 high the strip takes 0 to 60 and the status window 57 to 83, its lower end clipped by the
  // bar.
  rcStatus.top -= 3;
  rcStatus.bottom += 3;
  m_pStatusWnd->MoveWindow(&rcStatus);
}
