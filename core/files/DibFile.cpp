/*
 * Converts between bitmaps, DIBs in memory and .bmp files. For saving, SaveWindowBitmap copies the
 * client area into a bitmap, CreateDibFromBitmap turns that into one global block, and SaveDibFile
 * puts a file header in front and passes the whole to WriteKeptFile. For loading, LoadBitmapFile
 * reads the file whole and has CheckedBitsOffset test the header before GDI gets the block.
 */
#include "core/files/DibFile.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/base/KeptFile.h"

namespace {

constexpr DWORD kHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr WORD kBitmapType = 0x4D42;  // "BM"

// Bytes of one row of `bits` per pixel, rounded up to 32 bits.
long long RowBytes(long long width, int bits) { return ((width * bits + 31) / 32) * 4; }

// The offset of the pixels in a header-and-bits block of `size` bytes, -1 when the header
// does not fit the block. The colour count goes to `colors`.
long long CheckedBitsOffset(const BYTE* block, DWORD size, DWORD* colors) {
  if (size < kHeaderSize) return -1;
  BITMAPINFOHEADER h;
  std::memcpy(&h, block, sizeof h);
  // Headers longer than 40 bytes are accepted, but must lie within the block because the colour
  // table is looked for at biSize.
  if (h.biSize < kHeaderSize || h.biSize > size || h.biPlanes != 1) return -1;
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return -1;
  const bool bitfields = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !bitfields) return -1;
  // A negative height marks rows stored top-down. It is widened before the sign change, since the
  // lowest 32-bit value has no positive counterpart.
  const long long width = h.biWidth, height = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
  if (width <= 0 || height <= 0 || width > 0x8000 || height > 0x8000) return -1;
  if (bits <= 8 && h.biClrUsed > (1u << bits)) return -1;
  // This bound also holds above 8 bits per pixel, where the colour count is not limited by the
  // depth.
  if (h.biClrUsed > 256) return -1;
  // A count of 0 means the full table for the depth: 256 entries at 8 bits, so the pixels start at
  // 40 + 256 * 4 = 1064 behind a 40-byte header.
  const DWORD count = h.biClrUsed ? h.biClrUsed : (bits <= 8 ? 1u << bits : 0);
  const long long table = bits <= 8 ? count * 4LL : h.biClrUsed * 4LL + (bitfields ? 12 : 0);
  const long long offset = (long long)h.biSize + table;
  // The last row must end within the block. A row of 10 pixels at 24 bits has 240 bits and takes
  // (240 + 31) / 32 = 8 words, 32 bytes.
  if (offset + RowBytes(width, bits) * height > (long long)size) return -1;
  *colors = count;
  return offset;
}

}  // namespace

HGLOBAL CreateDibFromBitmap(HBITMAP hBitmap, DWORD dwCompression, HPALETTE hPalette) {
  // The rows go straight behind the 40-byte header, which leaves no place for the colour masks of
  // bit fields.
  if (dwCompression == BI_BITFIELDS || !hBitmap) return nullptr;
  WORD entries = 0;
  // For a palette GetObject delivers its number of entries as a WORD.
  if (!hPalette || !::GetObject(hPalette, sizeof entries, &entries) || entries == 0)
    hPalette = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
  BITMAP bm{};
  if (!::GetObject(hBitmap, sizeof bm, &bm)) return nullptr;

  BITMAPINFOHEADER header{};
  header.biSize = kHeaderSize;
  header.biWidth = bm.bmWidth;
  header.biHeight = bm.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = dwCompression;

  HDC hdc = ::GetDC(nullptr);
  HPALETTE oldPalette = ::SelectPalette(hdc, hPalette, FALSE);
  ::RealizePalette(hdc);
  HGLOBAL block = ::GlobalAlloc(GMEM_FIXED, kHeaderSize);
  bool ok = block != nullptr;
  if (ok) {
    auto* bmi = static_cast<BITMAPINFO*>(block);
    bmi->bmiHeader = header;
    ::GetDIBits(hdc, hBitmap, 0, DWORD(header.biHeight), nullptr, bmi, DIB_RGB_COLORS);
    // Called with a null buffer, GetDIBits only fills in the header; its biSizeImage decides how
    // far the block must grow.
    header = bmi->bmiHeader;
    if (header.biSizeImage == 0) {
      // When no size was filled in it is computed: 100 x 50 pixels at 32 bits make 400 * 50 =
      // 20000 bytes, and half as much again, 30000, for a compressed format.
      header.biSizeImage = DWORD(RowBytes(header.biWidth, header.biBitCount) * header.biHeight);
      if (dwCompression != BI_RGB) header.biSizeImage = header.biSizeImage * 3 / 2;
    }
    // GMEM_MOVEABLE lets the fixed block change its address while growing. The result goes to a
    // variable of its own because on failure the old block still exists and must be freed below.
    HGLOBAL grown = ::GlobalReAlloc(block, kHeaderSize + header.biSizeImage, GMEM_MOVEABLE);
    ok = grown != nullptr;
    if (ok) {
      block = grown;
      bmi = static_cast<BITMAPINFO*>(block);
      bmi->bmiHeader = header;
      // GetDIBits answers the number of rows copied, so 0 means failure.
      ok = ::GetDIBits(hdc, hBitmap, 0, DWORD(header.biHeight), reinterpret_cast<BYTE*>(bmi) + kHeaderSize, bmi,
                       DIB_RGB_COLORS) != 0;
    }
  }
  ::SelectPalette(hdc, oldPalette, FALSE);
  ::ReleaseDC(nullptr, hdc);
  if (!ok && block) {
    ::GlobalFree(block);
    block = nullptr;
  }
  return block;
}

BOOL SaveDibFile(LPCSTR lpszPath, HGLOBAL hDib) {
  if (!hDib || !lpszPath) return FALSE;
  const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(hDib));
  if (!header) return FALSE;
  const DWORD size = DWORD(::GlobalSize(hDib));
  // The table counts only up to 8 bits per pixel; for a 32-bit DIB the pixels start at 14 + 40 =
  // 54 in the file.
  const DWORD table = header->biBitCount <= 8 ? (1u << header->biBitCount) * 4 : 0;
  BITMAPFILEHEADER file{};
  file.bfType = kBitmapType;
  file.bfSize = size + sizeof file;
  file.bfOffBits = sizeof file + header->biSize + table;
  // The picture is written whole beside the target, which it replaces only once complete.
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  // The block is copied before the unlock, as header points into it.
  bytes.append(reinterpret_cast<const char*>(header), size);
  ::GlobalUnlock(hDib);
  return WriteKeptFile(lpszPath, bytes.data(), bytes.size());
}

BOOL SaveWindowBitmap(LPCSTR lpszPath, CWnd* pWnd) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  CClientDC dc(pWnd);
  CRect client;
  pWnd->GetClientRect(&client);
  CDC mem;
  CBitmap bitmap;
  if (!mem.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height()))
    return FALSE;
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);

  // A palette device would hand its system palette to the DIB; the layer's screen is true
  // colour (no RC_PALETTE), so the default palette serves.
  mem.SelectObject(old);
  // The bitmap had to leave the memory context first: GetDIBits requires one that is not selected
  // into a device context.
  HGLOBAL dib = CreateDibFromBitmap(static_cast<HBITMAP>(bitmap.GetSafeHandle()), BI_RGB, nullptr);
  if (!dib) return FALSE;
  const BOOL saved = SaveDibFile(lpszPath, dib);
  ::GlobalFree(dib);
  return saved;
}

BOOL LoadBitmapFile(CBitmap* pBitmap, LPCSTR lpszPath, CPalette* pPalette) {
  CFile file;
  if (!pBitmap || !lpszPath || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  BITMAPFILEHEADER header{};
  if (file.Read(&header, sizeof header) != sizeof header || header.bfType != kBitmapType) return FALSE;
  const ULONGLONG length = file.GetLength();
  // At least one byte must follow the file header, and the upper bound lets the length fit a
  // DWORD.
  if (length <= sizeof header || length - sizeof header > 0x7FFFFFFF) return FALSE;
  const DWORD size = DWORD(length - sizeof header);
  // With nothrow, a length that cannot be allocated ends in FALSE instead of an exception.
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
  if (!block || file.Read(block.get(), size) != size) return FALSE;

  DWORD colors = 0;
  // The offset counts from the info header and is computed from its fields; bfOffBits is not
  // consulted.
  const long long offset = CheckedBitsOffset(block.get(), size, &colors);
  if (offset < 0) return FALSE;
  auto* bmi = reinterpret_cast<BITMAPINFO*>(block.get());
  const int bits = bmi->bmiHeader.biBitCount;

  if (pPalette && bits <= 8 && colors > 0) {
    // LOGPALETTE declares a single entry; the 255 behind it make room for 256, the most
    // CheckedBitsOffset lets through.
    struct {
      LOGPALETTE head;
      PALETTEENTRY more[255];
    } pal{};
    pal.head.palVersion = 0x300;
    pal.head.palNumEntries = WORD(colors);
    const auto* table = reinterpret_cast<const RGBQUAD*>(block.get() + bmi->bmiHeader.biSize);
    PALETTEENTRY* entries = pal.head.palPalEntry;  // the table runs on into `more`
    // RGBQUAD stores blue first and PALETTEENTRY red first, so the colours are copied one by one.
    for (DWORD k = 0; k < colors; ++k)
      entries[k] = {table[k].rgbRed, table[k].rgbGreen, table[k].rgbBlue, 0};
    // The palette is replaced before the bitmap is made, so it stays changed even when
    // CreateDIBitmap then fails.
    pPalette->DeleteObject();
    pPalette->CreatePalette(&pal.head);
  }

  CClientDC dc(CWnd::GetDesktopWindow());
  CPalette* oldPalette = nullptr;
  if (pPalette && pPalette->GetSafeHandle()) {
    oldPalette = dc.SelectPalette(pPalette, FALSE);
    dc.RealizePalette();
  }
  HBITMAP created = ::CreateDIBitmap(dc.GetSafeHdc(), &bmi->bmiHeader, CBM_INIT, block.get() + offset, bmi,
                                     DIB_RGB_COLORS);
  if (oldPalette) dc.SelectPalette(oldPalette, FALSE);
  if (!created) return FALSE;
  // The old bitmap goes only once the new one exists; Attach then makes pBitmap its owner.
  pBitmap->DeleteObject();
  pBitmap->Attach(created);
  return TRUE;
}
