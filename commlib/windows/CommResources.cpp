/*
 * Looks up dialog templates and bitmaps in the module that holds this code and sets up lists with
 * row marks. CommResourceHandle supplies the module for both lookups; SetUpMarkedList gets its
 * images from CreateRowMarks, which loads them through LoadCommBitmap.
 */
#include "commlib/windows/CommResources.h"

#include "commlib/res/CommWindowIds.h"

HINSTANCE CommResourceHandle() {
  // The function's own address tells which module holds this code; the answer is kept after the
  // first call.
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
  // The CBitmap takes over the handle and frees it on return. A bitmap that fails to load leaves
  // the image list empty, and the result is still TRUE.
  bitmap.Attach(LoadCommBitmap(MAKEINTRESOURCE(IDB_ROW_MARKS)));
  if (bitmap.GetSafeHandle()) images.Add(&bitmap, RGB(255, 255, 255));
  return TRUE;
}

void SetUpMarkedList(CListCtrl& list, CImageList& marks, std::initializer_list<ListColumn> columns) {
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  int n = 0;
  for (const ListColumn& column : columns) list.InsertColumn(n++, column.pszText, LVCFMT_LEFT, column.nWidth);
  CreateRowMarks(marks);
  list.SetImageList(&marks, LVSIL_SMALL);
  list.SetImageList(&marks, LVSIL_NORMAL);
}

bool ConfirmDeleteSelected(HWND hOwner, CListCtrl& list, CArray<int, int>& rows) {
  // "您真的确定删除选中项？", "提示："
  static constexpr char kQuestion[] =
      "\xc4\xfa\xd5\xe6\xb5\xc4\xc8\xb7\xb6\xa8\xc9\xbe\xb3\xfd\xd1\xa1\xd6\xd0\xcf\xee\xa3\xbf";
  static constexpr char kCaption[] = "\xcc\xe1\xca\xbe\xa3\xba";
  rows.RemoveAll();
  // Each search starts after the previous hit, so the rows come out in ascending order.
  for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) rows.Add(i);
  return rows.GetSize() > 0 && ::MessageBox(hOwner, kQuestion, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}
