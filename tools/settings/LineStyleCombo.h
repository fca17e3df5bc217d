// CLineStyleCombo: an owner-drawn combo box (no strings) whose items show a pen width, a colour
// swatch or a pen-style sample, optionally followed by a text. The combo owns its item records.
#pragma once

#include "platform/platform.h"

class ColorItem;

struct LineStyleComboItem {
  DWORD value = 0;            // pen width, COLORREF or pen style, by the combo's mode
  char text[32] = {};         // zero-terminated, may be empty
  ColorItem* colorItem = nullptr;  // the display colour an item stands for, or null
};

class CLineStyleCombo : public CComboBox {
 public:
  enum : int { MODE_WIDTH = 0, MODE_COLOUR = 1, MODE_STYLE = 2 };
  // The colour a selected item is framed in; an item losing the selection is framed white.
  static constexpr COLORREF kSelectionFrame = 0xFA7D00;

  CLineStyleCombo() = default;
  ~CLineStyleCombo() override = default;

  void SetMode(int nMode) { m_nMode = nMode; }
  int GetMode() const { return m_nMode; }

  // Appends a heap copy of the record; the new item's index.
  int AddItem(const LineStyleComboItem& item);
  // Selects the first item of that value (none: no selection); the index or -1.
  int SelectByValue(const LineStyleComboItem& item);
  // Selects the first item that stands for that display colour; the index or -1.
  int SelectByColorItem(const ColorItem* pItem);
  // The record of an item, or null.
  const LineStyleComboItem* GetItemRecord(int nIndex) const;
  // The value of the selected item; FALSE without a selection.
  BOOL GetSelectedValue(DWORD& dwValue) const;

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  int CompareItem(LPCOMPAREITEMSTRUCT lpCIS) override;
  void DeleteItem(LPDELETEITEMSTRUCT lpDIS) override;

  // Draws one record into a rectangle as an item of the given mode (the combo's font for the
  // text); the drawing the combo does for each item, without the selection frame.
  static void DrawRecord(CDC* pDC, const LineStyleComboItem& item, const CRect& rcItem, int nMode);

 protected:
  int m_nMode = MODE_WIDTH;
};

// The item sets of the line-style dialogs.
void FillLineWidthCombo(CLineStyleCombo& combo);   // 1 to 7
void FillPenStyleCombo(CLineStyleCombo& combo);    // solid, dot, dash, dash-dot, dash-dot-dot
void FillNamedColourCombo(CLineStyleCombo& combo);  // the sixteen named colours
