// The header control ("SysHeader32"): its styles, messages, item record, notifications and
// hit-test codes. A list view in report view keeps one as its child with id 0.
#pragma once

#include "platform/controls/basic/CommCtrl.h"
#include "platform/gdi/GdiTypes.h"

// Goes into the CtlType of an owner-draw record, so a parent that draws for several kinds of
// control can tell a header item from a list box or combo box item.
#define ODT_HEADER 100

// ---- Styles ----
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080
#define HDS_FILTERBAR 0x0100
#define HDS_FLAT 0x0200

// ---- Messages ----
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEM (HDM_FIRST + 1)
#define HDM_INSERTITEMA HDM_INSERTITEM
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEM (HDM_FIRST + 3)
#define HDM_GETITEMA HDM_GETITEM
#define HDM_SETITEM (HDM_FIRST + 4)
#define HDM_SETITEMA HDM_SETITEM
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)
#define HDM_CREATEDRAGIMAGE (HDM_FIRST + 16)
#define HDM_GETORDERARRAY (HDM_FIRST + 17)
#define HDM_SETORDERARRAY (HDM_FIRST + 18)
#define HDM_SETHOTDIVIDER (HDM_FIRST + 19)
#define HDM_SETBITMAPMARGIN (HDM_FIRST + 20)
#define HDM_GETBITMAPMARGIN (HDM_FIRST + 21)

// ---- Item record ----
#define HDI_WIDTH 0x0001
// The same bit as HDI_WIDTH, because a single field, cxy, holds either measure.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_DI_SETITEM 0x0040
#define HDI_ORDER 0x0080
#define HDI_FILTER 0x0100

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// The two low bits form one value, so mask them before comparing. A format of 0x4001 masks to 1,
// HDF_RIGHT. HDF_LEFT is 0 and can't be found with a bit test.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_RTLREADING 0x0004
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

// Travels by pointer in the lParam of the item messages, so sender and control must agree on the
// order and size of the fields.
typedef struct _HD_ITEMA {
  // The HDI_ bits that say which fields below count; a field whose bit is clear is neither read
  // nor filled.
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
} HDITEM, HDITEMA, *LPHDITEM, *LPHDITEMA, HD_ITEM;

// HDM_LAYOUT works both ways: prc brings in the rectangle the header may use, and the control
// writes the place it wants into pwpos and takes its own height off prc.
typedef struct _HD_LAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
} HDLAYOUT, *LPHDLAYOUT, HD_LAYOUT;

#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ONDIVOPEN 0x0008
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

typedef struct _HD_HITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO, HD_HITTESTINFO;

// ---- Notifications ----
#define HDN_ITEMCHANGING (HDN_FIRST - 0)
// The names ending in A are the same numbers as the plain ones, so a switch that lists both as
// cases doesn't compile.
#define HDN_ITEMCHANGINGA HDN_ITEMCHANGING
#define HDN_ITEMCHANGED (HDN_FIRST - 1)
#define HDN_ITEMCHANGEDA HDN_ITEMCHANGED
#define HDN_ITEMCLICK (HDN_FIRST - 2)
#define HDN_ITEMCLICKA HDN_ITEMCLICK
#define HDN_ITEMDBLCLICK (HDN_FIRST - 3)
#define HDN_ITEMDBLCLICKA HDN_ITEMDBLCLICK
#define HDN_DIVIDERDBLCLICK (HDN_FIRST - 5)
#define HDN_DIVIDERDBLCLICKA HDN_DIVIDERDBLCLICK
#define HDN_BEGINTRACK (HDN_FIRST - 6)
#define HDN_BEGINTRACKA HDN_BEGINTRACK
#define HDN_ENDTRACK (HDN_FIRST - 7)
#define HDN_ENDTRACKA HDN_ENDTRACK
#define HDN_TRACK (HDN_FIRST - 8)
#define HDN_TRACKA HDN_TRACK
#define HDN_GETDISPINFO (HDN_FIRST - 9)
#define HDN_GETDISPINFOA HDN_GETDISPINFO
#define HDN_BEGINDRAG (HDN_FIRST - 10)
#define HDN_ENDDRAG (HDN_FIRST - 11)
// The wide-character codes: this layer sends only the codes above, but handlers of both
// kinds compile.
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
// Each W code lies 20 below its plain twin: HDN_ITEMCLICK is HDN_FIRST - 2 and HDN_ITEMCLICKW is
// HDN_FIRST - 22. They are distinct numbers, so one switch can hold both.
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMDBLCLICKW (HDN_FIRST - 23)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)
#define HDN_GETDISPINFOW (HDN_FIRST - 29)

typedef struct tagNMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;  // 0 left, 1 right, 2 middle
  HDITEM* pitem;
} NMHEADER, NMHEADERA, *LPNMHEADER, *LPNMHEADERA, HD_NOTIFY;

// Header_* message helpers.
#define Header_GetItemCount(h) (int)SendMessage((h), HDM_GETITEMCOUNT, 0, 0)
// The cast to LPARAM hides the type of phdi from the compiler: a pointer to some other structure
// passes without a warning.
#define Header_InsertItem(h, i, phdi) (int)SendMessage((h), HDM_INSERTITEM, (WPARAM)(int)(i), (LPARAM)(phdi))
#define Header_DeleteItem(h, i) (BOOL)SendMessage((h), HDM_DELETEITEM, (WPARAM)(int)(i), 0)
#define Header_GetItem(h, i, phdi) (BOOL)SendMessage((h), HDM_GETITEM, (WPARAM)(int)(i), (LPARAM)(phdi))
#define Header_SetItem(h, i, phdi) (BOOL)SendMessage((h), HDM_SETITEM, (WPARAM)(int)(i), (LPARAM)(phdi))
#define Header_Layout(h, playout) (BOOL)SendMessage((h), HDM_LAYOUT, 0, (LPARAM)(playout))
#define Header_GetItemRect(h, i, prc) (BOOL)SendMessage((h), HDM_GETITEMRECT, (WPARAM)(i), (LPARAM)(prc))
#define Header_OrderToIndex(h, i) (int)SendMessage((h), HDM_ORDERTOINDEX, (WPARAM)(i), 0)
