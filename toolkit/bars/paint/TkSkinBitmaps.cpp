/*
 * Builds the path of a skin picture from the program folder down to the file name, then reads the
 * file and paints it stretched into a rectangle. A null file name counts as an empty one.
 */
#include "toolkit/bars/paint/TkSkinBitmaps.h"

#include "core/base/Folders.h"
#include "core/files/DibFile.h"

CString GetProgramFolder() {
  static const CString s_folder = GetAppDirectory();
  return s_folder;
}

CString GetSkinFolder(int nSkin) {
  CString folder;
  folder.Format("%sFace\\%i\\", (LPCSTR)GetProgramFolder(), nSkin);
  return folder;
}

CString GetSkinImagePath(LPCSTR lpszFileName, int nSkin) {
  CString path;
  path.Format("%simages\\%s", (LPCSTR)GetSkinFolder(nSkin), lpszFileName ? lpszFileName : "");
  return path;
}

CString GetSkinPictureName(LPCSTR lpszText, bool bTransparent) {
  CString name(lpszText ? lpszText : "");
  // The cut is made exactly at the parenthesis, so a blank before it stays: "Save (all)" is cut at
  // index 5 and gives "Save .bmp", or "Save 2.bmp" when not transparent.
  const int paren = name.Find('(');
  if (paren >= 0) name = name.Left(paren);
  return name + (bTransparent ? ".bmp" : "2.bmp");
}

// The checked picture reader is core's: header sizes, counts, masks and offsets are checked
// against the bytes read before anything is made of them.
bool LoadBitmapFile(CBitmap& bitmap, LPCSTR lpszPath, CPalette* pPalette) {
  return ::LoadBitmapFile(&bitmap, lpszPath, pPalette) != FALSE;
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
  // GDI does not delete a bitmap while a DC holds it, so it comes out first.
  mem.SelectObject(old);
  mem.DeleteDC();
  return true;
}
