// The list view ("SysListView32"): its styles and extended styles, messages, item and column
// records, notifications, hit-test codes and custom-draw record.
#pragma once

#include "platform/controls/lists/HeaderDefs.h"

// Gives application code and the list control a shared numeric vocabulary that follows the Win32
// common-controls interface. Requests go out as LVM_ messages, mostly through the ListView_
// macros, which pack arguments into WPARAM and LPARAM or into a caller-owned record passed by
// address. Answers come back as the message result or are written into that record. Events travel
// the other way as LVN_ codes, with records that begin with a notification header. Mask members
// tell the receiver which parts of a record count, so a caller sets them before sending.
#define ODT_LISTVIEW 102

// ---- Styles ----
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view type is a two-bit number, not a set of flags: LVS_LIST (3) has the bits of both
// LVS_REPORT (1) and LVS_SMALLICON (2). Compare (style & LVS_TYPEMASK) with a value; testing style
// & LVS_REPORT would also match a list view.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
// This mask also covers the LVS_OWNERDRAWFIXED bit (0x0400), so a left-aligned owner-drawn control
// yields 0x0c00 here, not LVS_ALIGNLEFT.
#define LVS_ALIGNMASK 0x0c00
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
#define LVS_TYPESTYLEMASK 0xfc00

// Extended styles have their own number space and overlap the LVS_ values: 0x0004 is
// LVS_EX_CHECKBOXES here and LVS_SINGLESEL above. They are set by LVM_SETEXTENDEDLISTVIEWSTYLE,
// not through the window's style bits.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_FLATSB 0x00000100
#define LVS_EX_REGIONAL 0x00000200
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_UNDERLINEHOT 0x00000800
#define LVS_EX_UNDERLINECOLD 0x00001000
#define LVS_EX_MULTIWORKAREAS 0x00002000
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_BORDERSELECT 0x00008000
#define LVS_EX_DOUBLEBUFFER 0x00010000

// View numbers for LVM_SETVIEW and LVM_GETVIEW. They equal the matching LVS_ type values, so the
// two sets must stay in step if code converts by masking with LVS_TYPEMASK.
#define LV_VIEW_ICON 0x0000
#define LV_VIEW_DETAILS 0x0001
#define LV_VIEW_SMALLICON 0x0002
#define LV_VIEW_LIST 0x0003

// ---- Messages ----
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEM (LVM_FIRST + 5)
// The A name is the same number as the plain one, here and in the pairs below, so a switch that
// lists both as case labels does not compile.
#define LVM_GETITEMA LVM_GETITEM
#define LVM_SETITEM (LVM_FIRST + 6)
#define LVM_SETITEMA LVM_SETITEM
#define LVM_INSERTITEM (LVM_FIRST + 7)
#define LVM_INSERTITEMA LVM_INSERTITEM
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEM (LVM_FIRST + 13)
#define LVM_FINDITEMA LVM_FINDITEM
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_SETITEMPOSITION (LVM_FIRST + 15)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_GETSTRINGWIDTH (LVM_FIRST + 17)
#define LVM_GETSTRINGWIDTHA LVM_GETSTRINGWIDTH
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_EDITLABEL (LVM_FIRST + 23)
#define LVM_EDITLABELA LVM_EDITLABEL
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETCOLUMN (LVM_FIRST + 25)
#define LVM_GETCOLUMNA LVM_GETCOLUMN
#define LVM_SETCOLUMN (LVM_FIRST + 26)
#define LVM_SETCOLUMNA LVM_SETCOLUMN
#define LVM_INSERTCOLUMN (LVM_FIRST + 27)
#define LVM_INSERTCOLUMNA LVM_INSERTCOLUMN
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETVIEWRECT (LVM_FIRST + 34)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXT (LVM_FIRST + 45)
#define LVM_GETITEMTEXTA LVM_GETITEMTEXT
#define LVM_SETITEMTEXT (LVM_FIRST + 46)
#define LVM_SETITEMTEXTA LVM_SETITEMTEXT
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMSPACING (LVM_FIRST + 51)
#define LVM_SETICONSPACING (LVM_FIRST + 53)
// WPARAM selects the extended style bits to change and LPARAM supplies their values; a WPARAM of
// zero replaces the whole set.
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_SETHOTITEM (LVM_FIRST + 60)
#define LVM_GETHOTITEM (LVM_FIRST + 61)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_SORTITEMSEX (LVM_FIRST + 81)
#define LVM_SETVIEW (LVM_FIRST + 142)
#define LVM_GETVIEW (LVM_FIRST + 143)

// ---- Items ----
#define LVIF_TEXT 0x0001
// LVIF_ bits go in LVITEM::mask and name the members that are valid on a write or wanted on a
// read. Notifications use them too, in uChanged.
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010
#define LVIF_NORECOMPUTE 0x0800
#define LVIF_DI_SETITEM 0x1000

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_ACTIVATING 0x0020
// Item state packs two small numbers above the flag bits: the overlay index in bits 8-11 and the
// state image index in bits 12-15. Each holds 0 to 15, and 0 means no image.
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000
// Moves an index into the state image field: 2 becomes 0x2000. An index of 16 gives 0x10000, which
// falls outside LVIS_STATEIMAGEMASK.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// Carries an item, or a cell when iSubItem is above 0, in both directions. On a read, pszText
// points to the caller's buffer and cchTextMax gives its size in characters. Bits of state count
// only where stateMask has them set.
typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
} LVITEM, LVITEMA, *LPLVITEM, *LPLVITEMA, LV_ITEM;

// Column mask bits are numbered differently from the item ones: LVCF_TEXT is 0x0004, the value of
// LVIF_PARAM, so the two families cannot be swapped.
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Alignment is a number in the low two bits; mask with this before comparing, since image flags
// share the same fmt value.
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVCFMT_COL_HAS_IMAGES 0x8000

typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
} LVCOLUMN, LVCOLUMNA, *LPLVCOLUMN, *LPLVCOLUMNA, LV_COLUMN;

// Special widths for LVM_SETCOLUMNWIDTH. ListView_SetColumnWidth sends the width in a 16-bit low
// word, so -1 arrives as 0xFFFF and must be read back as a signed short.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

// The state criteria have the same values as the matching LVIS_ bits, while the directions start
// at 0x0100, so one flags value can combine both.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// LVHT_ABOVE shares 0x0008 with LVHT_ONITEMSTATEICON, so a point above the list also matches
// LVHT_ONITEM (0x000E). Check iItem, which is -1 when no item is hit, before trusting the flags.
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

// The caller fills pt in client coordinates and the control fills the rest; iSubItem is meaningful
// after LVM_SUBITEMHITTEST.
typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO, LV_HITTESTINFO;

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020
#define LVFI_NEARESTXY 0x0040

typedef struct tagLVFINDINFOA {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFO, LVFINDINFOA, *LPLVFINDINFO, LV_FINDINFO;

#define LVA_DEFAULT 0x0000
#define LVA_ALIGNLEFT 0x0001
#define LVA_ALIGNTOP 0x0002
#define LVA_SNAPTOGRID 0x0005

// Flags for the LPARAM of LVM_SETITEMCOUNT, used with LVS_OWNERDATA lists.
#define LVSICF_NOINVALIDATEALL 0x00000001
#define LVSICF_NOSCROLL 0x00000002

// Returns a negative, zero or positive value for the order of the first two arguments.
// LVM_SORTITEMS passes the items' lParam values, LVM_SORTITEMSEX passes item indexes; the third
// argument is the value the sender supplied with the message.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// ---- Notifications ----
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
// Notification codes count down from LVN_FIRST, so a new code needs a larger offset, not a larger
// value.
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDIT (LVN_FIRST - 5)
#define LVN_BEGINLABELEDITA LVN_BEGINLABELEDIT
#define LVN_ENDLABELEDIT (LVN_FIRST - 6)
#define LVN_ENDLABELEDITA LVN_ENDLABELEDIT
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ODCACHEHINT (LVN_FIRST - 13)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_HOTTRACK (LVN_FIRST - 21)
#define LVN_GETDISPINFO (LVN_FIRST - 50)
#define LVN_GETDISPINFOA LVN_GETDISPINFO
#define LVN_SETDISPINFO (LVN_FIRST - 51)
#define LVN_SETDISPINFOA LVN_SETDISPINFO
#define LVN_KEYDOWN (LVN_FIRST - 55)
// The wide-character codes: this layer sends only the codes above.
#define LVN_BEGINLABELEDITW (LVN_FIRST - 75)
#define LVN_ENDLABELEDITW (LVN_FIRST - 76)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_SETDISPINFOW (LVN_FIRST - 78)

// The header comes first so that a handler can read the code through an NMHDR pointer and then
// cast to this type. To see a fresh selection, test uNewState & ~uOldState & LVIS_SELECTED. An
// iItem of -1 means the change applies to all items.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW, NM_LISTVIEW;

// Repeats the members of NMLISTVIEW in the same order and adds uKeyFlags, a combination of LVKF_
// bits, at the end. Keep the shared part identical so that handlers may read either type.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

// For LVN_GETDISPINFO, item.mask lists what the control wants. The handler fills those members,
// copying text into pszText within cchTextMax or pointing pszText at a string of its own that
// outlives the call.
typedef struct tagLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
} NMLVDISPINFO, NMLVDISPINFOA, *LPNMLVDISPINFO, LV_DISPINFO;

typedef struct tagLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN, LV_KEYDOWN;

// Both ends of the range are inclusive: iFrom 10 and iTo 19 announce ten items.
typedef struct tagNMLVCACHEHINT {
  NMHDR hdr;
  int iFrom;
  int iTo;
} NMLVCACHEHINT, *LPNMLVCACHEHINT;

// The handler changes clrText and clrTextBk in place to recolour what is about to be drawn;
// iSubItem is meaningful in the sub-item stages.
typedef struct tagNMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

// ListView_* message helpers.
#define ListView_GetItemCount(h) (int)SendMessage((h), LVM_GETITEMCOUNT, 0, 0)
#define ListView_GetHeader(h) (HWND)SendMessage((h), LVM_GETHEADER, 0, 0)
#define ListView_GetNextItem(h, i, flags) (int)SendMessage((h), LVM_GETNEXTITEM, (WPARAM)(int)(i), MAKELPARAM((flags), 0))
// Bits outside mask keep their value, so passing LVIS_SELECTED for both arguments selects an item
// without moving the focus. An index of -1 addresses all items. The do/while form makes this a
// single statement, which is safe in an unbraced if but yields no result.
#define ListView_SetItemState(h, i, data, mask)                               \
  do {                                                                        \
    LVITEM lvi_{};                                                            \
    lvi_.stateMask = (mask);                                                  \
    lvi_.state = (data);                                                      \
    SendMessage((h), LVM_SETITEMSTATE, (WPARAM)(i), (LPARAM)&lvi_);           \
  } while (0)
#define ListView_GetItemState(h, i, mask) (UINT)SendMessage((h), LVM_GETITEMSTATE, (WPARAM)(i), (LPARAM)(mask))
// Sends a zero mask, so ex replaces the complete set and styles absent from it are switched off.
#define ListView_SetExtendedListViewStyle(h, ex) \
  (DWORD)SendMessage((h), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)(ex))
#define ListView_GetExtendedListViewStyle(h) (DWORD)SendMessage((h), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)
// Changes the masked bits alone: mask and ex both LVS_EX_FULLROWSELECT add that style and leave
// grid lines as they were, while ex 0 removes it.
#define ListView_SetExtendedListViewStyleEx(h, mask, ex) \
  (DWORD)SendMessage((h), LVM_SETEXTENDEDLISTVIEWSTYLE, (WPARAM)(mask), (LPARAM)(ex))
// The position comes from pitem->iItem, unlike ListView_InsertColumn, which takes it as an
// argument. Use the returned index for later calls, as a sorted list may place the item elsewhere;
// -1 reports failure.
#define ListView_InsertItem(h, pitem) (int)SendMessage((h), LVM_INSERTITEM, 0, (LPARAM)(const LVITEM*)(pitem))
#define ListView_SetItem(h, pitem) (BOOL)SendMessage((h), LVM_SETITEM, 0, (LPARAM)(const LVITEM*)(pitem))
#define ListView_GetItem(h, pitem) (BOOL)SendMessage((h), LVM_GETITEM, 0, (LPARAM)(LVITEM*)(pitem))
#define ListView_DeleteItem(h, i) (BOOL)SendMessage((h), LVM_DELETEITEM, (WPARAM)(int)(i), 0)
#define ListView_DeleteAllItems(h) (BOOL)SendMessage((h), LVM_DELETEALLITEMS, 0, 0)
#define ListView_InsertColumn(h, i, pcol) (int)SendMessage((h), LVM_INSERTCOLUMN, (WPARAM)(int)(i), (LPARAM)(const LVCOLUMN*)(pcol))
#define ListView_DeleteColumn(h, i) (BOOL)SendMessage((h), LVM_DELETECOLUMN, (WPARAM)(int)(i), 0)
#define ListView_SetColumnWidth(h, i, cx) (BOOL)SendMessage((h), LVM_SETCOLUMNWIDTH, (WPARAM)(int)(i), MAKELPARAM((cx), 0))
#define ListView_GetColumnWidth(h, i) (int)SendMessage((h), LVM_GETCOLUMNWIDTH, (WPARAM)(int)(i), 0)
#define ListView_SetImageList(h, himl, type) \
  (HIMAGELIST)SendMessage((h), LVM_SETIMAGELIST, (WPARAM)(type), (LPARAM)(HIMAGELIST)(himl))
#define ListView_GetSelectedCount(h) (UINT)SendMessage((h), LVM_GETSELECTEDCOUNT, 0, 0)
#define ListView_GetSelectionMark(h) (int)SendMessage((h), LVM_GETSELECTIONMARK, 0, 0)
#define ListView_EnsureVisible(h, i, partial) (BOOL)SendMessage((h), LVM_ENSUREVISIBLE, (WPARAM)(int)(i), (LPARAM)(BOOL)(partial))
// The text goes into an LPSTR member, so a const char* needs a cast at the call site. No mask is
// set, because the message itself implies text.
#define ListView_SetItemText(h, i, sub, text)                     \
  do {                                                             \
    LVITEM lvi_{};                                                 \
    lvi_.iSubItem = (sub);                                         \
    lvi_.pszText = (text);                                         \
    SendMessage((h), LVM_SETITEMTEXT, (WPARAM)(i), (LPARAM)&lvi_); \
  } while (0)
// max counts characters including the terminating null, and text must have room for that many. The
// macro discards the message result, so the copied length is not available from it.
#define ListView_GetItemText(h, i, sub, text, max)                 \
  do {                                                             \
    LVITEM lvi_{};                                                 \
    lvi_.iSubItem = (sub);                                         \
    lvi_.cchTextMax = (max);                                       \
    lvi_.pszText = (text);                                         \
    SendMessage((h), LVM_GETITEMTEXT, (WPARAM)(i), (LPARAM)&lvi_); \
  } while (0)
// Check boxes are state images: 1 is unchecked and 2 is checked, so the state sent is 0x1000 or
// 0x2000.
#define ListView_SetCheckState(h, i, check) \
  ListView_SetItemState((h), (i), INDEXTOSTATEIMAGEMASK((check) ? 2 : 1), LVIS_STATEIMAGEMASK)
// Undoes that encoding: 0x2000 gives 1 and 0x1000 gives 0. An item with no state image gives 0 - 1
// in unsigned arithmetic, 0xFFFFFFFF, which counts as true in a condition.
#define ListView_GetCheckState(h, i) ((((UINT)SendMessage((h), LVM_GETITEMSTATE, (WPARAM)(i), LVIS_STATEIMAGEMASK)) >> 12) - 1)
// The rectangle carries input before it carries the result: top holds the sub-item index and left
// the LVIR_ code. The comma operator runs those writes before the message is sent and makes its
// result the value. A null prc skips the writes but still sends. prc is evaluated several times,
// so pass an expression without side effects.
#define ListView_GetSubItemRect(h, i, sub, code, prc)                                                 \
  (BOOL)((prc) ? ((((LPRECT)(prc))->top = (sub)), (((LPRECT)(prc))->left = (code)), (LPARAM)(prc)) : 0, \
         SendMessage((h), LVM_GETSUBITEMRECT, (WPARAM)(int)(i), (LPARAM)(prc)))
// Same scheme with left alone as input; a rectangle reused in a loop is refilled with the code on
// each call.
#define ListView_GetItemRect(h, i, prc, code) \
  (BOOL)((prc) ? (((RECT*)(prc))->left = (code), 0) : 0, SendMessage((h), LVM_GETITEMRECT, (WPARAM)(int)(i), (LPARAM)(RECT*)(prc)))
