// Writing a window's picture to a bitmap file (the graphic export of chart pages).
#pragma once

#include "platform/base/String.h"

class CWnd;

// Writes the window's client area as a 24-bit BMP file; 0 on failure (no window, no file).
BOOL WriteViewBitmap(const CString& strPath, CWnd* pWnd);
