// The in-place edit that the text note opens over the chart: Enter, Escape or losing the
// focus hands the text to the note, which keeps and saves it, and hides the edit.
#pragma once

#include "platform/platform.h"

class CLineStudyBase;

class CDrawLEdit : public CEdit {
 public:
  CDrawLEdit() = default;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void SetStudy(CLineStudyBase* pStudy) { m_pStudy = pStudy; }
  CLineStudyBase* GetStudy() const { return m_pStudy; }

 protected:
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  void EndEdit();

  CLineStudyBase* m_pStudy = nullptr;
};
