/*
 * Keeps the state behind a view that hosts chart pages: which page is current, which pages are
 * owned or borrowed from another view, the history to go back through, and the stock list to step
 * along. Refreshing and security lookup ask the current page first and otherwise fall back to the
 * shown table or, for the security, to the stored page parameters. The window operations do
 * nothing here, so a derived view has to override them before coordinates, menus or redraws have
 * any effect. Ownership runs through the whole class: history entries carry a flag for their page,
 * and shared pages are never deleted here.
 */
#include "platform/platform.h"
#include "chartlib/views/ViewObject.h"

#include <cstring>

#include "chartlib/views/KeySwallow.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/info/InfoRequest.h"
#include "platform/afx/wnd/DC.h"
#include "core/tables/KLineRecord.h"
#include "platform/base/GlobalMemory.h"
#include "platform/sys/files/Archive.h"

// A virtual call made during construction runs this class's ResetMembers, so a derived override
// has to be called by the derived constructor itself.
CViewObject::CViewObject() : m_pHost(this) { ResetMembers(); }

CViewObject::~CViewObject() {
  CViewObject::ReleasePages();
  m_ObjectList.RemoveAll();
  m_SecondList.RemoveAll();
}

void CViewObject::DPtoLP(LPPOINT) {}
void CViewObject::DPtoLP(LPRECT) {}
void CViewObject::LPtoDP(LPPOINT) {}
void CViewObject::LPtoDP(LPRECT) {}

void CViewObject::SetPageParams(const PageParams* pParams) {
  if (pParams) m_PageParams = *pParams;
}

PageParams* CViewObject::GetPageParams() { return &m_PageParams; }
BOOL CViewObject::GetClientArea(LPRECT) { return 0; }
void CViewObject::TrackContextMenu(POINT) {}
void CViewObject::RedrawObject(CKPBase*) {}

int CViewObject::AddObject(CKPBase* pObject) {
  const int nValue = GetHostValue();
  if (!pObject) return nValue;
  // The Find keeps an object to one node, which RemoveObject relies on as it takes out a single
  // node. Adding a listed object again still refreshes its host value.
  if (!m_ObjectList.Find(pObject)) m_ObjectList.AddTail(pObject);
  pObject->SetHostValue(nValue);
  return nValue;
}

void CViewObject::RemoveObject(CKPBase* pObject) {
  // Only the list node goes; the object itself is not deleted, so a caller that owns it, such as
  // GoBack, deletes it afterwards.
  if (POSITION pos = m_ObjectList.Find(pObject)) m_ObjectList.RemoveAt(pos);
}

void CViewObject::RemoveAllObjects() {
  m_ObjectList.RemoveAll();
  m_SecondList.RemoveAll();
}

CPtrList* CViewObject::GetObjectList() { return &m_ObjectList; }
BOOL CViewObject::IsSplitPane() { return 0; }
BOOL CViewObject::IsInSplitView() { return 0; }
int CViewObject::GetHostValue() { return 0; }
HWND CViewObject::GetSafeHwnd() { return nullptr; }
CWnd* CViewObject::GetWindow() { return nullptr; }
UINT CViewObject::TrackPopupMenu(CWnd*, POINT, CMenu*, CWnd*) { return 0; }
UINT CViewObject::TrackObjectMenu(int, CKPBase*, UINT, CMenu* pMenu, POINT point) {
  return pMenu ? TrackPopupMenu(GetWindow(), point, pMenu, nullptr) : 0;
}
CWnd* CViewObject::GetDataTipOwner() { return nullptr; }

StockRecord* CViewObject::FindCurrentStock() {
  // With a current page the table is not consulted: a page without a record goes straight on to
  // the key in the page parameters. The table counts only when there is no current page and the
  // page kind is 1 or 2, and its answer is then final, even when null.
  if (m_pCurrentPage) {
    if (StockRecord* pRecord = m_pCurrentPage->GetStockRecord()) return pRecord;
  } else if ((m_nPageKind == 1 || m_nPageKind == 2) && IsTableShown()) {
    return GetTableStock();
  }
  return FindStockOrDefault(&m_PageParams.stock);
}

StockRecord* CViewObject::GetCurrentStock() { return FindCurrentStock(); }
CKPBase* CViewObject::GetCurrentPage() { return m_pCurrentPage; }
BOOL CViewObject::TestHostStyle(DWORD) { return 0; }
BOOL CViewObject::TestHostStyleEx(DWORD) { return 0; }
BOOL CViewObject::IsLocked() { return TestHostStyle(2) || TestHostStyleEx(0x1000000); }
int CViewObject::ShowSettings() { return 0; }

DWORD CViewObject::TestStateFlags(DWORD dwFlags) { return m_dwStateFlags & dwFlags; }

void CViewObject::SetStateFlags(DWORD dwFlags, BOOL bRedraw) {
  m_dwStateFlags |= dwFlags;
  if (bRedraw) RedrawObject(nullptr);
}

void CViewObject::ClearStateFlags(DWORD dwFlags, BOOL bRedraw) {
  // Other bits stay as they are: from the initial 0x30, clearing 0x10 leaves 0x20.
  m_dwStateFlags &= ~dwFlags;
  if (bRedraw) RedrawObject(nullptr);
}

void CViewObject::SetViewRect(const RECT* pRect) {
  // An unchanged rectangle returns early, so repeated layout calls with the same size cause no
  // repaint.
  if (!pRect || ::EqualRect(pRect, &m_rcView)) return;
  m_rcView = *pRect;
  RedrawObject(nullptr);
}

int CViewObject::NotifyObjects(const StockRecord* pRecord) {
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;) {
    auto* pObject = static_cast<CKPBase*>(m_ObjectList.GetNext(pos));
    if (pObject) pObject->CopyStockRecord(pRecord);
  }
  return 1;
}

int CViewObject::OnViewCommand(UINT, LPARAM) { return 0; }

void CViewObject::RefreshData() {
  if (m_pCurrentPage)
    m_pCurrentPage->Refresh();
  else if (IsTableShown())
    RequestTableData();
}

void CViewObject::FreeDataBuffer() { FreeKLineCopy(); }

void CViewObject::FreeKLineCopy() {
  if (m_hKLineCopy) ::GlobalFree(m_hKLineCopy);
  // Clearing the handle lets SetKLineCopy, FreeDataBuffer and ReleasePages each call this without
  // freeing the block twice.
  m_hKLineCopy = nullptr;
}

void CViewObject::SerializeViewObject(CArchive& ar) { SaveState(ar); }
void CViewObject::BeforeRefresh(int, int, int, int, int) {}
void CViewObject::AfterRefresh() {}

BOOL CViewObject::LogicalRectToScreen(LPRECT pRect) {
  HWND hWnd = GetSafeHwnd();
  if (!pRect || !hWnd) return FALSE;
  // ClientToScreen expects client pixels, so the logical units are converted first. It also takes
  // one point at a time, hence the two corners.
  LPtoDP(pRect);
  POINT corners[2] = {{pRect->left, pRect->top}, {pRect->right, pRect->bottom}};
  ::ClientToScreen(hWnd, &corners[0]);
  ::ClientToScreen(hWnd, &corners[1]);
  ::SetRect(pRect, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  return TRUE;
}

// ---- Pages the view keeps ----

void CViewObject::ReleasePages() {
  for (INT_PTR i = 0; i < m_History.GetSize(); ++i) {
    auto* pEntry = static_cast<PageHistoryEntry*>(m_History.GetAt(i));
    // A page that also sits in m_OwnPages must have an entry with ownsPage FALSE, because the next
    // loop deletes those pages too.
    if (pEntry->ownsPage) delete pEntry->page;
    delete pEntry;
  }
  m_History.RemoveAll();
  for (CKPBase*& pPage : m_OwnPages) {
    delete pPage;
    pPage = nullptr;
  }
  for (int i = 0; i < VIEWPAGE_SINGLE_COUNT; ++i)
    if (i != VIEWPAGE_RBASIC_INFO) delete m_SinglePages[i];
  FreeKLineCopy();
  delete m_pStockList;
  // The objects shown belonged to the released pages.
  m_ObjectList.RemoveAll();
  m_SecondList.RemoveAll();
  // Has to come last, since it overwrites the pointers that the steps above still need for
  // deleting.
  ResetMembers();
}

// Sets owning pointers to null without freeing them, so a view that holds pages must go through
// ReleasePages instead. The page parameters, the history array and the object lists are left
// alone.
void CViewObject::ResetMembers() {
  m_dwStateFlags = 0x30;
  m_nPageMode = 0;
  m_nPageKind = 0;
  m_pCurrentPage = nullptr;
  for (int i = 0; i < VIEWPAGE_PAIR_COUNT; ++i) m_OwnPages[i] = m_SharedPages[i] = nullptr;
  for (CKPBase*& pPage : m_SinglePages) pPage = nullptr;
  m_pSharedHistory = nullptr;
  m_hKLineCopy = m_hSharedKLineCopy = nullptr;
  m_pStockList = nullptr;
  m_nStockIndex = -1;
  m_nViewKind = 1;
  ::SetRectEmpty(&m_rcView);
  // After ReleasePages the provider has to be set again; without it OpenIndexPage does nothing and
  // SetStockList cannot fill the list by itself.
  m_pDataProvider = nullptr;
  m_bEnabled = 1;
}

int CViewObject::SharePages(CViewObject* pOther) {
  if (!pOther) return 0;
  for (int i = 0; i < VIEWPAGE_PAIR_COUNT; ++i) {
    // The other view's own page replaces a share already held, while a page it merely borrows
    // fills an empty slot only. Borrowed pages therefore pass along: if B shares A's page and C
    // then shares from B, C gets A's page.
    if (pOther->m_OwnPages[i]) m_SharedPages[i] = pOther->m_OwnPages[i];
    if (!m_SharedPages[i]) m_SharedPages[i] = pOther->m_SharedPages[i];
  }
  // The history and the K-line handle stay the other view's property, so that view has to outlive
  // their use here. The handle is copied by value; call this again after the other view has stored
  // a new copy.
  m_pSharedHistory = &pOther->m_History;
  m_hSharedKLineCopy = pOther->m_hKLineCopy;
  return 1;
}

CKPBase* CViewObject::GetTechAnalysisPage() {
  const int nKind = GetPageKind(nullptr);
  // Kinds 4 and 5 are the two that IsCurrentPageObject matches with the same page slot; the view's
  // own page wins over the shared one.
  if (nKind != 4 && nKind != 5) return nullptr;
  CKPBase* pOwn = m_OwnPages[VIEWPAGE_TECH_ANALYSIS];
  return pOwn ? pOwn : m_SharedPages[VIEWPAGE_TECH_ANALYSIS];
}

BOOL CViewObject::IsCurrentPageObject(CKPBase* pObject) {
  // The comparison is with the view's own pages only, so a borrowed page does not match. A slot
  // not yet filled matches null.
  switch (GetPageKind(nullptr)) {
    case 3: return pObject == m_OwnPages[VIEWPAGE_STOCK_TREND];
    case 4:
    case 5: return pObject == m_OwnPages[VIEWPAGE_TECH_ANALYSIS];
    case 6:
    case 9: return pObject == m_OwnPages[VIEWPAGE_INDEX_TREND];
    case 7: return pObject == m_OwnPages[VIEWPAGE_INDEX_ADLBBI];
    default: return pObject == nullptr;
  }
}

BOOL CViewObject::IsOneOf(CKPBase* pFirst, CKPBase* pSecond, CKPBase* pPage) {
  if (!pPage) pPage = m_pCurrentPage;
  return pPage == pFirst || pPage == pSecond;
}

BOOL CViewObject::SetKLineCopy(const KLineRecord* pRecords, int nCount) {
  // The old copy goes first, so FALSE means that no copy is left, and pRecords must not point into
  // the previous block.
  FreeKLineCopy();
  if (!pRecords || nCount <= 0) return FALSE;
  const SIZE_T nBytes = (SIZE_T)nCount * sizeof(KLineRecord);
  m_hKLineCopy = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
  void* p = m_hKLineCopy ? ::GlobalLock(m_hKLineCopy) : nullptr;
  // A null pointer covers both a failed allocation and a failed lock; only the second leaves a
  // handle to free.
  if (!p) {
    if (m_hKLineCopy) ::GlobalFree(m_hKLineCopy);
    m_hKLineCopy = nullptr;
    return FALSE;
  }
  std::memcpy(p, pRecords, nBytes);
  ::GlobalUnlock(m_hKLineCopy);
  return TRUE;
}

// ---- Periods ----

int CViewObject::SetPeriod(int nPeriod) {
  const DWORD dwOld = (DWORD)m_PageParams.selector;
  // The new upper word is 1 for a locked view, else the old top byte plus 3. For an unlocked view
  // with the selector 0x02000506, SetPeriod(7) stores 0x00050007 and answers 5, the second byte of
  // the old value.
  const DWORD dwHigh = IsLocked() ? 1 : ((dwOld >> 24) & 0xFF) + 3;
  m_PageParams.selector = (int)((dwHigh << 16) | (WORD)nPeriod);
  return (int)((dwOld >> 8) & 0xFF);
}

int CViewObject::GetPeriod() { return m_PageParams.selector & 0xFF; }

int CViewObject::NextPeriod(int nPeriod) {
  if (nPeriod == -1) nPeriod = GetPeriod();
  // Period 10 lies outside the ring, so stepping from it lands on 6 and further steps do not lead
  // back to it.
  if (nPeriod < 1 || nPeriod > 9) return 6;
  return nPeriod == 9 ? 1 : nPeriod + 1;
}

int CViewObject::PrevPeriod(int nPeriod) {
  if (nPeriod == -1) nPeriod = GetPeriod();
  if (nPeriod < 1 || nPeriod > 9) return 6;
  return nPeriod == 1 ? 9 : nPeriod - 1;
}

// ---- Securities ----

StockKey* CViewObject::GetCurrentKey() {
  // The answer points into the history entry of the current page when there is one, possibly in
  // the shared history, so writing through it changes the parameters that entry is reopened with.
  // It becomes invalid once the entry is deleted. Otherwise the key in the page parameters is
  // brought up to date and answered.
  if (m_pCurrentPage) {
    if (PageHistoryEntry* pEntry = FindHistoryEntry(&m_History, m_pCurrentPage->GetId(), nullptr))
      return &pEntry->params.stock;
  }
  if (const StockRecord* pRecord = GetCurrentStock()) m_PageParams.stock = pRecord->m_Key;
  return &m_PageParams.stock;
}

CPtrArray* CViewObject::GetStockList(int nIndex) {
  if (!m_pStockList) m_pStockList = new CPtrArray;
  if (nIndex == -1) m_pStockList->RemoveAll();
  return m_pStockList;
}

int CViewObject::SetStockList(CPtrArray* pStocks, const PageParams* pParams) {
  // The list is emptied before pStocks is read, so the view's own list must not be passed in.
  CPtrArray* pList = GetStockList(-1);
  if (pStocks) {
    pList->Copy(*pStocks);
  } else if (m_pDataProvider) {
    int nCount = 0, nCurrent = -1;
    m_pDataProvider->GetStockSet(pParams ? pParams : &m_PageParams, &nCount, pList, &nCurrent);
  }
  // Stays -1 when the current security is not found, which makes NextStock step through the data
  // provider instead of this list.
  m_nStockIndex = -1;
  const StockRecord* pCurrent = GetCurrentStock();
  if (pCurrent) {
    const CString strCode = pCurrent->GetCode();
    for (INT_PTR i = 0; i < pList->GetSize(); ++i) {
      auto* pRecord = static_cast<StockRecord*>(pList->GetAt(i));
      if (pRecord && pRecord->GetCode().CompareNoCase(strCode) == 0) {
        m_nStockIndex = (SHORT)i;
        break;
      }
    }
  }
  return m_nStockIndex;
}

StockRecord* CViewObject::NextStock(const StockRecord* pFrom, BOOL bForward) {
  if (m_pStockList && m_pStockList->GetSize() > 0 && m_nStockIndex >= 0) {
    const int nCount = (int)m_pStockList->GetSize();
    // In a list of three, forward from index 2 gives 3 and wraps to 0; backward from 0 gives -1
    // and wraps to 2. The new index is stored, so repeated calls walk on, and pFrom plays no part
    // on this path.
    int nIndex = m_nStockIndex + (bForward ? 1 : -1);
    if (nIndex >= nCount) nIndex = 0;
    if (nIndex < 0) nIndex = nCount - 1;
    m_nStockIndex = (SHORT)nIndex;
    return static_cast<StockRecord*>(m_pStockList->GetAt(nIndex));
  }
  // Without a usable list position the provider looks for the neighbour by code and market type,
  // which needs pFrom.
  if (!m_pDataProvider || !pFrom) return nullptr;
  return bForward ? m_pDataProvider->NextStock(pFrom->GetCode(), pFrom->m_Key.m_wMarketType, 1)
                  : m_pDataProvider->PrevStock(pFrom->GetCode(), pFrom->m_Key.m_wMarketType, 1);
}

void CViewObject::SetCurrentStock(const StockRecord* pRecord) {
  if (!pRecord) return;
  // Page and parameters are both updated, so that FindCurrentStock finds the same security after
  // the page is gone.
  if (m_pCurrentPage) m_pCurrentPage->CopyStockRecord(pRecord);
  m_PageParams.stock = pRecord->m_Key;
}

int CViewObject::GetSelectedStocks(CPtrArray* pStocks) {
  if (!pStocks) return 0;
  // Adds to what the array already holds and answers its full size: an array of two comes back as
  // 3.
  pStocks->Add(GetCurrentStock());
  return (int)pStocks->GetSize();
}

// ---- Page kinds ----

int CViewObject::GetPageKind(const PageParams* pParams) {
  if (!pParams) return m_nPageKind;
  return GetModeOfPage(pParams->type);
}

int CViewObject::GetModeOfPage(int t) {
  // The right-hand panel's modes are the kinds of the page types: 3, 4, 15 and 17 the
  // lower pane of a security, 5 the index trend, 6 the index detail, 7 and 9 the linked
  // index detail.
  switch (t) {
    // The numbers agree with the stored page kinds tested elsewhere: type 105 gives 4, a kind for
    // which GetTechAnalysisPage answers, and type 96 gives 3, which IsCurrentPageObject ties to
    // the stock trend page.
    case 16: case 17: case 19: case 20: case 25: case 26: case 28: case 29: return 6;
    case 18: case 27: return 9;
    case 21: case 22: case 23: case 30: case 31: case 32: return 7;
    case 36: return 5;
    case 96: case 113: case 115: return 3;
    case 105: return 4;
    case 114: return 15;
    case 116: return 17;
    default: return 0;
  }
}

BOOL CViewObject::AcceptsPageType(int nType) {
  if (nType >= 130 && nType <= 153) return FALSE;
  return nType == 36 || nType == 105;
}

// ---- History ----

PageHistoryEntry* CViewObject::AddHistoryEntry(CKPBase* pPage, const PageParams& params, BOOL bOwnsPage) {
  // The array holds plain pointers, so the entry lives until ReleasePages, or until whoever takes
  // it out with TakeHistoryEntry deletes it.
  auto* pEntry = new PageHistoryEntry;
  pEntry->page = pPage;
  pEntry->params = params;
  pEntry->ownsPage = bOwnsPage;
  m_History.Add(pEntry);
  return pEntry;
}

PageHistoryEntry* CViewObject::FindHistoryEntry(CPtrArray* pHistory, DWORD dwId, const PageParams* pParams) {
  for (CPtrArray* pArray : {pHistory, m_pSharedHistory}) {
    for (INT_PTR i = 0; pArray && i < pArray->GetSize(); ++i) {
      auto* pEntry = static_cast<PageHistoryEntry*>(pArray->GetAt(i));
      // Both tests run on each entry in turn, so an earlier entry with equal parameters is
      // answered before a later one with the wanted id. The parameters are compared byte for byte,
      // any padding included.
      if ((pEntry->page && pEntry->page->GetId() == dwId) ||
          (pParams && std::memcmp(&pEntry->params, pParams, sizeof(PageParams)) == 0))
        return pEntry;
    }
    // Avoids a second search when the caller passed the shared history itself.
    if (pArray == m_pSharedHistory) break;
  }
  return nullptr;
}

PageHistoryEntry* CViewObject::TakeHistoryEntry(CPtrArray* pHistory, DWORD dwId, int nMode,
                                                PageHistoryEntry** ppTaken) {
  if (ppTaken) *ppTaken = nullptr;
  for (CPtrArray* pArray : {pHistory, m_pSharedHistory}) {
    for (INT_PTR i = 0; pArray && i < pArray->GetSize(); ++i) {
      auto* pEntry = static_cast<PageHistoryEntry*>(pArray->GetAt(i));
      if (!pEntry->page || pEntry->page->GetId() != dwId) continue;
      // With entries A, B, C, taking B answers C for HISTORY_NEXT and A for HISTORY_PREVIOUS.
      // Taking A with HISTORY_PREVIOUS gives index -1, so null is returned before anything is
      // removed.
      const INT_PTR nAnswer = nMode == HISTORY_NEXT ? i + 1 : nMode == HISTORY_PREVIOUS ? i - 1 : i;
      if (nAnswer < 0 || nAnswer >= pArray->GetSize()) return nullptr;
      // Fetched before RemoveAt, which shifts the later indexes. For HISTORY_SELF this is the
      // taken entry itself, so a caller must not delete both. The taken entry then belongs to the
      // caller.
      auto* pResult = static_cast<PageHistoryEntry*>(pArray->GetAt(nAnswer));
      pArray->RemoveAt(i);
      if (ppTaken) *ppTaken = pEntry;
      return pResult;
    }
    if (pArray == m_pSharedHistory) break;
  }
  return nullptr;
}

void CViewObject::DropCurrentEntry() {
  if (!m_pCurrentPage) return;
  PageHistoryEntry* pTaken = nullptr;
  TakeHistoryEntry(&m_History, m_pCurrentPage->GetId(), HISTORY_SELF, &pTaken);
  if (!pTaken) return;
  // The current page is forgotten before its object may be deleted, so that later calls do not
  // reach a freed page.
  if (pTaken->page == m_pCurrentPage) m_pCurrentPage = nullptr;
  if (pTaken->ownsPage) delete pTaken->page;
  delete pTaken;
}

void CViewObject::GoBack() {
  if (!m_pCurrentPage) {
    IsTableShown();
    return;
  }
  // A non-zero answer from the page uses up this step, and the history stays as it is.
  if (m_pCurrentPage->TakePendingValue()) return;
  PageHistoryEntry* pTaken = nullptr;
  PageHistoryEntry* pBefore = TakeHistoryEntry(&m_History, m_pCurrentPage->GetId(), HISTORY_PREVIOUS, &pTaken);
  if (!pBefore) return;
  // A local copy keeps the parameters valid whatever the page factory does with the history
  // entries.
  const PageParams params = pBefore->params;
  CreateCutPage(&params, 1, 1, 0, 0);
  BeforeRefresh(0, 0, 0, 0, 0);
  AfterRefresh();
  if (!pTaken) return;
  // The page left behind is deleted only after the earlier one is open, and not if the factory
  // made that same object current again. It leaves the object list first, so NotifyObjects cannot
  // meet a deleted page.
  if (pTaken->ownsPage && pTaken->page != m_pCurrentPage) {
    RemoveObject(pTaken->page);
    delete pTaken->page;
  }
  delete pTaken;
}

// ---- Factory and forwarding ----

void CViewObject::OpenIndexPage(int nIndexKind) {
  if (!m_pDataProvider) return;
  PageParams params = m_PageParams;
  params.type = nIndexKind;
  // When there is no index security of this kind, the key copied from the present page parameters
  // stays in use.
  if (const StockRecord* pIndex = GetIndexStockOfKind(nIndexKind)) params.stock = pIndex->m_Key;
  CreateCutPage(&params, 1, 1, 0, 0);
}

void CViewObject::ForwardPageCommand(LPARAM lValue) {
  if (m_pCurrentPage) m_pCurrentPage->SetPendingValue(lValue);
}

void CViewObject::ForwardPageReset(LPARAM lValue) {
  if (m_pCurrentPage) m_pCurrentPage->PlaceTip(lValue, 0, 0, 0, 0);
}

void CViewObject::ScrollPage(int n) {
  if (n < 0 || n > 5 || !m_pCurrentPage || !m_pCurrentPage->IsKindOfOwnClass()) return;
  // Commands 0 to 2 pass 0 as the last argument and 3 to 5 pass 1, so command 4 arrives as (4, 1).
  m_pCurrentPage->OnScrollCommand(this, n, n >= 3 ? 1 : 0);
}

int CViewObject::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                              CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  if (m_pCurrentPage) return m_pCurrentPage->BuildRequest(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
  // Sets the count to zero so that a caller reading it finds no packets from an earlier request.
  if (pCount) *pCount = 0;
  return 0;
}

void CViewObject::ClearObjects(BOOL bKeepObjects) {
  if (!bKeepObjects)
    for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;) delete static_cast<CKPBase*>(m_ObjectList.GetNext(pos));
  m_ObjectList.RemoveAll();
  // This list refers to objects of the first one without owning them, so it has to be emptied
  // along with it.
  m_SecondList.RemoveAll();
  OnObjectsCleared();
  m_pCurrentPage = nullptr;
}

DWORD CViewObject::PageHasStyle(DWORD dwStyle) { return m_pCurrentPage ? m_pCurrentPage->HasStyle(dwStyle) : 0; }

void CViewObject::AddPageStyle(DWORD dwStyle, BOOL bCurrentPage) {
  if (bCurrentPage) {
    if (m_pCurrentPage) m_pCurrentPage->AddStyle(dwStyle);
    return;
  }
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;) static_cast<CKPBase*>(m_ObjectList.GetNext(pos))->AddStyle(dwStyle);
}

void CViewObject::RemovePageStyle(DWORD dwStyle, BOOL bCurrentPage) {
  if (bCurrentPage) {
    if (m_pCurrentPage) m_pCurrentPage->RemoveStyle(dwStyle);
    return;
  }
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;)
    static_cast<CKPBase*>(m_ObjectList.GetNext(pos))->RemoveStyle(dwStyle);
}

// ---- Saved state ----

void CViewObject::SaveState(CArchive& ar) {
  if (ar.IsStoring()) {
    // The casts fix both values at 32 bits in the archive. Loading reads them in the same order,
    // kind before mode, so a change here needs the same change below.
    ar << (INT32)m_nPageKind << (INT32)m_nPageMode;
  } else {
    INT32 nKind, nMode;
    ar >> nKind >> nMode;
    m_nPageKind = nKind;
    m_nPageMode = nMode;
  }
  m_PageParams.Serialize(ar);
}

void CViewObject::SavePage(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (BYTE)(m_pCurrentPage ? 1 : 0);
    if (m_pCurrentPage) m_pCurrentPage->Serialize(ar);
    return;
  }
  BYTE cFlag;
  ar >> cFlag;
  // Any byte but 1 means that no page follows, and the current page stays untouched.
  if (cFlag != 1) return;
  if (!m_pCurrentPage) {
    // The saved page cannot be read without a page to take it; the rest of the archive is not
    // this view's.
    WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, __FILE__, __LINE__, "saved page without a page to load it"));
    AfxThrowArchiveException(CArchiveException::badSchema);
  }
  // The page reads its own form, so a page of the kind that was saved has to be installed before
  // loading.
  m_pCurrentPage->Serialize(ar);
}

// ---- Drawing and info ----

namespace {
constexpr short kBackgroundColour = 4;  // "背景"
}  // namespace

COLORREF GetChartBackgroundColour() {
  const CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(kBackgroundColour, RGB(0, 0, 0)) : RGB(0, 0, 0);
}

BOOL& KeySwallowFlag() {
  // One flag serves the whole process; the reference lets callers both read and set it.
  static BOOL bSwallow = FALSE;
  return bSwallow;
}

void CViewObject::DrawBackground(CDC* pDC, LPRECT pRect) {
  if (!pDC || pDC->IsPrinting()) return;
  RECT rc{};
  if (pRect) rc = *pRect;
  // A null or empty rectangle asks the view for its client area. The base gives none, so the fill
  // then covers nothing.
  if (::IsRectEmpty(&rc)) GetClientArea(&rc);
  pDC->FillSolidRect(&rc, GetChartBackgroundColour());
}

int CViewObject::RequestInfoPath(int nPageType, CPtrArray* pRequests, CWordArray* pLengths, BYTE cSequence) {
  if (!pRequests) return 0;
  if (nPageType != 105 && nPageType != 96 && nPageType != 80 && nPageType != 130) return 0;
  StockRecord* pStock = GetCurrentStock();
  if (!pStock) return 0;
  int nSize = 0;
  BYTE* pRequest = BuildInfoRequest(&pStock->m_Key, cSequence, &nSize, INFO_REQ_LIST,
                                    GetInfoKindKeyFormat(nPageType), 0, nullptr, nullptr, nullptr, "infopath.ini");
  if (!pRequest) return 0;
  // Nothing here frees the packet, so it passes to whoever empties pRequests. Its length is added
  // only along with it, which keeps the two arrays in step when both start out equal in size.
  pRequests->Add(pRequest);
  if (pLengths) pLengths->Add((WORD)nSize);
  return 1;
}
