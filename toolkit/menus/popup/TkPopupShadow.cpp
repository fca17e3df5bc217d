/*
 * Draws a shadow by copying the target's pixels into memory, darkening those beside the rectangle
 * and copying them back. Paint stores its arguments in members that the private painters read,
 * then tries the kept strips; only without them does it choose halftone or gradient by colour
 * depth, and keep the result on request. Shading multiplies what the target already shows, so a
 * second pass over the same shadow would darken it twice, which the kept strips avoid. They are
 * not compared with new arguments, so Destroy must come before a paint with another size.
 */
#include "toolkit/menus/popup/TkPopupShadow.h"

#include <algorithm>
#include <cmath>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

namespace {

// Where the strips run and which corners are drawn, after the joint rules.
struct ShadowShape {
  int s;
  bool bStartsAtDistance = false;  // the strips start at i + 1 instead of 2s + 1
  int nRightFirst, nRightLast;     // rows of the right strip
  int nBottomFirst, nBottomLast;   // columns of the bottom strip
  // -1 means no gap. The gap widens with the distance: from row 40, the column at i = 3 skips rows
  // 40 to 42 and the one at i = 0 skips none.
  int nGapFrom = -1;               // the right strip leaves out i rows from here
  bool bCornerBR = true, bCornerBL = true, bCornerTR = true;
};

// The first rule that matches the two screen rectangles shapes the shadow of `a`.
ShadowShape ShapeFor(int w, int h, int s, const CRect& a, const CRect& b) {
  // The strips normally start just past the corner discs: with s = 5 the discs take positions 6 to
  // 10 and the strips begin at 11.
  ShadowShape shape{s, false, 2 * s + 1, h - 1, 2 * s + 1, w - 1};
  if (a.IsRectEmpty() || b.IsRectEmpty()) return shape;
  if (a.right == b.right) {
    if (a.top < b.top) {
      shape.nRightLast = h + s - 1;
      shape.bCornerBR = false;
    } else {
      shape.nRightFirst = s + 1;
      shape.bCornerTR = false;
    }
  } else if (a.left == b.left && b.bottom >= a.top - 1 && b.top < a.top && b.right >= a.right) {
    shape.bStartsAtDistance = true;
    shape.bCornerTR = false;
  } else if (a.left == b.left && a.bottom >= b.top - 1 && a.top < b.top && a.right >= b.right) {
    // The columns b covers below a are left out: with a from 100 to 300 and b from 100 to 160, the
    // strip starts at column 60.
    shape.nBottomFirst = b.right - a.left;
    shape.bCornerBL = false;
  } else if (a.bottom == b.bottom) {
    if (a.left < b.left) {
      shape.nBottomLast = w + s - 1;
      shape.bCornerBR = false;
    } else {
      shape.nBottomFirst = s + 1;
      shape.bCornerBL = false;
    }
  } else if (a.right == b.left + 1) {
    // Negative when b ends above the top of a, which reads as no gap.
    shape.nGapFrom = b.bottom - a.top;
  } else if (a.left == b.right - 1) {
    shape.bCornerBL = false;
  }
  return shape;
}

}  // namespace

void CTkPopupShadow::ShadePixels(DWORD* pBits, int w, int h, int s, int nDarkest, int nLightest, COLORREF clrTint,
                                 const CRect& rcOwn, const CRect& rcOther) {
  if (!pBits || s <= 0 || w <= 0 || h <= 0) return;
  const int W = w + s, H = h + s, D = nLightest - nDarkest;
  const bool bTint = clrTint != COLORREF(-1);
  // Per-channel factors of a tinted shadow for brightness m (blue, green, red as in the pixel).
  auto darken = [&](int x, int y, int m) {
    // Corner positions can leave the buffer of a small popup: with w = 4 and s = 5 a row has 9
    // pixels, yet the bottom left disc reaches column 10.
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    DWORD& px = pBits[size_t(y) * size_t(W) + size_t(x)];
    DWORD out = 0;
    for (int c = 0; c < 3; ++c) {
      int f = m;
      if (bTint) {
        // A COLORREF has red in its low byte while the pixel has blue there, so channels are
        // matched by name. A tint channel of 255 raises the factor to 100 and leaves the pixel's
        // channel as it was; 0 keeps plain m.
        const int k = c == 0 ? GetBValue(clrTint) : c == 1 ? GetGValue(clrTint) : GetRValue(clrTint);
        f = std::min(m + TkMulDiv(100 - m, k, 255), 100);
      }
      const DWORD channel = (px >> (8 * c)) & 0xFF;
      out |= (channel * DWORD(f) / 100) << (8 * c);
    }
    px = (px & 0xFF000000u) | out;
  };
  const ShadowShape shape = ShapeFor(w, h, s, rcOwn, rcOther);
  for (int i = 0; i < s; ++i) {
    // Multiplying before dividing keeps the steps even: 70 to 100 over s = 5 gives 70, 76, 82, 88,
    // 94.
    const int m = nDarkest + i * D / s;
    const int bottomFirst = shape.bStartsAtDistance ? i + 1 : shape.nBottomFirst;
    const int rightFirst = shape.bStartsAtDistance ? i + 1 : shape.nRightFirst;
    for (int x = bottomFirst; x <= shape.nBottomLast; ++x) darken(x, h + i, m);
    for (int y = rightFirst; y <= shape.nRightLast; ++y) {
      if (shape.nGapFrom >= 0 && y >= shape.nGapFrom && y < shape.nGapFrom + i) continue;
      darken(w + i, y, m);
    }
    // The quarter discs of the corners.
    for (int k = 0; k < s; ++k) {
      if (i * i + k * k > s * s) continue;
      // The distance from the disc's centre takes the place of i, so the disc's edge at k = 0 has
      // the strip's own values and no seam shows. With the same numbers, i = 3 and k = 4 give 100.
      const int mc = nDarkest + int(std::sqrt(double(i * i + k * k)) * D / s);
      if (shape.bCornerBR) darken(w + i, h + k, mc);
      if (shape.bCornerBL) darken(2 * s - i, h + k, mc);
      if (shape.bCornerTR) darken(w + i, 2 * s - k, mc);
    }
  }
}

bool CTkPopupShadow::Paint(CDC& dc, const CRect& rect, const CRect& rcOwn, const CRect& rcOther, UINT nSize,
                           int nDarkest, int nLightest, bool bKeepStrips, bool bUseColor) {
  m_rect = rect;
  m_rcOwn = rcOwn;
  m_rcOther = rcOther;
  m_nSize = nSize;
  m_nDarkest = nDarkest;
  m_nLightest = nLightest;
  m_nFlags = BYTE((bKeepStrips ? keepStrips : 0) | (bUseColor ? useColor : 0));
  if (nSize == 0 || rect.IsRectEmpty()) return true;
  if (Restore(dc)) return true;
  const bool bDrawn = CTkPaintManager::GetScreenBitsPerPixel() <= 8 ? PaintHalftone(dc) : PaintGradient(dc);
  if (bDrawn && bKeepStrips) KeepStrips(dc);
  return bDrawn;
}

bool CTkPopupShadow::Restore(CDC& dc) {
  if (!m_bmpRight.GetSafeHandle() || !m_bmpBottom.GetSafeHandle()) return false;
  const int s = int(m_nSize), w = m_rect.Width(), h = m_rect.Height();
  CDC mem;
  if (!mem.CreateCompatibleDC(&dc)) return false;
  // The DC's original bitmap goes back in at the end, so that no strip is still selected when the
  // DC is destroyed.
  CBitmap* pOld = mem.SelectObject(&m_bmpRight);
  dc.BitBlt(m_rect.right, m_rect.top, s, h + s, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(&m_bmpBottom);
  dc.BitBlt(m_rect.left, m_rect.bottom, w + s, s, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(pOld);
  return true;
}

void CTkPopupShadow::Destroy() {
  m_bmpRight.DeleteObject();
  m_bmpBottom.DeleteObject();
  m_rect.SetRectEmpty();
  m_nFlags = 0;
}

void CTkPopupShadow::KeepStrips(CDC& dc) {
  const int s = int(m_nSize), w = m_rect.Width(), h = m_rect.Height();
  CDC mem;
  if (!mem.CreateCompatibleDC(&dc)) return;
  m_bmpRight.DeleteObject();
  m_bmpBottom.DeleteObject();
  // Made for dc, not mem: a fresh memory DC holds a monochrome bitmap, and so would the strips. If
  // one fails both are dropped, since Restore needs the pair.
  if (!m_bmpRight.CreateCompatibleBitmap(&dc, s, h + s) || !m_bmpBottom.CreateCompatibleBitmap(&dc, w + s, s)) {
    m_bmpRight.DeleteObject();
    m_bmpBottom.DeleteObject();
    return;
  }
  CBitmap* pOld = mem.SelectObject(&m_bmpRight);
  mem.BitBlt(0, 0, s, h + s, &dc, m_rect.right, m_rect.top, SRCCOPY);
  mem.SelectObject(&m_bmpBottom);
  mem.BitBlt(0, 0, w + s, s, &dc, m_rect.left, m_rect.bottom, SRCCOPY);
  mem.SelectObject(pOld);
}

bool CTkPopupShadow::PaintHalftone(CDC& dc) {
  const int s = int(m_nSize), w = m_rect.Width(), h = m_rect.Height();
  const int c = std::min(s, 4);
  CDC mem;
  if (!mem.CreateCompatibleDC(&dc)) return false;
  CBitmap area;
  if (!area.CreateCompatibleBitmap(&dc, w + s, h + s)) return false;
  static const WORD rows[8] = {0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF};
  CBitmap pattern;
  CBrush brush;
  if (!pattern.CreateBitmap(8, 8, 1, 1, rows) || !brush.CreatePatternBrush(&pattern)) return false;
  CBitmap* pOldBitmap = mem.SelectObject(&area);
  mem.BitBlt(0, 0, w + s, h + s, &dc, m_rect.left, m_rect.top, SRCCOPY);
  mem.SetTextColor(RGB(0, 0, 0));
  mem.SetBkColor(RGB(255, 255, 255));
  CBrush* pOldBrush = mem.SelectObject(&brush);
  constexpr DWORD kDestAndPattern = 0xA000C9;
  // White parts of the brush leave a pixel alone, black parts turn it black. The bottom strip
  // includes the corner, so the right one ends at row h - 1.
  mem.PatBlt(c, h, w, c, kDestAndPattern);
  mem.PatBlt(w, c, c, h - c, kDestAndPattern);
  mem.SelectObject(pOldBrush);
  dc.BitBlt(m_rect.left, m_rect.top, w + s, h + s, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(pOldBitmap);
  return true;
}

bool CTkPopupShadow::PaintGradient(CDC& dc) {
  const int s = int(m_nSize), w = m_rect.Width(), h = m_rect.Height();
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w + s;
  bmi.bmiHeader.biHeight = -(h + s);  // rows from the top, as the shading counts them
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP hDib = ::CreateDIBSection(dc.m_hDC, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!hDib) return false;
  CDC mem;
  if (!mem.CreateCompatibleDC(&dc)) {
    ::DeleteObject(hDib);
    return false;
  }
  // At 32 bits per pixel the rows have no padding, as ShadePixels expects. The memory belongs to
  // the DIB section, so the pointer is valid only until that is deleted.
  m_pBits = static_cast<DWORD*>(bits);
  HGDIOBJ hOld = ::SelectObject(mem.m_hDC, hDib);
  mem.BitBlt(0, 0, w + s, h + s, &dc, m_rect.left, m_rect.top, SRCCOPY);
  const COLORREF tint = (m_nFlags & useColor) ? ToolkitAutoPtrGet()->GetThemeAccentColor() : COLORREF(-1);
  ShadePixels(m_pBits, w, h, s, m_nDarkest, m_nLightest, tint, m_rcOwn, m_rcOther);
  dc.BitBlt(m_rect.left, m_rect.top, w + s, h + s, &mem, 0, 0, SRCCOPY);
  ::SelectObject(mem.m_hDC, hOld);
  ::DeleteObject(hDib);
  m_pBits = nullptr;
  return true;
}
