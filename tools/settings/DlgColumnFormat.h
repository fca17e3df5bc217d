// CDlgColumnFormat: the display properties of report columns (title, width, value type,
// number decoration, the two alignments, colour and a few flags), each kept in the column's
// definition in the catalogue and saved into the column property file, so that every report
// grid shows it. Of the definition's words, the second format word holds the flags, the
// second alignment word the field alignment and the DrawText word the text alignment.
#pragma once

#include "tools/common/ItemDragListBox.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "grid/KPGridTable.h"
#include "tools/settings/LineStyleCombo.h"

class CDlgColumnFormat : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgColumnFormat)
 public:
  explicit CDlgColumnFormat(CWnd* pParent);
  ~CDlgColumnFormat() override;

  // Shows a list item's column (-1: the selection; in all-fields mode: no choice at all).
  void ShowColumn(int nIndex);
  // Saves a list item's column (-1: the selection; in all-fields mode: every item).
  void SaveColumn(int nIndex);

  CButton m_AbsSortCheck;         // 10035
  CComboBox m_TypeCombo;          // 10031
  CLineStyleCombo m_ColourCombo;  // 10032
  CComboBox m_GroupCombo;         // 10007
  CItemDragListBox m_FieldList;   // 10004: rows move by drag; a double click chooses nothing here
  CString m_strTitle;
  CString m_strWidth;             // 10020
  int m_nBestFit = -1;
  int m_nFieldAlign = -1;
  int m_nTextAlign = -1;
  int m_bFixed = 0;
  int m_bSameColour = 0;
  int m_nDecoration = -1;
  int m_bAbsSort = 0;
  CString m_strGroup;   // the catalogue group shown at start
  CString m_strField;   // the field selected at start
  CArray<CGridColumn*, CGridColumn*>* m_pColumns = nullptr;  // a grid's columns, or null
  int m_bAllFields = 0;  // 10131

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  void SaveOne(int nIndex);
  void UpdateAbsSortEnable();

  afx_msg void OnFieldSelChange();
  afx_msg void OnFieldSelCancel();
  afx_msg void OnTitleChange();
  afx_msg void OnTypeChange();
  afx_msg void OnGroupChange();
  afx_msg void OnAllFields();
  DECLARE_MESSAGE_MAP()

  bool m_bShowing = false;  // the title edit is being filled, not typed into
};
