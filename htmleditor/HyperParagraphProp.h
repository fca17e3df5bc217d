// CHyperParagraphProp "段落属性": spacing, margins, indent, letter spacing, line height and
// alignment of one paragraph of the HTML editor. The editor fills the fields, runs the dialog and
// writes them back after IDOK; the values are style texts as typed, nothing is checked here.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"

class CHyperParagraphProp : public CQevBaseDialog {
 public:
  explicit CHyperParagraphProp(CWnd* pParent = nullptr);

  CString m_strSpaceBefore;
  CString m_strSpaceAfter;
  CString m_strLeftMargin;
  CString m_strRightMargin;
  int m_nAlignment = -1;  // 0 default, 1 left, 2 right, 3 centred, 4 justified; -1 none
  CString m_strFirstIndent;
  CString m_strLetterSpacing;
  CString m_strLineHeight;
  int m_nLinePreset = -1;  // transient: the preset just chosen
  CQevEdit m_editLineHeight;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // The line-height combo: its list is only a way to pick a preset into the edit beside it.
  afx_msg void OnPresetDropDown();
  afx_msg void OnPresetChange();
  afx_msg void OnPresetCloseUp();
  DECLARE_MESSAGE_MAP()
};
