// The trading bar (dialog bar type 0x1007): it hosts the window of the business container
// "Bazmot.dll", an outside library the program runs without, and trades records with it
// through the registered message "DRUMVEX" (wParam the record's length, lParam the record):
// the container asks for security lists, the trading page and the info-grade dialog; the
// bar sends it the securities, their quotes and what is dropped on the bar.
#pragma once

#include "platform/platform.h"
#include "toolkit/bars/controlbar/TkControlBar.h"

class StockRecord;
struct StockKey;

// The base of the program's dockable toolkit bars: a layout hook called after every size.
class CTkControlBarQev : public CTkControlBar {
 public:
  virtual void LayoutChildren() {}

 protected:
  // Fills the client area with the public background colour (the bars' erase handlers).
  BOOL FillPublicBackground(CDC* pDC);
  // The toolkit bar answers WM_SIZE itself, before any message map sees it: the hook runs
  // after its answer.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()
};


// "DRUMVEX" record kinds.
enum : INT32 {
  DRUMVEX_DROP = 1,         // bar → container: one security dropped on the bar
  DRUMVEX_LIST_A = 2,       // container → bar: list A; bar → container: 0x0A01 quotes
  DRUMVEX_PUSH = 3,         // bar → container: 0x0A0A or 0x0209 entries
  DRUMVEX_LIST_B = 4,       // container → bar: list B
  DRUMVEX_STOCKS = 5,       // bar → container: the securities found for a list
  DRUMVEX_LISTS = 8,        // bar → container: 0x0207 entries
  DRUMVEX_DRAG = 16,        // bar → container: a drag record's first 61 bytes
  DRUMVEX_TRADE_PAGE = 17,  // container → bar: the trading page of a code
  DRUMVEX_INFO_GRADE = 38,  // container → bar: the info-grade dialog
};
// The requester value of the bar's own requests.
constexpr INT32 kTradingBarRequester = 0x1007;
// The entry sizes of the answers the bar relays.
constexpr int kQuoteEntrySize = 144, kPushEntrySize = 88, kListEntrySize = 16, kStockRecordSize = 52;

class CDlgToolBarInfoXiaDan : public CTkControlBarQev {
 public:
  CDlgToolBarInfoXiaDan();
  ~CDlgToolBarInfoXiaDan() override;

  void LayoutChildren() override;
  virtual CSize GetDefaultSize() { return CSize(200, 254); }
  void DrawGripper(CDC*, const CRect&) {}
  // Appends the keys of lists A and B (the page frame subscribes their pushes).
  void CollectTradingBarKeys(CArray<StockKey, StockKey&>& keys) const;

  // Builders of the bar's batch; each answers a record made with NewRequestPacket (the
  // caller frees it) and its length, or null.
  BYTE* BuildListRequest(const CPtrArray& list, int* pLength) const;
  BYTE* BuildFuturesListRequest(int* pLength) const;
  BYTE* BuildSingleReportRequest(int* pLength) const;
  // The requests of the bar's current list (that of the container's last list request) for a
  // batch the page frame gathers, under the bar's batch number: its answers reach the
  // container as those of the bar's own batch.
  void AppendRequests(CPtrArray* pPackets, CWordArray* pLengths, CPtrArray* pStocks) const;

  // Sends a record of a kind with n entries of a size to the container.
  static void SendToContainer(INT32 nKind, INT32 nCount, const void* pEntries, int nEntrySize);

  DWORD m_dwBatch = 0;  // the sequence of the bar's current batch
  CPtrArray m_listA;    // StockRecord*, not owned
  CPtrArray m_listB;
  INT32 m_nLastKind = 0;
  BYTE m_bFlags = 0;

 protected:
  void OnListRequest(INT32 nKind, const BYTE* pRecord, int nLength);
  void SendBatch(const CPtrArray& list);
  void AppendListRequests(const CPtrArray& list, CPtrArray* pPackets, CWordArray* pLengths, CPtrArray* pStocks) const;
  void RelayAnswer(const BYTE* pData, int nLength);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDrumvex(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

