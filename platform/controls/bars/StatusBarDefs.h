// The "msctls_statusbar32" control's messages and styles. Its SB_ messages share the prefix
// of the scroll bars' SB_ codes and bar kinds and are no relation of them.
#pragma once

#include "platform/controls/basic/CommCtrl.h"

#define SBARS_SIZEGRIP 0x0100
#define SBARS_TOOLTIPS 0x0800
#define SBT_TOOLTIPS 0x0800

#define SB_SETTEXT (WM_USER + 1)
#define SB_SETTEXTA SB_SETTEXT
#define SB_GETTEXT (WM_USER + 2)
#define SB_GETTEXTA SB_GETTEXT
#define SB_GETTEXTLENGTH (WM_USER + 3)
#define SB_GETTEXTLENGTHA SB_GETTEXTLENGTH
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_ISSIMPLE (WM_USER + 14)
#define SB_SETICON (WM_USER + 15)
#define SB_SETTIPTEXT (WM_USER + 16)
#define SB_SETTIPTEXTA SB_SETTIPTEXT
#define SB_GETTIPTEXT (WM_USER + 18)
#define SB_GETTIPTEXTA SB_GETTIPTEXT
#define SB_GETICON (WM_USER + 20)
#define SB_SETBKCOLOR CCM_SETBKCOLOR

// The part number of the simple-mode text.
#define SB_SIMPLEID 0x00ff

// Drawing types of a part's text, in the high byte of SB_SETTEXT's wParam.
#define SBT_OWNERDRAW 0x1000
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_RTLREADING 0x0400
#define SBT_NOTABPARSING 0x0800

#define SBN_SIMPLEMODECHANGE (SBN_FIRST - 0)
