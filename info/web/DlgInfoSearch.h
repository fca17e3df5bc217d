// The info search ("资讯检索"): finds info items in the info lists stored under InfoData by a
// date range, by keywords in their titles or by their publisher. A worker thread writes the
// hits to a favourites file under InfoData\Search\, which then joins the info tree and the
// info menus under "我的检索" and shows in the info browser. Nothing is asked of the servers.
#pragma once

#include <atomic>

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/platform.h"

// The search states: one search at a time in the process.
enum { SEARCH_IDLE = 0, SEARCH_STARTING = 1, SEARCH_RUNNING = 2, SEARCH_STOP = 3, SEARCH_STOP_CLOSE = 4 };
std::atomic<int>& InfoSearchState();

class CDlgInfoSearch : public CQevBaseDialog {
 public:
  // With the owner's pointer the dialog is made modeless at once; otherwise run it with DoModal.
  CDlgInfoSearch(CWnd* pParent, CDlgInfoSearch** ppOwner = nullptr);
  ~CDlgInfoSearch() override;

  // The radio 10284, 10285 or 10286: stores the mode and enables its controls.
  void SetMode(int nMode);
  int GetMode() const { return m_nMode; }
  // The start button: checks the input and starts the worker (or asks whether to stop).
  void StartSearch();
  CString GetResultPath() const { return m_strResultPath; }
  CString GetStatusText();
  const CStringArray& GetKeywords() const { return m_Keywords; }

  // The result file of keywords (joined by "+") or of a date range, made a valid file name.
  static CString MakeResultPath(const CStringArray& keywords, INT32 lFrom, INT32 lTo);
  // The names the combos offer: the Search folder's files without date searches.
  static void ListEarlierResults(CStringArray& names);
  // The worker's search over both source files (also run by tests); TRUE when not stopped.
  static void SearchAllSources(const CStringArray& keywords, INT32 lFrom, INT32 lTo, int nMatch,
                               const CString& strResultPath, HWND hStatus);

  static CDlgInfoSearch* s_pWindow;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override { StartSearch(); }
  void OnCancel() override;
  void PostNcDestroy() override;
  void FillCombos();
  afx_msg void OnModeDate() { SetMode(10284); }
  afx_msg void OnModeTitle() { SetMode(10285); }
  afx_msg void OnModeAuthor() { SetMode(10286); }
  afx_msg LRESULT OnSearchDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CDlgInfoSearch** m_ppOwner;
  int m_nMode = 10285;
  CDateTimeCtrl m_FromPicker;
  CDateTimeCtrl m_ToPicker;
  CComboBox m_KeywordBox;
  CComboBox m_AuthorBox;
  CStringArray m_Keywords;
  INT32 m_lFrom = 0;
  INT32 m_lTo = 0;
  CStatic m_Status;
  CString m_strResultPath;
};

// The hits of a favourites file in the info browser of the active page frame, titled; nothing
// when the file holds none.
BOOL ShowSearchResults(LPCSTR pszTitle, LPCSTR pszPath);
