/*
 * Draws a wheel of nested hexagons with the whole numbers running round them, month spokes and
 * direction lines from a start date, and lets the user mark numbers. RebuildLayout computes
 * corners and numbers without the pan; the drawing methods add the pan to them. DrawRings stores
 * the rectangle of each label it paints, and ClickAt searches these rectangles, so clicks work on
 * the labels only after a drawing. New parameters clear the layout flag, and the redraw that
 * follows rebuilds through the base's DrawIn.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "chartlib/views/ViewObject.h"
#include "core/base/Paths.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "studies/GannTools.h"

IMPLEMENT_DYNCREATE(CDrawGannHexagon, CDrawGannBase)

namespace {
constexpr short kHexFontAxis = 2010;     // "横向坐标"
constexpr short kHexColourName = 6;      // "名称文本"
constexpr short kHexColourRise = 9;      // "上涨"
constexpr short kHexColourFall = 10;     // "下跌"
constexpr char kHexagonName[] = "[\xBD\xAD\xB6\xF7\xC1\xF9\xBD\xC7]";  // [江恩六角]
constexpr int kLastLabelled = 720;       // the outermost ring carries no labels
constexpr double kPi = 3.14159265358979323846;

double Radians(double dDegrees) { return dDegrees * kPi / 180.0; }

// The point at a length and an angle from an origin, y upwards on screen.
POINT PolarPoint(POINT o, double dLength, double dDegrees) {
  const double a = Radians(dDegrees);
  // Screen y grows downwards, so the sine is subtracted, and the casts cut towards zero: length
  // 100 at 45 degrees from (200, 200) gives (270, 130).
  return POINT{o.x + (int)(dLength * std::cos(a)), o.y - (int)(dLength * std::sin(a))};
}

// A text rectangle placed at a point on the side of it away from the origin.
CRect PlaceLabel(CDC* pDC, const CString& text, POINT at, POINT origin) {
  const CSize size = pDC->GetTextExtent(text);
  CRect rc;
  // With a label 20 wide and the origin at x 100, a point at 150 puts the left edge at 150, one at
  // 60 puts it at 40, and one at 100 centres the label at 90. The vertical rule is the same.
  if (at.x > origin.x)
    rc.left = at.x;
  else if (at.x == origin.x)
    rc.left = at.x - size.cx / 2;
  else
    rc.left = at.x - size.cx;
  if (at.y > origin.y)
    rc.top = at.y;
  else if (at.y == origin.y)
    rc.top = at.y - size.cy / 2;
  else
    rc.top = at.y - size.cy;
  rc.right = rc.left + size.cx;
  rc.bottom = rc.top + size.cy;
  return rc;
}
}  // namespace

CDrawGannHexagon::CDrawGannHexagon() {
  SetFixedId(GANN_HEXAGON_ID, 2);
  SetName(kHexagonName);
}

CDrawGannHexagon::~CDrawGannHexagon() = default;

// Drops the year and counts every month as 30 days from 21 March: 321 gives 90 + 21 - 111 = 0, 621
// gives 90, and 101 gives -80. Negative angles are fine for the sine and cosine that use them.
int CDrawGannHexagon::AngleOfDate(int nDate) { return (nDate % 10000 / 100) * 30 + nDate % 100 - 111; }

// The layout's centre stays free of the pan, so a drag moves the wheel without a rebuild.
POINT CDrawGannHexagon::GetOrigin() { return POINT{m_nCentreX + m_nPanX, m_nCentreY + m_nPanY}; }

// ---- Parameters ----

GannHexagonParams CDrawGannHexagon::GetParams() const {
  GannHexagonParams p{};
  p.startPrice = m_fStartPrice;
  p.coefficient = m_fCoefficient;
  p.startDate = m_nStartDate;
  return p;
}

int CDrawGannHexagon::SetParams(const GannHexagonParams& p) {
  BOOL bChanged = FALSE;
  // Compared as float because the field is one: a double 0.1 never equals its float form and would
  // count as a change each time. Infinite and NaN values are ignored and the old value stays.
  if ((float)p.startPrice != m_fStartPrice && std::isfinite(p.startPrice)) {
    m_fStartPrice = (float)p.startPrice;
    bChanged = TRUE;
  }
  if (p.startDate != m_nStartDate) {
    m_nStartDate = p.startDate;
    bChanged = TRUE;
  }
  if ((float)p.coefficient != m_fCoefficient && std::isfinite(p.coefficient)) {
    m_fCoefficient = (float)p.coefficient;
    bChanged = TRUE;
  }
  // Only marks the layout as stale; the rebuild happens at the next drawing.
  if (bChanged) m_bLayoutValid = 0;
  return bChanged ? 1 : 0;
}

int CDrawGannHexagon::ShowParamDialog() {
  if (!m_pView) return 0;
  GannHexagonParams params = GetParams();
  // The dialog edits a copy, so a cancelled or unchanged one leaves the tool as it was and causes
  // no redraw.
  if (!m_pView->OpenGannParamDialog(GANN_PARAMS_HEXAGON, &params) || !SetParams(params)) return 0;
  RedrawSelf();
  return 1;
}

CString CDrawGannHexagon::GetTitleText() {
  CString strFormat, strTitle;
  // Formatted in two passes: the first fills in the number of decimals and turns each %% into %,
  // so 2 decimals leave "%.2f" for the price; the second inserts the values.
  strFormat.Format(
      "\xBD\xAD\xB6\xF7\xC1\xF9\xBD\xC7  \xC6\xF0\xCA\xBC\xCA\xB1\xBC\xE4:%%d   \xC6\xF0\xCA\xBC\xBC\xDB\xB8\xF1:%%.%df   "
      "\xB1\xE4\xBB\xBB\xCF\xB5\xCA\xFD:%%.3f",
      (int)m_nDecimals);
  strTitle.Format(strFormat, m_nStartDate, (double)m_fStartPrice, (double)m_fCoefficient);
  return strTitle;
}

// ---- Layout ----

void CDrawGannHexagon::RebuildLayout() {
  LOGFONTA lf{};
  if (CFont* pAxis = GetGannDisplayFont(kHexFontAxis))
    pAxis->GetLogFont(&lf);
  else
    ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
  // Up to full size the labels get a fixed small font; above it the axis font is used as it is.
  if (m_nZoom * 0.1 <= 1.0) {
    lf.lfHeight = 12;
    lf.lfWidth = 4;
    lf.lfWeight = 400;
    lf.lfCharSet = lf.lfOutPrecision = lf.lfQuality = lf.lfPitchAndFamily = 0;
  }
  auto* pFont = new CFont;
  pFont->CreateFontIndirect(&lf);
  // Hands the font over to the base, which deletes the previous one.
  ReplaceSmallFont(pFont);

  // Rounds to the nearest whole number: 12.36 times 10 gives 123.6 and highlights 124. The wheel's
  // numbers start at 1, so a product below 0.5 highlights nothing.
  const int nHighlight = (int)(m_fStartPrice * m_fCoefficient + 0.5);
  m_nStartAngle = AngleOfDate(m_nStartDate);
  const CRect Z = GetZoomedArea();
  if (Z.IsRectEmpty()) {
    // Radius 0 makes DrawIn leave out the wheel and the rings.
    m_nRadius = 0;
    return;
  }
  m_nCentreX = Z.left + Z.Width() / 2;
  m_nCentreY = Z.top + Z.Height() / 2;
  m_nRadius = std::min(Z.Width(), Z.Height()) / 2;
  const POINT centre{m_nCentreX, m_nCentreY};
  for (int i = 0; i < RINGS; ++i) {
    const int n = i + 1;
    // Rings lie a sixteenth of the radius apart.
    const double r = n * m_nRadius * 0.0625;
    // The first number of the ring. Ring i holds 6 * (i + 1) numbers and the rings inside it 3 * i
    // * (i + 1), so the rings start at 1, 7, 19 and so on; i = 15 starts at 721, just past the
    // last labelled number.
    const int c = 1 + 3 * i * (i + 1);
    POINT v[6];
    for (int k = 0; k < 6; ++k) v[k] = PolarPoint(centre, r, 60.0 * k);
    for (int k = 0; k < 6; ++k) {
      GannHexSide& side = m_Rings[i][k];
      // The marks and label places survive a rebuild: the points are allocated once.
      if (side.count != n || !side.points) {
        // The closing () value-initialises the points, so new ones start without marks, and
        // nothrow turns a failed allocation into the null tested next.
        side.points.reset(new (std::nothrow) GannHexPoint[n]());
        if (!side.points) {
          // With count 0, drawing, searching and clicking all pass over the side.
          side.count = 0;
          WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "DrawGannHexagon", 162, "MEMORY MALLOC ERROR!"));
          WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "DrawGannHexagon", 342, "SetParam Error"));
          break;
        }
        side.count = n;
      }
      side.start = v[k];
      // The sixth side closes the ring at the first vertex.
      side.end = v[(k + 1) % 6];
      for (int j = 0; j < n; ++j) {
        GannHexPoint& pt = side.points[j];
        // Each side takes n consecutive numbers: in the third ring (c = 19, n = 3) side 1 holds 22
        // to 24.
        pt.number = c + k * n + j;
        // Only the highlight bit changes here; the other bits keep the marks set by ClickAt.
        pt.flags = pt.number == nHighlight ? (pt.flags | HIGHLIGHT) : (pt.flags & ~HIGHLIGHT);
      }
    }
  }
}

const GannHexPoint* CDrawGannHexagon::FindNumber(int nNumber) const {
  // A linear search; the pointer found stays valid only until the side's points are allocated
  // anew.
  for (const auto& ring : m_Rings)
    for (const GannHexSide& side : ring)
      for (int j = 0; j < side.count; ++j)
        if (side.points[j].number == nNumber) return &side.points[j];
  return nullptr;
}

// ---- Drawing ----

void CDrawGannHexagon::DrawWheel(CDC* pDC, POINT o) {
  const COLORREF crOld = pDC->SetTextColor(GetGannDisplayColour(kHexColourName, 0x00FFFF));
  for (int i = 0; i < 12; ++i) {
    // Even spokes reach a vertex of the outer ring, odd ones the middle of a side.
    const double dLength = i % 2 == 0 ? m_nRadius : (int)(m_nRadius * std::cos(Radians(30)));
    const POINT e = PolarPoint(o, dLength, 30.0 * i);
    pDC->MoveTo(o.x, o.y);
    pDC->LineTo(e.x, e.y);
    // Spoke 0 points right and is month 3, the zero angle of AngleOfDate; spoke 9 gives 12 and
    // spoke 10 gives 1.
    const int nMonth = (i + 3) % 12 == 0 ? 12 : (i + 3) % 12;
    CString text;
    text.Format("21/%d", nMonth);
    CRect rc = PlaceLabel(pDC, text, e, o);
    pDC->DrawText(text, &rc, DT_SINGLELINE | DT_BOTTOM);
  }
  pDC->SetTextColor(crOld);
  DrawDirections(pDC, o);
}

void CDrawGannHexagon::DrawDirections(CDC* pDC, POINT o) {
  auto line = [&](double dDegrees) {
    // To the outer ring: its sides' normals lie at 30, 90, 150 ... degrees.
    double delta = std::fmod(dDegrees - 30.0, 60.0);
    // fmod keeps the sign of its first argument. After both corrections delta is the distance to
    // the nearest normal, from -30 to 30.
    if (delta < 0) delta += 60.0;
    if (delta > 30.0) delta -= 60.0;
    // At 0 degrees delta is 30, the cosines cancel and the line reaches a vertex; at 90 delta is 0
    // and it ends at the middle of a side. The divisor never falls below cos 30.
    const int nLength = (int)(m_nRadius * std::cos(Radians(30)) / std::cos(Radians(delta)));
    const POINT e = PolarPoint(o, nLength, dDegrees);
    pDC->MoveTo(o.x, o.y);
    pDC->LineTo(e.x, e.y);
  };
  const double a = m_nStartAngle;
  CPen quarter(PS_SOLID, 2, 0xA2741E);
  CPen* pOld = pDC->SelectObject(&quarter);
  for (double d : {0.0, 90.0, 180.0, 270.0}) line(a + d);
  CPen third(PS_SOLID, 2, 0x00FFFF);
  pDC->SelectObject(&third);
  for (double d : {120.0, 240.0}) line(a + d);
  // The original pen returns before the two local pens are destroyed, as GDI must not delete a
  // selected pen.
  pDC->SelectObject(pOld);
}

void CDrawGannHexagon::DrawRings(CDC* pDC, const CRect& rcPaint) {
  const POINT origin = GetOrigin();
  const COLORREF crRise = GetGannDisplayColour(kHexColourRise, 0x3C3CFF);
  const COLORREF crFall = GetGannDisplayColour(kHexColourFall, 0x00E600);
  for (auto& ring : m_Rings) {
    for (GannHexSide& side : ring) {
      if (side.count <= 0) continue;
      const int x1 = side.start.x, y1 = side.start.y, x2 = side.end.x, y2 = side.end.y;
      // Counting from 1 puts a side's last number on its end vertex and none on its start, which
      // belongs to the side before. So 6, 18 and 36 all lie at angle 0.
      for (int j = 1; j <= side.count; ++j) {
        GannHexPoint& point = side.points[j - 1];
        // Multiplying before the integer division keeps the precision: the second of 3 points on a
        // side 50 wide lies at 100 / 3 = 33.
        const POINT p{(int)(j * (x2 - x1) / side.count + x1 + m_nPanX), (int)(j * (y2 - y1) / side.count + y1 + m_nPanY)};
        if (!rcPaint.PtInRect(CPoint(p)) || point.number > kLastLabelled) continue;
        CString text;
        text.Format("%d", point.number);
        CRect rc = PlaceLabel(pDC, text, p, origin);
        const COLORREF crOld = pDC->SetTextColor((point.flags & HIGHLIGHT) ? 0x0000FF : m_crText);
        pDC->DrawText(text, &rc, DT_SINGLELINE | DT_BOTTOM);
        pDC->SetTextColor(crOld);
        CRect rcLabel = rc;
        rcLabel.InflateRect(1, 1);
        // Kept with the pan included, in the coordinates of this drawing, for ClickAt to test
        // against.
        point.label = rcLabel;
        // The low four bits hold the mark: 1 frames the label in the rise colour, 2 in the fall
        // colour.
        const int nMark = point.flags & 0xF;
        if (nMark == 1 || nMark == 2) {
          CPen pen(PS_SOLID, 1, nMark == 1 ? crRise : crFall);
          CPen* pOld = pDC->SelectObject(&pen);
          const int b = rcLabel.bottom - 1;
          pDC->MoveTo(rcLabel.left, rcLabel.top);
          pDC->LineTo(rcLabel.left, b);
          pDC->LineTo(rcLabel.right, b);
          pDC->LineTo(rcLabel.right, rcLabel.top);
          pDC->LineTo(rcLabel.left, rcLabel.top);
          pDC->SelectObject(pOld);
        }
      }
      // The side's line is drawn even where its labels are left out, with the pen DrawIn selected.
      pDC->MoveTo(x2 + m_nPanX, y2 + m_nPanY);
      pDC->LineTo(x1 + m_nPanX, y1 + m_nPanY);
    }
  }
}

void CDrawGannHexagon::DrawIn(CDC* pDC, const RECT& rect) {
  // Must come before the small font is selected: it may rebuild the layout, which deletes the old
  // font.
  CDrawGannBase::DrawIn(pDC, rect);
  if (!pDC) return;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, m_crLine);
  CPen* pOldPen = pDC->SelectObject(&pen);
  CFont* pOldFont = m_pSmallFont ? pDC->SelectObject(m_pSmallFont) : nullptr;
  pDC->FillSolidRect(&m_rcArea, m_crBack);
  if (m_bLayoutValid && m_nRadius > 0) {
    DrawWheel(pDC, GetOrigin());
    const CRect rcPaint(rect);
    if (!rcPaint.IsRectEmpty()) DrawRings(pDC, rcPaint);
  }
  // Painted last so that it covers whatever part of a panned or zoomed wheel reaches into the
  // strip.
  DrawTitleStrip(pDC);
  if (pOldFont) pDC->SelectObject(pOldFont);
  pDC->SelectObject(pOldPen);
  pDC->SetBkMode(nOldMode);
}

// ---- Marks ----

void CDrawGannHexagon::ClickAt(int x, int y) {
  for (auto& ring : m_Rings) {
    for (GannHexSide& side : ring) {
      for (int j = 0; j < side.count; ++j) {
        GannHexPoint& point = side.points[j];
        // Where labels overlap, the first in ring and side order takes the click, and only that
        // one changes.
        if (!CRect(point.label).PtInRect(CPoint(x, y))) continue;
        const int nMark = point.flags & 0xF;
        // Repeated double clicks take a number from no mark to 1, to 2 and back to none; the
        // highlight is left alone by the mask.
        if (nMark == 0)
          point.flags = (point.flags & ~0xF) | 1;
        else if (nMark == 1)
          point.flags = (point.flags & ~0xF) | 2;
        else if (nMark == 2)
          point.flags &= ~0xF;
        else
          point.flags |= 1;
        // The layout stays valid, since a mark only changes how the label is painted.
        RedrawSelf();
        return;
      }
    }
  }
}
