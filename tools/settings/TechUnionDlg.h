// The settings page "指标组合设置": named indicator combinations kept as favourites ("缺省"
// always there and fixed), each an ordered list of indicators a chart page shows together.
#pragma once

#include <vector>

#include "controls/dialogs/KPPropertyPageBase.h"

class CExpression;

// One row of the combination: its indicator, or for a name the catalogue does not know, the
// name alone, so that saving writes it back.
struct CombinationEntry {
  INT32 reserved = 0;
  CExpression* pFormula = nullptr;
  CString strName;
  CString Name() const;
};

// The indicator formula of the name, null when the formulas hold none.
CExpression* FindIndicatorFormula(const CString& strName);

class CTechUnionDlg : public CKPPropertyPageBase {
  DECLARE_DYNAMIC(CTechUnionDlg)
 public:
  explicit CTechUnionDlg(CWnd* pOwner = nullptr);
  ~CTechUnionDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  CListBox m_list;
  CComboBox m_combo;
  BOOL m_bSaved = FALSE;

  void SaveCombination();
  void RemoveEntry();
  void RemoveAllEntries();
  void MoveEntry(BOOL bUp);
  void UpdateButtons();
  CombinationEntry* EntryAt(int nIndex) const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // A name asked of the user; empty when none was given.
  virtual CString AskName(LPCSTR pszTitle);
  // The indicator the user picks in the program's chooser; null when none.
  virtual CExpression* ChooseIndicator();
  BOOL IsDefaultName(const CString& strName) const;
  void EnableEditButtons(BOOL bDefault);
  void AppendEntry(CExpression* pFormula, const CString& strName);
  void UpdateFavoritesTree(const CString& strName, BOOL bRemove);

  afx_msg void OnSelchangeCombination();
  afx_msg void OnSave();
  afx_msg void OnDeleteCombination();
  afx_msg void OnSaveAs();
  afx_msg void OnAddIndicator();
  afx_msg void OnRemove();
  afx_msg void OnRemoveAll();
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnSelchangeList();
  DECLARE_MESSAGE_MAP()
};
