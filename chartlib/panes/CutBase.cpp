/*
 * Runs a pane container: it owns its own objects and its figures in two arrays, and lists both in
 * m_Children for mouse routing and hiding. AttachToView hands the figures to the view and creates
 * the cursor labels and the value table through makers installed beforehand. Maximising hides the
 * other children, empties the view and attaches the one child; restoring attaches everything
 * again. Data updates go to the figures first and then redraw the container, while
 * FlushPendingRedraws collects redraws that figures have marked. FreeOwned takes each object out
 * of the child list and the view before deleting it.
 */
#include "platform/platform.h"
#include "chartlib/panes/CutBase.h"

#include <ctime>

#include "chartlib/display/PublicData.h"
#include "chartlib/panes/FigurePainterBase.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/sys/files/Archive.h"

IMPLEMENT_SERIAL(CCutBase, CKPDrawObj, 0)

namespace {
// While a maker is null, CreateMarkers and CreateTip make nothing. Installing another one does not
// replace labels or tables that already exist.
CursorLabelMaker g_pCursorLabelMaker = nullptr;
CursorValuesMaker g_pCursorValuesMaker = nullptr;
CursorValuesSetter g_pCursorValuesSetter = nullptr;
}  // namespace

void SetCursorLabelMaker(CursorLabelMaker pMaker) { g_pCursorLabelMaker = pMaker; }

void SetCursorValuesMaker(CursorValuesMaker pMaker, CursorValuesSetter pSetter) {
  g_pCursorValuesMaker = pMaker;
  g_pCursorValuesSetter = pSetter;
}

CCutBase::CCutBase() = default;

CCutBase::CCutBase(const RECT& rect, int, CKPBase* pParent) : CKPDrawObj(rect) { m_pParent = pParent; }

CCutBase::~CCutBase() { FreeOwned(); }

// ---- Children ----

void CCutBase::AddOwnObject(CKPBase* pObject) {
  if (!pObject) return;
  // The container owns the object from here on. FreeOwned deletes every entry of both arrays, so
  // an object may be in only one of them, and only once. The view learns of it in AttachToView,
  // not here.
  m_OwnObjects.Add(pObject);
  pObject->SetParent(this);
  AddChild(pObject);
}

void CCutBase::AddFigureObject(CKPBase* pFigure) {
  if (!pFigure) return;
  m_Figures.Add(pFigure);
  pFigure->SetParent(this);
  AddChild(pFigure);
}

BOOL CCutBase::ContainsChild(const CKPBase* pObject) const {
  for (INT_PTR i = 0; i < m_Children.GetSize(); ++i)
    if (m_Children.GetAt(i) == pObject) return TRUE;
  return FALSE;
}

CKPBase* CCutBase::GetFigureAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_Figures.GetSize()) return nullptr;
  return static_cast<CKPBase*>(m_Figures.GetAt(nIndex));
}

namespace {
BOOL HoldsPoint(CKPBase* pObject, int x, int y) {
  CRect rc;
  pObject->GetRect(&rc);
  // PtInRect needs ordered edges, and it leaves out the right and bottom edge.
  rc.NormalizeRect();
  return rc.PtInRect(CPoint(x, y));
}
}  // namespace

CKPBase* CCutBase::ChildAtPoint(POINT point) const {
  for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) {
    auto* pFigure = static_cast<CKPBase*>(m_Figures.GetAt(i));
    if (pFigure && pFigure->IsVisible() && HoldsPoint(pFigure, point.x, point.y)) return pFigure;
  }
  return nullptr;
}

CKPBase* CCutBase::RouteTarget(int x, int y, SHORT nFlagsA, SHORT nFlagsB) {
  for (INT_PTR i = 0; i < m_Children.GetSize(); ++i) {
    auto* pChild = static_cast<CKPBase*>(m_Children.GetAt(i));
    if (!pChild || !pChild->IsVisible()) continue;
    // With nFlagsA 0 no flags are tested, as for double clicks and context menus. Otherwise one of
    // the two is enough: a left press goes to a child with KPFLAG_SELECTABLE or KPFLAG_LBUTTON.
    // Where children overlap, the first one added wins.
    if (nFlagsA && !pChild->TestFlags(nFlagsA) && !pChild->TestFlags(nFlagsB)) continue;
    if (HoldsPoint(pChild, x, y)) return pChild;
  }
  return nullptr;
}

int CCutBase::OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) {
  CKPBase* pChild = RouteTarget(x, y, KPFLAG_SELECTABLE, KPFLAG_LBUTTON);
  return pChild ? pChild->OnLButtonDown(nFlags, x, y, lExtra) : 0;
}

int CCutBase::OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) {
  CKPBase* pChild = RouteTarget(x, y, 0, 0);
  return pChild ? pChild->OnLButtonDblClk(nFlags, x, y, lExtra) : 0;
}

int CCutBase::OnSetCursor(UINT nHitTest, int x, int y) {
  CKPBase* pChild = RouteTarget(x, y, KPFLAG_SELECTABLE, KPFLAG_CURSOR);
  return pChild ? pChild->OnSetCursor(nHitTest, x, y) : 0;
}

int CCutBase::RoutePrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra) {
  CKPBase* pChild = RouteTarget(x, y, 0, 0);
  return pChild ? pChild->PrepareContextMenu(pMenu, x, y, nFlags, lExtra) : 0;
}

// ---- Attaching to the view ----

int CCutBase::AttachToView(CViewObject* pView, LPARAM bAddSelf) {
  SetOwner(pView);
  // Own objects only learn their view; the figures below are also added to it.
  for (INT_PTR i = 0; i < m_OwnObjects.GetSize(); ++i) static_cast<CKPBase*>(m_OwnObjects.GetAt(i))->SetOwner(pView);
  for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) {
    auto* pFigure = static_cast<CKPBase*>(m_Figures.GetAt(i));
    pFigure->SetOwner(pView);
    if (pView) pView->AddObject(pFigure);
  }
  if (pView && bAddSelf) pView->AddObject(this);
  // Safe to repeat on each attach: existing labels and an existing table are added again, not made
  // anew.
  if (m_cMarkerFlag) CreateMarkers();
  if (m_nTipKind != 0) CreateTip();
  return 1;
}

void CCutBase::AttachChild(CKPBase* pChild) {
  // ToggleMaximise calls this after emptying the view, so just this child, the container, the
  // labels and the table come back.
  if (!m_pView || !pChild) return;
  pChild->SetOwner(m_pView);
  m_pView->AddObject(pChild);
  RemoveStyle(KPSTYLE_HIDDEN);
  m_pView->AddObject(this);
  if (m_cMarkerFlag) CreateMarkers();
  if (m_nTipKind != 0) CreateTip();
}

void CCutBase::DetachFromView(CKPBase* pObject, BOOL bRemoveSelf) {
  // Acts only when pObject is null. The figures leave the view but stay owned here, and m_pView is
  // kept, so UpdateData can still redraw through it.
  if (pObject || !m_pView) return;
  for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) m_pView->RemoveObject(static_cast<CKPBase*>(m_Figures.GetAt(i)));
  if (bRemoveSelf) m_pView->RemoveObject(this);
  UpdateData(m_pView, 0, 0);
}

void CCutBase::CreateMarkers() {
  // The labels are held only in these two members, not in m_Children, so mouse routing and
  // ShowOnly pass them by and FreeOwned has to delete them separately.
  CCursorLabelBase** slots[] = {&m_pMarkerA, &m_pMarkerB};
  const DWORD styles[] = {KPSTYLE_MARKER_A, KPSTYLE_MARKER_B};
  for (int i = 0; i < 2; ++i) {
    if (*slots[i]) {
      // A view that dropped its objects takes the labels again.
      (*slots[i])->SetOwner(m_pView);
      if (m_pView) m_pView->AddObject(*slots[i]);
      continue;
    }
    if (!g_pCursorLabelMaker) return;
    CCursorLabelBase* pMarker = g_pCursorLabelMaker();
    pMarker->AddStyle(styles[i]);
    pMarker->RemoveStyle(KPSTYLE_HIDDEN);
    pMarker->SetOwner(m_pView);
    if (m_pView) m_pView->AddObject(pMarker);
    *slots[i] = pMarker;
  }
}

void CCutBase::CreateTip() {
  if (m_pTip) {
    m_pTip->SetOwner(m_pView);
    if (m_pView) m_pView->AddObject(m_pTip);
    return;
  }
  if (!g_pCursorValuesMaker) return;
  CKPDrawObj* pTable = g_pCursorValuesMaker(m_nTipKind, m_pView);
  // A maker may answer null; m_pTip then stays null and the next attach asks again.
  if (!pTable) return;
  m_pTip = pTable;
  if (m_pView) m_pView->AddObject(pTable);
}

// ---- Maximising ----

int CCutBase::LayoutMaximised(const RECT& rect, CViewObject*) {
  // 0 tells the caller that no child is maximised and nothing was laid out.
  if (!m_pMaximised) return 0;
  m_pMaximised->RequestLayout(rect);
  return 1;
}

void CCutBase::ShowOnly(CKPBase* pChild) {
  // The style bit is used instead of Show so that each child's own visible byte survives. A null
  // pChild clears the bit on all children.
  for (INT_PTR i = 0; i < m_Children.GetSize(); ++i) {
    auto* pEach = static_cast<CKPBase*>(m_Children.GetAt(i));
    if (!pEach) continue;
    if (!pChild || pEach == pChild)
      pEach->RemoveStyle(KPSTYLE_HIDDEN);
    else
      pEach->AddStyle(KPSTYLE_HIDDEN);
  }
}

void CCutBase::ToggleMaximise(CKPBase* pChild) {
  // While a child is maximised the call restores, whatever pChild is; going straight to another
  // child takes two calls.
  if (m_pMaximised) {
    m_pMaximised = nullptr;
    if (m_pView) {
      // The view loses all its objects, so the whole container has to be attached again.
      m_pView->RemoveAllObjects();
      AttachToView(m_pView, 1);
    }
    ShowOnly(nullptr);
  } else {
    m_pMaximised = pChild;
    ShowOnly(pChild);
    if (m_pView) m_pView->RemoveAllObjects();
    AttachChild(pChild);
  }
  if (m_pView) m_pView->BeforeRefresh(0, 0, 0, 0, -1);
}

// ---- Updates ----

void CCutBase::Refresh() {
  for (INT_PTR i = 0; i < m_OwnObjects.GetSize(); ++i) {
    auto* pObject = static_cast<CKPBase*>(m_OwnObjects.GetAt(i));
    if (pObject->TestFlags(KPFLAG_SELECTABLE)) pObject->Refresh();
  }
}

void CCutBase::UpdateData(CViewObject* pView, WPARAM a, LPARAM b) {
  if (!pView) pView = m_pView;
  if (!pView) return;
  for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) static_cast<CKPBase*>(m_Figures.GetAt(i))->UpdateData(pView, a, b);
  // The container is redrawn once, after all figures have taken the update.
  m_rcDrawn = m_rcCurrent;
  pView->RedrawObject(this);
}

int CCutBase::FlushPendingRedraws() {
  for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i) {
    auto* pFigure = static_cast<CKPBase*>(m_Figures.GetAt(i));
    auto* pMinute = dynamic_cast<CKPMinuteFigure*>(pFigure);
    DWORD* pState = pMinute ? pMinute->GetDataState() : nullptr;
    CFigurePainterBase* pPainter = pMinute ? pMinute->GetPainter() : nullptr;
    const BOOL bWholeView = pFigure->HasStyle(KPSTYLE_REDRAW_VIEW) != 0;
    // A figure is pending through its data state bits, a painter index other than -1, or its style
    // bit. One that is not a CKPMinuteFigure can be pending through the style bit only.
    const BOOL bPending = (pState && (*pState & FIGURE_PENDING_BITS)) ||
                          (pPainter && pPainter->GetPendingIndex() != -1) || bWholeView;
    if (!bPending) continue;
    // The marks are cleared as the redraw is requested; otherwise each later flush would draw the
    // figure again.
    if (pState) *pState &= ~FIGURE_PENDING_BITS;
    if (pPainter) pPainter->SetPendingIndex(-1);
    if (bWholeView) {
      if (m_pView) m_pView->RedrawObject(nullptr);
    } else {
      pFigure->Invalidate(m_pView);
    }
    pFigure->RemoveStyle(KPSTYLE_REDRAW_VIEW);
  }
  // This is the number of figures, not of redraws.
  return (int)m_Figures.GetSize();
}

void CCutBase::SetFigureFlags(DWORD dwSet, DWORD dwClear) {
  for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i)
    if (auto* pMinute = dynamic_cast<CKPMinuteFigure*>(static_cast<CKPBase*>(m_Figures.GetAt(i))))
      if (CFigurePainterBase* pPainter = pMinute->GetPainter()) pPainter->SetFlags(dwSet, dwClear);
}

int CCutBase::TakePendingValue() {
  // The hook runs before the value is read, so an override can still change it.
  if (m_pView) OnPendingValueTaken(-1, -1, m_pView);
  // A stored 2 is reported as 0, other values as they are; either way the next call starts from 0.
  const int nValue = m_nPendingValue == 2 ? 0 : m_nPendingValue;
  m_nPendingValue = 0;
  return nValue;
}

void CCutBase::OnPendingValueTaken(int, int, CViewObject*) {}
int CCutBase::ForwardCommand(LPARAM) { return 0; }
int CCutBase::TrackMouse(int, int, int, UINT, CViewObject*) { return 0; }
int CCutBase::EndTrackMouse(int, int, int, CViewObject*) { return 0; }

// The view link's notifications reach every figure through its own link.
void CCutBase::OnLinkNotify(WPARAM wParam, LPARAM lParam) {
  for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i)
    if (auto* pFigure = static_cast<CKPBase*>(m_Figures.GetAt(i))) pFigure->GetViewLink()->OnLinkNotify(wParam, lParam);
}

void CCutBase::OnLinkNotifyEx(WPARAM wParam, LPARAM lParam) {
  for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i)
    if (auto* pFigure = static_cast<CKPBase*>(m_Figures.GetAt(i))) pFigure->GetViewLink()->OnLinkNotifyEx(wParam, lParam);
}

// ---- The tip ----

void CCutBase::PlaceTip(LPARAM bShow, int left, int top, int right, int bottom) {
  const CRect rect(left, top, right, bottom);
  if (!m_pTip || rect.IsRectEmpty()) return;
  CRect rcTip;
  m_pTip->GetRect(&rcTip);
  // Only the height of the table is kept; its place is computed anew. In a pane from (0, 0) to
  // (800, 400) a table 120 high goes to x 750 to 799, y 0 to 120 on the right, or to x 0 to 50, y
  // 14 to 134 on the left.
  const int nHeight = rcTip.Height();
  if (GetPublicData()->TestOptionBits(OPTION_TIP_AT_RIGHT) && (m_nTipKind & 4))
    rcTip.SetRect(right - 50, top, right - 1, top + nHeight);
  else
    rcTip.SetRect(0, top + 14, 50, top + 14 + nHeight);
  // Without a view the base SetRect only stores the rectangle; the redraw is left to Show.
  m_pTip->SetRect(&rcTip, nullptr);
  m_pTip->Show((int)bShow, m_pView);
}

void CCutBase::SetTip(LPARAM lData, int nKind, BOOL bReplace) {
  // A table is made when there is none, or when a replacing call names another kind. With kind 1
  // present, a replacing call for kind 4 rebuilds it, while one for kind 0 keeps it.
  if ((bReplace && nKind != m_nTipKind && nKind != 0) || !m_pTip) {
    if (m_pTip) {
      if (m_pView) m_pView->RemoveObject(m_pTip);
      delete m_pTip;
      // CreateTip would add the old pointer to the view again if it were not null.
      m_pTip = nullptr;
    }
    // Must be set before AttachToView, which creates the table only for a kind other than 0.
    m_nTipKind = nKind;
    // Only the table is new: the view keeps its other objects (a right-hand panel, say).
    if (m_pView) {
      AttachToView(m_pView, 1);
      LayoutMaximised(m_rcCurrent, m_pView);
    }
  }
  // Still null for kind 0, without a view, or when no maker supplied a table.
  if (!m_pTip) return;
  if (bReplace) {
    PlaceTip(1, m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.right, m_rcCurrent.bottom);
    if (g_pCursorValuesSetter) g_pCursorValuesSetter(m_pTip, lData);
  } else if (m_pView) {
    m_pView->RedrawObject(m_pTip);
  }
}

// ---- Time labels ----

CString CCutBase::FormatTimeLabel(int nIndex, CString* pText, int nType) {
  CString strText;
  time_t tTime = 0;
  // The market's record is kept under the exchange's type, without the security's sub-type:
  // looked up by the full type, a sub-typed security's times would all be empty.
  if (nIndex >= 0 && m_pStock && GetMarketInfoOfType(m_pStock->m_Key.m_wMarketType) &&
      GetTimeOfMinuteIndex(tTime, m_pStock->m_Key.m_wMarketType, nIndex, nType == 4)) {
    struct tm tmLocal {};
    localtime_r(&tTime, &tmLocal);
    // tm_mon counts from 0. For 5 March, 09:30, types 3 and 4 give "09:30", type 1 gives
    // "03/05-09:30" and the others "03050930".
    const int nMonth = tmLocal.tm_mon + 1;
    if (nType == 3 || nType == 4)
      strText.Format("%02d:%02d", tmLocal.tm_hour, tmLocal.tm_min);
    else if (nType == 1)
      strText.Format("%02d/%02d-%02d:%02d", nMonth, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min);
    else
      strText.Format("%02d%02d%02d%02d", nMonth, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min);
  }
  if (pText) *pText = strText;
  return strText;
}

// ---- Archive and contents ----

void CCutBase::Serialize(CArchive& ar) {
  CKPDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    // The byte tells the load whether a record follows.
    ar << (BYTE)(m_pStock ? 1 : 0);
    if (m_pStock) m_pStock->Serialize(ar);
    return;
  }
  // The old record goes first, so a stream without one, or a failed read, leaves the container
  // with none.
  delete m_pStock;
  m_pStock = nullptr;
  BYTE cFlag;
  ar >> cFlag;
  if (cFlag != 1) return;
  auto* pRecord = new StockRecord;
  try {
    pRecord->Serialize(ar);
  } catch (...) {
    // m_pStock does not point to the new record yet, so a failed read has to free it here.
    delete pRecord;
    throw;
  }
  m_pStock = pRecord;
  // The security list's record is newer; a security it no longer holds keeps the stored one.
  if (const StockRecord* pListed = FindStockByCode(&pRecord->m_Key, FALSE)) pRecord->CopyFrom(pListed);
}

void CCutBase::ForgetChild(CKPBase* pObject) {
  // Running backwards, RemoveAt cannot make the loop skip an entry, and duplicates go too.
  for (INT_PTR i = m_Children.GetSize() - 1; i >= 0; --i)
    if (m_Children.GetAt(i) == pObject) m_Children.RemoveAt(i);
  // Otherwise LayoutMaximised would call an object that may already be deleted.
  if (m_pMaximised == pObject) m_pMaximised = nullptr;
}

void CCutBase::ReleaseChild(CKPBase* pObject) {
  if (!pObject) return;
  // Nothing is deleted: ownership passes to the caller, and the object still names this container
  // as its parent.
  ForgetChild(pObject);
  for (CPtrArray* pArray : {&m_OwnObjects, &m_Figures})
    for (INT_PTR i = pArray->GetSize() - 1; i >= 0; --i)
      if (pArray->GetAt(i) == pObject) pArray->RemoveAt(i);
  if (m_pView) m_pView->RemoveObject(pObject);
}

void CCutBase::FreeOwned() {
  for (CPtrArray* pArray : {&m_OwnObjects, &m_Figures}) {
    for (INT_PTR i = 0; i < pArray->GetSize(); ++i) {
      auto* pObject = static_cast<CKPBase*>(pArray->GetAt(i));
      pObject->DeleteContents();
      // ReleaseChild would not do here, since it removes entries from the array being walked.
      ForgetChild(pObject);
      if (m_pView) m_pView->RemoveObject(pObject);
      delete pObject;
    }
    // Emptying the arrays lets the destructor run this again after DeleteContents without deleting
    // anything twice.
    pArray->RemoveAll();
  }
  for (CCursorLabelBase** pSlot : {&m_pMarkerA, &m_pMarkerB}) {
    if (!*pSlot) continue;
    if (m_pView) m_pView->RemoveObject(*pSlot);
    delete *pSlot;
    *pSlot = nullptr;
  }
  if (m_pTip) {
    if (m_pView) m_pView->RemoveObject(m_pTip);
    delete m_pTip;
    m_pTip = nullptr;
  }
}

void CCutBase::DeleteContents() {
  CKPDrawObj::DeleteContents();
  FreeOwned();
}
