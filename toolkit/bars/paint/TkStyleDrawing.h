// Drawing steps that the paint-manager styles share (the classic style's file holds them).
#pragma once

#include "toolkit/bars/paint/TkPaintManager.h"

class CTkGlyph;

// The DC's text colour, background colour and mode, restored at the end of the scope.
struct TkSavedTextState {
  CDC& dc;
  COLORREF text, back;
  int mode;
  explicit TkSavedTextState(CDC& d) : dc(d), text(d.GetTextColor()), back(d.GetBkColor()), mode(d.GetBkMode()) {}
  ~TkSavedTextState() {
    dc.SetTextColor(text);
    dc.SetBkColor(back);
    dc.SetBkMode(mode);
  }
  TkSavedTextState(const TkSavedTextState&) = delete;
  TkSavedTextState& operator=(const TkSavedTextState&) = delete;
};

// The glyph of a system command (close, minimise, maximise, restore, help); null for others.
const CTkGlyph* TkSysCommandGlyph(UINT cmd);
// A menu item's text, accelerator and submenu arrow; `tr` is the text room, disabled text
// is drawn with `disabledBrush` (none: the style's embossing).
void TkDrawMenuItemTexts(CTkPaintManager* pm, CDC& dc, const MenuItemPaintData& d, const CRect& tr, COLORREF text,
                         HBRUSH disabledBrush, COLORREF arrowColor);
// The text of a menu item's in-place edit field.
void TkDrawEditFieldText(CTkPaintManager* pm, CDC& dc, const MenuItemPaintData& d, CRect textRect);
// A chevron button: a flat push button with the arrow and (unless all buttons are visible)
// the mark for hidden buttons; disabled, only the arrow, embossed or in the shadow colour.
void TkPaintChevron(CTkPaintManager* pm, CDC& dc, const CRect& rect, bool horizontal, bool allVisible, bool enabled,
                    bool pushed, bool hover, bool transparent, const CTkGlyph& arrow, const CTkGlyph& mark,
                    int markNudge, bool swapVertical, bool embossDisabled);
// A push button's text centred in `textRect`: prefix text across, rotated text with its
// mnemonic underlined on a vertical button (embossed when disabled and `embossVertical`).
void TkDrawPushButtonText(CTkPaintManager* pm, CDC& dc, const PaintButtonData& d, CRect textRect, COLORREF textColor,
                          bool enabled, bool embossVertical);
// Where an icon of `size` goes in a button's rectangle; the text rectangle loses its room.
CPoint TkPlaceIcon(const CSize& size, bool horizontal, bool hasText, const CRect& rect, CRect& rectText,
                   int alignment);
// A gripper's caption text in `font`, rotated on a horizontal bar.
void TkDrawGripperText(CTkPaintManager* pm, CDC& dc, const GripperPaintData& d, int font, COLORREF color);
// The "Marlett" font of a combo box's drop-down button, sized for the DC.
void TkCreateComboGlyphFont(CFont& font, CDC& dc);
// A tool-bar combo field's frame (false for a plain field, which is left alone).
bool TkPaintComboField(CTkPaintManager* pm, CDC& dc, const TextFieldPaintData& d);
// A tool-bar field's background and text.
void TkDrawFieldText(CTkPaintManager* pm, CDC& dc, const TextFieldPaintData& d);
