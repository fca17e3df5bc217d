// The "ComboBoxEx32" control: a combo box whose items carry an image, a selected image, an
// indent and a value of the caller's, kept by the control itself. It holds a child
// "ComboBox" of its own style (the list drawn with the items' images); a drop-down one's
// edit tells the parent when an edit begins and how it ended (Enter, Esc, leaving the field
// or opening the list). The combo box messages (CB_*) reach the child and the answers come
// back as the child gives them; its WM_COMMAND notices go to the parent under this
// control's id.
#pragma once

#include "platform/controls/basic/CommCtrl.h"
#include "platform/controls/basic/ControlDefs.h"

#define WC_COMBOBOXEX "ComboBoxEx32"
#define WC_COMBOBOXEXA WC_COMBOBOXEX

// ---- Messages ----
#define CBEM_INSERTITEMA (WM_USER + 1)
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_GETITEMA (WM_USER + 4)
#define CBEM_SETITEMA (WM_USER + 5)
#define CBEM_DELETEITEM CB_DELETESTRING
#define CBEM_GETCOMBOCONTROL (WM_USER + 6)
#define CBEM_GETEDITCONTROL (WM_USER + 7)
#define CBEM_SETEXSTYLE (WM_USER + 8)
#define CBEM_SETEXTENDEDSTYLE (WM_USER + 14)
#define CBEM_GETEXSTYLE (WM_USER + 9)
#define CBEM_GETEXTENDEDSTYLE (WM_USER + 9)
#define CBEM_HASEDITCHANGED (WM_USER + 10)
#define CBEM_INSERTITEM CBEM_INSERTITEMA
#define CBEM_GETITEM CBEM_GETITEMA
#define CBEM_SETITEM CBEM_SETITEMA

// ---- Extended styles ----
#define CBES_EX_NOEDITIMAGE 0x00000001
#define CBES_EX_NOEDITIMAGEINDENT 0x00000002
#define CBES_EX_PATHWORDBREAKPROC 0x00000004
#define CBES_EX_NOSIZELIMIT 0x00000008
#define CBES_EX_CASESENSITIVE 0x00000010

// ---- Item fields ----
#define CBEIF_TEXT 0x00000001
#define CBEIF_IMAGE 0x00000002
#define CBEIF_SELECTEDIMAGE 0x00000004
#define CBEIF_OVERLAY 0x00000008
#define CBEIF_INDENT 0x00000010
#define CBEIF_LPARAM 0x00000020
#define CBEIF_DI_SETITEM 0x10000000

typedef struct tagCOMBOBOXEXITEMA {
  UINT mask;
  INT_PTR iItem;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
} COMBOBOXEXITEMA, *PCOMBOBOXEXITEMA;
typedef COMBOBOXEXITEMA COMBOBOXEXITEM;
typedef PCOMBOBOXEXITEMA PCOMBOBOXEXITEM;
typedef const COMBOBOXEXITEMA* PCCOMBOEXITEMA;
typedef PCCOMBOEXITEMA PCCOMBOEXITEM;

// ---- Notifications (WM_NOTIFY) ----
#define CBEN_FIRST (0U - 800U)
#define CBEN_GETDISPINFOA (CBEN_FIRST - 0)
#define CBEN_INSERTITEM (CBEN_FIRST - 1)
#define CBEN_DELETEITEM (CBEN_FIRST - 2)
#define CBEN_BEGINEDIT (CBEN_FIRST - 4)
#define CBEN_ENDEDITA (CBEN_FIRST - 5)
#define CBEN_ENDEDITW (CBEN_FIRST - 6)
#define CBEN_ENDEDIT CBEN_ENDEDITA
#define CBEN_GETDISPINFO CBEN_GETDISPINFOA

// Why an edit ended.
#define CBENF_KILLFOCUS 1
#define CBENF_RETURN 2
#define CBENF_ESCAPE 3
#define CBENF_DROPDOWN 4

#define CBEMAXSTRLEN 260

// CBEN_INSERTITEM, CBEN_DELETEITEM and CBEN_GETDISPINFO.
typedef struct {
  NMHDR hdr;
  COMBOBOXEXITEMA ceItem;
} NMCOMBOBOXEXA, *PNMCOMBOBOXEXA;
typedef NMCOMBOBOXEXA NMCOMBOBOXEX;
typedef PNMCOMBOBOXEXA PNMCOMBOBOXEX;

// CBEN_ENDEDIT: the parent answers FALSE to let the control show the item of iNewSelection.
typedef struct {
  NMHDR hdr;
  BOOL fChanged;
  int iNewSelection;
  char szText[CBEMAXSTRLEN];
  int iWhy;
} NMCBEENDEDITA, *LPNMCBEENDEDITA, *PNMCBEENDEDITA;
typedef NMCBEENDEDITA NMCBEENDEDIT;
typedef LPNMCBEENDEDITA LPNMCBEENDEDIT;
typedef PNMCBEENDEDITA PNMCBEENDEDIT;
