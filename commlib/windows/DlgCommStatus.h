// CDlgCommStatus: the communication monitor. One modeless window per process that mirrors
// every connection of the library: a coloured log of connection events and of each record
// sent and received (described by its request type), record and byte counters per
// direction, the transfer state and the age of the last push of five kinds. It only
// observes, except that it can switch its opener's test-record option.
#pragma once

#include <map>
#include <vector>

#include "core/connections/QevComm.h"
#include "controls/periphery/ChatRichEd.h"
#include "controls/dialogs/QevBaseDialog.h"

class CSession;

class CDlgCommStatus : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgCommStatus)
 public:
  // Creates the window modeless from its template; the creator shows it. The creator's
  // pointer is cleared when the window closes.
  CDlgCommStatus(CWnd* pParent, const char* serverText, CDlgCommStatus** ppCreatorSlot);
  ~CDlgCommStatus() override;

  // Attaches the opener's test-record switch (or none) and shows its value in 11014.
  void SetTestSwitch(int* pSwitch);
  // The text that describes a record of `length` bytes; direction 1 for a record being
  // sent, 0 for one received (a received test record gets its receive time written in).
  CString DescribeRecord(BYTE* record, long length, HWND owner, int direction, int depth = 0);
  // The name of a request type, or null.
  const char* TypeName(WORD type) const;

  DWORD m_bytesSent = 0;
  DWORD m_recordsSent = 0;
  DWORD m_bytesReceived = 0;
  DWORD m_recordsReceived = 0;
  CChatRichEd m_log;
  std::map<WORD, CString> m_typeNames;
  bool m_receiveIdle = true;
  bool m_sendIdle = true;
  DWORD m_receivedBase = 0;
  DWORD m_sentBase = 0;
  CString m_serverText;
  CDlgCommStatus** m_ppCreatorSlot = nullptr;
  COLORREF m_receiveStartColour = 0xFF5353;
  COLORREF m_sendStartColour = 0x5050F0;
  COLORREF m_receiveEndColour = 0xD50000;
  COLORREF m_sendEndColour = 0x0000F0;
  int m_clearOnSend = 0;
  int m_tickPrefix = 0;
  int m_stopMonitoring = 0;
  int m_kindPrefix = 0;
  int m_pushIndexBar = 0;
  int m_pushRealtime = 0;
  int m_pushAlert = 0;
  int m_pushTicks = 0;
  int m_pushBroker = 0;
  int* m_pTestSwitch = nullptr;
  QEVHANDLE m_selected = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  afx_msg LRESULT OnCommNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClearOnSend();
  afx_msg void OnTestRecords();
  afx_msg void OnTickPrefix();
  afx_msg void OnStopMonitoring();
  afx_msg void OnKindPrefix();
  afx_msg void OnChooseServer();
  DECLARE_MESSAGE_MAP()

  // Logs one notice; a failure inside it is caught by the caller and written to the run log.
  virtual void HandleNotice(const CommNotify& notice, HWND owner);

 private:
  void SendStep(const CommNotify& notice, BYTE* record, long length, HWND owner);
  void ReceiveStep(const CommNotify& notice, BYTE* record, long length, HWND owner);
  // "step<TAB>detail" and a line end, after the tick count when that prefix is on.
  CString StepLine(const char* step, const CString& detail) const;
  // "total<TAB>done", with a full stop when asked.
  static CString Counts(const CommNotify& notice, bool fullStop);
  // The line with the server-kind prefix when that is on and the connection has a transport.
  CString WithKind(const CString& line, QEVHANDLE handle) const;
  int CheckOf(int id) const;
  void InitTypeNames();
};

// Registers the maker of the monitor window with the library's monitor hook.
void RegisterCommStatusWindow();
