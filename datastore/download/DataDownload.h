// The download dialog: opens its own connection to the quote server, shows the markets the
// server can deliver as a checkable tree, sends one download request for the checked
// markets and securities, and writes every answered security's K-lines into the store.
// Each dialog runs in its own thread (DataDownloadThread.h); several may be open at once.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "core/connections/CommDataManager.h"
#include "core/securities/StockKey.h"
#include "datastore/download/DownloadServerRecord.h"
#include "datastore/download/UpdatePanHouData.h"
#include "controls/lists/CheckTreeCtrl.h"


class CDataDownload : public CQevBaseDialog, public IServerDataModifier {
 public:
  explicit CDataDownload(CWnd* pParent = nullptr);
  ~CDataDownload() override;

  // Creates the window from its template and shows it animated.
  BOOL CreateModeless() override;
  BOOL OnInitDialog() override;

  // Sets the tree, the type list, "全部补充" and the dates on or off.
  void EnableControls(BOOL bOn);
  // An answer of the dialog's connection, complete and inflated.
  void OnAnswer(const BYTE* pData, int nLength);

  // Without a connection a hint in the status line and 0; otherwise the user confirms, and the
  // records go to the server as a modify request of the kind (109, 110, 111): 1 when sent.
  int ModifyServerData(int nKind, const StockKey& key, const KLineRecord* pRecords, int nCount) override;
  BOOL OfferKeyToWizard(CWnd* pDialog, const MSG* pMsg) override;
  // The server data dialog of the modify kinds, null while none is open.
  CUpdatePanHouData* GetModifyDialog() const { return m_pModifyDialog; }

  CCommDataManager& GetManager() { return m_Manager; }
  // The number of open download dialogs.
  static int GetOpenCount();
  // The program-wide "close the program when all are done" flag.
  static BOOL& CloseMainWhenDone();

 protected:
  void OnCancel() override;
  void OnPostNcDestroyHook() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnStart();
  afx_msg void OnTypeChange();
  afx_msg void OnAllClicked();
  afx_msg void OnCloseMainClicked();
  afx_msg void OnCommSettings();
  afx_msg void OnReconnect();
  afx_msg void OnAddSecurityButton();
  afx_msg void OnNewDownload();
  afx_msg void OnHideMain();
  afx_msg LRESULT OnCommNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddSecurity(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ConnectServer();
  // Whether a notice is of the connection that downloads (the one ConnectServer points).
  bool IsDownloadConnection(const CommNotify* pNotify);
  void SetCaptionFromServer();
  void ClearTree();
  void SendMarketListRequest();
  void StopRequest();
  int SelectedItemValue();
  void SaveKLines(const BYTE* pData, int nLength, BOOL bMerge);
  void SetStatus(LPCSTR pszText);
  void SetCounter(LPCSTR pszText);

  CCommDataManager m_Manager;
  DownloadServerRecord m_Server{};
  CCheckTreeCtrl m_Tree;
  CComboBox m_TypeList;
  CDateTimeCtrl m_From;
  CDateTimeCtrl m_To;
  CProgressCtrl m_Progress;
  HTREEITEM m_hRoot = nullptr;
  std::vector<StockKey*> m_Keys;  // owned by the tree items
  WORD m_wOperation = 0;
  INT32 m_nPeriod = 0;
  DWORD m_dwStart = 0;
  DWORD m_dwEnd = 0;
  INT32 m_nPassword = 0;
  INT32 m_nAnswers = 0;
  INT32 m_nSecurities = 0;
  INT32 m_bNoTodaySupplement = 1;
  BOOL m_bCounted = TRUE;  // counted in the open dialogs until the close
  CUpdatePanHouData* m_pModifyDialog = nullptr;
};
