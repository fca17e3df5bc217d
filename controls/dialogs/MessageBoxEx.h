// ShowMessageBoxEx: a message box with the system's buttons and icons in the program's font
// (宋体, 12 pixels), built from a dialog template in memory, with an optional check box that
// switches the message off for later calls (remembered per section in again.ini).
#pragma once

#include "platform/platform.h"

// Bits of the type besides the system's MB_ values.
#define MB_EX_HELP 0x00004000u          // a Help button (MSGBOXEX_IDHELP) after the last one
#define MB_EX_DONTASKAGAIN 0x01000000u  // check box "下次不再询问!"
#define MB_EX_DONTSHOWAGAIN 0x02000000u // check box "下次不再提示!" (without MB_EX_DONTASKAGAIN)
#define MB_EX_AGAINMASK 0x0F000000u

// Items of the box.
#define MSGBOXEX_IDICON 1000
#define MSGBOXEX_IDTEXT 1001
#define MSGBOXEX_IDHELP 300
#define MSGBOXEX_IDCHECK 5555
#define MSGBOXEX_IDCONTINUE 11

// The pressed button's id, plus MB_EX_DONTASKAGAIN or MB_EX_DONTSHOWAGAIN when the check box
// was ticked (then "0" is written under [section] <type & 0x0F000000> of again.ini when a
// section is given). IDCANCEL without a box when the message is switched off there, or when
// the template could not be made. A Help press writes the help file and context to the run
// log and leaves the box open. hParent null = the desktop.
int ShowMessageBoxEx(HWND hParent, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType, UINT nHelpContext = 0,
                     DWORD dwReserved = 0, LPCSTR lpszAgainSection = nullptr);
