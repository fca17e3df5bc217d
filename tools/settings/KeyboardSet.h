// The settings page "自定义键盘": the shortcut key table of the chart pages with its named
// templates in the "Keyboard" folder, and the dialog "定义键盘" that edits one entry.
#pragma once

#include "chartlib/views/ShortcutKey.h"
#include "controls/dialogs/KPPropertyPageBase.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"

class CKeySet : public CQevBaseDialog {
  DECLARE_DYNAMIC(CKeySet)
 public:
  explicit CKeySet(CWnd* pParent = nullptr);
  ~CKeySet() override;

  CString m_strEntryName;
  CQevEdit m_editHotKey;
  CQevEdit m_editWizard;
  CString m_strHotKey;
  CString m_strWizard;
  ShortcutAction* m_pEntry = nullptr;

  BOOL OnInitDialog() override;
  // A key pressed with Ctrl or Shift held, in the hot-key edit, becomes its text there.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

// The text a key message gives the hot-key edit: the held modifiers and the key's name; empty
// when neither Ctrl nor Shift is held or the key has no name.
CString CaptureHotKeyText(WORD wKey, BOOL bCtrl, BOOL bShift, BOOL bAlt);

class CKeyboardSet : public CKPPropertyPageBase {
  DECLARE_DYNAMIC(CKeyboardSet)
 public:
  explicit CKeyboardSet(CWnd* pOwner = nullptr);
  ~CKeyboardSet() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  // Edits may already run in the program: the chosen template is read back.
  void OnCancel() override;

  CComboBox m_comboTemplates;
  CImageList m_imageList;
  CListCtrl m_listKeys;

  // Writes the key table to the named template and makes it the style's choice; FALSE when
  // no name was given.
  BOOL Save(BOOL bAskName);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // The name asked for a new template; empty when the user gave none.
  virtual CString AskTemplateName();
  // Runs the key dialog for the entry; IDOK when it was changed.
  virtual INT_PTR EditEntry(CKeySet& dialog);
  void FillList();

  afx_msg void OnSelchangeTemplate();
  afx_msg void OnSaveTemplate();
  afx_msg void OnSaveAs();
  afx_msg void OnDeleteTemplate();
  afx_msg void OnEditKey();
  afx_msg void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  // The table as it was when the page opened, for a Cancel without a chosen template.
  std::string m_strSnapshot;
};
