/*
 * Keeps the right-hand column's tab bar, its panel windows and the quote panel manager in step. A
 * command comes in from CreateCutPage, a tab notice, a menu command or an archive; SelectCommand
 * or OnTabItemCommand then records it in m_nCurrentCommand, hands the security to the command's
 * panel if there is one, and switches the manager's sub-pane. Key, wheel and security changes are
 * routed by that same field. The panel map owns its windows, which are destroyed with the view.
 * The tab bar must exist before CreateCutPage can choose a command.
 */
#include "views/pages/ViewRight.h"

#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/CutRMainManager.h"
#include "chartlib/data/DataProvider.h"
#include "core/securities/MarketInfo.h"
#include <cstdlib>
#include <cstring>
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "core/base/RegisteredMessages.h"
#include "reports/right/DefRightBase.h"
#include "views/tabs/TabRight.h"

IMPLEMENT_DYNCREATE(CViewRight, CViewCutPage)

namespace {
const UINT s_nMsgParent = ::RegisterWindowMessage("QEV_PARENT_MSG");

// The map is keyed by string, so lookup and insertion must both go through this form: 40030
// becomes "40030".
CString PanelKey(UINT nCommand) {
  CString s;
  s.Format("%i", int(nCommand));
  return s;
}

BOOL IsPanelCommand(UINT nCommand) { return nCommand >= RIGHTCMD_FINANCE && nCommand <= RIGHTCMD_PANEL_LAST; }

// A CWnd object can outlive its window, so the handle is tested as well as the pointer.
BOOL IsLive(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

// The cast of a null pointer gives null, so callers may pass the result of FindPanel unchecked. A
// panel of another class, or one whose window is gone, gets nothing.
void GivePanelCommand(CWnd* pPanel, UINT nCommand, StockRecord* pStock) {
  if (auto* pDef = dynamic_cast<CDefRightBase*>(pPanel); pDef && IsLive(pDef)) pDef->OnPanelCommand(int(nCommand), pStock);
}
}  // namespace

int DropSecurityAsEnter(CViewCutPage* pView, int nCode, const void* pData) {
  if (nCode != 4096 || !pView) return 0;
  const auto* pDrag = static_cast<const DragData*>(pData);
  if (!pDrag || pDrag->command == 4097) return 0;
  StockRecord* pCurrent = pView->GetCurrentStock();
  // The shift drops the low 12 bits, so market types 0x120E and 0x1100 both give 1 and match,
  // while 0x2100 gives 2 and does not. On a match CViewRight's Enter handler reads the security
  // from the shared drag record, not from pData.
  if (pCurrent && (pDrag->stock.m_wMarketType >> 12) == (pCurrent->m_Key.m_wMarketType >> 12))
    return pView->OnViewKeyDown(VK_RETURN, 4096, 0);
  return 4096;
}

BEGIN_MESSAGE_MAP(CViewRight, CViewCutPage)
  ON_REGISTERED_MESSAGE(g_nMsgTabChangeActive, OnTabChange)
  ON_COMMAND(40008, OnCostCommand)
END_MESSAGE_MAP()

CViewRight::CViewRight() = default;

// Covers a view whose OnDestroy did not run; after OnDestroy the map is empty and this does
// nothing.
CViewRight::~CViewRight() { DestroyPanels(); }

CWnd* CViewRight::FindPanel(UINT nCommand) const {
  void* p = nullptr;
  return m_Panels.Lookup(PanelKey(nCommand), p) ? static_cast<CWnd*>(p) : nullptr;
}

// Ownership passes to the view with this call. After a 0 for a command that is already taken, the
// caller must not touch pPanel again, because it has been deleted.
int CViewRight::RegisterPanel(UINT nCommand, CWnd* pPanel) {
  if (!pPanel) return 0;
  if (FindPanel(nCommand)) {
    if (IsLive(pPanel)) pPanel->DestroyWindow();
    delete pPanel;
    return 0;
  }
  m_Panels.SetAt(PanelKey(nCommand), pPanel);
  return 1;
}

// The window is destroyed while its C++ object is still whole, then the object is deleted.
// GetNextAssoc has moved pos on by then, and the map holds bare pointers, so deleting a panel does
// not disturb the walk.
void CViewRight::DestroyPanels() {
  POSITION pos = m_Panels.GetStartPosition();
  while (pos) {
    CString strKey;
    void* p = nullptr;
    m_Panels.GetNextAssoc(pos, strKey, p);
    auto* pPanel = static_cast<CWnd*>(p);
    if (IsLive(pPanel)) pPanel->DestroyWindow();
    delete pPanel;
  }
  m_Panels.RemoveAll();
}

CTabRight* CViewRight::GetTabRight() const { return dynamic_cast<CTabRight*>(m_pTabBar); }

int CViewRight::ShowItemList(int) {
  if (m_pTabBar) return 1;
  auto* pBar = new CTabRight;
  if (!pBar->Create(this, 0x56000000, UINT(-1))) {
    delete pBar;
    return 0;
  }
  // Stored after creation has succeeded, so a failed attempt leaves the member null and a later
  // call can try again.
  m_pTabBar = pBar;
  // The bar stands at the foot of the column whenever it has tabs.
  SetStateFlags(VIEW_STYLE_TAB_SHOWN, FALSE);
  ClearStateFlags(VIEW_STYLE_TAB_TOP, FALSE);
  return 1;
}

CCutRMainManager* CViewRight::GetPanelManager() {
  return dynamic_cast<CCutRMainManager*>(GetSinglePage(VIEWPAGE_RMAIN_MANAGER));
}

// The manager's security comes first; the key in the page parameters is the fallback when there is
// no manager or it holds no security.
StockRecord* CViewRight::PanelStock() {
  if (CCutRMainManager* pManager = GetPanelManager())
    if (StockRecord* pStock = pManager->GetStockRecord()) return pStock;
  return FindStockByCode(&m_PageParams.stock, FALSE);
}

// An existing manager is reused, and one is installed when there is none and the security is
// found. With neither, no page is made, but the command choice and the layout still run.
short CViewRight::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) {
  // The column's page is always the panel manager: the page factory has no page type for it.
  if (pParams) m_PageParams = *pParams;
  StockRecord* pStock = FindStockByCode(&m_PageParams.stock, FALSE);
  if (CCutRMainManager* pManager = GetPanelManager()) {
    // An index page and a security's page have different panels: the mode first, so that
    // the security goes to the panel shown.
    const int nMode = GetModeOfPage(m_PageParams.type);
    // The mode changes when the page crosses between index and security, in either direction. A
    // change between two modes that are both non-index leaves the manager as it is.
    if (nMode != pManager->GetMode() &&
        (CCutRMainManager::IsIndexMode(nMode) || CCutRMainManager::IsIndexMode(pManager->GetMode()))) {
      pManager->SetMode(nMode);
      // A manager that is already the page is attached again for its new mode; one that is not yet
      // the page is attached further down.
      if (m_pCurrentPage == pManager) pManager->AttachToView(this, 1);
    }
    // The key is compared first so that the same security is not set a second time.
    if (pStock && pManager->CompareStockKey(pStock) != 0) pManager->ChangeStock(pStock);
    if (!m_pCurrentPage) {
      pManager->AttachToView(this, 1);
      m_pCurrentPage = pManager;
    }
  } else if (pStock) {
    InstallRMainManager(pStock, 0);
  }
  (void)nStockFlag, (void)nRefreshFlag, (void)a;
  // ChangeStock passes 1 for b, which skips this block and keeps the tab the user has open when
  // the page is built for a new security.
  if (b == 0 && GetTabRight()) {
    // Without a command of its own, or with the plain quote table, the column shows what its
    // lower pane's mode shows first (a security's trade details, an index's trend) below the
    // quotes, not an empty lower half.
    const int nSub = int(m_PageParams.selector);
    UINT nCommand = UINT(nSub);
    if (nSub == -1 || nSub == 0 || nCommand == RIGHTCMD_QUOTE) {
      CCutRMainManager* pManager = GetPanelManager();
      CCutRBottom* pBottom = pManager ? pManager->GetBottomCut() : nullptr;
      const int nOwn = pBottom ? pBottom->GetCommand() : -1;
      // With no manager or no lower pane, nOwn is -1 and the plain quote command is used.
      nCommand = nOwn >= int(RIGHTCMD_QUOTE) && nOwn <= 40041 ? UINT(nOwn) : RIGHTCMD_QUOTE;
    }
    // A selector that is no display command, such as 0x00010006 (65542), falls outside this range
    // and leaves the current command alone.
    if (nCommand >= 40000 && nCommand <= 40041) {
      // The tab is added first so that SelectCommand can find it by its command.
      if (IsPanelCommand(nCommand) && !FindPanel(nCommand)) GetTabRight()->AddPanelTab(this, int(nCommand), -1);
      SelectCommand(nCommand);
    }
  }
  Relayout();
  return 0;
}

void CViewRight::SelectCommand(UINT nCommand) {
  // Set before the panel and the sub-pane are touched, because key, wheel and security handling
  // read this field.
  m_nCurrentCommand = nCommand;
  CTabRight* pBar = GetTabRight();
  if (pBar) pBar->SetCurSel(pBar->FindTabById(nCommand), TRUE);
  if (nCommand >= RIGHTCMD_FINANCE && nCommand <= RIGHTCMD_CHART_VALUE) {
    CWnd* pPanel = FindPanel(nCommand);
    // A panel is made when its command is first selected. Without a tab bar nothing can make it;
    // pPanel stays null and GivePanelCommand ignores it.
    if (!pPanel && pBar) pPanel = pBar->CreatePanel(nCommand);
    GivePanelCommand(pPanel, nCommand, PanelStock());
  }
  // Runs for panel commands too, so the manager's sub-pane follows whichever command is current.
  if (CCutRMainManager* pManager = GetPanelManager()) pManager->SwitchSubPane(int(nCommand));
  Relayout();
  // The command can be chosen while the view has no window; then there is nothing to repaint.
  if (m_hWnd) Invalidate();
}

void CViewRight::ForwardCommandToTarget(UINT nID) {
  CTabRight* pBar = GetTabRight();
  if (!IsPanelCommand(nID) || !pBar) {
    CViewCutPage::ForwardCommandToTarget(nID);
    return;
  }
  // Adding the tab before selecting matters: SelectCommand looks the tab up and does not add one.
  if (pBar->FindTabById(nID) < 0) pBar->AddPanelTab(this, int(nID), -1);
  SelectCommand(nID);
}

// The selection in the bar has already moved when this runs, so unlike SelectCommand it neither
// sets the selection nor creates a missing panel.
void CViewRight::OnTabItemCommand(int nIndex, int nCode) {
  if (nCode == -6 || nCode == -5 || nCode == -3 || nCode == -2) return;
  CTabRight* pBar = GetTabRight();
  // The index comes from a message parameter, so it is checked before the item's data, which holds
  // the command, is read.
  if (!pBar || nIndex < 0 || nIndex >= pBar->GetItemCount()) return;
  const UINT nCommand = UINT(pBar->GetItemData(nIndex));
  GivePanelCommand(FindPanel(nCommand), nCommand, PanelStock());
  if (CCutRMainManager* pManager = GetPanelManager()) pManager->SwitchSubPane(int(nCommand));
  m_nCurrentCommand = nCommand;
  Relayout();
  if (m_hWnd) Invalidate();
}

// The bar pointer in the notice tells this view's own bar from others. A notice from it returns 1
// even when its code is one that OnTabItemCommand ignores.
LRESULT CViewRight::OnTabChange(WPARAM wParam, LPARAM lParam) {
  const auto* pNotice = reinterpret_cast<const CoolTabNotice*>(lParam);
  if (!pNotice || pNotice->pBar != m_pTabBar) return 0;
  OnTabItemCommand(int(wParam), pNotice->code);
  return 1;
}

// The record decides the action: null hides the panel, a record whose kind equals the command is
// passed on as a request, and another record shows the panel and may move it.
LRESULT CViewRight::ExecutePanelCommand(int nCommand, void* pRecord) {
  if (nCommand == RIGHTCMD_COST) {
    if (CKPBase* pTech = GetTechAnalysisPage()) RedrawObject(pTech);
    return CViewCutPage::ExecutePanelCommand(nCommand, pRecord);
  }
  if (!IsPanelCommand(UINT(nCommand))) return CViewCutPage::ExecutePanelCommand(nCommand, pRecord);
  CWnd* pPanel = FindPanel(UINT(nCommand));
  if (!IsLive(pPanel)) return 0;
  const auto* pBlock = static_cast<const PanelCommandBlock*>(pRecord);
  // The panel is disabled as well as hidden, and the show path below enables it again; the two
  // must stay paired.
  if (!pBlock) {
    if (pPanel->IsWindowVisible()) {
      pPanel->ShowWindow(SW_HIDE);
      pPanel->EnableWindow(FALSE);
    }
    return 1;
  }
  if (!pPanel->IsWindowVisible()) {
    // SW_SHOWNA shows the panel without activating it, so the user's place in another window is
    // kept.
    pPanel->ShowWindow(SW_SHOWNA);
    pPanel->EnableWindow(TRUE);
  }
  // A request: the panel's host builds it from the record (sequence, length, security) and
  // answers it; the record holds no rectangle then.
  if (pBlock->kind == nCommand)
    return pPanel->SendMessage(s_nMsgParent, WPARAM(nCommand), reinterpret_cast<LPARAM>(pRecord));
  // The pane's rectangle is in the view's logical units.
  if (pBlock->rectOrSequence) {
    // The rectangle is converted in a local copy, which leaves the caller's record in logical
    // units.
    CRect rc(*static_cast<const RECT*>(pBlock->rectOrSequence));
    LPtoDP(&rc);
    pPanel->MoveWindow(&rc);
  }
  return 1;
}

// Returns 0 and changes nothing while a table is shown, for a null record and for a stock-group
// index.
int CViewRight::ChangeStock(StockRecord* pRecord, DWORD, int, CPtrArray*) {
  if (IsTableShown() || !pRecord || IsStockGroupIndexType(pRecord->m_Key.m_wMarketType)) return 0;
  // Stored before the branch because CreateCutPage finds its security through this key.
  m_PageParams.stock = pRecord->m_Key;
  if (CCutRMainManager* pManager = GetPanelManager()) {
    pManager->ChangeStock(pRecord);
  } else {
    CreateCutPage(&m_PageParams, 1, 1, 0, 1);
  }
  // The current command's panel alone is told here; another panel gets the security when its tab
  // is chosen.
  if (CWnd* pPanel = FindPanel(m_nCurrentCommand)) GivePanelCommand(pPanel, m_nCurrentCommand, pRecord);
  return 1;
}

// The security of the lower pane's figure wins, then the linked view's parameters, then the
// base's. In the first case the caller gets a pointer to m_ParamsOut, which the next call
// overwrites; writing through it does not change m_PageParams.
PageParams* CViewRight::GetPageParams() {
  CCutRMainManager* pManager = GetPanelManager();
  CCutRBottom* pBottom = pManager ? pManager->GetBottomCut() : nullptr;
  if (pBottom && pBottom->GetCurrentFigure())
    if (StockRecord* pStock = pBottom->GetStockRecord()) {
      m_ParamsOut = m_PageParams;
      m_ParamsOut.stock = pStock->m_Key;
      return &m_ParamsOut;
    }
  if (m_pLinkedView) return m_pLinkedView->GetPageParams();
  return CViewCutPage::GetPageParams();
}

void CViewRight::OnInitialUpdate() {
  SetViewScrollSizes(0, 0, 1);
  if (IsRightPanelWebOnly())
    if (CCutRMainManager* pManager = GetPanelManager()) {
      // Goes straight to the manager, so this method sets neither m_nCurrentCommand nor the
      // selected tab.
      pManager->SwitchSubPane(int(RIGHTCMD_WEB));
      SetStateFlags(0x2000000, FALSE);
    }
}

void CViewRight::Layout(const CRect& rect, int nFlags) {
  LayoutTabBar();
  CViewCutPage::Layout(rect, nFlags);
  if (IsLive(m_pTabBar)) m_pTabBar->Invalidate(TRUE);
}

void CViewRight::OnSize(UINT nType, int cx, int cy) {
  CViewCutPage::OnSize(nType, cx, cy);
  Relayout();
}

// The wheel message gives screen coordinates: they are compared directly with the panel's window
// rectangle, but converted to client coordinates for the manager.
BOOL CViewRight::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  CWnd* pPanel = FindPanel(m_nCurrentCommand);
  if (IsLive(pPanel) && pPanel->IsWindowVisible()) {
    CRect rc;
    pPanel->GetWindowRect(&rc);
    if (rc.PtInRect(pt)) {
      const UINT nKey = zDelta > 0 ? VK_UP : VK_DOWN;
      // One key press per 120 units: a delta of 240 sends Up twice, and -120 sends Down once.
      for (int n = std::abs(int(zDelta)) / 120; n > 0; --n) pPanel->SendMessage(WM_KEYDOWN, nKey, 1);
      return TRUE;
    }
  }
  if (CCutRMainManager* pManager = GetPanelManager()) {
    CPoint client = pt;
    ScreenToClient(&client);
    if (pManager->OnMouseWheel(nFlags, zDelta, client.x, client.y)) return TRUE;
  }
  return CViewCutPage::OnMouseWheel(nFlags | 0xF000, zDelta, pt);
}

int CViewRight::OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The parent gets plus and minus in addition to the tab step below; this does not end the
  // handling.
  if (nChar == VK_ADD || nChar == VK_SUBTRACT)
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
  // 0x87 is VK_F24, so the function keys go to the base before the tab bar can take them.
  if (nChar >= VK_F1 && nChar <= 0x87) return CViewCutPage::OnViewKeyDown(nChar, nRepCnt, nFlags);
  if (CTabRight* pBar = GetTabRight()) {
    if (nChar == VK_UP || nChar == VK_DOWN) {
      CWnd* pPanel = FindPanel(m_nCurrentCommand);
      if (IsLive(pPanel))
        pPanel->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
      else if (CCutRMainManager* pManager = GetPanelManager())
        pManager->OnKeyDown(nChar, nRepCnt, nFlags);
      return 1;
    }
    if (nChar == VK_ADD || nChar == VK_SUBTRACT) {
      const int nCount = pBar->GetItemCount();
      if (nCount <= 0) return 1;
      int nIndex = pBar->GetCurSel();
      // Wraps at both ends: with five tabs, plus on index 4 gives 0 and minus on 0 gives 4. With
      // no selection (-1), plus gives 0 and minus gives 4.
      nIndex = nChar == VK_ADD ? (nIndex + 1 >= nCount ? 0 : nIndex + 1) : (nIndex <= 0 ? nCount - 1 : nIndex - 1);
      pBar->SetCurSel(nIndex, FALSE);
      // Code -1 is not among those OnTabItemCommand ignores, and the bar pointer passes the test
      // in OnTabChange. The notice may live on the stack because SendMessage returns after it has
      // been handled.
      CoolTabNotice notice{-1, pBar};
      SendMessage(g_nMsgTabChangeActive, WPARAM(nIndex), reinterpret_cast<LPARAM>(&notice));
      return 1;
    }
  }
  CCutRMainManager* pManager = GetPanelManager();
  if (!TestStateFlags(2) || !pManager || !GetPageFrame()) return 0;
  StockRecord* pStock = nullptr;
  switch (nChar) {
    case VK_RETURN: {
      DragData* pDrag = GetSharedDragData();
      const int nLength = pDrag ? int(strlen(pDrag->text)) : 0;
      // Text of one or two characters is left to the base and is not looked up as a security.
      if (nLength == 1 || nLength == 2) return CViewCutPage::OnViewKeyDown(nChar, nRepCnt, nFlags);
      if (!pDrag) return 0;
      // The lookups go from narrow to wide: the record's code, the typed code, then name or
      // pinyin. The wide search runs when both code lookups have failed.
      pStock = FindStockByCodeText(&pDrag->stock);
      if (!pStock) pStock = FindStock(pDrag->text, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
      if (!pStock) pStock = FindStock(pDrag->text, 0, FIND_BY_NAME | FIND_BY_PINYIN | FIND_NO_DEFAULT, FALSE);
      break;
    }
    case VK_ESCAPE: return OnEscapeKey(1);
    case VK_PRIOR:
    case VK_NEXT: pStock = NextStock(pManager->GetStockRecord(), nChar == VK_NEXT); break;
    default: return 0;
  }
  if (!pStock) return 0;
  pManager->ChangeStock(pStock);
  DeliverStockToLinks(pStock);
  return 1;
}

void CViewRight::OnDestroy() {
  // At WM_DESTROY the child windows still exist, so the panels can be destroyed and deleted in
  // order before the base tears down the rest.
  DestroyPanels();
  CViewCutPage::OnDestroy();
}

int CViewRight::OnDropData(int nCode, void* pData) { return DropSecurityAsEnter(this, nCode, pData); }

// The base's data comes first, then the command as 32 bits; reading must keep the same order.
// Loading goes through SelectCommand so that the tab, the panel and the sub-pane follow the
// restored value.
void CViewRight::SerializeViewState(CArchive& ar) {
  CViewCutPage::SerializeViewState(ar);
  if (ar.IsStoring()) {
    ar << UINT32(m_nCurrentCommand);
    return;
  }
  UINT32 nCommand = 40000;
  ar >> nCommand;
  SelectCommand(nCommand);
}
