// Formula drawing items: the drawing instruction a formula function attaches to one value of
// an output line (icon or bitmap, text block, segment with extension, polyline, stick or bar,
// marked segment, buy or sell mark, ray, candle, picture or band), and the series kinds that
// draw over the whole plot (side histogram, ray from the first value, gradient background).
#include "platform/platform.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "charts/techchart/FigurePainter.h"
#include "core/tables/KLineRecord.h"
#include "formula/values/SeriesValue.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"

namespace {

// Draws the items attached to a line's values with GDI calls. DrawItemSeries walks the values,
// turns each into pixel points and remembers the previous point, then passes an ordinary item to
// DrawFormulaItem. An item that concerns the whole plot goes to DrawSeriesKind instead, which
// reports when the walk should stop and may hand six values to DrawOrderBars. They share the
// painter's device context and plot rectangle; polyline items also rely on the context's current
// position lasting from one call to the next.
const char kRiseItem[] = "\xC9\xCF\xD5\xC7";   // 上涨
const char kFallItem[] = "\xCF\xC2\xB5\xF8";   // 下跌
const char kLevelItem[] = "\xC6\xBD\xC5\xCC";  // 平盘
const char kHighlightItem[] = "\xBC\xD3\xC1\xC1\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB";  // 加亮背景颜色
const char kRiseLineItem[] = "\xC9\xCF\xD5\xC7\xCF\xDF(\xD1\xF4\xCF\xDF)";          // 上涨线(阳线)
const char kFallLineItem[] = "\xCF\xC2\xB5\xF8\xCF\xDF(\xD2\xF5\xCF\xDF)";          // 下跌线(阴线)
const char kRiseFillItem[] = "\xC9\xCF\xD5\xC7\xCC\xEE\xB3\xE4(\xD1\xF4\xCF\xDF)";  // 上涨填充(阳线)
const char kFallFillItem[] = "\xCF\xC2\xB5\xF8\xCC\xEE\xB3\xE4(\xD2\xF5\xCF\xDF)";  // 下跌填充(阴线)

// Falls back to 0, black, when no item has this name.
COLORREF ItemColour(LPCSTR pszName) {
  const ColorItem* pItem = FindPainterColour(pszName);
  return pItem ? pItem->colour : 0;
}

const char kScreenItemName[] = "\xB1\xB3\xBE\xB0";  // 背景
const char kCloudFontName[] = "\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC\xD4\xC6\xCE\xC4\xB1\xBE";  // 成本分布云文本

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Attribute 0 picks the kind, and attributes 1 to 3 mean something different in each kind. P and Q
// are references that several kinds overwrite, so a caller must not take them for the original
// points afterwards. The result is -1 whether or not something was drawn.
int CFigurePainter::DrawFormulaItem(int, int, const ColorItem* pLine, POINT& P, POINT& Q, const SeriesValue& value,
                                    const SeriesValueExtra& extra, int& nIndex, int w, const void* pXEntry, POINT& R,
                                    POINT& S, int) {
  (void)nIndex;
  if (!m_dc) return -1;
  const COLORREF crLine = pLine ? pLine->colour : 0;
  CBrush brush(crLine);
  // The brush is a local object, so every case leaves by break to reach the line that selects the
  // old one back before it is destroyed. Only the brush follows pLine here; plain lines use the
  // pen already selected in the context.
  CBrush* pOldBrush = m_dc->SelectObject(&brush);
  const BYTE kind = extra.attributes[0], f1 = extra.attributes[1], f2 = extra.attributes[2], f3 = extra.attributes[3];
  CImageList* pImages = GetPublicData()->m_pPictureList;
  const bool bImages = pImages && pImages->GetImageCount() > 0;
  const PlotRegion& p = m_plot;
  auto line = [&](POINT a, POINT b) {
    m_dc->MoveTo(a);
    m_dc->LineTo(b);
  };
  switch (kind) {
    case 1: {
      if (!bImages) break;
      if (extra.text && !extra.text->IsEmpty()) {
        DrawBitmapFile(m_dc, Q.x, Q.y, *extra.text, 0, 0);
        break;
      }
      // The byte is read as signed: 1 to 16 count down from image 133 to 118, larger values stay
      // at 118, and zero or less counts up from 106. So 3 gives 131, and a stored 255 is -1 and
      // gives 107.
      const int n = (signed char)f1;
      const int nImage = n >= 1 && n <= 16 ? 134 - n : n >= 17 ? 118 : 106 - n;
      Q.x -= 5;
      DrawListImage(pImages, m_dc, nImage, Q.x, Q.y, 1, CRect());
      break;
    }
    case 2: {
      line(P, Q);
      // Half the side of the end squares, enlarged by the print scale so that they keep their size
      // on paper.
      const int h = m_printMode ? 2 * m_printScale : 2;
      m_dc->Rectangle(P.x - h, P.y - h, P.x + h, P.y + h);
      m_dc->Rectangle(Q.x - h, Q.y - h, Q.x + h, Q.y + h);
      // Attribute 3 extends the segment beyond P (1), beyond Q (2) or both ways (3); other values
      // leave it as drawn.
      if (f3 < 1 || f3 > 3) {
        line(P, Q);
        break;
      }
      if (P.x == Q.x) {
        // A vertical segment extends to the plot's top and bottom on the sides asked for.
        const bool bPUp = P.y <= Q.y;
        // The original P is kept because the next step moves P to the plot's edge, while mode 1
        // still needs it as the inner end of the extension.
        const POINT oldP = P;
        if (f3 == 1 || f3 == 3) P.y = bPUp ? p.top : p.bottom;
        if (f3 == 1) Q = oldP;
        if (f3 == 2) P = Q;
        if (f3 == 2 || f3 == 3) Q.y = bPUp ? p.bottom : p.top;
        line(P, Q);
        break;
      }
      // Slope and intercept of the line through both points; the vertical case has already left,
      // so the divisor is not zero. For (10,20) and (30,60), k is 2 and b is 0.
      const double k = (double)(Q.y - P.y) / (double)(Q.x - P.x);
      const double b = (P.y + Q.y) * 0.5 - (P.x + Q.x) * k * 0.5;
      // An end placed at an edge x, moved back along the line onto the top or bottom edge.
      // A horizontal line has no such crossing and keeps its y.
      auto place = [&](POINT& e, int x) {
        e.x = x;
        e.y = (int)(k * e.x + b);
        // With k 2, b 0 and a bottom of 150, an end placed at x 100 would be at y 200; solving for
        // the bottom edge moves it back to (75,150).
        if (k != 0 && e.y > p.bottom) {
          e.x = (int)((p.bottom - b) / k);
          e.y = (int)(k * e.x + b);
        }
        if (k != 0 && e.y < p.top) {
          e.x = (int)((p.top - b) / k);
          e.y = (int)(k * e.x + b);
        }
      };
      // The segment itself is already on the plot, so a one-sided extension only has to run from
      // its near end to the edge.
      if (f3 == 1) {
        Q = P;
        place(P, p.left);
      } else if (f3 == 2) {
        P = Q;
        place(Q, p.right);
      } else {
        place(P, p.left);
        place(Q, p.right);
      }
      line(P, Q);
      break;
    }
    case 3: {
      if (!extra.text || extra.text->IsEmpty()) break;
      CFont* pFont = GetFont(12);
      CFont* pOldFont = pFont ? m_dc->SelectObject(pFont) : nullptr;
      SetTextAlign(0, 4);
      const bool bHighlight = GetPublicData()->TestOptionBits(0x1);
      const COLORREF crOld = m_dc->SetTextColor(bHighlight ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : crLine);
      std::vector<CString> lines;
      CString rest = *extra.text;
      // The separator is the two characters backslash and n, not a line feed, hence the step of 2.
      // A text with two of them gives three lines.
      for (int at; (at = rest.Find("\\n")) >= 0; rest = rest.Mid(at + 2)) lines.push_back(rest.Left(at));
      lines.push_back(rest);
      // The extent is taken from the whole text with its separators: cy serves as the height of
      // one line, while cx is the full string's length and so at least generous for several lines.
      const CSize ext = m_dc->GetTextExtent(*extra.text);
      const int H = (int)lines.size() * ext.cy;
      // The block is kept H away from both edges, and the bottom limit wins if they conflict. With
      // top 50, bottom 300 and H 28, a y of 60 becomes 78 and 290 becomes 272.
      int y = std::max<int>(Q.y, p.top + H);
      y = std::min(y, p.bottom - H);
      // The extra 5 cancels the offset added when drawing: with right 500 and width 60, x becomes
      // 435 and the text runs from 440 to 500.
      int x = Q.x > p.right - ext.cx ? p.right - ext.cx - 5 : Q.x;
      if (bHighlight) {
        const CRect rc(x + 5, y - H / 2, x + 5 + ext.cx, y - H / 2 + H);
        m_dc->FillSolidRect(&rc, ItemColour(kHighlightItem));
      }
      for (size_t i = 0; i < lines.size(); ++i) DrawTextAt(x + 5, y + (int)i * (ext.cy + 1), 0, lines[i]);
      m_dc->SetTextColor(crOld);
      if (pOldFont) m_dc->SelectObject(pOldFont);
      break;
    }
    case 4:
      // A nonzero attribute 1 starts a new stroke, and zero continues from the context's current
      // position. Anything that moves that position between two points of a polyline would bend
      // it.
      if (f1)
        m_dc->MoveTo(P);
      else
        m_dc->LineTo(P);
      break;
    case 5: {
      CRect rc(P.x, P.y, P.x, Q.y);
      // 255 asks for the full bar width. Otherwise the width factor is the first attached value,
      // or attribute 1 when there is none; a factor of 0 leaves the rectangle without width, as a
      // stick.
      if (f1 == 255) {
        rc.left -= w / 2;
        rc.right += w / 2;
      } else {
        const float s = extra.count > 0 && extra.values ? (float)extra.values[0].value : (float)f1;
        if (s != 0) {
          // Example with w 8 and factor 10: s5 is 50, pw is 8 and is made odd as 9, off is 0, so d
          // is 9. Around x 100 the bar then runs from 95 to 104.
          const float s5 = std::min(std::max(5.0f * s, 5.0f), 2000.0f);
          int pw = (int)std::ceil((float)w * s5 * 0.02f);
          if (pw > 2 && pw % 2 == 0) ++pw;
          const int off = (int)std::ceil((50.0f - s5) * (float)w * 0.00125f);
          const int d = pw < 2 ? w / 2 + 1 : off + pw;
          rc.left = (int)(rc.left - d * 0.5);
          rc.right = (int)(rc.right + d * 0.5);
        }
      }
      // Attribute 2 set to anything but 0 leaves the bar hollow. The fill gets a normalised copy
      // because Q may be above P, while the outline uses the points as they are.
      if (f2 == 0) {
        CRect fill(rc);
        fill.NormalizeRect();
        m_dc->FillSolidRect(&fill, crLine);
      }
      DrawRectLines(rc.left, rc.top, rc.right, rc.bottom);
      break;
    }
    case 6: {
      // The pen is made for this one item. It has to be selected out before it is deleted, since
      // GDI must not be left with a deleted object in use.
      HPEN hPen = MakePen(FindPainterColour(f1 == 1 ? kRiseItem : kLevelItem));
      HGDIOBJ hOld = hPen ? m_dc->SelectObject(hPen) : nullptr;
      line(P, Q);
      DrawMarker(P.x, P.y, MARKER_CIRCLE, w);
      if (hPen) {
        m_dc->SelectObject(hOld);
        ::DeleteObject(hPen);
      }
      break;
    }
    case 7: {
      // Only attribute 1 equal to 1 draws anything; attribute 3 then chooses a "B" mark joined to
      // Q, an "S" mark, or just the line.
      if (f1 != 1) break;
      const ColorItem* pRise = FindPainterColour(kRiseItem);
      HPEN hMark = ::CreatePen(pRise && pRise->penStyle >= 0 ? pRise->penStyle : PS_SOLID, 2, 0xDBDB);
      HPEN hTriangle = ::CreatePen(PS_DASHDOT, 0, 0xDBDB);
      HGDIOBJ hOld = m_dc->SelectObject(hMark);
      const COLORREF crOld = m_dc->GetTextColor();
      if (f3 == 1) {
        m_dc->SetTextColor(ItemColour(kRiseItem));
        // The mark stands one and a half bar widths to the left, so that the joining line has
        // room: P.x 200 with w 8 gives 188.
        const int x1 = (int)(P.x - 1.5 * w);
        DrawMarker(x1, P.y, MARKER_TEXT, w, "B");
        line(CPoint(x1, P.y), Q);
        m_dc->SelectObject(hTriangle);
        DrawMarker(x1, P.y - 5, MARKER_FILLED_TRIANGLE, 4);
      } else if (f3 == 2) {
        m_dc->SetTextColor(ItemColour(kFallItem));
        DrawMarker(P.x, P.y, MARKER_TEXT, w, "S");
        m_dc->SelectObject(hTriangle);
        DrawMarker(P.x, P.y - 5, MARKER_FILLED_TRIANGLE, 4);
      } else {
        line(P, Q);
      }
      // The text colour and the first pen go back before both created pens are deleted.
      m_dc->SetTextColor(crOld);
      m_dc->SelectObject(hOld);
      ::DeleteObject(hMark);
      ::DeleteObject(hTriangle);
      break;
    }
    case 8: {
      const double k = extra.number;
      auto ray = [&](POINT a, POINT b, bool bLeft) {
        // The slope is in pixels, so a positive k falls to the right on screen. From (100,200)
        // with b.x 140 and k 0.5 the right end is (140,220); to the left b.x is mirrored to 60 and
        // y is 180. The y is held inside the plot. With k zero the point passed in is used as it
        // stands.
        if (k != 0) {
          if (bLeft) b.x = 2 * a.x - b.x;
          b.y = Clamp((int)((b.x - a.x) * k + a.y), p.top, p.bottom);
        }
        line(a, b);
        DrawMarker(a.x, a.y, MARKER_FILLED_SQUARE, 2);
        DrawMarker(b.x, b.y, MARKER_FILLED_SQUARE, 2);
        return b;
      };
      if (f3 == 1) {
        Q = ray(P, Q, true);
      } else if (f3 == 2) {
        // ray takes its points by value, so the left ray does not disturb Q and the right one
        // starts from the same pair.
        ray(P, Q, true);
        Q = ray(P, Q, false);
      } else {
        Q = ray(P, Q, false);
      }
      break;
    }
    case 11: {
      // Needs three attached values and the x entry, because the caller passes P and Q as zero for
      // this kind and they are worked out here.
      if (extra.count < 3 || !extra.values || !pXEntry) break;
      float fx;
      // The x entry is an untyped pointer that begins with a float; copying the bytes avoids any
      // assumption about its alignment or type.
      std::memcpy(&fx, pXEntry, sizeof fx);
      const float wx = fx - (float)p.left;
      CPoint ptV, pt0, pt1, pt2;
      WorldToPixel(&ptV, wx, ValueToOffset(value.value));
      WorldToPixel(&pt0, wx, ValueToOffset(extra.values[0].value));
      WorldToPixel(&pt1, wx, ValueToOffset(extra.values[1].value));
      WorldToPixel(&pt2, wx, ValueToOffset(extra.values[2].value));
      P = pt1;
      Q = pt2;
      KLineBarGeometry g;
      g.x = ptV.x;
      g.y1 = pt1.y;
      g.y2 = pt2.y;
      // The body spans the first attached value and the item's own value, and the other two
      // attached values give the ends g.y1 and g.y2. Normalising is needed as either side of the
      // body can be the higher one.
      CRect body(ptV.x - w / 2, pt0.y, ptV.x + w / 2, ptV.y);
      body.NormalizeRect();
      g.body = body;
      // Equal values count as rising.
      g.rising = extra.values[0].value <= value.value;
      g.risePen = MakePen(FindPainterColour(kRiseLineItem));
      g.fallPen = MakePen(FindPainterColour(kFallLineItem));
      g.riseBrush = ::CreateSolidBrush(ItemColour(kRiseFillItem));
      g.fallBrush = ::CreateSolidBrush(ItemColour(kFallFillItem));
      KLineKindState state;
      const KLineRecord unused{};
      DrawCandle(&state, unused, g);
      // These four GDI objects are created for each candle, so leaving them would use up handles
      // with every value drawn.
      for (HGDIOBJ h : {(HGDIOBJ)g.risePen, (HGDIOBJ)g.fallPen, (HGDIOBJ)g.riseBrush, (HGDIOBJ)g.fallBrush})
        if (h) ::DeleteObject(h);
      break;
    }
    case 18: {
      // Attribute 3 chooses the form: 1 is a picture, 2 a band from the line to a plot edge, 3 and
      // 4 a band between two lines.
      if (f3 == 1) {
        if (!bImages) break;
        if (f1 == 1) {
          if (f2 == 0) Q.y -= 20;
          DrawNumberedBitmap(m_dc, Q.x, Q.y, f2, 3, ((DWORD)w << 16) | 1);
        } else {
          DrawListImage(pImages, m_dc, f2 + 107, P.x, P.y, 1, CRect());
        }
        break;
      }
      if (f3 < 2 || f3 > 4) break;
      std::vector<POINT> pts;
      if (f3 == 2) {
        // Attribute 1 equal to 1 fills down to the bottom edge, anything else up to the top.
        const int e = f1 == 1 ? p.bottom : p.top;
        pts = {P, Q, {Q.x, e}, {P.x, e}};
      } else {
        // The corners go round the band: previous value, this value, this second value, previous
        // second value. Swapping S and R would cross the sides and fill two triangles.
        pts = {P, Q, S, R};
      }
      if (extra.count > 0 && extra.values) {
        // Colours are carried as doubles. Going through INT64 keeps a negative number defined,
        // where a direct conversion to an unsigned type would not be.
        const COLORREF cr = (COLORREF)(INT64)extra.values[0].value;
        CBrush fill(cr);
        CPen pen(PS_SOLID, 1, cr);
        CBrush* pOldFill = m_dc->SelectObject(&fill);
        CPen* pOldPen = m_dc->SelectObject(&pen);
        m_dc->Polygon(pts.data(), (int)pts.size());
        m_dc->SelectObject(pOldFill);
        m_dc->SelectObject(pOldPen);
      } else {
        m_dc->Polygon(pts.data(), (int)pts.size());
      }
      break;
    }
    default: break;
  }
  m_dc->SelectObject(pOldBrush);
  return -1;
}

// ---- Lines whose values carry drawing items ----

// The item points of each value, handed to DrawFormulaItem; the series kinds draw over the
// whole plot from the last value's item.
void CFigurePainter::DrawItemSeries(const void* pX, int nXCount, const SeriesValue* pValues, int nFirst, int nCount,
                                    int nBarWidth, const ColorItem* pLine) {
  // Stops at the shorter of the two arrays, as every index is used in both.
  const int nEnd = std::min(nCount, nXCount);
  const SeriesValueExtra* pLast = nEnd > 0 ? pValues[nEnd - 1].extra : nullptr;
  auto xAt = [pX](int k) {
    float x;
    // Each x entry takes 8 bytes and starts with the float that is read here; DrawFormulaItem
    // receives a pointer to the same entry.
    std::memcpy(&x, static_cast<const BYTE*>(pX) + 8 * (size_t)k, sizeof x);
    return x;
  };
  auto pointAt = [&](int k, double v) {
    CPoint pt;
    // The stored x includes the plot's left edge, which the conversion expects to be taken off
    // first.
    WorldToPixelF(&pt, xAt(k) - (float)m_plot.left, (float)ValueToOffset(v));
    return pt;
  };
  bool bPrevious = false, bPolylineStarted = false;
  CPoint ptPrevious, ptPreviousNumber;
  for (int i = nFirst; i < nEnd; ++i) {
    const SeriesValue& v = pValues[i];
    const SeriesValueExtra* pExtra = v.extra;
    const BYTE kind = pExtra ? pExtra->attributes[0] : 0;
    const bool bSeriesKind = !pExtra || kind == 9 || kind == 10 || kind == 13 || kind == 14 || kind == 19;
    // A missing value with a series item ends the drawing altogether. Otherwise it only breaks the
    // chain, so the next item starts from its own point instead of being joined across the gap.
    if (v.value == MissingValue) {
      if (bSeriesKind && pExtra) return;
      bPrevious = false;
      continue;
    }
    const float x = xAt(i);
    // The first test rejects NaN, which is unequal to itself; the others reject what does not fit
    // an int. 2147483647.0f is rounded to 2147483648 as a float, so the comparison has to include
    // equality.
    if (!(x == x) || x <= -2147483648.0f || x >= 2147483647.0f) continue;
    const CPoint pt = pointAt(i, v.value);
    if (bSeriesKind) {
      // The kind comes from the current value but the data from the last value's item, if there is
      // one. A value with no item draws nothing and just becomes the previous point.
      const SeriesValueExtra* pItem = pLast ? pLast : pExtra;
      if (pExtra && DrawSeriesKind(kind, pItem, pValues, nFirst, i, nEnd, pX)) return;
      ptPrevious = pt;
      bPrevious = true;
      continue;
    }
    // By default an item runs from the previous point to this one; with no previous point both
    // ends coincide.
    CPoint P = bPrevious ? ptPrevious : pt, Q = pt, R, S;
    // Attributes 1 and 2 form a 16-bit number, low byte first: 44 and 1 give 300. Kinds 2 and 8
    // use it as the number of bars to the far end.
    const int n = pExtra->attributes[1] | (pExtra->attributes[2] << 8);
    switch (kind) {
      case 2:
      case 8:
        // An item whose far end lies past the data is not drawn, yet its point is still
        // remembered. With nEnd 100, index 98 and n 3 reach 101 and are skipped.
        if (i + n >= nEnd) {
          ptPrevious = pt;
          bPrevious = true;
          continue;
        }
        P = pt;
        // Kind 2 has its end value in the item. Kind 8 only needs the far x here, since
        // DrawFormulaItem works out y from the slope.
        Q = pointAt(i + n, kind == 2 ? pExtra->number : v.value);
        break;
      case 5:
        P = pt;
        Q = pointAt(i, pExtra->number);
        break;
      case 4:
        P = pt;
        // The first polyline point of the pass starts the polyline.
        if (!bPolylineStarted) const_cast<SeriesValueExtra*>(pExtra)->attributes[1] = 1;
        bPolylineStarted = true;
        break;
      case 11: P = Q = CPoint(0, 0); break;
      case 18:
        // S and R are the second line's points at this bar and the previous one. At the first bar,
        // or after a gap, R equals S and P equals Q, so the band has no width yet.
        S = pointAt(i, pExtra->number);
        R = bPrevious ? ptPreviousNumber : S;
        ptPreviousNumber = S;
        break;
      default: break;
    }
    int nIndex = i;
    DrawFormulaItem(0, 0, pLine, P, Q, v, *pExtra, nIndex, nBarWidth, static_cast<const BYTE*>(pX) + 8 * (size_t)i, R,
                    S, 0);
    // pt is kept rather than P or Q, which the drawing may have moved.
    ptPrevious = pt;
    bPrevious = true;
  }
}

// Kinds 9, 10 and 13 draw once and end the series; 14 and 19 only at the last index. True when
// the series drawing ends.
bool CFigurePainter::DrawSeriesKind(BYTE kind, const SeriesValueExtra* pItem, const SeriesValue* pValues, int nFirst,
                                    int i, int nEnd, const void* pX) {
  const PlotRegion& p = m_plot;
  switch (kind) {
    case 9: {
      // number is the value that reaches full length, so zero cannot be used as the divisor; an
      // item without values has no rows to draw.
      if (!pItem || pItem->number == 0 || !pItem->values) return true;
      // Each value takes one pixel row from the top, and values beyond the plot's height are left
      // out.
      const int nRows = std::min(pItem->count, p.height);
      const int w = p.width / 3;
      for (int j = 0; j < nRows; ++j) {
        const double vj = pItem->values[j].value;
        const int y = p.top + j;
        // Attribute 1 hangs the rows on the right edge instead of the left. With a width of 600, a
        // full row is 200 pixels; value 50 against number 100 gives 100, so with right at 650 it
        // starts at 550.
        if (pItem->attributes[1]) {
          m_dc->MoveTo((int)(p.right - vj / pItem->number * w), y);
          m_dc->LineTo(p.right, y);
        } else {
          m_dc->MoveTo((int)(vj / pItem->number * w + p.left), y);
          m_dc->LineTo(p.left, y);
        }
      }
      return true;
    }
    case 10: {
      if (!pItem) return true;
      float fx;
      // The ray starts at the first value of the pass, whichever index the walk has reached.
      std::memcpy(&fx, static_cast<const BYTE*>(pX) + 8 * (size_t)nFirst, sizeof fx);
      CPoint start;
      WorldToPixelF(&start, fx - (float)p.left, (float)ValueToOffset(pValues[nFirst].value));
      const double s = pItem->number;
      // The end starts at the right edge and steps back until its y is inside the plot. From
      // (100,100) with slope 1 and bottom 300, it stops at x 300.
      int xEnd = p.right;
      auto yAt = [&](int x) { return (int)((x - start.x) * s + start.y); };
      while (xEnd > start.x && ((s > 0 && yAt(xEnd) > p.bottom) || (s < 0 && yAt(xEnd) < p.top))) --xEnd;
      m_dc->MoveTo(start);
      m_dc->LineTo(xEnd, yAt(xEnd));
      return true;
    }
    // Puts nothing on the plot and only ends the walk.
    case 13: return true;
    case 14:
      // Returning false keeps DrawItemSeries walking, so the background is painted once and not
      // again for each value.
      if (i != nEnd - 1) return false;
      if (pItem && pItem->count == 3 && pItem->values)
        DrawGradientRect(m_dc, p.left, p.top, p.right, p.bottom, (int)pItem->values[2].value,
                         (COLORREF)(INT64)pItem->values[1].value, (COLORREF)(INT64)pItem->values[0].value);
      return true;
    case 19:
      if (i != nEnd - 1) return false;
      // DrawOrderBars reads six values without checking, so the count has to be tested here.
      if (pItem && pItem->count == 6 && pItem->values) DrawOrderBars(pItem->values);
      return true;
    default: return false;
  }
}

// The big and small order bars: three pairs of values (small, big, all orders), each pair as two
// bars with their shares, and a legend of values and shares beside them.
void CFigurePainter::DrawOrderBars(const SeriesValue* pSix) {
  const PlotRegion& p = m_plot;
  const CRect rcPlot(p.left + 1, p.top + 1, p.right, p.bottom);
  // Wipes the plot inside its left and top border, so whatever was drawn there before is covered.
  m_dc->FillSolidRect(&rcPlot, ItemColour(kScreenItemName));
  double dMax = -2147483648.0, dMin = 2147483647.0;
  for (int k = 0; k < 6; ++k) {
    dMax = std::max(dMax, pSix[k].value);
    dMin = std::min(dMin, pSix[k].value);
  }
  double shares[6];
  for (int k = 0; k < 6; k += 2) {
    double sum = pSix[k].value + pSix[k + 1].value;
    // A pair of zeros gets shares of 0 instead of a division by zero; 300 and 100 give 0.75 and
    // 0.25.
    if (sum == 0) sum = 1;
    shares[k] = pSix[k].value / sum;
    shares[k + 1] = pSix[k + 1].value / sum;
  }
  // Each value brings its colour in its own item's number, with yellow when it has no item.
  auto colourOf = [pSix](int k) { return pSix[k].extra ? (COLORREF)(INT64)pSix[k].extra->number : RGB(255, 255, 0); };
  CFont* pFont = FindPainterFont(kCloudFontName);
  CFont* pOldFont = pFont ? m_dc->SelectObject(pFont) : nullptr;
  const COLORREF crOldText = m_dc->SetTextColor(0x00FFFF);
  // The groups are a sixth of the plot apart, from the plot's own left edge.
  const int g = p.width / 6;
  static const char* const kGroupNames[3] = {"\xD0\xA1\xB5\xA5", "\xB4\xF3\xB5\xA5", "\xC8\xAB\xB2\xBF"};  // 小单 大单 全部
  int x = p.left + g;
  for (int k = 0; k < 6; ++k) {
    // Heights run from the smallest to the largest of the six, so the smallest has no height.
    // Between 100 and 500 on a 200-pixel plot, 300 is 100 pixels high. When all are equal the
    // range is zero and every bar stays flat.
    const int h = dMax != dMin ? (int)((pSix[k].value - dMin) * p.height / (dMax - dMin)) : 0;
    const CRect bar(x, p.bottom - h, x + 10, p.bottom);
    m_dc->FillSolidRect(&bar, colourOf(k));
    // The share is written outside the pair, left of the first bar and right of the second, so the
    // labels do not meet between them.
    if (shares[k] != 0) {
      CString text;
      text.Format("%.f%%", shares[k] * 100);
      SetTextAlign(0, 8);
      DrawTextAt(k % 2 == 0 ? x - 23 : x + 10, bar.top, 0, text);
    }
    if (k % 2 == 0) {
      CRect box(x - 30, p.bottom - 15, x + 10, p.bottom);
      m_dc->DrawText(kGroupNames[k / 2], -1, &box, DT_BOTTOM | DT_SINGLELINE);
    }
    // 12 pixels to the partner bar and the rest of the group step to the next pair: with g 100 and
    // left 50, x runs 150, 162, 250, 262, 350, 362.
    x += k % 2 == 0 ? 12 : g - 12;
  }
  static const char* const kLegend[3] = {"\xD0\xA1 %.f %.f%%", "\xB4\xF3 %.f %.f%%", "\xC8\xAB %.f %.f%%"};  // 小 大 全
  // The legend fills the right half in two columns: width 600 from left 0 puts it at 310 with
  // columns 140 wide. The lower limit of 1 keeps a narrow plot from giving a zero or negative
  // step.
  const int xLegend = p.left + p.width / 2 + 10, nColumn = std::max(1, (p.width / 2 - 20) / 2);
  const int nRow = (p.height - 40) / 3;
  SetTextAlign(0, 4);
  for (int k = 0; k < 6; ++k) {
    // k % 2 is the column and k / 2 the row, so both values of a pair stand side by side.
    const int lx = xLegend + (k % 2) * nColumn, ly = p.top + 20 + (k / 2) * nRow;
    m_dc->FillSolidRect(lx, ly - 5, 10, 10, colourOf(k));
    CString text;
    text.Format(kLegend[k / 2], pSix[k].value, shares[k] * 100);
    DrawTextAt(lx + 14, ly, 0, text);
  }
  m_dc->SetTextColor(crOldText);
  if (pOldFont) m_dc->SelectObject(pOldFont);
}
