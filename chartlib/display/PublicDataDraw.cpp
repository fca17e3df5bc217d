// The drawing services of the public-data object: the underlined font, the shaded bar, texts
// aligned with small-font decimals and signed value texts in the rise and fall colours.
#include <algorithm>
#include <cstdlib>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"

namespace {

// Catalogue ids of the rise, fall and level colours.
const short kRiseColour = 9;
const short kFallColour = 10;
const short kLevelColour = 11;

}  // namespace

// The result points at the one shared m_UnderlineFont, so a later call with a readable font
// replaces what an earlier caller was given. Null comes back when a font can't be read or created.
CFont* CPublicData::GetUnderlineFont(HFONT hFont) {
  LOGFONTA logFont{};
  if (!hFont || ::GetObject(hFont, sizeof(logFont), &logFont) != int(sizeof(logFont))) return nullptr;
  m_UnderlineFont.DeleteObject();
  // A height of 0 means a default size and gives the later adjustment nothing to work from, so the
  // system font's real height is taken.
  if (logFont.lfHeight == 0) {
    LOGFONTA system{};
    if (::GetObject(GetStockObject(SYSTEM_FONT), sizeof(system), &system) != int(sizeof(system))) return nullptr;
    logFont.lfHeight = system.lfHeight;
  }
  // Turning the height negative makes it a character height instead of a cell height: a System
  // font of 16 becomes -16, then -14 below. The width is reset because it belonged to the replaced
  // face.
  if (logFont.lfFaceName[0] == 0 || _stricmp(logFont.lfFaceName, "System") == 0) {
    strcpy(logFont.lfFaceName, "\xCB\xCE\xCC\xE5");  // 宋体
    logFont.lfWidth = 0;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfHeight = -logFont.lfHeight;
  }
  // Both signs move toward zero, so the underlined font comes out two units smaller: -12 gives -10
  // and 16 gives 14.
  logFont.lfHeight += logFont.lfHeight < 0 ? 2 : -2;
  logFont.lfUnderline = TRUE;
  return m_UnderlineFont.CreateFontIndirect(&logFont) ? &m_UnderlineFont : nullptr;
}

void CPublicData::DrawShadedBar(CDC* pDC, int left, int top, int right, int bottom, int style, COLORREF colour,
                                COLORREF secondColour) {
  if (!pDC) return;
  if (style != 1) {
    DrawGradientRect(pDC, left, top, right, bottom, 0, colour, secondColour);
    return;
  }
  // The depth is a quarter of the width: edges at 10 and 30 give 5, so the top and side faces
  // reach x = 35 and 5 above top. Callers must leave that room outside the rectangle.
  const int depth = std::abs((right - left) / 4);
  CRect front(left, top, right, bottom);
  front.NormalizeRect();
  DrawGradientBars(pDC, front, colour, RGB(0, 0, 0), TRUE);

  const POINT topFace[4] = {{right, top}, {right + depth, top - depth}, {left + depth, top - depth}, {left, top}};
  const POINT sideFace[4] = {{right, top}, {right + depth, top - depth}, {right + depth, bottom - depth}, {right, bottom}};
  // The mask clears the low four bits of each channel, which makes the faces slightly darker than
  // the colour, for instance 0xAB becomes 0xA0.
  FillPolygonArea(pDC, topFace, 4, colour & 0xF0F0F0);
  FillPolygonArea(pDC, sideFace, 4, colour & 0xF0F0F0);
}

// Returns the x at which the text starts. In the split case the point itself isn't drawn: "12.34%"
// becomes "12", a small "34" and a normal "%".
int CPublicData::DrawAlignedText(CDC* pDC, LPCSTR text, int length, const RECT& rect, UINT format, CFont* pSmallFont,
                                 BOOL useTextOut) {
  if (!pDC || !text) return rect.left;
  if (length < 0) length = int(strlen(text));
  const CSize whole = pDC->GetTextExtent(text, length);
  int boxTop = rect.top;
  if (format & DT_BOTTOM)
    boxTop = rect.bottom - whole.cy;
  else if (format & DT_VCENTER)
    boxTop = std::max<int>(rect.top, rect.top + (rect.bottom - rect.top - whole.cy) / 2);
  int boxLeft = rect.left;
  if (format & DT_RIGHT)
    boxLeft = rect.right - whole.cx;
  else if (format & DT_CENTER)
    boxLeft = std::max<int>(rect.left, rect.left + (rect.right - rect.left - whole.cx) / 2);

  const char* dot = static_cast<const char*>(memchr(text, '.', size_t(length)));
  // Without a point, a small font or DT_SINGLELINE the text is drawn in one piece. DrawText does
  // its own aligning there, and boxLeft only tells the caller where the text begins.
  if (!dot || !pSmallFont || !(format & DT_SINGLELINE)) {
    CRect box(rect);
    pDC->DrawText(text, length, &box, format);
    return boxLeft;
  }

  const CString integer(text, int(dot - text));
  CString decimals(dot + 1, length - int(dot - text) - 1);
  const bool percent = !decimals.IsEmpty() && decimals[decimals.GetLength() - 1] == '%';
  if (percent) decimals = decimals.Left(decimals.GetLength() - 1);

  // Each piece is measured in the font that will draw it. The width of the whole text can't serve
  // here, as it counts the point and full-size decimals.
  const int integerWidth = pDC->GetTextExtent(integer).cx;
  const int percentWidth = percent ? pDC->GetTextExtent("%", 1).cx : 0;
  CFont* oldFont = pDC->SelectObject(pSmallFont);
  const int decimalsWidth = pDC->GetTextExtent(decimals).cx;
  pDC->SelectObject(oldFont);
  const int total = integerWidth + decimalsWidth + percentWidth;
  int start = boxLeft;
  if (format & DT_RIGHT)
    start = rect.right - total;
  else if (format & DT_CENTER)
    start = rect.left + (rect.right - rect.left - total) / 2;
  // Text wider than the rectangle starts at its left edge and runs over on the right.
  start = std::max<int>(start, rect.left);

  // The low four bits hold DT_CENTER, DT_RIGHT, DT_VCENTER and DT_BOTTOM. They must go, since x
  // and boxTop already hold the aligned position and DrawText would align each piece again.
  const UINT pieceFormat = format & ~0xFu;
  int x = start;
  auto draw = [&](const CString& piece, CFont* font, int width) {
    CFont* previous = font ? pDC->SelectObject(font) : nullptr;
    if (useTextOut) {
      pDC->TextOut(x, boxTop, piece);
    } else {
      CRect box(x, boxTop, rect.right, rect.bottom);
      pDC->DrawText(piece, &box, pieceFormat);
    }
    if (previous) pDC->SelectObject(previous);
    x += width;
  };
  draw(integer, nullptr, integerWidth);
  draw(decimals, pSmallFont, decimalsWidth);
  if (percent) draw("%", nullptr, percentWidth);
  return start;
}

// Returns the width of the shown text without the arrow, or 0 for no text. With draw FALSE it
// still measures, and still draws the arrow if asked.
int CPublicData::DrawValueText(CDC* pDC, LPCSTR text, int x, int y, COLORREF colour, BOOL arrow, BOOL draw,
                               BOOL keepSign, BOOL rightAlign, int right, int bottom, UINT format,
                               COLORREF background) {
  if (!pDC || !text || !*text) return 0;
  const char sign = text[0];
  const bool up = sign == '+', down = sign == '-';
  if (colour == COLORREF(-1))
    colour = GetColorOf(up ? kRiseColour : down ? kFallColour : kLevelColour, RGB(255, 255, 255));
  const COLORREF oldColour = pDC->SetTextColor(colour);

  CString shown(text);
  // The sign goes before measuring, so the width and the right alignment fit what is drawn. With
  // rightAlign, x is the right edge: 100 and a width of 30 start the text at 70.
  if (!keepSign && (up || down)) shown.Delete(0, 1);
  const CSize size = pDC->GetTextExtent(shown);
  if (rightAlign) x -= size.cx;

  if (arrow && (up || down)) {
    // Centres a marker 10 high: y = 20 and bottom = 50 give 30. Without a bottom the text height
    // is used.
    const int markerY = bottom > 0 ? y + (bottom - y - 10) / 2 : y + (size.cy - 10) / 2;
    DrawArrowMarker(pDC, x - 10, markerY, colour, MakeMarkerShape(0, up));
  }
  if (draw) {
    if (format) {
      // A format needs valid right and bottom values, because they bound the box; the TextOut
      // branch ignores both.
      CRect box(x, y, std::min<int>(x + size.cx, right), bottom);
      if (background != COLORREF(-1) && !box.IsRectEmpty()) {
        CRect fill(box);
        fill.DeflateRect(0, 2);
        // FillSolidRect changes the background colour of the DC, so the old one is put back.
        const COLORREF oldBack = pDC->GetBkColor();
        pDC->FillSolidRect(&fill, background);
        pDC->SetBkColor(oldBack);
      }
      pDC->DrawText(shown, &box, format);
    } else {
      pDC->TextOut(x, y, shown);
    }
  }
  pDC->SetTextColor(oldColour);
  return size.cx;
}
