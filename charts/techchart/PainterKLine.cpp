// The K-line records of a main chart: the walk over the shown records, the six main-chart
// kinds, the marks of the formulas shown with the main chart (condition pictures, trading
// signals, coloured K-lines), the record icons, the extreme-price labels and the hit test.
#include "platform/platform.h"

#include <cmath>
#include <cstring>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/techchart/FigureLinks.h"
#include "charts/techchart/FigurePainter.h"
#include "core/tables/KLineRecord.h"
#include "formula/values/FormulaLineData.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"

namespace {

// Two marks for an absent number. IsValid rejects both, and the larger one is the same number that
// SignalAt compares as 2147483647.0.
constexpr INT32 kMissing = 0x7FFFFFFF;
constexpr INT32 kUnknown = INT32_MIN;

const char kScreenColour[] = "\xB1\xB3\xBE\xB0";                                   // 背景
const char kHighlightBack[] = "\xBC\xD3\xC1\xC1\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB";  // 加亮背景颜色
const char kBuy[] = "\xC2\xF2";   // 买
const char kSell[] = "\xC2\xF4";  // 卖

bool IsValid(INT32 v) { return v != kMissing && v != kUnknown; }

// The first float of the k-th 8-byte position entry.
float PositionAt(const void* pX, int k) {
  // Entry 3 is read from bytes 24 to 27, and the other four bytes of an entry are ignored. Copying
  // the bytes needs no alignment of pX.
  float x;
  std::memcpy(&x, static_cast<const BYTE*>(pX) + 8 * (size_t)k, sizeof x);
  return x;
}

// A signal holds at a bar when its value there is present and its integer part is not 0.
bool SignalAt(const FormulaLineData& line, int nIndex) {
  // A line without values and an index outside it both count as no signal, so callers may pass any
  // record index.
  if (!line.values || nIndex < 0 || nIndex >= line.count) return false;
  const double v = line.values[nIndex].value;
  // Testing the magnitude lets negative values signal too: -1.5 holds, 0.9 and -0.9 do not.
  return v != 2147483647.0 && std::fabs(v) >= 1.0;
}

// Selects a pen and a brush for one drawing and puts the old ones back.
class ScopedTools {
 public:
  // A null handle selects nothing and leaves a null old handle, so the destructor restores only
  // what was replaced here.
  ScopedTools(CDC* pDC, HPEN hPen, HBRUSH hBrush)
      : m_pDC(pDC), m_hOldPen(hPen ? pDC->SelectObject(hPen) : nullptr),
        m_hOldBrush(hBrush ? pDC->SelectObject(hBrush) : nullptr) {}
  // A pen or brush passed in must outlive this object. DrawKLineBar deletes its coloured tools
  // only after the drawing method has returned and the old ones are back.
  ~ScopedTools() {
    if (m_hOldPen) m_pDC->SelectObject(m_hOldPen);
    if (m_hOldBrush) m_pDC->SelectObject(m_hOldBrush);
  }
  // A copy would put the old tools back a second time, at a moment when others may be selected.
  ScopedTools(const ScopedTools&) = delete;
  ScopedTools& operator=(const ScopedTools&) = delete;

 private:
  CDC* m_pDC;
  HGDIOBJ m_hOldPen;
  HGDIOBJ m_hOldBrush;
};

}  // namespace

// ---- The walk over the records ----

void CFigurePainter::DrawKLineRecords(KLineKindState* pState, const void* pX, int, int nXCount,
                                      const KLineRecord* pRecords, int nFirst, int nCount, int nBarWidth,
                                      const ColorItem* pRiseLine, const ColorItem* pFallLine,
                                      const ColorItem* pRiseFill, const ColorItem* pFallFill) {
  if (!m_dc || !pState || !pX || !pRecords || nXCount < 1 || nCount < 1 || nFirst < 0) return;
  const int nEnd = nFirst + nCount;
  // One set of tools serves the whole walk. The bars only borrow these handles through
  // KLineBarGeometry, and they are deleted at the end of this method.
  HPEN hRisePen = MakePen(pRiseLine), hFallPen = MakePen(pFallLine);
  HBRUSH hRiseBrush = ::CreateSolidBrush(pRiseFill ? pRiseFill->colour : 0);
  HBRUSH hFallBrush = ::CreateSolidBrush(pFallFill ? pFallFill->colour : 0);
  HGDIOBJ hOldPen = m_dc->SelectObject(hRisePen);
  HGDIOBJ hOldBrush = m_dc->SelectObject(hRiseBrush);

  CFigureGroup* pContainer = nullptr;
  CFigureExtremeMark* pMarks[2] = {nullptr, nullptr};
  // With flag 0x2000 the container and both marks stay null, so DrawKLineBar finds no formulas and
  // no extreme price is labelled.
  if (!(pState->flags & 0x2000)) {
    pContainer = FindFigureContainer(nullptr);
    pMarks[0] = GetOwnerExtremeMark(0);
    pMarks[1] = GetOwnerExtremeMark(1);
  }
  bool bLabelled[2] = {false, false};
  CRect rcPrevious(-1, -1, -1, -1);
  // Far enough to the left that the first marker always passes the gap test in DrawSpacedMarker.
  int nMarkedX = -1000000;
  const int nHalf = nBarWidth / 2;
  // Starts at 0 even when nFirst is greater than 0, so the first shown O-X record is compared with
  // its own close and not with the record before it.
  INT32 nPreviousClose = 0;
  const bool bThinPens = IsThinSolidPen(pRiseLine) && IsThinSolidPen(pFallLine);

  // The walk ends with the records or with the positions, whichever run out first. Positions count
  // from the first shown record, hence k beside i.
  for (int i = nFirst; i < nEnd && i - nFirst < nXCount; ++i) {
    const KLineRecord& r = pRecords[i];
    const int k = i - nFirst;
    // Must be read before the next line replaces it. The replacement comes before the skip below,
    // so a record with a valid close but no time still serves as the previous close.
    const INT32 nPrevClose = nPreviousClose;
    if (IsValid(r.m_lClose)) nPreviousClose = r.m_lClose;
    if (!IsValid((INT32)r.m_dwTime) || r.m_dwTime == 0 || !IsValid(r.m_lClose)) continue;
    const float x = PositionAt(pX, k);
    const int nHigh = ValueToOffset(r.m_lHigh), nLow = ValueToOffset(r.m_lLow);
    const int nOpen = ValueToOffset(r.m_lOpen), nClose = ValueToOffset(r.m_lClose);
    // After a hit on the records the highs get markers more than a tenth of the plot width apart:
    // in a plot 600 wide, at least 61 apart.
    if (m_hitKind == HIT_KLINE_RECORDS) DrawSpacedMarker((int)(x - m_plot.left), nHigh, &nMarkedX, m_plot.width / 10);
    const float wx = x - (float)m_plot.left;
    KLineBarGeometry g;
    CPoint pt;
    // The conversion fills pt as well as returning the point, so y1 is taken from the same call.
    g.x = WorldToPixelF(&pt, wx, (float)nHigh).x;
    g.y1 = pt.y;
    g.y2 = WorldToPixelF(&pt, wx, (float)nLow).y;
    const CPoint ptOpen = WorldToPixelF(&pt, wx - nHalf, (float)nOpen);
    const CPoint ptClose = WorldToPixelF(&pt, wx + nHalf, (float)nClose);
    CRect body(ptOpen.x, ptOpen.y, ptClose.x, ptClose.y);
    // After this, top is the smaller y whichever of open and close it came from. The direction
    // survives only in g.rising, which the drawing methods use to tell open from close.
    body.NormalizeRect();
    // On a dense chart neighbouring records can fall on the same pixels. A body equal to the last
    // one is passed over before any drawing, marks and icons included.
    if (body == rcPrevious) continue;
    rcPrevious = body;
    g.body = body;
    g.rising = IsRisingAt(i);
    if (pState->kind == KIND_OX) {
      const int w = body.Width();
      // A zero width would make the stepping loop below endless and divide by zero.
      if (w > 0) {
        // The boxes of all columns hang on one grid that starts at the top of the value range, so
        // they line up across the chart. With a box of 6, the grid top at 10, the high at 23 and
        // the low at 50, y0 steps to 28, nBoxes is 22 / 6 = 3, y1 becomes 25 and y2 becomes 49.
        CPoint origin;
        WorldToPixel(&origin, 0.0, ValueToOffset(m_valueMax));
        int y0 = origin.y;
        while (y0 < g.y1) y0 += w;
        const int nBoxes = (g.y2 - y0) / w;
        g.y1 = y0 - w / 2;
        g.y2 = g.y1 + (nBoxes + 1) * w;
      }
      // Close against the previous close; the first record and a previous close of 0 take
      // this record's own close, which is not a rise.
      const INT32 nBase = (i == 0 || nPrevClose == 0) ? r.m_lClose : nPrevClose;
      g.rising = r.m_lClose != 0 && r.m_lClose > nBase;
    }
    g.risePen = hRisePen;
    g.riseBrush = hRiseBrush;
    g.fallPen = hFallPen;
    g.fallBrush = hFallBrush;
    g.thinPens = bThinPens;
    DrawKLineBar(pState, r, pContainer, 0, 0, g, i);
    // Each extreme is labelled once, at the first drawn record its mark accepts. Mark 0 is passed
    // as the lowest value and mark 1 as the highest, which decides the end of the bar the label
    // hangs on.
    for (int m = 0; m < 2; ++m) {
      if (!pMarks[m] || bLabelled[m] || !pMarks[m]->AcceptsRecord(i)) continue;
      const ValueAtIndex value = pMarks[m]->GetValue();
      DrawExtremeLabel(g.x, g.y1, g.y2, m == 0 ? &value : nullptr, m == 1 ? &value : nullptr);
      bLabelled[m] = true;
    }
  }

  // The old tools go back first, because GDI does not delete a pen or brush that is still selected
  // into a device context.
  m_dc->SelectObject(hOldPen);
  m_dc->SelectObject(hOldBrush);
  for (HGDIOBJ h : {(HGDIOBJ)hRisePen, (HGDIOBJ)hFallPen, (HGDIOBJ)hRiseBrush, (HGDIOBJ)hFallBrush})
    if (h) ::DeleteObject(h);
}

int CFigurePainter::DrawSpacedMarker(int x, int y, int* pLastX, int nGap) {
  // The gap is measured from the last marker drawn, not from the last one tried, and expects x to
  // grow from call to call.
  if (!pLastX || x - *pLastX <= nGap) return 0;
  DrawMarkerAt(x, y, MARKER_INVERT, 6);
  *pLastX = x;
  return 1;
}

// ---- One bar with the marks of the formulas shown with the main chart ----

int CFigurePainter::DrawKLineBar(KLineKindState* pState, const KLineRecord& record, CFigureGroup* pContainer, int, int,
                                 KLineBarGeometry& g, int nIndex) {
  if (!m_dc || !pState) return 0;
  bool bDefault = true, bColoured = false;
  CImageList* pImages = GetPublicData()->m_pPictureList;
  const bool bImages = pImages && pImages->GetImageCount() > 0;
  const int nMembers = pContainer ? pContainer->GetMemberCount() : 0;
  // Formulas are looked for only in a container of two or more members. A null container counts as
  // none.
  for (int m = 0; nMembers > 1 && m < nMembers; ++m) {
    auto* pFigure = dynamic_cast<CKPMinuteFigure*>(pContainer->MemberAt((SHORT)m));
    CFigureAnalysisObject* pObject = pFigure ? pFigure->GetAnalysisObject() : nullptr;
    if (!pObject || (pObject->GetKindFlags() & 1) || pObject->IsKLineObject()) continue;
    const DWORD dwKind = pObject->GetKindFlags();
    // Cleared for the whole bar even if no line signals here. The bar is then drawn either by the
    // coloured branch or by the fallback after the loop.
    if (dwKind & 8) bDefault = false;
    for (int l = 0; l < pObject->GetLineCount(); ++l) {
      const FormulaLineData* pLine = pObject->GetLine(l);
      // nIndex is the index in the record array, not the shown position, so the values of a
      // formula line run parallel to the records.
      if (!pLine || !pLine->values || !pLine->TestStyle(0x200000) || !SignalAt(*pLine, nIndex)) continue;
      // The bits are tried in the order 2, 4, 8 and the first one set decides. An object with both
      // 2 and 8 gets only the picture.
      if (dwKind & 2) {
        if (bImages)
          DrawListImage(pImages, m_dc, 22, g.x - 1, g.y2 + 1, (pObject->GetStateBits() & 0x20000000) ? 3 : 1,
                        CRect(g.x - 2, g.y2, g.x + 9, g.y2 + 13));
      } else if (dwKind & 4) {
        CFont* pFont = GetFont(12);
        CFont* pOld = pFont ? m_dc->SelectObject(pFont) : nullptr;
        const COLORREF crOld = m_dc->SetTextColor(pLine->pen.colour);
        const UINT nStyle = (pObject->GetStateBits() & 0x80000000) ? 3 : 1;
        // This name, in any letter case, puts its mark above the high; every other name goes below
        // the low. With y1 at 100 the text stands at 66 and the picture at 83.
        if (pLine->name.CompareNoCase("EXITLONG") == 0) {
          m_dc->TextOut(g.x - 7, g.y1 - 34, kSell);
          if (bImages)
            DrawListImage(pImages, m_dc, 84, g.x - 9, g.y1 - 17, nStyle, CRect(g.x - 6, g.y1 - 17, g.x + 5, g.y1 - 4));
        } else {
          m_dc->TextOut(g.x - 6, g.y2 + 17, kBuy);
          if (bImages)
            DrawListImage(pImages, m_dc, 24, g.x - 6, g.y2 + 2, nStyle, CRect(g.x - 6, g.y2 + 2, g.x + 5, g.y2 + 15));
        }
        m_dc->SetTextColor(crOld);
        if (pOld) m_dc->SelectObject(pOld);
      } else if (dwKind & 8) {
        HPEN hPen = MakePen(&pLine->pen);
        HBRUSH hBrush = ::CreateSolidBrush(pLine->pen.colour);
        // A copy, so that the borrowed handles of g stay as they are for other lines and for the
        // fallback.
        KLineBarGeometry coloured = g;
        coloured.risePen = coloured.fallPen = hPen;
        // Only the fall brush is replaced: a falling candle is filled in the line's colour, while
        // a rising one keeps its usual fill inside a coloured outline.
        coloured.fallBrush = hBrush;
        DrawBarOfKind(pState, record, coloured);
        g.x = coloured.x;
        if (hPen) ::DeleteObject(hPen);
        ::DeleteObject(hBrush);
        bColoured = true;
      }
    }
  }
  if (bDefault) {
    DrawBarOfKind(pState, record, g);
  } else if (!bColoured) {
    // Bars no coloured-K-line line marks are drawn in the fall pen.
    KLineBarGeometry plain = g;
    plain.risePen = g.fallPen;
    DrawBarOfKind(pState, record, plain);
  }
  // A negative flags value suppresses the record icons.
  if (pState->flags >= 0) DrawRecordIcons(g.x, m_plot.bottom, record);
  return 0;
}

// The bar in the main-chart kind. The volume-width kinds (compressed and the newest-price
// kind) draw as volume-width candles whether a formula colours them or not, and O-X columns
// keep their kind in a formula's colours, so that no bar of a main chart vanishes.
void CFigurePainter::DrawBarOfKind(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g) {
  // Close lines and towers carry state in pState from bar to bar, so bars must arrive in record
  // order. An unknown kind draws nothing.
  switch (pState->kind) {
    case KIND_CANDLE: DrawCandle(pState, record, g); break;
    case KIND_OHLC: DrawOhlcBar(pState, record, g); break;
    case KIND_CLOSE_LINE: DrawCloseLine(pState, record, g); break;
    case KIND_COMPRESSED:
    case KIND_NEWPRICE: DrawVolumeWidthCandle(pState, record, g); break;
    case KIND_OX: DrawOxColumn(pState, record, g); break;
    case KIND_TOWER: DrawTowerColumn(pState, record, g); break;
    default: break;
  }
}

// ---- The six kinds ----

void CFigurePainter::DrawCandle(KLineKindState*, const KLineRecord&, KLineBarGeometry& g) {
  const RECT& b = g.body;
  ScopedTools tools(m_dc, g.rising ? g.risePen : g.fallPen, nullptr);
  // The wick runs through the whole range first; the fill then covers the part inside the body,
  // and the outline comes last.
  m_dc->MoveTo(g.x, g.y1);
  m_dc->LineTo(g.x, g.y2);
  // FillRect leaves out the right and bottom edges, so only left and top need moving in. When open
  // and close share a pixel row the inner rectangle is empty and the outline collapses to a
  // horizontal line.
  const RECT inner{b.left + 1, b.top + 1, b.right, b.bottom};
  if (inner.left < inner.right && inner.top < inner.bottom)
    ::FillRect(m_dc->GetSafeHdc(), &inner, g.rising ? g.riseBrush : g.fallBrush);
  if (g.thinPens) {
    // The same pixels as the four sides drawn one by one.
    const POINT outline[5] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}, {b.left, b.top}};
    m_dc->Polyline(outline, 5);
    // Polyline does not move the current position. This leaves it where the four separate lines
    // below would end.
    m_dc->MoveTo(b.left, b.top);
    return;
  }
  m_dc->MoveTo(b.left, b.top);
  m_dc->LineTo(b.right, b.top);
  m_dc->LineTo(b.right, b.bottom);
  m_dc->LineTo(b.left, b.bottom);
  m_dc->LineTo(b.left, b.top);
}

void CFigurePainter::DrawCloseLine(KLineKindState* pState, const KLineRecord&, KLineBarGeometry& g) {
  // The close is the upper edge of a rising body and the lower edge of a falling one.
  const int y = g.rising ? g.body.top : g.body.bottom;
  // The pair -1, -1 means that no point exists yet: the first bar stores its point and moves there
  // without drawing.
  if (pState->closeX == -1 && pState->closeY == -1) {
    pState->closeX = g.x;
    pState->closeY = y;
    m_dc->MoveTo(g.x, y);
    return;
  }
  if (g.x == pState->closeX) {
    m_dc->MoveTo(pState->closeX, pState->closeY);
    return;
  }
  ScopedTools tools(m_dc, g.rising ? g.risePen : g.fallPen, nullptr);
  // The segment starts at the current position of the device context, not at a stored point; this
  // method stores the first point only.
  m_dc->LineTo(g.x, y);
}

void CFigurePainter::DrawOhlcBar(KLineKindState*, const KLineRecord&, KLineBarGeometry& g) {
  const RECT& b = g.body;
  ScopedTools tools(m_dc, g.rising ? g.risePen : g.fallPen, nullptr);
  m_dc->MoveTo(g.x, g.y1);
  m_dc->LineTo(g.x, g.y2);
  // The tick to the left is the open and the tick to the right is the close. In a rising bar the
  // open is the lower edge, in a falling bar the upper one.
  if (g.rising) {
    m_dc->MoveTo(g.x, b.top);
    m_dc->LineTo(b.right, b.top);
    m_dc->MoveTo(b.left, b.bottom);
    m_dc->LineTo(g.x, b.bottom);
  } else {
    m_dc->MoveTo(b.left, b.top);
    m_dc->LineTo(g.x, b.top);
    m_dc->MoveTo(g.x, b.bottom);
    m_dc->LineTo(b.right, b.bottom);
  }
}

void CFigurePainter::DrawTowerColumn(KLineKindState* s, const KLineRecord&, KLineBarGeometry& g) {
  const RECT& b = g.body;
  // The two heights may come in either order; a column growing upwards passes the lower edge
  // first.
  auto outline = [&](int a, int c, HPEN hPen) {
    ScopedTools tools(m_dc, hPen, nullptr);
    m_dc->MoveTo(b.left, a);
    m_dc->LineTo(b.right, a);
    m_dc->LineTo(b.right, c);
    m_dc->LineTo(b.left, c);
    m_dc->LineTo(b.left, a);
  };
  // A rising record after a falling column: a top above T continues the column upwards.
  auto riseAfterFall = [&] {
    // Keeps the stored top above the stored bottom. For a column from 40 to 75, a record top of 55
    // gives 55 to 75, while one of 80 gives 75 to 80.
    if (s->towerBottom > b.top) {
      s->towerTop = b.top;
    } else {
      s->towerTop = s->towerBottom;
      s->towerBottom = b.top;
    }
  };
  // Direction -1 means no column yet, 1 a rising and 0 a falling one. The first record only sets
  // the state and is not drawn itself.
  if (s->towerDirection == -1) {
    s->towerDirection = g.rising ? 1 : 0;
    s->towerTop = b.top;
    s->towerBottom = b.bottom;
    return;
  }
  if (s->towerDirection == 1) {
    if (g.rising) {
      outline(b.top, b.bottom, g.risePen);
      s->towerTop = b.top;
      s->towerBottom = b.bottom;
    } else if (b.bottom < s->towerBottom) {
      outline(s->towerTop, b.bottom, g.risePen);
      s->towerBottom = b.bottom;
      if (s->towerTop >= b.bottom) s->towerTop = b.bottom;
    } else if (b.bottom > s->towerBottom) {
      // A fall through the bottom splits the column. With a column from 40 to 60 and a record
      // bottom of 75, 40 to 60 is drawn in the rise pen, 61 to 75 in the fall pen, and the
      // direction turns to falling.
      outline(s->towerTop, s->towerBottom, g.risePen);
      outline(s->towerBottom + 1, b.bottom, g.fallPen);
      s->towerDirection = 0;
      s->towerBottom = b.bottom;
      if (s->towerTop >= b.bottom) s->towerTop = b.bottom;
    }
    return;
  }
  if (!g.rising) {
    outline(b.top, b.bottom, g.fallPen);
    s->towerTop = b.top;
    s->towerBottom = b.bottom;
  } else if (b.top > s->towerTop) {
    outline(b.top, s->towerBottom, g.fallPen);
    riseAfterFall();
  } else if (b.top < s->towerTop) {
    // A rise through the top turns the column. With a column from 40 to 75 and a record top of 30,
    // 40 to 75 is drawn in the fall pen and 39 to 30 in the rise pen.
    outline(s->towerTop, s->towerBottom, g.fallPen);
    outline(s->towerTop - 1, b.top, g.risePen);
    s->towerDirection = 1;
    riseAfterFall();
  }
}

void CFigurePainter::DrawVolumeWidthCandle(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g) {
  RECT b = g.body;
  // Without a total the body keeps its ordinary width, which also avoids dividing by zero.
  if (pState->totalVolume > 0) {
    // Half of the record's share of the plot width. With a width of 600, a total of 100 and a
    // volume of 5 this is 15, so a bar at x 200 spans 185 to 215. The unsigned cast keeps very
    // large volumes from turning negative.
    const double dHalf = (double)(UINT32)record.m_lVolume * (m_plot.width / pState->totalVolume) * 0.5;
    b.left = (int)(g.x - dHalf);
    b.right = (int)(dHalf + g.x);
  }
  ScopedTools tools(m_dc, g.rising ? g.risePen : g.fallPen, nullptr);
  // The wick is drawn in two pieces that stop at the body, unlike DrawCandle, where the fill hides
  // the middle.
  m_dc->MoveTo(g.x, g.y1);
  m_dc->LineTo(g.x, b.top);
  m_dc->MoveTo(g.x, g.y2);
  m_dc->LineTo(g.x, b.bottom);
  DrawRectLines(b.left, b.top, b.right, b.bottom);
}

void CFigurePainter::DrawOxColumn(KLineKindState*, const KLineRecord&, KLineBarGeometry& g) {
  const int w = g.body.right - g.body.left;
  const int h = w / 2;
  // For the span 25 to 49 and a box of 6 the count is 24 / 6 + 1 = 5. A zero width gives 0 instead
  // of a division by zero.
  const int nCount = w ? std::abs(g.y2 - g.y1) / w + 1 : 0;
  ScopedTools tools(m_dc, g.rising ? g.risePen : g.fallPen, nullptr);
  // Columns less than 2 pixels wide have no room for a cross or circle and become a plain vertical
  // line.
  if (h <= 0) {
    m_dc->MoveTo(g.x, g.y1);
    m_dc->LineTo(g.x, g.y2);
    return;
  }
  for (int j = 0; j < nCount; ++j) {
    // Continuing that example, the centres are 28, 34, 40, 46 and 52. A rise draws crosses;
    // otherwise an arc whose start and end points coincide draws a full circle.
    const int cy = g.y1 + h + j * w;
    if (g.rising)
      DrawCross(CPoint(g.x, cy), h);
    else
      m_dc->Arc(g.x - h, cy - h, g.x + h, cy + h, g.x, cy + h, g.x, cy + h);
  }
}

void CFigurePainter::DrawRecordIcons(int x, int y, const KLineRecord& record) {
  CImageList* pImages = GetPublicData()->m_pPictureList;
  if (!m_dc || !pImages || pImages->GetImageCount() <= 0) return;
  // The bits are tested independently, so one record can show several icons. They have fixed
  // places: one at the top of the plot, the others counted up from y.
  const BYTE low = BYTE(record.m_wFlags & 0xFF), high = BYTE(record.m_wFlags >> 8);
  auto icon = [&](int n, int ix, int iy) { DrawListImage(pImages, m_dc, n, ix, iy, 1, CRect()); };
  if (low & 0x01) icon(56, x - 8, m_plot.top + 1);
  if (high & 0x01) icon(22, x - 4, y - 17);
  if (high & 0x04) icon(42, x - 8, y - 33);
  if (low & 0x80) {
    // Option 0x80000 takes precedence over 0x40000 for the side icon, and picture 11 is drawn with
    // either or neither.
    CPublicData* pData = GetPublicData();
    if (pData->TestOptionBits(0x80000))
      icon(97, x + 3, y - 16);
    else if (pData->TestOptionBits(0x40000))
      icon(98, x - 18, y - 16);
    icon(11, x - 8, y - 17);
  }
}

// ---- The extreme-price label ----

void CFigurePainter::DrawExtremeLabel(int x, int yHigh, int yLow, const ValueAtIndex* pLowest,
                                      const ValueAtIndex* pHighest) {
  if (!m_dc || !m_owner || m_owner->HasStyle(0x40000)) return;
  // If both values are given, the lowest one wins.
  const ValueAtIndex* pValue = pLowest ? pLowest : pHighest;
  if (!pValue) return;
  CFont* pFont = GetFont(12);
  CFont* pOldFont = pFont ? m_dc->SelectObject(pFont) : nullptr;
  SetTextAlign(0, 4);
  CPublicData* pData = GetPublicData();
  const bool bHighlight = pData->TestOptionBits(0x1);
  const ColorItem* pScreen = FindPainterColour(kScreenColour);
  const COLORREF crScreen = pScreen ? pScreen->colour : 0;
  // The exclusive or inverts each colour channel of the background: 0x102030 gives 0xEFDFCF.
  const COLORREF crText = bHighlight ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : (crScreen ^ 0xFFFFFF);
  const COLORREF crOldText = m_dc->SetTextColor(crText);
  HPEN hPen = ::CreatePen(pScreen && pScreen->penStyle >= 0 ? pScreen->penStyle : PS_SOLID,
                          pScreen ? pScreen->penWidth : 1, crScreen ^ 0xFFFFFF);
  HGDIOBJ hOldPen = m_dc->SelectObject(hPen);

  CString text;
  // A divisor of 0 means that the value is shown undivided.
  FormatFixed(m_valueDecimals, text, m_valueDivisor ? pValue->value / m_valueDivisor : pValue->value);
  const CSize ext = m_dc->GetTextExtent(text);
  const int w = ext.cx, h = ext.cy;
  const int yBar = pLowest ? yLow : yHigh;
  int y = yBar;
  // Keeps the text inside the plot. With the top at 20 and a text height of 12, a bar end at 25
  // moves the label's centre to 26; the bottom edge mirrors this.
  if (y < m_plot.top + h)
    y = m_plot.top + h / 2;
  else if (y > m_plot.bottom - h)
    y = m_plot.bottom - h / 2;
  int lx = x;
  // With the right edge at 600, a text width of 40 and x at 580, lx becomes 555 and the connecting
  // line ends at 560. The later test then moves lx to 515, so the text runs from 520 to 560 and
  // ends where the line does.
  if (x > m_plot.right - w) lx = m_plot.right - w - 5;
  m_dc->MoveTo(x, yBar);
  m_dc->LineTo(lx + 5, y);
  DrawMarker(x, yBar, MARKER_PLUS, 2);
  if (lx + 5 == m_plot.right - w) lx -= w;
  if (bHighlight) {
    const ColorItem* pBack = FindPainterColour(kHighlightBack);
    // Filled before the text is written, since the fill would cover it. Adding h to the top
    // instead of h / 2 to the middle keeps the full height when h is odd.
    const CRect rc(lx + 5, y - h / 2, lx + 5 + w, y - h / 2 + h);
    m_dc->FillSolidRect(&rc, pBack ? pBack->colour : 0);
  }
  DrawTextAt(lx + 5, y, 0, text);
  m_dc->SelectObject(hOldPen);
  ::DeleteObject(hPen);
  m_dc->SetTextColor(crOldText);
  if (pOldFont) m_dc->SelectObject(pOldFont);
}

// ---- Hit test ----

int CFigurePainter::HitTestKLineRecords(DWORD dwStyle, POINT point, const void* pX, int, int nXCount,
                                        const KLineRecord* pRecords, int nFirst, int nEnd, int nBarWidth, int nExtra) {
  // nEnd is the index after the last record, not a count as in DrawKLineRecords.
  if (!pX || !pRecords || nEnd < 1 || nXCount < 1 || nFirst < 0 || nFirst >= nEnd) return -1;
  for (int i = nFirst; i < nEnd && i < nXCount; ++i) {
    const KLineRecord& r = pRecords[i];
    if (!IsValid((INT32)r.m_dwTime) || r.m_dwTime == 0) continue;
    const int left = (int)(PositionAt(pX, i) - m_plot.left - nBarWidth / 2);
    // Open and close are passed in that order without sorting, so top may be greater than bottom.
    const RECT rc{left, ValueToOffset(r.m_lOpen), left + nBarWidth, ValueToOffset(r.m_lClose)};
    const int nHit = HitTestShape(dwStyle, point, rc, i, nExtra, 0);
    // A result of 2 ends the whole search without a hit, while 1 takes this record. The first
    // match wins, so the lowest index is returned.
    if (nHit == 2) return -1;
    if (nHit == 1) {
      // Remembering the hit makes DrawKLineRecords put markers on the highs. Style 0x4000 tests
      // without changing that state.
      if (!(dwStyle & 0x4000)) m_hitKind = HIT_KLINE_RECORDS;
      return i;
    }
  }
  return -1;
}
