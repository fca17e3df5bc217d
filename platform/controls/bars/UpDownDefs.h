// The up-down control ("msctls_updown32"): its messages, styles and notification.
#pragma once

#include "platform/controls/basic/CommCtrl.h"

// ---- Styles ----
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100

#define UD_MAXVAL 0x7fff
// This expands to (-0x7fff), which is -32767 and not -32768, so negating either limit still fits a
// signed 16-bit word.
#define UD_MINVAL (-UD_MAXVAL)

// ---- Messages ----
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
// The 32 forms carry whole ints, where UDM_SETRANGE and UDM_SETPOS pack theirs into 16-bit words
// of lParam.
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
#define UDM_SETUNICODEFORMAT CCM_SETUNICODEFORMAT
#define UDM_GETUNICODEFORMAT CCM_GETUNICODEFORMAT

// One step of acceleration: after nSec seconds of holding, each step moves by nInc.
struct UDACCEL {
  UINT nSec;
  UINT nInc;
};
using LPUDACCEL = UDACCEL*;

// ---- Notification ----
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN {
  // The header has to stay the first member: WM_NOTIFY passes a pointer to the NMHDR, and the
  // receiver casts that same address to NMUPDOWN.
  NMHDR hdr;
  // Position before the change; iDelta is the proposed step, so 5 and -1 propose 4.
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
using NM_UPDOWN = NMUPDOWN;

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst,
                         HWND buddy, int upper, int lower, int pos);
