// Formula management: the built-in and the user's formulas in a tree by kind, with new,
// edit and delete; and the editor of one formula (name, kind, description, parameters,
// source, each beside its label), which compiles
// it with the engine's compiler and shows the first error with its position before it saves.
// Both are modeless popups over the window that opened them; one of each at a time.
#pragma once

#include <vector>

#include "platform/platform.h"
#include "quarn/kestrom/FormulaTree.h"

class CExpression;

class CFormulaEditorWnd : public CWnd {
 public:
  enum { IDC_NAME = 3001, IDC_PARAMS = 3002, IDC_SOURCE = 3003, IDC_STATUS = 3004, IDC_TEST = 3005, IDC_SAVE = 3006,
         IDC_CANCEL = 3007, IDC_TYPE = 3008, IDC_DESCRIPTION = 3009, IDC_LABEL_FIRST = 3010 };
  // Opens the editor for a formula (a copy is edited) or, without one, for a new formula of
  // the type. Null when it cannot be created.
  static CFormulaEditorWnd* Open(CWnd* pParent, const CExpression* pFormula, int nType);
  static CFormulaEditorWnd* GetOpen();

  // The formula the fields describe; FALSE with the reason when the parameters are not
  // "NAME=number" items.
  BOOL BuildFormula(CExpression& formula, CString& strError) const;
  // Compiles the fields' formula and shows the result; TRUE when it compiles.
  BOOL Test();
  // Saves the fields' formula as a user formula and closes (a posted close); FALSE (editor
  // open, error shown) when it does not compile or cannot be saved. A built-in formula saved
  // under its own name keeps its text and takes the parameter values of the fields.
  BOOL Save();
  // The parameters' field with its text selected, for a user who came to change them.
  void FocusParams();
  CString GetStatusText() const;
  // The kind the editor saves the formula as (1, 2, 4 or 8), as its type box shows it.
  int GetType() const;
  // Shows a kind in the type box; FALSE for a kind the store does not know.
  BOOL SetType(int nType);
  // Escape is 取消, as in a dialog.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  CFormulaEditorWnd() = default;
  void PostNcDestroy() override;
  afx_msg void OnTest() { Test(); }
  afx_msg void OnSave() { Save(); }
  afx_msg void OnCancel() { PostMessage(WM_CLOSE); }
  afx_msg void OnClose() { DestroyWindow(); }
  DECLARE_MESSAGE_MAP()

 private:
  void ShowError(const CString& strError, int nPosition);
  void ShowParamsError(const CString& strError);
  int m_nType = 1;
  // The user formula being edited (empty name for a new or a built-in one): saved under
  // another kind, it moves there rather than staying beside its copy.
  CString m_strEdited;
  int m_nEditedType = 0;
  CEdit m_name, m_description, m_params, m_source;
  CComboBox m_type;
  static constexpr size_t kLabelCount = 5;
  CStatic m_labels[kLabelCount];
  CStatic m_status;
  CButton m_test, m_save, m_cancel;
  CFont m_font;
};

class CFormulaManagerWnd : public CWnd {
 public:
  enum { IDC_TREE = 2001, IDC_NEW = 2002, IDC_EDIT = 2003, IDC_DELETE = 2004, IDC_CLOSE = 2005, IDC_NOTE = 2006 };
  static CFormulaManagerWnd* Open(HWND hParent);
  static CFormulaManagerWnd* GetOpen();
  static void CloseOpen();

  // Fills the tree again, keeping nothing selected.
  void Refill();
  // Selects a formula by name and type; FALSE when the tree does not hold it.
  BOOL Select(const CString& strName, int nType);
  // The selected formula (null for a kind or nothing) and the kind of the selection.
  CExpression* GetSelectedFormula() const;
  int GetSelectedType() const;
  void NewFormula();
  void EditFormula();
  // Deletes the selected user formula (built-in ones stay); TRUE when one was deleted.
  BOOL DeleteFormula();
  // The formula names under a kind, as the tree shows them.
  std::vector<CString> GetNames(int nType) const;
  // Escape closes it, as 关闭 does (a dialog's Cancel).
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  CFormulaManagerWnd() = default;
  void PostNcDestroy() override;
  afx_msg void OnNew() { NewFormula(); }
  afx_msg void OnEdit() { EditFormula(); }
  afx_msg void OnDelete() { DeleteFormula(); }
  afx_msg void OnCloseButton() { PostMessage(WM_CLOSE); }
  afx_msg void OnClose() { DestroyWindow(); }
  afx_msg void OnTreeSelChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnTreeDblClk(NMHDR* pNotify, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  CFormulaTree m_tree;
  CStatic m_note;
  CButton m_new, m_edit, m_delete, m_close;
  CFont m_font;
};

// The kinds of formulas, as the tree shows them.
struct FormulaKind {
  int type;
  const char* title;
};
extern const FormulaKind kFormulaKinds[4];
