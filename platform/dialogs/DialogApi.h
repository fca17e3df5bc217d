// The dialog manager: dialogs built from templates (in a module's resource table or in
// memory), modal and modeless, their default window procedure, keyboard navigation and
// the dialog-item helpers.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

// ---- Dialog styles ----
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// ---- The dialog window's data (GetWindowLongPtr) ----
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA 48

// The dialog window class, registered on first use.
#define WC_DIALOG "#32770"

#define DM_REPOSITION (WM_USER + 2)

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// ---- In-memory templates: the standard binary layout ----
// A DLGTEMPLATE is followed by the menu, the class and the caption (each 0x0000 for none,
// 0xFFFF and an ordinal, or a UTF-16 string ending with 0), then with DS_SETFONT the point
// size and the face name. Every DLGITEMTEMPLATE starts on a DWORD boundary and is followed by
// its class (0xFFFF and an atom 0x0080 Button .. 0x0085 ComboBox, or a string), its text
// (string or 0xFFFF and a resource ordinal) and a WORD count of creation data bytes.
// The extended forms (DLGTEMPLATEEX: dlgVer 1, signature 0xFFFF) are read as well.
#pragma pack(push, 2)
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, *LPDLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE, *LPDLGITEMTEMPLATE;
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);

// ---- Creating and ending dialogs ----
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM initParam);
inline HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, parent, proc, 0);
}
inline HWND CreateDialogIndirect(HINSTANCE instance, LPCDLGTEMPLATE t, HWND parent, DLGPROC proc) {
  return CreateDialogIndirectParam(instance, t, parent, proc, 0);
}
// Modal: the owner is disabled while the dialog runs its own message loop; the value given
// to EndDialog comes back, -1 when the dialog could not be made.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM initParam);
inline INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, parent, proc, 0);
}
inline INT_PTR DialogBoxIndirect(HINSTANCE instance, LPCDLGTEMPLATE t, HWND parent, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, t, parent, proc, 0);
}
#define CreateDialogParamA CreateDialogParam
#define DialogBoxParamA DialogBoxParam
// Ends a modal dialog's loop (its window is destroyed when the loop ends); a modeless
// dialog is only hidden: its owner destroys it.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The procedure of the dialog class: calls the dialog procedure first and does the rest.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Dialog units ----
// Width in the low word, height in the high word, of the average character of the system
// font.
LONG GetDialogBaseUnits();
// Dialog units to pixels with the dialog's own font.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

// ---- Items ----
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// IsDialogMessage (platform/win/Input.h) is the dialog manager's: Tab and Shift+Tab over
// WS_TABSTOP controls, arrows in groups (checking automatic radio buttons), Enter, Esc,
// mnemonics (Alt+letter anywhere, the letter alone where the focused control takes no
// characters), and in dialogs the default push button following the focus. This name
// stays for the callers that use it.
BOOL QIsDialogMessage(HWND dialog, LPMSG msg);
