// The info composer (template 10196, "资讯录入"): a user with info rights writes an item for
// the provider's info service (title, column, star grade, author, HTML body, up to four
// attachments), submits it for audit, and keeps the items already submitted: their list with
// audit, return and validity states, refreshed every 30 seconds; a selected item loads back
// into the form and can be voided. A modeless dialog; "退出" hides it.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "htmleditor/HyperToolBar.h"
#include "info/service/InfoSendEditor.h"
#include "info/service/InfoSendRecords.h"
#include "info/service/InfoServiceRequests.h"
#include "info/service/InfoTextMaps.h"
#include "platform/platform.h"

class CInfoSend : public CQevBaseDialog {
  DECLARE_DYNAMIC(CInfoSend)
 public:
  static constexpr UINT_PTR kRefreshMs = 30000;

  // Makes the window only for a user with info rights, and registers it for every answer
  // (bCreate FALSE: later, by Open). Once its window is made the dialog deletes itself when the
  // window goes; without a window it stays its creator's to delete.
  CInfoSend(CWnd* pParent, CWnd* pOwner, BOOL bCreate = TRUE);
  ~CInfoSend() override;
  BOOL Open();

  // The form and its flows, as the buttons and the timer run them.
  void AddAttachment();
  // Steps after the file is chosen: TRUE when the file became an attachment.
  BOOL AddAttachmentFile(LPCSTR pszPath);
  void RemoveSelectedAttachments();
  void RemoveAllAttachments();
  void SubmitInfo();
  void VoidInfo();
  void RequestTitleList();
  void SortInfoIndexListData(int nColumn, int nDirection);
  void OnTitleHeaderClick(int nColumn);
  void LoadItem(InfoIndexEntry* pEntry);
  int OpenOrFetchAttachment(int nIndex);
  void FetchAllAttachments();
  void SaveTitleHistory();
  void ToggleEditorToolBar();
  // The three texts that fill the column, department and rank lists.
  void RequestBusinessTexts();

  // What the tests and the page frame read.
  INT32 GetRequesterKey() const { return m_lKey; }
  const std::vector<InfoIndexEntry*>& GetEntries() const { return m_Entries; }
  const CPtrArray& GetAttachments() const { return m_Attachments; }
  int GetUsedBytes() const { return m_nUsedBytes; }
  const CStringArray& GetTitleHistory() const { return m_History; }
  CInfoSendEditor* GetEditor() { return m_pEditor.get(); }
  const InfoTagRecord& GetTag(int nKind) const { return nKind == 2 ? m_Tag2 : m_Tag1; }
  UINT_PTR GetTimerId() const { return m_nTimer; }
  const InfoTextMap& GetGroupMap() const { return m_GroupMap; }
  const InfoTextMap& GetDepartmentMap() const { return m_DepartmentMap; }
  const InfoTextMap& GetRankMap() const { return m_RankMap; }
  CHyperToolBar* GetToolBar() { return &m_ToolBar; }
  CString GetReturnLineText() const { return m_strReturnLine; }
  COLORREF GetReturnLineColour() const { return m_crReturnLine; }
  // The process-wide count of tool-bar toggles (tests start it again).
  static int& ToolBarToggleCount();

  CQevListCtrlBase m_listAttachments;
  CQevListCtrlBase m_listTitles;
  CComboBox m_comboTitle;
  CComboBox m_comboColumn;
  CComboBox m_comboGrade;
  CComboBox m_comboRole;
  CComboBox m_comboDepartment;
  CEdit m_editAuthor;
  CEdit m_editNotice;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // A message to the user; the tests answer it without a box.
  virtual int ShowNotice(LPCSTR pszText, UINT nType);
  // The file-open dialog of "添加附件"; empty when cancelled.
  virtual CString PickAttachmentFile();
  // The editor made in place of the placeholder; null when it cannot be made.
  virtual CInfoSendEditor* CreateEditor();
  // Sends one request record through the active page frame.
  virtual void SendRecord(const std::vector<BYTE>& record, DWORD dwFlags);
  virtual BOOL IsConnected();
  // The moment the ids and the date of a submission are taken from.
  virtual time_t Now();

  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListDataSelMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClear();
  afx_msg void OnExport();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnRemoveAll();
  afx_msg void OnReview();
  afx_msg void OnRefresh();
  afx_msg void OnVoid();
  afx_msg void OnAutoRefresh();
  afx_msg void OnTitleKillFocus();
  afx_msg void OnTitleColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTitleCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void StartAutoRefresh();
  void StopAutoRefresh();
  void FreeEntries();
  void RenumberAttachmentRows();
  void ClearForm();
  void SetAuthorControls();
  void LoadTitleHistory();
  void WriteTitleHistory();
  void LayoutEditor(BOOL bWithToolBar);
  void OnTitleAnswer(const BYTE* pData, int nLength);
  void OnBodyAnswer(const BYTE* pData, int nLength);
  void OnAttachmentAnswer(const BYTE* pData, int nLength);
  void OnTextAnswer(const BYTE* pData, int nLength);
  void WriteColumnSettings();
  void UpdateReturnLine();
  // The entry of the list that a row's data names; null for anything else.
  InfoIndexEntry* FindEntry(const void* pEntry) const;
  InfoIndexEntry* FindEntryOfRecord(const BYTE* pRecord) const;

  INT32 m_lKey = 0;
  CWnd* m_pOwner = nullptr;
  CStringArray m_History;
  InfoTextMap m_LinkMap, m_GroupMap, m_ItemMap;  // from the service detail
  InfoTextMap m_DepartmentMap;
  InfoTextMap m_RankMap;
  InfoTextGrid m_RankIndexTable, m_RankFeeTable;
  InfoTextMap m_GradeMap;
  INT32 m_lPublisherKey = 0;
  INT32 m_lDepartment = 0;
  DWORD m_dwKindBits = 0;
  int m_nColumn = -1;
  std::vector<InfoIndexEntry*> m_Entries;
  const BYTE* m_pCurrentRecord = nullptr;
  CPtrArray m_Attachments;
  int m_nUsedBytes = 0;
  InfoIndexEntry* m_pSelected = nullptr;
  BOOL m_bFetchAll = FALSE;
  int m_nFetchPosition = 0;
  InfoTagRecord m_Tag1{}, m_Tag2{};
  UINT_PTR m_nTimer = UINT_PTR(-1);
  BYTE m_SortDirections[5] = {};
  // The editor's placeholder, kept by the editor and its tool bar for the dialog's life: a
  // window of its own, not the passing one GetDlgItem lends until the next idle time.
  CWnd m_wndEditorPlace;
  std::unique_ptr<CInfoSendEditor> m_pEditor;
  CHyperToolBar m_ToolBar;
  CRect m_rcEditorArea;
  CString m_strReturnLine;
  COLORREF m_crReturnLine = 0xFF7F3F;
  CBrush m_brWhite;
  BOOL m_bInitialised = FALSE;
  BOOL m_bNoticeRed = FALSE;
  BOOL m_bOwnedByWindow = FALSE;  // a dialog made by Open deletes itself with its window
  CString m_strTitle;
};

// Opens a new composer (every call makes another one); a user without info rights is told so
// and gets none.
CInfoSend* ShowInfoSendDialog(CWnd* pParent);
