// CInPlaceEdit: the edit laid over a grid cell while the user edits it. It starts by the key
// or click that opened it, ends on Tab, Enter, Esc, and (when started by a key, or with Ctrl)
// the arrow and page keys, or when it loses the focus; it then tells its owner with the
// end-edit record and goes, deleting itself.
#pragma once

#include "controls/periphery/QevEdit.h"

// The end-of-edit record the edit sends its owner with WM_NOTIFY (code -106).
struct GV_DISPINFO {
  NMHDR hdr;
  int row;
  int column;
  const UINT* mask;  // the grid's item mask value, 5
  LPCSTR text;
  UINT endKey;  // 0 when the focus simply moved away
};

class CInPlaceEdit : public CQevEdit {
 public:
  // The id the grids give their edit.
  static constexpr UINT kEditId = 8;
  static constexpr int kEndEditCode = -106;

  // nFirstChar: 1 a click (caret at the end), 13 Enter (the same), 8 Backspace (the last
  // character goes), 32-40 space and the moving keys (all selected), any other character
  // replaces the text.
  CInPlaceEdit(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, LPCSTR text,
               UINT nFirstChar);
  ~CInPlaceEdit() override = default;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  int GetRow() const { return m_nRow; }
  int GetColumn() const { return m_nCol; }

  int m_nRow;
  int m_nCol;
  CString m_strInitText;
  UINT m_nLastChar = 0;
  BOOL m_bExitOnArrows;

 protected:
  void PostNcDestroy() override;
  // Stores the ending key and gives the focus back to the parent, which ends the edit.
  void EndWithKey(UINT nKey);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bEnded = FALSE;
};
