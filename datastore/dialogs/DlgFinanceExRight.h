// "财务/除权数据": a security's ex-rights entries, with adding, changing, deleting,
// switching entries on and off, and importing ex-rights (.PWR) and finance (.FIN) files.
// Mode 0 is the compact modeless window, 1 the modal dialog with a list of securities, 2
// the modeless window whose entry list fills it. Every change is announced to the active
// page frame so that charts recompute.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "core/tables/ExRightsData.h"
#include "core/securities/StockKey.h"

class CDlgFinanceExRight : public CQevBaseDialog {
 public:
  // ppOwner (modeless windows): the opener's pointer, cleared when the window goes.
  CDlgFinanceExRight(CWnd* pParent, int nMode, const StockKey* pKey, CDlgFinanceExRight** ppOwner = nullptr);

  BOOL OnInitDialog() override;
  // Creates the modeless window.
  BOOL CreateModeless() override;
  // Fills the dialog for a security.
  void ShowSecurity(const StockKey& key);
  const StockKey& GetSecurity() const { return m_Key; }

  afx_msg void OnAdd();
  afx_msg void OnChange();
  afx_msg void OnDelete();
  afx_msg void OnImportExRights();
  afx_msg void OnImportFinance();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // Typed keys open the keyboard wizard, whose choice comes back as a drag record.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnStockChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void FillSecurityList();
  void InsertRow(int nRow, ExRightEntry* pEntry);
  void SetRowTexts(int nRow, const ExRightEntry* pEntry);
  ExRightEntry* SelectedEntry(int* pRow);
  // An open-file dialog "引入数据" with a filter; empty when cancelled.
  CString AskImportFile(LPCSTR pszFilter);

  int m_nMode;
  StockKey m_Key{};
  CQevListCtrlBase m_Entries;
  CListCtrl m_Stocks;
};
