// The hidden download window: a second, invisible connection to the quote server. The
// page frames queue bundles of requests; one second after the last it connects, sends
// every queued bundle and an end record, relays the answers to the main window, and
// disconnects a minute after the server has answered the end record.
#pragma once

#include <mutex>
#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"
#include "core/connections/CommDataManager.h"
#include "datastore/download/DownloadServerRecord.h"

// The record that ends a connect's requests; the server answers it with 4 bytes.
#define REQ_DOWNLOAD_END 0x1905

#define DOWNLOAD_CONNECT_TIMER 1
#define DOWNLOAD_IDLE_TIMER 2
#define DOWNLOAD_CONNECT_DELAY 1000
#define DOWNLOAD_IDLE_DELAY 60000

class CDataDownloadTempl : public CQevBaseDialog {
 public:
  explicit CDataDownloadTempl(CWnd* pParent = nullptr, int nConnectFlags = 0x1000);
  ~CDataDownloadTempl() override;

  // Creates the (hidden) window from its template.
  BOOL CreateModeless() override;
  BOOL OnInitDialog() override;

  // Queues one bundle of requests (a copy is kept) and arms the connect timer on the
  // window's own thread; callable from any thread. Nothing is queued for an empty bundle.
  // Always 0.
  int QueueRequest(const BYTE* pBundle, int nLength, int nConnectFlags);

  // The number of bundles waiting (for tests and the status).
  int GetPendingCount();
  BOOL IsBusy() const { return m_bBusy; }
  CCommDataManager& GetManager() { return m_Manager; }

 protected:
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnArmConnectTimer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ConnectNow();
  LRESULT OnConnected();
  void OnReceived(WPARAM wParam, CommNotify* pNotify);
  void SetStatus(const CString& strText);

  CCommDataManager m_Manager;
  DownloadServerRecord m_Server{};
  int m_nConnectFlags;
  [[maybe_unused]] int m_nReserved = 0;
  int m_bBusy = 0;
  std::mutex m_PendingLock;
  std::vector<std::vector<BYTE>> m_Pending;
  CQevEdit m_StatusEdit;
};

// The hidden download window while one exists, else null.
CDataDownloadTempl* GetHiddenDownloadWindow();
// The registered message "QEV Comm Data".
UINT GetCommDataMessage();
// The status text of a connection notice (trying, failed, connecting); FALSE for other kinds.
BOOL GetConnectionNoticeText(const CommNotify* pNotify, CString& strText);
// The complete answer of a receive notice, inflated into `inflated` when it came compressed;
// null when it does not inflate. `nLength` gets its length.
const BYTE* GetAnswerBytes(const CommNotify* pNotify, std::vector<BYTE>& inflated, int& nLength);
// Handles the idle-pump notice (0x200): runs the thread's idle work while no message
// waits, else pumps one message. Returns 1.
LRESULT PumpDownloadThreadIdle();
