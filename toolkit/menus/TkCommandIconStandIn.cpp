/*
 * Holds one command image, either as a private bitmap copy with a transparent colour or as an
 * icon. Bitmaps taken in go through CopyPart, so the object owns what it holds and Empty can
 * delete it. GetIcon converts the bitmap on demand and keeps the result beside it; from then on
 * both handles are set, and the size and copying still go by the bitmap.
 */
#include "toolkit/menus/TkCommandIconStandIn.h"

namespace {

// A screen-compatible copy of a part of a bitmap; null when the part is empty or lies outside.
HBITMAP CopyPart(HBITMAP hSource, const RECT& part) {
  const int cx = part.right - part.left, cy = part.bottom - part.top;
  if (cx <= 0 || cy <= 0) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC src = ::CreateCompatibleDC(screen);
  HDC dst = ::CreateCompatibleDC(screen);
  HBITMAP hCopy = ::CreateCompatibleBitmap(screen, cx, cy);
  if (hCopy) {
    // A bitmap can be selected into one DC at a time, so the previous objects go back before the
    // DCs are deleted and the copy is handed out.
    HGDIOBJ oldSrc = ::SelectObject(src, hSource);
    HGDIOBJ oldDst = ::SelectObject(dst, hCopy);
    ::BitBlt(dst, 0, 0, cx, cy, src, part.left, part.top, SRCCOPY);
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
  }
  ::DeleteDC(dst);
  ::DeleteDC(src);
  ::ReleaseDC(nullptr, screen);
  return hCopy;
}

CSize BitmapSize(HBITMAP hBitmap) {
  BITMAP bm{};
  // The zero size of a null or unreadable handle makes CopyPart refuse the part as empty.
  if (!hBitmap || !::GetObject(hBitmap, sizeof bm, &bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}

}  // namespace

CTkCommandIconStandIn::CTkCommandIconStandIn(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pPart) {
  if (!hBitmap) return;
  const CSize size = BitmapSize(hBitmap);
  RECT part = pPart ? *pPart : RECT{0, 0, size.cx, size.cy};
  // If the copy fails, the fields keep their defaults and the object reports itself empty. The
  // size is then taken from the copy, not from the source.
  m_hBitmap = CopyPart(hBitmap, part);
  if (!m_hBitmap) return;
  m_clrTransparent = clrTransparent;
  m_sizeBitmap = BitmapSize(m_hBitmap);
}

CTkCommandIconStandIn::CTkCommandIconStandIn(HICON hIcon, bool bCopy) {
  m_hIcon = (hIcon && bCopy) ? ::CopyIcon(hIcon) : hIcon;
}

CTkCommandIconStandIn::CTkCommandIconStandIn(const CTkCommandIconStandIn& other) {
  if (other.m_hBitmap) {
    // An icon already made from the bitmap is not copied; the new object makes its own when asked.
    m_hBitmap = CopyPart(other.m_hBitmap, RECT{0, 0, other.m_sizeBitmap.cx, other.m_sizeBitmap.cy});
    m_clrTransparent = other.m_clrTransparent;
    m_sizeBitmap = BitmapSize(m_hBitmap);
  } else if (other.m_hIcon) {
    m_hIcon = ::CopyIcon(other.m_hIcon);
  }
}

CTkCommandIconStandIn::~CTkCommandIconStandIn() { Empty(); }

void CTkCommandIconStandIn::Empty() {
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  m_hBitmap = nullptr;
  m_hIcon = nullptr;
  // This value means that no colour is transparent; GetIcon tests for it before it compares
  // pixels.
  m_clrTransparent = (COLORREF)-1;
  m_sizeBitmap = CSize(0, 0);
}

CSize CTkCommandIconStandIn::GetSize() const {
  if (m_hBitmap) return m_sizeBitmap;
  SIZE size{0, 0};
  if (m_hIcon) ::QGetIconSize(m_hIcon, &size);
  return CSize(size.cx, size.cy);
}

HICON CTkCommandIconStandIn::GetIcon(bool) {
  if (m_hIcon || !m_hBitmap) return m_hIcon;
  // Colour bitmap with the transparent pixels black, and a mask that is white where they were.
  const int cx = m_sizeBitmap.cx, cy = m_sizeBitmap.cy;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HDC maskDC = ::CreateCompatibleDC(screen);
  HBITMAP hColor = CopyPart(m_hBitmap, RECT{0, 0, cx, cy});
  HBITMAP hMask = ::CreateBitmap(cx, cy, 1, 1, nullptr);
  if (hColor && hMask) {
    HGDIOBJ oldColor = ::SelectObject(dc, hColor);
    HGDIOBJ oldMask = ::SelectObject(maskDC, hMask);
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x) {
        const bool clear = m_clrTransparent != (COLORREF)-1 && ::GetPixel(dc, x, y) == m_clrTransparent;
        ::SetPixel(maskDC, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
        // An icon is drawn by ANDing the mask and XORing the colour. White mask with black colour
        // leaves the background as it is; another colour here would tint it.
        if (clear) ::SetPixel(dc, x, y, RGB(0, 0, 0));
      }
    ::SelectObject(dc, oldColor);
    ::SelectObject(maskDC, oldMask);
    // CreateIconIndirect needs both bitmaps out of their DCs and copies them, so they are deleted
    // below whether or not it succeeds.
    ICONINFO info{TRUE, 0, 0, hMask, hColor};
    m_hIcon = ::CreateIconIndirect(&info);
  }
  if (hColor) ::DeleteObject(hColor);
  if (hMask) ::DeleteObject(hMask);
  ::DeleteDC(maskDC);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return m_hIcon;
}
