/*
 * Copies what is on a window's client area into a bitmap of the same size and hands it to the
 * image writer; a missing window, path or client size gives FALSE before any drawing.
 */
#include "platform/platform.h"
#include "chartlib/views/ViewBitmap.h"

#include "platform/afx/wnd/Wnd.h"
#include "platform/gdi/ImageApi.h"

BOOL WriteViewBitmap(const CString& strPath, CWnd* pWnd) {
  HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!hWnd || strPath.IsEmpty()) return FALSE;
  RECT rc;
  ::GetClientRect(hWnd, &rc);
  const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  if (cx <= 0 || cy <= 0) return FALSE;
  HDC hWindowDC = ::GetDC(hWnd);
  HDC hMemDC = ::CreateCompatibleDC(hWindowDC);
  HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindowDC, cx, cy);
  // The old bitmap goes back afterwards: GDI cannot delete one still selected.
  HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
  ::BitBlt(hMemDC, 0, 0, cx, cy, hWindowDC, 0, 0, SRCCOPY);
  ::SelectObject(hMemDC, hOld);
  const BOOL bSaved = QSaveBitmapFile(hBitmap, strPath.GetString());
  ::DeleteObject(hBitmap);
  ::DeleteDC(hMemDC);
  ::ReleaseDC(hWnd, hWindowDC);
  return bSaved;
}
