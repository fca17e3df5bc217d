/*
 * Shows a bar that is either a row of bitmap buttons with an optional web pane or, for a nonzero
 * kind, a web pane alone. OnCreate fills a left, a middle and a right group from sections of a
 * settings file, and OnSize gives the outer two their areas. Painting does more than draw: it
 * fixes each drawn button's rectangle, the middle group's area and the pane's place, and mouse
 * handling relies on those results. A click runs the button's action directly or, for link
 * buttons, through a message the bar sends to itself; many actions end at the active page frame.
 */
#include "app/mainframe/MainFrmTopTitle.h"

#include <algorithm>

#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarBase.h"
#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/display/ProfileHelpers.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/RequestSender.h"
#include "info/service/HtmlInfoDlg.h"
#include "toolkit/bars/paint/TkSkinBitmaps.h"
#include "reports/tables/CoolTabCommands.h"
#include "views/tabs/WindowTabs.h"

// ---- CTitleButton ----

CSize CTitleButton::GetSize() const {
  // Without a loaded normal image the size is (0, 0), which leaves the group's cell size
  // unchanged. The cast is needed because CBitmap::GetBitmap is not const, though it only reads.
  BITMAP bm{};
  if (!m_bmpNormal.GetSafeHandle() || !const_cast<CBitmap&>(m_bmpNormal).GetBitmap(&bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}

// Hovering shows the second image if there is one, otherwise the normal image with a red frame. If
// the image is missing, the method returns before m_rect is updated.
void CTitleButton::Draw(CDC* pDC, int x, int y) {
  const bool bHover = (m_wFlags & TITLE_HOVER) != 0;
  CBitmap& bmp = bHover && m_bmpPressed.GetSafeHandle() ? m_bmpPressed : m_bmpNormal;
  BITMAP bm{};
  if (!bmp.GetSafeHandle() || !bmp.GetBitmap(&bm)) return;
  CDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = mem.SelectObject(&bmp);
  pDC->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(pOld);
  // Records where the image really lies, which is what hit testing uses. A 24 by 20 image drawn at
  // (10, 4) gives (10, 4, 34, 24), even if the group's cell is larger.
  m_rect.SetRect(x, y, x + bm.bmWidth, y + bm.bmHeight);
  if (bHover && !m_bmpPressed.GetSafeHandle()) {
    CBrush red(RGB(255, 0, 0));
    pDC->FrameRect(&m_rect, &red);
  }
}

void CTitleButton::OnMouseMove(CWnd* pWnd, CPoint point) {
  if (m_rect.PtInRect(point)) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    if (!m_strTip.IsEmpty()) {
      CPoint screen(m_rect.left, m_rect.bottom);
      pWnd->ClientToScreen(&screen);
      ShowTipDialog(screen.x, screen.y + 2, "", m_strTip, 0, FALSE);
    }
    // Repaints only when the hover state changes; otherwise each mouse move over the button would
    // redraw it.
    if (!(m_wFlags & TITLE_HOVER)) {
      m_wFlags |= TITLE_HOVER;
      pWnd->InvalidateRect(&m_rect, FALSE);
    }
  } else if (m_wFlags & TITLE_HOVER) {
    m_wFlags &= ~TITLE_HOVER;
    if (!m_strTip.IsEmpty()) HideDataTip();
    pWnd->InvalidateRect(&m_rect, FALSE);
  }
}

// Only changes the flag. The result tells the caller whether the button looked hovered and so
// needs repainting.
bool CTitleButton::ClearHover() {
  if (!(m_wFlags & TITLE_HOVER)) return false;
  m_wFlags &= ~TITLE_HOVER;
  return true;
}

namespace {

// Hands a link to the active page frame as a drag-data record of the code.
void SendLinkToActivePage(int nCode, const CString& strLink) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame || !pFrame->GetSafeHwnd()) return;
  DragData drag;
  drag.command = nCode;
  drag.SetText(strLink);
  // The record lives on this stack frame, so it must be sent, not posted: a posted message would
  // arrive after it was destroyed. The code travels both in the record and in wParam.
  pFrame->SendMessage(g_nMsgCompileDragData, WPARAM(nCode), reinterpret_cast<LPARAM>(&drag));
}

}  // namespace

// The first matching case wins, so the order of the tests matters when several flags are set. A
// market menu button without a target does not stop here but falls through to the later cases.
void CTitleButton::Execute(CWnd* pTarget, CPoint point) {
  if ((m_wFlags & TITLE_MARKET_MENU) && pTarget) {
    ShowMarketTabMenu(m_nCommand, dynamic_cast<CKPChildFrame*>(pTarget), point, pTarget);
    return;
  }
  if (m_wFlags & TITLE_WEB_LINK) {
    // An information link of kind 1 (a web page), opened by the active page frame.
    SendLinkToActivePage(0x1013, m_strText1);
    return;
  }
  if (m_wFlags & TITLE_TAB_GROUP) {
    if (CWindowTabManager* pTabs = WindowTabManager()) pTabs->LoadTabGroup(m_strText1, TRUE);
    // A workspace button also brings up the information bar, but only if it has both the bar's
    // command and TITLE_INFO_BAR.
    if (m_nCommand == int(kCmdShowInfoTreeBar) && (m_wFlags & TITLE_INFO_BAR)) ShowDialogBarFromTitle();
    return;
  }
  if (m_nCommand == int(kCmdShowInfoTreeBar)) {
    ShowDialogBarFromTitle();
    return;
  }
  // Command 0 marks a button without a command, and without a live target window nothing is sent.
  if (pTarget && pTarget->GetSafeHwnd() && m_nCommand != 0) pTarget->SendMessage(WM_COMMAND, WPARAM(m_nCommand), 0);
}

void ShowDialogBarFromTitle() {
  CMainFrame* pMain = GetMainFrame();
  if (!pMain) return;
  CWnd* pBar = GetOrCreateDialogBar(&pMain->m_DialogBars, pMain, nullptr, BAR_INFO_TREE);
  auto* pControlBar = dynamic_cast<CControlBar*>(pBar);
  if (!pControlBar) return;
  pMain->ShowControlBar(pControlBar, TRUE, FALSE);
  if (auto* pDlgBar = dynamic_cast<CDlgToolBarBase*>(pBar)) pDlgBar->ShowBar(5);
  // Posted, so the bar handles it only after it has been shown and this function has returned. The
  // message carries its own number as wParam.
  pBar->PostMessage(g_nMsgCommData, WPARAM(g_nMsgCommData), 0);
}

// ---- CTitleButtonGroup ----

CTitleButton* CTitleButtonGroup::AddButton(LPCSTR pszBitmap, WORD wFlags, int nCommand) {
  // Fails with null, adding nothing, if the normal image cannot be loaded. The hover image is
  // optional and is found by adding ".bmp" to the whole path: news.bmp pairs with news.bmp.bmp.
  auto pButton = std::make_unique<CTitleButton>();
  const CString strPath = GetSkinImagePath(pszBitmap, kTitleButtonSkin);
  if (!LoadBitmapFile(pButton->m_bmpNormal, strPath)) return nullptr;
  LoadBitmapFile(pButton->m_bmpPressed, strPath + ".bmp");
  // Hover is a state of the running bar, so a flag value from the settings may not switch it on.
  pButton->m_wFlags = wFlags & ~TITLE_HOVER;
  pButton->m_nCommand = nCommand;
  const CSize size = pButton->GetSize();
  m_cxMax = std::max(m_cxMax, int(size.cx));
  m_cyMax = std::max(m_cyMax, int(size.cy));
  m_buttons.push_back(std::move(pButton));
  // The group owns the button. The pointer stays valid when the vector grows, since only the
  // unique_ptr moves, not the button.
  return m_buttons.back().get();
}

// Centres the tallest button vertically: a height of 40 with m_cyMax 24 gives an offset of 8. The
// buttons have to be loaded before, or m_cyMax is still too small.
void CTitleButtonGroup::SetArea(const CRect& rc) {
  m_rcArea = rc;
  m_nOffset = rc.Height() > 0 ? (rc.Height() - m_cyMax) / 2 : 0;
}

// Tests the space after drawing, so the last button may be cut off at the right. With cells of 30,
// a gap of 2 and 100 pixels, buttons start at 0, 32, 64 and 96, and the result is 128. The result
// counts a gap after the last button too.
int CTitleButtonGroup::DrawFromLeft(CDC* pDC, int left, int top, int right) {
  int nDrawn = 0;
  for (int x = left; nDrawn < int(m_buttons.size()); x += m_cxMax + m_nGap) {
    m_buttons[nDrawn++]->Draw(pDC, x, top + m_nOffset);
    if (x + m_cxMax + m_nGap >= right) break;
  }
  return nDrawn * (m_cxMax + m_nGap);
}

// Starts with the last button at the right edge, so the row still reads in the order of the
// settings file. With right at 400 and cells of 30 plus 2, the buttons start at 370 and 338.
int CTitleButtonGroup::DrawFromRight(CDC* pDC, int left, int top, int right) {
  int nDrawn = 0;
  int x = right - m_cxMax;
  for (int i = int(m_buttons.size()) - 1; i >= 0; --i, x -= m_cxMax + m_nGap) {
    m_buttons[i]->Draw(pDC, x, top + m_nOffset);
    ++nDrawn;
    if (x < left) break;
  }
  return nDrawn * (m_cxMax + m_nGap);
}

void CTitleButtonGroup::OnMouseMove(CWnd* pWnd, CPoint point) {
  if (!m_rcArea.PtInRect(point)) {
    // Leaving the row leaves its buttons too.
    for (auto& pButton : m_buttons)
      if (pButton->ClearHover()) pWnd->InvalidateRect(&pButton->m_rect, FALSE);
    return;
  }
  for (auto& pButton : m_buttons)
    if (pButton->Counts()) pButton->OnMouseMove(pWnd, point);
}

bool CTitleButtonGroup::ClearHover() {
  bool bAny = false;
  // The |= calls ClearHover on each button. A short-circuiting || would stop at the first hovered
  // one and leave others lit.
  for (auto& pButton : m_buttons) bAny |= pButton->ClearHover();
  return bAny;
}

// The area is tested first, so a rectangle left from an earlier layout does not count outside it.
// The group keeps ownership of the result.
CTitleButton* CTitleButtonGroup::HitTest(CPoint point) const {
  if (!m_rcArea.PtInRect(point)) return nullptr;
  for (const auto& pButton : m_buttons)
    if (pButton->Counts() && pButton->m_rect.PtInRect(point)) return pButton.get();
  return nullptr;
}

CString GetTopTitleFile() { return GetPathOfType(PATH_SETTING) + TOP_TITLE_FILE; }

// Each value is a comma-separated list: image, flags, command, then optionally two texts, the tip
// and a last text. Entries with fewer than three fields, or whose image does not load, are
// skipped; a missing file leaves the group empty.
void LoadTitleButtonGroup(CTitleButtonGroup& group, LPCSTR pszSection, LPCSTR pszFile) {
  if (::GetFileAttributes(pszFile) == INVALID_FILE_ATTRIBUTES) return;
  CStringArray values;
  ReadIniSectionValues(pszSection, values, pszFile);
  for (INT_PTR i = 0; i < values.GetSize(); ++i) {
    CStringArray fields;
    CString strValue = values[i];
    int nStart = 0;
    for (;;) {
      const int nComma = strValue.Find(',', nStart);
      // Splitting by hand keeps empty fields, so later ones hold their position: in
      // "a.bmp,0,5,,,News" the tip is still field 5. There is no quoting, so no field can contain
      // a comma.
      fields.Add(nComma < 0 ? strValue.Mid(nStart) : strValue.Mid(nStart, nComma - nStart));
      if (nComma < 0) break;
      nStart = nComma + 1;
    }
    if (fields.GetSize() < 3) continue;
    // atoi reads decimal only; flags written as "0x10" would come out as 0.
    CTitleButton* pButton = group.AddButton(fields[0].Trim(), WORD(atoi(fields[1])), atoi(fields[2]));
    if (!pButton) continue;
    if (fields.GetSize() > 3) pButton->m_strText1 = fields[3];
    if (fields.GetSize() > 4) pButton->m_strText2 = fields[4];
    if (fields.GetSize() > 5) pButton->m_strTip = fields[5];
    if (fields.GetSize() > 6) pButton->m_strText4 = fields[6];
  }
}

// ---- CMainFrmTopTitle ----

IMPLEMENT_DYNAMIC(CMainFrmTopTitle, CDialogBarBase)

BEGIN_MESSAGE_MAP(CMainFrmTopTitle, CDialogBarBase)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_NCPAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnOpenLink)
END_MESSAGE_MAP()

CMainFrmTopTitle::CMainFrmTopTitle(int nKind, LPCSTR pszConfig) : m_nKind(nKind), m_strConfig(pszConfig) {}

CMainFrmTopTitle::~CMainFrmTopTitle() = default;

// m_strConfig has two meanings: for kind 0 it names a file in the settings folder, for other kinds
// it is the address of the page itself.
int CMainFrmTopTitle::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialogBarBase::OnCreate(lpCreateStruct) == -1) return -1;
  if (m_nKind == 0) {
    const CString strFile = GetPathOfType(PATH_SETTING) + m_strConfig;
    LoadTitleButtonGroup(m_groupLeft, "Left", strFile);
    LoadTitleButtonGroup(m_groupMiddle, "Middle", strFile);
    LoadTitleButtonGroup(m_groupRight, "Right", strFile);
    const CString strUrl = ReadIniStringDefault("WebButton", "Url", "", strFile);
    if (!strUrl.IsEmpty()) CreateWebButton(strUrl);
  } else {
    CreateWebButton(m_strConfig);
    PlaceWebButton(CRect());
  }
  return 0;
}

// The bar has at most one pane, so a call while one exists changes nothing. The pane is given the
// address of m_pWebButton so that it can clear the pointer when it goes.
void CMainFrmTopTitle::CreateWebButton(LPCSTR pszUrl) {
  if (m_pWebButton || !GetSafeHwnd()) return;
  // The pane is modeless and frees itself; a failed creation leaves the slot empty.
  auto* pPane = new CHtmlInfoDlg(this, &m_pWebButton, pszUrl);
  if (!pPane->GetSafeHwnd()) {
    delete pPane;
    return;
  }
  m_pWebButton = pPane;
  m_strWebUrl = pszUrl ? pszUrl : "";
}

// An empty address is remembered, but the pane keeps the page it shows.
void CMainFrmTopTitle::SetWebButtonUrl(LPCSTR pszUrl) {
  m_strWebUrl = pszUrl ? pszUrl : "";
  if (m_pWebButton && !m_strWebUrl.IsEmpty()) m_pWebButton->SetAddress(m_strWebUrl);
}

void CMainFrmTopTitle::PlaceWebButton(const CRect& rc) {
  if (!m_pWebButton || !m_pWebButton->GetSafeHwnd()) return;
  CRect rcPlace = rc;
  // An empty rectangle asks for the whole bar. With a client area of 300 by 50 and a 17 pixel
  // scroll bar the pane gets (0, -4, 317, 50).
  if (rcPlace.IsRectEmpty()) {
    // Wider by a scroll bar and 4 pixels up: the page's own scroll bar and top margin hide.
    GetClientRect(&rcPlace);
    rcPlace.right += ::GetSystemMetrics(SM_CXVSCROLL);
    rcPlace.OffsetRect(0, -4);
    rcPlace.bottom += 4;
  }
  m_pWebButton->MoveWindow(&rcPlace);
}

void CMainFrmTopTitle::OnSize(UINT nType, int cx, int cy) {
  CDialogBarBase::OnSize(nType, cx, cy);
  if (m_nKind == 1) {
    PlaceWebButton(CRect());
    return;
  }
  // The middle group gets no area here: it begins where the left buttons end, which is known only
  // after OnPaint has drawn them.
  m_groupLeft.SetArea(CRect(0, 0, cx / 2, cy));
  m_groupRight.SetArea(CRect(cx / 2, 0, cx, cy));
  Invalidate(FALSE);
}

// Default passes the message to the window procedure and so bypasses the base class's own erasing.
BOOL CMainFrmTopTitle::OnEraseBkgnd(CDC*) { return BOOL(Default()); }

void CMainFrmTopTitle::OnPaint() {
  // Constructed before the kind is tested, because it validates the update region. Without it
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_nKind != 0) return;
  CRect rc;
  GetClientRect(&rc);
  if (!DrawSkinBitmap(dc, 0, 0, rc.Width(), rc.Height(), "toolbar_back.bmp", kTitleButtonSkin))
    dc.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  const int cxLeft = m_groupLeft.DrawFromLeft(&dc, rc.left, rc.top, rc.right);
  const CRect& rcLeftArea = m_groupLeft.m_rcArea;
  const int top = rcLeftArea.top + m_groupLeft.m_nOffset;
  const int bottom = top + (m_groupLeft.m_cyMax ? m_groupLeft.m_cyMax : rc.Height());
  m_groupMiddle.SetArea(CRect(rc.left + cxLeft, top, rc.right, bottom));
  // top already includes the left group's offset, so the centring that SetArea has just worked out
  // would count twice.
  m_groupMiddle.m_nOffset = 0;
  const int cxMiddle = m_groupMiddle.DrawFromLeft(&dc, rc.left + cxLeft, top, rc.right);
  const int cxRight = m_groupRight.DrawFromRight(&dc, rc.left, rc.top, rc.right);
  // The pane takes what the groups leave. In a bar 400 wide with 96, 64 and 64 pixels used by
  // left, middle and right, it runs from 160 to 336.
  if (m_pWebButton) {
    const int left = rc.left + cxLeft + cxMiddle;
    const int right = rc.right - cxRight;
    PlaceWebButton(CRect(left, top, std::max(left, right), bottom));
  }
}

void CMainFrmTopTitle::OnMouseMove(UINT, CPoint point) {
  if (m_nKind != 0) return;
  m_groupLeft.OnMouseMove(this, point);
  m_groupRight.OnMouseMove(this, point);
  m_groupMiddle.OnMouseMove(this, point);
  // A leave request serves once, so it is made again after each WM_MOUSELEAVE. The flag saves
  // repeating it on each move, and a failed request is retried on the next one.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    m_bTracking = ::TrackMouseEvent(&track) != FALSE;
  }
}

LRESULT CMainFrmTopTitle::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = false;
  m_groupLeft.ClearHover();
  m_groupMiddle.ClearHover();
  m_groupRight.ClearHover();
  if (!m_pWebButton) {
    Invalidate(FALSE);
  } else {
    CRect rc;
    GetClientRect(&rc);
    rc.right = m_groupMiddle.m_rcArea.left + int(m_groupMiddle.m_buttons.size()) * (m_groupMiddle.m_cxMax + 1);
    InvalidateRect(&rc, FALSE);
  }
  return 0;
}

// The areas of the middle and right groups can overlap, so the order decides: left, then right,
// then middle.
void CMainFrmTopTitle::OnLButtonDown(UINT, CPoint point) {
  if (m_nKind != 0) return;
  CTitleButton* pButton = m_groupLeft.HitTest(point);
  if (!pButton) pButton = m_groupRight.HitTest(point);
  if (!pButton) pButton = m_groupMiddle.HitTest(point);
  if (!pButton) return;
  if (pButton->m_wFlags & TITLE_LINK_CODE) {
    // Sent, not posted, so OnOpenLink finishes with the button pointer before this returns.
    SendMessage(g_nMsgHtmlClickUrl, 0, reinterpret_cast<LPARAM>(pButton));
    return;
  }
  // The button's lower left corner in screen coordinates, where Execute opens a market menu.
  CPoint screen(pButton->m_rect.left, pButton->m_rect.bottom);
  ClientToScreen(&screen);
  pButton->Execute(GetActiveChildFrame(), screen);
}

void CMainFrmTopTitle::OnDestroy() {
  // The pane deletes itself with its window and clears m_pWebButton.
  if (m_pWebButton && m_pWebButton->GetSafeHwnd()) m_pWebButton->DestroyWindow();
  m_pWebButton = nullptr;
  CDialogBarBase::OnDestroy();
}

// lParam must point to a CTitleButton. Its first text holds the link's numeric code and its second
// the link; a text that is not a number reads as 0 and does nothing.
LRESULT CMainFrmTopTitle::OnOpenLink(WPARAM, LPARAM lParam) {
  const auto* pButton = reinterpret_cast<const CTitleButton*>(lParam);
  if (!pButton) return 0;
  const int nCode = atoi(pButton->m_strText1);
  CString strLink = pButton->m_strText2;
  switch (nCode) {
    case -104:
      // A comma cannot be part of a field in the settings file, so the link is written with dots
      // there: "1.600000" becomes "1,600000".
      strLink.Replace(".", ",");
      SendLinkToActivePage(0x1012, strLink);
      break;
    // Codes 100 and 101 expand the address alike; 100 shows it in the active page frame, while 101
    // leaves it to the program Windows has registered for it.
    case 100:
      SendLinkToActivePage(0x1013, ExpandAddress(strLink));
      break;
    case 101:
      ::ShellExecute(nullptr, "open", ExpandAddress(strLink), nullptr, nullptr, SW_SHOWNORMAL);
      break;
    default:
      break;
  }
  return 0;
}
