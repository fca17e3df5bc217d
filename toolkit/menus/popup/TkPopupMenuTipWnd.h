// CTkPopupMenuTipWnd: the balloon tip that a popup menu shows beside its current item one
// second after the item became current.
#pragma once

#include "toolkit/menus/popup/TkPopupBaseWnd.h"

class CTkPopupMenuTipWnd : public CTkPopupBaseWnd {
  DECLARE_DYNCREATE(CTkPopupMenuTipWnd)
 public:
  CTkPopupMenuTipWnd();
  ~CTkPopupMenuTipWnd() override;

  void SetText(LPCSTR lpszText);
  // Places the hidden balloon so that its tail points at the item (screen coordinates) and
  // shows it a second later.
  bool Show(CWnd* pOwnerPopup, const CRect& rcItem);
  void Hide();

  void DoPaint(CDC& dc, bool bUseBackBuffer) override;

  // The body size and tail sides worked out by the last Show.
  CSize GetBodySize() const { return m_sizeBody; }
  bool IsTailOnLeft() const { return (m_nTipFlags & 1) != 0; }
  bool IsTailOnTop() const { return (m_nTipFlags & 2) != 0; }

  int m_nIconWidth = 16;
  int m_nIconHeight = 16;
  HICON m_hIcon = nullptr;
  CString m_strText;
  BYTE m_nTipFlags = 0;  // bit 0: tail on the left; bit 1: tail on top

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The body size, the tail sides, the window rectangle and its region for the current text,
  // track point and exclude area.
  CRect LayoutBalloon(HRGN* phRegion);

  CSize m_sizeBody{0, 0};
};
