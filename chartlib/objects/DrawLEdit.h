// The in-place edit that the text study opens over the chart: Enter, Escape or losing the
// focus hands the text to the study and hides the edit.
#pragma once

#include "platform/platform.h"

class CLineStudy;

class CDrawLEdit : public CEdit {
 public:
  CDrawLEdit() = default;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void SetStudy(CLineStudy* pStudy) { m_pStudy = pStudy; }
  CLineStudy* GetStudy() const { return m_pStudy; }

 protected:
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  void EndEdit();

  CLineStudy* m_pStudy = nullptr;
};
