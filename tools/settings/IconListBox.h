// CIconListBox: the owner-drawn settings list of the colour and font pages. Its items carry
// IconListItem records the list owns, each drawn with a box in front of its label: a colour
// swatch (with the entry's pen), the font button, an option switch or the option page's
// button. Clicking the box edits the setting: the colour palette drops down from a colour
// swatch, the font dialog opens from the font button, a switch flips its option bit and the
// page button runs the basic parameter page on the option. Every edit reaches the public data
// at once and the open pages re-apply it. Kind 16 and 32 entries are plain rows that answer
// Enter (the owner is told the row's value; the finance window opens), kind 64 rows only show
// their colour.
//
// The list can also float: CreatePopupList makes it a topmost popup that closes when it loses
// the focus; a double click or Enter then hands the chosen row's text to the active page frame.
#pragma once

#include "platform/platform.h"
#include "chartlib/display/DisplayTemplates.h"

class CDropColorPaletteWnd;

class CIconListBox : public CListBox {
 public:
  enum : UINT {
    WM_SET_COLOUR = WM_USER + 1001,
    WM_SET_COLOUR_A = WM_USER + 1004,
    WM_SET_COLOUR_B = WM_USER + 1005,
    WM_FREE_RECORDS = WM_USER + 1006,
  };
  enum : UINT { ID_EDIT_COLOUR = 32801, ID_EDIT_LINE_STYLE = 32802 };
  // Item kinds beyond the colour (1), font (2) and option (8) entries.
  enum : BYTE { KIND_ENTRY = 16, KIND_FINANCE = 32, KIND_NO_BOX = 64 };
  // Option sub-kinds: a switch, or a value edited on the basic parameter page.
  enum : BYTE { SUB_SWITCH = 1, SUB_PAGE = 2 };

  CIconListBox();
  ~CIconListBox() override;

  // Makes the list a topmost popup over the screen at the rectangle (the parent's client
  // coordinates). *pPopupFlag stays non-zero while the list floats and is reset to 0 when the
  // list has closed; a floating list deletes itself. FALSE when the window was not made.
  BOOL CreatePopupList(int* pPopupFlag, DWORD dwStyle, const RECT* pRect, CWnd* pParent);
  BOOL IsPopupMode() const { return m_pPopupFlag && *m_pPopupFlag; }
  // The program's one floating list: closes the one that is open, opens a new one with the
  // rows at the screen point and gives it the focus. Null when it could not be made.
  static CIconListBox* ShowFloatingList(CPoint ptScreen, const CStringArray& rows, CWnd* pOwner);
  // The floating list that is open, or null.
  static CIconListBox* GetFloatingList();

  // Inserts an item at the index (-1: at the end) with a heap copy of the record; its index.
  int SetItemRecord(int nIndex, const IconListItem& item);
  void DeleteItem(int nIndex);
  void DeleteAllItems();
  IconListItem* GetItemRecord(int nIndex) const;

  // Stores a colour in the selected item (and, for a colour item, its display colour),
  // repaints, broadcasts.
  BOOL SetSelectedColour(COLORREF colour);
  // Runs the line-style dialog on the selected colour item; TRUE after OK.
  BOOL EditSelectedLineStyle();
  // What a click on the selected row's box does.
  void EditSelected();
  // The width of an item's box, and the width within which a click counts as a click on it.
  int BoxWidth(const IconListItem& item, CDC* pDC) const;
  int HitWidth(const IconListItem& item, CDC* pDC) const;
  // The palette the list dropped down last (owned), or null.
  CDropColorPaletteWnd* GetColourPopup() const { return m_pColourPopup; }

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  int CompareItem(LPCOMPAREITEMSTRUCT lpCIS) override;

 protected:
  afx_msg LRESULT OnSetColour(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPaletteColour(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPaletteCancelled(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPaletteMoreColours(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPaletteLineStyle(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFreeRecords(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnSelChange();
  afx_msg BOOL OnDoubleClick();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnEditColour();
  afx_msg void OnEditLineStyle();
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

  void RedrawRow(int nRow);
  void DropColourPalette(int nRow, const IconListItem& item, const CRect& rcBox);
  // Hands the chosen row's text to the active page frame (a floating list's choice).
  void ChooseFloatingRow();
  // Runs command 30019 (the finance and ex-rights window) on the active page's view.
  static void OpenFinanceWindow();
  // The lists that paint their background in the display colour while they are empty.
  BOOL PaintsEmptyBackground() const;

  CPtrArray m_Records;  // IconListItem*, owned
  CImageList m_Switches;  // unchecked and checked switch
  int* m_pPopupFlag = nullptr;
  CDropColorPaletteWnd* m_pColourPopup = nullptr;
  BOOL m_bClosing = FALSE;  // a floating list on its way out: losing the focus is no second close
};
