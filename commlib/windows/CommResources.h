// The library's own resources: its dialog templates and bitmaps live in the library's module,
// not in the program that loaded it, so its windows look them up there explicitly.
#pragma once

#include <initializer_list>

#include "platform/platform.h"

HINSTANCE CommResourceHandle();
// Makes the dialog (or page) use the library's template of this id.
void UseCommTemplate(CDialog& dialog, UINT nIDTemplate);
// A bitmap of the library's resources (null when it has none of that name).
HBITMAP LoadCommBitmap(LPCSTR name);
// The image list of 16 x 16 row marks (image 0 marks the default row, white is transparent).
BOOL CreateRowMarks(CImageList& images);

// "服务器名称", "服务器地址", "端口": the first columns of the server and proxy lists.
inline constexpr char kServerNameColumn[] = "\xb7\xfe\xce\xf1\xc6\xf7\xc3\xfb\xb3\xc6";
inline constexpr char kServerAddressColumn[] = "\xb7\xfe\xce\xf1\xc6\xf7\xb5\xd8\xd6\xb7";
inline constexpr char kServerPortColumn[] = "\xb6\xcb\xbf\xda";

struct ListColumn {
  LPCSTR pszText;
  int nWidth;
};
// Makes a report list select whole rows, adds its left-aligned columns and gives its rows the
// row marks (kept in `marks`).
void SetUpMarkedList(CListCtrl& list, CImageList& marks, std::initializer_list<ListColumn> columns);
// Fills `rows` with the selected rows of a list, in order, and asks the user whether they go:
// false when none is selected or the user says no.
bool ConfirmDeleteSelected(HWND hOwner, CListCtrl& list, CArray<int, int>& rows);
