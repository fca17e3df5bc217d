// The server speed test: every server of one connection kind is connected at once in a window
// of its own, while the caller's messages keep moving; the servers are ranked by the time each took to log
// in, and the ranking is written back (the fastest becomes the current server).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"

struct ServerRecord;
struct QevConnectBlock;

class CSrvTest : public CQevBaseDialog {
  DECLARE_DYNAMIC(CSrvTest)
 public:
  // Without a slot (the variable that points to the window while it exists) no window is made.
  explicit CSrvTest(CWnd** ppThreadSlot);
  ~CSrvTest() override;

  struct TestEntry {
    LONGLONG startMs = 0;  // monotonic clock, milliseconds
    LONGLONG endMs = 0;
    int state = 1;  // 1 testing, 2 finished
    QevConnectBlock* block = nullptr;
    void* handle = nullptr;  // the row's connection
    int row = 0;
    int elapsed = 0;  // milliseconds; 0xFFFFFF for a failed or stopped row
  };

  // One row: the server as listed (and the section it came from), and its test.
  struct RowData;

  int AddServerRow(const ServerRecord& record, int nRow, BOOL bInsert);
  void SetRowStatus(TestEntry* pEntry, int nRow, LPCSTR lpszText);
  TestEntry* StartRowTest(int nRow, int nConnectionId, const ServerRecord& record);
  void FinishTest();
  // The connect-time class of whole seconds.
  static CString ClassText(LONGLONG seconds);

  CWnd** m_ppThreadSlot;
  std::map<void*, TestEntry*> m_entries;
  std::vector<std::unique_ptr<RowData>> m_rows;
  CListCtrl m_serverList;
  CImageList m_rowImages;
  CQevEdit m_limitEdit;
  int m_nLimit = 0;
  signed char m_nConnectionId = 1;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg LRESULT OnCommNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLimitCheck();
  DECLARE_MESSAGE_MAP()

 private:
  void StopTimer();
  void RankRows();
  void EndConnection(TestEntry* pEntry);
  void FreeEntries();
  BOOL IsTesting();
  RowData* RowAt(int nRow) const;
  int RowOf(const TestEntry* pEntry) const;
};

// Runs the test (the caller's messages keep moving meanwhile): 1 when the window was shown
// again or the test has run to its end, 0 when refused (a combo slot without a list file).
int StartServerTest(CWnd* pOwnerPage, LPCSTR lpszListFile, int nFlags, HWND* pComboSlot, int nConnectionId);
// The open speed-test window, or null.
CWnd* GetSpeedTestWindow();
