// CInPlaceEdit: the single-line edit laid over a grid cell while the user edits it. It ends on
// Tab, Enter, Escape and the moving keys (arrows, Page Up/Down, Home, End), tells its parent
// with notification -106 (the row, the column, the text and the ending key) and then destroys
// itself. This is the least form the grid needs; the settings dialogs' edit replaces it.
#pragma once

#include "platform/platform.h"

class CInPlaceEdit : public CEdit {
 public:
  // Id of the edit that the grid recognises.
  static constexpr UINT kEditId = 8;

  CInPlaceEdit(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, LPCSTR text,
               UINT nFirstChar);
  ~CInPlaceEdit() override = default;

  int GetRow() const { return m_nRow; }
  int GetColumn() const { return m_nCol; }
  // Ends the edit with a key (0 when the focus left it).
  void EndEdit(UINT nKey);

 protected:
  void PostNcDestroy() override;
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg UINT OnGetDlgCode();

 private:
  int m_nRow;
  int m_nCol;
  BOOL m_bEnding = FALSE;

  DECLARE_MESSAGE_MAP()
};
