// The least progress window of the connections until the program's own progress dialog
// exists: a small owned window with a bar value and a log of lines, the caption showing the
// last line. Made with new; it deletes itself when its window goes and clears the pointer
// that its creator named.
#pragma once

#include "platform/platform.h"

class CDlgCalcProgress : public CWnd {
 public:
  // ppSelf is cleared when the window goes.
  explicit CDlgCalcProgress(CDlgCalcProgress** ppSelf) : m_ppSelf(ppSelf) {}
  BOOL Create(CWnd* pOwner);

  void AddLine(LPCSTR pszText);
  void SetProgress(float fValue) { m_fProgress = fValue; }
  void SetCaptionLine(LPCSTR pszText);
  float GetProgress() const { return m_fProgress; }
  const CStringArray& Lines() const { return m_lines; }

  BOOL m_bWaitForReport = FALSE;  // waits for report data (the 0x0201 rule)
  int m_nPurpose = 0;             // 999: kept open after the last connection

 protected:
  void PostNcDestroy() override;

 private:
  CDlgCalcProgress** m_ppSelf;
  CStringArray m_lines;
  float m_fProgress = 0;
};
