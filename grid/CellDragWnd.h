// CCellDragWnd: the borderless topmost popup that shows a grid cell under the pointer while the
// grid drags it. Unless told not to, it confines the cursor to the grid's width and the given
// rectangle's height while it lives, so that a heading dragged across the columns cannot wander
// off its row. Made with new; it deletes itself after its window is destroyed.
#pragma once

#include "platform/platform.h"

class CKPGridCtrl;

class CCellDragWnd : public CWnd {
 public:
  CCellDragWnd() = default;

  // Shows nothing yet: the grid shows, moves and destroys the window. rcCell and rcClip are in
  // screen coordinates; the last value is the caller's and is not used here. FALSE (and the
  // object already deleted) when the window cannot be made.
  BOOL Create(const RECT& rcCell, const RECT& rcClip, CKPGridCtrl* pGrid, int nRow, int nCol, BOOL bNoClip,
              int nExtra);

  static LPCSTR ClassName() { return "QEVDragWnd"; }

 protected:
  afx_msg void OnPaint();
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

 private:
  CKPGridCtrl* m_pGrid = nullptr;
  int m_nRow = 0;
  int m_nCol = 0;
  BOOL m_bNoClip = FALSE;
};
