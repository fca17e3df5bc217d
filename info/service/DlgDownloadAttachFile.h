// The small download window of the info service: it fetches one attachment of an info item
// (template 10289, "文件下载") or the title list of an info column (template 30873, "下载...")
// from the info server over connections of its own, shows the progress, and then opens the
// attachment with the program registered for its type, or shows the titles in the info
// browser. The creator builds the request record; one window per creator's slot.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "core/connections/CommDataManager.h"
#include <vector>

#include "platform/platform.h"

struct CommNotify;

// The progress report that comes with "QEV Comm Data" and wParam 144.
constexpr WPARAM DOWNLOAD_PROGRESS_REPORT = 144;
struct DownloadProgressReport {
  INT32 lTotal;
  INT32 lDone;
};

// The folder of an info item's local files: "<program>Temp\<name>\<number>\", made when
// missing; empty for an empty name or a number of 0 or less.
CString BuildInfoTempFolder(int nNumber, LPCSTR pszName);

// Writes an attachment to a new file of the temporary folder ("attach", a unique number and
// the attachment's name made a valid file name) and opens it with the program registered
// for its type. A program or script is saved but never started. The file's path, or empty
// when it could not be written (an error line says why).
CString OpenAttachmentData(const BYTE* pData, int nLength, LPCSTR pszName);
// TRUE for a name whose type runs as a program (exe, bat, sh, desktop and the like).
BOOL IsProgramFileName(LPCSTR pszName);

class CDlgDownloadAttachFile : public CQevBaseDialog {
 public:
  // ppSlot: the creator's pointer to its open instance (modeless when given).
  CDlgDownloadAttachFile(CWnd* pParent, CDlgDownloadAttachFile** ppSlot, UINT nTemplate);
  ~CDlgDownloadAttachFile() override;

  // What the creator sets before CreateModeless.
  CString m_strCaption;
  CString m_strLabel;
  CString m_strLocalPath;
  BOOL m_bSharedConnection = FALSE;
  // Takes a copy of the request.
  void SetRequest(const BYTE* pRecord, int nLength);
  BOOL CreateModeless() override;

  UINT GetTemplateId() const { return m_nTemplate; }
  BOOL HasRegisteredProgram() const { return m_bHasProgram; }
  BOOL IsRequestHeld() const { return !m_Request.empty(); }
  BOOL IsAttachmentHeld() const { return !m_Received.empty(); }
  // The connection the window asks: the info connection when it is configured, else the
  // quotes connection.
  int GetConnectionId() const { return m_nConnectionId; }
  // The texts of the check result and of the status line.
  CString GetCheckText() const { return m_strCheckText; }
  CString GetStatusText() const { return m_strStatus; }
  BOOL IsCheckLink() const { return m_bCheckLink; }

  // Sends the held request (as "下载" does); FALSE when none is held or there is no link.
  BOOL SendRequest();
  // Closes the window ("退出", the watchdog, the end of an answer).
  void CloseDownload();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSwallow(WPARAM, LPARAM) { return 1; }
  afx_msg void OnOpenButton();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnCheckClicked();
  DECLARE_MESSAGE_MAP()

  void SetStatus(LPCSTR pszText);
  void StartWatchdog();
  void StopWatchdog();
  void OnConnectionEvent(CommNotify* pNotify);
  void OnAttachmentAnswer(const BYTE* pData, int nLength);
  void OnTitlesAnswer(const BYTE* pData, int nLength, CommNotify* pNotify);
  void WriteAndOpen();

  UINT m_nTemplate;
  CDlgDownloadAttachFile** m_ppSlot;
  UINT_PTR m_nTimer = UINT_PTR(-1);
  CCommDataManager* m_pManager = nullptr;
  ServerOverride m_Server{};
  int m_nConnectionId = 1;
  std::vector<BYTE> m_Request;
  std::vector<BYTE> m_Received;
  BOOL m_bHasProgram = FALSE;
  BOOL m_bAutoSend = TRUE;
  HANDLE m_hEvent = nullptr;
  CProgressCtrl m_Progress;
  CString m_strCheckText;
  CString m_strStatus;
  BOOL m_bCheckLink = FALSE;
  COLORREF m_crCheck = 0;
  CBrush m_brLink;
  BOOL m_bClosing = FALSE;
};

// The provider's reader download page behind the ".pdf" link.
extern const char kPdfReaderAddress[];
