/*
 * Finds the picture files of a skin and turns them into bitmaps for the screen. The path functions
 * build on one another, from the program folder to the skin's folder to its images. LoadBitmapFile
 * reads a whole file into memory, has BitsOffset check the header against the bytes read, and only
 * then lets GDI use it. DrawSkinBitmap joins both parts and reads the file again at each call.
 */
#include "toolkit/bars/TkSkinBitmaps.h"

#include <cstring>
#include <memory>

#include "core/Folders.h"

// The folder is looked up at the first call and kept for the rest of the run.
CString GetProgramFolder() {
  static const CString s_folder = GetAppDirectory();
  return s_folder;
}

CString GetSkinFolder(int nSkin) {
  CString folder;
  // No separator is put in after the program folder, so that must end in a backslash. Skin 3 gives
  // "Face\3\" below it.
  folder.Format("%sFace\\%i\\", (LPCSTR)GetProgramFolder(), nSkin);
  return folder;
}

CString GetSkinImagePath(LPCSTR lpszFileName, int nSkin) {
  CString path;
  path.Format("%simages\\%s", (LPCSTR)GetSkinFolder(nSkin), lpszFileName ? lpszFileName : "");
  return path;
}

// Cuts the text at its first parenthesis: "Open(O)" gives "Open.bmp" when transparent and
// "Open2.bmp" otherwise.
CString GetSkinPictureName(LPCSTR lpszText, bool bTransparent) {
  CString name(lpszText ? lpszText : "");
  const int paren = name.Find('(');
  if (paren >= 0) name = name.Left(paren);
  return name + (bTransparent ? ".bmp" : "2.bmp");
}

namespace {

// The largest picture read (pixels): far above any button face or background.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

// Where the pixel bits start in the block after the file header, or -1 when the header's
// sizes, counts and masks do not fit the `size` bytes read.
long long BitsOffset(const BYTE* block, DWORD size, DWORD* colorCount) {
  if (size < sizeof(BITMAPINFOHEADER)) return -1;
  BITMAPINFOHEADER h;
  std::memcpy(&h, block, sizeof h);
  if (h.biSize < sizeof h || h.biSize > size || h.biPlanes != 1) return -1;
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return -1;
  const bool bitfields = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !(bitfields && (bits == 16 || bits == 32))) return -1;
  // A negative height marks a top-down picture. It is widened before the sign changes, because the
  // smallest 32-bit value has no positive counterpart.
  const long long width = h.biWidth, height = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
  if (width <= 0 || height <= 0 || width * height > kMaxPixels) return -1;
  const DWORD maxColors = bits <= 8 ? (1u << bits) : 256;
  if (h.biClrUsed > maxColors) return -1;
  // A count of 0 stands for the full table at up to 8 bits, so 256 colours at 8 bits, and for no
  // table above that.
  const DWORD colors = h.biClrUsed ? h.biClrUsed : (bits <= 8 ? 1u << bits : 0);
  // The three colour masks follow only the plain 40-byte header; longer headers hold them inside.
  const long long masks = bitfields && h.biSize == sizeof h ? 12 : 0;
  const long long offset = (long long)h.biSize + colors * 4LL + masks;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which take 32 bytes.
  const long long image = (((width * bits + 31) / 32) * 4) * height;
  if (offset + image > (long long)size) return -1;
  *colorCount = colors;
  return offset;
}

}  // namespace

bool LoadBitmapFile(CBitmap& bitmap, LPCSTR lpszPath, CPalette* pPalette) {
  CFile file;
  if (!lpszPath || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone)) return false;
  BITMAPFILEHEADER header{};
  if (file.Read(&header, sizeof header) != sizeof header || header.bfType != 0x4D42) return false;
  const ULONGLONG length = file.GetLength();
  // The limit also keeps the size within a DWORD and bounds the allocation below.
  if (length <= sizeof header || length - sizeof header > ULONGLONG(kMaxPixels) * 4 + 4096) return false;
  const DWORD size = DWORD(length - sizeof header);
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
  if (!block || file.Read(block.get(), size) != size) return false;

  DWORD colors = 0;
  const long long offset = BitsOffset(block.get(), size, &colors);
  if (offset < 0) return false;
  auto* bmi = reinterpret_cast<BITMAPINFO*>(block.get());

  // The local palette has room for 256 entries, one in the head and 255 after it.
  if (pPalette && colors > 0 && colors <= 256) {
    struct {
      LOGPALETTE head;
      PALETTEENTRY more[255];
    } pal{};
    pal.head.palVersion = 0x300;
    pal.head.palNumEntries = WORD(colors);
    const auto* table = reinterpret_cast<const RGBQUAD*>(block.get() + bmi->bmiHeader.biSize);
    for (DWORD k = 0; k < colors; ++k)
      pal.head.palPalEntry[k] = {table[k].rgbRed, table[k].rgbGreen, table[k].rgbBlue, 0};
    pPalette->DeleteObject();
    pPalette->CreatePalette(&pal.head);
  }

  CClientDC dc(CWnd::GetDesktopWindow());
  CPalette* oldPalette = nullptr;
  if (pPalette && pPalette->GetSafeHandle()) {
    // The palette must be selected and realized before the bitmap is created, because the colours
    // are matched through the DC.
    oldPalette = dc.SelectPalette(pPalette, FALSE);
    dc.RealizePalette();
  }
  HBITMAP created = ::CreateDIBitmap(dc.GetSafeHdc(), &bmi->bmiHeader, CBM_INIT, block.get() + offset, bmi,
                                     DIB_RGB_COLORS);
  // Selected out again so that the caller can delete its palette.
  if (oldPalette) dc.SelectPalette(oldPalette, FALSE);
  // On failure the caller's bitmap stays as it was, but its palette may already be a new one.
  if (!created) return false;
  bitmap.DeleteObject();
  bitmap.Attach(created);
  return true;
}

bool DrawSkinBitmap(CDC& dc, int x, int y, int cx, int cy, LPCSTR lpszFileName, int nSkin) {
  CBitmap bitmap;
  if (!LoadBitmapFile(bitmap, GetSkinImagePath(lpszFileName, nSkin))) return false;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  CDC mem;
  if (!mem.CreateCompatibleDC(&dc)) return false;
  CBitmap* old = mem.SelectObject(&bitmap);
  dc.StretchBlt(x, y, cx, cy, &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  // The bitmap must leave the memory DC before it is destroyed.
  mem.SelectObject(old);
  mem.DeleteDC();
  return true;
}
