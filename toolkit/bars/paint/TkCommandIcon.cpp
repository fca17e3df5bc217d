/*
 * Holds one command image as an owned bitmap or an owned icon and derives the other forms on
 * demand. The bitmap takes precedence: while one is held, the icon handle is only a cache filled
 * by GetIcon, and the tinted icon is a second cache built from whichever image is there. A change
 * of image, tint or lightness therefore has to drop the caches that depend on it. Tinting and the
 * scaling of icons go through ExtractDib, which yields 32-bit pixels with a colour standing for
 * transparency, and CreateIconFromBitmap leads back to an icon.
 */
#include "toolkit/bars/paint/TkCommandIcon.h"

#include <algorithm>
#include <map>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

namespace {

// A COLORREF keeps red in its low byte, a 32-bit DIB pixel keeps blue there, so the outer channels
// swap: RGB(255, 128, 0) is 0x0080FF as a COLORREF and 0xFF8000 as a pixel.
DWORD PixelOf(COLORREF c) { return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c); }
COLORREF ColorOf(DWORD p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// A colour that the image does not use: magenta, green or silver, else the first free value.
COLORREF FreeColor(const std::set<COLORREF>& used) {
  for (COLORREF c : {RGB(255, 0, 255), RGB(0, 255, 0), RGB(192, 192, 192)})
    if (!used.count(c)) return c;
  for (COLORREF c = 1; c < 0xFFFFFE; ++c)
    if (!used.count(c)) return c;
  return 0;
}

// A null handle, or one GetObject cannot describe, measures 0 x 0.
CSize BitmapSizeOf(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !::GetObject(bitmap, sizeof bm, &bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}

// At 32 bits per pixel the rows need no padding, so callers may walk the bits as one run of width
// * height values. On failure *ppPixels is set to null along with the null result.
HBITMAP NewDib(int width, int height, bool bottomUp, DWORD** ppPixels) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  // A negative height is how a DIB header asks for the top row first.
  bmi.bmiHeader.biHeight = bottomUp ? height : -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (ppPixels) *ppPixels = static_cast<DWORD*>(bits);
  return dib;
}

}  // namespace

CTkCommandIcon::CTkCommandIcon(HBITMAP hSource, COLORREF clrTransparent, const RECT* part) {
  SetBitmap(hSource, clrTransparent, part);
}

CTkCommandIcon::CTkCommandIcon(HICON hIcon, bool bCopy) { SetIcon(hIcon, bCopy); }

CTkCommandIcon::CTkCommandIcon(const CTkCommandIcon& other) { AssignFrom(other); }

// The derived part of the object is already gone here, so the call names this class's own Empty.
CTkCommandIcon::~CTkCommandIcon() { CTkCommandIcon::Empty(); }

// A null icon or a failed query gives 0 x 0. A 32 x 32 icon has its hotspot at 16, 16 and so
// measures 32 x 32.
CSize CTkCommandIcon::MeasureIcon(HICON hIcon) {
  ICONINFO ii{};
  if (!hIcon || !::GetIconInfo(hIcon, &ii)) return CSize(0, 0);
  // Twice the hotspot, at full width: large icons keep their size.
  CSize size(int(ii.xHotspot) * 2, int(ii.yHotspot) * 2);
  if (size.cx == 0 || size.cy == 0) size = BitmapSizeOf(ii.hbmColor ? ii.hbmColor : ii.hbmMask);
  // GetIconInfo creates fresh bitmaps at each call, and without these deletes every measurement
  // would leak them. The same holds wherever this class queries an icon.
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  return size;
}

void CTkCommandIcon::DestroyTinted() {
  if (m_hTinted) ::DestroyIcon(m_hTinted);
  m_hTinted = nullptr;
  m_nTintedWidth = m_nTintedHeight = 0;
}

void CTkCommandIcon::DestroyIconPart() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  m_hIcon = nullptr;
  m_nIconWidth = m_nIconHeight = 0;
}

void CTkCommandIcon::DeleteBitmapPart() {
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  m_nBitmapWidth = m_nBitmapHeight = 0;
}

bool CTkCommandIcon::IsEmpty() const { return !m_hBitmap && !m_hIcon; }

// Brings back the defaults as well as freeing the handles. The transparent colour is not reset; it
// has a meaning only while a bitmap is held.
void CTkCommandIcon::Empty() {
  DeleteBitmapPart();
  DestroyIconPart();
  DestroyTinted();
  m_lightness = 1.4;
  m_clrTint = COLORREF(-1);
}

// Both derived icons go first, since they show the old image or the old transparent colour. A null
// source also removes the bitmap, which leaves the holder empty.
void CTkCommandIcon::SetBitmap(HBITMAP hSource, COLORREF clrTransparent, const RECT* part) {
  DestroyIconPart();
  DestroyTinted();
  if (!hSource) {
    DeleteBitmapPart();
    return;
  }
  // Being given its own bitmap whole, the holder only needs the new transparent colour and can
  // skip the copy.
  if (hSource == m_hBitmap && !part) {
    m_clrTransparent = clrTransparent;
    return;
  }
  // The copy is made before the old bitmap is deleted, because hSource may be that very bitmap
  // with a part to cut out. If copying fails, the old bitmap and its transparent colour stay.
  HBITMAP copy = CopyBitmapPart(hSource, part, nullptr);
  if (!copy) return;
  DeleteBitmapPart();
  m_hBitmap = copy;
  m_clrTransparent = clrTransparent;
  const CSize size = BitmapSizeOf(copy);
  m_nBitmapWidth = size.cx;
  m_nBitmapHeight = size.cy;
}

// An icon replaces any bitmap, since a remaining bitmap would take precedence in GetSize and the
// other queries.
void CTkCommandIcon::SetIcon(HICON hIcon, bool bCopy) {
  DestroyTinted();
  DeleteBitmapPart();
  if (!bCopy) {
    // The holder already owns this icon, perhaps as the cache of the bitmap just deleted. Going on
    // would destroy the handle that is about to be stored; its measurements are still right.
    if (hIcon && hIcon == m_hIcon) return;
    DestroyIconPart();
    m_hIcon = hIcon;
  } else {
    DestroyIconPart();
    ICONINFO ii{};
    if (hIcon && ::GetIconInfo(hIcon, &ii)) {
      // CreateIconIndirect copies the two bitmaps into the new icon, so the ones from GetIconInfo
      // can be deleted straight afterwards.
      m_hIcon = ::CreateIconIndirect(&ii);
      if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
      if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    }
  }
  const CSize size = MeasureIcon(m_hIcon);
  m_nIconWidth = size.cx;
  m_nIconHeight = size.cy;
}

CSize CTkCommandIcon::GetSize() const {
  if (m_hBitmap) return CSize(m_nBitmapWidth, m_nBitmapHeight);
  if (m_hIcon) return CSize(m_nIconWidth, m_nIconHeight);
  return CSize(0, 0);
}

bool CTkCommandIcon::IsBitmap() const { return m_hBitmap != nullptr; }
HBITMAP CTkCommandIcon::GetBitmapHandle() const { return m_hBitmap; }
COLORREF CTkCommandIcon::GetTransparentColor() const { return m_clrTransparent; }

// The holder keeps ownership of the result, and the handle dies with the next change of image.
// bSysColors matters only when the icon is made now; a cached or original icon is returned as it
// is.
HICON CTkCommandIcon::GetIcon(bool bSysColors) {
  if (m_hIcon) return m_hIcon;
  if (!m_hBitmap) return nullptr;
  const RECT all{0, 0, m_nBitmapWidth, m_nBitmapHeight};
  m_hIcon = CreateIconFromBitmap(m_hBitmap, m_clrTransparent, &all, bSysColors);
  const CSize size = MeasureIcon(m_hIcon);
  m_nIconWidth = size.cx;
  m_nIconHeight = size.cy;
  return m_hIcon;
}

// Ownership passes to the caller, who must destroy the icon. The tint colour and lightness stay
// set, as only the images are given up.
HICON CTkCommandIcon::DetachIcon(bool bSysColors) {
  if (IsEmpty()) return nullptr;
  DestroyTinted();
  HICON icon = nullptr;
  if (m_hIcon) {
    DeleteBitmapPart();
    // The member is cleared without DestroyIcon, otherwise the caller would receive a dead handle.
    icon = m_hIcon;
    m_hIcon = nullptr;
    m_nIconWidth = m_nIconHeight = 0;
  } else {
    const RECT all{0, 0, m_nBitmapWidth, m_nBitmapHeight};
    icon = CreateIconFromBitmap(m_hBitmap, m_clrTransparent, &all, bSysColors);
    DeleteBitmapPart();
  }
  return icon;
}

// Builds the icon at first use and keeps it until the image, the tint or the lightness changes. A
// failed build leaves null and is tried again at the next call.
HICON CTkCommandIcon::GetTintedIcon() {
  if (m_clrTint == COLORREF(-1)) return nullptr;
  if (!m_hTinted) BuildTintedIcon();
  return m_hTinted;
}

COLORREF CTkCommandIcon::GetTintColor() const { return m_clrTint; }
double CTkCommandIcon::GetLightness() const { return m_lightness; }

// Only a real change throws the cached tinted icon away, so setting the same colour again costs
// nothing. COLORREF(-1) turns tinting off.
COLORREF CTkCommandIcon::SetTintColor(COLORREF color) {
  const COLORREF old = m_clrTint;
  if (color != old) {
    m_clrTint = color;
    DestroyTinted();
  }
  return old;
}

double CTkCommandIcon::SetLightness(double lightness) {
  const double old = m_lightness;
  if (lightness != old) {
    m_lightness = lightness;
    DestroyTinted();
  }
  return old;
}

// Without a paint manager the tint and lightness stay as they are. An icon that is itself the
// image must not be dropped here, because nothing could rebuild it.
void CTkCommandIcon::SyncWithPaintManager() {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  if (pm) {
    SetTintColor(pm->GetIconBlendColor());
    SetLightness(pm->GetIconBlendRatio());
  }
  // The icon made from the bitmap is made again at the next use.
  if (!IsEmpty() && m_hBitmap) DestroyIconPart();
}

void CTkCommandIcon::OnSysColorChange() { SyncWithPaintManager(); }
void CTkCommandIcon::OnSettingChange(UINT, LPCSTR) { SyncWithPaintManager(); }
void CTkCommandIcon::OnDisplayChange(int, int, int) { SyncWithPaintManager(); }
void CTkCommandIcon::OnThemeChanged(WPARAM, LPARAM) { SyncWithPaintManager(); }

// Makes a deep copy through SetBitmap or SetIcon, so both holders can free their handles
// independently. Cached icons are not copied but made again on demand.
void CTkCommandIcon::AssignFrom(const CTkCommandIcon& other) {
  if (this == &other) return;
  DestroyTinted();
  if (other.m_hBitmap) {
    DestroyIconPart();
    if (other.m_hBitmap == m_hBitmap)
      m_clrTransparent = other.m_clrTransparent;
    else
      SetBitmap(other.m_hBitmap, other.m_clrTransparent);
  } else {
    DeleteBitmapPart();
    if (other.m_hIcon)
      SetIcon(other.m_hIcon, true);
    else
      DestroyIconPart();
  }
  // Set directly, without the setters: the tinted icon was already destroyed above.
  m_clrTint = other.m_clrTint;
  m_lightness = other.m_lightness;
}

// Adds to the caller's set without clearing it, so the colours of several images can be gathered
// in one. For an icon the colour bitmap is read, or the mask if it has none.
void CTkCommandIcon::CollectColors(std::set<COLORREF>& colors) const {
  std::map<COLORREF, int> counted;
  if (m_hBitmap) {
    CountBitmapColors(m_hBitmap, counted);
  } else if (m_hIcon) {
    ICONINFO ii{};
    if (!::GetIconInfo(m_hIcon, &ii)) return;
    CountBitmapColors(ii.hbmColor ? ii.hbmColor : ii.hbmMask, counted);
    if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  }
  for (const auto& entry : counted) colors.insert(entry.first);
}

int CTkCommandIcon::GetBitsPerPixel() const {
  BITMAP bm{};
  if (m_hBitmap) return ::GetObject(m_hBitmap, sizeof bm, &bm) ? bm.bmBitsPixel : 0;
  if (!m_hIcon) return 0;
  ICONINFO ii{};
  if (!::GetIconInfo(m_hIcon, &ii)) return 0;
  // An icon without a colour bitmap consists of a mask alone and counts as one bit deep.
  int bits = 1;
  if (ii.hbmColor && ::GetObject(ii.hbmColor, sizeof bm, &bm)) bits = bm.bmBitsPixel;
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  return bits;
}

bool CTkCommandIcon::ExtractDib(HBITMAP* phDib, COLORREF* pclrTransparent, std::vector<COLORREF>* pColors,
                                DWORD** ppPixels) const {
  if (IsEmpty() || !phDib) return false;
  std::set<COLORREF> used;
  COLORREF transparent = m_clrTransparent;
  HBITMAP dib = nullptr;
  DWORD* pixels = nullptr;
  if (m_hBitmap) {
    std::vector<COLORREF> colors;
    GetBitmapColors(m_hBitmap, colors, true);
    used.insert(colors.begin(), colors.end());
    // With ppPixels the transparent pixels get a colour found nowhere else in the image, so a
    // caller can tell them apart while changing the rest. Without it the stored transparent colour
    // is handed back, and a bitmap that has none cannot be extracted.
    if (ppPixels)
      transparent = FreeColor(used);
    else if (transparent == COLORREF(-1))
      return false;
    dib = CopyBitmapPart(m_hBitmap, nullptr, reinterpret_cast<void**>(&pixels));
    if (!dib) return false;
    // If the image uses magenta as its transparent colour and has no pure green, pixels of
    // 0xFF00FF become 0x00FF00. The comparison masks off the top byte, which is not part of the
    // colour.
    if (ppPixels && m_clrTransparent != COLORREF(-1) && transparent != m_clrTransparent) {
      const DWORD from = PixelOf(m_clrTransparent), to = PixelOf(transparent);
      for (long long k = 0, n = (long long)m_nBitmapWidth * m_nBitmapHeight; k < n; ++k)
        if ((pixels[k] & 0xFFFFFF) == from) pixels[k] = to;
    }
  } else {
    ICONINFO ii{};
    if (!::GetIconInfo(m_hIcon, &ii)) return false;
    std::map<COLORREF, int> counted;
    CountBitmapColors(ii.hbmColor ? ii.hbmColor : ii.hbmMask, counted);
    for (const auto& entry : counted) used.insert(entry.first);
    transparent = FreeColor(used);
    const int w = m_nIconWidth, h = m_nIconHeight;
    // An icon that measured 0 in either direction gets no DIB; the function then fails further
    // down, after the queried bitmaps are freed.
    dib = (w > 0 && h > 0) ? NewDib(w, h, true, &pixels) : nullptr;
    if (dib) {
      const DWORD t = PixelOf(transparent);
      // Filling with the transparent colour first means that whatever DrawIconEx leaves untouched
      // already counts as transparent.
      std::fill(pixels, pixels + (long long)w * h, t);
      HDC dc = ::CreateCompatibleDC(nullptr);
      HGDIOBJ old = ::SelectObject(dc, dib);
      ::DrawIconEx(dc, 0, 0, m_hIcon, w, h, 0, nullptr, DI_NORMAL);
      // White in the mask marks a transparent pixel. Where the colour bitmap is not black at such
      // a spot, drawing would have mixed it with the background, so the pixel is set back to the
      // exact transparent colour.
      if (ii.hbmColor && ii.hbmMask) {
        HDC maskDC = ::CreateCompatibleDC(nullptr);
        HGDIOBJ oldMask = ::SelectObject(maskDC, ii.hbmMask);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (::GetPixel(maskDC, x, y) == RGB(255, 255, 255)) ::SetPixel(dc, x, y, transparent);
        ::SelectObject(maskDC, oldMask);
        ::DeleteDC(maskDC);
      }
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
    }
    if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    if (!dib) return false;
  }
  *phDib = dib;
  if (pclrTransparent) *pclrTransparent = transparent;
  if (ppPixels) *ppPixels = pixels;
  // The set may contain the transparent colour too, so it is skipped in the loop to appear just
  // once, at the front.
  if (pColors) {
    pColors->clear();
    pColors->push_back(transparent);
    for (COLORREF c : used)
      if (c != transparent) pColors->push_back(c);
  }
  return true;
}

void CTkCommandIcon::BuildTintedIcon() {
  DestroyTinted();
  if (m_clrTint == COLORREF(-1) || IsEmpty()) return;
  HBITMAP dib = nullptr;
  COLORREF transparent = 0;
  DWORD* pixels = nullptr;
  if (!ExtractDib(&dib, &transparent, nullptr, &pixels)) return;
  const CSize size = BitmapSizeOf(dib);
  const DWORD t = PixelOf(transparent);
  const double lightness = m_lightness;
  for (long long k = 0, n = (long long)size.cx * size.cy; k < n; ++k) {
    const DWORD p = pixels[k] & 0xFFFFFF;
    // Transparent pixels must keep their exact value, or CreateIconFromBitmap would no longer
    // recognise them.
    if (p == t) continue;
    const COLORREF c = ColorOf(p);
    // Weighted brightness from 0 to 1. A positive lightness moves it towards white, a negative one
    // towards black.
    double g = 0.3 * GetRValue(c) / 255 + 0.5 * GetGValue(c) / 255 + 0.2 * GetBValue(c) / 255;
    if (lightness > 0)
      g += (1 - g) * lightness;
    else if (lightness < 0)
      g *= lightness + 1;
    g = std::clamp(g, 0.0, 1.0);
    const int level = int(g * 255);
    // One quarter grey level and three quarters tint scaled by that level. A black pixel at
    // lightness 0.5 has g = 0.5 and level 127; a tint channel of 200 then gives (127 + 3 * 100) /
    // 4 = 106.
    auto channel = [&](int tint) { return (level + 3 * TkMulDiv(tint, level, 255)) / 4; };
    pixels[k] = PixelOf(RGB(channel(GetRValue(m_clrTint)), channel(GetGValue(m_clrTint)), channel(GetBValue(m_clrTint))));
  }
  m_hTinted = CreateIconFromBitmap(dib, transparent, nullptr, false);
  const CSize tinted = MeasureIcon(m_hTinted);
  m_nTintedWidth = tinted.cx;
  m_nTintedHeight = tinted.cy;
  ::DeleteObject(dib);
}

int CTkCommandIcon::Paint(HDC hDC, const POINT* pt, int nState, HBRUSH hBrush) {
  const POINT at = pt ? *pt : POINT{0, 0};
  if (nState == stateTinted) {
    // Devices with 8 bits per pixel or fewer, and holders without a tinted icon, fall back to the
    // monochrome form.
    HICON tinted = ::GetDeviceCaps(hDC, BITSPIXEL) > 8 ? GetTintedIcon() : nullptr;
    if (tinted)
      return ::DrawState(hDC, hBrush, nullptr, LPARAM(tinted), 0, at.x, at.y, m_nTintedWidth, m_nTintedHeight,
                         DST_ICON);
    nState = stateMono;
  }
  // Has to come before the drawing call below, because making the icon also sets the width and
  // height used there.
  HICON icon = GetIcon();
  if (!icon) return 0;
  UINT flags = DST_ICON;
  if (nState == stateDisabled) flags |= DSS_DISABLED;
  if (nState == stateMono) flags |= DSS_MONO;
  return ::DrawState(hDC, hBrush, nullptr, LPARAM(icon), 0, at.x, at.y, m_nIconWidth, m_nIconHeight, flags);
}

bool CTkCommandIcon::AssignScaled(const CTkCommandIcon& source, int nWidth, int nHeight) {
  if (source.IsEmpty() || nWidth < 1 || nHeight < 1) return false;
  // The holder cannot be scaled from itself; it only reports whether it already has the wanted
  // size.
  if (this == &source) return GetSize() == CSize(nWidth, nHeight);
  Empty();
  if (source.GetSize() == CSize(nWidth, nHeight)) {
    AssignFrom(source);
    return !IsEmpty();
  }
  // A bitmap is scaled from itself (it need not have a transparent colour), an icon from its DIB.
  HBITMAP from = nullptr;
  // For an icon, ExtractDib replaces this with a colour that the icon does not use.
  COLORREF transparent = source.m_clrTransparent;
  if (source.m_hBitmap)
    from = CopyBitmapPart(source.m_hBitmap, nullptr, nullptr);
  else if (!source.ExtractDib(&from, &transparent, nullptr, nullptr))
    from = nullptr;
  if (!from) return false;
  const CSize fromSize = BitmapSizeOf(from);
  HBITMAP scaled = NewDib(nWidth, nHeight, false, nullptr);
  if (scaled) {
    HDC src = ::CreateCompatibleDC(nullptr), dst = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = ::SelectObject(src, from), oldDst = ::SelectObject(dst, scaled);
    ::StretchBlt(dst, 0, 0, nWidth, nHeight, src, 0, 0, fromSize.cx, fromSize.cy, SRCCOPY);
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    if (source.m_hBitmap) {
      // SetBitmap keeps its own copy, which is why the scaled DIB is still deleted below.
      SetBitmap(scaled, transparent);
    } else {
      // The temporary turns the scaled DIB into an icon and gives up ownership, and SetIcon takes
      // the handle over without another copy.
      CTkCommandIcon temp(scaled, transparent);
      SetIcon(temp.DetachIcon(), false);
    }
    ::DeleteObject(scaled);
  }
  ::DeleteObject(from);
  return !IsEmpty();
}

// Storing and loading must keep the same field order. A bitmap is followed by its transparent
// colour; an icon has flags, the hotspot, then its colour bitmap and mask as far as the flags
// announce them.
void CTkCommandIcon::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const BYTE kind = IsEmpty() ? 0 : m_hBitmap ? 1 : 2;
    ar << kind;
    if (kind == 1) {
      HBITMAP bitmap = m_hBitmap;
      SerializeBitmap(ar, &bitmap);
      ar << DWORD(m_clrTransparent);
    } else if (kind == 2) {
      ICONINFO ii{};
      ::GetIconInfo(m_hIcon, &ii);
      const BYTE flags = BYTE((ii.fIcon ? 1 : 0) | (ii.hbmColor ? 2 : 0) | (ii.hbmMask ? 4 : 0));
      ar << flags << DWORD(ii.xHotspot) << DWORD(ii.yHotspot);
      if (ii.hbmColor) SerializeBitmap(ar, &ii.hbmColor);
      if (ii.hbmMask) SerializeBitmap(ar, &ii.hbmMask);
      if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
      if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    }
    return;
  }

  // Clearing first means that an error raised while reading leaves an empty holder, not a mix of
  // old and new.
  Empty();
  BYTE kind = 0;
  ar >> kind;
  if (kind == 0) return;
  if (kind & 1) {
    HBITMAP bitmap = nullptr;
    const bool loaded = SerializeBitmap(ar, &bitmap);
    DWORD transparent = 0;
    // Read even when the bitmap failed to load, since it belongs to the record in the stream.
    ar >> transparent;
    if (loaded) {
      // The loaded bitmap is taken over directly, with no copy, and is freed by DeleteBitmapPart
      // later.
      m_hBitmap = bitmap;
      m_clrTransparent = COLORREF(transparent);
      const CSize size = BitmapSizeOf(bitmap);
      m_nBitmapWidth = size.cx;
      m_nBitmapHeight = size.cy;
    }
  } else if (kind & 2) {
    BYTE flags = 0;
    DWORD xHot = 0, yHot = 0;
    ar >> flags >> xHot >> yHot;
    ICONINFO ii{TRUE, xHot, yHot, nullptr, nullptr};
    // Whatever the stream ends with, the bitmaps read so far are freed.
    struct Owned {
      ICONINFO& ii;
      ~Owned() {
        if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
        if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
      }
    } owned{ii};
    if (flags & 2) SerializeBitmap(ar, &ii.hbmColor);
    if (flags & 4) SerializeBitmap(ar, &ii.hbmMask);
    // The new icon has its own copies of the bitmaps, so `owned` may delete them at the end of the
    // block.
    m_hIcon = (ii.hbmColor || ii.hbmMask) ? ::CreateIconIndirect(&ii) : nullptr;
    const CSize size = MeasureIcon(m_hIcon);
    m_nIconWidth = size.cx;
    m_nIconHeight = size.cy;
  }
}
