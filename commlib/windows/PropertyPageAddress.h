// One page of the communication settings sheet per connection kind: the servers of that kind
// from Communication.ini, added, changed and deleted through the server-address dialog, the
// kind's default (current) server and the marker of the main login kind.
#pragma once

#include <map>

#include "controls/dialogs/QevPropertyPage.h"

struct ServerRecord;

class CPropertyPageAddress : public CQevPropertyPage {
  DECLARE_DYNAMIC(CPropertyPageAddress)
 public:
  // Option 0x20 hides the addresses (one name column, no add, modify or delete).
  CPropertyPageAddress(UINT nIDTemplate, DWORD dwOptions);
  ~CPropertyPageAddress() override;

  BOOL OnInitDialog() override;
  int ConnectionIdOfPage() const;
  BOOL IsTradingPage() const { return ConnectionIdOfPage() == 7; }

  // Writes the kind's current-server text (kinds 1-6) and then the site block.
  static void SetCurrentServerText(int nKind, LPCSTR lpszName);
  static CString GetCurrentServerText(int nKind);
  int FillServerRow(const ServerRecord& record, int nRow, BOOL bInsert);
  void SetDefaultServer();
  void UpdateAddressButtons();

  CListCtrl m_serverList;
  CImageList m_rowImages;
  UINT m_nTemplateId;
  BOOL m_bShowAddresses;

  // The open address pages of the running settings sheet, by connection id.
  static std::map<int, CPropertyPageAddress*>& AddressPageMap();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSetDefault();
  afx_msg void OnAdd();
  afx_msg void OnModify();
  afx_msg void OnDelete();
  afx_msg void OnMainLogin();
  afx_msg void OnRandomSite();
  afx_msg void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListChange(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL IsDefaultRow(int nRow) const;
  void MarkRow(int nRow);
  void SetMainLoginMarker(BOOL bChecked);
  void UncheckOtherMainLoginBoxes();
  void FillRecordFromDialog(ServerRecord& record, const class CDlgServerAddress& dlg) const;
};
