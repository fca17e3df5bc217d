/*
 * Runs one pane of a split page as a tabbed container whose pages are chosen by command id.
 * OnUnitCommand handles the unit's own commands and passes other ids to InsertUnitKind, which
 * looks them up in a process-wide table and opens a page with a copy of the stored parameters. The
 * table and its menus are built together on first use and last until FreeUnitMenu. The base class
 * lays out the page first, then OnSize trims its top for the band that OnDraw paints. Saving
 * writes the shown page's state, the unit's flags and the tab bar; reading keeps that order.
 */
#include "views/info/KPSplitViewBase.h"

#include <map>

#include "app/mainframe/MainFrame.h"
#include "views/pages/ViewSmall.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockManager.h"
#include "frames/KPChildFrame.h"
#include "frames/commands/FrameCommands.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "views/pagefiles/PageConfig.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/pages/ViewInfoIndex.h"
#include "views/info/LinkedUnitsDialog.h"

namespace {

// Owns the UnitKind objects it points to: AddKind allocates them and FreeUnitMenu deletes them.
std::map<UINT, UnitKind*>& UnitTable() {
  static std::map<UINT, UnitKind*> table;
  return table;
}
// A null handle means that neither the menus nor the table are built; BuildUnitMenu tests it for
// that.
HMENU& UnitMenu() {
  static HMENU hMenu = nullptr;
  return hMenu;
}
// The root of the menu tree. The unit menu hangs below it, so destroying this handle destroys
// both.
HMENU& SplitLayoutMenu() {
  static HMENU hMenu = nullptr;
  return hMenu;
}

// The names of the right-panel panes by pane id.
const char* PaneName(UINT nPane) {
  // Several ids share one name, so a name does not identify a pane. An unknown id gives an empty
  // string, which UnitKindCaption takes as the sign to use the kind's own name.
  switch (nPane) {
    case 40000: case 40012: case 40021: case 40026: case 40027: return "\xB1\xA8\xBC\xDB";  // 报价
    case 40010: case 40025: return "\xB7\xD6\xB1\xCA\xC3\xF7\xCF\xB8";                    // 分笔明细
    case 40002: return "\xB7\xD6\xBC\xDB\xB1\xED";                                          // 分价表
    case 40003: return "\xD7\xDF\xCA\xC6";                                                  // 走势
    case 40004: return "\xD6\xB8\xCA\xFD";                                                  // 指数
    case 40030: return "\xB2\xC6\xCE\xF1\xD6\xB8\xB1\xEA";                                  // 财务指标
    case 40031: case 40013: return "\xC2\xF2\xC2\xF4\xC5\xCC";                              // 买卖盘
    case 40032: return "\xC5\xE4\xB9\xC9";                                                  // 配股
    case 40008: return "\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC";                                  // 成本分布
    case 40034: case 40020: case 40023: case 40024: return "\xD6\xB5";                      // 值
    case 40039: return "ETF";
    case 40040: return "\xB1\xEA\xCC\xE2";                                                  // 标题
    case 40014: return "\xC2\xF2-\xBA\xC5";                                                 // 买-号
    case 40015: return "\xC2\xF4-\xBA\xC5";                                                 // 卖-号
    case 40016: return "\xC2\xF2-\xC3\xFB";                                                 // 买-名
    case 40017: return "\xC2\xF4-\xC3\xFB";                                                 // 卖-名
    case 40018: return "\xCF\xE0\xB9\xD8\xD6\xA4\xC8\xAF";                                  // 相关证券
    case 40019: case 40022: return "\xBE\xB2\xCC\xAC\xCA\xFD\xBE\xDD";                      // 静态数据
    case 40028: return "\xB6\xE0\xBF\xD5\xCD\xB3\xBC\xC6\xB1\xED";                          // 多空统计表
    default: return "";
  }
}

// Each command may be added once: a second call with the same id would replace the pointer in the
// table without deleting the first object. The result stays owned by the table and is returned so
// that the caller can fill in hSubMenu.
UnitKind* AddKind(UINT nCommand, LPCSTR pszName, CRuntimeClass* pClass, const PageParams& params) {
  auto* pKind = new UnitKind;
  pKind->nCommand = nCommand;
  pKind->strName = pszName;
  pKind->pClass = pClass;
  pKind->params = params;
  UnitTable()[nCommand] = pKind;
  return pKind;
}

PageParams Params(int nType, int nWord, WORD wMarket, LPCSTR pszCode) {
  PageParams p;
  p.Clear();
  p.type = nType;
  p.selector = nWord;
  p.stock.Set(wMarket, pszCode ? pszCode : "");
  // Without a code the whole field is zeroed, not just its first byte, because keys may be
  // compared byte by byte and leftovers would make equal keys differ.
  if (!pszCode || !*pszCode) memset(p.stock.m_szCode, 0, sizeof p.stock.m_szCode);
  return p;
}

// The parameters of a quick report key.
PageParams QuickReport(int nKey, WORD wMarket) {
  // The key gives type, selector and a default market; a nonzero wMarket replaces only the market.
  // QuickReport(1, 0x210B) is thus report 1 with market 0x210B.
  QuickReportTarget target{};
  MapQuickReportKey(&target, nKey);
  PageParams p = Params(target.nType, target.nWord, wMarket ? wMarket : target.wMarket, nullptr);
  return p;
}

// Appends an item to "插入内容", starting a new column after every 15 items.
void AppendUnitItem(HMENU hMenu, UINT nFlags, UINT_PTR nId, LPCSTR pszText) {
  // The count is taken before the append: with 15 items present, the 16th opens the new column.
  // Zero is excluded because 0 % 15 is also 0. The 13 top-level items that BuildUnitMenu adds
  // still fit in one column.
  const int nCount = ::GetMenuItemCount(hMenu);
  if (nCount > 0 && nCount % 15 == 0) nFlags |= MF_MENUBARBREAK;
  ::AppendMenu(hMenu, nFlags, nId, pszText);
}

}  // namespace

IMPLEMENT_DYNCREATE(CKPSplitViewBase, CKPTabManagerView)

WORD& CKPSplitViewBase::NextUnitNumber() {
  // Holds the number the next unit will take. It is returned by reference because the constructor
  // and OnCreate both advance it.
  static WORD wNext = 1;
  return wNext;
}

CKPSplitViewBase::CKPSplitViewBase() {
  // A provisional number; OnCreate replaces it once the other units of the page can be looked at.
  m_wUnitNumber = NextUnitNumber()++;
  m_dwStateFlags = UNIT_BAR_AT_TOP;
}

// A unit that is itself cut in two reports no width or height lock, even with the flag set.
// IsSizeLocked leaves out that test and is true for either flag.
BOOL CKPSplitViewBase::IsWidthLocked() { return !HasSplitter() && TestStateFlags(UNIT_WIDTH_LOCKED); }
BOOL CKPSplitViewBase::IsHeightLocked() { return !HasSplitter() && TestStateFlags(UNIT_HEIGHT_LOCKED); }
BOOL CKPSplitViewBase::IsSizeLocked() { return TestStateFlags(UNIT_WIDTH_LOCKED | UNIT_HEIGHT_LOCKED) != 0; }

// The four lock and linkage flags are answered from the unit's own state and combined with the
// base answer, so a style counts as present if either side has it.
DWORD CKPSplitViewBase::PageHasStyle(DWORD dwStyle) {
  return TestStateFlags(dwStyle & (UNIT_LOCKED | UNIT_WIDTH_LOCKED | UNIT_HEIGHT_LOCKED | UNIT_CODE_LINKAGE)) |
         CKPTabManagerView::PageHasStyle(dwStyle);
}

int CKPSplitViewBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKPTabManagerView::OnCreate(lpCreateStruct) == -1) return -1;
  // The units of one page carry distinct, increasing numbers.
  WORD wLargest = m_wUnitNumber;
  // Looks for the highest number in use. A unit created with 5 on a page that already holds 9
  // becomes 10 and moves the shared counter to 11.
  if (CPtrArray* pViews = GetFrameViewList())
    for (INT_PTR i = 0; i < pViews->GetSize(); ++i) {
      auto* pView = static_cast<CWnd*>(pViews->GetAt(i));
      if (pView == this || !IsLiveWnd(pView)) continue;
      // The frame's list may hold a unit or a page inside one; for a page, the parent window is
      // the unit that carries the number.
      CWnd* pUnit = pView->IsKindOf(RUNTIME_CLASS(CKPSplitViewBase)) ? pView : pView->GetParent();
      // 0xFFFF does not count towards the maximum, since adding one to it would wrap the WORD
      // round to 0.
      if (auto* pSplit = DYNAMIC_DOWNCAST(CKPSplitViewBase, pUnit))
        if (pSplit->m_wUnitNumber != 0xFFFF && pSplit->m_wUnitNumber > wLargest) wLargest = pSplit->m_wUnitNumber;
    }
  m_wUnitNumber = WORD(wLargest + 1);
  // The counter only moves forward here, so units created later start above this number.
  if (NextUnitNumber() <= m_wUnitNumber) NextUnitNumber() = WORD(m_wUnitNumber + 1);
  return 0;
}

CString CKPSplitViewBase::GetUnitTitle() {
  // The downcast gives null both for no active view and for one that is not a page. The title is
  // then empty even while the band shows.
  auto* pActive = DYNAMIC_DOWNCAST(CViewCutPage, m_pActiveView);
  if (!pActive) return CString();
  if (TestStateFlags(UNIT_TITLE_BAND)) {
    CString strTitle;
    strTitle.Format("\xB7\xD6\xCE\xF6\xB5\xA5\xD4\xAA\xA3\xBA%i", m_wUnitNumber);  // 分析单元：%i
    return strTitle;
  }
  return pActive->GetTitle();
}

void CKPSplitViewBase::OnDraw(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // A stock font belongs to the system, so it is selected and deselected but not deleted.
  CFont* pFont = CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT)));
  // With no page in the unit, the whole client area is painted with a hint to choose one from the
  // context menu.
  if (!m_pActiveView) {
    pDC->FillSolidRect(&rc, GetChartBackgroundColour());
    CFont* pOld = pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(192, 192, 192));
    pDC->DrawText("\xC7\xEB\xD3\xC3\xCA\xF3\xB1\xEA\xD3\xD2\xBC\xFC\xD1\xA1\xD4\xF1\xB7\xD6\xCE\xF6\xB5\xA5\xD4\xAA\xA3\xA1", &rc,  // 请用鼠标右键选择分析单元！
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    pDC->SelectObject(pOld);
    return;
  }
  // The page window covers the rest of the area, so the unit itself paints nothing but the band.
  if (!TestStateFlags(UNIT_TITLE_BAND)) return;
  CRect band = rc;
  // The height must stay equal to the 21 pixels that OnSize takes from the page, or the band would
  // be partly covered or leave an unpainted gap.
  band.bottom = band.top + 21;
  const BOOL bHighlight = TestStateFlags(UNIT_BAND_HIGHLIGHT) != 0;
  pDC->FillSolidRect(&band, bHighlight ? ::GetSysColor(COLOR_INFOBK) : RGB(0, 0, 128));
  pDC->SetTextColor(bHighlight ? ::GetSysColor(COLOR_INFOTEXT) : RGB(255, 255, 255));
  pDC->SetBkMode(TRANSPARENT);
  CFont* pOld = pDC->SelectObject(pFont);
  pDC->DrawText(GetUnitTitle(), &band, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  pDC->SelectObject(pOld);
}

void CKPSplitViewBase::OnSize(UINT nType, int cx, int cy) {
  // The base class must run first: it gives the page its full area, which the steps below then
  // shorten from the top.
  CKPTabManagerView::OnSize(nType, cx, cy);
  // The unit's caption strip takes its top unless the strips pop up.
  if (!TestStateFlags(UNIT_TITLE_BAND) && m_pActiveView && ::IsWindow(m_pActiveView->m_hWnd))
    if (const int nStrip = PlaceCaptionStrip(m_pActiveView)) {
      CRect rc;
      m_pActiveView->GetWindowRect(&rc);
      // MoveWindow expects a child's position in the parent's client coordinates, while
      // GetWindowRect delivers screen coordinates.
      ScreenToClient(&rc);
      // The top is held at the bottom edge, so the height cannot go negative: with a strip of 21
      // and a bottom of 15, the top becomes 15 and the page has height 0.
      rc.top = std::min<LONG>(rc.bottom, nStrip);
      m_pActiveView->MoveWindow(&rc);
    }
  // The title band takes the top 21 pixels from the unit's page.
  if (TestStateFlags(UNIT_TITLE_BAND) && m_pActiveView && ::IsWindow(m_pActiveView->m_hWnd)) {
    CRect rc;
    m_pActiveView->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The same 21 pixels as in OnDraw, again limited by the bottom edge for very small panes.
    rc.top = std::min<LONG>(rc.bottom, 21);
    m_pActiveView->MoveWindow(&rc);
  }
}

// ---- Unit commands ----

void CKPSplitViewBase::CloseUnit() {
  // Closing the last tab leaves no active view, and the repaint that follows then shows the hint
  // in OnDraw.
  CloseCurrentTab();
  Redraw();
  Invalidate();
}

// Changes only the flag; the lock takes effect where PageHasStyle is asked for UNIT_LOCKED.
void CKPSplitViewBase::ToggleUnitLock() {
  if (TestStateFlags(UNIT_LOCKED))
    ClearStateFlags(UNIT_LOCKED, FALSE);
  else
    SetStateFlags(UNIT_LOCKED, FALSE);
}

int CKPSplitViewBase::LockPaneSize(int nSize, DWORD dwFlags, BOOL bWidth) {
  // Works only when the direct parent is a splitter; for any other parent nothing is changed and
  // the result is 0.
  auto* pSplitter = DYNAMIC_DOWNCAST(ST_SplitterWnd, GetParent());
  if (!pSplitter) return 0;
  // SetPaneSize takes the size by address, so it gets a local copy and the caller's value stays
  // untouched.
  int n = nSize;
  return pSplitter->SetPaneSize(this, &n, dwFlags, bWidth);
}

int CKPSplitViewBase::RestoreSplitter() {
  auto* pSplitter = DYNAMIC_DOWNCAST(ST_SplitterWnd, GetParent());
  // Returns 0 when the parent is no splitter or no pane is maximised. Otherwise the frame does the
  // restoring, on receiving command 29987.
  if (!pSplitter || !pSplitter->IsZoomed()) return 0;
  if (CKPChildFrame* pFrame = GetParentChildFrame()) pFrame->SendMessage(WM_COMMAND, 29987, 0);
  return 1;
}

int CKPSplitViewBase::OnUnitCommand(UINT nCommand) {
  // Names CViewCutPage directly, so these commands skip any handling in the tab container between
  // the two classes.
  if (nCommand >= 29982 && nCommand <= 29987) return CViewCutPage::OnUnitCommand(nCommand);
  switch (nCommand) {
    case 40508:
      // Width and height are freed while the unit still has its page, before CloseUnit empties it.
      LockPaneSize(0, 0, TRUE);
      LockPaneSize(0, 0, FALSE);
      CloseUnit();
      return 1;
    case 40509:
      EditLinkedUnits();
      return 1;
    case 40510:
      ToggleUnitLock();
      return 1;
    case 40511:
    case 40512: {
      // The two commands share one path and differ in the flag and in the direction passed on.
      const DWORD dwFlag = nCommand == 40511 ? UNIT_WIDTH_LOCKED : UNIT_HEIGHT_LOCKED;
      if (TestStateFlags(dwFlag))
        ClearStateFlags(dwFlag, FALSE);
      else
        SetStateFlags(dwFlag, FALSE);
      // The flag is tested after the toggle, so the splitter gets the new state: 40511 on an
      // unlocked unit sets the width flag and passes a nonzero value, and a second 40511 passes 0
      // and frees the pane. Size 0 means the current size.
      LockPaneSize(0, TestStateFlags(dwFlag), nCommand == 40511);
      return 1;
    }
    case 40513:
      if (TestStateFlags(UNIT_CODE_LINKAGE))
        ClearStateFlags(UNIT_CODE_LINKAGE, FALSE);
      else
        SetStateFlags(UNIT_CODE_LINKAGE, FALSE);
      return 1;
    default:
      // Any remaining number is tried as a unit kind. An unknown one changes nothing, yet the
      // command still counts as handled.
      InsertUnitKind(nCommand);
      return 1;
  }
}

void CKPSplitViewBase::InsertUnitKind(UINT nCommand) {
  // A kind that cannot be shown leaves the unit as it is.
  const UnitKind* pKind = FindUnitKind(nCommand);
  // The right-panel panes are in the table with a null class and stop here. The test has to come
  // before CloseCurrentTab, or the shown page would be lost with nothing to replace it.
  if (!pKind || !pKind->pClass) return;
  // Ctrl adds the unit as a further tab; else it replaces the shown one.
  if (m_pActiveView && ::GetKeyState(VK_CONTROL) >= 0) CloseCurrentTab();
  // The new tab comes to the front or stays behind according to m_nActivateNewTabs, which the base
  // class reads from the profile.
  auto* pView = DYNAMIC_DOWNCAST(CViewCutPage, CreateTabWithCaption(pKind->pClass, UnitKindCaption(int(nCommand))));
  if (!pView) return;
  pView->SetDlgCtrlID(int(nCommand));
  // The kind goes into the page document, so that the page read back gets its caption.
  pView->SetPageId(int(nCommand));
  // Works on a copy, because the security may be replaced below and the table entry must keep its
  // defaults for the next insert.
  PageParams params = pKind->params;
  pView->SetStateFlags(2, TRUE);
  // For types 130 and 17 the key from the table is used as it is, for example 1A0001 of kind
  // 40537. For other types the key of the matching record is taken, and the table's key remains if
  // no record is found.
  if (params.type != 130 && params.type != 17)
    if (StockRecord* pStock = FindStockByCode(&params.stock, TRUE)) params.stock = pStock->m_Key;
  pView->CreateCutPage(&params, 1, 1, 0, 0);
  UpdateTabBar(TABVIEW_BAR_SHOWN);
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->RefreshPageData();
}

CString CKPSplitViewBase::UnitKindCaption(int nCommand) {
  // Zero and negative ids are turned away before the cast, which would make large command numbers
  // of them.
  const UnitKind* pKind = nCommand > 0 ? FindUnitKind(UINT(nCommand)) : nullptr;
  if (!pKind) return CString();
  // The selector is a pane id only for right-panel kinds. Kind 40542 has selector 40010 and takes
  // that pane's name; kind 40533 has selector 48, for which PaneName is empty, so its own name is
  // used.
  CString strCaption = PaneName(UINT(pKind->params.selector));
  return strCaption.IsEmpty() ? pKind->strName : strCaption;
}

void CKPSplitViewBase::SetUnitName(CWnd* pView, int nKind) {
  // A page whose id is no unit kind gives an empty caption and keeps the tab text it has.
  const CString strCaption = UnitKindCaption(nKind);
  if (!strCaption.IsEmpty()) SetTabText(pView, strCaption);
}

// ---- Page documents ----

CViewCutPage* CKPSplitViewBase::GetParamSourceView() {
  if (HasSplitter()) return nullptr;
  auto* pShown = DYNAMIC_DOWNCAST(CViewCutPage, m_pActiveView);
  return IsLiveWnd(pShown) ? pShown : nullptr;
}

// Whether a unit may show pages of a class: page views, but no tabbed containers, which no unit
// kind makes and which would nest units inside units without end in a damaged file.
static BOOL IsUnitPageClass(const CRuntimeClass* pClass) {
  return pClass && pClass->IsDerivedFrom(RUNTIME_CLASS(CViewCutPage)) &&
         !pClass->IsDerivedFrom(RUNTIME_CLASS(CKPTabManagerView));
}

CViewCutPage* CKPSplitViewBase::CreateChildViewByClass(CRuntimeClass* pClass, LPCSTR pszTitle) {
  // Refuses a unit that is cut in two and any class a unit may not hold; the caller gets null and
  // no tab is made.
  if (HasSplitter() || !IsUnitPageClass(pClass)) return nullptr;
  auto* pView = DYNAMIC_DOWNCAST(CViewCutPage, CreateTabView(pClass));
  if (!pView) return nullptr;
  // Selected in any case, whatever the profile says about new tabs, because this is the page that
  // was in front when the unit was saved.
  AddTab(pszTitle, pView, -1, TRUE, 11);
  pView->SetStateFlags(2, FALSE);
  UpdateTabBar(TABVIEW_BAR_SHOWN);
  return pView;
}

void CKPSplitViewBase::SerializeViewState(CArchive& ar) {
  // Which branch was taken is not recorded in the archive. When reading, the shown page must
  // therefore already exist, or the unit would read a page's state as its own.
  if (CViewCutPage* pShown = GetParamSourceView())
    pShown->SerializeViewState(ar);
  else
    CViewCutPage::SerializeViewState(ar);
  if (PageFormatVersion < PAGE_FORMAT_UNIT_CONTENT) return;  // earlier files end the unit here
  // Only what the user set stays with the page; the linking dialog's marks are its own.
  constexpr DWORD kTransient = UNIT_TITLE_BAND | UNIT_BAND_HIGHLIGHT | UNIT_LINKING;
  if (ar.IsStoring()) {
    ar << DWORD(m_dwStateFlags & ~kTransient);
    // Tells the reader whether a tab bar record follows, since a unit can exist without a bar.
    ar << BYTE(m_pTabBar ? 1 : 0);
    if (m_pTabBar) m_pTabBar->Serialize(ar);
    return;
  }
  DWORD dwFlags = 0;
  BYTE byBar = 0;
  ar >> dwFlags >> byBar;
  // The transient bits keep their present value and the others come from the file: with 0x0100 set
  // now and 0x2000 stored, the result contains both.
  m_dwStateFlags = (m_dwStateFlags & kTransient) | (dwFlags & ~kTransient);
  if (!byBar) return;
  if (m_pTabBar) {
    m_pTabBar->Serialize(ar);
  } else {
    // Without a bar the tabs cannot be made again; the record is still read through.
    CQevCoolTab dropped;
    dropped.Serialize(ar);
  }
  // The page shown when the unit was saved is shown again, in front of the tabs read after it.
  if (m_TabViews.GetSize() > 0 && m_TabViews[0] != m_pActiveView) ActivateTab(0);
}

// The value from the tab item is compared with the views the unit holds and is not used as a
// pointer itself, so a stale or foreign value gives null.
CViewCutPage* CKPSplitViewBase::GetTabPage(DWORD_PTR dwData) {
  for (int i = 0; i < GetTabCount(); ++i)
    if (DWORD_PTR(GetTabView(i)) == dwData && IsLiveWnd(GetTabView(i))) return DYNAMIC_DOWNCAST(CViewCutPage, GetTabView(i));
  return nullptr;
}

BOOL CKPSplitViewBase::SerializeTabPage(CArchive& ar, CWnd* pTab, LPCSTR pszCaption) {
  if (ar.IsStoring()) {
    auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pTab);
    // Nothing has been written at this point, so FALSE tells the caller that this tab has no
    // record.
    if (!pPage) return FALSE;
    pPage->SerializeUnit(ar);
    return TRUE;
  }
  PageParams params{};
  // The read order is fixed: parameters, class name, view state, group number. The class must be
  // known before the view state, because that class reads it.
  params.Serialize(ar);
  CString strClass;
  ar >> strClass;
  // A page of a class this program does not know is read by a plain page view, so that the
  // rest of the page stays in step; it stays as a tab that shows nothing of its own.
  CRuntimeClass* pClass = GetViewClassByName(strClass);
  // Also replaces a tabbed container named in the file, not just an unknown class.
  if (!IsUnitPageClass(pClass)) pClass = RUNTIME_CLASS(CViewCutPage);
  auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, CreateTabView(pClass));
  // The record cannot be stepped over without a page to read it, so the whole load is given up.
  if (!pPage) AfxThrowArchiveException(CArchiveException::genericException);
  // Not selected, so that the page restored by CreateChildViewByClass stays in front while the
  // others are added behind it.
  AddTab(pszCaption, pPage, -1, FALSE, 11);
  pPage->SetStateFlags(2, FALSE);
  // The page is opened with its parameters first, so that the saved view state is applied to an
  // open page and not overwritten by opening it.
  pPage->CreateCutPage(&params, 1, 1, 0, 0);
  pPage->SerializeViewState(ar);
  // Read only to move the archive past it; the value is not used.
  WORD wGroup = 0;
  ar >> wGroup;  // the unit's number is the group of every tab it holds
  UpdateTabBar(TABVIEW_BAR_SHOWN);
  return TRUE;
}

void CKPSplitViewBase::EditLinkedUnits() {
  std::vector<CKPSplitViewBase*> units;
  if (CPtrArray* pViews = GetFrameViewList())
    for (INT_PTR i = 0; i < pViews->GetSize(); ++i)
      if (auto* p = DYNAMIC_DOWNCAST(CKPSplitViewBase, static_cast<CWnd*>(pViews->GetAt(i)))) units.push_back(p);
  // The frame's list may name pages and not their units, so this unit is added if it was not
  // found.
  if (std::find(units.begin(), units.end(), this) == units.end()) units.push_back(this);
  // Sends a size message with the unchanged client size, because OnSize is what makes room for the
  // band or gives it back, and no real resize takes place.
  auto relayout = [](CKPSplitViewBase* p) {
    CRect rc;
    p->GetClientRect(&rc);
    p->SendMessage(WM_SIZE, SIZE_MAXSHOW, MAKELPARAM(rc.Width(), rc.Height()));
    p->Invalidate();
  };
  for (CKPSplitViewBase* p : units) {
    // The flags must be set before the relayout, since OnSize tests UNIT_TITLE_BAND.
    p->SetStateFlags(UNIT_TITLE_BAND | UNIT_LINKING, FALSE);
    relayout(p);
  }
  // Only the unit from which the dialog was opened is highlighted.
  SetStateFlags(UNIT_BAND_HIGHLIGHT, FALSE);
  Invalidate();
  // The cleanup below relies on this call lasting as long as the dialog is open. The pointers in
  // units are used again afterwards, so those units have to stay alive meanwhile.
  RunLinkedUnitsDialog(this);
  ClearStateFlags(UNIT_BAND_HIGHLIGHT, FALSE);
  for (CKPSplitViewBase* p : units) {
    // The band flag goes before the relayout so that the page gets its top back; UNIT_LINKING is
    // held until that is finished.
    p->ClearStateFlags(UNIT_TITLE_BAND, FALSE);
    relayout(p);
    p->ClearStateFlags(UNIT_LINKING, FALSE);
  }
}

void CKPSplitViewBase::OnContextMenuAt(CPoint point) {
  // This getter does not build anything, so no menu appears until BuildUnitMenu has run.
  HMENU hMenu = GetSplitLayoutMenu();
  if (!hMenu) return;
  // The root is a menu bar, which cannot be tracked as a popup; its first entry is the popup with
  // the commands.
  HMENU hPopup = ::GetSubMenu(hMenu, 0);
  const UINT nChoice = ::TrackPopupMenu(hPopup ? hPopup : hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0,
                                        m_hWnd, nullptr);
  if (!nChoice) return;
  // Ids in this range belong to the unit and its kinds; other choices go to the active frame as
  // ordinary commands.
  if (nChoice >= 40508 && nChoice <= 40611)
    OnUnitCommand(nChoice);
  else if (CKPChildFrame* pFrame = GetActiveChildFrame())
    pFrame->SendMessage(WM_COMMAND, nChoice, 0);
}

// ---- The unit menu ----

HMENU CKPSplitViewBase::GetUnitMenu() { return UnitMenu(); }
HMENU CKPSplitViewBase::GetSplitLayoutMenu() { return SplitLayoutMenu(); }

// Builds the table on first use. The result belongs to the table and is valid until FreeUnitMenu.
const UnitKind* CKPSplitViewBase::FindUnitKind(UINT nCommand) {
  BuildUnitMenu();
  auto it = UnitTable().find(nCommand);
  return it == UnitTable().end() ? nullptr : it->second;
}

void CKPSplitViewBase::BuildUnitMenu() {
  // Runs once; FreeUnitMenu resets the handle, after which the next call builds everything anew.
  if (UnitMenu()) return;
  HMENU hUnits = ::CreatePopupMenu();
  UnitMenu() = hUnits;
  // The split-layout menu: the unit commands, then "插入内容".
  HMENU hLayout = ::CreateMenu();
  HMENU hFirst = ::CreatePopupMenu();
  static const struct {
    UINT nId;
    const char* pszText;
  } kLayout[] = {
      {40508, "\xB9\xD8\xB1\xD5\xB5\xB1\xC7\xB0\xD2\xB3\xC3\xE6"},  // 关闭当前页面
      {40509, "\xB9\xD8\xC1\xAA\xC9\xE8\xD6\xC3..."},                   // 关联设置...
      {40510, "\xCB\xF8\xB6\xA8\xB5\xA5\xD4\xAA"},                      // 锁定单元
      {40511, "\xCB\xF8\xB6\xA8\xBF\xED\xB6\xC8"},                      // 锁定宽度
      {40512, "\xCB\xF8\xB6\xA8\xB8\xDF\xB6\xC8"},                      // 锁定高度
      {40513, "\xB4\xFA\xC2\xEB\xC1\xAA\xB6\xAF"},                      // 代码联动
  };
  for (const auto& item : kLayout) ::AppendMenu(hFirst, MF_STRING, item.nId, item.pszText);
  ::AppendMenu(hFirst, MF_POPUP, UINT_PTR(hUnits), "\xB2\xE5\xC8\xEB\xC4\xDA\xC8\xDD");  // 插入内容
  ::AppendMenu(hLayout, MF_POPUP, UINT_PTR(hFirst), "__CutPage__");
  SplitLayoutMenu() = hLayout;

  // 行情报价表 and its markets.
  HMENU hQuotes = ::CreatePopupMenu();
  // The quotes entry is a submenu and a kind of its own: 40596 opens report 1 with its default
  // market, while the submenu's items fix a market.
  AddKind(40596, "\xD0\xD0\xC7\xE9\xB1\xA8\xBC\xDB\xB1\xED", RUNTIME_CLASS(CViewReport), QuickReport(1, 0))->hSubMenu = hQuotes;
  AppendUnitItem(hUnits, MF_POPUP, UINT_PTR(hQuotes), "\xD0\xD0\xC7\xE9\xB1\xA8\xBC\xDB\xB1\xED");  // 行情报价表
  static const struct {
    UINT nId;
    const char* pszText;
    WORD wMarket;
  } kMarkets[] = {
      {40591, "\xBB\xA6\xC9\xEE\xB1\xA8\xBC\xDB", 0x1101},  // 沪深报价
      {40592, "\xB8\xDB\xB9\xC9\xB1\xA8\xBC\xDB", 0x210B},  // 港股报价
      {40593, "\xC6\xDA\xBB\xF5\xB1\xA8\xBC\xDB", 0x4201},  // 期货报价
      {40594, "\xCD\xE2\xC5\xCC\xB1\xA8\xBC\xDB", 0x5100},  // 外盘报价
      {40595, "\xCD\xE2\xBB\xE3\xB1\xA8\xBC\xDB", 0x8100},  // 外汇报价
  };
  for (const auto& m : kMarkets) {
    AddKind(m.nId, m.pszText, RUNTIME_CLASS(CViewReport), QuickReport(1, m.wMarket));
    ::AppendMenu(hQuotes, MF_STRING, m.nId, m.pszText);
  }
  // With bMenu false a kind can be found by command but is not listed. A nonzero nQuickKey makes
  // the type, word, market and code columns irrelevant, and nDetailKey then adjusts the finished
  // parameters.
  static const struct {
    UINT nId;
    const char* pszText;
    bool bMenu;
    CRuntimeClass* pClass;
    int nType, nWord;
    WORD wMarket;
    const char* pszCode;
    int nQuickKey, nDetailKey;
  } kKinds[] = {
      {40531, "\xD0\xD0\xC7\xE9\xB1\xA8\xBC\xDB\xB1\xED", false, RUNTIME_CLASS(CViewReport), 0, 0, 0, nullptr, 1, 0},  // 行情报价表
      {40532, "\xC5\xC5\xC3\xFB\xB1\xA8\xBC\xDB\xB1\xED", false, RUNTIME_CLASS(CViewReport), 0, 0, 0, nullptr, 61, 0},  // 排名报价表
      {40533, "\xD7\xDF\xCA\xC6\xCD\xBC", true, RUNTIME_CLASS(CViewQuote), 96, 48, 0, nullptr, 0, 0},              // 走势图
      {40534, "\xB6\xE0\xC8\xD5\xB7\xD6\xCA\xB1\xCD\xBC", true, RUNTIME_CLASS(CViewQuote), 115, 48, 0, nullptr, 0, 0},  // 多日分时图
      {40536, "\xC8\xD5\xCF\xDF\xCD\xBC", true, RUNTIME_CLASS(CViewQuote), 105, 6, 0, nullptr, 0, 0},               // 日线图
      {40537, "\xB4\xF3\xC5\xCC\xB7\xD6\xCE\xF6", true, RUNTIME_CLASS(CViewQuote), 17, 0, 0x1100, "1A0001", 0, 0},   // 大盘分析
      {40538, "\xD7\xCA\xD1\xB6\xCB\xF7\xD2\xFD", false, RUNTIME_CLASS(CViewInfoIndex), 163, 0, 0x1100, "000001", 0, 0},                // 资讯索引
      {40539, "\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF", true, RUNTIME_CLASS(CViewInfo), 80, 96, 0x1200, "000001", 0, 0},   // 个股资料
      {40584, "\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8\xB1\xED", true, RUNTIME_CLASS(CViewDetail), 0, 0, 0x1101, "000001", 0, VK_F1},  // 成交明细表
      {40585, "\xB7\xD6\xBC\xDB\xB1\xED", false, RUNTIME_CLASS(CViewDetail), 0, 0, 0x1101, "000001", 0, VK_F2},       // 分价表
      {40586, "\xE4\xAF\xC0\xC0\xC6\xF7", true, RUNTIME_CLASS(CViewInfo), 80, 28490, 0, nullptr, 0, 0},              // 浏览器
  };
  for (const auto& k : kKinds) {
    // Kind 40532, for example, has quick key 61, so the zeros in its type and word columns are not
    // used.
    PageParams params = k.nQuickKey ? QuickReport(k.nQuickKey, 0) : Params(k.nType, k.nWord, k.wMarket, k.pszCode);
    if (k.nDetailKey) CTableBaseWndDetail::SwitchDetailKind(&params, k.nDetailKey);
    AddKind(k.nId, k.pszText, k.pClass, params);
    if (k.bMenu) AppendUnitItem(hUnits, MF_STRING, k.nId, k.pszText);
  }
  // The right-panel panes. Their page view is not built yet: the entries name no class.
  static const struct {
    const char* pszText;
    UINT nFirst;
    std::vector<UINT> panes;
  } kPanels[] = {
      {"\xB9\xC9\xC6\xB1\xD0\xC5\xCF\xA2", 40541,  // 股票信息
       {40000, 40010, 40002, 40003, 40004, 40030, 40031, 40032, 40008, 40034, 40039, 40040}},
      {"\xB8\xDB\xB9\xC9\xD0\xC5\xCF\xA2", 40554,  // 港股信息
       {40012, 40010, 40002, 40003, 40013, 40014, 40015, 40016, 40017, 40018, 40019, 40020}},
      {"\xB9\xC9\xD6\xA4\xD0\xC5\xCF\xA2", 40566, {40021, 40010, 40002, 40003, 40022, 40023}},  // 股证信息
      {"\xC6\xDA\xBB\xF5\xD0\xC5\xCF\xA2", 40572, {40026, 40025, 40002, 40003, 40024, 40028}},  // 期货信息
      {"\xCD\xE2\xBB\xE3\xD0\xC5\xCF\xA2", 40579, {40027, 40010, 40003}},                       // 外汇信息
  };
  for (const auto& panel : kPanels) {
    HMENU hPanel = ::CreatePopupMenu();
    // Ids count up from nFirst in the order of the panes: 40554 is pane 40012 and 40558 is the
    // fifth, 40013. A pane inserted in the middle would shift the ids after it.
    UINT nId = panel.nFirst;
    for (UINT nPane : panel.panes) {
      // The pane id is stored as the selector, from which UnitKindCaption later finds the name.
      AddKind(nId, PaneName(nPane), nullptr, Params(0, int(nPane), 0x1101, "000001"));
      ::AppendMenu(hPanel, MF_STRING, nId++, PaneName(nPane));
    }
    AppendUnitItem(hUnits, MF_POPUP, UINT_PTR(hPanel), panel.pszText);
  }
}

HMENU CKPSplitViewBase::CreatePageSplitMenu() {
  BuildUnitMenu();
  // A copy, so that the caller may destroy it with its own menu.
  std::function<HMENU(HMENU)> copy = [&](HMENU hFrom) {
    // Calls itself for submenus, so the copy shares no handle with the original.
    HMENU hTo = ::CreatePopupMenu();
    for (int i = 0, n = ::GetMenuItemCount(hFrom); i < n; ++i) {
      char szText[128] = {};
      ::GetMenuString(hFrom, UINT(i), szText, sizeof szText, MF_BYPOSITION);
      // Only the column breaks are kept. For a submenu the state also carries the item count in
      // its high byte, which must not reach AppendMenu as flags.
      const UINT nState = ::GetMenuState(hFrom, UINT(i), MF_BYPOSITION) & (MF_MENUBARBREAK | MF_MENUBREAK);
      if (HMENU hSub = ::GetSubMenu(hFrom, i))
        ::AppendMenu(hTo, MF_POPUP | nState, UINT_PTR(copy(hSub)), szText);
      else
        ::AppendMenu(hTo, MF_STRING | nState, ::GetMenuItemID(hFrom, i), szText);
    }
    return hTo;
  };
  return copy(UnitMenu());
}

void CKPSplitViewBase::FreeUnitMenu() {
  if (SplitLayoutMenu()) ::DestroyMenu(SplitLayoutMenu());  // takes the unit menu with it
  SplitLayoutMenu() = nullptr;
  // Handles and table are reset together, because BuildUnitMenu judges by the menu handle alone
  // whether the table is filled.
  UnitMenu() = nullptr;
  for (auto& entry : UnitTable()) delete entry.second;
  UnitTable().clear();
}

// Lists the menu depth first: a submenu gives a heading entry, followed by its items. The count is
// added to what pCount already holds, and pCount may be null.
int CKPSplitViewBase::MenuToList(std::vector<MenuListEntry>& list, int* pCount, HMENU hMenu, short nParentMark,
                                 BOOL bSkipDisabled) {
  if (!hMenu) return 0;
  for (int i = 0, n = ::GetMenuItemCount(hMenu); i < n; ++i) {
    MenuListEntry entry;
    ::GetMenuString(hMenu, UINT(i), entry.szText, sizeof entry.szText, MF_BYPOSITION);
    const UINT nState = ::GetMenuState(hMenu, UINT(i), MF_BYPOSITION);
    if (HMENU hSub = ::GetSubMenu(hMenu, i)) {
      // A heading has -1 as id and parent, at any depth.
      entry.nId = -1;
      entry.nParent = -1;
      entry.dwState = nState;
      list.push_back(entry);
      if (pCount) ++*pCount;
      // The children carry the heading's position counted from 1, so those of the second item have
      // nParent 2. Disabled items are skipped only at the level of the first call, as the
      // recursion passes FALSE.
      MenuToList(list, pCount, hSub, short(i + 1), FALSE);
      continue;
    }
    if (nState & MF_SEPARATOR) {
      // Separators are tested before the disabled check and are therefore kept; their id and state
      // stay 0.
      strcpy(entry.szText, "-");
      entry.nParent = nParentMark;
      list.push_back(entry);
      if (pCount) ++*pCount;
      continue;
    }
    if (bSkipDisabled && (nState & (MF_GRAYED | MF_DISABLED))) continue;
    entry.nId = int(::GetMenuItemID(hMenu, i));
    entry.nParent = nParentMark;
    entry.dwState = nState;
    list.push_back(entry);
    if (pCount) ++*pCount;
  }
  return 1;
}
