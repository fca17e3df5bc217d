// The list of stored proxies ("代理<digit>-<name>" sections of Communication.ini): add, change,
// delete, and choose the default one, which is copied into the site block.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

struct ProxyEntry;

class MEKDlgProxyList : public CQevBaseDialog {
  DECLARE_DYNAMIC(MEKDlgProxyList)
 public:
  explicit MEKDlgProxyList(CWnd* pParent = nullptr);
  ~MEKDlgProxyList() override;

  CListCtrl m_proxyList;
  CImageList m_rowImages;

  void SetDefaultProxy();
  void UpdateButtons();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSetDefault();
  afx_msg void OnAdd();
  afx_msg void OnModify();
  afx_msg void OnDelete();
  afx_msg void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListChange(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  int FillRow(LPCSTR section, const ProxyEntry& entry, int nRow, BOOL bInsert);
  BOOL IsDefaultRow(int nRow) const;
  void MarkRow(int nRow);
};
