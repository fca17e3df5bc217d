// Research reports over HTTP: a small modeless dialog that fetches, for a list of securities,
// the titles of research reports (or company announcements) from the provider's report web
// service, turns the comma-separated answer into a page with the templates of Style_HTML.dat,
// saves it in the settings folder and has the active page frame open it. The fetch runs on a
// worker thread that shares a job (state word, texts) with the dialog; the dialog may go
// while the worker runs, which then finishes on its own.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/platform.h"

struct StockRecord;

// The states of a fetch.
enum { REPORT_IDLE = 0, REPORT_STARTING = 1, REPORT_RUNNING = 2, REPORT_STOP = 3, REPORT_CLOSE = 4 };

// What one fetch needs, read on the UI thread before the worker starts.
struct ReportFetchSettings {
  int m_nKind = 1;
  CString m_strTitle;
  CString m_strListUrl;    // with [CODES] and [TOPCOUNT]
  CString m_strReportUrl;  // with [WJ]
  CString m_strAttachUrl;  // with [WZWJ] and [LX]; empty for kinds 1 and 3
  CString m_strHost;
  CString m_strTopCount;
  CString m_strCopyFile;   // a raw copy of each list answer, or empty
  CString m_strOutputPath;
  int m_nLimit = 0;        // securities at most; 0 no limit
};
// The kind's settings from ZindleStar.ini ("SETURL") and the info user record.
ReportFetchSettings ReadReportFetchSettings(int nKind);

// The table rows of a list answer: the heading row, then a row per report. `pStatus` learns
// the progress texts; `pStopped` answers whether to stop (an empty result). `nRowCounter` ends
// as the number of rows + 1. Empty when the answer holds no table.
CString BuildReportRows(const CString& strAnswer, const CString& strReportUrl, const CString& strAttachUrl, int nKind,
                        int& nRowCounter, const std::function<void(const CString&)>& pStatus = nullptr,
                        const std::function<bool()>& pStopped = nullptr);

// The worker's and the dialog's shared part.
struct ReportFetchJob {
  std::atomic<int> m_nState{REPORT_IDLE};
  std::mutex m_lock;           // guards everything below
  HWND m_hDialog = nullptr;    // cleared when the dialog goes
  CString m_strStatus;
  CString m_strPage;
  int m_nRowCounter = 0;
  BOOL m_bZip = FALSE;
  ReportFetchSettings m_Settings;
  CString m_strCodes;
  BOOL m_bHidden = FALSE;      // the dialog was hidden when the fetch started
};

// The page of a fetch (the worker's part, also run by tests); empty on failure, the status
// text saying why.
CString FetchResearchReports(ReportFetchJob& job);

class CMekStockYjbg : public CQevBaseDialog {
 public:
  explicit CMekStockYjbg(CWnd* pParent);
  ~CMekStockYjbg() override;

  // The securities' codes (each followed by ","), at most the kind's limit; a non-empty list
  // starts the fetch, an empty one says so and closes the dialog.
  void SetReportStocks(const CArray<StockRecord*, StockRecord*>* pStocks);
  // The codes text as given (tests and the keyboard).
  void SetReportCodes(const CString& strCodes) { m_strCodes = strCodes; }
  void StartFetch();

  int m_nKind = 1;
  CString GetCodes() const { return m_strCodes; }
  CString GetOutputPath() const { return m_strOutputPath; }
  int GetState() const { return m_pJob->m_nState; }
  void SetState(int nState) { m_pJob->m_nState = nState; }
  int GetRowCounter() const { return m_nRowCounter; }
  CString GetStatusText();
  std::shared_ptr<ReportFetchJob> GetJob() const { return m_pJob; }

  static int s_nRegistered;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg LRESULT OnFetchDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnJobStatus(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CString m_strCodes;
  CString m_strAnswer;
  CString m_strOutputPath;
  int m_nRowCounter = 0;
  std::shared_ptr<ReportFetchJob> m_pJob;
};

// The registry of report dialogs, newest first: with ten or more, all are closed first; with
// bCreate a new one is made at the front (the others set idle). Result: the front dialog.
CMekStockYjbg* GetResearchReportDialog(CWnd* pParent, BOOL bCreate);
// The page frame's research-report search over the securities.
CMekStockYjbg* ShowResearchReportSearch(const CArray<StockRecord*, StockRecord*>* pStocks);
// The security a page frame hands to the research-report search window it opens; taking it
// clears it.
void SetPendingReportStock(StockRecord* pStock);
StockRecord* TakePendingReportStock();
// The registered dialogs (tests).
int GetResearchReportDialogCount();
