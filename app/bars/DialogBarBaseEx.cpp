/*
 * Hosts a tabbed split view inside a docked bar and fills it with info pages. On creation the bar
 * makes the view, binds the active frame's page, then adds two fixed pages and those listed in the
 * ini file. An InfoTabDesc describes each tab, and OpenViewFromBlock turns its block into page
 * parameters. Tab notices reach the view, which switches pages or opens a menu, while the bar
 * passes messages, queries and securities down to it. The view can vanish with its window, so the
 * forwarding methods test both m_pView and its window handle.
 */
#include "app/bars/DialogBarBaseEx.h"

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "app/views/KPBaseView.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/KPChildFrame.h"
#include "views/info/ViewInfo.h"
#include "views/info/KPIEView.h"
#include "reports/tables/QevCoolTab.h"

namespace {
// The info page type and the pages of the two fixed tabs and of the user's tabs.
constexpr LONG kInfoTabPageType = 80;
constexpr LONG kMinesPage = INFOPAGE_F10_LIST;  // "信息地雷"
constexpr LONG kCategoryPage = INFOPAGE_F10;    // "分类资料"
constexpr LONG kUserPage = INFOPAGE_BROWSER;
constexpr int kMinesCommand = 29875;
// The public info-browsing font.
constexpr short kInfoTabFont = 2009;
// The fixed tabs: the menu of all tabs, and the bar's own menu.
constexpr int kAllTabsKey = 0x1000;
constexpr int kBarMenuKey = 0x4000;

// The block's rectangle carries no geometry here: left holds the page type and top the page id, as
// OpenViewFromBlock reads them back. With a null pStock the security stays as Clear left it.
InfoTabDesc MakeInfoTab(LPCSTR pszTitle, LONG nPage, int nCommand, const StockRecord* pStock) {
  InfoTabDesc desc;
  desc.strTitle = pszTitle;
  desc.block.Clear();
  desc.block.rect.left = kInfoTabPageType;
  desc.block.rect.top = nPage;
  if (pStock) desc.block.stock = pStock->m_Key;
  desc.nCommand = nCommand;
  desc.pClass = RUNTIME_CLASS(CViewInfo);
  return desc;
}
}  // namespace

void OpenViewFromBlock(CViewCutPage* pView, const KestromWindowInfo& block) {
  if (!pView) return;
  PageParams params;
  params.Clear();
  params.type = int(block.rect.left);
  params.selector = int(block.rect.top);
  params.stock = block.stock;
  pView->SetPageParams(&params);
}

// ---- CQevSplitViewInfo ----

IMPLEMENT_DYNCREATE(CQevSplitViewInfo, CKPSplitViewBase)

BEGIN_MESSAGE_MAP(CQevSplitViewInfo, CKPSplitViewBase)
  ON_REGISTERED_MESSAGE(g_nMsgTabChangeActive, OnTabNotify)
END_MESSAGE_MAP()

int CQevSplitViewInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The tab bar is made here, with the bars' style and the two fixed tabs, so that the base
  // does not make its own.
  if (!m_pTabBar) {
    m_pTabBar = new CQevCoolTab(0x80000);
    if (m_pTabBar->Create(nullptr, "", WS_CHILD | WS_VISIBLE | COOLTAB_STYLE_BOTTOM, CRect(0, 0, 0, 0), this, 0)) {
      // The two keys go in as one combined value, while OnTabNotify compares each tab's key with
      // one of them at a time.
      m_pTabBar->AddMarketTabs(kAllTabsKey | kBarMenuKey);
    } else {
      delete m_pTabBar;
      // The null pointer matters beyond this point, since OnTabNotify and OnTabIndex test it
      // before using the tab bar.
      m_pTabBar = nullptr;
    }
  }
  return CKPSplitViewBase::OnCreate(lpCreateStruct);
}

CDlgToolBarBase* CQevSplitViewInfo::GetOwnerBar() const { return DYNAMIC_DOWNCAST(CDlgToolBarBase, GetParent()); }

CWnd* CQevSplitViewInfo::AddInfoTab(const InfoTabDesc& desc, BOOL bActivate) {
  CWnd* pView = CreateTabView(desc.pClass);
  if (!pView) return nullptr;
  AddTab(desc.strTitle, pView, -1, bActivate, UINT(desc.nCommand));
  // The address is stored before the block opens the page, so it is already in place when
  // SetPageParams and RefreshData run.
  if (auto* pInfo = DYNAMIC_DOWNCAST(CViewInfo, pView); pInfo && !desc.strParam.IsEmpty())
    pInfo->m_strHomeAddress = desc.strParam;
  if (auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pView)) {
    OpenViewFromBlock(pPage, desc.block);
    pPage->RefreshData();
  }
  return pView;
}

LRESULT CQevSplitViewInfo::OnTabNotify(WPARAM wParam, LPARAM lParam) {
  const auto* pNotice = reinterpret_cast<const CoolTabNotice*>(lParam);
  // A notification without a notice counts as a plain click.
  const int nCode = pNotice ? pNotice->code : COOLTAB_CLICK;
  if (nCode == COOLTAB_HOVER) return 0;
  if (nCode == COOLTAB_FIXED_CLICK || nCode == COOLTAB_FIXED_RCLICK) {
    // For the fixed tabs wParam is a pointer to the tab's record; for the other codes handled
    // below it is the tab's index.
    const auto* pTab = reinterpret_cast<const CoolTabRecord*>(wParam);
    if (!pTab || !m_pTabBar) return 0;
    if (pTab->key == kBarMenuKey) {
      if (CDlgToolBarBase* pBar = GetOwnerBar()) pBar->ShowBarMenu(0, 0);
    } else if (pTab->key == kAllTabsKey) {
      // The menu's result goes through OnTabIndex, whose range check drops a negative index.
      OnTabIndex(m_pTabBar->TrackTabMenu(0, m_pTabBar->GetItemCount()), COOLTAB_CLICK);
    }
    return 0;
  }
  OnTabIndex(int(wParam), nCode);
  return 0;
}

void CQevSplitViewInfo::OnTabIndex(int nIndex, int nCode) {
  if (!m_pTabBar || nIndex < 0 || nIndex >= m_pTabBar->GetItemCount()) return;
  auto* pTabWnd = reinterpret_cast<CWnd*>(m_pTabBar->GetItemData(nIndex));
  // Only the views this container made are its tabs' windows.
  int nOwn = 0;
  while (nOwn < GetTabCount() && GetTabView(nOwn) != pTabWnd) ++nOwn;
  // The item data is compared as a bare pointer first and used as a window only after it matched
  // one of this container's views.
  if (nOwn == GetTabCount()) return;
  // A double click does not switch the tab, but the steps below still run for it.
  if (pTabWnd->IsKindOf(RUNTIME_CLASS(CView)) && nCode != COOLTAB_DBLCLK) {
    m_pTabBar->SetCurSel(nIndex, TRUE);
    ActivateTabView(pTabWnd);
  }
  // The page the tab shows follows the bound page's security again.
  if (auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, GetActiveView()); pPage && GetActiveChildFrame())
    if (StockRecord* pStock = pPage->GetCurrentStock())
      pPage->ChangeStock(pStock, 0x10001, m_pBoundPage ? m_pBoundPage->GetLinkGroup() : 0, nullptr);
  // A shortened title shows its page's whole text in a tip.
  const CString strText = m_pTabBar->GetItemText(nIndex);
  const int nDots = strText.Find("...");
  // Text must follow the dots: "ab...c" has them at 2 and 2 + 3 is less than 6, so the tip shows;
  // "abc..." gives 3 + 3 = 6 and shows none.
  if (nDots >= 0 && nDots + 3 < strText.GetLength())
    if (auto* pBrowser = DYNAMIC_DOWNCAST(CKPIEView, pTabWnd)) {
      CPoint pt;
      ::GetCursorPos(&pt);
      ShowTipDialog(pt.x, pt.y, strText, pBrowser->GetTitle(), 0, FALSE);
    }
}

// ---- CDialogBarBaseEx ----

IMPLEMENT_DYNAMIC(CDialogBarBaseEx, CDlgToolBarBase)

BEGIN_MESSAGE_MAP(CDialogBarBaseEx, CDlgToolBarBase)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
END_MESSAGE_MAP()

int CDialogBarBaseEx::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDlgToolBarBase::OnCreate(lpCreateStruct) == -1) return -1;
  auto* pView = new CQevSplitViewInfo;
  CRect rc;
  GetEdgeRect(rc, 4, 2);
  if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, AFX_IDW_PANE_FIRST, nullptr)) {
    // A view whose window failed is deleted by its window's end; the bar stays empty.
    WriteQuelboError("DialogBarBaseEx", __LINE__, "\xB3\xF6\xB4\xED\xC1\xCB");  // 出错了
    // Returning 0 keeps the bar itself alive; -1 would make its creation fail. m_pView is still
    // null, so the other methods do nothing with a view.
    return 0;
  }
  m_pView = pView;
  // The bar creates this view itself, without a creation context, so it also calls the initial
  // update, before the first tab is added.
  pView->OnInitialUpdate();
  // Without an active frame or a page the security stays null, and the tabs are still made.
  StockRecord* pStock = nullptr;
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) {
    CViewCutPage* pPage = pFrame->GetCurrentCutPage();
    pView->BindPage(pPage);
    if (pPage) pStock = pPage->GetCurrentStock();
  }
  pView->AddInfoTab(MakeInfoTab("\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7", kMinesPage, kMinesCommand, pStock), TRUE);  // 信息地雷
  pView->AddInfoTab(MakeInfoTab("\xB7\xD6\xC0\xE0\xD7\xCA\xC1\xCF", kCategoryPage, -1, pStock), FALSE);  // 分类资料
  // The user's pages: "title;3[;address]" under any key.
  CStringArray values;
  if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pszProfileName)
    ReadIniSectionValues("InfoTabPage", values, pApp->m_pszProfileName);
  for (INT_PTR i = 0; i < values.GetSize(); ++i) {
    CStringArray parts;
    SplitString(values[i], ";", parts);
    // "News;3;addr" gives three parts and opens with the address, "News;3" opens without one, and
    // "News;2" or a lone title is skipped. Text that is no number reads as 0 and is skipped too.
    if (parts.GetSize() < 2 || atoi(parts[1]) != 3) continue;
    InfoTabDesc desc = MakeInfoTab(parts[0], kUserPage, -1, pStock);
    if (parts.GetSize() > 2) desc.strParam = parts[2];
    pView->AddInfoTab(desc, FALSE);
  }
  if (pView->GetTabCount() > 0) pView->ActivateTab(0);
  ApplyDisplaySettings(0, 0);
  return 0;
}

BOOL CDialogBarBaseEx::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, RGB(0xC0, 0xC0, 0xC0));
  CPublicData* pData = GetPublicData();
  const COLORREF crLine = pData ? pData->GetColorOf(17, 0x000080) : 0x000080;
  CBrush brush(crLine);
  pDC->FrameRect(&rc, &brush);
  return TRUE;
}

LRESULT CDialogBarBaseEx::OnCommData(WPARAM wParam, LPARAM lParam) {
  // 0 is also the answer while there is no live view.
  if (!m_pView || !::IsWindow(m_pView->GetSafeHwnd())) return 0;
  return m_pView->SendMessage(g_nMsgCommData, wParam, lParam);
}

void CDialogBarBaseEx::LayoutChildren() {
  if (!m_pView || !::IsWindow(m_pView->GetSafeHwnd())) return;
  CRect rc;
  // Mode 2 with width 4 takes 5 off the edge facing the page, the width of the base's sizing
  // strip. A bar docked left and 200 wide gives the view 0 to 195, leaving the strip to the mouse.
  GetEdgeRect(rc, 4, 2);
  m_pView->MoveWindow(&rc);
}

void CDialogBarBaseEx::DestroyChildren() {
  if (m_pView && ::IsWindow(m_pView->GetSafeHwnd())) m_pView->DestroyWindow();  // the view deletes itself
  // The base calls this again from OnDestroy, so the cleared pointer makes the second call
  // harmless.
  m_pView = nullptr;
}

BOOL CDialogBarBaseEx::ApplyDisplaySettings(int, int) {
  // The view keeps its font when the public data or the font entry is absent; the layout runs in
  // either case.
  if (CPublicData* pData = GetPublicData(); pData && m_pView && ::IsWindow(m_pView->GetSafeHwnd()))
    if (FontItem* pFont = pData->FindListEntry(kInfoTabFont); pFont && pFont->font) m_pView->SetFont(pFont->font, FALSE);
  LayoutChildren();
  return TRUE;
}

int CDialogBarBaseEx::QueryHostedView(UINT nCode, WPARAM wParam, LPARAM lParam, int, int, int, WORD* pOut) {
  if (!m_pView || !::IsWindow(m_pView->GetSafeHwnd())) {
    if (pOut) *pOut = 0;
    return 0;
  }
  const LRESULT lResult = m_pView->ViewHook(ViewHookId(nCode), wParam, lParam);
  // The out-value takes only the low 16 bits: a result of 0x12345 stores 0x2345, while the return
  // value keeps it whole.
  if (pOut) *pOut = WORD(lResult);
  return int(lResult);
}

void CDialogBarBaseEx::SetViewSecurity(DWORD dwValue, StockRecord* pRecord) {
  if (m_pView && ::IsWindow(m_pView->GetSafeHwnd())) m_pView->ChangeStock(pRecord, dwValue, 0, nullptr);
}
