// CPalettePopupFrameWnd: the colour palette dropped down from a button; losing the activation
// counts as a choice of the colour reached so far.
#pragma once

#include "controls/buttons/DropColorPaletteWnd.h"

class CPalettePopupFrameWnd : public CDropColorPaletteWnd {
 public:
  // Style bit 0x1: below the anchor, left edges aligned (above it at the work area's bottom,
  // right edges aligned at its right); else at the anchor's bottom-right corner (left of it or
  // above it at the work area's edges). Width and height are the client size.
  virtual BOOL Create(DWORD dwStyle, const RECT& rcAnchor, CWnd* pOwner, COLORREF crInitial, int nWidth, int nHeight);
  // Where such a window goes, in screen coordinates.
  static CRect CalcPlacement(DWORD dwStyle, const RECT& rcAnchor, int nWidth, int nHeight);

 protected:
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  DECLARE_MESSAGE_MAP()
};
