/*
 * Shows a small topmost notice window for a pushed info message or for a given link.
 * ShowInfoPromptPush filters the push, replaces a window still open and forwards the notification
 * to the new one, whose OnCommData stores the record and its title. SetPromptTarget switches a
 * window to link mode instead. A click on the text opens the item or passes on the link, and the
 * window then destroys itself. It frees its own memory in PostNcDestroy, so no member may be
 * touched after DestroyWindow.
 */
#include "info/web/DlgAutoInfoPrompt.h"

#include <cstring>

#include "core/connections/QevComm.h"
#include "core/base/GlobalGdi.h"
#include "core/base/Paths.h"
#include "core/securities/DragData.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/views/ShellCommands.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "info/web/InfoPageView.h"
#include "info/web/res/InfoBrowseIds.h"

namespace {
const char kPromptHeader[] = "\xD0\xC5\xCF\xA2\xCB\xD9\xB5\xDD";  // 信息速递
const char kSongTi[] = "\xCB\xCE\xCC\xE5";                        // 宋体
// The title of the last notice accepted in this run: a notice is kept in the ring once, even
// though every push comes in a fresh window.
CString g_strLastTitle;
}  // namespace

CDlgAutoInfoPrompt* CDlgAutoInfoPrompt::s_pWindow = nullptr;

// After this the next notice enters the list even when its title equals the last one.
void CDlgAutoInfoPrompt::ResetLastTitle() { g_strLastTitle.Empty(); }

BEGIN_MESSAGE_MAP(CDlgAutoInfoPrompt, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_PROMPT_CLOSE, OnCloseCommand)
END_MESSAGE_MAP()

CDlgAutoInfoPrompt::CDlgAutoInfoPrompt(CWnd* pParent, CDlgAutoInfoPrompt** ppOwner)
    : CQevBaseDialog(IDD_AUTO_INFO_PROMPT, pParent), m_ppOwner(ppOwner) {
  if (ppOwner) {
    SetOwnerReference(ppOwner);
    *ppOwner = this;
  }
  if (!Create(IDD_AUTO_INFO_PROMPT, pParent)) {
    if (ppOwner && *ppOwner == this) *ppOwner = nullptr;
    return;
  }
  PlaceAndShow();
}

CDlgAutoInfoPrompt::~CDlgAutoInfoPrompt() {
  if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
}

BOOL CDlgAutoInfoPrompt::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_bAccepted = FALSE;
  m_bmBack.LoadBitmap(IDB_PROMPT_BACK);
  m_bmClose.LoadBitmap(IDB_PROMPT_CLOSE);
  m_bmIcon2.LoadBitmap(IDB_PROMPT_ICON2);
  m_bmIcon1.LoadBitmap(IDB_PROMPT_ICON1);
  auto rectOf = [this](int nId) {
    CRect rc;
    if (CWnd* pItem = GetDlgItem(nId)) {
      pItem->GetWindowRect(&rc);
      ScreenToClient(&rc);
    }
    return rc;
  };
  m_rcMark = rectOf(IDC_PROMPT_MARK);
  m_rcClose = rectOf(IDC_PROMPT_CLOSE);
  m_rcText = rectOf(IDC_PROMPT_TEXT);
  // The marking controls only give their rectangles: the window draws everything itself.
  for (int nId : {IDC_PROMPT_MARK, IDC_PROMPT_CLOSE, IDC_PROMPT_TEXT, IDC_PROMPT_SPARE})
    if (CWnd* pItem = GetDlgItem(nId)) pItem->ShowWindow(SW_HIDE);
  // The window takes the size of its background picture, which OnPaint draws unscaled at 0, 0. The
  // rectangles read above stay valid because the top left corner does not move.
  BITMAP bm{};
  if (m_bmBack.GetSafeHandle() && m_bmBack.GetBitmap(&bm)) {
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    if (rcWindow.Width() != bm.bmWidth || rcWindow.Height() != bm.bmHeight)
      SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_Font16.Attach(CreateFontByStyle(kSongTi, 16, 1));
  m_Font14.Attach(CreateFontByStyle(kSongTi, 14, 1));
  return TRUE;
}

void CDlgAutoInfoPrompt::PlaceAndShow() {
  // Without an anchor of its own the notice sits over the shell's main window.
  CWnd* pAnchor = m_pAnchor ? m_pAnchor : (GetShellCommands() ? AfxGetMainWnd() : nullptr);
  if (!pAnchor || !pAnchor->GetSafeHwnd() || !m_hWnd) return;
  CRect rcAnchor;
  pAnchor->GetWindowRect(&rcAnchor);
  // Both edges negative means the anchor lies off the screen, as a minimised window does; the
  // screen size then stands in, less 26 pixels at the bottom.
  if (rcAnchor.right < 0 && rcAnchor.bottom < 0) {
    rcAnchor.right = GetSystemMetrics(SM_CXSCREEN);
    rcAnchor.bottom = GetSystemMetrics(SM_CYSCREEN) - 26;
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  // Sits in the anchor's lower right corner without taking the focus. An anchor ending at 1024,
  // 768 and a client area of 200 by 120 give the position 820, 622.
  SetWindowPos(&CWnd::wndTopMost, rcAnchor.right - rcClient.Width() - 4, rcAnchor.bottom - rcClient.Height() - 26, 0,
               0, SWP_NOSIZE | SWP_NOACTIVATE);
  AnimateShowWindow(SW_SHOW);
}

// In link mode OnCommData leaves m_strTitle alone and a click sends the link to the page frame.
// The window is placed again because the anchor may have changed.
int CDlgAutoInfoPrompt::SetPromptTarget(LPCSTR pszTitle, LPCSTR pszLink, CWnd* pAnchor) {
  m_strTitle = pszTitle ? pszTitle : "";
  m_strLink = pszLink ? pszLink : "";
  m_pAnchor = pAnchor;
  m_bLinkMode = TRUE;
  PlaceAndShow();
  Invalidate();
  return 1;
}

LRESULT CDlgAutoInfoPrompt::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->total < 2) return 0;
  WORD wType = 0;
  std::memcpy(&wType, pNotify->data, 2);
  if (wType != INFO_PROMPT_PUSH) return 0;
  m_bAccepted = FALSE;
  InfoPromptRecord notice;
  std::memset(&notice, 0, sizeof notice);
  // The record is zeroed first and at most its own size is copied, so a short notification leaves
  // the rest zero and a long one is cut.
  std::memcpy(&notice, pNotify->data, std::min<size_t>(pNotify->total, sizeof notice));
  if (!IsInfoPromptWanted(notice)) {
    // The object deletes itself through PostNcDestroy here, so the method returns at once without
    // using a member.
    DestroyWindow();
    return 0;
  }
  m_bAccepted = TRUE;
  m_Notice = notice;
  const CString strTitle = notice.GetTitle();
  if (!m_bLinkMode) {
    if (strTitle.CompareNoCase(g_strLastTitle) != 0) {
      AppendPromptList(notice);
      g_strLastTitle = strTitle;
    }
    m_strTitle = strTitle;
  }
  SetInfoBrowsePreselect(notice.m_lPreselect);
  Invalidate();
  return 0;
}

// A title such as [News]Rates up is split at its brackets into the header News and the body Rates
// up. Without a '[' followed by a ']' the header stays empty and the whole title is the body. Link
// mode uses a fixed header.
void CDlgAutoInfoPrompt::GetShownTexts(CString& strHeader, CString& strBody) const {
  strHeader.Empty();
  if (m_bLinkMode) {
    strHeader = kPromptHeader;
    strBody = m_strTitle;
    return;
  }
  strBody = m_Notice.GetTitle();
  strBody.Trim();
  const int open = strBody.Find('[');
  const int close = strBody.Find(']');
  if (open >= 0 && close > open) {
    strHeader = strBody.Mid(open + 1, close - open - 1);
    strBody = strBody.Mid(close + 1);
  }
}

void CDlgAutoInfoPrompt::OnPaint() {
  CPaintDC dc(this);
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  auto blit = [&](CBitmap& bitmap, int x, int y) {
    BITMAP bm{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm)) return;
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    dc.BitBlt(x, y, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(pOld);
  };
  blit(m_bmBack, 0, 0);
  blit(m_bmClose, m_rcClose.left, m_rcClose.top);
  CString strHeader, strBody;
  GetShownTexts(strHeader, strBody);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  CFont* pOld = m_Font14.GetSafeHandle() ? dc.SelectObject(&m_Font14) : nullptr;
  CRect rcClient;
  GetClientRect(&rcClient);
  if (!strHeader.IsEmpty()) {
    CRect rcHeader(rcClient.left + 10, rcClient.top + 8, m_rcMark.left - 5, rcClient.top + 28);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.DrawText(strHeader, &rcHeader, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
    dc.SetTextColor(RGB(0, 0, 0));
  }
  CRect rcText = m_rcText;
  dc.DrawText(strBody, &rcText, DT_WORDBREAK | DT_LEFT);
  if (pOld) dc.SelectObject(pOld);
}

BOOL CDlgAutoInfoPrompt::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint pt;
  GetCursorPos(&pt);
  ScreenToClient(&pt);
  if (!m_rcText.IsRectEmpty() && m_rcText.PtInRect(pt)) {
    ::SetCursor(LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
  return CQevBaseDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CDlgAutoInfoPrompt::OnLButtonDown(UINT nFlags, CPoint point) {
  // The tests run from the text to the close mark to the top 20 pixels, so a close mark inside
  // that strip closes the window instead of moving it.
  if (m_rcText.PtInRect(point)) {
    if (m_bLinkMode) {
      if (CPageFrame* pFrame = GetActivePageFrame()) {
        DragData drag{};
        drag.command = 4105;
        drag.SetText(m_strLink);
        // SendMessage returns after the frame has handled the data, so the record can live on the
        // stack, and the view fetched below is the one current after that.
        pFrame->SendMessage(g_nMsgCompileDragData, 4105, reinterpret_cast<LPARAM>(&drag));
        if (IInfoPageView* pView = InfoPageViewOf(pFrame->GetCurrentView())) pView->SetInfoKind(0);
      }
    } else {
      // Without an accepted notice the browser shows every item as the upgrade page.
      OpenInfoPromptItem(m_Notice, m_bAccepted ? 1 : 0);
    }
    DestroyWindow();
    return;
  }
  if (m_rcClose.PtInRect(point)) {
    DestroyWindow();
    return;
  }
  if (point.y < 20) {
    // Windows treats the press as one on a title bar and so lets the user drag the window.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    return;
  }
  CQevBaseDialog::OnLButtonDown(nFlags, point);
}

void CDlgAutoInfoPrompt::OnCloseCommand() { DestroyWindow(); }

void CDlgAutoInfoPrompt::OnDestroy() {
  // Emptied while the window is going, so ShowAutoInfoPrompt finds a free slot after
  // DestroyWindow.
  if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
  CQevBaseDialog::OnDestroy();
}

// The object goes with its window, so it has to be created with new.
void CDlgAutoInfoPrompt::PostNcDestroy() { delete this; }

CDlgAutoInfoPrompt* ShowAutoInfoPrompt(CWnd* pParent, BOOL bCreate) {
  if (!bCreate) return CDlgAutoInfoPrompt::s_pWindow;
  // Destroying the old window empties s_pWindow through OnDestroy. A pointer still set after that
  // is returned as it is, and no second object is made.
  if (CDlgAutoInfoPrompt::s_pWindow && CDlgAutoInfoPrompt::s_pWindow->GetSafeHwnd())
    CDlgAutoInfoPrompt::s_pWindow->DestroyWindow();
  if (CDlgAutoInfoPrompt::s_pWindow) return CDlgAutoInfoPrompt::s_pWindow;
  auto* pWindow = new CDlgAutoInfoPrompt(pParent, &CDlgAutoInfoPrompt::s_pWindow);
  if (!pWindow->GetSafeHwnd()) {
    delete pWindow;
    return nullptr;
  }
  return pWindow;
}

void ShowInfoPromptPush(CWnd* pParent, const CommNotify* pNotify) {
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->total < sizeof(InfoPromptRecord)) {
    if (pNotify && pNotify->data && pNotify->total < sizeof(InfoPromptRecord))
      WriteQuelboError("DlgAutoInfoPrompt", __LINE__, "an info express notice is shorter than its record");
    return;
  }
  InfoPromptRecord notice;
  std::memcpy(&notice, pNotify->data, sizeof notice);
  // Asked before a window is made, so an unwanted push neither opens one nor closes the one now
  // showing.
  if (!IsInfoPromptWanted(notice)) return;
  if (CDlgAutoInfoPrompt* pWindow = ShowAutoInfoPrompt(pParent, TRUE))
    pWindow->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(pNotify));
}
