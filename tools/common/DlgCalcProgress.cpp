/*
 * Runs the progress window of a long job and carries a worker's updates over to the thread that
 * made the window. OnProgress applies an update at once on that thread; from another thread it
 * queues the update and posts a message, and OnWorkerProgress then applies the whole queue. Both
 * ways end in ApplyProgress, which feeds the status line, the log and the bar. The log control
 * itself is the store of past lines, and the window's height alone tells whether the details are
 * open. OnCancel decides by m_nPurpose what stopping means, so the creator sets that before the
 * user can press the button.
 */
#include "tools/common/DlgCalcProgress.h"

#include "formula/batch/CalcWorker.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/res/CommonIds.h"

namespace {
// A worker's update waits in the dialog until the UI thread takes it.
constexpr UINT WM_WORKER_PROGRESS = WM_APP + 0x106;
volatile INT32 s_nBlockStatisticsRunning = 0;
}  // namespace

volatile INT32& BlockStatisticsRunningFlag() { return s_nBlockStatisticsRunning; }

BEGIN_MESSAGE_MAP(CDlgCalcProgress, CQevBaseDialog)
  ON_BN_CLICKED(IDC_PROGRESS_DETAILS, OnDetails)
  ON_MESSAGE(WM_WORKER_PROGRESS, OnWorkerProgress)
END_MESSAGE_MAP()

CDlgCalcProgress::CDlgCalcProgress(CDlgCalcProgress** ppSelf, CWnd* pParent, signed char bShowDetails, BOOL bActivate)
    : CQevBaseDialog(IDD_CALC_PROGRESS, pParent),
      m_bShowDetails(bShowDetails),
      m_dwUiThread(::GetCurrentThreadId()),
      m_bActivate(bActivate) {
  if (ppSelf) {
    // The owner's pointer is set before Create, so it already holds the dialog while OnInitDialog
    // runs.
    SetOwnerReference(ppSelf);
    *ppSelf = this;
  }
  Create(IDD_CALC_PROGRESS, pParent);
  // Shown without taking the activation, it is a box like any other from then on: a click
  // activates it and Escape closes it.
  if (!m_bActivate && GetSafeHwnd()) ModifyStyleEx(WS_EX_NOACTIVATE, 0);
}

CDlgCalcProgress* CDlgCalcProgress::Open(CDlgCalcProgress** ppSelf, CWnd* pParent, signed char bShowDetails,
                                         BOOL bActivate) {
  auto* pDialog = new CDlgCalcProgress(ppSelf, pParent, bShowDetails, bActivate);
  // The constructor cannot report a failed Create, so a missing window handle stands for it.
  if (pDialog->GetSafeHwnd()) return pDialog;
  delete pDialog;
  if (ppSelf) *ppSelf = nullptr;
  return nullptr;
}

CDlgCalcProgress::~CDlgCalcProgress() { BlockStatisticsRunningFlag() = 0; }

BOOL CDlgCalcProgress::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // Set before the window first shows: the showing then leaves the activation where it is.
  if (!m_bActivate) ModifyStyleEx(0, WS_EX_NOACTIVATE);
  m_status.SubclassDlgItem(IDC_PROGRESS_STATUS, this);
  m_progress.SubclassDlgItem(IDC_PROGRESS_BAR, this);
  CWnd* pDetails = GetDlgItem(IDC_PROGRESS_DETAILS);
  if (pDetails) pDetails->ShowWindow(m_bShowDetails ? SW_SHOW : SW_HIDE);
  SetDlgItemText(IDCANCEL, "\xB9\xD8\xB1\xD5");  // 关闭
  // The log lies below the visible part until the details are opened.
  if (pDetails) {
    CRect window, button;
    GetWindowRect(&window);
    pDetails->GetWindowRect(&button);
    // The height is measured from the window's top to 10 pixels below the button: with the top at
    // 100 and the button's bottom at 180 it becomes 90.
    SetWindowPos(nullptr, 0, 0, window.Width(), button.bottom + 10 - window.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  return TRUE;
}

void CDlgCalcProgress::OnDetails() {
  CWnd* pLog = GetDlgItem(IDC_PROGRESS_LOG);
  if (!pLog) return;
  CRect window, log;
  GetWindowRect(&window);
  pLog->GetWindowRect(&log);
  // Both rectangles are in screen coordinates, so their edges compare directly. With a log from
  // 200 to 400, a window ending at 195 grows to 405, and the next click brings it back to 195.
  const int nBottom = window.bottom < log.bottom ? log.bottom + 5 : log.top - 5;
  SetWindowPos(nullptr, 0, 0, window.Width(), nBottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CDlgCalcProgress::IsDetailsOpen() {
  CWnd* pLog = GetDlgItem(IDC_PROGRESS_LOG);
  if (!pLog) return FALSE;
  CRect window, log;
  GetWindowRect(&window);
  pLog->GetWindowRect(&log);
  // The same comparison as in OnDetails, so the two must change together.
  return window.bottom >= log.bottom;
}

int CDlgCalcProgress::SetProgress(float fFraction) {
  if (!::IsWindow(m_progress.GetSafeHwnd())) return 0;
  m_progress.SetPos(fFraction);
  return 1;
}

void CDlgCalcProgress::SetStopEnabled(BOOL bEnabled) {
  m_bStopEnabled = bEnabled;
  if (CWnd* pStop = GetSafeHwnd() ? GetDlgItem(IDCANCEL) : nullptr) pStop->ShowWindow(bEnabled ? SW_SHOW : SW_HIDE);
}

void CDlgCalcProgress::SetStatusText(LPCSTR pszText) {
  const CString text = pszText ? pszText : "";
  if (::IsWindow(m_status.GetSafeHwnd())) m_status.SetWindowText(text);
  const HWND hLog = GetSafeHwnd() ? ::GetDlgItem(m_hWnd, IDC_PROGRESS_LOG) : nullptr;
  if (!hLog) return;
  // An empty selection at the end of the text makes EM_REPLACESEL append instead of overwriting.
  const int nEnd = ::GetWindowTextLength(hLog);
  const CString line = text + "\r\n";
  ::SendMessage(hLog, EM_SETSEL, WPARAM(nEnd), LPARAM(nEnd));
  ::SendMessage(hLog, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(line)));
  ::SendMessage(hLog, EM_LINESCROLL, 0, ::SendMessage(hLog, EM_GETLINECOUNT, 0, 0));
}

CStringArray& CDlgCalcProgress::Lines() {
  // The array is rebuilt from the log control at each call, so a reference kept from an earlier
  // call shows the new content.
  m_lines.RemoveAll();
  CString log;
  if (CWnd* pLog = GetSafeHwnd() ? GetDlgItem(IDC_PROGRESS_LOG) : nullptr) pLog->GetWindowText(log);
  // Each step skips the two bytes of the line break. For "a\r\nb\r\n" the starts are 0 and 3, and
  // the next, 6, equals the length, so the last break adds no empty line.
  for (int nStart = 0; nStart < log.GetLength();) {
    int nEnd = log.Find("\r\n", nStart);
    if (nEnd < 0) nEnd = log.GetLength();
    m_lines.Add(log.Mid(nStart, nEnd - nStart));
    nStart = nEnd + 2;
  }
  return m_lines;
}

void CDlgCalcProgress::ApplyProgress(BOOL bReset, BOOL bFraction, float fFraction, LPCSTR pszText) {
  // An empty text adds no log line, so an update may move the bar alone. Reset wins over a
  // fraction.
  if (pszText && *pszText) SetStatusText(pszText);
  if (bReset)
    SetProgress(0.0f);
  else if (bFraction)
    SetProgress(fFraction);
}

int CDlgCalcProgress::OnProgress(UINT nDone, UINT nTotal, BOOL bReset, LPCSTR pszText) {
  if (m_bDestroyed) return 0;
  // A total of 0 leaves the bar where it is and also avoids the division by zero. Done 1 of 4
  // gives 0.25.
  const BOOL bFraction = nTotal > 0;
  const float fFraction = bFraction ? float(double(nDone) / double(nTotal)) : 0.0f;
  if (::GetCurrentThreadId() == m_dwUiThread) {
    ApplyProgress(bReset, bFraction, fFraction, pszText);
  } else {
    // Windows belong to the UI thread: the update waits here until it takes it.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    // The text is copied, as the worker may reuse its buffer before the UI thread reads it.
    m_pending.push_back({bReset, bFraction, fFraction, CString(pszText ? pszText : "")});
    // Only the update that finds the queue empty posts a message, since one message drains
    // everything queued until then. A fast worker thus cannot flood the message queue.
    if (m_pending.size() == 1) ::PostMessage(m_hWnd, WM_WORKER_PROGRESS, 0, 0);
  }
  return m_bDestroyed ? 0 : 1;
}

LRESULT CDlgCalcProgress::OnWorkerProgress(WPARAM, LPARAM) {
  std::vector<Pending> pending;
  {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    // Swapping under the lock and applying outside it keeps workers from waiting while the
    // controls redraw. The updates keep the order in which they were queued.
    pending.swap(m_pending);
  }
  for (const Pending& update : pending) ApplyProgress(update.bReset, update.bFraction, update.fFraction, update.text);
  return 0;
}

void CDlgCalcProgress::OnCancel() {
  // Escape arrives here as well, so hiding the button alone would not be enough to prevent a stop.
  if (!m_bStopEnabled) return;
  switch (m_nPurpose) {
    case STOP_CALC_WORKER:
      StopJobWorker();
      break;
    case STOP_ASK_BLOCK_JOB:
      if (BlockStatisticsRunningFlag()) {
        // No is the default button, so a stray Enter keeps the job running. Any answer but Yes
        // leaves both the window and the flag as they are.
        if (CommonMessageBox(AfxGetMainWnd(), "\xB5\xB1\xC7\xB0\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xA3\xAC\xCA\xC7\xB7\xF1\xD6\xD5\xD6\xB9\xA3\xBF", "\xCC\xE1\xCA\xBE\xA3\xBA",  // 当前正在处理，是否终止？, 提示：
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
          return;
        BlockStatisticsRunningFlag() = 0;
      }
      break;
    case STOP_ASK_CALC:
      // A quiet stop skips the question but still stops the worker.
      if (!m_bQuietStop &&
          CommonMessageBox(this, "\xD5\xE2\xBD\xAB\xB5\xBC\xD6\xC2\xBC\xC6\xCB\xE3\xBD\xE1\xB9\xFB\xB2\xBB\xCD\xEA\xD5\xFB\xC9\xF5\xD6\xC1\xB4\xED\xCE\xF3!\n\xC8\xB7\xCA\xB5\xD2\xAA\xCD\xA3\xD6\xB9\xC2\xF0?", "\xCC\xE1\xCA\xBE", MB_YESNO | MB_ICONWARNING) != IDYES)  // 这将导致计算结果不完整甚至错误!\n确实要停止吗?, 提示
        return;
      StopJobWorker();
      break;
    case STOP_HIDE:
      AnimateShowWindow(SW_HIDE);
      // Returns before DestroyWindow: the window and its log live on and can be shown again.
      return;
    default:
      break;
  }
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CDlgCalcProgress::PostNcDestroy() {
  m_bDestroyed = 1;
  // Done before the base call, which may delete the object; no member may be touched after it.
  if (m_nPurpose == STOP_ASK_BLOCK_JOB) BlockStatisticsRunningFlag() = 0;
  CQevBaseDialog::PostNcDestroy();
}
