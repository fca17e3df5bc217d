/*
 * Gives a chart object its rectangle, visibility, selection state, resize handles and its own copy
 * of a security record. Handle work rests on GetHandleCount and GetHandlePoint: drawing the
 * handles, their rectangles and the hit test all ask these two for positions. MoveHandleTo and
 * ResizeTo compute a new rectangle and end in SetRect, which stores it and has the view repaint.
 * CSelectionLink reads and writes the selection members of the object it was made for.
 */
#include "platform/platform.h"
#include "chartlib/objects/KPDrawObj.h"

#include "chartlib/views/ViewObject.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/docview/Document.h"
#include "platform/sys/files/Archive.h"
#include "platform/win/Input.h"

IMPLEMENT_SERIAL(CKPDrawObj, CKPBase, 0)

// ---- CSelectionLink ----

BOOL CSelectionLink::IsSelected() { return m_pObject->m_cSelected; }
int CSelectionLink::GetSelectionValueC() { return m_pObject->m_nSelection[2]; }
int CSelectionLink::GetSelectionValueA() { return m_pObject->m_nSelection[0]; }
// Only the byte changes here; no redraw is asked for.
void CSelectionLink::Select() { m_pObject->m_cSelected = 1; }
void CSelectionLink::Deselect() { m_pObject->m_cSelected = 0; }
void CSelectionLink::OnSelectionHook(LPARAM) {}
int CSelectionLink::OnSelectionHook2(WPARAM, LPARAM) { return 0; }
int CSelectionLink::OnSelectionHook3(LPARAM) { return -1; }
void CSelectionLink::OnSelectionHook4(WPARAM, LPARAM) {}

// ---- CKPDrawObj ----

CKPDrawObj::CKPDrawObj() : m_SelectionLink(this) {}

CKPDrawObj::CKPDrawObj(const RECT& rect) : CKPBase(rect), m_SelectionLink(this) {}

// The record copy is owned by this object; m_pOwner is not and is left alone.
CKPDrawObj::~CKPDrawObj() { delete m_pStock; }

void CKPDrawObj::Serialize(CArchive& ar) {
  CKPBase::Serialize(ar);
  // The owner is not part of the stream: after loading it is the archive's document.
  if (!ar.IsStoring()) m_pOwner = ar.m_pDocument;
}

void CKPDrawObj::DeleteContents() {
  delete m_pStock;
  // Must be null again, or the destructor would free the record a second time.
  m_pStock = nullptr;
}

int CKPDrawObj::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pRect) return 0;
  if (!pView) {
    m_rcCurrent = *pRect;
    return 1;
  }
  // The first redraw has to run while both rectangles still hold the old place; only then may the
  // new one be stored.
  m_rcDrawn = m_rcCurrent;
  pView->RedrawObject(this);
  m_rcCurrent = *pRect;
  m_rcDrawn = *pRect;
  pView->RedrawObject(this);
  return 1;
}

int CKPDrawObj::Show(int nShow, CViewObject* pView) {
  // An unchanged state ends here, so the children are not touched either.
  if (nShow == m_cVisible) return nShow;
  m_cVisible = (signed char)nShow;
  for (INT_PTR i = m_Children.GetSize() - 1; i >= 0; --i) {
    auto* pChild = static_cast<CKPBase*>(m_Children.GetAt(i));
    if (pChild) pChild->Show(nShow, pView);
  }
  // Children receive pView as passed, so for null a child with this Show falls back to its own
  // view in the same way.
  CViewObject* pTarget = pView ? pView : m_pView;
  if (pTarget) {
    m_rcDrawn = m_rcCurrent;
    pTarget->RedrawObject(this);
  }
  return nShow;
}

int CKPDrawObj::ChangeStock(const StockRecord*) { return 0; }
int CKPDrawObj::HitTest(int, int, CViewObject*, int, LPARAM) { return 0; }
int CKPDrawObj::GetCursorTexts(void*, int, POINT) { return 0; }

StockRecord* CKPDrawObj::GetStockRecord() { return m_pStock; }

int CKPDrawObj::CopyStockRecord(const StockRecord* pRecord) {
  // Never creates a record or switches to another security; SetStockRecord does both.
  if (!m_pStock || !pRecord || m_pStock->m_Key != pRecord->m_Key) return 0;
  m_pStock->CopyFrom(pRecord);
  return 1;
}

void CKPDrawObj::SetStockRecord(const StockRecord* pRecord) {
  if (!pRecord) return;
  if (!m_pStock) m_pStock = new StockRecord;
  m_pStock->CopyFrom(pRecord);
}

int CKPDrawObj::GetHandleCount() { return 8; }

POINT* CKPDrawObj::GetHandlePoint(POINT* pPoint, int nHandle) {
  if (!pPoint) return pPoint;
  const CRect& r = m_rcCurrent;
  // Halves round towards left and top: from left 10 to right 21 the centre is 10 + 11 / 2 = 15.
  const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  switch (nHandle) {
    case 1: *pPoint = {r.left, r.top}; break;
    case 2: *pPoint = {cx, r.top}; break;
    case 3: *pPoint = {r.right, r.top}; break;
    case 4: *pPoint = {r.right, cy}; break;
    case 5: *pPoint = {r.right, r.bottom}; break;
    case 6: *pPoint = {cx, r.bottom}; break;
    case 7: *pPoint = {r.left, r.bottom}; break;
    case 8: *pPoint = {r.left, cy}; break;
    default: *pPoint = {-1, -1}; break;
  }
  return pPoint;
}

HCURSOR CKPDrawObj::GetHandleCursor(int nHandle) {
  switch (nHandle) {
    case 1:
    case 5: return ::LoadCursor(nullptr, IDC_SIZENWSE);
    case 2:
    case 6: return ::LoadCursor(nullptr, IDC_SIZENS);
    case 3:
    case 7: return ::LoadCursor(nullptr, IDC_SIZENESW);
    case 4:
    case 8: return ::LoadCursor(nullptr, IDC_SIZEWE);
    default: return nullptr;
  }
}

void CKPDrawObj::Draw(CDC*, int) {}

void CKPDrawObj::DrawHandles(CDC* pDC, int nMode, const RECT* pClip) {
  // A null clip rectangle fails IntersectsRect, so nothing is drawn. Inverting the same squares
  // twice restores the pixels, so a second identical call erases the handles.
  if (!pDC || !IntersectsRect(pClip) || !(m_dwStyle & KPSTYLE_HANDLES) || (nMode != 1 && nMode != 2)) return;
  const int nCount = GetHandleCount();
  for (int i = 1; i <= nCount; ++i) {
    POINT pt;
    GetHandlePoint(&pt, i);
    if (pt.x == -1 && pt.y == -1) continue;
    // Right and bottom are exclusive, hence + 3: a handle at x = 10 covers pixels 8 to 12.
    const CRect rc(pt.x - 2, pt.y - 2, pt.x + 3, pt.y + 3);
    pDC->InvertRect(&rc);
  }
}

int CKPDrawObj::ResizeTo(SIZE size, CViewObject* pView) {
  const CRect rc(m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.left + size.cx, m_rcCurrent.top + size.cy);
  return SetRect(&rc, pView);
}

CRect CKPDrawObj::GetHandleRect(int nHandle, CViewObject* pView) {
  POINT pt;
  GetHandlePoint(&pt, nHandle);
  if (pt.x == -1 && pt.y == -1) return CRect(0, 0, 0, 0);
  // The square is built in device units and mapped back, so a handle keeps its size on the screen
  // whatever the view's scale.
  if (pView) pView->LPtoDP(&pt);
  CRect rc(pt.x - 3, pt.y - 3, pt.x + 3, pt.y + 3);
  if (pView) pView->DPtoLP(&rc);
  return rc;
}

int CKPDrawObj::HitTestHandles(int x, int y, CViewObject* pView) {
  const int nCount = GetHandleCount();
  const POINT pt{x, y};
  for (int i = 1; i <= nCount; ++i) {
    CRect rc = GetHandleRect(i, pView);
    // Mapping back can swap the edges when an axis is reversed, and PtInRect finds no point in a
    // swapped rectangle.
    rc.NormalizeRect();
    if (rc.PtInRect(pt)) return i;
  }
  return 0;
}

BOOL CKPDrawObj::IntersectsRect(const RECT* pRect) {
  if ((m_dwStyle & KPSTYLE_NO_HITTEST) || !IsVisible() || !pRect) return FALSE;
  CRect rcOwn = m_rcCurrent;
  // The stored rectangle may have crossed edges, since MoveHandleTo does not reorder them, so
  // normalised copies are compared.
  rcOwn.NormalizeRect();
  if (rcOwn.IsRectEmpty()) return FALSE;
  CRect rcOther = *pRect;
  rcOther.NormalizeRect();
  CRect rcBoth;
  return rcBoth.IntersectRect(&rcOwn, &rcOther);
}

void CKPDrawObj::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  CRect rc = m_rcCurrent;
  switch (nHandle) {
    case 1: rc.left = x; rc.top = y; break;
    case 2: rc.top = y; break;
    case 3: rc.right = x; rc.top = y; break;
    case 4: rc.right = x; break;
    case 5: rc.right = x; rc.bottom = y; break;
    case 6: rc.bottom = y; break;
    case 7: rc.left = x; rc.bottom = y; break;
    case 8: rc.left = x; break;
    default: break;
  }
  SetRect(&rc, pView);
}

void CKPDrawObj::OnActivate(WPARAM, LPARAM) {}
// The object must come from new, and nobody may use it after this call.
void CKPDrawObj::Destroy() { delete this; }
int CKPDrawObj::OnKey(UINT, UINT, UINT, LPARAM) { return 0; }
