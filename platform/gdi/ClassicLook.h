// The classic look, in one place: bevels, buttons, check boxes, radio buttons, scroll-bar
// pieces, caption and caption buttons, window frames, menu marks and size grips. Every
// control and the window system's non-client painting call these, so the look can be read,
// fixed and tested here. DrawEdge, DrawFrameControl and DrawState are the public faces.
#pragma once

#include "platform/gdi/GdiTypes.h"

// ---- DrawEdge ----
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_DIAGONAL_ENDTOPRIGHT (BF_DIAGONAL | BF_TOP | BF_RIGHT)
#define BF_DIAGONAL_ENDTOPLEFT (BF_DIAGONAL | BF_TOP | BF_LEFT)
#define BF_DIAGONAL_ENDBOTTOMLEFT (BF_DIAGONAL | BF_BOTTOM | BF_LEFT)
#define BF_DIAGONAL_ENDBOTTOMRIGHT (BF_DIAGONAL | BF_BOTTOM | BF_RIGHT)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// ---- DrawFrameControl ----
#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFC_POPUPMENU 5
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_CAPTIONHELP 0x0004
#define DFCS_MENUARROW 0x0000
#define DFCS_MENUCHECK 0x0001
#define DFCS_MENUBULLET 0x0002
#define DFCS_MENUARROWRIGHT 0x0004
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_SCROLLSIZEGRIPRIGHT 0x0010
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

// ---- DrawState ----
#define DST_COMPLEX 0x0000
#define DST_TEXT 0x0001
#define DST_PREFIXTEXT 0x0002
#define DST_ICON 0x0003
#define DST_BITMAP 0x0004
#define DSS_NORMAL 0x0000
#define DSS_UNION 0x0010
#define DSS_DISABLED 0x0020
#define DSS_MONO 0x0080
#define DSS_HIDEPREFIX 0x0200
#define DSS_PREFIXONLY 0x0400
#define DSS_RIGHT 0x8000
typedef BOOL(CALLBACK* DRAWSTATEPROC)(HDC hdc, LPARAM lData, WPARAM wData, int cx, int cy);

BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state);
BOOL DrawState(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
               UINT flags);
#define DrawStateA DrawState
typedef BOOL(CALLBACK* GRAYSTRINGPROC)(HDC hdc, LPARAM lData, int count);
// Text (or what the callback draws) in the brush's colour, as disabled labels were drawn.
BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM lData, int count, int x, int y, int cx, int cy);
#define GrayStringA GrayString

// The pieces the window system and the controls paint with.
class CClassicLook {
 public:
  enum Arrow { kUp, kDown, kLeft, kRight };
  enum CaptionGlyph { kClose, kMinimize, kMaximize, kRestore, kHelp };

  static void PushButton(HDC hdc, const RECT& rc, bool pushed, bool isDefault, bool flat = false);
  static void CheckBox(HDC hdc, const RECT& rc, bool checked, bool indeterminate, bool pushed, bool inactive,
                       bool flat = false);
  static void RadioButton(HDC hdc, const RECT& rc, bool checked, bool pushed, bool inactive, bool flat = false);
  // A filled triangle centred in rc; inactive ones are embossed.
  static void ArrowGlyph(HDC hdc, const RECT& rc, Arrow dir, COLORREF color);
  static void ScrollArrow(HDC hdc, const RECT& rc, Arrow dir, bool pushed, bool inactive, bool flat = false);
  static void ScrollThumb(HDC hdc, const RECT& rc);
  // The track between arrows and thumb: a 50% dither of face and highlight, darker pressed.
  static void ScrollTrack(HDC hdc, const RECT& rc, bool pressed);
  // A whole scroll bar: arrows at both ends, the thumb at thumbPos (pixels from the end of
  // the first arrow) of length thumbLen (no thumb when thumbLen <= 0).
  static void ScrollBar(HDC hdc, const RECT& rc, bool vertical, int thumbPos, int thumbLen, bool inactive);
  static void CaptionButton(HDC hdc, const RECT& rc, CaptionGlyph kind, bool pushed, bool inactive);
  // The title bar: gradient, optional 16x16 icon, bold text; buttons are painted apart.
  static void Caption(HDC hdc, const RECT& rc, LPCSTR text, HICON icon, bool active, bool small = false);
  // Window borders from the outside in; returns the rectangle inside them.
  static RECT WindowFrame(HDC hdc, const RECT& rc, bool thick, bool dialog, bool thin, bool active);
  static void MenuCheck(HDC hdc, const RECT& rc, COLORREF color);
  static void MenuBullet(HDC hdc, const RECT& rc, COLORREF color);
  static void ComboArrow(HDC hdc, const RECT& rc, bool pushed, bool inactive);
  static void SizeGrip(HDC hdc, const RECT& rc);
  static void FocusRect(HDC hdc, const RECT& rc);
};
