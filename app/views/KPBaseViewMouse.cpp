// The page view's mouse machine: selecting drawing objects by click, hover and rubber band,
// moving and reshaping them by their handles, the drawing-tool cursors and commands, and
// the invalidation of one object's place.
#include <cstring>

#include "app/views/KPBaseView.h"
#include "studies/LineStudyCommands.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/objects/KPDrawObj.h"
#include "chartlib/panes/CutBase.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"

namespace {

// The view style bits of a line-study drag: toggled by a press on a study, and set by the
// chart library while the drag clips the cursor.
constexpr DWORD kStyleStudyToggle = 0x100000;
constexpr DWORD kStyleStudyClip = 0x200000;
// The chart page's pan state.
constexpr DWORD kPageStylePan = 0x8000;
// The K-line figure of a chart page, whose line studies are kept per security.
constexpr DWORD kKLineFigure = 0x20000;
// Object style bits: reshaped by its handles, moved as a whole.
constexpr DWORD kObjectReshapes = 0x1;
constexpr DWORD kObjectMoves = 0x2;

// Tool cursors.
constexpr UINT kCursorLineTool = 28552;
constexpr UINT kCursorTextTool = 28557;
constexpr UINT kCursorDragTool = 28558;

CKPDrawObj* AsDrawObj(void* p) { return dynamic_cast<CKPDrawObj*>(static_cast<CKPBase*>(p)); }

// The object's handle under a logical point: 0 none, 1-8 the frame handles, -32000 a line
// study, other codes the object's own.
int HandleAt(CKPBase* pObject, CPoint pt, CViewObject* pView, int nPressed, UINT nFlags) {
  CKPDrawObj* pDrawn = dynamic_cast<CKPDrawObj*>(pObject);
  return pDrawn ? pDrawn->HitTest(pt.x, pt.y, pView, nPressed, LPARAM(nFlags)) : 0;
}

void SetHandleCursor(CKPBase* pObject, int nCode) {
  if (CKPDrawObj* pDrawn = dynamic_cast<CKPDrawObj*>(pObject))
    if (HCURSOR hCursor = pDrawn->GetHandleCursor(nCode)) ::SetCursor(hCursor);
}

void SetArrowCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }

// The pan cursors of the terminal: the hand closed while a button holds the chart, else open.
void SetPanCursor(BOOL bPressed) {
  CPublicData* pData = GetPublicData();
  HCURSOR hCursor = pData ? pData->m_hCursors[bPressed ? 14 : 15] : nullptr;
  ::SetCursor(hCursor ? hCursor : ::LoadCursor(nullptr, IDC_SIZEALL));
}

// Whether the object's rectangle meets a logical rectangle; hidden or empty objects never do.
BOOL ObjectMeets(CKPBase* pObject, const CRect& rc) {
  if (!pObject || !pObject->IsVisible()) return FALSE;
  if (CKPDrawObj* pDrawn = dynamic_cast<CKPDrawObj*>(pObject)) return pDrawn->IntersectsRect(&rc);
  CRect rcObject;
  pObject->GetRect(&rcObject);
  rcObject.NormalizeRect();
  CRect rcBoth;
  return !rcObject.IsRectEmpty() && rcBoth.IntersectRect(&rcObject, &rc);
}

}  // namespace

// ---- Selection ----

CKPBase* CKPBaseView::FindObjectAt(CPoint ptLogical) {
  const CRect rcPoint(ptLogical.x, ptLogical.y, ptLogical.x + 1, ptLogical.y + 1);
  for (POSITION pos = m_ObjectList.GetTailPosition(); pos;) {
    auto* pObject = static_cast<CKPBase*>(m_ObjectList.GetPrev(pos));
    if (pObject && pObject->IsVisible() && ObjectMeets(pObject, rcPoint)) return pObject;
  }
  return nullptr;
}

BOOL CKPBaseView::IsObjectSelected(CKPBase* pObject) { return pObject && m_SecondList.Find(pObject) != nullptr; }

void CKPBaseView::SelectObject(CKPBase* pObject, BOOL bAdd) {
  if (!bAdd) {
    while (!m_SecondList.IsEmpty()) {
      auto* pOld = static_cast<CKPBase*>(m_SecondList.RemoveHead());
      if (pOld != pObject) InvalidateObject(pOld);
    }
  }
  if (!pObject || IsObjectSelected(pObject)) return;
  m_SecondList.AddTail(pObject);
  InvalidateObject(pObject);
}

void CKPBaseView::SelectObjectsInRect(CRect rcDevice, BOOL bAdd) {
  if (!bAdd) SelectObject(nullptr, FALSE);
  rcDevice.NormalizeRect();
  CRect rc = rcDevice;
  DPtoLP(&rc);
  rc.NormalizeRect();
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;) {
    auto* pObject = static_cast<CKPBase*>(m_ObjectList.GetNext(pos));
    if (!ObjectMeets(pObject, rc) || IsObjectSelected(pObject)) continue;
    m_SecondList.AddTail(pObject);
    InvalidateObject(pObject);
  }
}

CKPBase* CKPBaseView::GetSingleSelection() {
  return m_SecondList.GetCount() == 1 ? static_cast<CKPBase*>(m_SecondList.GetHead()) : nullptr;
}

BOOL CKPBaseView::IsPanState() { return PageHasStyle(kPageStylePan) != 0; }

// ---- Invalidation ----

int CKPBaseView::InvalidateObject(CKPBase* pObject) {
  if (!m_hWnd || !::IsWindow(m_hWnd) || !IsWindowVisible() || !pObject || !pObject->IsVisible()) return 0;
  CRect rc;
  pObject->GetDrawRect(&rc);
  rc.NormalizeRect();
  if (rc.IsRectEmpty()) return 0;
  // An object redrawn at the same place invalidates the same area again, without a
  // conversion; the cache is the view's own, as its units and selection are.
  if (rc == m_rcLastObject) {
    rc = m_rcLastInvalidated;
  } else {
    m_rcLastObject = rc;
    LPtoDP(&rc);
    rc.InflateRect(4, 4);
    if (m_bActive && IsObjectSelected(pObject)) rc.InflateRect(4, 5, 5, 4);  // the selection marks
  }
  CRect rcView;
  GetViewClientRect(&rcView);
  rc.IntersectRect(&rc, &rcView);
  m_rcLastInvalidated = rc;
  InvalidateRect(&rc, FALSE);
  return 1;
}

// ---- The mouse ----

void CKPBaseView::DrawBandRect(const CRect& rcBand) {
  CClientDC dc(this);
  CRect rc = rcBand;
  rc.NormalizeRect();
  dc.DrawFocusRect(&rc);
}

void CKPBaseView::OnLButtonDown(UINT nFlags, CPoint point) {
  m_nLastMouseMessage = WM_LBUTTONDOWN;
  if (!m_bActive) {
    SetArrowCursor();
    return;
  }
  CPoint pt = point;
  DPtoLP(&pt);
  if (IsPanState())
    SetPanCursor(TRUE);
  else
    SetCapture();
  m_nButtonFlags = int(nFlags);
  m_ptPress = m_ptCurrent = point;
  m_ptLastLogical = pt;
  m_nDragMode = 0;
  // A code of an earlier press (a line-study drag) would make this release save again.
  m_nHitCode = 0;
  CKPBase* pObject = FindObjectAt(pt);
  if (pObject && pObject == GetSingleSelection()) {
    m_nHitCode = HandleAt(pObject, pt, this, 1, nFlags);
    if (m_nHitCode) m_nDragMode = 3;
    if (m_nHitCode == -32000) {
      if (TestStateFlags(kStyleStudyToggle))
        ClearStateFlags(kStyleStudyToggle, FALSE);
      else
        SetStateFlags(kStyleStudyToggle, FALSE);
    }
  }
  if (m_nDragMode == 0 && pObject && pObject->IsVisible()) {
    m_nDragMode = 2;
    if (!IsObjectSelected(pObject)) SelectObject(pObject, (nFlags & MK_SHIFT) != 0);
    m_nHitCode = HandleAt(pObject, pt, this, 1, nFlags);
    if (m_nHitCode) m_nDragMode = 3;
  }
  if (m_nDragMode == 0 && m_nDrawTool == 0) {
    // Empty space: a rubber band; Shift keeps what is selected.
    if (!(nFlags & MK_SHIFT)) m_SecondList.RemoveAll();
    m_nDragMode = 1;
    DrawBandRect(CRect(point, point));
  }
}

void CKPBaseView::OnMouseMove(UINT nFlags, CPoint point) {
  m_nLastMouseMessage = WM_MOUSEMOVE;
  if (point == m_ptLastMove) return;
  m_ptLastMove = point;
  if (!m_bActive) {
    SetArrowCursor();
    return;
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  if (!rcClient.PtInRect(point)) return;
  CPoint pt = point;
  DPtoLP(&pt);

  // Hovering with nothing selected selects the object under the mouse.
  if (m_SecondList.IsEmpty()) {
    if (CKPBase* pObject = FindObjectAt(pt)) {
      if (pObject->IsVisible()) {
        SelectObject(pObject, (nFlags & MK_SHIFT) != 0);
        if (int nCode = HandleAt(pObject, pt, this, 0, nFlags)) {
          m_nHitCode = nCode;
          m_nDragMode = 3;
        }
      }
      return;
    }
  }

  if (IsPanState()) {
    SetPanCursor(nFlags == MK_LBUTTON || nFlags == MK_RBUTTON);
    if (CKPBase* pSingle = GetSingleSelection(); pSingle && HandleAt(pSingle, pt, this, 0, nFlags)) return;
    if (m_nHitCode) {
      for (POSITION pos = m_SecondList.GetHeadPosition(); pos;) {
        CKPDrawObj* pDrawn = AsDrawObj(m_SecondList.GetNext(pos));
        if (pDrawn && (pDrawn->GetStyle() & kObjectReshapes)) pDrawn->MoveHandleTo(m_nHitCode, pt.x, pt.y, this);
      }
    }
    return;
  }

  if (SetDrawToolCursor(nFlags, point.x, point.y)) return;

  const BOOL bCaptured = GetCapture() == this;
  if (m_nHitCode != -32000 && m_nDrawTool == 0) {
    if (CKPBase* pSingle = GetSingleSelection()) {
      if (int nCode = HandleAt(pSingle, pt, this, 0, nFlags)) {
        SetHandleCursor(pSingle, nCode);
        return;
      }
    }
    SetArrowCursor();
    if (!bCaptured) return;
  } else if (!bCaptured) {
    if (CKPBase* pSingle = GetSingleSelection()) {
      if (int nCode = HandleAt(pSingle, pt, this, 0, nFlags)) {
        SetHandleCursor(pSingle, nCode);
        return;
      }
    }
    m_ptCurrent = point;
    if (m_nDrawTool == 0) SetArrowCursor();
    return;
  }

  if (m_nDragMode == 1) {
    DrawBandRect(CRect(m_ptPress, m_ptCurrent));  // the old band goes
    DrawBandRect(CRect(m_ptPress, point));
    m_ptCurrent = point;
    if (m_nDrawTool == 0) SetArrowCursor();
    return;
  }

  const CSize delta = pt - m_ptLastLogical;
  for (POSITION pos = m_SecondList.GetHeadPosition(); pos;) {
    CKPDrawObj* pDrawn = AsDrawObj(m_SecondList.GetNext(pos));
    if (!pDrawn) continue;
    const DWORD dwStyle = pDrawn->GetStyle();
    if (m_nDragMode == 2) {
      if (dwStyle & kObjectMoves) {
        CRect rc;
        pDrawn->GetRect(&rc);
        rc.OffsetRect(delta);
        pDrawn->SetRect(&rc, this);
      }
    } else if (m_nHitCode && (dwStyle & kObjectReshapes)) {
      pDrawn->MoveHandleTo(m_nHitCode, pt.x, pt.y, this);
    }
  }
  m_ptLastLogical = pt;
  m_ptCurrent = point;
  if (m_nDragMode == 3 && !m_SecondList.IsEmpty())
    SetHandleCursor(static_cast<CKPBase*>(m_SecondList.GetHead()), m_nHitCode);
  else if (m_nDrawTool == 0)
    SetArrowCursor();
}

void CKPBaseView::OnLButtonUp(UINT, CPoint) {
  m_nLastMouseMessage = WM_LBUTTONUP;
  if (!m_bActive) {
    SetArrowCursor();
    return;
  }
  if (IsPanState()) {
    SetPanCursor(FALSE);
    return;
  }
  if (GetCapture() == this && m_nDrawTool == 0 && m_nDragMode == 1) {
    DrawBandRect(CRect(m_ptPress, m_ptCurrent));
    SelectObjectsInRect(CRect(m_ptPress, m_ptCurrent), TRUE);
  }
  m_nDrawTool = 0;
  if (GetCapture() == this) ::ReleaseCapture();
  if (m_nHitCode == -32000) {
    ::ClipCursor(nullptr);
    ClearStateFlags(kStyleStudyClip, FALSE);
    if (!m_SecondList.IsEmpty()) InvalidateObject(static_cast<CKPBase*>(m_SecondList.GetHead()));
    SaveLineStudies();
  }
}

void CKPBaseView::OnLButtonDblClk(UINT nFlags, CPoint point) {
  m_ptLastMove.x = -1;  // the next move is processed
  if (!m_bActive) {
    SetArrowCursor();
    return;
  }
  if (CKPBase* pSingle = GetSingleSelection()) {
    CPoint pt = point;
    DPtoLP(&pt);
    m_nHitCode = HandleAt(pSingle, pt, this, 1, nFlags);
    if (CKPDrawObj* pDrawn = dynamic_cast<CKPDrawObj*>(pSingle))
      pDrawn->OnActivate(WPARAM(m_nHitCode), reinterpret_cast<LPARAM>(static_cast<CViewObject*>(this)));
    return;
  }
  Default();
}

int CKPBaseView::SetDrawToolCursor(UINT, int, int) {
  const int nTool = m_nDrawTool;
  if (nTool == 1 || nTool == 2 || nTool == 4) return 1;
  UINT nCursor = 0;
  if (nTool == 3) {
    nCursor = kCursorDragTool;
    m_bClickArmed = 0;
  } else if (nTool >= 30082 && nTool <= 30097) {
    nCursor = kCursorLineTool;
  } else if (nTool == 30098) {
    nCursor = kCursorTextTool;
  }
  if (nCursor) {
    HCURSOR hCursor = AfxGetApp() ? AfxGetApp()->LoadCursor(nCursor) : nullptr;
    if (!hCursor) hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nCursor));
    if (hCursor) ::SetCursor(hCursor);
  }
  return 0;
}

// ---- Drawing tools and line studies ----

CKPMinuteFigure* CKPBaseView::FindKLineFigure() {
  auto* pPage = dynamic_cast<CCutBase*>(m_pCurrentPage);
  if (!pPage) return nullptr;
  for (int i = 0; i < pPage->GetFigureCount(); ++i) {
    auto* pFigure = dynamic_cast<CKPMinuteFigure*>(pPage->GetFigureAt(i));
    if (pFigure && (pFigure->HasStyle(kKLineFigure) || (pFigure->GetFigureKind() & kKLineFigure))) return pFigure;
  }
  return nullptr;
}

CString CKPBaseView::LineStudyFilePath(StockRecord* pStock) { return CKPMinuteFigure::GetStudyFilePath(pStock); }

BOOL CKPBaseView::SerializeLineStudies(BOOL bSave) {
  CKPMinuteFigure* pFigure = FindKLineFigure();
  StockRecord* pStock = pFigure ? GetCurrentStock() : nullptr;
  if (!pFigure || !pStock) return FALSE;
  return pFigure->SerializeDrawLines(pStock, bSave);
}

BOOL CKPBaseView::SaveLineStudies() { return SerializeLineStudies(TRUE); }

void CKPBaseView::OnDrawToolCommand(UINT nID) {
  if (nID >= 30081 && nID <= 30100) {
    if (IsPanState()) {
      AfxMessageBox("\xD4\xDA\xC6\xBD\xD2\xC6\xD7\xB4\xCC\xAC\xCF\xC2\xB2\xBB\xC4\xDC\xBB\xAD\xCF\xDF!");  // 在平移状态下不能画线!
      return;
    }
    m_nDrawTool = int(nID);
    return;
  }
  // The study commands (list, delete all of the period, delete, save, reload) are the line
  // studies' own.
  OnLineStudyCommand(this, nID);
}
