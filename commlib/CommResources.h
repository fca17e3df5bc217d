// The library's own resources: its dialog templates and bitmaps live in the library's module,
// not in the program that loaded it, so its windows look them up there explicitly.
#pragma once

#include "platform/platform.h"

HINSTANCE CommResourceHandle();
// Makes the dialog (or page) use the library's template of this id.
void UseCommTemplate(CDialog& dialog, UINT nIDTemplate);
// A bitmap of the library's resources (null when it has none of that name).
HBITMAP LoadCommBitmap(LPCSTR name);
// The image list of 16 x 16 row marks (image 0 marks the default row, white is transparent).
BOOL CreateRowMarks(CImageList& images);
