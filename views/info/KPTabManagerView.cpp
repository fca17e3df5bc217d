/*
 * Keeps a set of child views of which one is shown, and a tab bar to switch between them. A view
 * is created hidden, added to m_TabViews and then given a bar item; ActivateTabView swaps the
 * visible one and triggers a new layout. Array and bar are addressed with the same index, so
 * additions and removals must be made to both in the same order. The bar is optional and shows
 * from two tabs on. Security changes are passed to the pages, with the active one able to follow a
 * linked security read from a settings file.
 */
#include "views/info/KPTabManagerView.h"

#include <map>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "frames/KPChildFrame.h"
#include "views/tabs/STSplitterWnd.h"

namespace {

constexpr char kTabSource[] = "KPTabManagerView";

// Security keys are compared by their 8 bytes.
struct KeyLess {
  bool operator()(const StockKey& a, const StockKey& b) const { return memcmp(&a, &b, sizeof(StockKey)) < 0; }
};
using LinkMap = std::map<StockKey, StockKey, KeyLess>;

// An empty map also means "not loaded", which is what LoadLinkedStocks tests.
LinkMap& LinkedStocks() {
  static LinkMap map;
  return map;
}

// "1101.600000": a hexadecimal market type and a code (upper case, at most 6 characters).
BOOL ParseLinkedKey(const CString& strText, StockKey* pKey) {
  const int nDot = strText.Find('.');
  // Rejects both a missing dot (-1) and a dot in first place, which would leave no market.
  if (nDot <= 0) return FALSE;
  CString strCode = strText.Mid(nDot + 1);
  strCode.TrimRight();
  strCode.MakeUpper();
  if (strCode.IsEmpty()) return FALSE;
  pKey->Set(WORD(strtoul(strText.Left(nDot), nullptr, 16)), strCode.Left(6));
  return TRUE;
}

// Built once from the settings folder's StockToStock.ini, section "code", both ways; a
// missing file is tried again next time.
void LoadLinkedStocks() {
  if (!LinkedStocks().empty()) return;
  const CString strPath = GetPathOfType(PATH_SETTING) + "StockToStock.ini";
  std::vector<char> buffer(65536);
  const DWORD n = ::GetPrivateProfileSection("code", buffer.data(), DWORD(buffer.size()), strPath);
  // The section arrives as strings that each end in a zero, with an empty one closing the list; p
  // moves from one to the next.
  for (const char* p = buffer.data(); p < buffer.data() + n && *p; p += strlen(p) + 1) {
    const CString strLine = p;
    const int nEq = strLine.Find('=');
    StockKey a{}, b{};
    // A line without "=" or with an unreadable key on either side is passed over, and the rest is
    // still read.
    if (nEq < 0 || !ParseLinkedKey(strLine.Left(nEq), &a) || !ParseLinkedKey(strLine.Mid(nEq + 1), &b)) continue;
    // A later line wins for the same key: after A=B and A=C, A leads to C, while B and C both lead
    // to A.
    LinkedStocks()[a] = b;
    LinkedStocks()[b] = a;
  }
}

// Shanghai and Shenzhen indexes: group 0x1000, an exchange, kind nibble 0 or 0xE.
BOOL IsExchangeIndex(WORD wMarket) {
  // 0x1100 and 0x120E are indexes by this test; 0x1101 is not, as its last digit is 1.
  return (wMarket & 0xF000) == 0x1000 && (wMarket & 0x0F00) != 0 && ((wMarket & 0xF) == 0 || (wMarket & 0xF) == 0xE);
}

}  // namespace

IMPLEMENT_DYNCREATE(CKPTabManagerView, CViewCutPage)

BEGIN_MESSAGE_MAP(CKPTabManagerView, CViewCutPage)
  ON_REGISTERED_MESSAGE(g_nMsgTabChangeActive, OnTabChange)
  ON_REGISTERED_MESSAGE(g_nMsgTabRButtonUp, OnTabRButtonUp)
END_MESSAGE_MAP()

CKPTabManagerView::CKPTabManagerView() {
  // Without a stored setting new tabs come to the front; without an application object the member
  // keeps its initial value.
  if (CWinApp* pApp = AfxGetApp()) m_nActivateNewTabs = pApp->GetProfileInt("QevViewTab", "ActiveNewWnd", 1);
}

// Only the bar object is deleted here; the views delete themselves with their windows.
CKPTabManagerView::~CKPTabManagerView() { delete m_pTabBar; }

StockRecord* CKPTabManagerView::FindLinkedStock(const StockRecord* pRecord) {
  if (!pRecord) return nullptr;
  LoadLinkedStocks();
  auto it = LinkedStocks().find(pRecord->m_Key);
  // Null can mean that no link exists or that the linked security is not known.
  return it == LinkedStocks().end() ? nullptr : FindStockByCode(&it->second, FALSE);
}

// The next lookup finds the map empty and reads the file again.
void CKPTabManagerView::ResetLinkedStocks() { LinkedStocks().clear(); }

int CKPTabManagerView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  const int nResult = CViewCutPage::OnCreate(lpCreateStruct);
  if (nResult == -1 || m_pTabBar) return nResult;
  m_pTabBar = new CQevCoolTab;
  // A failed bar does not fail the view. The pointer goes back to null, which is why the other
  // methods test it before use.
  if (!m_pTabBar->Create(nullptr, "", WS_CHILD | WS_VISIBLE | COOLTAB_STYLE_BOTTOM, CRect(0, 0, 0, 0), this, 0)) {
    delete m_pTabBar;
    m_pTabBar = nullptr;
    WriteQuelboError(kTabSource, 755, "\xB3\xF6\xB4\xED\xC1\xCB");  // 出错了
    return nResult;
  }
  m_pTabBar->m_dwValue |= 0x8000;
  return nResult;
}

// ---- Tabs ----

CWnd* CKPTabManagerView::CreateTabView(CRuntimeClass* pClass) {
  // The class must derive from CWnd, or the static_cast below would be wrong.
  if (!pClass || !pClass->IsDerivedFrom(RUNTIME_CLASS(CWnd))) return nullptr;
  auto* pView = static_cast<CWnd*>(pClass->CreateObject());
  if (!pView) return nullptr;
  // Created at 800 by 600 just outside the client area; the real position comes with the first
  // layout after activation.
  if (!pView->Create(nullptr, "", WS_CHILD, CRect(-800, -600, 0, 0), this, 0, nullptr)) {
    // A view deletes itself with its window; one that never had a window is deleted here.
    if (!pView->m_hWnd) delete pView;
    return nullptr;
  }
  // The browser pages show an edge of their own.
  if (IsKindOfClassName(pView, "CKPIEView")) pView->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  // Hidden and disabled until ActivateTabView brings it to the front.
  pView->ShowWindow(SW_HIDE);
  pView->EnableWindow(FALSE);
  m_pLastCreated = pView;
  // A frame normally makes this call for its views; these are created directly, so it is made
  // here.
  if (auto* p = DYNAMIC_DOWNCAST(CView, pView)) p->OnInitialUpdate();
  // The view now has an array place but no tab yet; the caller adds that with AddTab.
  m_TabViews.Add(pView);
  return pView;
}

CWnd* CKPTabManagerView::CreateTabWithCaption(CRuntimeClass* pClass, LPCSTR pszCaption) {
  CWnd* pView = CreateTabView(pClass);
  if (pView && pView->IsKindOf(RUNTIME_CLASS(CViewCutPage))) AddTab(pszCaption, pView, -1, m_nActivateNewTabs, 11);
  return pView;
}

int CKPTabManagerView::AddTab(LPCSTR pszCaption, CWnd* pView, int nImage, BOOL bSelect, UINT nFlags) {
  if (!m_pTabBar) return -1;
  CString strCaption = pszCaption ? pszCaption : "";
  int nSame = 0;
  for (int i = 0; i < m_pTabBar->GetItemCount(); ++i) {
    // A tab counts as the same if its text contains the caption, so tabs already numbered match
    // too. Adding "X" to a bar with "X" gives "X:1" and "X:2"; the next one becomes "X:3".
    if (m_pTabBar->GetItemText(i).Find(strCaption) < 0) continue;
    CString strNumbered;
    strNumbered.Format("%s:%i", (LPCSTR)strCaption, ++nSame);
    m_pTabBar->SetItem(i, strNumbered);
  }
  if (nSame) strCaption.Format("%s:%i", (LPCSTR)CString(pszCaption), nSame + 1);
  // The item goes to the end, as the view did in the array, and carries the view pointer that
  // OnTabChange reads back.
  const int nIndex = m_pTabBar->InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, m_pTabBar->GetItemCount(), strCaption, nImage,
                                           DWORD_PTR(pView), int(nFlags));
  if (bSelect)
    for (int i = 0; i < m_TabViews.GetSize(); ++i)
      if (m_TabViews[i] == pView) ActivateTab(i);
  UpdateTabBar(TABVIEW_BAR_SHOWN);
  return nIndex;
}

// Falls back to the container itself, so the result is not null.
CViewCutPage* CKPTabManagerView::GetActiveCutPage() {
  if (auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, m_pActiveView)) return pPage;
  return this;
}

void CKPTabManagerView::ActivateTab(int nIndex) {
  if (nIndex < 0 || nIndex >= m_TabViews.GetSize()) return;
  if (m_pTabBar) m_pTabBar->SetCurSel(nIndex, TRUE);
  ActivateTabView(GetTabView(nIndex));
}

void CKPTabManagerView::ActivateTabView(CWnd* pView) {
  // The old view is hidden only if it is a different one, which avoids flicker and loss of focus
  // when the same tab is activated again.
  if (m_nActiveIndex >= 0 && m_nActiveIndex < m_TabViews.GetSize() && GetTabView(m_nActiveIndex) != pView) {
    GetTabView(m_nActiveIndex)->EnableWindow(FALSE);
    GetTabView(m_nActiveIndex)->ShowWindow(SW_HIDE);
  }
  // Looked up anew from the pointer; it stays -1 for null or for a view that is not in the array.
  m_nActiveIndex = -1;
  for (int i = 0; i < m_TabViews.GetSize(); ++i)
    if (m_TabViews[i] == pView) m_nActiveIndex = i;
  m_pActiveView = pView;
  if (pView) {
    pView->EnableWindow(TRUE);
    pView->ShowWindow(SW_SHOW);
    // The focus can only go to a window that is enabled and visible, so this comes after both
    // calls.
    pView->SetFocus();
    if (CKPChildFrame* pFrame = GetParentChildFrame())
      if (auto* p = DYNAMIC_DOWNCAST(CView, pView)) pFrame->SetActiveViewQuiet(p);
  }
  // The view still has the size it had when last shown, or its creation size, and is fitted now.
  RelayoutBySize();
}

void CKPTabManagerView::SelectTabOfView(CWnd* pView) {
  for (int i = 0; i < m_TabViews.GetSize(); ++i)
    if (m_TabViews[i] == pView && m_pTabBar) m_pTabBar->SetCurSel(i, TRUE);
}

int CKPTabManagerView::AttachTabView(CWnd* pView, LPCSTR pszCaption) {
  if (!pView) return 0;
  pView->SetParent(this);
  m_pLastCreated = pView;
  // Must precede AddTab, which looks for the view in the array in order to activate it.
  m_TabViews.Add(pView);
  AddTab(pszCaption, pView, -1, TRUE, 11);
  return 1;
}

int CKPTabManagerView::MoveTabsTo(CKPTabManagerView* pTarget) {
  if (!m_pTabBar || !pTarget) return 0;
  // Read first, because the bar is emptied below.
  const int nSelected = m_pTabBar->GetCurSel();
  // The source forgets its active page before the views change parents, so it does not lay out or
  // hide a window it no longer holds.
  m_nActiveIndex = -1;
  m_pActiveView = nullptr;
  if (CKPChildFrame* pFrame = GetParentChildFrame()) pFrame->SetActiveViewQuiet(nullptr);
  for (int i = 0; i < m_TabViews.GetSize(); ++i) pTarget->AttachTabView(GetTabView(i), m_pTabBar->GetItemText(i));
  m_TabViews.RemoveAll();
  m_pTabBar->DeleteAllItems();
  UpdateTabBar(TABVIEW_BAR_SHOWN);
  // Attaching activates each page in turn and would leave the last in front. The old index names
  // the same page only if the target had no tabs before.
  if (nSelected >= 0) pTarget->ActivateTab(nSelected);
  return 1;
}

int CKPTabManagerView::RemoveTab(int nIndex) {
  if (nIndex < 0 || nIndex >= m_TabViews.GetSize()) return 0;
  CWnd* pView = GetTabView(nIndex);
  // The active page is dropped here and from the frame before its window goes, so neither keeps a
  // pointer to it.
  if (pView == m_pActiveView) {
    m_pActiveView = nullptr;
    m_nActiveIndex = -1;
    if (CKPChildFrame* pFrame = GetParentChildFrame()) pFrame->SetActiveViewQuiet(nullptr);
  } else if (m_nActiveIndex > nIndex) {
    // Entries after the removed one move down: with tab 3 active and tab 1 removed, the active
    // index becomes 2.
    --m_nActiveIndex;
  }
  if (m_pTabBar) m_pTabBar->DeleteItem(nIndex);
  m_TabViews.RemoveAt(nIndex);
  if (pView == m_pLastCreated) m_pLastCreated = nullptr;
  // Comes last, since a view deletes itself with its window and pView is not valid afterwards.
  pView->DestroyWindow();
  return 1;
}

int CKPTabManagerView::CloseCurrentTab() {
  // With one tab or none, the container ends up empty, says so with WM_TABVIEW_EMPTY and returns
  // 0.
  if (m_TabViews.GetSize() < 2) {
    RemoveTab(0);
    SendMessage(WM_TABVIEW_EMPTY, 0, 0);
    UpdateTabBar(TABVIEW_BAR_SHOWN);
    return 0;
  }
  const int nSelected = m_pTabBar ? m_pTabBar->GetCurSel() : m_nActiveIndex;
  if (nSelected < 0 || !RemoveTab(nSelected)) return 1;
  // The left neighbour follows, or the new first tab if the first was closed: closing index 2
  // shows 1, closing 0 shows 0.
  const int nNext = nSelected > 0 ? nSelected - 1 : 0;
  ActivateTab(nNext);
  UpdateTabBar(TABVIEW_BAR_SHOWN);
  return 1;
}

void CKPTabManagerView::SetTabText(CWnd* pView, LPCSTR pszText) {
  for (int i = 0; i < m_TabViews.GetSize(); ++i)
    if (m_TabViews[i] == pView && m_pTabBar) m_pTabBar->SetItem(i, pszText);
}

void CKPTabManagerView::SetCurrentStockKey(const StockRecord* pRecord) {
  if (pRecord) m_PageParams.stock = pRecord->m_Key;
}

// ---- The bar ----

void CKPTabManagerView::UpdateTabBar(DWORD dwFlags) {
  // The flags name actions: TABVIEW_TABS_AT_TOP switches the side, and TABVIEW_BAR_SHOWN
  // recalculates from the number of tabs whether the bar shows.
  if (!m_pTabBar) return;
  if (dwFlags & TABVIEW_TABS_AT_TOP) {
    if (TestStateFlags(TABVIEW_TABS_AT_TOP)) {
      ClearStateFlags(TABVIEW_TABS_AT_TOP, FALSE);
      m_pTabBar->ModifyStyle(COOLTAB_STYLE_TOP, COOLTAB_STYLE_BOTTOM);
    } else {
      SetStateFlags(TABVIEW_TABS_AT_TOP, FALSE);
      m_pTabBar->ModifyStyle(COOLTAB_STYLE_BOTTOM, COOLTAB_STYLE_TOP);
    }
    m_pTabBar->Invalidate();
  }
  if (dwFlags & TABVIEW_BAR_SHOWN) {
    const BOOL bShow = m_TabViews.GetSize() >= 2;
    if (bShow)
      SetStateFlags(TABVIEW_BAR_SHOWN, FALSE);
    else
      ClearStateFlags(TABVIEW_BAR_SHOWN, FALSE);
    m_pTabBar->EnableWindow(bShow);
    m_pTabBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    m_pTabBar->Invalidate();
  }
  RelayoutBySize();
}

void CKPTabManagerView::RelayoutBySize() {
  CRect rc;
  GetClientRect(&rc);
  // Sent, not posted, so the layout, including that of a derived OnSize, is finished on return.
  SendMessage(WM_SIZE, SIZE_MAXSHOW, MAKELPARAM(rc.Width(), rc.Height()));
}

void CKPTabManagerView::OnSize(UINT nType, int cx, int cy) {
  CKPBaseView::OnSize(nType, cx, cy);
  // A container cut into units gives its whole area to their splitter.
  if (HasSplitter()) {
    CRect rc;
    GetClientRect(&rc);
    // An empty client area, as when minimised, leaves the splitter's size alone.
    if (!rc.IsRectEmpty()) m_pSplitter->MoveWindow(&rc);
    return;
  }
  LayoutTabs();
}

void CKPTabManagerView::LayoutTabs() {
  CRect rc;
  GetClientRect(&rc);
  // Tests the bar's own style, which stays set while a parent window is hidden, so the layout is
  // also right before the page appears.
  if (m_pTabBar && (m_pTabBar->GetStyle() & WS_VISIBLE)) {
    // Takes at least 20 pixels. With a client height of 300 and the bar at the bottom, the page
    // gets 0 to 280 and the bar 280 to 300.
    const int cyBar = std::max<int>(m_pTabBar->CalcTabSize().cy, 20);
    const BOOL bTop = TestStateFlags(TABVIEW_TABS_AT_TOP) != 0;
    CRect rcBar = rc;
    if (bTop) {
      rcBar.bottom = rc.top + cyBar;
      rc.top = rcBar.bottom;
    } else {
      rcBar.top = rc.bottom - cyBar;
      rc.bottom = rcBar.top;
    }
    m_pTabBar->MoveWindow(&rcBar);
  }
  if (m_pActiveView && ::IsWindow(m_pActiveView->m_hWnd)) m_pActiveView->MoveWindow(&rc);
}

void CKPTabManagerView::OnTabCommand(CWnd* pItemWnd, int nIndex, int nCode) {
  if (!pItemWnd || !pItemWnd->IsKindOf(RUNTIME_CLASS(CView))) return;
  if (nCode == -2) {
    // The last remaining tab cannot be closed this way.
    if (m_TabViews.GetSize() < 2) return;
    CloseCurrentTab();
  } else {
    ActivateTab(nIndex);
  }
  if (auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, m_pActiveView)) pPage->Redraw();
}

LRESULT CKPTabManagerView::OnTabChange(WPARAM wParam, LPARAM) {
  if (!m_pTabBar) return 0;
  const int nIndex = int(wParam);
  if (nIndex < 0 || nIndex >= m_pTabBar->GetItemCount()) return 0;
  // Holds either a view pointer or one of two marks, which must be ruled out before the value is
  // cast to a window.
  const DWORD_PTR dwData = m_pTabBar->GetItemData(nIndex);
  if (dwData == TAB_ITEM_CLOSE) {
    CloseCurrentTab();
  } else if (dwData == TAB_ITEM_BACK) {
    ActivateTab(nIndex - 1);
  } else {
    OnTabCommand(reinterpret_cast<CWnd*>(dwData), nIndex, 0);
  }
  return 0;
}

LRESULT CKPTabManagerView::OnTabRButtonUp(WPARAM, LPARAM) { return OnTabBarMenu(-7, -7); }

int CKPTabManagerView::OnTabBarMenu(int nCode, int nItemCode) {
  if (nCode != nItemCode) return 0;
  if (nCode != -7) return 0;
  CKPChildFrame* pFrame = GetActiveChildFrame();
  // Under a frame with another template the menu is not offered; without a frame it is.
  if (pFrame && pFrame->GetTemplateId() != 26043) return 0;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | (TestStateFlags(TABVIEW_TABS_AT_TOP) ? MF_CHECKED : 0), ID_TAB_AT_TOP,
                  "\xB1\xEA\xC7\xA9\xB6\xA5\xB2\xBF\xCF\xD4\xCA\xBE");  // 标签顶部显示
  CPoint pt;
  ::GetCursorPos(&pt);
  const UINT nChoice = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
  if (nChoice == ID_TAB_AT_TOP) {
    UpdateTabBar(TABVIEW_TABS_AT_TOP);
    Invalidate();
  } else if (nChoice && pFrame) {
    pFrame->SendMessage(WM_COMMAND, nChoice, 0);
  }
  return 1;
}

// ---- Keys, securities and saved state ----

int CKPTabManagerView::OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const int nCount = int(m_TabViews.GetSize());
  if ((nChar != VK_ADD && nChar != VK_SUBTRACT) || nCount == 0)
    return CViewCutPage::OnViewKeyDown(nChar, nRepCnt, nFlags);
  int nIndex = m_nActiveIndex + (nChar == VK_ADD ? 1 : -1);
  // Wraps round at both ends: with three tabs, plus on index 2 gives 0 and minus on index 0 gives
  // 2.
  if (nIndex >= nCount) nIndex = 0;
  if (nIndex < 0) nIndex = nCount - 1;
  ActivateTab(nIndex);
  if (m_pTabBar) m_pTabBar->Invalidate();
  SendMessage(g_nMsgTabChangeActive, WPARAM(nIndex), 0);
  return 1;
}

int CKPTabManagerView::ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) {
  if (!pRecord) return 0;
  for (int i = 0; i < m_TabViews.GetSize(); ++i) {
    auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, GetTabView(i));
    // Pages in the background do not follow to an exchange index and keep their security; the
    // active page is handled below.
    if (!pPage || GetTabView(i) == m_pActiveView || IsExchangeIndex(pRecord->m_Key.m_wMarketType)) continue;
    pPage->ChangeStock(pRecord, dwFlags, nIgnored, pStocks);
  }
  auto* pActive = DYNAMIC_DOWNCAST(CViewCutPage, m_pActiveView);
  if (!pActive) return 1;
  // Linkage affects only the active page. The others have already received the original security,
  // and if it has no link the active page stays unchanged and the result is 0.
  if (!TestStateFlags(TABVIEW_CODE_LINKAGE)) return pActive->ChangeStock(pRecord, dwFlags, nIgnored, pStocks);
  StockRecord* pLinked = FindLinkedStock(pRecord);
  return pLinked ? pActive->ChangeStock(pLinked, dwFlags, nIgnored, pStocks) : 0;
}

void CKPTabManagerView::Serialize(CArchive& ar) {
  CViewCutPage::Serialize(ar);
  if (ar.IsStoring()) {
    ar << DWORD(m_dwStateFlags);
    ar << BYTE(m_pTabBar ? 1 : 0);
    if (m_pTabBar) ar << INT32(m_pTabBar->GetCurSel());
  } else {
    // A page saved by another page view has no container part: the defaults stay.
    DWORD dwFlags = m_dwStateFlags;
    BYTE byBar = 0;
    INT32 nSel = -1;
    try {
      ar >> dwFlags >> byBar;
      if (byBar) ar >> nSel;
    } catch (CArchiveException* e) {
      // Only the end of the file is taken as a missing container part; other archive errors go on
      // to the caller.
      if (e->m_cause != CArchiveException::endOfFile) throw;
      e->Delete();
      return;
    }
    m_dwStateFlags = dwFlags;
    // The saved index is used only if that tab exists now.
    if (m_pTabBar && nSel >= 0 && nSel < m_pTabBar->GetItemCount()) m_pTabBar->SetCurSel(nSel, TRUE);
  }
}
