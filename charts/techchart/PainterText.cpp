// Markers, texts, fonts and images of the painter: point markers of fourteen shapes, texts
// placed at a point with an anchor and an angle, the margin and legend texts, the size of the
// shared chart font, and bitmap icons from the per-face image folders.
#include "platform/platform.h"

#include <cmath>
#include <vector>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/techchart/FigurePainter.h"
#include "core/base/Paths.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/sys/files/File.h"

namespace {

// The smallest character height of the shared font, as a LOGFONT height.
constexpr int MIN_FONT_HEIGHT = -15;

// LOGFONT heights are negative here, so a larger number means a smaller letter: -12 becomes -15,
// while -20 stays as it is.
int ClampHeight(int nHeight) { return nHeight > MIN_FONT_HEIGHT ? MIN_FONT_HEIGHT : nHeight; }

// Little-endian fields of a bitmap block.
DWORD Read32(const std::vector<BYTE>& b, size_t at) {
  // The bytes are widened to DWORD before the shift, so a top byte of 0x80 or more does not land
  // in a sign bit. There is no bounds check here; the caller must have made sure that at + 3 lies
  // inside the block.
  return DWORD(b[at]) | (DWORD(b[at + 1]) << 8) | (DWORD(b[at + 2]) << 16) | (DWORD(b[at + 3]) << 24);
}
WORD Read16(const std::vector<BYTE>& b, size_t at) { return WORD(b[at] | (b[at + 1] << 8)); }

}  // namespace

// ---- Markers ----

void CFigurePainter::DrawMarker(int x, int y, int nKind, int nSize, LPCSTR pszText) {
  // Lines and fills use the pen and brush already selected in the DC, so the caller selects both
  // first and restores them afterwards.
  if (!m_dc) return;
  const int s = m_printMode ? nSize * m_printScale : nSize;
  // The factors keep the point at the triangle's centre of gravity. With s = 6 and y = 100 the
  // base lies at (int)103.46 = 103 and the apex at (int)93.07 = 93, over a base 12 wide.
  const double r3 = std::sqrt(3.0), r2 = std::sqrt(2.0);
  // The triangles' corners, each coordinate truncated whole.
  const int yBase = (int)(y + s * r3 / 3), yApex = (int)(y - 2 * s * r3 / 3);
  CDC* dc = m_dc;
  switch (nKind) {
    case MARKER_PLUS:
      dc->MoveTo(x - s, y);
      dc->LineTo(x + s, y);
      dc->MoveTo(x, y - s);
      dc->LineTo(x, y + s);
      break;
    case MARKER_CROSS: {
      // Half the diagonal's reach on each axis, so the arms stay about s long: s = 6 gives d = 4.
      const int d = (int)(r2 * s * 0.5);
      dc->MoveTo(x + d, y - d);
      dc->LineTo(x - d, y + d);
      dc->MoveTo(x - d, y - d);
      dc->LineTo(x + d, y + d);
      break;
    }
    case MARKER_ASTERISK: {
      // Three strokes 60 degrees apart: the slanted ones reach s / 2 sideways and h up and down,
      // which for s = 6 is 3 and 5.
      const int h = (int)(r3 * s * 0.5);
      dc->MoveTo(x - s, y);
      dc->LineTo(x + s, y);
      dc->MoveTo(x - s / 2, y + h);
      dc->LineTo(x + s / 2, y - h);
      dc->MoveTo(x - s / 2, y - h);
      dc->LineTo(x + s / 2, y + h);
      break;
    }
    // The open circle has a fixed radius of 2; neither nSize nor the print scale changes it.
    case MARKER_CIRCLE: DrawCircle(x, y, 2); break;
    case MARKER_TRIANGLE:
      dc->MoveTo(x - s, yBase);
      dc->LineTo(x + s, yBase);
      dc->LineTo(x, yApex);
      dc->LineTo(x - s, yBase);
      break;
    case MARKER_DIAMOND:
      dc->MoveTo(x - s, y);
      dc->LineTo(x, y + s);
      dc->LineTo(x + s, y);
      dc->LineTo(x, y - s);
      dc->LineTo(x - s, y);
      break;
    case MARKER_SQUARE: DrawRectLines(x - s, y - s, x + s, y + s); break;
    case MARKER_FILLED_CIRCLE: dc->Ellipse(x - s, y - s, x + s, y + s); break;
    case MARKER_FILLED_TRIANGLE: {
      const POINT pts[3] = {{x - s, yBase}, {x + s, yBase}, {x, yApex}};
      dc->Polygon(pts, 3);
      break;
    }
    case MARKER_FILLED_DIAMOND: {
      const POINT pts[4] = {{x - s, y}, {x, y + s}, {x + s, y}, {x, y - s}};
      dc->Polygon(pts, 4);
      break;
    }
    case MARKER_FILLED_SQUARE: dc->Rectangle(x - s, y - s, x + s, y + s); break;
    // This square is s wide in total, whereas the filled square reaches s to each side of the
    // point, so at the same size it is half as wide.
    case MARKER_INVERT: dc->PatBlt(x - s / 2, y - s / 2, s, s, 0x550009); break;
    case MARKER_DOWN_TRIANGLE: {
      // The same two heights serve the inverted triangle: the single corner goes to yBase below
      // the point and the two others to yApex above it.
      const POINT pts[3] = {{x, yBase}, {x - s, yApex}, {x + s, yApex}};
      dc->Polygon(pts, 3);
      break;
    }
    case MARKER_ICON: {
      // The icon hangs from the top of the plot and takes just its x from the point; y and the
      // size have no effect. A missing or empty picture list draws nothing.
      CImageList* pImages = GetPublicData()->m_pPictureList;
      if (pImages && pImages->GetImageCount() > 0) DrawListImage(pImages, dc, 56, x - 12, m_plot.top, 1, CRect());
      break;
    }
    // The size only moves the text's start up and left by s / 2; the letters keep the height of
    // the selected font.
    case MARKER_TEXT: dc->TextOut(x - s / 2, y - s / 2, pszText ? pszText : ""); break;
    default: break;
  }
}

void CFigurePainter::DrawMarkerAt(double x, double y, int nKind, int nSize) {
  CPoint pt;
  // The position is narrowed to float for the conversion to pixels. The empty text means that a
  // MARKER_TEXT marker shows nothing through this method.
  WorldToPixelF(&pt, (float)x, (float)y);
  DrawMarker(pt.x, pt.y, nKind, nSize, "");
}

void CFigurePainter::DrawCircle(int x, int y, int r) {
  // An arc whose start and end points coincide is drawn by GDI as the full ellipse, which leaves
  // the inside unfilled, unlike Ellipse.
  if (m_dc) m_dc->Arc(x - r, y - r, x + r, y + r, x, y + r, x, y + r);
}

// ---- Texts ----

void CFigurePainter::DrawTextAt(int x, int y, double dAngle, LPCSTR pszText, int, int nFlags, int) {
  // The start point is the anchor minus the text's extent, turned by the angle in degrees. The
  // angle moves this point only; the slant of the letters has to come from the font that the
  // caller selected. A null text draws nothing.
  if (!m_dc || !pszText) return;
  const CSize ext = m_dc->GetTextExtent(pszText);
  const double cx = ext.cx, cy = ext.cy;
  const double t = dAngle * 0.017453292519943295;
  const double c = std::cos(t), s = std::sin(t);
  double m, o;
  // As the branches use them, h of 0, 1 and 2 puts the left end, the middle and the right end on
  // x, and v of 0, 4 and 8 puts the top, the middle and the bottom on y. Both are left over from
  // the last SetTextAlign, so callers set them before each kind of text.
  const int h = m_textAlignH, v = m_textAlignV;
  if (h == 0 && v == 0) {
    m = x;
    o = y;
  } else if (h == 1 && v == 0) {
    m = x - c * cx / 2;
    o = y;
  } else if (h == 1 && v == 4) {
    // At angle 0, a text of 40 by 16 centred on (100, 50) starts at 100 - 20 = 80 and 50 - 8 = 42.
    m = x - c * cx / 2 - s * cy / 2;
    o = y + s * cx / 2 - c * cy / 2;
  } else if (h == 1 && v == 8) {
    m = x - c * cx / 2 - s * cy;
    o = y + s * cx / 2 - c * cy;
  } else if (h == 2 && v == 0) {
    // At 90 degrees the cosine is 0 and the sine 1, so the start moves down by the text's length
    // and the text ends at the anchor as it runs upwards.
    m = x - c * cx;
    o = y + s * cx;
  } else if (h == 2 && v == 4) {
    m = x - c * cx - s * cy / 2;
    o = y + s * cx - c * cy / 2;
  } else if (h == 2 && v == 8) {
    m = x - c * cx - s * cy;
    o = y + s * cx - c * cy;
  } else if (h == 0 && v == 4) {
    m = x - s * cy / 2;
    o = y - cy / 2;
  } else {
    m = x - s * cy;
    o = y - c * cy;
  }
  const int mx = (int)m, oy = (int)o;
  // The box is drawn upright from the unrotated extent, 3 pixels lower at the bottom edge than the
  // text's height would leave free, and before the text so that the letters lie on top.
  if (nFlags & 2) {
    HPEN hPen = MakePen(Item(m_colBorder));
    HGDIOBJ hOld = hPen ? m_dc->SelectObject(hPen) : nullptr;
    m_dc->MoveTo(mx, oy);
    m_dc->LineTo(mx + ext.cx, oy);
    m_dc->LineTo(mx + ext.cx, oy + ext.cy - 3);
    m_dc->LineTo(mx, oy + ext.cy - 3);
    m_dc->LineTo(mx, oy);
    if (hPen) {
      // The old pen goes back first, because GDI does not delete an object that is still selected
      // in a DC.
      m_dc->SelectObject(hOld);
      ::DeleteObject(hPen);
    }
  }
  m_dc->TextOut(mx, oy, pszText);
}

// This changes the LOGFONT shared by the chart texts and creates no font, so whoever needs the
// size must build the font before another call changes it. The height follows the shorter side of
// the drawing, and kinds without a case leave the font as the previous call set it.
int CFigurePainter::SetFontSize(int nKind) {
  LOGFONT& lf = SharedLogFont();
  const int side = m_minSide;
  switch ((signed char)(nKind & 0xFF)) {
    case 0:
      // With a shorter side of 400 the kinds 1 and 2 get -20 and kind 3 gets -16; with 300 kind 3
      // would get -12 and is held at -15.
      lf.lfHeight = ClampHeight((int)(side * -0.06666666666666667));
      lf.lfWeight = 700;
      break;
    case 1:
    case 2:
      lf.lfHeight = ClampHeight((int)(side * -0.05));
      lf.lfWeight = 700;
      break;
    case 3:
      lf.lfHeight = ClampHeight((int)(side * -0.04));
      lf.lfWeight = 500;
      break;
    case 4: {
      int height = (int)(side * -0.04);
      // The text must fit between the tick marks and the edge of the bottom margin. A margin of 24
      // with ticks of 5 leaves 18, so a height of -24 becomes -18; the clamp comes last and still
      // holds it at 15 or more.
      if (m_margins[3] - m_tickBottom - 1 < std::abs(height)) height = m_tickBottom - m_margins[3] + 1;
      lf.lfHeight = ClampHeight(height);
      lf.lfWeight = 500;
      break;
    }
    case 5:
      lf.lfHeight = -15;
      lf.lfWeight = 500;
      break;
    // No weight is set here, so this kind inherits the weight of whichever kind was set before it.
    // The clamp turns -12 into -15.
    case 10: lf.lfHeight = ClampHeight(-12); break;
    case 11:
    case 12: {
      int height = (int)(side * -0.1);
      // The same fitting as for kind 4, against the top margin and with one more pixel kept free.
      if (m_margins[1] - m_tickTop - 2 < std::abs(height)) height = m_tickTop - m_margins[1] + 2;
      lf.lfHeight = ClampHeight(height);
      lf.lfWeight = (nKind & 0xFF) == 12 ? 700 : 0;
      break;
    }
    default: break;
  }
  return lf.lfHeight;
}

void CFigurePainter::DrawAxisUnitText(LPCSTR pszText, BOOL bBottom) {
  if (!m_dc || !pszText) return;
  CFont* pFont = GetFont(5);
  CFont* pOld = pFont ? m_dc->SelectObject(pFont) : nullptr;
  // One grid row is the text's height limit: a plot 200 high with 4 divisions gives 50. With no
  // divisions the whole plot counts as one row, which also avoids a division by zero.
  const int nRow = m_valueDivisions ? m_plot.height / m_valueDivisions : m_plot.height;
  CRect rc(m_plot.left - m_margins[0] + 8, 0, m_plot.left - 4, 0);
  if (bBottom) {
    rc.top = m_plot.bottom - nRow;
    rc.bottom = m_plot.bottom - 1;
    m_dc->DrawText(pszText, -1, &rc, 24);
  } else {
    rc.top = m_plot.top;
    rc.bottom = m_plot.top + nRow;
    m_dc->DrawText(pszText, -1, &rc, 16);
  }
  if (pOld) m_dc->SelectObject(pOld);
}

void CFigurePainter::DrawMarginText(LPCSTR pszText, int nSide) {
  if (!m_dc || !pszText) return;
  CFont* pFont = GetFont(4);
  CFont* pOld = pFont ? m_dc->SelectObject(pFont) : nullptr;
  // The side doubles as the horizontal anchor, so a text on side 2 ends 8 pixels inside the plot's
  // right edge and one on side 0 starts 8 pixels inside the left edge. The vertical anchor 4
  // centres it on the middle of the bottom margin.
  SetTextAlign(nSide, 4);
  const int x = nSide == 2 ? m_plot.right - 8 : m_plot.left + 8;
  DrawTextAt(x, m_margins[3] / 2 + m_plot.bottom + 1, 0, pszText, 0, 1);
  if (pOld) m_dc->SelectObject(pOld);
}

void CFigurePainter::DrawLegendSample(int, COLORREF colour, int nRow, LPCSTR pszText) {
  if (!m_dc) return;
  SetFontSize(3);
  CFont font;
  // The font is built from the shared LOGFONT just after SetFontSize(3) has filled it.
  if (!font.CreateFontIndirect(&SharedLogFont())) return;
  CFont* pOld = m_dc->SelectObject(&font);
  // A unit that grows with the right margin: 100 pixels give 6, so the sample line runs from 12 to
  // 36 and the text starts at 42.
  const int e = (m_frame.right - m_plot.right) / 20 + 1;
  // The font height is negative, so subtracting it moves down: with -16 each row lies 24 pixels
  // below the last.
  const int y = m_plot.top - nRow * SharedLogFont().lfHeight * 3 / 2;
  m_dc->MoveTo(m_plot.right + 2 * e, y);
  m_dc->LineTo(m_plot.right + 6 * e, y);
  m_dc->SetTextColor(colour);
  SetTextAlign(0, 4);
  DrawTextAt(m_plot.right + 7 * e, y, 0, pszText ? pszText : "", 0, 1);
  // The font must leave the DC before the local CFont is destroyed at the end of the method.
  m_dc->SelectObject(pOld);
}

void CFigurePainter::FormatFixed(int nDecimals, CString& text, double dValue) {
  CString format;
  // The format is itself formatted first: 2 decimals give "%.2f", which then turns 3.14159 into
  // 3.14.
  format.Format("%%.%df", nDecimals);
  text.Format(format, dValue);
}

// The host object (the figure's page) writes the label of a bottom-axis date: kind 2 for
// multi-day and tick pages, 3 otherwise, 4 for the last label.
void CFigurePainter::FormatDateLabel(int nValue, CString& text, BOOL bLast) {
  // Without an owner or a host the text stays as the caller passed it.
  if (!m_owner) return;
  CKPBase* pHost = m_owner->GetHostObject();
  if (!pHost) return;
  int nKind = pHost->HasStyle(0x400000 | 0x200000) ? 2 : 3;
  if (nKind == 3 && bLast) nKind = 4;
  m_owner->FormatAxisLabel(text, nValue, nKind);
}

// ---- Face images ----

CString CFigurePainter::GetProgramFolder() {
  // Worked out at the first call and kept for the life of the process; C++ runs the initialiser of
  // such a static once even when threads arrive together.
  static const CString folder = [] {
    char path[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    CString text(path);
    // Keeps the trailing backslash, on which the folder formats below rely. Without a backslash
    // ReverseFind gives -1 and the folder is empty.
    return text.Left(text.ReverseFind('\\') + 1);
  }();
  return folder;
}

CString CFigurePainter::GetFaceFolder(int nFace) {
  CString text;
  text.Format("%sFace\\%i\\", (LPCSTR)GetProgramFolder(), nFace);
  return text;
}

CString CFigurePainter::GetImagePath(LPCSTR pszFile, int nFace) {
  CString text;
  text.Format("%simages\\%s", (LPCSTR)GetFaceFolder(nFace), pszFile ? pszFile : "");
  return text;
}

int CFigurePainter::DrawBitmapFile(CDC* pDC, int x, int y, LPCSTR pszFile, int nFace, DWORD dwMode) {
  if (!pDC || !pszFile) return 0;
  // A face of 1 or more looks the name up in that face's images folder; with 0 or less the name is
  // taken as a path as it stands.
  const CString path = nFace >= 1 ? GetImagePath(pszFile, nFace) : CString(pszFile);
  CBitmap bitmap;
  if (!LoadBitmapFile(&bitmap, path, nullptr)) return 0;
  BITMAP bm{};
  bitmap.GetObject(sizeof bm, &bm);
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC)) return 0;
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  if (!pOld) return 0;
  const int w = bm.bmWidth, h = bm.bmHeight;
  // In this mode x is the middle of the image, and the high word of dwMode widens it, half to each
  // side. A bitmap 20 wide with a high word of 4 starts at x - 2 - 10 and is drawn 24 wide.
  if ((dwMode & 0xFFFF) == 1)
    pDC->StretchBlt(x - (int)(dwMode >> 17) - w / 2, y, w + (int)(dwMode >> 16), h, &memDC, 0, 0, w, h, SRCCOPY);
  else
    pDC->BitBlt(x, y, w, h, &memDC, 0, 0, SRCCOPY);
  // The bitmap is taken out of the memory DC before both are destroyed, as GDI does not delete a
  // selected bitmap.
  memDC.SelectObject(pOld);
  return 1;
}

int CFigurePainter::DrawNumberedBitmap(CDC* pDC, int x, int y, int nNumber, int nFace, DWORD dwMode) {
  CString name;
  name.Format("%i.bmp", nNumber);
  return DrawBitmapFile(pDC, x, y, name, nFace, dwMode);
}

// A bitmap file as a device-dependent bitmap. Formulas name such files, so nothing in the file
// is trusted: the header kind, the bit count, the colour count and where the table and the
// bits lie are checked against the block that was read.
int CFigurePainter::LoadBitmapFile(CBitmap* pBitmap, LPCSTR pszPath, CPalette* pPalette) {
  // The result is 1 on success and 0 on failure. The bitmap is replaced in the last step, so after
  // a failure the caller still has its old one.
  if (!pBitmap || !pszPath) return 0;
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite)) return 0;
  BYTE header[14];
  std::vector<BYTE> block;
  try {
    if (file.Read(header, 14) != 14 || header[0] != 'B' || header[1] != 'M') return 0;
    const ULONGLONG nLength = file.GetLength();
    // The 54 bytes are the file header and the shortest information header, so the field reads
    // below, up to offset 35 of the block, stay inside it. The upper limit bounds the memory that
    // one file can claim.
    if (nLength < 14 + 40 || nLength > 64u * 1024 * 1024) return 0;
    // The block begins after the 14-byte file header, so offsets into it are 14 less than offsets
    // in the file.
    block.resize(size_t(nLength - 14));
    if (file.Read(block.data(), (UINT)block.size()) != block.size()) return 0;
  } catch (CException* e) {
    // MFC exceptions are caught by pointer and must be released with Delete.
    e->Delete();
    return 0;
  }
  const DWORD nHeaderSize = Read32(block, 0);
  if (nHeaderSize != 40 && nHeaderSize != 108 && nHeaderSize != 124) return 0;
  const int nWidth = (int)Read32(block, 4), nHeight = (int)Read32(block, 8);
  const WORD nBits = Read16(block, 14);
  const DWORD nCompression = Read32(block, 16);
  const DWORD nUsed = Read32(block, 32);
  if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 16 && nBits != 24 && nBits != 32) return 0;
  // The limits keep the size products below small and also rule out the one negative height that
  // cannot be negated. A negative height means rows stored from the top down.
  if (nWidth <= 0 || nWidth > 32768 || nHeight == 0 || nHeight < -32768 || nHeight > 32768) return 0;
  // A count of 0 in the header stands for the full table of the bit depth, such as 256 colours for
  // 8 bits.
  const DWORD nColours = nUsed ? nUsed : (1u << (nBits & 31));
  if (nBits < 9 && nColours > 256) return 0;
  if (nUsed > 256) return 0;
  // The three colour masks of bit-field pixels follow a plain header; the longer headers
  // hold them inside.
  const bool bMasksAfter = nCompression == 3 && nHeaderSize == 40;
  size_t nTable;
  if (nBits < 9)
    nTable = size_t(nColours) * 4;
  else
    nTable = size_t(nUsed) * 4 + (bMasksAfter ? 12 : 0);
  const size_t nBitsAt = nHeaderSize + nTable;
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits or 30 bytes, and (240
  // + 31) / 32 * 4 gives 32.
  const size_t nStride = ((size_t(nWidth) * nBits + 31) / 32) * 4;
  const size_t nRows = size_t(nHeight < 0 ? -nHeight : nHeight);
  // Compressed bits have no fixed size; the rows of plain bits must all be there.
  const bool bPlain = nCompression == 0 || nCompression == 3;
  // The start of the bits is compared first; otherwise the unsigned subtraction after it could
  // wrap round to a huge size.
  if (nBitsAt > block.size() || (bPlain && nStride * nRows > block.size() - nBitsAt)) return 0;
  if (!bPlain) return 0;

  // The layer's bitmaps are true colour: a palette is made for the caller but realising it
  // changes nothing.
  if (pPalette && nBits < 9) {
    // LOGPALETTE already contains one entry, so the buffer has room for one more than is used.
    std::vector<BYTE> logPalette(sizeof(LOGPALETTE) + nColours * sizeof(PALETTEENTRY));
    auto* pLog = reinterpret_cast<LOGPALETTE*>(logPalette.data());
    pLog->palVersion = 0x300;
    pLog->palNumEntries = (WORD)nColours;
    for (DWORD i = 0; i < nColours; ++i) {
      const BYTE* q = block.data() + nHeaderSize + i * 4;
      // The file stores a colour as blue, green, red, while a palette entry begins with red.
      pLog->palPalEntry[i] = {q[2], q[1], q[0], 0};
    }
    pPalette->DeleteObject();
    pPalette->CreatePalette(pLog);
  }
  // The header handed on is the plain 40-byte one followed by the table: later header
  // fields (colour spaces) are not needed for the pixels.
  const size_t nMasksInside = (nCompression == 3 && !bMasksAfter) ? 12 : 0;
  // For a 108-byte header with bit-field pixels this is 40 + 12 + table: the masks move from
  // inside the long header to the place right behind the short one.
  std::vector<BYTE> info(40 + nMasksInside + nTable);
  std::copy(block.begin(), block.begin() + 40, info.begin());
  // The size field is set to 40 to match the shortened header; its three upper bytes are cleared
  // along with it.
  info[0] = 40;
  info[1] = info[2] = info[3] = 0;
  std::copy(block.begin() + 40, block.begin() + 40 + nMasksInside, info.begin() + 40);
  std::copy(block.begin() + nHeaderSize, block.begin() + nBitsAt, info.begin() + 40 + nMasksInside);
  // The screen's DC decides the pixel format of the new device-dependent bitmap.
  HDC hScreen = ::GetDC(nullptr);
  HBITMAP hBitmap = ::CreateDIBitmap(hScreen, reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), CBM_INIT,
                                     block.data() + nBitsAt, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                     DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, hScreen);
  if (!hBitmap) return 0;
  // The old bitmap is released once its successor exists; the CBitmap owns the attached handle
  // from here on.
  pBitmap->DeleteObject();
  pBitmap->Attach(hBitmap);
  return 1;
}
