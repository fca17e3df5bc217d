// CKPPropertySheetBase: the property sheet every sheet of the system derives from. Its own
// push buttons are shaded, its caption has a help button whose click shows the sheet's and
// the current page's text of HelpID.cfg as a data tip, one tab row unless stacked, a tab
// area no taller than its pages need, and a modeless sheet shows no standard buttons.
#pragma once

#include "controls/buttons/ShadeButtonSubclasser.h"
#include "platform/platform.h"

class CKPPropertySheetBase : public CPropertySheet {
  DECLARE_DYNAMIC(CKPPropertySheetBase)
 public:
  CKPPropertySheetBase();
  explicit CKPPropertySheetBase(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CKPPropertySheetBase() override;

  BOOL OnInitDialog() override;
  // Stacked (the default): tabs may take several rows; otherwise one row that scrolls.
  void EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }
  // "[sheet-page]", "[sheet]" without an active page, empty without a caption.
  CString GetHelpKey() const;

  CShadeButtonSubclasser m_buttonSkinner;

 protected:
  BOOL m_bStacked = TRUE;
  // The caption help: a click on the help button (or where it sits) shows the help tip.
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void CompactTabArea();
};
