// Outside programs the user starts from the tools menu: their entries in the program profile
// (section "外部程序", mirrored under "外部委托设置" for the trading commands), the menu they
// fill, and the settings page "外部程序" that keeps them.
#pragma once

#include "controls/dialogs/KPPropertyPageBase.h"

// One outside program. "无" stands for an empty field, so that no stored field is empty.
struct ProgramEntry {
  DWORD flags = 0x30;  // 0x30: not an interface library; 0x2: left out of the menu
  CString title;
  CString command;
  CString parameters;
  CString identifier;
  CString folder;

  ProgramEntry();
  // Fills the empty fields with their stand-ins and derives the start folder from the
  // command line.
  void Normalize();
  BOOL IsValid() const;
  BOOL IsDll() const;
  // The profile values of the two sections.
  CString FormatProgramValue() const;
  CString FormatTradingValue() const;
};

// The entry under a key of "外部程序" into pEntry (when given); its title, empty when the key
// holds no entry.
CString GetExternalProgramEntry(LPCSTR pszKey, ProgramEntry* pEntry);
// Command 28902 + n is the section's n-th entry, in file order; other ids give an empty title.
CString GetExternalProgramEntryById(UINT nID, ProgramEntry* pEntry);
// Appends one item per program of commands 28902-28911 that is not hidden; the items added.
int FillExternalProgramMenu(CMenu* pMenu);

class CDlgAddExpPro : public CKPPropertyPageBase {
  DECLARE_DYNAMIC(CDlgAddExpPro)
 public:
  explicit CDlgAddExpPro(CWnd* pOwner = nullptr);
  ~CDlgAddExpPro() override;

  // The most programs the page keeps.
  static constexpr int kMaxEntries = 11;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Refuses (message, the sheet stays) titles that repeat or fields holding ";".
  BOOL OnApply() override;
  void OnOK() override;

  // Rewrites both profile sections from the list; entries without a title and command line
  // are left out.
  void SaveEntries();
  int GetEntryCount() const { return m_pList ? m_pList->GetCount() : 0; }
  ProgramEntry* GetEntry(int nIndex) const;

  CString m_strTitle;
  CString m_strCommand;
  CString m_strParameters;
  CString m_strFolder;
  int m_nFlag = 0;
  CString m_strIdentifier;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // The file chosen in the open-file dialog; FALSE when the user cancelled.
  virtual BOOL ChooseProgramFile(CString& strPath);
  // The problem that keeps the list from being saved; empty when there is none.
  CString CheckEntries() const;

  afx_msg void OnSelchangeList();
  afx_msg void ApplyEdits();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnBrowse();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void MoveEntry(int nStep);
  void StoreControlsToEntry(ProgramEntry* pEntry) const;
  void FreeEntries();
  void FocusTitle();

  CListBox m_list;
  CListBox* m_pList = nullptr;
  BOOL m_bActivated = FALSE;
  BOOL m_bApplying = FALSE;  // set while the edits are rewritten from the members
};
