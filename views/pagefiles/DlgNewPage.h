// The page dialog: names a new page, saves a page under another name, opens or deletes a saved
// page, and edits a page's properties. It works on its own copy of a page record that the
// caller fills before and reads after an IDOK; only its delete button changes the page list.
#pragma once

#include <functional>

#include "controls/dialogs/QevBaseDialog.h"
#include "views/pagefiles/PageRecord.h"

enum PageDialogMode {
  PAGE_DIALOG_NEW = 0,         // a new page
  PAGE_DIALOG_SAVE = 1,        // the page under another name
  PAGE_DIALOG_OPEN = 2,        // open (or delete) a saved page
  PAGE_DIALOG_PROPERTIES = 3,  // rename a page, its options
};

class CQevDlgNewPage : public CQevBaseDialog {
  DECLARE_DYNAMIC(CQevDlgNewPage)
 public:
  explicit CQevDlgNewPage(CWnd* pParent = nullptr);
  // The record copied (null: a default record), the mode and the caption ("" keeps the
  // resource's caption).
  CQevDlgNewPage(const CPageRecord* pRecord, int nMode, LPCSTR pszCaption, CWnd* pParent = nullptr);


  CString m_strCaption;
  CComboBox m_cbName;
  CStatic m_icon;
  CString m_strOpeningName;
  CPageRecord m_record;
  int m_nMode = PAGE_DIALOG_NEW;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnNameEditChange();
  afx_msg void OnNameSelChange();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the fields of the chosen entry (a user page's shortcut and description).
  void ShowChosenPage();
  // The focus back to a control after a refused OK.
  void Refuse(LPCSTR pszText, UINT nType, int nFocusId);
  CBitmap m_bmpIcon;
};

// The pinyin initials of a page name (each Chinese character's first reading, other
// characters as typed, upper-cased), at most 16 characters.
CString MakePageShortcut(LPCSTR pszName);

