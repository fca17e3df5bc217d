// CDlgBrokerList "经纪信息": a Hong Kong broker's seats in the order queues. The user enters a
// seat code; the dialog shows the broker's names and seats, asks the Hong Kong server in which
// securities' buy and sell queues that seat (or every seat of the broker) stands, and lists the
// answer in a buy and a sell queue. One modeless instance: closing it deletes it, Esc hides it.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "core/info/BrokerTable.h"
#include "core/securities/StockKey.h"

// The seat-tracking request (0x0805): the header with the seat count at 16, then the seats.
std::vector<BYTE> BuildBrokerQueueRequest(BYTE cSequence, INT32 lRequester, const char* pSeats, int nSeats);

// One place of a seat in an answer (0x0805): the group's seat and the entry.
struct BrokerQueuePlace {
  char seat[4];
  StockKey key;
  BYTE side;  // non-zero buy
  signed char levels;
  signed char count;
};
// The places of an answer, group by group; a group or entry count that reaches past the answer
// takes what is there and answers FALSE (with an error line).
BOOL ReadBrokerQueueAnswer(const BYTE* pAnswer, int nLength, std::vector<BrokerQueuePlace>& places);

class CDlgBrokerList : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgBrokerList)
 public:
  explicit CDlgBrokerList(CWnd* pParent);
  ~CDlgBrokerList() override;
  // The one instance, or null.
  static CDlgBrokerList*& Instance();

  BOOL OnInitDialog() override;
  // Makes the seat current and requests its queues; FALSE (with the message when asked) for a
  // code no broker holds.
  BOOL SelectSeat(const char* pSeat, BOOL bShowMessage);
  // A seat-list choice: 0 every seat of the broker, i the broker's seat i.
  void ChooseSeat(int nIndex);
  void RequestQueues();
  // An answer of the Hong Kong server (0x0805 kept, 0x0A05 taken); 1 when it was taken.
  LRESULT TakeAnswer(const BYTE* pAnswer, int nLength);
  void FillQueues();

  BYTE m_cSequence = 0;
  char m_seat[4] = {};
  int m_bAllSeats = 0;
  BrokerInfo* m_pBroker = nullptr;
  std::vector<BYTE> m_answer;
  BOOL m_bHasAnswer = FALSE;
  CListCtrl m_buyList, m_sellList;
  CListBox m_seatList;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override { ShowWindow(SW_HIDE); }
  void PostNcDestroy() override;
  void ShowBroker();
  void LayOut();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLookUp();
  afx_msg void OnSeatChange();
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  INT32 m_lRequesterKey = 0;
};
