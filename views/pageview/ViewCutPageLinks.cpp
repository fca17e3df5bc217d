// Link groups of a split page: the analysis units of a page follow the security that one of
// them moves to. Each unit carries a number (its link group); the page settings may name,
// under a unit's number, the units that follow it, else every unit of the page does.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "views/info/KPSplitViewBase.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/objects/KPBase.h"
#include "charts/panels/manager/CutRMainManager.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "frames/KPChildFrame.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pageview/ViewCutPage.h"

namespace {

constexpr WORD kNoLinkGroup = 0xFFFF;
constexpr DWORD kLinkStyleOwnDataBox = 2;
constexpr DWORD kLinkStyleOutOfGroups = 2048;  // also a unit's lock: a locked unit keeps its security
constexpr int kDispatchBatch = DISPATCH_AT_ONCE | DISPATCH_FLAG_VALUE_ONE | 1;

}  // namespace

CKPSplitViewBase* CViewCutPage::GetEnclosingSplitView() {
  for (CWnd* pWnd = this; pWnd && pWnd->GetSafeHwnd(); pWnd = pWnd->GetParent()) {
    if (auto* pSplit = DYNAMIC_DOWNCAST(CKPSplitViewBase, pWnd)) return pSplit;
    // A unit's content never lies beyond the splitter that holds the unit.
    if (DYNAMIC_DOWNCAST(CSplitterWnd, pWnd)) return nullptr;
  }
  return nullptr;
}

WORD CViewCutPage::GetLinkGroup() {
  CKPSplitViewBase* pSplit = GetEnclosingSplitView();
  return pSplit ? pSplit->GetUnitNumber() : kNoLinkGroup;
}

void CViewCutPage::SetLinkGroup(WORD wGroup) {
  if (CKPSplitViewBase* pSplit = GetEnclosingSplitView()) pSplit->SetUnitNumber(wGroup);
}

BOOL CViewCutPage::IsInLinkGroup(int nGroup) {
  CKPSplitViewBase* pSplit = GetEnclosingSplitView();
  return pSplit && pSplit->IsUnitNumber(nGroup);
}

BOOL CViewCutPage::IsGroupLinked() { return IsLocked() || TestStateFlags(kLinkStyleOwnDataBox); }

BOOL CViewCutPage::IsLeftOutOfGroups() {
  if (TestStateFlags(kLinkStyleOutOfGroups)) return TRUE;
  CKPSplitViewBase* pSplit = GetEnclosingSplitView();
  return pSplit && pSplit->TestStateFlags(kLinkStyleOutOfGroups);
}

int CViewCutPage::GetGroupMembers(CStringArray& members) {
  members.RemoveAll();
  CString strOwn;
  strOwn.Format("%i", int(GetLinkGroup()));
  CStringArray listed;
  if (CPageConfig* pConfig = GetPageConfig(); pConfig && GetPageFrame())
    pConfig->ReadPageList(strOwn, listed, GetPageFrame());
  auto add = [&members](CString strNumber) {
    strNumber.Trim();
    if (strNumber.IsEmpty()) return;
    for (INT_PTR i = 0; i < members.GetSize(); ++i)
      if (members[i] == strNumber) return;
    members.Add(strNumber);
  };
  for (INT_PTR i = 0; i < listed.GetSize(); ++i) add(listed[i]);
  if (!members.IsEmpty()) return int(members.GetSize());
  CPtrArray* pViews = GetFrameViewList();
  if (!pViews) return 0;
  for (INT_PTR i = 0; i < pViews->GetSize(); ++i) {
    auto* pView = static_cast<CViewCutPage*>(pViews->GetAt(i));
    // A unit cut in two shows nothing of its own: its units are the members.
    if (!IsLiveWnd(pView) || pView->IsLeftOutOfGroups() || pView->HasSplitter()) continue;
    const WORD wGroup = pView->GetLinkGroup();
    if (wGroup == kNoLinkGroup) continue;  // not in a unit: follows no group
    CString strNumber;
    strNumber.Format("%i", int(wGroup));
    add(strNumber);
  }
  return int(members.GetSize());
}

CViewCutPage* CViewCutPage::FindGroupView(LPCSTR pszNumber) {
  CPtrArray* pViews = GetFrameViewList();
  if (!pViews || !pszNumber || !*pszNumber) return nullptr;
  const int nGroup = atoi(pszNumber);
  for (INT_PTR i = 0; i < pViews->GetSize(); ++i) {
    auto* pView = static_cast<CViewCutPage*>(pViews->GetAt(i));
    if (IsLiveWnd(pView) && !pView->IsLeftOutOfGroups() && !pView->HasSplitter() && pView->IsInLinkGroup(nGroup))
      return pView;
  }
  return nullptr;
}

// The page view a member shows: the active tab of a unit, else the member itself.
static CViewCutPage* ShownPageOf(CViewCutPage* pMember) {
  if (auto* pTabs = DYNAMIC_DOWNCAST(CKPTabManagerView, pMember)) return pTabs->GetActiveCutPage();
  return pMember;
}

int CViewCutPage::BroadcastToGroup(int a, int b, int c) {
  CStringArray members;
  const int nCount = GetGroupMembers(members);
  for (INT_PTR i = 0; i < members.GetSize(); ++i)
    if (CViewCutPage* pMember = FindGroupView(members[i])) {
      CViewCutPage* pShown = ShownPageOf(pMember);
      if (IsLiveWnd(pShown)) pShown->OnBrokerDisplayCommand(a, b, c);
    }
  return nCount;
}

int CViewCutPage::OnBrokerDisplayCommand(int nCommand, int, int) {
  // The broker queues live in the right-hand column, whether the view follows another view or
  // shows the column beside its own chart.
  if (nCommand >= 29988 && nCommand <= 29990)
    if (CKPBase* pPanel = GetIntradayManager()) pPanel->OnCommand(WPARAM(nCommand), 0);
  return 1;
}

int CViewCutPage::BroadcastStockToGroup(int nCode, StockRecord* pRecord, int nSend) {
  if (!GetPageFrame()) return 0;
  // The members may replace the pages this record came from: they take the listed record,
  // else a copy.
  StockRecord record;
  if (pRecord) record = *pRecord;
  StockRecord* pShared = pRecord ? FindStockByCode(&pRecord->m_Key, FALSE) : nullptr;
  if (!pShared) pShared = &record;
  CStringArray members;
  const int nCount = GetGroupMembers(members);
  if (nCode != 13 && nCode != 34 && nCode != 41) {
    UpdatePageTitle(0);
    return nCount;
  }
  CPtrArray stocks;
  if (CPtrArray* pList = GetStockList(0)) stocks.Copy(*pList);
  const int nSequence = NextPacketSequence(1);
  CPtrArray packets, requestStocks;
  CWordArray lengths;
  auto collect = [&](CViewCutPage* pView) {
    SHORT nAdded = 0;
    const INT_PTR nBefore = packets.GetSize();
    pView->BuildRequest(&packets, nSequence, &nAdded, &lengths, &requestStocks, 0, 0);
    if (nAdded > 0) return;
    // A view that asks for nothing leaves nothing behind in the lists.
    for (INT_PTR i = packets.GetSize() - 1; i >= nBefore; --i) FreeRequestPacket(packets[i]);
    packets.SetSize(nBefore);
    if (lengths.GetSize() > nBefore) lengths.SetSize(nBefore);
  };
  CKPSplitViewBase* pOwnUnit = GetEnclosingSplitView();
  std::vector<CViewCutPage*> done;
  for (INT_PTR i = 0; i < members.GetSize(); ++i) {
    CViewCutPage* pMember = FindGroupView(members[i]);
    if (!pMember || std::find(done.begin(), done.end(), pMember) != done.end()) continue;
    done.push_back(pMember);
    // The view's own unit already shows the security (a unit with code linkage would swap it
    // for its linked security).
    const BOOL bOwn = pMember == this || (pOwnUnit && pMember == pOwnUnit);
    if (nCode != 41 && !bOwn && pRecord) pMember->ChangeStock(pShared, 0, 0, stocks.IsEmpty() ? nullptr : &stocks);
    CViewCutPage* pShown = ShownPageOf(pMember);
    if (!bOwn && pShown != this && IsLiveWnd(pShown) && pShown->GetParamSourceView() != this) collect(pShown);
  }
  if (nCode == 34 || nCode == 41) collect(this);
  if (!packets.IsEmpty()) {
    DispatchDataRequests(nSequence, &packets, &lengths, &requestStocks, nSend ? kDispatchBatch : DISPATCH_FLAG_VALUE_ONE);
  }
  UpdatePageTitle(0);
  return nCount;
}

// ---- The linked view ----

BOOL CViewCutPage::HasLinkPanel() { return dynamic_cast<CCutRMainManager*>(GetIntradayManager()) != nullptr; }

int CViewCutPage::GetLinkPanelMode() {
  auto* pPanel = dynamic_cast<CCutRMainManager*>(GetIntradayManager());
  return pPanel ? pPanel->GetMode() : -1;
}

StockRecord* CViewCutPage::GetLinkPanelStock() {
  auto* pPanel = dynamic_cast<CCutRMainManager*>(GetIntradayManager());
  return pPanel ? pPanel->GetStockRecord() : nullptr;
}

void CViewCutPage::ShowInLinkPanel(StockRecord* pRecord) {
  if (auto* pPanel = dynamic_cast<CCutRMainManager*>(GetIntradayManager()); pPanel && pRecord) pPanel->ChangeStock(pRecord);
}

void CViewCutPage::SetLinkPanelMode(int nMode) {
  if (auto* pPanel = dynamic_cast<CCutRMainManager*>(GetIntradayManager())) pPanel->SetMode(nMode);
}

int CViewCutPage::SyncLinkedView(int nPanelMode, StockRecord* pRecord, int nFlag, CWnd* pWindow) {
  CKPChildFrame* pFrame = GetPageFrame();
  if (pFrame && pWindow && pFrame->GetFocusView() != pWindow) {
    CWnd* pOld = pFrame->GetFocusView();
    pFrame->SetFocusView(pWindow);
    // Both views redraw their focus marks.
    if (auto* pOldView = dynamic_cast<CKPBaseView*>(pOld); pOldView && IsLiveWnd(pOld)) pOldView->RedrawObject(nullptr);
    if (auto* pNewView = dynamic_cast<CKPBaseView*>(pWindow); pNewView && IsLiveWnd(pWindow)) pNewView->RedrawObject(nullptr);
  }
  if (!m_pLinkedView) return 0;
  CViewCutPage* pTarget = GetTargetView();
  if (!IsLiveWnd(pTarget)) return 0;
  StockRecord* pStock = pRecord ? pRecord : GetCurrentStock();
  // The frame's data window follows the same security, unless it is one of the two views.
  CViewCutPage* pDataWindow = nullptr;
  void* pRegistered = nullptr;
  if (pFrame && pFrame->m_ChildWindows.Lookup(4096, pRegistered)) {
    auto* pWnd = static_cast<CWnd*>(pRegistered);
    auto* pView = IsLiveWnd(pWnd) ? DYNAMIC_DOWNCAST(CViewCutPage, pWnd) : nullptr;
    if (pView && pView != pTarget && pView != this) pDataWindow = pView;
  }
  auto differs = [](const StockRecord* a, const StockRecord* b) {
    return a && (!b || memcmp(&a->m_Key, &b->m_Key, sizeof(StockKey)) != 0);
  };
  if (pTarget->HasLinkPanel()) {
    StockRecord* pPanelStock = pTarget->GetLinkPanelStock();
    const WORD wGroup = pStock ? WORD(pStock->m_Key.m_wMarketType & 0xF000) : 0;
    const WORD wPanelGroup = pPanelStock ? WORD(pPanelStock->m_Key.m_wMarketType & 0xF000) : 0;
    const BOOL bChanged = wGroup != wPanelGroup || pTarget->GetLinkPanelMode() != nPanelMode;
    if (pDataWindow && pStock) pDataWindow->ChangeStock(pStock, 0, 0, nullptr);
    const BOOL bChartChanged = bChanged && pTarget->IsChartPage();
    if (bChartChanged) pTarget->SetLinkPanelMode(nPanelMode);
    pTarget->RequestPageData(0, 0, 0);
    if (!nFlag) {
      if (differs(pStock, pTarget->GetLinkPanelStock())) pTarget->ShowInLinkPanel(pStock);
      return 1;
    }
    return bChartChanged ? 1 : 0;
  }
  pTarget->OnInitialUpdate();
  if (pStock && pTarget->GetPageParams()) {
    PageParams params = *pTarget->GetPageParams();
    params.stock = pStock->m_Key;
    pTarget->SetPageParams(&params);
    pTarget->ApplyPageParams();
  }
  if (pDataWindow && pStock) pDataWindow->ChangeStock(pStock, 0, 0, nullptr);
  pTarget->RequestPageData(0, 0, 0);
  if (pTarget->HasLinkPanel()) {
    if (differs(pStock, pTarget->GetLinkPanelStock())) pTarget->ShowInLinkPanel(pStock);
    // The modes of the panel's own pages are not switched to from outside.
    pTarget->SetLinkPanelMode(nPanelMode == 4 || nPanelMode == 5 ? -1 : nPanelMode);
  }
  return 0;
}

CKPBase* CViewCutPage::FindFigure(int nId) {
  CViewCutPage* pTarget = GetTargetView();
  CKPBase* pManagerObject = nullptr;
  if (pTarget && pTarget != this) {
    if (!IsLiveWnd(pTarget)) return nullptr;
    pManagerObject = pTarget->GetIntradayManager();
  } else if (IsAuxiliaryView()) {
    // The intraday chart of an auxiliary view is its K-line page's own.
    if (nId == 40003 && m_pCurrentPage && (IsPageKind(4) || IsPageKind(5))) return m_pCurrentPage;
    pManagerObject = GetIntradayManager();
  } else {
    return nullptr;
  }
  auto* pManager = dynamic_cast<CCutRMainManager*>(pManagerObject);
  if (!pManager || (nId != 40004 && nId != 40008 && nId != 40041)) return nullptr;
  return pManager->GetBottomFigure(nId);
}
