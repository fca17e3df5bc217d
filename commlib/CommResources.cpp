/*
 * Finds the library's dialog templates and bitmaps in its own module and hands them to dialogs and
 * image lists.
 */
#include "commlib/CommResources.h"

#include "commlib/res/CommWindowIds.h"

HINSTANCE CommResourceHandle() {
  // An address inside this code identifies the module; the result is looked up once and kept.
  static const HINSTANCE module = QGetModuleInstance(reinterpret_cast<const void*>(&CommResourceHandle));
  return module;
}

void UseCommTemplate(CDialog& dialog, UINT nIDTemplate) {
  const void* data = nullptr;
  if (QFindResourceData(CommResourceHandle(), MAKEINTRESOURCE(nIDTemplate), RT_DIALOG, &data, nullptr))
  {
    dialog.m_lpDialogTemplate = static_cast<LPCDLGTEMPLATE>(data);
    dialog.m_lpszTemplateName = nullptr;  // never the program's template of the same id
  }
}

HBITMAP LoadCommBitmap(LPCSTR name) { return ::LoadBitmap(CommResourceHandle(), name); }

BOOL CreateRowMarks(CImageList& images) {
  if (!images.Create(16, 16, ILC_COLORDDB | ILC_MASK, 0, 0)) return FALSE;
  CBitmap bitmap;
  bitmap.Attach(LoadCommBitmap(MAKEINTRESOURCE(IDB_ROW_MARKS)));
  // Without the bitmap the list stays empty, yet the call succeeds.
  if (bitmap.GetSafeHandle()) images.Add(&bitmap, RGB(255, 255, 255));
  return TRUE;
}
