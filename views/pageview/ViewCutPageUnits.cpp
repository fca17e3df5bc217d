// The units of a page view: a view cut by a splitter into two page views, one above the other
// or side by side, each of which may be cut again; maximising and restoring a unit, closing
// one, and the numbering of the units that the link groups go by.
#include <algorithm>
#include <cstdlib>

#include "app/views/KPSplitterWnd.h"
#include "views/info/KPSplitViewBase.h"
#include "chartlib/display/PublicData.h"
#include "frames/KPChildFrame.h"
#include "views/pageview/CutPageBox.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/pageview/UnitDepth.h"
#include "views/pageview/ViewCutPage.h"

namespace {

constexpr int kDefaultSecondColumn = 180;  // the width the second column of a default split gets

}  // namespace

CRuntimeClass* CViewCutPage::GetUnitClass() {
  // The units of an analysis unit are analysis units again, so that each can take content
  // and be cut further; other views are cut into plain page views.
  return IsKindOf(RUNTIME_CLASS(CKPSplitViewBase)) ? RUNTIME_CLASS(CKPSplitViewBase) : RUNTIME_CLASS(CViewCutPage);
}

// Builds the splitter with both panes and stores the members only at the end, so a failure leaves
// the view's splitter, panes and layout as they were. Callers still have to run OnInitialUpdate on
// the panes and set the sizes.
ST_SplitterWnd* CViewCutPage::MakeUnitSplitter(int nLayoutKind, CRuntimeClass* pFirstClass) {
  if (nLayoutKind != 1 && nLayoutKind != 2) return nullptr;
  auto* pSplitter = new ST_SplitterWnd(BYTE(nLayoutKind == 2));
  if (!pSplitter->CreateStatic(this, nLayoutKind == 1 ? 2 : 1, nLayoutKind == 1 ? 1 : 2, WS_CHILD | WS_VISIBLE,
                               AFX_IDW_PANE_FIRST)) {
    delete pSplitter;
    return nullptr;
  }
  pSplitter->SetSplitterMode(SPLITTER_MODE_BOXES, GetSplitterLook().clrBars);
  CCreateContext context;
  context.m_pCurrentDoc = GetDocument();
  pSplitter->CreateView(0, 0, pFirstClass, CSize(0, 0), &context);
  // The second pane is a plain page view whenever the first is; otherwise it follows GetUnitClass.
  // Its cell is (1, 0) for layout 1 and (0, 1) for layout 2.
  pSplitter->CreateView(nLayoutKind == 1 ? 1 : 0, nLayoutKind == 1 ? 0 : 1,
                        pFirstClass == RUNTIME_CLASS(CViewCutPage) ? RUNTIME_CLASS(CViewCutPage) : GetUnitClass(),
                        CSize(0, 0), &context);
  // Either pointer is null if the pane isn't a page view, hence the checks in the callers.
  m_pFirstPane = DYNAMIC_DOWNCAST(CViewCutPage, pSplitter->GetPane(0, 0));
  m_pSecondPane = DYNAMIC_DOWNCAST(CViewCutPage, pSplitter->GetPane(nLayoutKind == 1 ? 1 : 0, nLayoutKind == 1 ? 0 : 1));
  m_pSplitter = pSplitter;
  m_nLayoutKind = nLayoutKind;
  return pSplitter;
}

// Unlike SplitUnit, this does not ask for an empty view: the first pane takes over this view's
// parameters and applies them, while the second only receives them and has its selection cleared.
int CViewCutPage::CreateDefaultSplit(int nLayoutKind) {
  if (HasSplitter()) return 0;
  // A locked view hides its own box; an unlocked one hides the frame's box if it has a frame.
  CCutPageBox* pBox = m_pDataBox;
  if (!IsLocked())
    if (CKPChildFrame* pFrame = GetPageFrame()) pBox = pFrame->m_pPageBox;
  if (IsLiveWnd(pBox)) pBox->ShowBox(FALSE);
  ST_SplitterWnd* pSplitter = MakeUnitSplitter(nLayoutKind, RUNTIME_CLASS(CViewCutPage));
  if (!pSplitter) return 0;
  if (m_pFirstPane) {
    m_pFirstPane->OnInitialUpdate();
    m_pFirstPane->SetPageParams(&m_PageParams);
    m_pFirstPane->ApplyPageParams();
  }
  if (m_pSecondPane) {
    m_pSecondPane->SetPageParams(&m_PageParams);
    m_pSecondPane->OnInitialUpdate();
    m_pSecondPane->SetSelection(nullptr);
  }
  CRect rc;
  if (CWnd* pParent = GetParent()) {
    pParent->GetWindowRect(&rc);
    ScreenToClient(&rc);
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  // The parent's window rectangle, converted to this view's client coordinates, is cut down to the
  // client area so that the splitter doesn't reach outside the view.
  rc &= rcClient;
  for (int row = 0; row < pSplitter->GetRowCount(); ++row) pSplitter->SetRowInfo(row, rc.Height(), s_nSplitMinRow);
  if (pSplitter->GetColumnCount() == 2) {
    pSplitter->SetColumnInfo(1, kDefaultSecondColumn, s_nSplitMinCol);
    // At a width of 800 the first column gets 620 and the ratio is 620 / 800 = 0.775. Below 180
    // the first column gets 0 rather than a negative width, and the zero test on the width avoids
    // a division by zero.
    pSplitter->SetColumnInfo(0, std::max(0, int(rc.Width()) - kDefaultSecondColumn), s_nSplitMinCol);
    pSplitter->SetSplitRatio(rc.Width() > 0 ? float(std::max(0, int(rc.Width()) - kDefaultSecondColumn)) / float(rc.Width()) : 0.5f);
  } else {
    pSplitter->SetColumnInfo(0, rc.Width(), s_nSplitMinCol);
  }
  pSplitter->ClearFixedSizes();
  pSplitter->MoveWindow(&rc);
  pSplitter->RecalcLayout();
  if (m_pFirstPane) m_pFirstPane->Redraw();
  return 1;
}

// Cuts an empty view into two equal units. Content has to be moved out first, which is what
// InsertUnit does; a view that is already cut must be cut further through one of its panes.
int CViewCutPage::SplitUnit(int nLayoutKind) {
  if (HasSplitter() || !IsEmptyView() || nLayoutKind == 0) return 0;
  // A page cut deeper could not be opened again from its file.
  if (UnitDepthOf(this) >= kMaxUnitDepth) return 0;
  ClearStateFlags(64, FALSE);
  const int nOldKind = m_nLayoutKind;
  ST_SplitterWnd* pSplitter = MakeUnitSplitter(nLayoutKind, GetUnitClass());
  if (!pSplitter) {
    m_nLayoutKind = nOldKind;
    return 0;
  }
  if (m_pFirstPane) m_pFirstPane->OnInitialUpdate();
  if (m_pSecondPane) m_pSecondPane->OnInitialUpdate();
  CRect rc;
  GetClientRect(&rc);
  const int nRows = pSplitter->GetRowCount(), nCols = pSplitter->GetColumnCount();
  // Integer division drops the remainder: a height of 401 gives two rows of 200. With a single row
  // or column it gets the full extent.
  for (int row = 0; row < nRows; ++row) pSplitter->SetRowInfo(row, rc.Height() / nRows, 0);
  for (int col = 0; col < nCols; ++col) pSplitter->SetColumnInfo(col, rc.Width() / nCols, 0);
  pSplitter->SetSplitRatio(0.5f);
  pSplitter->MoveWindow(&rc);
  pSplitter->RecalcLayout();
  // The units lay out their content only after the splitter has given them their final size.
  for (CViewCutPage* pUnit : {m_pFirstPane, m_pSecondPane})
    if (pUnit) pUnit->Relayout();
  ReattachFrameViews();
  return 1;
}

// Swaps the pointer only. Control ID and parent window are the caller's task, as in CloseUnit; 0
// means pOld is neither pane.
int CViewCutPage::ReplacePane(CViewCutPage* pOld, CViewCutPage* pNew) {
  if (pOld == m_pFirstPane) {
    m_pFirstPane = pNew;
    return 1;
  }
  if (pOld == m_pSecondPane) {
    m_pSecondPane = pNew;
    return 1;
  }
  return 0;
}

// The first pane gets all the room if it is passed with the flag set, or if the second is passed
// with the flag clear. Any pointer other than the first pane counts as the second, so pPane must
// be one of the two.
int CViewCutPage::MaximisePane(CViewCutPage* pPane, int nFlag) {
  if (!HasSplitter() || !pPane) return 0;
  CRect rc;
  m_pSplitter->GetClientRect(&rc);
  // With the flag the pane takes everything, without it the other unit does.
  const BOOL bFirstFull = (pPane == m_pFirstPane) == (nFlag != 0);
  if (m_nLayoutKind == 1) {
    m_pSplitter->SetRowInfo(0, bFirstFull ? rc.Height() : 0, s_nSplitMinRow);
    m_pSplitter->SetRowInfo(1, bFirstFull ? 0 : rc.Height(), s_nSplitMinRow);
  } else {
    m_pSplitter->SetColumnInfo(0, bFirstFull ? rc.Width() : 0, s_nSplitMinCol);
    m_pSplitter->SetColumnInfo(1, bFirstFull ? 0 : rc.Width(), s_nSplitMinCol);
  }
  // The ratio has to agree with the sizes just set, so it goes to the matching end.
  m_pSplitter->SetSplitRatio(bFirstFull ? 1.0f : 0.0f);
  m_pSplitter->RecalcLayout();
  return 1;
}

// A unit's parent is the splitter and the splitter's parent is the containing view, so each step
// climbs two windows. Every container on the way is maximised in its own splitter too; otherwise
// the unit would only fill a container that is itself small. The climb ends where the grandparent
// is no page view.
void CViewCutPage::MaximiseUnitChain() {
  CViewCutPage* pUnit = this;
  for (;;) {
    CWnd* pParent = pUnit->GetParent();
    auto* pContainer = pParent ? DYNAMIC_DOWNCAST(CViewCutPage, pParent->GetParent()) : nullptr;
    if (!pContainer) return;
    pContainer->MaximisePane(pUnit, 1);
    pUnit = pContainer;
  }
}

// A unit counts as hidden when its row or column is no larger than the minimum, which covers the
// size 0 that MaximisePane gives the other pane. A unit visible in its own splitter can still be
// hidden through its container, so the test may go on outwards.
BOOL CViewCutPage::IsHiddenUnit() {
  CWnd* pParent = GetParent();
  auto* pSplitter = DYNAMIC_DOWNCAST(CSplitterWnd, pParent);
  if (!pSplitter) return FALSE;
  for (int row = 0; row < pSplitter->GetRowCount(); ++row)
    for (int col = 0; col < pSplitter->GetColumnCount(); ++col) {
      if (pSplitter->GetPane(row, col) != this) continue;
      int nCur = 0, nMin = 0;
      pSplitter->GetRowInfo(row, nCur, nMin);
      if (nCur <= nMin) return TRUE;
      pSplitter->GetColumnInfo(col, nCur, nMin);
      if (nCur <= nMin) return TRUE;
    }
  // For an auxiliary view only its own splitter counts; its containers aren't asked.
  if (IsAuxiliaryView()) return FALSE;
  auto* pContainer = DYNAMIC_DOWNCAST(CViewCutPage, pSplitter->GetParent());
  CKPChildFrame* pFrame = GetPageFrame();
  // The climb stops at the frame's main page and at containers whose page type is 0. Without a
  // frame there is no main page to compare with, so only the type decides.
  if (pContainer && (!pFrame || pContainer != pFrame->GetMainCutPage()) && pContainer->m_PageParams.type != 0)
    return pContainer->IsHiddenUnit();
  return FALSE;
}

// Called on the container, not on the unit to be closed. pRemaining moves up into the container's
// place, then the splitter goes with the other unit, and last the container itself. MFC views
// delete themselves when their window is destroyed, so after DestroyWindow only locals may be
// used, which is why parent and frame are fetched at the start.
int CViewCutPage::CloseUnit(CViewCutPage* pRemaining) {
  if (!pRemaining || !HasSplitter()) return 0;
  CWnd* pParent = GetParent();
  CKPChildFrame* pFrame = GetPageFrame();
  if (auto* pOuter = DYNAMIC_DOWNCAST(CKPSplitterWnd, pParent)) {
    if (auto* pOuterView = DYNAMIC_DOWNCAST(CViewCutPage, pOuter->GetParent())) pOuterView->ReplacePane(this, pRemaining);
    // The remaining unit takes the container's place in the outer splitter.
    pRemaining->SetDlgCtrlID(GetDlgCtrlID());
    // A splitter finds its panes by control ID, so the unit needs both the container's ID and the
    // outer splitter as its parent. This has to happen before the inner splitter is destroyed, or
    // the unit would be destroyed with it.
    pRemaining->SetParent(pOuter);
  } else if (pFrame && pParent == pFrame) {
    pFrame->AddFrameView(pRemaining);
    pRemaining->SetDlgCtrlID(GetDlgCtrlID());
    pRemaining->SetParent(pFrame);
  } else {
    // With any other parent there is no place to move the unit to; nothing has been changed up to
    // here.
    return 0;
  }
  // The static pointer must not outlive the windows about to go. It is also cleared when it names
  // the remaining unit.
  if (s_pLastClicked == this || s_pLastClicked == m_pFirstPane || s_pLastClicked == m_pSecondPane)
    s_pLastClicked = nullptr;
  if (pFrame) {
    // The frame lets go of its active view and its list before the windows are destroyed, so
    // neither keeps pointing at them.
    pFrame->SetActiveViewQuiet(nullptr);
    if (CPtrArray* pViews = pFrame->GetFrameViews()) pViews->RemoveAll();
  }
  // The other unit goes with the splitter; the remaining one is no longer its child.
  m_pSplitter->DestroyWindow();
  delete m_pSplitter;
  m_pSplitter = nullptr;
  m_nLayoutKind = 0;
  m_pFirstPane = m_pSecondPane = nullptr;
  ReattachFrameViews();
  if (auto* pOuter = DYNAMIC_DOWNCAST(CSplitterWnd, pParent)) {
    DestroyWindow();
    pOuter->RecalcLayout();
    pOuter->Invalidate();
  } else {
    DestroyWindow();
    if (pFrame) pFrame->RecalcLayout();
  }
  pRemaining->Invalidate();
  return 1;
}

// Numbers depth first, each unit before its own units, with one counter shared through the
// reference. Starting from 0, with the first pane cut and the second not, the first pane gets 1,
// its units 2 and 3, and the second pane 4. Detaching leaves the numbers alone and only takes the
// units off the frame's list.
void CViewCutPage::AttachUnitsTo(CPtrArray* pList, BOOL bAttach, int& nCounter) {
  CKPChildFrame* pFrame = GetPageFrame();
  for (CViewCutPage* pUnit : {m_pFirstPane, m_pSecondPane}) {
    if (!IsLiveWnd(pUnit)) continue;
    if (bAttach) {
      pUnit->SetLinkGroup(WORD(++nCounter));
      if (pList) pList->Add(pUnit);
    } else if (pFrame && pFrame->GetFrameViews()) {
      RemoveFromList(pFrame->GetFrameViews(), pUnit->m_pSelfKey);
    }
    pUnit->AttachUnitsTo(pList, bAttach, nCounter);
  }
  // A unit that shows a chart takes the keys once the page is put together again: the frame
  // lost its active view when the units were taken apart.
  if (!HasSplitter()) ActivateSourceView(TRUE);
}

// AttachUnitsTo calls this for each uncut view it reaches, so with several charts the last one
// activated keeps the focus. FALSE means the active view was not changed.
BOOL CViewCutPage::ActivateSourceView(BOOL bChartsOnly) {
  CKPChildFrame* pFrame = GetPageFrame();
  CViewCutPage* pSource = GetParamSourceView();
  if (!pFrame || !IsLiveWnd(pSource)) return FALSE;
  if (bChartsOnly) {
    // Only the low byte decides: a type of 352 (0x160) counts as 96.
    const int nType = pSource->GetPageType() & 0xFF;
    if (nType != 96 && nType != 105 && nType != 130) return FALSE;
  }
  pFrame->SetActiveView(pSource, TRUE);
  return TRUE;
}

// Reads rows*columns, so "3*4" gives 3 and 4. Without a star, or with a number below 1, the result
// is FALSE but the outputs still hold a usable 2 by 3; atoi turns text without leading digits into
// 0, so "x*4" ends there too.
BOOL CViewCutPage::ParseGridSetting(const CString& strSetting, int& nRows, int& nCols) {
  nRows = 2;
  nCols = 3;
  const int nStar = strSetting.Find('*');
  if (nStar < 0) return FALSE;
  nRows = atoi(strSetting.Left(nStar));
  nCols = atoi(strSetting.Mid(nStar + 1));
  if (nRows < 1 || nCols < 1) {
    nRows = 2;
    nCols = 3;
    return FALSE;
  }
  // Both numbers are at least 1 here, so this catches "1*1": a single cell is no grid and becomes
  // 1 by 2, still with TRUE.
  if (nRows * nCols <= 1) {
    nRows = 1;
    nCols = 2;
  }
  return TRUE;
}

// For an unknown command the outputs stay untouched, so callers must check the result before using
// them.
BOOL CViewCutPage::GetUnitGridSize(UINT nCommand, int& nRows, int& nCols) {
  switch (nCommand) {
    case 26227: case 27331: nRows = nCols = 3; return TRUE;
    case 29857: nRows = 2; nCols = 4; return TRUE;
    case 29856: {
      CString strSetting = "2*2";
      if (CPublicData* pData = GetPublicData())
        if (OptionItem* pItem = pData->FindCommandEntry(26187)) strSetting = pItem->defaultValue;
      // The result is ignored on purpose of the defaults: a malformed setting gives 2 by 3, while
      // a missing option entry leaves "2*2".
      ParseGridSetting(strSetting, nRows, nCols);
      return TRUE;
    }
    default: return FALSE;
  }
}

// Returns the new, empty unit. With bAfter the old content stays in the first pane and the new
// unit lies to the right or below; without it the two change places.
CViewCutPage* CViewCutPage::InsertUnit(int nLayoutKind, BOOL bAfter) {
  if (HasSplitter() || IsTableShown() || (nLayoutKind != 1 && nLayoutKind != 2)) return nullptr;
  // The view's page moves into the unit that stays; the new unit starts empty.
  const PageParams params = m_PageParams;
  const BOOL bHadPage = m_pCurrentPage != nullptr;
  // SplitUnit refuses a view that isn't empty, so the page is released first. The state flags are
  // read before the release and set again after it.
  if (bHadPage) {
    const DWORD dwStyle = TestStateFlags(0xFFFFFFFF);
    ReleasePages();
    ClearStateFlags(0xFFFFFFFF, FALSE);
    SetStateFlags(dwStyle, FALSE);
  }
  if (!SplitUnit(nLayoutKind)) return nullptr;
  CViewCutPage* pOld = bAfter ? m_pFirstPane : m_pSecondPane;
  // An analysis unit's content is its tabs: they move into the unit that stays.
  if (auto* pTabs = DYNAMIC_DOWNCAST(CKPTabManagerView, this))
    if (auto* pTarget = DYNAMIC_DOWNCAST(CKPTabManagerView, pOld); pTarget && pTabs->GetTabCount() > 0)
      pTabs->MoveTabsTo(pTarget);
  // The page object itself isn't moved: the unit gets the saved parameters and builds its page
  // from them.
  if (bHadPage && pOld) {
    pOld->SetPageParams(&params);
    pOld->ApplyPageParams();
  }
  return bAfter ? m_pSecondPane : m_pFirstPane;
}

// The unit can't remove itself; its container closes and leaves the sibling in its place, so a
// live sibling is required. Both this view and the container are gone after a successful
// CloseUnit, hence the frame is fetched beforehand.
int CViewCutPage::DeleteUnit() {
  CWnd* pParent = GetParent();
  auto* pContainer = pParent ? DYNAMIC_DOWNCAST(CViewCutPage, pParent->GetParent()) : nullptr;
  if (!pContainer || !DYNAMIC_DOWNCAST(CSplitterWnd, pParent)) return 0;
  CViewCutPage* pOther = pContainer->GetFirstPane() == this ? pContainer->GetSecondPane() : pContainer->GetFirstPane();
  if (!IsLiveWnd(pOther)) return 0;
  CKPChildFrame* pFrame = GetPageFrame();
  const int nResult = pContainer->CloseUnit(pOther);
  if (nResult && pFrame)
    if (auto* pMain = DYNAMIC_DOWNCAST(CViewCutPage, pFrame->GetMainCutPage())) pMain->ReattachFrameViews();
  return nResult;
}

// Climbs window by window up to the child frame, with pUnit as the direct child of pParent at each
// step, so every splitter on the way is handed its own pane and not the innermost unit.
void CViewCutPage::ToggleUnitMaximised() {
  CWnd* pUnit = this;
  for (CWnd* pParent = GetParent(); pParent; pUnit = pParent, pParent = pParent->GetParent()) {
    if (auto* pSplitter = DYNAMIC_DOWNCAST(ST_SplitterWnd, pParent)) pSplitter->MaximizeOrRestore(pUnit);
    if (pParent->IsKindOf(RUNTIME_CLASS(CKPChildFrame))) break;
  }
}

// Layout 2 inserts to the left (29982) or right (29983), layout 1 above (29984) or below (29985).
// A result of 0 can mean an unknown command or one that could not be carried out.
int CViewCutPage::OnUnitCommand(UINT nCommand) {
  // The unit the user clicked last, when it belongs to this page.
  CViewCutPage* pUnit = this;
  // The last click is shared by all page views, so it counts only if it is live and in the same
  // frame; otherwise the command applies to this view.
  if (IsLiveWnd(s_pLastClicked) && s_pLastClicked->GetPageFrame() == GetPageFrame()) pUnit = s_pLastClicked;
  // A click inside an analysis unit lands on the page it shows: the unit is what is cut.
  if (CKPSplitViewBase* pSplit = pUnit->GetEnclosingSplitView()) pUnit = pSplit;
  switch (nCommand) {
    case 29982: return pUnit->InsertUnit(2, FALSE) != nullptr;
    case 29983: return pUnit->InsertUnit(2, TRUE) != nullptr;
    case 29984: return pUnit->InsertUnit(1, FALSE) != nullptr;
    case 29985: return pUnit->InsertUnit(1, TRUE) != nullptr;
    case 29986: return pUnit->DeleteUnit();
    case 29987: pUnit->ToggleUnitMaximised(); return 1;
    default: return 0;
  }
}
