/*
 * Keeps one sub-pane current and sends events, requests and answers to it. ChooseSubPane makes the
 * first choice, for a new column and after loading, while SetMode and SwitchSubPane change it
 * later. Both detach the old pane while m_pCurrent still points to it, then replace the pointer,
 * attach the new pane and lay it out in m_rcCurrent. m_pCurrent may be null, so the forwarding
 * methods test it and answer a neutral value.
 */
#include "platform/platform.h"
#include "charts/panels/manager/CutRMainManager.h"

#include <cstring>

#include "chartlib/views/ViewObject.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/PanelTables.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"
#include "platform/sys/files/Archive.h"

IMPLEMENT_SERIAL(CCutRMainManager, CCutBase, 0)

namespace {
constexpr DWORD kManagerStyleSpecial = 2;

// The same four modes lead to the lower pane in SubPaneOfMode, so the two lists must change
// together. SetMode passes the result to the view's layout.
BOOL IsLowerPaneMode(int nMode) { return nMode == 3 || nMode == 4 || nMode == 15 || nMode == 17; }
}  // namespace

CCutRMainManager::CCutRMainManager() = default;

// The view and the record are stored first because ChooseSubPane hands m_pView and m_pStock to the
// panes it builds.
CCutRMainManager::CCutRMainManager(int nMode, const StockRecord* pStock, CViewObject* pView) : m_nMode(nMode) {
  SetOwner(pView);
  if (pStock) SetStockRecord(pStock);
  ChooseSubPane(pStock);
}

CCutRMainManager::~CCutRMainManager() = default;

void CCutRMainManager::Adopt(CCutBase* pPane) {
  AddOwnObject(pPane);
  pPane->SetOwner(m_pView);
}

// Mode 5 turns into 6 when the host style asks for it, and 7 and 9 share one panel. The lower pane
// is not built here, so ChooseSubPane must have run before its modes give a pane.
CCutBase* CCutRMainManager::SubPaneOfMode(int nMode, BOOL bStyle2) {
  if (nMode == 5 && bStyle2) nMode = 6;
  switch (nMode) {
    case 3: case 4: case 15: case 17:
      return m_pBottom;
    case 5:
      // The pointer is stored as the panel is built, so a later call with this mode returns the
      // same panel with its state.
      if (!m_pIndexTrend) Adopt(m_pIndexTrend = new CCutRIndexTrend(m_pStock, m_pView));
      return m_pIndexTrend;
    case 6:
      if (!m_pIndexDetail) Adopt(m_pIndexDetail = new CCutRIndexDetail(m_pStock, m_pView));
      return m_pIndexDetail;
    case 7: case 9:
      if (!m_pIndexDetailLink) Adopt(m_pIndexDetailLink = new CCutRIndexDetailLink(m_pStock, m_pView));
      return m_pIndexDetailLink;
    default:
      return nullptr;
  }
}

// The lower pane is built whatever the mode is, since SetMode, SwitchSubPane and GetBottomFigure
// use it without building it. A security that is no index falls back to mode 3, so mode 5 or 17
// becomes 3 for it.
void CCutRMainManager::ChooseSubPane(const StockRecord* pStock) {
  if (!m_pBottom) {
    m_pBottom = new CCutRBottom(CRect(), pStock, m_pView);
    Adopt(m_pBottom);
  }
  // Only the exchanges' indexes have index panels.
  if (pStock && !IsStockIndexType(pStock->m_Key.m_wMarketType) && m_nMode != 3 && m_nMode != 4 && m_nMode != 15)
    m_nMode = 3;
  // Mode 17 leaves no pane current here, although SetMode shows the lower pane for it. The host
  // style is not asked, so mode 5 gives the trend panel.
  m_pCurrent = m_nMode == 17 ? nullptr : SubPaneOfMode(m_nMode, FALSE);
  if (m_pCurrent == m_pBottom && m_pBottom) m_pBottom->SetPanelMode(m_nMode);
}

// Empties the view's whole object list and leaves m_pCurrent set; the callers replace it straight
// afterwards.
void CCutRMainManager::Detach() {
  if (!m_pCurrent || !m_pView) return;
  m_pCurrent->DetachFromView(nullptr, FALSE);
  m_pView->RemoveAllObjects();
}

// The layout is recalculated before the new pane is attached, and the lower pane learns its mode
// before both. m_nMode takes the new mode even when no pane belongs to it.
int CCutRMainManager::SetMode(int nMode) {
  Detach();
  if (m_pView) m_pView->SetExtraArea(FALSE, nullptr);
  m_nMode = nMode;
  const BOOL bStyle2 = m_pView && m_pView->TestHostStyle(kManagerStyleSpecial);
  CCutBase* pPane = SubPaneOfMode(nMode, bStyle2);
  // An unknown mode leaves no sub-pane current: the one before is detached now.
  m_pCurrent = pPane;
  if (!pPane) return 0;
  if (pPane == m_pBottom) m_pBottom->SetPanelMode(nMode);
  if (m_pView) {
    m_pView->RecalcLayout(IsLowerPaneMode(nMode));
    pPane->AttachToView(m_pView, FALSE);
  }
  // An empty rectangle means that the column has no place yet; the later SetRect then lays out the
  // pane.
  if (!m_rcCurrent.IsRectEmpty()) pPane->SetRect(&m_rcCurrent, m_pView);
  return 0;
}

// The pane is chosen again just when none is current or the host has the special style; otherwise
// the current one stays. m_nMode is not touched, so page documents keep the mode set before.
int CCutRMainManager::SwitchSubPane(int nCommand) {
  if (!m_pCurrent || (m_pView && m_pView->TestHostStyle(kManagerStyleSpecial))) {
    Detach();
    if (m_pView) m_pView->SetExtraArea(FALSE, nullptr);
    // Command 40010 brings up the lower pane, for example, while 40009 or 40036 leaves none
    // current.
    const BOOL bLower = nCommand >= 40000 && nCommand <= 40041 && nCommand != 40009 && nCommand != 40011 &&
                        !(nCommand >= 40035 && nCommand <= 40038);
    m_pCurrent = bLower ? m_pBottom : nullptr;
    if (m_pCurrent) {
      if (m_pView) m_pCurrent->AttachToView(m_pView, FALSE);
      if (!m_rcCurrent.IsRectEmpty()) m_pCurrent->SetRect(&m_rcCurrent, m_pView);
    }
  }
  if (IsLowerPane(m_pCurrent)) return static_cast<CCutRBottom*>(m_pCurrent)->SwitchCommand(nCommand);
  return 0;
}

CKPBase* CCutRMainManager::GetBottomFigure(int nCommand) {
  return m_pBottom ? m_pBottom->GetFigureForCommand(nCommand) : nullptr;
}

// GetStockRecord asks the current sub-pane, so without one the answer is 0, the same as for equal
// keys.
int CCutRMainManager::CompareStockKey(const StockRecord* pRecord) {
  const StockRecord* pCurrent = GetStockRecord();
  if (!pRecord || !pCurrent) return 0;
  const int n = std::memcmp(&pCurrent->m_Key, &pRecord->m_Key, sizeof(StockKey));
  return n < 0 ? -1 : n > 0 ? 1 : 0;
}

void CCutRMainManager::Serialize(CArchive& ar) {
  CCutBase::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (INT32)m_nMode;
  } else {
    // Read through an INT32 to match the stored width. ChooseSubPane then rebuilds the panes and
    // may correct the loaded mode.
    INT32 nMode = 0;
    ar >> nMode;
    m_nMode = nMode;
    ChooseSubPane(m_pStock);
  }
}

void CCutRMainManager::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL) {
  if (m_pCurrent) {
    RECT r = rect;
    m_pCurrent->SetRect(&r, pView);
  }
  m_rcDrawn = m_rcCurrent;
  if (CViewObject* p = pView ? pView : m_pView) p->RedrawObject(this);
}

// Calls CKPDrawObj::SetRect by name and then lays out the current sub-pane alone; the others get
// their rectangle when they become current.
int CCutRMainManager::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pRect) return 0;
  CKPDrawObj::SetRect(pRect, pView);
  LayoutChildren(*pRect, pView, FALSE);
  return 1;
}

// ---- Forwarding to the current sub-pane ----

int CCutRMainManager::OnMouseWheel(UINT nFlags, short zDelta, int x, int y) {
  return m_pCurrent ? m_pCurrent->OnMouseWheel(nFlags, zDelta, x, y) : 0;
}
// Left empty because answers reach the sub-pane through OnAnswer.
void CCutRMainManager::UpdateData(CViewObject*, WPARAM, LPARAM) {}
int CCutRMainManager::OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) {
  return m_pCurrent && m_pCurrent->OnLButtonDown(nFlags, x, y, lExtra) ? 1 : 0;
}
int CCutRMainManager::OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) {
  return m_pCurrent && m_pCurrent->OnLButtonDblClk(nFlags, x, y, lExtra) ? 1 : 0;
}
int CCutRMainManager::OnLButtonUp(UINT nFlags, int x, int y, LPARAM lExtra) {
  return m_pCurrent ? m_pCurrent->OnLButtonUp(nFlags, x, y, lExtra) : 0;
}
CPtrArray* CCutRMainManager::GetInfoMarks() const { return m_pCurrent ? m_pCurrent->GetInfoMarks() : nullptr; }
int CCutRMainManager::OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) {
  return m_pCurrent ? m_pCurrent->OnMouseMove(nFlags, x, y, lExtra) : 0;
}
int CCutRMainManager::PrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra) {
  return m_pCurrent && m_pCurrent->PrepareContextMenu(pMenu, x, y, nFlags, lExtra) ? 1 : 0;
}
int CCutRMainManager::OnSetCursor(UINT nHitTest, int x, int y) {
  if (m_pCurrent) m_pCurrent->OnSetCursor(nHitTest, x, y);
  return 0;
}
int CCutRMainManager::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  return m_pCurrent ? m_pCurrent->OnKeyDown(nChar, nRepCnt, nFlags) : 0;
}
StockRecord* CCutRMainManager::GetStockRecord() { return m_pCurrent ? m_pCurrent->GetStockRecord() : nullptr; }
// Panes that are not current are attached later, when SetMode or SwitchSubPane picks them.
int CCutRMainManager::AttachToView(CViewObject* pView, LPARAM) {
  SetOwner(pView);
  if (m_pCurrent) m_pCurrent->AttachToView(pView, FALSE);
  return 1;
}
int CCutRMainManager::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                   CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  // Cleared first, so that the caller reads a count of 0 when there is no sub-pane.
  if (pCount) *pCount = 0;
  return m_pCurrent ? m_pCurrent->BuildRequest(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg) : 0;
}
void CCutRMainManager::SetMark(const void*) {}
int CCutRMainManager::OnCommand(WPARAM wParam, LPARAM lParam) {
  return m_pCurrent ? m_pCurrent->OnCommand(wParam, lParam) : 0;
}
// Without a sub-pane the answer is -1, not the 0 of the other forwarders.
int CCutRMainManager::ShowContextMenu(CViewObject* pView, int x, int y) {
  return m_pCurrent ? m_pCurrent->ShowContextMenu(pView, x, y) : -1;
}
int CCutRMainManager::ChangeStock(const StockRecord* pRecord) {
  return m_pCurrent ? m_pCurrent->ChangeStock(pRecord) : 0;
}
void CCutRMainManager::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  if (m_pCurrent) m_pCurrent->OnAnswer(pNotice, pView);
}
CString CCutRMainManager::GetName() const { return m_pCurrent ? m_pCurrent->GetName() : CCutBase::GetName(); }
