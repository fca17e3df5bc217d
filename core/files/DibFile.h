// Device-independent bitmaps and .bmp files: a window or a bitmap turned into a 32-bit DIB
// (a fixed global block: the 40-byte header, then the rows) and written as a .bmp file, and a
// .bmp file read back into a bitmap with its colour table.
#pragma once

#include "platform/platform.h"

// A 32-bit DIB of the bitmap that the caller frees with GlobalFree; null for bit-field
// compression (3) or on any failure. Without a palette (or with an empty one) the default
// palette is used.
HGLOBAL CreateDibFromBitmap(HBITMAP hBitmap, DWORD dwCompression, HPALETTE hPalette);
// Writes "BM", the file header and the whole DIB block; FALSE for a null block or a file
// that cannot be created.
BOOL SaveDibFile(LPCSTR lpszPath, HGLOBAL hDib);
// The window's client area as a .bmp file.
BOOL SaveWindowBitmap(LPCSTR lpszPath, CWnd* pWnd);
// Reads a .bmp file into the bitmap, and its colour table (at most 256 entries) into the
// palette when one is given. The header's sizes, colour count and pixel offset are checked
// against the file's length: a truncated or malformed file fails and leaves the bitmap as
// it was.
BOOL LoadBitmapFile(CBitmap* pBitmap, LPCSTR lpszPath, CPalette* pPalette);
