// CDlgColorSetting: the page of the settings sheet through which the user edits the display
// colours and options (page flags 9) or the display fonts (flags 2) and keeps them as named
// templates. Every edit in the list reaches the public data at once; OK saves the list as the
// template named in the combo, Cancel applies the current template again from its file.
#pragma once

#include "controls/dialogs/KPPropertyPageBase.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "tools/settings/IconListBox.h"

class CDlgColorSetting : public CKPPropertyPageBase {
  DECLARE_DYNAMIC(CDlgColorSetting)
 public:
  enum : DWORD { PAGE_COLOURS = 0x01, PAGE_FONTS = 0x02, PAGE_OPTIONS = 0x08 };

  CDlgColorSetting(UINT nIDTemplate, CWnd* pOwner, DWORD dwFlags);
  ~CDlgColorSetting() override;

  void RefillList();
  CString GetCurrentTemplate() const { return m_strCurrent; }

  CIconListBox m_List;  // 1005
  CComboBox m_SchemeCombo;  // 1219
  DWORD m_dwFlags = 0;
  CString m_strCurrent;

  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnSelchangeScheme();
  afx_msg void OnSaveScheme();
  afx_msg void OnSaveSchemeAs();
  afx_msg void OnDeleteScheme();
  afx_msg void OnRestoreDefaults();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int TemplateKind() const { return int(m_dwFlags); }
  // The file kind the page's templates live in.
  int FileKind() const { return (m_dwFlags & PAGE_COLOURS) ? 1 : 2; }
  // Records a template as the page's chosen colour or font template.
  void RecordChoice(const CString& strName);
  afx_msg LRESULT OnColourMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAnswerOne(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAnswerZero(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
