// The keyboard wizard: a small popup beside the calling window with an edit that starts with
// the typed character and a list of the matching securities, pages, commands and indicators
// (code, name, market or kind). The arrow and page keys move in the list, Enter or a double
// click sends the choice to the owner ("Compile Drag Data": a security's key or a command's
// digits with code 0x1000, a page's name with 4104, an indicator's formula with 4098),
// Esc or losing the focus closes it. One wizard at a time: a new one replaces the old.
#pragma once

#include <vector>

#include "core/base/ComponentRecords.h"
#include "platform/platform.h"
#include "quarn/kestrom/KeyWizardIndex.h"

class CKeyWizardWnd;

// The edit of the wizard: it hands the list keys, Enter and Esc to the wizard.
class CKeyWizardEdit : public CEdit {
 public:
  CKeyWizardWnd* m_pWizard = nullptr;

 protected:
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()
};

class CKeyWizardWnd : public CWnd {
 public:
  enum { IDC_WIZARD_EDIT = 1001, IDC_WIZARD_LIST = 1002 };
  // Posted by the edit and the list, whose own handlers must end before the wizard closes;
  // wParam 1 when Ctrl was held with the key or click that chose.
  enum : UINT { WM_WIZARD_CHOOSE = WM_APP + 0x60 };
  // The most rows the list shows: a wider choice needs more typing.
  static constexpr int kMaxRows = 200;

  // Opens the wizard for the index, beside the rectangle of the window info (or centred on
  // the screen without one), with the text typed so far. Null when it cannot be created.
  static CKeyWizardWnd* Open(CKeyWizardIndex& index, const KestromWindowInfo* pInfo, LPCSTR pszText);
  // The open wizard, or null.
  static CKeyWizardWnd* GetOpen();
  // Closes the open wizard, if any.
  static void CloseOpen();

  CString GetInput() const;
  int GetRowCount() const { return static_cast<int>(m_matches.size()); }
  // The row's texts: code (or shortcut), name and market (or "页面").
  CString GetRowText(int nRow, int nColumn) const;
  int GetCurrentRow() const;
  void MoveSelection(int nDelta);
  // Sends the current row (the first when none is selected) to the owner and closes; closes
  // without sending when the list is empty. bOverlay: chosen with Ctrl held.
  void Choose(BOOL bOverlay = FALSE);
  void Close();
  // Re-reads the edit and fills the list again.
  void Refill();
  HWND GetOwnerWindow() const { return m_hOwner; }

 protected:
  CKeyWizardWnd(const CKeyWizardIndex& index) : m_index(index) {}
  BOOL CreateAt(const KestromWindowInfo* pInfo, LPCSTR pszText);
  void PostNcDestroy() override;
  afx_msg void OnEditChange();
  afx_msg void OnListDblClk();
  afx_msg LRESULT OnChooseMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnListSelChange();
  afx_msg void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  const CKeyWizardIndex& m_index;
  CKeyWizardEdit m_edit;
  CListBox m_list;
  CFont m_font;
  HWND m_hOwner = nullptr;
  std::vector<CKeyWizardIndex::Match> m_matches;
  BOOL m_bClosing = FALSE;
};
