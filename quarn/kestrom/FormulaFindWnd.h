// Formula search: the formulas of every kind whose name or description holds the typed text,
// listed as the text changes; a chosen one opens in formula management, selected there.
// One window at a time.
#pragma once

#include <vector>

#include "platform/platform.h"

class CFormulaFindWnd : public CWnd {
 public:
  enum { IDC_TEXT = 4201, IDC_LIST = 4202, IDC_OPEN = 4203 };
  static CFormulaFindWnd* Open(HWND hParent);
  static CFormulaFindWnd* GetOpen();
  static void CloseOpen();

  // Lists the formulas that hold the text (any case); the number listed.
  int Find(const CString& strText);
  // The list's lines, as shown ("name - description [kind]").
  std::vector<CString> GetLines() const;
  // Opens the formula of a line in formula management; FALSE for no such line.
  BOOL OpenLine(int nLine);

 protected:
  CFormulaFindWnd() = default;
  void PostNcDestroy() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnTextChange();
  afx_msg void OnOpen() { OpenLine(m_list.GetCurSel() >= 0 ? m_list.GetCurSel() : 0); }
  afx_msg void OnListDblClk() { OnOpen(); }
  afx_msg void OnClose() { DestroyWindow(); }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  struct Found {
    CString name;
    int type;
  };
  std::vector<Found> m_found;
  HWND m_hParent = nullptr;
  CEdit m_text;
  CListBox m_list;
  CButton m_open;
  CFont m_font;
};
