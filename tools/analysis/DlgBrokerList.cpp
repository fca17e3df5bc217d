/*
 * Shows where one broker's seats stand in the buy and sell queues of Hong Kong securities.
 * OnLookUp, SelectSeat and ChooseSeat set the shared selection (m_pBroker, m_seat, m_bAllSeats)
 * and then call RequestQueues, which packs it into a binary request. The answer comes back later
 * through OnCommData to TakeAnswer, which keeps the raw bytes, and FillQueues parses them and
 * sorts the places into the two lists. FillQueues filters by the selection of that moment, so it
 * must be set before the request goes out. Instance() holds the one dialog and decides whether
 * closing deletes it.
 */
#include "tools/analysis/DlgBrokerList.h"

#include <algorithm>
#include <cstring>

#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "charts/panels/hongkong/HKPanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/base/FixedField.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/connections/FrameRequesterKey.h"
#include "chartlib/data/QuoteEntries.h"
#include "tools/common/CommonDialogs.h"
#include "tools/res/AnalysisIds.h"

namespace {

constexpr char kBrokerSource[] = "CDlgBrokerList";
#define TEXT_UNKNOWN_SEAT                                                                                          \
  "\xCE\xDE\xB4\xCB\xBE\xAD\xBC\xCD\xCF\xAF\xCE\xBB\xBA\xC5\xA3\xAC\xC7\xEB\xD0\xA3\xB6\xD4\xBA\xF3\xD6\xD8\xD0\xC2" \
  "\xCA\xE4\xC8\xEB!"  // 无此经纪席位号，请校对后重新输入!
#define TEXT_BROKER_PROMPT "\xCC\xE1\xCA\xBE"  // 提示

// FillQueues writes its cells by column number, so this order has to match it.
void AddQueueColumns(CListCtrl& list) {
  static const struct {
    const char* text;
    int width;
  } kColumns[] = {{"\xB4\xFA\xC2\xEB", 60}, {"\xC3\xFB\xB3\xC6", 120}, {"\xB5\xB5\xCA\xFD", 40}, {"\xB8\xF6\xCA\xFD", 40}};  // 代码 名称 档数 个数
  for (int i = 0; i < 4; ++i) list.InsertColumn(i, kColumns[i].text, LVCFMT_LEFT, kColumns[i].width);
}

}  // namespace

// Layout: type at 0, sequence at 2, requester key at 4, seat count at 16, seats from 20; the other
// bytes stay zero. A seat is four bytes without a terminator, so three seats make 20 + 12 = 32
// bytes. Null seats or a negative number give the bare 20-byte header with count 0.
std::vector<BYTE> BuildBrokerQueueRequest(BYTE cSequence, INT32 lRequester, const char* pSeats, int nSeats) {
  nSeats = pSeats ? std::max(nSeats, 0) : 0;
  std::vector<BYTE> r(20 + 4 * size_t(nSeats), 0);
  const WORD wType = 0x0805;
  const SHORT nCount = SHORT(nSeats);
  std::memcpy(&r[0], &wType, 2);
  r[2] = cSequence;
  std::memcpy(&r[4], &lRequester, 4);
  std::memcpy(&r[16], &nCount, 2);
  if (nSeats) std::memcpy(&r[20], pSeats, 4 * size_t(nSeats));
  return r;
}

// From byte 20 a group is a 4-byte seat and a 4-byte entry count, followed by entries of 12 bytes:
// one group with two entries takes 20 + 8 + 24 = 52 bytes. An answer under 20 bytes gives FALSE
// without an error line. A zero or negative count simply yields no places.
BOOL ReadBrokerQueueAnswer(const BYTE* pAnswer, int nLength, std::vector<BrokerQueuePlace>& places) {
  places.clear();
  if (!pAnswer || nLength < 20) return FALSE;
  INT32 nGroups = 0;
  std::memcpy(&nGroups, pAnswer + 16, 4);
  int nAt = 20;
  for (INT32 g = 0; g < nGroups; ++g) {
    // The bounds are tested before each read, so a huge count ends at the last whole record and
    // not past the buffer.
    if (nAt + 8 > nLength) {
      WriteQuelboError(kBrokerSource, __LINE__, "0x0805 answer shorter than its groups");
      return FALSE;
    }
    char seat[4];
    INT32 nEntries = 0;
    std::memcpy(seat, pAnswer + nAt, 4);
    std::memcpy(&nEntries, pAnswer + nAt + 4, 4);
    nAt += 8;
    // nAt moves on with the entries, so it stands at the next group when the loop ends.
    for (INT32 e = 0; e < nEntries; ++e, nAt += 12) {
      if (nAt + 12 > nLength) {
        WriteQuelboError(kBrokerSource, __LINE__, "0x0805 answer shorter than its entries");
        return FALSE;
      }
      BrokerQueuePlace place{};
      std::memcpy(place.seat, seat, 4);
      std::memcpy(&place.key, pAnswer + nAt, 8);
      place.side = pAnswer[nAt + 8];
      // Levels and count are signed bytes: 0xFF reads as -1, not 255.
      place.levels = static_cast<signed char>(pAnswer[nAt + 9]);
      place.count = static_cast<signed char>(pAnswer[nAt + 10]);
      places.push_back(place);
    }
  }
  return TRUE;
}

IMPLEMENT_DYNAMIC(CDlgBrokerList, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgBrokerList, CQevBaseDialog)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_BROKER_LOOKUP, OnLookUp)
  ON_LBN_SELCHANGE(IDC_BROKER_SEATS, OnSeatChange)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
END_MESSAGE_MAP()

CDlgBrokerList*& CDlgBrokerList::Instance() {
  // Returned by reference so that it can be assigned as well as read. The constructor does not set
  // it; the creator has to, or OnClose will not destroy the window and PostNcDestroy will not
  // delete the object.
  static CDlgBrokerList* s_pInstance = nullptr;
  return s_pInstance;
}

CDlgBrokerList::CDlgBrokerList(CWnd* pParent) : CQevBaseDialog(IDD_BROKER_LIST, pParent) {
  m_lRequesterKey = GetFrameRequesterKey(this);
  // Creating the window here runs OnInitDialog before the constructor returns, so the requester
  // key is fetched first.
  Create(IDD_BROKER_LIST, pParent);
}

CDlgBrokerList::~CDlgBrokerList() {
  if (Instance() == this) Instance() = nullptr;
  ForgetFrameRequesterKey(this);
}

void CDlgBrokerList::PostNcDestroy() {
  if (Instance() == this) {
    // Cleared before the delete, so nobody finds a dead dialog through Instance(). After the
    // delete no member may be touched, hence the direct return.
    Instance() = nullptr;
    delete this;
    return;
  }
  CQevBaseDialog::PostNcDestroy();
}

void CDlgBrokerList::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BROKER_BUY_LIST, m_buyList);
  DDX_Control(pDX, IDC_BROKER_SELL_LIST, m_sellList);
  DDX_Control(pDX, IDC_BROKER_SEATS, m_seatList);
}

BOOL CDlgBrokerList::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  AddQueueColumns(m_buyList);
  AddQueueColumns(m_sellList);
  LayOut();
  return TRUE;
}

// Instance() is tested after the base call because PostNcDestroy clears it: had the base already
// destroyed the window, the test would fail and DestroyWindow would not run on a deleted object.
void CDlgBrokerList::OnClose() {
  CQevBaseDialog::OnClose();
  // The close box ends the tracking: the one instance goes with its window.
  if (Instance() == this) DestroyWindow();
}

// The base is not called, so Enter looks up the seat and leaves the dialog open.
void CDlgBrokerList::OnOK() { OnLookUp(); }

void CDlgBrokerList::OnLookUp() {
  CString text;
  GetDlgItemText(IDC_BROKER_CODE, text);
  text.Trim();
  BrokerInfo* pBroker = FindBrokerInfo(text);
  if (!pBroker) {
    CommonMessageBox(this, TEXT_UNKNOWN_SEAT, TEXT_BROKER_PROMPT, MB_OK | MB_ICONWARNING);
    return;
  }
  // Shorter codes are padded with zeros, so "123" becomes those three characters and a zero byte.
  // FillQueues and ShowBroker compare all four bytes. An unknown code returned above and left the
  // old selection in place.
  std::memset(m_seat, 0, sizeof m_seat);
  std::memcpy(m_seat, (LPCSTR)text, std::min(4, text.GetLength()));
  m_bAllSeats = 0;
  if (pBroker != m_pBroker) {
    m_pBroker = pBroker;
    ShowBroker();
  }
  RequestQueues();
}

// pSeat must point to four readable bytes. The selection also works without a window: ShowBroker
// returns at once and the code box is skipped.
BOOL CDlgBrokerList::SelectSeat(const char* pSeat, BOOL bShowMessage) {
  if (!pSeat) return FALSE;
  BrokerInfo* pBroker = GetBrokerTable() ? FindBrokerInfo(BrokerCodeToString(pSeat)) : nullptr;
  if (!pBroker) {
    if (bShowMessage) CommonMessageBox(this, TEXT_UNKNOWN_SEAT, TEXT_BROKER_PROMPT, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  std::memcpy(m_seat, pSeat, 4);
  m_bAllSeats = 0;
  if (pBroker != m_pBroker) {
    m_pBroker = pBroker;
    ShowBroker();
  }
  if (GetSafeHwnd()) SetDlgItemText(IDC_BROKER_CODE, BrokerCodeToString(pSeat));
  RequestQueues();
  return TRUE;
}

void CDlgBrokerList::ShowBroker() {
  if (!GetSafeHwnd()) return;
  m_buyList.DeleteAllItems();
  m_sellList.DeleteAllItems();
  SetDlgItemText(IDC_BROKER_NAME, m_pBroker ? FieldText(m_pBroker->m_szName, sizeof m_pBroker->m_szName) : CString());
  SetDlgItemText(IDC_BROKER_SECOND_NAME,
                 m_pBroker ? FieldText(m_pBroker->m_szSecondName, sizeof m_pBroker->m_szSecondName) : CString());
  m_seatList.ResetContent();
  if (!m_pBroker) return;
  m_seatList.AddString("All");
  for (int i = 0; i < m_pBroker->m_nCount; ++i) m_seatList.AddString(BrokerCodeToString(m_pBroker->GetSeatCode(i)));
  for (int i = 0; i < m_pBroker->m_nCount; ++i)
    if (std::memcmp(m_pBroker->GetSeatCode(i), m_seat, 4) == 0) {
      // "All" takes row 0, so seat i sits in row i + 1. SetCurSel sends no selection message, so
      // the callers make the request themselves.
      m_seatList.SetCurSel(i + 1);
      break;
    }
}

void CDlgBrokerList::OnSeatChange() { ChooseSeat(m_seatList.GetCurSel()); }

// Undoes the row shift of ShowBroker: row 3 is GetSeatCode(2). A list without a selection gives
// -1, which changes nothing. Choosing row 0 keeps the old m_seat.
void CDlgBrokerList::ChooseSeat(int nIndex) {
  if (!m_pBroker) return;
  if (nIndex == 0) {
    m_bAllSeats = 1;
  } else if (nIndex >= 1 && nIndex <= m_pBroker->m_nCount) {
    std::memcpy(m_seat, m_pBroker->GetSeatCode(nIndex - 1), 4);
    m_bAllSeats = 0;
  } else {
    return;
  }
  m_buyList.DeleteAllItems();
  m_sellList.DeleteAllItems();
  RequestQueues();
}

void CDlgBrokerList::RequestQueues() {
  if (!m_pBroker) return;
  // The byte wraps from 255 to 0, and it advances even when there is no active page frame to send
  // through.
  ++m_cSequence;
  // For the whole broker the codes are copied in one block from GetSeatCode(0), so the broker's
  // seats must lie one after another, four bytes each.
  const std::vector<BYTE> request = m_bAllSeats
                                        ? BuildBrokerQueueRequest(m_cSequence, m_lRequesterKey, m_pBroker->GetSeatCode(0), m_pBroker->m_nCount)
                                        : BuildBrokerQueueRequest(m_cSequence, m_lRequesterKey, m_seat, 1);
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendRequest(request.data(), int(request.size()), 2, CONNECTION_HK);
}

LRESULT CDlgBrokerList::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  return TakeAnswer(pNotify->data, int(pNotify->done));
}

LRESULT CDlgBrokerList::TakeAnswer(const BYTE* pAnswer, int nLength) {
  if (!pAnswer || nLength < 2) return 0;
  // The low byte comes first: 05 08 reads as 0x0805.
  const WORD wType = WORD(pAnswer[0] | pAnswer[1] << 8);
  if (wType == 0x0A05) return 1;
  if (wType != 0x0805) return 0;
  // The answer is copied, so FillQueues can parse it again without the sender's buffer.
  m_answer.assign(pAnswer, pAnswer + nLength);
  m_bHasAnswer = TRUE;
  FillQueues();
  return 1;
}

void CDlgBrokerList::FillQueues() {
  if (!GetSafeHwnd()) return;
  m_buyList.DeleteAllItems();
  m_sellList.DeleteAllItems();
  if (!m_bHasAnswer || !m_pBroker) return;
  std::vector<BrokerQueuePlace> places;
  // The result is ignored on purpose of display: places read before a cut-off answer ended are
  // still listed.
  ReadBrokerQueueAnswer(m_answer.data(), int(m_answer.size()), places);
  for (const BrokerQueuePlace& place : places) {
    // With a single seat chosen, places of other seats are dropped, so a late answer for an
    // earlier seat adds no rows under the new one.
    if (!m_bAllSeats && std::memcmp(place.seat, m_seat, 4) != 0) continue;
    if (place.key.m_szCode[0] == 0) continue;
    CListCtrl& list = place.side ? m_buyList : m_sellList;
    const int nRow = list.InsertItem(list.GetItemCount(), ShownCode(place.key));
    StockRecord* pStock = FindStockByCode(&place.key, TRUE);
    // An unknown security keeps its row, with the name cell empty.
    if (pStock) list.SetItemText(nRow, 1, pStock->GetName());
    CString text;
    text.Format("%d", place.levels);
    list.SetItemText(nRow, 2, text);
    text.Format("%d", place.count);
    list.SetItemText(nRow, 3, text);
  }
}

void CDlgBrokerList::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  LayOut();
}

void CDlgBrokerList::LayOut() {
  // WM_SIZE can arrive before DoDataExchange has attached the lists; OnInitDialog calls this again
  // once they exist.
  if (!m_seatList.GetSafeHwnd() || !m_buyList.GetSafeHwnd() || !m_sellList.GetSafeHwnd()) return;
  CRect client, seats, buy;
  GetClientRect(&client);
  m_seatList.GetWindowRect(&seats);
  ScreenToClient(&seats);
  m_buyList.GetWindowRect(&buy);
  ScreenToClient(&buy);
  const int nBottom = client.bottom - 10;
  m_seatList.MoveWindow(seats.left, seats.top, seats.Width(), std::max(nBottom - seats.top, 0));
  const int x = seats.right + 15;
  // With a client width of 700 and x at 165, w is (700 - 165 - 28) / 2 = 253: the sell list starts
  // at 433 and ends at 686. The limit of 0 stops negative sizes in a small window.
  const int w = std::max((client.Width() - x - 28) / 2, 0);
  const int nHeight = std::max(nBottom - buy.top, 0);
  m_buyList.MoveWindow(x, buy.top, w, nHeight);
  m_sellList.MoveWindow(x + w + 15, buy.top, w, nHeight);
  if (CWnd* pLabel = GetDlgItem(IDC_BROKER_SELL_LABEL)) {
    CRect label;
    pLabel->GetWindowRect(&label);
    ScreenToClient(&label);
    pLabel->MoveWindow(x + w + 15, label.top, label.Width(), label.Height());
    pLabel->Invalidate();
  }
}
