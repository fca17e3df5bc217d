// CDropColorPaletteWnd: a child or pop-up window hosting one colour palette; it re-posts the
// palette's notifications to its owner and hides itself after each when it is a pop-up.
#pragma once

#include "controls/buttons/DropColorPaletteControl.h"
#include "platform/platform.h"

class CDropColorPaletteWnd : public CWnd {
 public:
  CDropColorPaletteWnd() = default;
  ~CDropColorPaletteWnd() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pOwner, UINT nID, COLORREF crInitial, BOOL bPopup = FALSE);
  void EnableLineStyle(BOOL bOn, BOOL bRedraw = TRUE);
  CDropColorPaletteControl* GetPalette() const { return m_pPalette; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; }
  afx_msg void OnSysColorChange();
  afx_msg LRESULT OnPaletteNotice(WPARAM wParam, LPARAM lParam);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

  CDropColorPaletteControl* m_pPalette = nullptr;
  HWND m_hOwner = nullptr;
  BOOL m_bHiding = FALSE;  // a pop-up hiding after a notice: its deactivation is no choice
};
