// The bitmap side of the toolkit's helpers: copies, device-independent blocks and their
// archive form, colour counts and icons made from bitmaps.
#include <algorithm>
#include <cstring>
#include <memory>

#include "toolkit/bars/paint/TkDrawHelpers.h"

namespace {

// A memory DC with a bitmap selected, restored and deleted at the end of the scope.
struct SelectedDC {
  HDC dc;
  HGDIOBJ old;
  // The member order matters: dc is initialised before old, whose initialiser uses it. A null old
  // means the selection failed, so users of this type test both members.
  explicit SelectedDC(HBITMAP bitmap) : dc(::CreateCompatibleDC(nullptr)), old(dc ? ::SelectObject(dc, bitmap) : nullptr) {}
  ~SelectedDC() {
    if (!dc) return;
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
  }
};

bool BitmapSize(HBITMAP bitmap, BITMAP& bm) {
  return bitmap && ::GetObject(bitmap, sizeof bm, &bm) != 0 && bm.bmWidth > 0 && bm.bmHeight > 0;
}

// Rows of a device-independent bitmap are padded to four bytes: 5 pixels at 24 bits take 15 bytes,
// and (120 + 31) / 32 * 4 gives 16.
int StrideOf(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// The largest picture the archive form is read into (pixels), well above any toolkit image.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

}  // namespace

// With ppBits the copy is a 32-bit section whose pixels the caller can address directly; without
// it, a bitmap in the screen's format. The caller owns the result, and the bits live only as long
// as that bitmap.
HBITMAP CopyBitmapPart(HBITMAP hBitmap, const RECT* part, void** ppBits) {
  BITMAP bm{};
  if (!BitmapSize(hBitmap, bm)) return nullptr;
  CRect rc = part ? CRect(*part) : CRect(0, 0, bm.bmWidth, bm.bmHeight);
  if (rc.IsRectEmpty()) return nullptr;
  HBITMAP copy = nullptr;
  if (ppBits) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = rc.Width();
    // A negative height asks for top-down rows, so the first pixel in memory is the top left one.
    bmi.bmiHeader.biHeight = -rc.Height();
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    copy = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, ppBits, nullptr, 0);
  } else {
    // The screen DC is needed here: a new memory DC holds a monochrome bitmap, and a bitmap made
    // compatible with it would lose its colours.
    HDC screen = ::GetDC(nullptr);
    copy = ::CreateCompatibleBitmap(screen, rc.Width(), rc.Height());
    ::ReleaseDC(nullptr, screen);
  }
  if (!copy) return nullptr;
  SelectedDC src(hBitmap), dst(copy);
  if (!src.dc || !dst.dc || !src.old || !dst.old || !::BitBlt(dst.dc, 0, 0, rc.Width(), rc.Height(), src.dc, rc.left, rc.top, SRCCOPY)) {
    ::DeleteObject(copy);
    if (ppBits) *ppBits = nullptr;
    return nullptr;
  }
  return copy;
}

// Builds one packed block: header, colour table, then bottom-up pixel rows. The caller frees it
// with GlobalFree.
HGLOBAL BitmapToDib(HBITMAP hBitmap, HPALETTE hPalette) {
  BITMAP bm{};
  if (!BitmapSize(hBitmap, bm)) return nullptr;
  int bitCount = bm.bmPlanes * bm.bmBitsPixel;
  // Rounds the depth up to one the header can state, so 15 bits become 16.
  if (bitCount <= 1) bitCount = 1;
  else if (bitCount <= 4) bitCount = 4;
  else if (bitCount <= 8) bitCount = 8;
  else if (bitCount <= 16) bitCount = 16;
  else if (bitCount <= 24) bitCount = 24;
  else bitCount = 32;
  const int colors = bitCount <= 8 ? 1 << bitCount : 0;
  const SIZE_T imageSize = SIZE_T(StrideOf(bm.bmWidth, bitCount)) * SIZE_T(bm.bmHeight);
  // A 10 by 10 picture at 8 bits takes 40 bytes of header, 256 * 4 = 1024 of colour table and 12 *
  // 10 = 120 of pixels, 1184 in all.
  const SIZE_T size = sizeof(BITMAPINFOHEADER) + SIZE_T(colors) * sizeof(RGBQUAD) + imageSize;
  HGLOBAL block = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
  if (!block) return nullptr;
  auto* bmi = static_cast<BITMAPINFO*>(::GlobalLock(block));
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi->bmiHeader.biWidth = bm.bmWidth;
  bmi->bmiHeader.biHeight = bm.bmHeight;
  bmi->bmiHeader.biPlanes = 1;
  bmi->bmiHeader.biBitCount = WORD(bitCount);
  bmi->bmiHeader.biCompression = BI_RGB;
  bmi->bmiHeader.biSizeImage = DWORD(imageSize);
  BYTE* bits = reinterpret_cast<BYTE*>(bmi) + sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);
  HDC screen = ::GetDC(nullptr);
  HPALETTE oldPalette = ::SelectPalette(screen, hPalette ? hPalette : HPALETTE(::GetStockObject(DEFAULT_PALETTE)), FALSE);
  ::RealizePalette(screen);
  // Besides the pixels, this call fills the colour table in bmi for depths up to 8 bits, which is
  // why room was left for it between the header and bits.
  const int lines = ::GetDIBits(screen, hBitmap, 0, UINT(bm.bmHeight), bits, bmi, DIB_RGB_COLORS);
  if (oldPalette) ::SelectPalette(screen, oldPalette, FALSE);
  ::ReleaseDC(nullptr, screen);
  ::GlobalUnlock(block);
  if (lines == 0) {
    ::GlobalFree(block);
    return nullptr;
  }
  return block;
}

// Storing writes a bitmap file header and the packed block. Loading sets *phBitmap only on success
// and does not release a handle already there. A malformed picture gives false, while a stream
// that ends early throws.
bool SerializeBitmap(CArchive& ar, HBITMAP* phBitmap, DWORD nSize) {
  if (!phBitmap) return false;
  if (ar.IsStoring()) {
    HGLOBAL block = BitmapToDib(*phBitmap);
    if (!block) return false;
    // GlobalSize may report more than was asked for. The surplus is written too and counted in
    // bfSize, so the loader consumes exactly the same number of bytes.
    const DWORD blockSize = DWORD(::GlobalSize(block));
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(block));
    const DWORD colors = header->biClrUsed ? header->biClrUsed : (header->biBitCount <= 8 ? 1u << header->biBitCount : 0);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfSize = DWORD(sizeof file) + blockSize;
    // For an 8-bit picture the pixels start at 14 + 40 + 1024 = 1078.
    file.bfOffBits = DWORD(sizeof file) + header->biSize + colors * DWORD(sizeof(RGBQUAD));
    ar.Write(&file, sizeof file);
    ar.Write(header, blockSize);
    ::GlobalUnlock(block);
    ::GlobalFree(block);
    return true;
  }

  // A nonzero nSize means a bare block of that length; zero means a file header comes first and
  // supplies the length.
  DWORD blockSize = nSize;
  if (!blockSize) {
    BITMAPFILEHEADER file{};
    if (ar.Read(&file, sizeof file) != sizeof file) AfxThrowArchiveException(CArchiveException::endOfFile);
    if (file.bfSize <= sizeof file) return false;  // no block after the header
    blockSize = file.bfSize - DWORD(sizeof file);
  }
  // A block longer than what the stream still holds is not allocated at all.
  ar.QRequireAvailable(blockSize);
  // Even a block too short for a header is read to its end, so that whatever follows in the
  // archive is still found at the right position.
  if (blockSize < sizeof(BITMAPINFOHEADER)) {
    std::unique_ptr<BYTE[]> rest(new BYTE[blockSize]);
    if (ar.Read(rest.get(), blockSize) != blockSize) AfxThrowArchiveException(CArchiveException::endOfFile);
    return false;
  }
  // The header first: it says how much the block must hold before anything large is made.
  BITMAPINFOHEADER header{};
  if (ar.Read(&header, sizeof header) != sizeof header) AfxThrowArchiveException(CArchiveException::endOfFile);
  // Consumes the unread part of a rejected block in small pieces, so no large buffer is needed.
  // The argument is the number of block bytes already read and must not exceed blockSize.
  auto skipRest = [&](DWORD already) {
    BYTE chunk[4096];
    for (DWORD left = blockSize - already; left;) {
      const UINT n = UINT(left < sizeof chunk ? left : sizeof chunk);
      if (ar.Read(chunk, n) != n) AfxThrowArchiveException(CArchiveException::endOfFile);
      left -= n;
    }
  };
  const int bitCount = header.biBitCount;
  // The height is widened before its sign is changed, because negating the lowest 32-bit value
  // would overflow. A negative height marks top-down rows.
  const long long width = header.biWidth, height = header.biHeight < 0 ? -(long long)header.biHeight : header.biHeight;
  const bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
  const bool knownCompression = header.biCompression == BI_RGB || (header.biCompression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32));
  // These limits come before the size arithmetic below: the colour table can have at most 256
  // entries, and the picture area is multiplied in 64 bits.
  if (header.biSize < sizeof header || header.biSize > blockSize || !knownDepth || !knownCompression || width <= 0 ||
      height <= 0 || width * height > kMaxPixels || (bitCount <= 8 && header.biClrUsed > (1u << bitCount)) ||
      (bitCount > 8 && header.biClrUsed > 256)) {
    skipRest(sizeof header);
    return false;
  }
  const DWORD colors = header.biClrUsed ? header.biClrUsed : (bitCount <= 8 ? 1u << bitCount : 0);
  // With the plain 40-byte header the three colour masks follow it as 12 extra bytes; longer
  // headers contain them.
  const DWORD masks = header.biCompression == BI_BITFIELDS && header.biSize == sizeof header ? 12 : 0;
  const long long imageSize = (long long)StrideOf(int(width), bitCount) * height;
  const long long needed = (long long)header.biSize + colors * 4LL + masks + imageSize;
  // A longer block than needed is accepted, a shorter one is not, since the copy below would read
  // past its end. A 5 by 2 picture at 24 bits needs 40 + 16 * 2 = 72 bytes.
  if (needed > (long long)blockSize) {
    skipRest(sizeof header);
    return false;
  }
  // The non-throwing form lets a failed allocation skip the block and return false, leaving the
  // archive at the next item.
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[blockSize]);
  if (!block) {
    skipRest(sizeof header);
    return false;
  }
  std::memcpy(block.get(), &header, sizeof header);
  const DWORD rest = blockSize - DWORD(sizeof header);
  if (ar.Read(block.get() + sizeof header, rest) != rest) AfxThrowArchiveException(CArchiveException::endOfFile);

  auto* bmi = reinterpret_cast<BITMAPINFO*>(block.get());
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) ::DeleteObject(bitmap);
    return false;
  }
  // The section was created from the same header, so its row order and padding match the block and
  // the pixels can be copied in one piece.
  std::memcpy(bits, block.get() + header.biSize + colors * 4 + masks, size_t(imageSize));
  *phBitmap = bitmap;
  return true;
}

HBITMAP LoadBitmapResource(HINSTANCE hModule, LPCSTR lpszResource) {
  HRSRC found = ::FindResource(hModule, lpszResource, RT_BITMAP);
  if (!found) return nullptr;
  HGLOBAL loaded = ::LoadResource(hModule, found);
  const DWORD size = ::SizeofResource(hModule, found);
  auto* bytes = static_cast<BYTE*>(loaded ? ::LockResource(loaded) : nullptr);
  if (!bytes || size == 0) return nullptr;
  // The file only wraps the resource memory, which stays owned by the module and needs no freeing.
  CMemFile file(bytes, size);
  CArchive ar(&file, CArchive::load);
  HBITMAP bitmap = nullptr;
  // A resource may hold the file image with its header or the bare block.
  const bool hasFileHeader = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
  try {
    if (!SerializeBitmap(ar, &bitmap, hasFileHeader ? 0 : size)) bitmap = nullptr;
  } catch (CException* e) {
    e->Delete();
    bitmap = nullptr;
  }
  return bitmap;
}

// Counts how many pixels have each colour, ignoring the top byte. The map is left empty if the
// bitmap cannot be copied.
void CountBitmapColors(HBITMAP hBitmap, std::map<COLORREF, int>& colors) {
  colors.clear();
  void* bits = nullptr;
  HBITMAP copy = CopyBitmapPart(hBitmap, nullptr, &bits);
  if (!copy) return;
  BITMAP bm{};
  ::GetObject(copy, sizeof bm, &bm);
  const auto* pixels = static_cast<const DWORD*>(bits);
  // Rows of 32-bit pixels have no padding, so the whole picture can be walked as one array.
  for (long long k = 0, n = (long long)bm.bmWidth * bm.bmHeight; k < n; ++k) {
    const DWORD p = pixels[k];
    // A pixel holds red in its third byte but COLORREF holds it in the lowest: 0x00FF8000 becomes
    // RGB(255, 128, 0), which is 0x000080FF.
    ++colors[RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)];
  }
  ::DeleteObject(copy);
}

// Returns the bit depth, not the number of colours, and 0 on failure. Up to 8 bits the list is the
// colour table in its own order, including entries no pixel uses; above that it is the colours
// present, sorted and distinct whatever bUnique says.
int GetBitmapColors(HBITMAP hBitmap, std::vector<COLORREF>& colors, bool bUnique) {
  colors.clear();
  BITMAP bm{};
  if (!BitmapSize(hBitmap, bm)) return 0;
  const int bitCount = bm.bmPlanes * bm.bmBitsPixel;
  if (bitCount <= 8) {
    HGLOBAL block = BitmapToDib(hBitmap);
    if (!block) return 0;
    const auto* bmi = static_cast<const BITMAPINFO*>(::GlobalLock(block));
    for (int k = 0; k < (1 << bmi->bmiHeader.biBitCount); ++k) {
      const RGBQUAD& q = bmi->bmiColors[k];
      const COLORREF c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      if (bUnique && std::find(colors.begin(), colors.end(), c) != colors.end()) continue;
      colors.push_back(c);
    }
    ::GlobalUnlock(block);
    ::GlobalFree(block);
  } else {
    std::map<COLORREF, int> counted;
    CountBitmapColors(hBitmap, counted);
    for (const auto& entry : counted) colors.push_back(entry.first);
  }
  return bitCount;
}

// Works on a copy, so neither the recolouring nor the masking touches the caller's bitmap. The
// caller owns the returned icon and destroys it.
HICON CreateIconFromBitmap(HBITMAP hBitmap, COLORREF clrMask, const RECT* part, bool bSysColors) {
  void* bits = nullptr;
  HBITMAP copy = CopyBitmapPart(hBitmap, part, &bits);
  if (!copy) return nullptr;
  BITMAP bm{};
  ::GetObject(copy, sizeof bm, &bm);
  if (bSysColors) {
    const struct {
      COLORREF from;
      int sysColor;
    } kMap[] = {{RGB(0x80, 0x80, 0x80), COLOR_BTNSHADOW}, {RGB(0xC0, 0xC0, 0xC0), COLOR_BTNFACE},
                {RGB(0xDF, 0xDF, 0xDF), COLOR_3DLIGHT}};
    auto* pixels = static_cast<DWORD*>(bits);
    for (const auto& m : kMap) {
      const COLORREF to = ::GetSysColor(m.sysColor);
      // A system colour equal to the mask is not applied, as the recoloured pixels would turn
      // transparent in the icon.
      if (to == clrMask || to == m.from) continue;
      // Pixels are stored with blue lowest, the reverse of COLORREF, so both colours are reordered
      // before comparing.
      const DWORD fromPixel = (GetRValue(m.from) << 16) | (GetGValue(m.from) << 8) | GetBValue(m.from);
      const DWORD toPixel = (DWORD(GetRValue(to)) << 16) | (DWORD(GetGValue(to)) << 8) | GetBValue(to);
      for (long long k = 0, n = (long long)bm.bmWidth * bm.bmHeight; k < n; ++k)
        if ((pixels[k] & 0xFFFFFF) == fromPixel) pixels[k] = (pixels[k] & 0xFF000000) | toPixel;
    }
  }
  HICON icon = nullptr;
  HIMAGELIST list = ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR32 | ILC_MASK, 1, 1);
  if (list) {
    // Without a transparent colour every pixel is kept.
    const int added = clrMask == COLORREF(-1) ? ImageList_Add(list, copy, nullptr) : ImageList_AddMasked(list, copy, clrMask);
    // The icon is independent of the list, so the list can be destroyed right after.
    if (added >= 0) icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ImageList_Destroy(list);
  }
  ::DeleteObject(copy);
  return icon;
}
