// The program's skin pictures: plain .bmp files in "Face\<n>\images\" below the program
// folder. A push button whose text names a picture shows the picture stretched over its face
// instead of its text; the dock bars show "menu_back.bmp" as their background.
#pragma once

#include "platform/platform.h"

// The installation folder, with a trailing backslash (QUELBO_HOME, else the program's folder).
CString GetProgramFolder();
// The program folder, "Face\", the skin number and a backslash.
CString GetSkinFolder(int nSkin);
// The skin folder, "images\" and the file name.
CString GetSkinImagePath(LPCSTR lpszFileName, int nSkin);
// Reads a .bmp file into `bitmap` (and its colour table into `pPalette` when given). The
// header's sizes, counts and offsets are checked against the bytes read: a truncated or
// malformed file fails.
bool LoadBitmapFile(CBitmap& bitmap, LPCSTR lpszPath, CPalette* pPalette = nullptr);
// Draws the picture stretched over (x, y, cx, cy); false when it cannot be read.
bool DrawSkinBitmap(CDC& dc, int x, int y, int cx, int cy, LPCSTR lpszFileName, int nSkin);
// The picture file of a button with this text: the text up to its first "(", then ".bmp"
// when the button is drawn transparent (a tool-bar button at rest) or "2.bmp" (hot).
CString GetSkinPictureName(LPCSTR lpszText, bool bTransparent);

// The skin number that the program uses everywhere.
enum { TKSKIN_DEFAULT = 2 };
