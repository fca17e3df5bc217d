// CUpdatePanHouData "修改服务器数据": an operator corrects one after-close K-line record of a
// security on the data server. The download dialog that opens it sends the record; the dialog
// only builds it from the typed values. Beside it, two ini helpers of the navigation bar.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"
#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"

// What the dialog asks of the window that opened it.
class IServerDataModifier {
 public:
  // Asks the user and sends `nCount` records of the kind (109 one-minute, 110 five-minute,
  // 111 day) for the security; 1 when sent.
  virtual int ModifyServerData(int nKind, const StockKey& key, const KLineRecord* pRecords, int nCount) = 0;
  // Offers a key typed into the dialog to the keyboard wizard; TRUE when it took it.
  virtual BOOL OfferKeyToWizard(CWnd* pDialog, const MSG* pMsg) = 0;

 protected:
  ~IServerDataModifier() = default;
};

class CUpdatePanHouData : public CQevBaseDialog {
  DECLARE_DYNAMIC(CUpdatePanHouData)
 public:
  // Creates and shows the window, modeless, over `pCreator`, which keeps `*ppSelf` valid while
  // the dialog lives; the dialog clears it when it goes.
  CUpdatePanHouData(CWnd* pCreator, IServerDataModifier* pModifier, CUpdatePanHouData** ppSelf, int nKind);

  // The record of the typed values with the security's price unit; FALSE, with the offending
  // edit focused, when a value is no number or the date no day.
  BOOL BuildRecord(int nPriceUnit, KLineRecord& record, int* pBadEdit);

  CQevEdit m_editCode;
  IServerDataModifier* m_pModifier = nullptr;
  CUpdatePanHouData** m_ppSelf = nullptr;
  int m_nKind = 0;
  StockRecord m_stock;
  CQevEdit m_editDate, m_editOpen, m_editHigh, m_editLow, m_editClose, m_editVolume, m_editAmount;

  afx_msg void OnModifyServer();
  afx_msg void OnClear();
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()
};

// The names of the file's sections in file order, appended; their count (0 for an empty or
// missing file).
int ReadIniSectionNames(LPCSTR pszFile, CStringArray& names);
// The keys of the section in file order, and their values (at most 1023 characters) when
// `pValues` is given, appended; the key count.
int ReadIniSectionEntries(LPCSTR pszFile, LPCSTR pszSection, CStringArray& keys, CStringArray* pValues);
