// CIconListBox: the owner-drawn settings list of the colour and font pages. Its items carry
// IconListItem records the list owns. Colour items are drawn as a swatch with the item's pen,
// font items in their own font, options as text. A double click edits the item: the colour
// dialog for a colour, the font dialog for a font, the bit for an on/off option; the context
// menu of a colour item also offers its line style. Every edit reaches the public data at once
// and the open pages re-apply it.
#pragma once

#include "platform/platform.h"
#include "tools/DisplayTemplates.h"

class CIconListBox : public CListBox {
 public:
  enum : UINT {
    WM_SET_COLOUR = WM_USER + 1001,
    WM_SET_COLOUR_A = WM_USER + 1004,
    WM_SET_COLOUR_B = WM_USER + 1005,
    WM_FREE_RECORDS = WM_USER + 1006,
  };
  enum : UINT { ID_EDIT_COLOUR = 32801, ID_EDIT_LINE_STYLE = 32802 };

  CIconListBox() = default;
  ~CIconListBox() override;

  // Inserts an item at the index (-1: at the end) with a heap copy of the record; its index.
  int SetItemRecord(int nIndex, const IconListItem& item);
  void DeleteItem(int nIndex);
  void DeleteAllItems();
  IconListItem* GetItemRecord(int nIndex) const;

  // Stores a colour in the selected colour item and its display colour, repaints, broadcasts.
  BOOL SetSelectedColour(COLORREF colour);
  // Runs the line-style dialog on the selected colour item; TRUE after OK.
  BOOL EditSelectedLineStyle();
  // The editing of a double click on the selected item.
  void EditSelected();

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;

 protected:
  afx_msg LRESULT OnSetColour(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFreeRecords(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnEditColour();
  afx_msg void OnEditLineStyle();
  DECLARE_MESSAGE_MAP()

  CPtrArray m_Records;  // IconListItem*, owned
};
