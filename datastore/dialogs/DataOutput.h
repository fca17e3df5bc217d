// The export file dialog: one tab per offered kind (text, Excel, picture) and the file to
// write. The caller writes the file after a run that returned OK, in the kind of the
// selected tab.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/afx/controls/TabCtrl.h"

// The kinds a caller may offer (a bit set).
#define OUTPUT_KIND_TEXT 1
#define OUTPUT_KIND_EXCEL 2
#define OUTPUT_KIND_PICTURE 4

class CDataOutput : public CQevBaseDialog {
 public:
  CDataOutput(CWnd* pParent, int nKinds);

  BOOL OnInitDialog() override;

  // After OK: the full path to write.
  const CString& GetFileName() const { return m_strFileName; }
  // After OK: the tab whose kind the file name's extension names.
  int GetSelectedTab() const { return m_nSelected; }
  // The kind bit of a tab, 0 outside the offered tabs.
  int GetTabKind(int nTab) const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnTabChange(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL IsValidTab(int nTab) const { return nTab >= 0 && nTab < m_arrExtensions.GetSize(); }
  CString DefaultName(int nTab) const;
  void LogTabError(int nLine) const;

  CString m_strFileName;
  CTabCtrl m_Tabs;
  int m_nSelected = 0;
  int m_nKinds;
  CStringArray m_arrExtensions;
};
