/*
 * Holds a study drawn between two points in two forms: anchors (time and value) and the screen
 * rectangle m_rcCurrent, whose left/top is point 1 and right/bottom point 2. Mouse and keys change
 * the rectangle and AnchorsFromRect derives the anchors from it; Draw goes the other way through
 * RectFromAnchors, so the study follows the chart. Both directions need the figure and do nothing
 * without one. SerializeEntry stores the points by the dates of their bars, and CopyFrom uses the
 * same entry to copy one study into another.
 */
#include "platform/platform.h"
#include "studies/DrawLineStudy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chartlib/display/PublicData.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "core/tables/KLineRecord.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "platform/win/Input.h"
#include "studies/StudyTools.h"

IMPLEMENT_DYNAMIC(CDrawLineStudy, CKPDrawObj)

namespace {
// Bar offsets beyond this are damage, not a point the user placed.
constexpr INT32 kMaxBarOffset = 1000000;

// A stored time as its integer date: 4294967295.0 is -1; what no 32-bit word holds is 0.
INT32 DateOfTime(double t) {
  // The range must be checked before the cast, since converting a double that does not fit is
  // undefined. Written as a negation, the test also turns NaN into 0.
  if (!(t > -4294967296.0 && t < 4294967296.0)) return 0;
  return (INT32)(UINT32)(INT64)t;
}

// Stops NaN and infinity at the file, before they can reach the coordinate mapping.
void ReadFinite(CArchive& ar, double& d) {
  ar >> d;
  if (!std::isfinite(d)) AfxThrowArchiveException(CArchiveException::badSchema);
}

// The written time of a point: a bar index becomes the date of its bar, or of the nearest bar
// with the index's distance from it.
double WrittenTime(double t, double dLimit, const KLineRecord* pBars, int nCount, INT32* pDate, INT32* pOffset) {
  // A time above the limit is taken for a date already and passes unchanged, with *pDate and
  // *pOffset left as they were.
  if (t > dLimit || !pBars || nCount <= 0) return t;
  // The clamp keeps the value within int, so that the cast is defined.
  const int i = (int)std::clamp(t, -2.0e9, 2.0e9);
  // With 100 bars, index 105 gives bar 99 and offset 6, and index -3 gives bar 0 and offset -3; an
  // index on an existing bar has offset 0.
  const int nAt = std::clamp(i, 0, nCount - 1);
  *pOffset = i - nAt;
  *pDate = (INT32)pBars[nAt].m_dwTime;
  // Going through UINT32 keeps the written time positive: a date word of -1 becomes 4294967295.0,
  // which DateOfTime turns back into -1.
  return (double)(UINT32)*pDate;
}
}  // namespace

CDrawLineStudy::CDrawLineStudy(const RECT& rect, CKPMinuteFigure* pFigure) : CLineStudyBase(rect) {
  m_dwStyle |= STUDY_STYLE_CREATED;
  // The figure has to be set first, because AnchorsFromRect returns at once without it.
  SetFigure(pFigure);
  if (pFigure) AnchorsFromRect(rect);
}

CDrawLineStudy::~CDrawLineStudy() = default;

// The figure serves both as the coordinate mapper and as the parent object. The study does not
// delete it.
void CDrawLineStudy::SetFigure(CKPMinuteFigure* pFigure) {
  m_pFigure = pFigure;
  m_pParent = pFigure;
}

void CDrawLineStudy::SetStudyName(LPCSTR pszName) {
  // strncpy adds no terminator to a name of 32 or more characters; the zeroed byte after the first
  // 32 supplies it. Null gives an empty name.
  std::memset(m_szName, 0, sizeof(m_szName));
  if (pszName) std::strncpy(m_szName, pszName, 32);
}

CRect CDrawLineStudy::GetArea() const { return m_pFigure ? m_pFigure->GetStudyArea() : CRect(); }

// ---- Anchors and rectangle ----

void CDrawLineStudy::AnchorsFromRect(const RECT& rect) {
  if (!m_pFigure) return;
  ValuePoint pairs[2];
  IntRange range{0, 0};
  m_pFigure->MapSegment(rect, pairs, &range);
  // New bar indexes must not be replaced from old dates, and the next save takes the
  // current period.
  m_Anchors.date1 = m_Anchors.date2 = m_Anchors.period = m_Anchors.reserved = 0;
  m_Anchors.time1 = pairs[0].index;
  m_Anchors.value1 = pairs[0].value;
  m_Anchors.time2 = pairs[1].index;
  m_Anchors.value2 = pairs[1].value;
  m_nUpper = range.high;
  m_nLower = range.low;
  // The offsets count bars from the old dates, so they are cleared together with them.
  m_nOffset1 = m_nOffset2 = 0;
}

// The rectangle is deliberately not normalised: with point 1 at x 200 and point 2 at x 100, left
// is 200 and right is 100. Sorting the sides would lose which end is which.
void CDrawLineStudy::RectFromAnchors() {
  if (!m_pFigure) return;
  const POINT p1 = m_pFigure->StudyToScreen(m_Anchors.time1, m_Anchors.value1);
  const POINT p2 = m_pFigure->StudyToScreen(m_Anchors.time2, m_Anchors.value2);
  m_rcCurrent.SetRect(p1.x, p1.y, p2.x, p2.y);
}

int CDrawLineStudy::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pRect || !pView || CRect(*pRect) == m_rcCurrent) return 0;
  // A redraw is asked for before and after the change, once with the study at its old place and
  // once at the new one.
  pView->RedrawObject(m_pFigure);
  AnchorsFromRect(*pRect);
  m_rcDrawn = m_rcCurrent;
  m_rcCurrent = *pRect;
  pView->RedrawObject(m_pFigure);
  return 1;
}

int CDrawLineStudy::SetRectKeepingBounds(const RECT* pRect, CViewObject* pView, BOOL bFromAnchors) {
  if (!pRect || !pView || CRect(*pRect) == m_rcCurrent) return 0;
  // AnchorsFromRect overwrites both bounds, so they are saved here and put back after it.
  const INT32 nUpper = m_nUpper, nLower = m_nLower;
  pView->RedrawObject(nullptr);
  AnchorsFromRect(*pRect);
  m_nUpper = nUpper;
  m_nLower = nLower;
  m_rcDrawn = m_rcCurrent;
  // Taken from the anchors, the rectangle is where the new points map back to the screen, which
  // can differ from the pixels asked for.
  if (bFromAnchors)
    RectFromAnchors();
  else
    m_rcCurrent = *pRect;
  pView->RedrawObject(nullptr);
  return 1;
}

// ---- Drawing ----

void CDrawLineStudy::Draw(CDC* pDC, int) {
  if (!pDC || !m_pFigure) return;
  // The chart may have scrolled or changed scale since the last draw. This has to precede the clip
  // test, which works on m_rcCurrent.
  RectFromAnchors();
  CRect rcClip;
  pDC->GetClipBox(&rcClip);
  if (!IntersectsRect(&rcClip)) return;
  CPen pen(m_Pen.style, m_Pen.width, m_Pen.colour);
  CPen* pOld = pDC->SelectObject(&pen);
  DrawShape(pDC);
  // The pen must leave the device context before it is destroyed at the end of this function.
  pDC->SelectObject(pOld);
  if (m_pFigure->IsActiveStudy(this)) DrawHandles(pDC, 1, &rcClip);
}

// A coarse test on the box around the two points, not on the line itself, so it can say TRUE where
// the line misses the rectangle. Hidden studies and a null rectangle give FALSE.
BOOL CDrawLineStudy::IntersectsRect(const RECT* pRect) {
  if (IsHidden() || !pRect) return FALSE;
  POINT p1{m_rcCurrent.left, m_rcCurrent.top}, p2{m_rcCurrent.right, m_rcCurrent.bottom};
  const CRect area = GetArea();
  // An open end reaches the corner of the area on its side.
  if (m_dwStyle & STUDY_OPEN_LEFT) {
    // The side depends on the direction: with point 1 at x 300 and point 2 at x 100, the open end
    // of point 1 runs to the right border.
    p1.x = p2.x < p1.x ? area.right : area.left;
    p1.y = p2.y < p1.y ? area.bottom : area.top;
  }
  if (m_dwStyle & STUDY_OPEN_RIGHT) {
    p2.x = p1.x < p2.x ? area.right : area.left;
    p2.y = p1.y < p2.y ? area.bottom : area.top;
  }
  CRect box(p1.x, p1.y, p2.x, p2.y);
  box.NormalizeRect();
  // A horizontal or vertical line has a box without height or width, which intersects nothing; one
  // pixel on each side gives it an area.
  box.InflateRect(1, 1);
  if (box.IsRectEmpty()) return TRUE;
  CRect other(*pRect);
  other.NormalizeRect();
  CRect both;
  return both.IntersectRect(&box, &other);
}

void CDrawLineStudy::DrawHandles(CDC* pDC, int nMode, const RECT* pClip) {
  if (!pDC || nMode < 1 || nMode > 3 || !(m_dwStyle & KPSTYLE_HANDLES) || !IntersectsRect(pClip)) return;
  const CRect area = GetArea();
  const int nCount = GetHandleCount();
  for (int i = 1; i <= nCount; ++i) {
    POINT pt;
    GetHandlePoint(&pt, i);
    if (pt.x < area.left || pt.x > area.right || pt.y < area.top || pt.y > area.bottom) continue;
    // A 5 by 5 square centred on the point. Inverting the pixels keeps it visible on any
    // background, but a second pass over the same place wipes it out.
    pDC->PatBlt(pt.x - 2, pt.y - 2, 5, 5, DSTINVERT);
  }
}

// ---- Mouse and keys ----

int CDrawLineStudy::HitHandle(int x, int y, CViewObject* pView) {
  const int nCount = GetHandleCount();
  for (int i = 1; i <= nCount; ++i) {
    CRect rc = GetHandleRect(i, pView);
    // PtInRect never matches a rectangle with swapped sides. Where handles overlap, the lowest
    // number wins.
    rc.NormalizeRect();
    if (!rc.IsRectEmpty() && rc.PtInRect(CPoint(x, y))) return i;
  }
  return 0;
}

// The sign of the result tells the parts apart: a positive number is a handle, a negative one a
// segment, 0 a miss. MoveLineHandle takes the same numbers.
int CDrawLineStudy::HitTest(int x, int y, CViewObject* pView, int, LPARAM) {
  if (const int nHandle = HitHandle(x, y, pView)) return nHandle;
  const POINT pt{x, y};
  const int nCount = GetHandleCount();
  // The start point for dragging the whole study, which MoveLineHandle measures from. It is not
  // set when a handle is hit.
  m_ptLast = pt;
  for (int i = 1; i <= nCount; ++i) {
    const CLineSegment seg = GetSegment(i);
    if (!seg.IsEmpty() && seg.Contains(pt)) return -i;
  }
  return 0;
}

void CDrawLineStudy::MoveLineHandle(int nHandle, int x, int y, CViewObject* pView) {
  CRect rc = m_rcCurrent;
  if (nHandle == 1) {
    rc.left = x;
    rc.top = y;
  } else if (nHandle == 2) {
    rc.right = x;
    rc.bottom = y;
  } else if (nHandle < 0) {
    // The point (-1, -1) stands for no known drag start, so there is no distance to move by.
    if (m_ptLast.x == -1 && m_ptLast.y == -1) return;
    // The whole study moves by the way since the last point: from (100, 50) to (103, 48) is 3
    // right and 2 up. Storing the new point afterwards keeps the next move from adding the same
    // distance again.
    rc.OffsetRect(x - m_ptLast.x, y - m_ptLast.y);
    m_ptLast = POINT{x, y};
  } else {
    return;
  }
  SetRect(&rc, pView);
}

int CDrawLineStudy::OnKey(UINT nChar, UINT, UINT, LPARAM lArg) {
  auto* pView = reinterpret_cast<CViewObject*>(lArg);
  switch (nChar) {
    // Plus on the keypad or the main keys lengthens the step of the arrow keys, and minus shortens
    // it, within 4 to 30. This works without a figure too.
    case 107:
    case 187:
      if (m_nStep < 30) ++m_nStep;
      return 1;
    case 109:
    case 189:
      if (m_nStep > 4) --m_nStep;
      return 1;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: break;
    default: return 0;
  }
  if (!m_pFigure) return 0;
  const int dx = nChar == VK_LEFT ? -m_nStep : nChar == VK_RIGHT ? m_nStep : 0;
  const int dy = nChar == VK_UP ? -m_nStep : nChar == VK_DOWN ? m_nStep : 0;
  CRect rc = m_rcCurrent;
  // A negative state means that Ctrl is held: then only point 2 moves and the study changes shape,
  // otherwise both points move together.
  if (::GetKeyState(VK_CONTROL) < 0) {
    rc.right += dx;
    rc.bottom += dy;
  } else {
    rc.OffsetRect(dx, dy);
  }
  if (pView) pView->RedrawObject(nullptr);
  // The anchors have to change along with the rectangle, since Draw recomputes the rectangle from
  // them. Unlike SetRect, this works without a view.
  AnchorsFromRect(rc);
  m_rcCurrent = rc;
  if (pView) pView->RedrawObject(nullptr);
  return 1;
}

// ---- Segments ----

CLineSegment CDrawLineStudy::ClipSegment(double t1, double v1, double t2, double v2, DWORD dwFlags) {
  CLineSegment out;
  if (!m_pFigure) return out;
  const POINT P1 = m_pFigure->StudyToScreen(t1, v1);
  const POINT P2 = m_pFigure->StudyToScreen(t2, v2);
  const CRect R = GetArea();
  auto inside = [&](POINT p) { return p.x >= R.left && p.x <= R.right && p.y >= R.top && p.y <= R.bottom; };
  const CStraightLine line(P1.x, P1.y, P2.x, P2.y);
  POINT cut[2];
  // Fewer than two crossings leave no stretch of the line inside the area, and the empty segment
  // is returned.
  if (line.ClipToRect(R, cut) < 2) return out;
  // The crossings in the direction from point 1 to point 2.
  POINT A = cut[0], B = cut[1];
  // With P1.x 200, P2.x 100 and crossings at x 0 and 400, the directions differ and the crossings
  // are swapped, so A is 400, on the side of P1. A vertical line is compared by y.
  const BOOL bSwap = (P2.x != P1.x) ? ((P2.x > P1.x) != (B.x > A.x)) : ((P2.y > P1.y) != (B.y > A.y));
  if (bSwap) std::swap(A, B);
  POINT S = (dwFlags & STUDY_OPEN_LEFT) ? A : P1;
  POINT E = (dwFlags & STUDY_OPEN_RIGHT) ? B : P2;
  // A closed end outside the area is cut at the area's border, so that a segment crossing
  // the area shows (and is hit) where it is visible.
  if (!inside(S)) S = A;
  if (!inside(E)) E = B;
  // A closed end outside on the far side of the area means the segment misses it.
  auto along = [&](POINT p) { return (double)(p.x - P1.x) * (P2.x - P1.x) + (double)(p.y - P1.y) * (P2.y - P1.y); };
  // The projection is 0 at P1 and the squared length at P2. In an area from x 0 to 400, a level
  // segment from x -100 to -50 has A at 0: along(A) is 100 * 50 = 5000, beyond 2500, so the
  // segment ends before the area and is dropped.
  const double dLength = along(P2);
  if (!(dwFlags & STUDY_OPEN_LEFT) && !inside(P1) && along(B) < 0) return out;
  if (!(dwFlags & STUDY_OPEN_RIGHT) && !inside(P2) && along(A) > dLength) return out;
  if (!inside(S) || !inside(E)) return out;
  out.Set(S, E);
  return out;
}

// The odd numbers are the four sides, head to tail from the corner of time1 and value1. Other
// numbers give an empty segment, which HitTest skips.
CLineSegment CDrawLineStudy::GetBoxSegment(int i) {
  const LineStudyAnchors& a = m_Anchors;
  switch (i) {
    case 1: return ClipSegment(a.time1, a.value1, a.time2, a.value1, m_dwStyle);
    case 3: return ClipSegment(a.time2, a.value1, a.time2, a.value2, m_dwStyle);
    case 5: return ClipSegment(a.time2, a.value2, a.time1, a.value2, m_dwStyle);
    case 7: return ClipSegment(a.time1, a.value2, a.time1, a.value1, m_dwStyle);
    default: return CLineSegment();
  }
}

// ---- Settings ----

void CDrawLineStudy::LoadSettings(LPCSTR pszSection) {
  // A key that is not found leaves the current setting alone, so defaults must be in place before
  // this call.
  CString text;
  if (CPublicData::ReadProfileString(pszSection, "PenStyle", text, "", "")) m_Pen.style = std::atoi(text);
  if (CPublicData::ReadProfileString(pszSection, "PenWidth", text, "", "")) {
    m_Pen.width = std::atoi(text);
    // The second width has no key of its own, so a width from the profile resets it.
    m_Pen.width2 = 0;
  }
  if (CPublicData::ReadProfileString(pszSection, "PenColor", text, "", "")) m_Pen.colour = (DWORD)std::atol(text);
  if (CPublicData::ReadProfileString(pszSection, "LeftOpen", text, "", "")) {
    // Any text other than exactly "1" closes the end.
    if (text == "1")
      m_dwStyle |= STUDY_OPEN_LEFT;
    else
      m_dwStyle &= ~STUDY_OPEN_LEFT;
  }
  if (CPublicData::ReadProfileString(pszSection, "RightOpen", text, "", "")) {
    if (text == "1")
      m_dwStyle |= STUDY_OPEN_RIGHT;
    else
      m_dwStyle &= ~STUDY_OPEN_RIGHT;
  }
}

void CDrawLineStudy::SaveSettings(LPCSTR pszSection) {
  CString text;
  text.Format("%d", (int)m_Pen.style);
  CPublicData::WriteProfileString(pszSection, "PenStyle", text, "", "");
  text.Format("%d", (int)m_Pen.width);
  CPublicData::WriteProfileString(pszSection, "PenWidth", text, "", "");
  text.Format("%ld", (long)m_Pen.colour);
  CPublicData::WriteProfileString(pszSection, "PenColor", text, "", "");
  CPublicData::WriteProfileString(pszSection, "LeftOpen", (m_dwStyle & STUDY_OPEN_LEFT) ? "1" : "0", "", "");
  CPublicData::WriteProfileString(pszSection, "RightOpen", (m_dwStyle & STUDY_OPEN_RIGHT) ? "1" : "0", "", "");
}

void CDrawLineStudy::LoadRatios(LPCSTR pszSection, double* pRatios, int nCount) {
  CString text;
  if (!pRatios || !CPublicData::ReadProfileString(pszSection, "Percent", text, "", "")) return;
  // Without the key the caller's ratios stay; with it they are all replaced, and a short list
  // leaves zeros. For four ratios, "0.5;;1" gives 0.5, 0, 1, 0, while entries beyond nCount are
  // ignored.
  for (int i = 0; i < nCount; ++i) pRatios[i] = 0;
  int n = 0, nStart = 0;
  while (n < nCount && nStart <= text.GetLength()) {
    int nEnd = text.Find(';', nStart);
    if (nEnd < 0) nEnd = text.GetLength();
    const double d = std::atof(text.Mid(nStart, nEnd - nStart));
    // atof also accepts words such as "inf" and "nan", which become 0 here.
    pRatios[n++] = std::isfinite(d) ? d : 0;
    nStart = nEnd + 1;
  }
}

int CDrawLineStudy::EditProperties(int, CViewObject* pView) {
  if (!m_pFigure || !pView) return 0;
  // The items below hold bare pointers, so this string must live until ShowObjectProperties
  // returns. The entry with code 0 ends the list, as no count is passed.
  CString strSection = GetSection();
  const ObjectPropertyItem items[] = {
      {32, this, (int)sizeof(*this)},
      {1, m_pFigure, (int)sizeof(*m_pFigure)},
      {2, &m_Pen, (int)sizeof(m_Pen)},
      {3, (void*)strSection.GetString(), strSection.GetLength() + 1},
      {0, nullptr, 0},
  };
  return pView->ShowObjectProperties(items);
}

// ---- The file entry ----

void CDrawLineStudy::Serialize(CArchive& ar) { SerializeEntry(ar, LINESTUDY_FILE_FORMAT); }

// The order and widths of the fields are the file format: the storing and loading halves must
// change together.
void CDrawLineStudy::SerializeEntry(CArchive& ar, int nFormat) {
  CKPDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    // Only these copies turn into dates, while the anchors keep their bar indexes and the open
    // study goes on using them. The dates, the offsets and an unset period are stored in the
    // members as well.
    double t1 = m_Anchors.time1, t2 = m_Anchors.time2;
    if (m_pFigure) {
      int nCount = 0;
      const KLineRecord* pBars = m_pFigure->LockKLineData(&nCount);
      if (pBars && nCount > 0) {
        t1 = WrittenTime(t1, STUDY_INDEX_LIMIT_1, pBars, nCount, &m_Anchors.date1, &m_nOffset1);
        t2 = WrittenTime(t2, STUDY_INDEX_LIMIT_2, pBars, nCount, &m_Anchors.date2, &m_nOffset2);
        if (m_Anchors.period == 0) m_Anchors.period = m_pFigure->GetSeriesPeriod();
      }
      // Releases the lock even when there were no bars.
      m_pFigure->UnlockKLineData();
    }
    ar << (INT32)m_Pen.style << (INT32)m_Pen.width << (INT32)m_Pen.width2 << (DWORD)m_Pen.colour;
    ar << (INT32)m_ptLast.x << (INT32)m_ptLast.y;
    ar << t1 << (INT32)m_Anchors.period << m_Anchors.value1 << t2 << m_Anchors.value2;
    ar << (INT32)m_nStep;
    // The 32 bytes go out without a terminator; loading sets the final zero itself.
    ar.Write(m_szName, 32);
    ar << (INT32)m_nKind;
    // Older readers take these words as value bounds and ignore them.
    if (nFormat >= 2)
      ar << (INT32)m_nOffset1 << (INT32)m_nOffset2;
    else
      ar << (INT32)m_nUpper << (INT32)m_nLower;
    SerializeTail(ar);
    return;
  }
  // The values go into locals first, so a short entry or a non-finite number throws before the
  // members below change. The base part has been read by then.
  INT32 nStyle, nWidth, nWidth2, x, y, nPeriod, nStep, nKind, nWord1, nWord2;
  DWORD dwColour;
  ar >> nStyle >> nWidth >> nWidth2 >> dwColour >> x >> y;
  double t1, v1, t2, v2;
  ReadFinite(ar, t1);
  ar >> nPeriod;
  ReadFinite(ar, v1);
  ReadFinite(ar, t2);
  ReadFinite(ar, v2);
  ar >> nStep;
  char name[32];
  if (ar.Read(name, 32) != 32) AfxThrowArchiveException(CArchiveException::endOfFile);
  // nKind is read to keep the position in the file; the object keeps the kind it has.
  ar >> nKind >> nWord1 >> nWord2;
  m_Pen.style = nStyle;
  m_Pen.width = nWidth;
  m_Pen.width2 = nWidth2;
  m_Pen.colour = dwColour;
  m_ptLast = POINT{x, y};
  m_Anchors.time1 = t1;
  m_Anchors.value1 = v1;
  m_Anchors.time2 = t2;
  m_Anchors.value2 = v2;
  m_Anchors.period = nPeriod;
  m_Anchors.date1 = DateOfTime(t1);
  m_Anchors.date2 = DateOfTime(t2);
  // The same limits as in OnKey: a stored step of 0 becomes 4, so the arrow keys still move the
  // study.
  m_nStep = std::clamp<INT32>(nStep, 4, 30);
  std::memcpy(m_szName, name, 32);
  m_szName[32] = 0;
  m_nOffset1 = m_nOffset2 = 0;
  if (nFormat >= 2) {
    // Widened to 64 bits first, because the absolute value of the smallest 32-bit number does not
    // fit in 32 bits.
    if (std::abs((INT64)nWord1) > kMaxBarOffset || std::abs((INT64)nWord2) > kMaxBarOffset)
      AfxThrowArchiveException(CArchiveException::badSchema);
    m_nOffset1 = nWord1;
    m_nOffset2 = nWord2;
  } else {
    // In the older format the two words are the value bounds, and the offsets stay 0.
    m_nUpper = nWord1;
    m_nLower = nWord2;
  }
  SerializeTail(ar);
}

BOOL CDrawLineStudy::CopyFrom(CLineStudyBase& other) {
  // Loading goes through the base class entry as well, so the id is saved here and restored on
  // success and on failure: the copy keeps its own identity.
  const DWORD dwId = m_dwId;
  try {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      other.SerializeEntry(ar, LINESTUDY_FILE_FORMAT);
      // Closing flushes the archive's buffer into the memory file, which must be complete before
      // it is rewound and read.
      ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    SerializeEntry(ar, LINESTUDY_FILE_FORMAT);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    // Only the id is put back; fields read before the exception keep their new values, so a caller
    // must look at the result.
    m_dwId = dwId;
    return FALSE;
  }
  m_dwId = dwId;
  // SerializeEntry does not assign the kind, so it is copied directly. The full mask asks HasStyle
  // for every style bit.
  m_nKind = other.GetKind();
  m_dwStyle = other.HasStyle(~DWORD(0));
  return TRUE;
}
