// System colours of the classic scheme and the system parameters the controls ask for.
#pragma once

#include "platform/gdi/GdiTypes.h"

// Takes COLOR_* indexes 0 to 30; others give 0.
COLORREF GetSysColor(int index);
// Stock brushes of the system colours; never deleted (DeleteObject ignores them).
HBRUSH GetSysColorBrush(int index);
// Takes count pairs of index and colour. Brushes already obtained from GetSysColorBrush change
// colour with the table.
BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors);

// Set cbSize before asking for SPI_GETNONCLIENTMETRICS, since it bounds the copy. The answer is
// copied as a prefix of this layout, so the order of the fields matters.
typedef struct tagNONCLIENTMETRICSA {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
  // Last in the structure, so that a smaller cbSize can leave it out; it is reported as 0.
  int iPaddedBorderWidth;
} NONCLIENTMETRICSA, NONCLIENTMETRICS;

// A code defined here need not have an answer: SPI_GETMOUSE, SPI_GETHIGHCONTRAST and others
// without a case return FALSE.
#define SPI_GETBEEP 0x0001
#define SPI_GETMOUSE 0x0003
#define SPI_GETBORDER 0x0005
#define SPI_GETKEYBOARDSPEED 0x000A
#define SPI_ICONHORIZONTALSPACING 0x000D
#define SPI_GETSCREENSAVETIMEOUT 0x000E
#define SPI_GETKEYBOARDDELAY 0x0016
#define SPI_ICONVERTICALSPACING 0x0018
#define SPI_GETICONTITLEWRAP 0x0019
#define SPI_GETMENUDROPALIGNMENT 0x001B
#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_GETDRAGFULLWINDOWS 0x0026
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_SETNONCLIENTMETRICS 0x002A
#define SPI_SETWORKAREA 0x002F
#define SPI_GETWORKAREA 0x0030
#define SPI_GETHIGHCONTRAST 0x0042
#define SPI_GETFONTSMOOTHING 0x004A
#define SPI_GETMOUSEHOVERWIDTH 0x0062
#define SPI_GETMOUSEHOVERHEIGHT 0x0064
#define SPI_GETMOUSEHOVERTIME 0x0066
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETMENUSHOWDELAY 0x006A
#define SPI_GETWHEELSCROLLCHARS 0x006C
#define SPI_GETMENUANIMATION 0x1002
#define SPI_GETCOMBOBOXANIMATION 0x1004
#define SPI_GETLISTBOXSMOOTHSCROLLING 0x1006
#define SPI_GETGRADIENTCAPTIONS 0x1008
#define SPI_GETKEYBOARDCUES 0x100A
// Same value as SPI_GETKEYBOARDCUES, so one case serves both; a second case label for it would not
// compile.
#define SPI_GETMENUUNDERLINES SPI_GETKEYBOARDCUES
#define SPI_GETHOTTRACKING 0x100E
#define SPI_GETMENUFADE 0x1012
#define SPI_GETSELECTIONFADE 0x1014
#define SPI_GETTOOLTIPANIMATION 0x1016
#define SPI_GETTOOLTIPFADE 0x1018
#define SPI_GETCURSORSHADOW 0x101A
#define SPI_GETFLATMENU 0x1022
#define SPI_GETDROPSHADOW 0x1024
#define SPI_GETUIEFFECTS 0x103E
#define SPI_GETCLIENTAREAANIMATION 0x1042
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

// What data must point to depends on the action. param and winIni have no effect on the result.
BOOL SystemParametersInfo(UINT action, UINT param, PVOID data, UINT winIni);
#define SystemParametersInfoA SystemParametersInfo
