// The basic (294 "基本参数设置") and the advanced (10102 "高级参数设置") parameter pages of the
// system settings sheet. Their controls are bound to the public data's value options by id:
// the page copies the options into the controls when it opens, and on OK checks the numeric
// edits, copies the controls back, stores every option in the current colour template and
// makes the page frames and the main frame apply them. The basic page also runs alone as a
// modal dialog with one option to focus.
#pragma once

#include "controls/dialogs/KPPropertyPageBase.h"
#include "platform/afx/controls/HotKeyCtrl.h"

class OptionItem;

class CBasicParamPage : public CKPPropertyPageBase {
 public:
  enum ControlKind { KIND_NONE, KIND_EDIT, KIND_LIST, KIND_CHECK, KIND_HOTKEY };

  explicit CBasicParamPage(CWnd* pOwner = nullptr);
  CBasicParamPage(UINT nIDTemplate, CWnd* pOwner);

  // The kind of control an option key names.
  static ControlKind KindOf(DWORD nControlId);
  // Whether the basic page shows a control for the option key, so that the option can be
  // edited with the page run alone.
  static BOOL ShowsAlone(DWORD nControlId);

  // Runs the page alone as a modal dialog with its own OK and Cancel.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnApply() override;
  void OnOK() override;
  void OnCancel() override;

  // Copies the value options into the page's controls, last created first.
  void LoadControls();
  // Checks the numeric edits; the first one out of its range is reported (message, the edit
  // focused with its text selected) and FALSE comes back, with nothing changed.
  BOOL ValidateEdits();
  // Copies the controls into their options and stores them in the current colour template.
  void SaveControls();

  OptionItem* m_pFocusItem = nullptr;  // its control gets the focus when the page opens
  BOOL m_bVisited = FALSE;             // shown in its sheet: OK stores it
  BOOL m_bAlone = FALSE;               // running alone (DoModal), not in a sheet

 protected:
  afx_msg void OnReload();
  DECLARE_MESSAGE_MAP()

 private:
  HWND Control(DWORD nId) const;
  BOOL IsInSheet() const;
  // The value text of a control, by its kind.
  CString ControlText(DWORD nId) const;
  void SetControlText(DWORD nId, const CString& strText);
};
