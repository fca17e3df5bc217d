// CDlgCalcProgress: the progress window of the long jobs (background jobs of the page frames,
// the connection start and downloads, block statistics, report analysis). A status line, a
// bar from 0 to 1, a log of every status line behind the details button, and a stop button
// whose effect the creator chooses with the stop mode. Made with new and the address of the
// creator's pointer, it deletes itself when its window goes and clears that pointer.
//
// ProgressSink: what a worker is given instead of the dialog; it may call from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/GradientProgress.h"

class ProgressSink {
 public:
  // A non-empty text goes to the status line and the log; reset puts the bar at 0, else a
  // total above 0 puts it at done / total. 1 while the window lives, 0 once it has gone (the
  // worker then stops).
  virtual int OnProgress(UINT nDone, UINT nTotal, BOOL bReset, LPCSTR pszText) = 0;
  virtual int OnProgressNote(LPCSTR) { return 1; }
  virtual void OnProgressDetail(LPCSTR) {}

 protected:
  ~ProgressSink() = default;
};

// The block statistics job's running flag: set while the job runs, cleared to stop it.
volatile INT32& BlockStatisticsRunningFlag();

class CDlgCalcProgress : public CQevBaseDialog, public ProgressSink {
 public:
  // Stop modes: what the stop button does.
  enum {
    STOP_CALC_WORKER = 3,  // stop the formula worker, close
    STOP_ASK_BLOCK_JOB = 4,  // ask while the block statistics job runs, close
    STOP_CLOSE = 5,
    STOP_ASK_CALC = 6,  // ask (unless quiet), stop the formula worker, close
    STOP_HIDE = 999,  // only hide
  };

  // Creates the modeless window at once (it is visible). With ppSelf the object deletes
  // itself when its window goes and clears *ppSelf. A window that only reports (bActivate
  // FALSE) shows without taking the activation and the keys from the window in use.
  CDlgCalcProgress(CDlgCalcProgress** ppSelf, CWnd* pParent = nullptr, signed char bShowDetails = 0,
                   BOOL bActivate = TRUE);
  ~CDlgCalcProgress() override;
  // Made on the heap into *ppSelf; null (and *ppSelf cleared) when the window cannot be made.
  static CDlgCalcProgress* Open(CDlgCalcProgress** ppSelf, CWnd* pParent = nullptr, signed char bShowDetails = 0,
                                BOOL bActivate = TRUE);

  // 0 (nothing done) when the bar has no window.
  int SetProgress(float fFraction);
  void SetStopEnabled(BOOL bEnabled);
  // The status line shows the text, and the log gets it as a line and scrolls to it.
  void SetStatusText(LPCSTR pszText);

  int OnProgress(UINT nDone, UINT nTotal, BOOL bReset, LPCSTR pszText) override;

  float GetProgress() const { return m_progress.GetSafeHwnd() ? m_progress.GetFraction() : 0.0f; }
  // The log's lines, oldest first.
  CStringArray& Lines();
  BOOL IsDetailsOpen();

  CStatic m_status;
  int m_nPurpose = 1;  // the stop mode
  CGradientProgress m_progress;
  int m_bQuietStop = 0;  // mode 6 does not ask; set by a creator that closes the window itself
  int m_bShowDetails;
  int m_bStopEnabled = 1;
  std::atomic<int> m_bDestroyed{0};
  BOOL m_bWaitForReport = FALSE;  // the connection start waits for report data (0x0201)

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  void PostNcDestroy() override;
  afx_msg void OnDetails();
  afx_msg LRESULT OnWorkerProgress(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyProgress(BOOL bReset, BOOL bFraction, float fFraction, LPCSTR pszText);
  DWORD m_dwUiThread;
  BOOL m_bActivate;
  std::mutex m_pendingLock;
  struct Pending {
    BOOL bReset;
    BOOL bFraction;
    float fFraction;
    CString text;
  };
  std::vector<Pending> m_pending;
  CStringArray m_lines;
};
