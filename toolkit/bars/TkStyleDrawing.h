// Drawing steps that the paint-manager styles share (the classic style's file holds them).
#pragma once

#include "toolkit/bars/TkPaintManager.h"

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
// A tool-bar field's background and text.
void TkDrawFieldText(CTkPaintManager* pm, CDC& dc, const TextFieldPaintData& d);
