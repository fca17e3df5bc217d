/*
 * Runs a modeless dialog at the top of a page view: either a strip with menu buttons, a tool bar
 * and maximise and close boxes, or a plain title bar showing a text. PlaceUnitStrip and
 * MakeTitleBar create it and store it in the view's m_pTitleStrip. A map from owner window to
 * strip lets MouseHook find the strip under the pointer, and s_pCurrent holds the strip last used.
 * With the pop-up display flag set, a strip stays hidden until the pointer reaches its owner's top
 * band. Tool-bar commands first focus the unit's view, then act through the active child frame.
 */
#include "views/tabs/SuperTitle.h"

#include <map>

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MenuBarCaption.h"
#include "app/views/KPBaseView.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "controls/buttons/KPDataTip.h"
#include "core/securities/StockKey.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "views/info/KPSplitViewBase.h"
#include "reports/tables/RankingMenus.h"
#include "toolkit/menus/buttons/TkButton.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"
#include "views/pagefiles/PageMenus.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/pageview/ViewCutPage.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

IMPLEMENT_DYNAMIC(CSuperTitle, CQevBaseDialog)

CSuperTitle* CSuperTitle::s_pCurrent = nullptr;
HHOOK CSuperTitle::s_hMouseHook = nullptr;

namespace {
// Display flag that makes strips pop up over their owner instead of taking a fixed band at its
// top.
constexpr DWORD kPopupStrips = 0x40000000;
// Sent to the parent with a command id before the strip handles the command; a nonzero answer ends
// the handling.
constexpr UINT kAskParent = WM_USER + 10;
constexpr int kBoxWidth = 16;
// Height of the band that reacts to clicks on the two boxes; painting uses it for their lower edge
// too.
constexpr int kBoxBand = 18;
constexpr UINT kTipIds[] = {10221, 10225, 10223};

// Keyed by window handle because the mouse hook starts from a handle and climbs its parents. The
// static lives in a function, so it is built at first use.
std::map<HWND, CSuperTitle*>& OwnerMap() {
  static std::map<HWND, CSuperTitle*> s_map;
  return s_map;
}

// A replacement for the toolkit's menu tracking. While it is empty, TrackStripMenu uses the
// toolkit.
std::function<UINT(CSuperTitle*, CMenu*, CPoint)> s_fnTrackStripMenu;

BOOL PopupStrips() {
  CPublicData* pData = GetPublicData();
  return pData && pData->TestDisplayFlags(kPopupStrips);
}

BOOL IsLiveWindow(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

// The page view of a strip's unit: the split view's shown view, else the owner itself.
CViewCutPage* UnitViewOf(CWnd* pOwner) {
  // The parameter source view goes before the active view; a split view with neither falls through
  // to the cast of the owner itself.
  auto* pSplit = DYNAMIC_DOWNCAST(CKPSplitViewBase, pOwner);
  if (pSplit) {
    if (CViewCutPage* pSource = pSplit->GetParamSourceView()) return pSource;
    if (auto* pShown = DYNAMIC_DOWNCAST(CViewCutPage, pSplit->GetActiveView())) return pShown;
  }
  return DYNAMIC_DOWNCAST(CViewCutPage, pOwner);
}

// The window itself counts, so a child frame passed in is returned at once.
CKPChildFrame* FrameOfWindow(CWnd* pWnd) {
  for (CWnd* p = pWnd; p; p = p->GetParent())
    if (auto* pFrame = DYNAMIC_DOWNCAST(CKPChildFrame, p)) return pFrame;
  return nullptr;
}

// The tool-bar resources of the strips: the buttons of each page kind (0 separates).
const UINT kReportButtons[] = {30013, 30012, 30014, 29856, 0, 33154, 33155};
const UINT kKLineButtons[] = {30013, 30014, 0, 29856, 33138, 33145, 33146, 33147, 30050, 29797, 29981, 29979, 29980};
const UINT kIntradayButtons[] = {30013, 30038, 30012, 30014, 0, 29856, 33137, 29881, 0, 33139, 33140, 0, 29979, 29980};

UINT MakeSingleItemMenu(CMenu& menu, UINT nId, LPCSTR pszText) {
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, nId, pszText);
  return nId;
}
}  // namespace

BEGIN_MESSAGE_MAP(CSuperTitle, CQevBaseDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_COMMAND_EX_RANGE(1200, 1210, OnStripButton)
END_MESSAGE_MAP()

CSuperTitle::CSuperTitle(CWnd* pOwner, UINT nTemplate, WORD wStyle)
    : CQevBaseDialog(nTemplate, pOwner), m_wStyle(wStyle), m_pOwner(pOwner) {
  // An owner without a window leaves this object without one too. The constructor cannot report
  // that, so creators test the window handle afterwards and delete the object.
  if (!IsLiveWindow(pOwner)) return;
  if (IsStripMode()) {
    // A strip starts with no unit maximised.
    if (!(m_wStyle & 0x3000)) m_wStyle |= SUPERTITLE_UNIT_NORMAL;
    // Create runs OnInitDialog, which reads the style to choose between strip and title bar, so
    // the style has to be complete by now.
    if (!Create(DLG_CAPTION_STRIP, pOwner)) return;
    OwnerMap()[pOwner->GetSafeHwnd()] = this;
    if (PopupStrips() && !s_hMouseHook) s_hMouseHook = ::SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, 0);
    // A pop-up strip starts hidden and is shown by MouseHook.
    if (PopupStrips()) ShowWindow(SW_HIDE);
    return;
  }
  if (Create(nTemplate, pOwner)) ShowWindow(SW_SHOW);
}

CSuperTitle::~CSuperTitle() {
  if (s_pCurrent == this) s_pCurrent = nullptr;
  // Entries are removed by value, because the owner's window, and with it the key, may already be
  // gone.
  for (auto it = OwnerMap().begin(); it != OwnerMap().end();)
    it = it->second == this ? OwnerMap().erase(it) : std::next(it);
  // Destroying the window runs OnDestroy, which frees the buttons. The DeleteButtons call that
  // follows then finds an empty map and matters when there was no window.
  if (::IsWindow(GetSafeHwnd())) DestroyWindow();
  DeleteButtons();
  delete m_pToolBar;
}

void CSuperTitle::DeleteButtons() {
  POSITION pos = m_buttons.GetStartPosition();
  while (pos) {
    WORD wId;
    CTkButton* pButton;
    // The position moves on before the button is deleted, and the map is emptied at the end so
    // that a second call has nothing to free.
    m_buttons.GetNextAssoc(pos, wId, pButton);
    delete pButton;
  }
  m_buttons.RemoveAll();
}

CSuperTitle* CSuperTitle::FindStripOf(HWND hOwner) {
  auto it = OwnerMap().find(hOwner);
  return it == OwnerMap().end() ? nullptr : it->second;
}

std::function<UINT(CSuperTitle*, CMenu*, CPoint)>& CSuperTitle::MenuTracker() { return s_fnTrackStripMenu; }

// The three page menus that have a strip tool bar share their id with it; -1 stands for no tool
// bar.
int CSuperTitle::ToolBarOfPageMenu(int nPageMenuId) {
  switch (nPageMenuId) {
    case TOOLBAR_STRIP_REPORT:
    case TOOLBAR_STRIP_KLINE:
    case TOOLBAR_STRIP_INTRADAY:
      return nPageMenuId;
    default:
      return -1;
  }
}

// Returns the height the strip takes at the top of the unit: kStripHeight when docked, 0 when it
// pops up, cannot be made or the unit already has a title bar.
int CSuperTitle::PlaceUnitStrip(CViewCutPage* pUnit, CWnd* pContent) {
  if (!IsLiveWindow(pUnit) || !IsLiveWindow(pContent)) return 0;
  auto* pStrip = dynamic_cast<CSuperTitle*>(pUnit->m_pTitleStrip);
  if (pStrip && !pStrip->IsStripMode()) return 0;
  if (!pStrip) {
    pStrip = new CSuperTitle(pUnit, DLG_CAPTION_STRIP, SUPERTITLE_STRIP);
    if (!::IsWindow(pStrip->GetSafeHwnd())) {
      delete pStrip;
      return 0;
    }
    pUnit->m_pTitleStrip = pStrip;
  }
  CRect rc;
  pUnit->GetClientRect(&rc);
  auto* pView = DYNAMIC_DOWNCAST(CViewCutPage, pContent);
  const int nToolBar = pView ? ToolBarOfPageMenu(pView->GetPageMenuId()) : -1;
  // A pop-up strip gets just its tool bar here; its place is worked out when the pointer enters
  // the owner's top band.
  if (PopupStrips()) {
    if (nToolBar != pStrip->m_nToolBarId) pStrip->ShowToolBar(nToolBar);
    return 0;
  }
  // The move comes before the layout, which measures the strip's client rectangle. Showing without
  // activation leaves the focus where it was.
  pStrip->MoveWindow(0, 0, rc.Width(), kStripHeight);
  if (nToolBar != pStrip->m_nToolBarId) pStrip->ShowToolBar(nToolBar);
  pStrip->ShowWindow(SW_SHOWNOACTIVATE);
  pStrip->LayoutStrip(nullptr, TRUE);
  return kStripHeight;
}

// A view holds one strip or title bar: an existing title bar is returned as it is, and a view that
// already has a strip gives null.
CSuperTitle* CSuperTitle::MakeTitleBar(CViewCutPage* pView, UINT nTemplate) {
  if (!IsLiveWindow(pView)) return nullptr;
  if (pView->m_pTitleStrip) {
    auto* pBar = dynamic_cast<CSuperTitle*>(pView->m_pTitleStrip);
    return pBar && !pBar->IsStripMode() ? pBar : nullptr;
  }
  auto* pBar = new CSuperTitle(pView, nTemplate, SUPERTITLE_TITLE_LEFT);
  if (!IsLiveWindow(pBar)) {
    delete pBar;
    return nullptr;
  }
  pView->m_pTitleStrip = pBar;
  // The table and the page keep clear of the bar.
  pView->SetStateFlags(VIEW_STYLE_RESERVE_TOP, FALSE);
  PlaceTitleBar(pView);
  return pBar;
}

void CSuperTitle::PlaceTitleBar(CViewCutPage* pView) {
  auto* pBar = pView ? dynamic_cast<CSuperTitle*>(pView->m_pTitleStrip) : nullptr;
  if (!pBar || pBar->IsStripMode() || !IsLiveWindow(pBar)) return;
  CRect rc;
  pView->GetViewClientRect(&rc);
  // The bar's bottom edge meets the top of the view's client rectangle, so it fills the reserved
  // band directly above the content.
  pBar->SetWindowPos(nullptr, rc.left, rc.top - VIEW_RESERVED_TOP, rc.Width(), VIEW_RESERVED_TOP,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

// Does nothing for a window that is not a page view or has no title bar, so callers need not test
// first.
void CSuperTitle::SetViewTitle(CWnd* pView, LPCSTR pszText, const StockKey* pKey) {
  auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pView);
  auto* pBar = pPage ? dynamic_cast<CSuperTitle*>(pPage->m_pTitleStrip) : nullptr;
  if (pBar && !pBar->IsStripMode()) pBar->SetTitle(pszText, pKey);
}

CWnd* CSuperTitle::GetStripButton(UINT nId) const {
  CTkButton* pButton = nullptr;
  return m_buttons.Lookup(WORD(nId), pButton) ? pButton : nullptr;
}

BOOL CSuperTitle::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (IsStripMode()) {
    static const struct {
      UINT nId;
      const char* pszText;
    } kButtons[] = {{ID_STRIP_MENU, "\xB2\xCB\xB5\xA5"},     // 菜单
                    {ID_STRIP_CHART, "\xCD\xBC\xB1\xED"},    // 图表
                    {ID_STRIP_WINDOW, "\xB4\xB0\xBF\xDA"}};  // 窗口
    for (const auto& button : kButtons) {
      auto* pButton = new CTkButton;
      // A button that cannot be created is left out of the map; LayoutStrip and MenuPointOf cope
      // with a missing one.
      if (!pButton->Create(button.pszText, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 40, 18), this, button.nId)) {
        delete pButton;
        continue;
      }
      pButton->SetFont(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
      m_buttons.SetAt(WORD(button.nId), pButton);
    }
  }
  // Twice the height of "A" in the display font, keeping the top and the width.
  CRect rc;
  GetWindowRect(&rc);
  // SetWindowPos on a child takes parent coordinates, while GetWindowRect gives screen
  // coordinates.
  if (GetParent()) GetParent()->ScreenToClient(&rc);
  int nHeight = kStripHeight;
  if (!IsStripMode()) {
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
    nHeight = dc.GetTextExtent("A").cy * 2;
    // The stock font is swapped out again before the device context is released.
    dc.SelectObject(pOld);
  }
  SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  for (UINT nId : kTipIds) m_tipIds.Add(nId);
  return TRUE;
}

// A known stock goes in front of the text: name N, code 600000 and text T give N[600000]-T.
// Without a key, or when the stock is not found, the text stands alone, and a null text counts as
// empty.
void CSuperTitle::SetTitle(LPCSTR pszText, const StockKey* pKey) {
  const CString text = pszText ? pszText : "";
  const StockRecord* pStock = pKey ? FindStockByCode(pKey, FALSE) : nullptr;
  if (pStock) {
    CString code = pStock->GetCode().Left(6);
    code.Trim();
    m_strTitle.Format("%s[%s]-%s", LPCSTR(pStock->GetName()), LPCSTR(code), LPCSTR(text));
  } else {
    m_strTitle = text;
  }
  if (::IsWindow(GetSafeHwnd())) Invalidate();
}

void CSuperTitle::ShowToolBar(int nResourceId) {
  // Just one pop-up strip should show at a time, so the previous current strip is hidden before
  // this one takes its place.
  if (s_pCurrent && s_pCurrent != this && ::IsWindow(s_pCurrent->GetSafeHwnd()) && s_pCurrent->IsWindowVisible() &&
      PopupStrips())
    s_pCurrent->ShowWindow(SW_HIDE);
  s_pCurrent = this;
  if (nResourceId == -1) {
    if (m_pToolBar && ::IsWindow(m_pToolBar->GetSafeHwnd())) m_pToolBar->ShowWindow(SW_HIDE);
    // Resetting the id matters: asking for the same tool bar later then passes the equality test
    // below and shows it again.
    m_nToolBarId = -1;
    return;
  }
  if (nResourceId == m_nToolBarId) return;
  if (!m_pToolBar) {
    m_pToolBar = new CTkToolControlBar;
    // This object owns the bar and deletes it in its destructor, so the bar must not delete itself
    // along with its window.
    m_pToolBar->m_bAutoDelete = FALSE;
    if (!m_pToolBar->Create(nullptr, this, ID_STRIP_TOOLBAR, WS_CHILD | CBRS_TOP | CBRS_TOOLTIPS)) {
      delete m_pToolBar;
      m_pToolBar = nullptr;
      return;
    }
    m_pToolBar->SetOwner(this);
  }
  // Set before the layout at the end, because LayoutStrip gives the tool bar no width while the id
  // is -1.
  m_nToolBarId = nResourceId;
  // When the resource cannot be loaded, the built-in button lists stand in; an id that is neither
  // the K-line nor the intraday one gets the report list.
  if (!m_pToolBar->LoadToolBar(UINT(nResourceId))) {
    const UINT* pIds = kReportButtons;
    int nCount = int(std::size(kReportButtons));
    if (nResourceId == TOOLBAR_STRIP_KLINE) {
      pIds = kKLineButtons;
      nCount = int(std::size(kKLineButtons));
    } else if (nResourceId == TOOLBAR_STRIP_INTRADAY) {
      pIds = kIntradayButtons;
      nCount = int(std::size(kIntradayButtons));
    }
    m_pToolBar->SetButtons(pIds, nCount);
  }
  m_pToolBar->ShowWindow(SW_SHOW);
  LayoutStrip(nullptr, TRUE);
}

// With pRect the pop-up strip is first placed inside that rectangle of its owner; without it the
// buttons and the tool bar are arranged in the present size. A false bKeep lets a visible pop-up
// strip hide when the pointer is outside it.
void CSuperTitle::LayoutStrip(const RECT* pRect, BOOL bKeep) {
  if (!IsStripMode() || !::IsWindow(GetSafeHwnd())) return;
  if (!bKeep && IsWindowVisible() && PopupStrips()) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    if (!rcWindow.PtInRect(cursor)) ShowWindow(SW_HIDE);
  }
  int nToolWidth = 0;
  if (m_pToolBar && m_nToolBarId != -1 && ::IsWindow(m_pToolBar->GetSafeHwnd()))
  {
    // The bar's own width, or its buttons' when it has not laid them out yet.
    int nButtons = 0;
    // Counts 23 pixels per button and 8 per separator. The report list has six buttons and one
    // separator: 146, or 158 with the margin added below.
    for (int i = 0; i < m_pToolBar->GetButtonsCount(); ++i) nButtons += m_pToolBar->GetCommandIdAt(i) ? 23 : 8;
    nToolWidth = std::max<int>(int(m_pToolBar->CalcFixedLayout(FALSE, TRUE).cx), nButtons) + 12;
  }
  if (pRect && PopupStrips()) {
    // The strip hugs the right edge and grows leftwards as far as the rectangle's left side.
    CRect rc(pRect->right - nToolWidth - kStripPopupExtra, pRect->top, pRect->right, pRect->top + kStripHeight);
    if (rc.left < pRect->left) rc.left = pRect->left;
    MoveWindow(&rc);
    // A move that keeps the size sends no WM_SIZE, so the children are arranged explicitly.
    LayoutStrip(nullptr, TRUE);
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  rc.DeflateRect(0, 1);
  // The three buttons run from right to left, window, chart, menu, and share one width. After the
  // loop nLeft is the left edge of the menu button, where the tool bar has to end.
  const int nWindowLeft = rc.right - kStripRightButton;
  const int nWindowRight = rc.right - kStripBoxesWidth;
  const UINT nIds[] = {ID_STRIP_WINDOW, ID_STRIP_CHART, ID_STRIP_MENU};
  int nLeft = nWindowLeft;
  for (int i = 0; i < 3; ++i) {
    if (CWnd* pButton = GetStripButton(nIds[i]))
      pButton->MoveWindow(nLeft, rc.top, nWindowRight - nWindowLeft, rc.Height());
    if (i < 2) nLeft -= kStripButtonStep;
  }
  if (m_pToolBar && ::IsWindow(m_pToolBar->GetSafeHwnd())) {
    const int nRight = nLeft - 2;
    // In a strip too narrow for the tool bar the left edge stops at 0 and the bar is cut short.
    const int nToolLeft = std::max(0, nRight - nToolWidth);
    m_pToolBar->MoveWindow(nToolLeft, rc.top, std::max(0, nRight - nToolLeft), rc.Height());
  }
}

void CSuperTitle::SetDlgItemWidth(int nId, int nWidth) {
  CWnd* pItem = GetDlgItem(nId);
  if (!pItem) return;
  CRect rc;
  pItem->GetWindowRect(&rc);
  // MoveWindow expects coordinates of this dialog, so the screen rectangle is converted first.
  ScreenToClient(&rc);
  pItem->MoveWindow(rc.left, rc.top, nWidth, rc.Height());
}

void CSuperTitle::SetDlgItemText(int nId, LPCSTR pszText) {
  if (CWnd* pItem = GetDlgItem(nId)) pItem->SetWindowText(pszText);
}

void CSuperTitle::ShowDlgItem(int nId, BOOL bShow) {
  if (CWnd* pItem = GetDlgItem(nId)) pItem->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// ---- Painting ----

void CSuperTitle::PaintStrip(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // The chart box look of the installation; its own gradient and boxes when that has no pictures.
  if (DrawBoxTitleStrip(pDC, rc, m_wStyle, "", "")) return;
  const BOOL bCurrent = s_pCurrent == this;
  const COLORREF top = bCurrent ? RGB(0, 84, 227) : RGB(122, 150, 223);
  const COLORREF bottom = bCurrent ? RGB(61, 149, 255) : RGB(157, 185, 235);
  for (int y = rc.top; y < rc.bottom; ++y) {
    // The blend runs from 0 at the top row to 255 at the bottom one: in a strip 19 pixels high,
    // row 9 gets 127. A height of 1 would divide by zero and takes the top colour.
    const int t = rc.Height() > 1 ? (y - rc.top) * 255 / (rc.Height() - 1) : 0;
    const COLORREF c = RGB((GetRValue(top) * (255 - t) + GetRValue(bottom) * t) / 255,
                           (GetGValue(top) * (255 - t) + GetGValue(bottom) * t) / 255,
                           (GetBValue(top) * (255 - t) + GetBValue(bottom) * t) / 255);
    pDC->FillSolidRect(rc.left, y, rc.Width(), 1, c);
  }
  // The maximise box and the close box.
  const CRect rcClose(rc.right - kBoxWidth - 1, rc.top + 2, rc.right - 1, rc.top + kBoxBand);
  // Both boxes are 16 wide with one pixel between them: at a right edge of 400 the close box spans
  // 383 to 399 and this one 366 to 382.
  const CRect rcMax(rcClose.left - kBoxWidth - 1, rcClose.top, rcClose.left - 1, rcClose.bottom);
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* pOld = pDC->SelectObject(&pen);
  pDC->Draw3dRect(&rcClose, RGB(255, 255, 255), RGB(0, 0, 128));
  pDC->MoveTo(rcClose.left + 4, rcClose.top + 4);
  pDC->LineTo(rcClose.right - 4, rcClose.bottom - 4);
  // LineTo leaves out its end point, hence the uneven offsets: both strokes of the cross cover the
  // same columns.
  pDC->MoveTo(rcClose.right - 5, rcClose.top + 4);
  pDC->LineTo(rcClose.left + 3, rcClose.bottom - 4);
  pDC->Draw3dRect(&rcMax, RGB(255, 255, 255), RGB(0, 0, 128));
  CRect rcGlyph(rcMax);
  rcGlyph.DeflateRect(4, 4);
  if (m_wStyle & SUPERTITLE_UNIT_MAXIMISED) rcGlyph.DeflateRect(1, 1);
  pDC->Draw3dRect(&rcGlyph, RGB(255, 255, 255), RGB(255, 255, 255));
  pDC->FillSolidRect(rcGlyph.left, rcGlyph.top, rcGlyph.Width(), 2, RGB(255, 255, 255));
  // The pen must leave the device context before it is destroyed at the end of the method.
  pDC->SelectObject(pOld);
}

void CSuperTitle::OnPaint() {
  CPaintDC dc(this);
  if (IsStripMode()) {
    PaintStrip(&dc);
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, GetChartBackgroundColour());
  CRect rcText(rc);
  // Unless the text uses the whole width, it starts at the static item's left edge, and with
  // SUPERTITLE_TITLE_STATIC it also ends at its right edge.
  if (!(m_wStyle & SUPERTITLE_TITLE_LEFT))
    if (CWnd* pStatic = GetDlgItem(ID_TITLE_STATIC)) {
      CRect rcStatic;
      pStatic->GetWindowRect(&rcStatic);
      ScreenToClient(&rcStatic);
      rcText.left = rcStatic.left;
      if (m_wStyle & SUPERTITLE_TITLE_STATIC) rcText.right = rcStatic.right;
    }
  CFont* pOldFont = dc.SelectObject(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 0));
  // DT_NOPREFIX keeps an ampersand in a title visible instead of underlining the next letter.
  dc.DrawText(m_strTitle, &rcText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  dc.SelectObject(pOldFont);
}

HBRUSH CSuperTitle::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  pDC->SetTextColor(RGB(255, 255, 0));
  pDC->SetBkColor(GetChartBackgroundColour());
  CPublicData* pData = GetPublicData();
  CBrush* pBrush = pData ? pData->GetSolidBrush(GetChartBackgroundColour()) : nullptr;
  // Windows uses the returned brush after this call, so it has to be one that lives on: the shared
  // brush of the public data, or else a stock brush.
  return pBrush ? HBRUSH(pBrush->GetSafeHandle()) : HBRUSH(::GetStockObject(BLACK_BRUSH));
}

void CSuperTitle::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  LayoutStrip(nullptr, TRUE);
}

// ---- Mouse ----

void CSuperTitle::ToggleUnit(BOOL bDoubleClick) {
  auto* pSplit = DYNAMIC_DOWNCAST(CKPSplitViewBase, m_pOwner);
  if (!pSplit) return;
  if (PopupStrips() && !bDoubleClick) ShowWindow(SW_HIDE);
  // The command runs first, and the state is then read back from the splitter, so it reflects what
  // the command really did.
  pSplit->OnUnitCommand(29987);
  WORD wState = SUPERTITLE_UNIT_NORMAL;
  if (auto* pSplitter = DYNAMIC_DOWNCAST(ST_SplitterWnd, pSplit->GetParent())) {
    // An index that hides nothing is -1, so the larger of the two is the hidden one. Of two panes
    // the visible one is then 1 minus that: hiding 0 leaves 1.
    const int nHidden = std::max(pSplitter->GetHiddenColumn(), pSplitter->GetHiddenRow());
    const int nMax = nHidden < 0 ? -1 : 1 - nHidden;
    if (bDoubleClick)
      wState = nMax == 1 ? SUPERTITLE_UNIT_MAXIMISED : SUPERTITLE_UNIT_NORMAL;
    else
      wState = nMax < 0 ? SUPERTITLE_UNIT_NORMAL : SUPERTITLE_UNIT_MAXIMISED;
  }
  SetUnitState(wState);
  s_pCurrent = this;
  if (::IsWindow(GetSafeHwnd())) Invalidate();
}

void CSuperTitle::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!IsStripMode() || point.y >= kBoxBand) {
    CQevBaseDialog::OnLButtonDown(nFlags, point);
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  // With a client width of 400, x from 384 hides the strip and 368 to 383 toggles the unit. The
  // close box hides the window and keeps the object, so the strip can be shown again.
  if (point.x >= rc.right - kBoxWidth) {
    ShowWindow(SW_HIDE);
    return;
  }
  if (point.x >= rc.right - 2 * kBoxWidth) {
    ToggleUnit(FALSE);
    return;
  }
  CQevBaseDialog::OnLButtonDown(nFlags, point);
}

void CSuperTitle::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (IsStripMode())
    ToggleUnit(TRUE);
  else
    CQevBaseDialog::OnLButtonDblClk(nFlags, point);
}

void CSuperTitle::OnMouseMove(UINT nFlags, CPoint point) {
  for (INT_PTR i = 0; i < m_tipIds.GetSize(); ++i) {
    CWnd* pItem = GetDlgItem(int(m_tipIds[i]));
    if (!pItem || !pItem->IsWindowVisible()) continue;
    CRect rc;
    pItem->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The first visible item under the pointer ends the search, even when its text is empty and no
    // tip appears.
    if (!rc.PtInRect(point)) continue;
    CString text;
    pItem->GetWindowText(text);
    if (!text.IsEmpty()) {
      CPoint screen(point);
      ClientToScreen(&screen);
      ShowDataTip(screen.x, screen.y, "", text, 0, this, FALSE);
    }
    break;
  }
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  CQevBaseDialog::OnMouseMove(nFlags, point);
}

LRESULT CALLBACK CSuperTitle::MouseHook(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode == HC_ACTION && lParam) {
    const auto* pInfo = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    const CPoint point(pInfo->pt);
    HWND hUnder = ::WindowFromPoint(point);
    CSuperTitle* pStrip = nullptr;
    // Climbs from the window under the pointer until a strip's owner is met, so the innermost unit
    // wins.
    for (HWND h = hUnder; h; h = ::GetParent(h))
      if (CSuperTitle* pFound = FindStripOf(h)) {
        pStrip = pFound;
        break;
      }
    if (pStrip) s_pCurrent = pStrip;
    // With no owner under the pointer the last current strip is used, which lets it be hidden once
    // the pointer has left its unit.
    pStrip = s_pCurrent;
    if (pStrip && IsLiveWindow(pStrip) && IsLiveWindow(pStrip->m_pOwner) && hUnder) {
      CWnd* pOwner = pStrip->m_pOwner;
      CRect rcOwner;
      pOwner->GetWindowRect(&rcOwner);
      const BOOL bInOwner = hUnder == pOwner->GetSafeHwnd() || ::IsChild(pOwner->GetSafeHwnd(), hUnder);
      const CRect rcBand(rcOwner.left, rcOwner.top, rcOwner.right, rcOwner.top + kStripPopupBand);
      CRect rcStrip;
      pStrip->GetWindowRect(&rcStrip);
      if (bInOwner && rcBand.PtInRect(point)) {
        CKPChildFrame* pFrame = FrameOfWindow(pOwner);
        // Units of a child frame in the background do not pop up their strips.
        if (!pStrip->IsWindowVisible() && pFrame && pFrame == GetActiveChildFrame()) {
          // The strip is a child of the owner, so the band is given in the owner's coordinates,
          // starting at 0, 0.
          CRect rcLocal(0, 0, rcOwner.Width(), kStripPopupBand);
          pStrip->LayoutStrip(&rcLocal, TRUE);
          pStrip->ShowWindow(SW_SHOWNOACTIVATE);
          pStrip->BringWindowToTop();
        }
      } else if (!rcStrip.PtInRect(point) && pStrip->IsWindowVisible()) {
        pStrip->ShowWindow(SW_HIDE);
      }
    }
  }
  // The mouse message is passed on in every case; the hook just watches.
  return ::CallNextHookEx(s_hMouseHook, nCode, wParam, lParam);
}

// ---- Commands and keys ----

UINT CSuperTitle::TrackStripMenu(CMenu* pMenu, CPoint point) {
  if (!pMenu) return 0;
  if (s_fnTrackStripMenu) {
    // The replacement returns the chosen command without sending it, so it is sent to the active
    // frame here; 0 means that nothing was chosen.
    const UINT nCommand = s_fnTrackStripMenu(this, pMenu, point);
    if (nCommand)
      if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_COMMAND, nCommand, 0);
    return nCommand;
  }
  CWnd* pTarget = GetActiveChildFrame();
  // The active frame owns the menu and so receives its commands; without a frame the strip itself
  // does.
  return TrackToolkitPopupMenu(pTarget ? pTarget : this, pMenu->GetSafeHmenu(), point.x, point.y, 0x801);
}

// Menus open at the lower left corner of the strip button or tool-bar button with this id, or at
// the pointer when neither has it.
CPoint CSuperTitle::MenuPointOf(UINT nId) {
  CRect rc;
  if (CWnd* pButton = GetStripButton(nId)) {
    pButton->GetWindowRect(&rc);
    return CPoint(rc.left, rc.bottom);
  }
  if (m_pToolBar && ::IsWindow(m_pToolBar->GetSafeHwnd())) {
    const int nIndex = m_pToolBar->CommandToIndex(nId);
    if (nIndex >= 0) {
      rc = m_pToolBar->GetButtonArea(nIndex);
      m_pToolBar->ClientToScreen(&rc);
      return CPoint(rc.left, rc.bottom);
    }
  }
  CPoint point;
  ::GetCursorPos(&point);
  return point;
}

// False lets command routing go on to other handlers; true ends it. An owner that is not a split
// view leaves the command unhandled.
BOOL CSuperTitle::OnStripButton(UINT nID) {
  auto* pSplit = DYNAMIC_DOWNCAST(CKPSplitViewBase, m_pOwner);
  if (!pSplit) return FALSE;
  pSplit->SetFocus();
  const CPoint point = MenuPointOf(nID);
  if (nID == ID_STRIP_MENU) {
    if (CViewCutPage* pView = UnitViewOf(pSplit)) pView->ShowChartContextMenu(point.x, point.y, 0);
    return TRUE;
  }
  if (nID != ID_STRIP_CHART && nID != ID_STRIP_WINDOW) return FALSE;
  CMenu menu;
  CMenu* pPopup = nullptr;
  if (nID == ID_STRIP_CHART)
    if (HMENU hSplit = CreatePageSplitMenu()) {
      menu.CreatePopupMenu();
      // The outer menu takes over the submenu and destroys it along with itself.
      menu.AppendMenu(MF_POPUP, UINT_PTR(hSplit), "\xB2\xE5\xC8\xEB\xC4\xDA\xC8\xDD");  // 插入内容
      pPopup = &menu;
    }
  // Serves the window button, and the chart button too when no page split menu could be made. The
  // submenu belongs to the local menu, so it is tracked before the method returns.
  if (!pPopup && menu.LoadMenu(MENU_UNIT_OPERATIONS)) pPopup = menu.GetSubMenu(0);
  if (pPopup) TrackStripMenu(pPopup, point);
  return TRUE;
}

BOOL CSuperTitle::OnToolBarCommand(UINT nID) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (IsStripMode()) {
    if (CViewCutPage* pView = UnitViewOf(m_pOwner))
      if (pFrame) {
        // Focusing this unit's view first makes the command act on the unit whose strip was
        // clicked and not on the one active before.
        pFrame->SetFocusView(pView);
        if (IsLiveWindow(pView)) pView->SetFocus();
      }
    // A hidden window keeps its rectangle, so MenuPointOf below still finds the button's place.
    if (PopupStrips()) ShowWindow(SW_HIDE);
  }
  const CPoint point = MenuPointOf(nID);
  CMenu menu;
  CMenu* pPopup = nullptr;
  switch (nID) {
    case 33138:
      MakeSingleItemMenu(menu, 28826, "\xC9\xE8\xD6\xC3\xB3\xA3\xD3\xC3\xD6\xB8\xB1\xEA...");  // 设置常用指标...
      pPopup = &menu;
      break;
    case 33146:
      MakeSingleItemMenu(menu, 29883, "\xC9\xE8\xD6\xC3...");  // 设置...
      pPopup = &menu;
      break;
    case 33154:
      MakeSingleItemMenu(menu, 30048, "\xCE\xDE");  // 无
      pPopup = &menu;
      break;
    case 33139:
    case 33140:
    case 33145:
    case 33147: {
      const UINT nMenu = nID == 33139 ? MENU_TREND_VIEW : nID == 33140 ? MENU_MULTI_DAY : nID == 33145 ? MENU_PERIODS : MENU_EXRIGHTS;
      if (menu.LoadMenu(nMenu)) pPopup = menu.GetSubMenu(0);
      break;
    }
    case 33155:
      BuildRankingMenu(this, point, pFrame, nullptr);
      return TRUE;
    default:
      if (pFrame && pFrame->SendMessage(WM_COMMAND, nID, 0) == 0) return TRUE;
      return FALSE;
  }
  if (!pPopup) return TRUE;
  // The one-item menus have their command states updated for the active frame before they open;
  // the menus loaded from resources are shown directly.
  if (nID == 33138 || nID == 33146 || nID == 33154) UpdateMenuCommandStates(pPopup, pFrame, FALSE);
  TrackStripMenu(pPopup, point);
  return TRUE;
}

BOOL CSuperTitle::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  if (CWnd* pParent = GetParent())
    if (pParent->SendMessage(kAskParent, nID, 0)) return TRUE;
  // Strip buttons go to the message map, which leads to OnStripButton, before the tool-bar tests
  // can claim them.
  if (nID >= 1200 && nID <= 1210) return CQevBaseDialog::OnCommand(wParam, lParam);
  if (m_pToolBar && lParam == reinterpret_cast<LPARAM>(m_pToolBar->GetSafeHwnd())) return OnToolBarCommand(nID);
  // Also catches a tool-bar id that arrives without the bar's window handle.
  if (m_pToolBar && m_pToolBar->CommandToIndex(nID) >= 0) return OnToolBarCommand(nID);
  return CQevBaseDialog::OnCommand(wParam, lParam);
}

BOOL CSuperTitle::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CQevBaseDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Hands a key to the current page view so that typing works while the strip has the focus. Without
// a live view it returns false and the dialog handles the key itself.
BOOL CSuperTitle::ForwardKey(MSG* pMsg) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  CViewCutPage* pView = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (!IsLiveWindow(pView)) return FALSE;
  pFrame->SetActiveView(pView);
  pView->SetFocus();
  pView->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
  return TRUE;
}

BOOL CSuperTitle::PreTranslateMessage(MSG* pMsg) {
  // True keeps the key from being translated or dispatched any further, so the view sees it once.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && ForwardKey(pMsg)) return TRUE;
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

void CSuperTitle::OnDestroy() {
  if (m_pOwner) OwnerMap().erase(m_pOwner->GetSafeHwnd());
  for (auto it = OwnerMap().begin(); it != OwnerMap().end();)
    it = it->second == this ? OwnerMap().erase(it) : std::next(it);
  // The buttons go while this window still exists; the tool bar stays until the destructor.
  DeleteButtons();
  CQevBaseDialog::OnDestroy();
}
