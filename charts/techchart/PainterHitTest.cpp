// The interaction services of the painter: the mark rectangle of a zoom or range selection,
// the lookups of the figure's container and neighbours, the hit test of shapes and signal
// bands, and the small buttons of a figure's title band.
#include "platform/platform.h"

#include <cmath>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/techchart/FigureLinks.h"
#include "charts/techchart/FigurePainter.h"
#include "platform/afx/wnd/DC.h"

namespace {
// Turns pointer positions into answers about shapes, title buttons and neighbouring figures, and
// keeps the painter's mark rectangle. A shape test starts in world coordinates, is converted to
// pixels and then goes by style bits to a signal band, a plain rectangle or a segment. The mark
// depends on a stored rectangle, a style flag saying it is shown, and one width shared by all
// painters. Title buttons are placed from the corner rectangle, which both the hit test and the
// drawing read, so their slot order has to stay the same in both.
const char kScreenItem[] = "\xB1\xB3\xBE\xB0";  // 背景

// The band of a signal bar that a click may hit, and the code the hit adds.
bool SignalBand(const CFigureSignalObject* pSignal, int nIndex, CRect& rc, DWORD& dwCode) {
  // On entry rc is the bar's own pixel rectangle and is replaced by the band. The bits are tested
  // in order, so 0x2 wins over 0x4 and 0x4 over 0x8.
  const DWORD dwFlags = pSignal->GetSignalFlags();
  if (dwFlags & 0x2) {
    rc.SetRect(rc.left, rc.bottom, rc.right, rc.bottom + 16);
    dwCode = SIGNAL_HIT_BELOW;
  } else if (dwFlags & 0x4) {
    // With 10 signals, index 9 gets the 16 pixels above the bar and index 8 the 16 below; an
    // earlier index keeps the bar's own rectangle as its band.
    const int nCount = pSignal->GetSignalCount();
    if (nIndex == nCount - 1)
      rc.SetRect(rc.left, rc.top - 16, rc.right, rc.top);
    else if (nIndex == nCount - 2)
      rc.SetRect(rc.left, rc.bottom, rc.right, rc.bottom + 16);
    dwCode = SIGNAL_HIT_ITEM;
  } else if (dwFlags & 0x8) {
    rc.SetRect(rc.left, rc.bottom, rc.right, rc.bottom + 16);
    dwCode = SIGNAL_HIT_LOWER;
  } else {
    return false;
  }
  return true;
}

// The hit test of a shape in pixels; the signal bands are the owner's.
int HitTestPixelShape(CKPMinuteFigure* pOwner, DWORD dwStyle, POINT point, RECT rect, int nIndex) {
  // Returns 2 for these styles without looking at the point; 1 is a hit and 0 a miss.
  if (dwStyle & (0x10 | 0x20 | 0x40)) return 2;
  CRect rc(rect);
  // PtInRect finds nothing in a rectangle whose edges are swapped, so the copy is put in order
  // first.
  rc.NormalizeRect();
  if (dwStyle & 0x40000) {
    CFigureSignalObject* pSignal = pOwner ? pOwner->GetSignalObject() : nullptr;
    DWORD dwCode = 0;
    if (!pSignal || !SignalBand(pSignal, nIndex, rc, dwCode)) return 0;
    // Edges belong to the band.
    if (point.x < rc.left || point.x > rc.right || point.y < rc.top || point.y > rc.bottom) return 0;
    // A hit also changes the signal object by adding the band's code to its flags; style bit
    // 0x4000 makes the test a pure query.
    if (!(dwStyle & 0x4000)) pSignal->AddSignalFlags(dwCode);
    return 1;
  }
  // Unlike the signal band, PtInRect leaves out the right and bottom edges.
  if (dwStyle & (0x80 | 0x04 | 0x200)) return rc.PtInRect(point) ? 1 : 0;
  // A segment keeps its two ends as given: a normalised rectangle would turn a line rising to
  // the right into the other diagonal.
  return CFigurePainter::NearSegment(CPoint(rect.left, rect.top), CPoint(rect.right, rect.bottom), point) ? 1 : 0;
}
}  // namespace

// ---- Hit tests ----

int CFigurePainter::HitTestShape(DWORD dwStyle, POINT point, RECT rect, int nIndex, int, int) {
  CRect rc(rect);
  CPoint pt;
  // A coordinate of -1 is a marker and stays -1 instead of being converted. With left 10 and top
  // -1 the pair is converted together, but only left takes the result.
  if (rc.left != -1 || rc.top != -1) {
    WorldToPixelF(&pt, (float)rect.left, (float)rect.top);
    if (rect.left != -1) rc.left = pt.x;
    if (rect.top != -1) rc.top = pt.y;
  }
  if (rect.right != -1 || rect.bottom != -1) {
    WorldToPixelF(&pt, (float)rect.right, (float)rect.bottom);
    if (rect.right != -1) rc.right = pt.x;
    if (rect.bottom != -1) rc.bottom = pt.y;
  }
  return HitTestPixelShape(m_pHitOwner, dwStyle, point, rc, nIndex);
}

// Accepts the 3 by 3 pixel box around either end: for an end at (10,10), (11,9) hits and (12,10)
// does not.
BOOL CFigurePainter::NearPoint(POINT a, POINT b, POINT p) {
  auto within = [&](POINT q) { return std::abs(p.x - q.x) <= 1 && std::abs(p.y - q.y) <= 1; };
  return within(a) || within(b);
}

// The ends are tried first, because a point one pixel beyond an end would fail the x range check
// that follows.
BOOL CFigurePainter::NearSegment(POINT a, POINT b, POINT p) {
  if (NearPoint(a, b, p)) return TRUE;
  if (a.x > b.x) std::swap(a, b);
  if (p.x < a.x || p.x > b.x) return FALSE;
  if (a.x != b.x) {
    // The distance is measured vertically, not at right angles to the line. On (0,0)-(100,50) the
    // line is at y 20 for x 40, so a point at y 27 hits and one at y 28 does not.
    const float y = (float)(b.y - a.y) / (float)(b.x - a.x) * (float)(p.x - a.x) + (float)a.y;
    return std::fabs(y - (float)p.y) < 8;
  }
  // Here both ends share one x and the range check has already forced p.x to equal it, leaving
  // only the y range to test.
  if (a.y > b.y) std::swap(a, b);
  return a.y <= p.y && p.y <= b.y;
}

// ---- Mark rectangle ----

int& CFigurePainter::SharedMarkWidth() {
  // One value serves every painter, and callers change it through the returned reference. Until it
  // is set, GetMarkRect gives a rectangle of zero width.
  static int nWidth = 0;
  return nWidth;
}

void CFigurePainter::SetMarkRect(int left, int top, int right, int bottom, CKPMinuteFigure* pLeave, int nMode) {
  const CRect rc(left, top, right, bottom);
  switch (nMode) {
    case 2: return;
    // Mode 3 stores the rectangle without raising the shown flag, so GetMarkRect still answers
    // with an empty one.
    case 3: m_markRect = rc; return;
    case 0:
      m_markRect = rc;
      // A rectangle whose right is not beyond its left, or bottom not below its top, counts as
      // empty and does not raise the flag.
      if (!rc.IsRectEmpty()) m_style |= PAINTER_MARK_SHOWN;
      // Only one figure is to keep a mark: the other siblings lose theirs. Without a sibling list
      // or pLeave nothing is cleared.
      if (m_siblings && pLeave) {
        for (INT_PTR i = 0; i < m_siblings->GetSize(); ++i) {
          auto* pFigure = static_cast<CKPMinuteFigure*>(m_siblings->GetAt(i));
          if (!pFigure || pFigure == pLeave) continue;
          CFigurePainter* pPainter = PainterOf(pFigure);
          if (pPainter && (pPainter->m_style & PAINTER_MARK_SHOWN)) pPainter->ClearMarkRect();
        }
      }
      return;
    default:
      // The remaining modes only move a mark that already has an area; they cannot start one.
      if (m_markRect.IsRectEmpty()) return;
      m_markRect = rc;
      return;
  }
}

void CFigurePainter::ClearMarkRect() {
  if (!(m_style & PAINTER_MARK_SHOWN)) return;
  m_markRect.SetRectEmpty();
  m_style &= ~PAINTER_MARK_SHOWN;
}

CRect CFigurePainter::GetMarkRect() const {
  if (!(m_style & PAINTER_MARK_SHOWN)) return CRect(0, 0, 0, 0);
  // The right edge comes from the shared width and not from the stored rectangle: left 40 with a
  // width of 25 gives right 65, whatever right was set.
  return CRect(m_markRect.left, m_markRect.top, m_markRect.left + SharedMarkWidth(), m_markRect.bottom);
}

// ---- Containers and neighbours ----

BOOL CFigurePainter::OwnerInFirstContainer() const {
  if (!m_containers || m_containers->GetSize() == 0 || !m_owner) return FALSE;
  auto* pGroup = static_cast<CFigureGroup*>(m_containers->GetAt(0));
  return pGroup && pGroup->ContainsMember(m_owner->GetId());
}

CFigureGroup* CFigurePainter::FindFigureContainer(CKPMinuteFigure* pFigure) const {
  // A null figure asks for the owner's container; the first container holding the id wins.
  if (!pFigure) pFigure = m_owner;
  if (!m_containers || !pFigure) return nullptr;
  for (INT_PTR i = 0; i < m_containers->GetSize(); ++i) {
    auto* pGroup = static_cast<CFigureGroup*>(m_containers->GetAt(i));
    if (pGroup && pGroup->ContainsMember(pFigure->GetId())) return pGroup;
  }
  return nullptr;
}

CKPMinuteFigure* CFigurePainter::FindPreviousVisibleFigure(CKPMinuteFigure* pFigure, int nDirection) const {
  if (!m_containers || !pFigure) return nullptr;
  for (INT_PTR i = 0; i < m_containers->GetSize(); ++i) {
    auto* pGroup = static_cast<CFigureGroup*>(m_containers->GetAt(i));
    SHORT nPos = 0;
    if (!pGroup || !pGroup->IndexOfMember(pFigure->GetId(), &nPos)) continue;
    const int nCount = pGroup->GetMemberCount();
    // Zero walks back and any other direction walks forward: from position 2 of 5 that is 1, 0 or
    // 3, 4. If no visible figure turns up, the search goes on to the next container that holds the
    // figure.
    for (int k = nDirection ? nPos + 1 : nPos - 1; nDirection ? k < nCount : k >= 0; k += nDirection ? 1 : -1) {
      auto* pOther = dynamic_cast<CKPMinuteFigure*>(pGroup->MemberAt((SHORT)k));
      if (pOther && pOther->IsVisible()) return pOther;
    }
  }
  return nullptr;
}

CFigureExtremeMark* CFigurePainter::GetOwnerExtremeMark(int nWhich) const {
  return m_owner ? m_owner->GetExtremeMark(nWhich) : nullptr;
}

BOOL CFigurePainter::IsRisingAt(int nIndex) const { return m_owner ? m_owner->IsRisingAt(nIndex) : FALSE; }

// ---- Title buttons ----

CRect CFigurePainter::GetCornerRect(int nMode) const {
  const int t = m_frame.top, h = m_margins[1];
  // The right margin takes precedence and gives a zero-width rectangle at the plot's edge for
  // every mode. An all-zero rectangle means there is no margin to put buttons in.
  if (m_style & PAINTER_RIGHT_MARGIN) return CRect(m_plot.right, t, m_plot.right, t + h);
  if (!(m_style & PAINTER_LEFT_MARGIN)) return CRect(0, 0, 0, 0);
  switch (nMode) {
    case 0: return CRect(m_frame.left, t, m_plot.left, t + h);
    case 1: return CRect(0, t, m_plot.left, t + h);
    default: return CRect(m_frame.left + 1, t, m_frame.left + 1, t + h);
  }
}

int CFigurePainter::HitTestTitleButtons(int x, int y, DWORD dwButtons) const {
  CRect r = GetCornerRect(2);
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return -1;
  // The corner rectangle for this mode has no width and only marks the start, so it is widened to
  // one 16-pixel slot.
  r.right = r.left + 16;
  const CPoint pt(x, y);
  auto next = [&r] { r.OffsetRect(16, 0); };
  // Only buttons present in dwButtons take a slot. With the close and next buttons and a left
  // margin at frame left 100, close covers x 101 to 116 and next 117 to 132, so x 120 gives next.
  if (dwButtons & TITLEBUTTON_CLOSE) {
    if (r.PtInRect(pt)) return TITLEBUTTON_CLOSE;
    next();
  }
  // The previous and next buttons share one slot, and previous wins when both bits are set.
  if (dwButtons & TITLEBUTTON_PREV) {
    if (r.PtInRect(pt)) return TITLEBUTTON_PREV;
    next();
  } else if (dwButtons & TITLEBUTTON_NEXT) {
    if (r.PtInRect(pt)) return TITLEBUTTON_NEXT;
    next();
  }
  if (dwButtons & TITLEBUTTON_ICON_B) {
    if (r.PtInRect(pt)) return TITLEBUTTON_ICON_B;
  } else if (dwButtons & TITLEBUTTON_ICON_A) {
    if (r.PtInRect(pt)) return TITLEBUTTON_ICON_A;
  }
  return -1;
}

// The buttons are drawn where they are hit-tested, so that a figure placed away from the
// window's left edge shows them under the pointer.
void CFigurePainter::DrawTitleButtons(DWORD dwButtons) {
  CImageList* pImages = GetPublicData()->m_pPictureList;
  if (!m_dc || !pImages) return;
  const CRect r = GetCornerRect(2);
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return;
  if (dwButtons & TITLEBUTTON_FRAMED) {
    const ColorItem* pScreen = FindPainterColour(kScreenItem);
    const COLORREF cr = pScreen ? pScreen->colour : 0;
    const CRect rcBox = GetCornerRect(0);
    m_dc->Draw3dRect(&rcBox, cr, cr);
  }
  int x = r.left;
  const int y = r.top - 1;
  // Each icon drawn moves x on by 16, the same step the hit test takes.
  auto draw = [&](int nIcon) {
    DrawListImage(pImages, m_dc, nIcon, x, y, 1, CRect());
    x += 16;
  };
  // Keep this order and the either-or choices equal to those in HitTestTitleButtons, or a click
  // would report a different button from the one shown.
  if (dwButtons & TITLEBUTTON_CLOSE) draw(12);
  if (dwButtons & TITLEBUTTON_PREV)
    draw(9);
  else if (dwButtons & TITLEBUTTON_NEXT)
    draw(70);
  if (dwButtons & TITLEBUTTON_ICON_B)
    draw(GetPublicData()->TestOptionBits(DISPLAY_BUTTON_ICONS) ? 66 : 67);
  else if (dwButtons & TITLEBUTTON_ICON_A)
    draw(49);
}
