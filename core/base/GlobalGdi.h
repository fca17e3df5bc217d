// The process-wide colours, brushes and interface fonts that the base controls and the page
// frames paint with, so that no window makes its own copies; CreateFontByStyle, the one way
// the program makes a font from a face, a size and style flags; SetSlotBrush, which remakes
// the brush of a colour slot.
//
// The program hands the address of its CGlobalGdi to the communication library's
// SetControlColor, which copies the face and slot colours from it. Both sides compile this one
// definition, so the library reads the fields by name; the object holds handles and has no
// fixed byte size.
#pragma once

#include "platform/gdi/GdiTypes.h"

// One colour slot: a background colour and its text colour, with a brush of the background.
struct GdiColourSlot {
  COLORREF colour = 0;
  COLORREF textColour = 0;
  DWORD spare = 0;
  HBRUSH brush = nullptr;
};

class CGlobalGdi {
 public:
  CGlobalGdi();
  ~CGlobalGdi();
  CGlobalGdi(const CGlobalGdi&) = delete;
  CGlobalGdi& operator=(const CGlobalGdi&) = delete;

  // The interface font made from the system's menu font: its height, weight, italic flag
  // and face, with the default character set; a Western menu font (character set 2 or
  // below) takes the face "Tahoma" when that family is installed, else "MS Sans Serif".
  static LOGFONTA InterfaceLogFont(const LOGFONTA& menuFont);
  // The brush between face and highlight: a checkerboard of the two on screens of 8 bits
  // or fewer, else the solid colour half-way between them.
  static HBRUSH MakeLightBrush(int bitsPerPixel, COLORREF face, COLORREF highlight);

  HBRUSH m_hHighlightBrush = nullptr;
  HBRUSH m_hShadowBrush = nullptr;
  COLORREF m_clrBtnFace = 0;
  COLORREF m_clrBtnShadow = 0;
  COLORREF m_clrBtnHighlight = 0;
  COLORREF m_clrBtnText = 0;
  COLORREF m_clrWindowFrame = 0;
  COLORREF m_clr3DDkShadow = 0;
  COLORREF m_clr3DLight = 0;
  COLORREF m_clrGrayText = 0;
  COLORREF m_clrHighlight = 0;
  COLORREF m_clrHighlightText = 0;
  GdiColourSlot m_faceSlot;  // button face and button text
  GdiColourSlot m_slots[8];  // slot 0 button face, 1-7 white; text colour button text
  HBRUSH m_hFaceBrush = nullptr;
  HBRUSH m_hSelectionBrush = nullptr;
  HBRUSH m_hLightBrush = nullptr;
  HBRUSH m_hDarkShadowBrush = nullptr;
  HGDIOBJ m_hSpare[4] = {};  // deleted at tear-down when set
  HFONT m_hFont = nullptr;
  HFONT m_hBoldFont = nullptr;
  HFONT m_hUnderlineFont = nullptr;
  HFONT m_hVerticalFont = nullptr;         // escapement 2700: text running downwards
  HFONT m_hVerticalCaptionFont = nullptr;  // escapement 900: text running upwards
  BOOL m_bOldNT = FALSE;
  int m_nBitsPerPixel = 0;
  const void* m_pReserved = nullptr;  // the library keeps the host's colour record here
  int m_nTextHeight = 0;              // regular font height + 2
  int m_nVerticalTextHeight = 0;      // vertical font height + 2

 private:
  void MakeColours();
  void MakeFonts();
};

// The one object of this module, made on first use and torn down at exit.
CGlobalGdi& GetGlobalGdi();

// Gives the brush a new solid brush of the colour (deleting the one it held); nothing for a
// null brush pointer.
void SetSlotBrush(HBRUSH* brush, COLORREF colour);

enum { FONT_STYLE_BOLD = 2, FONT_STYLE_ITALIC = 4, FONT_STYLE_UNDERLINE = 8 };
// A new font the caller deletes, or null: height -height, weight 400 (700 with
// FONT_STYLE_BOLD), the default character set. An empty face means "宋体" at height 16
// without styles.
HFONT CreateFontByStyle(LPCSTR face, int height, int flags);
