/*
 * Passes records between the container window hosted in this bar and the program's data
 * connection. A record from the container enters at OnDrumvex; a list request refills m_listA or
 * m_listB, returns the securities found and sends a batch of data requests. Their answers come
 * through OnCommData to RelayAnswer, which cuts off the header and hands the entries to
 * SendToContainer. m_dwBatch ties the two directions together: SendBatch renews it before the
 * packets are built, and RelayAnswer compares answers with it. m_nLastKind, set in OnDrumvex,
 * selects the current list and labels the report answers.
 */
#include "app/bars/DlgToolBarInfoXiaDan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/data/ReportRequest.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/files/BazmotLoader.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketInitWorker.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "frames/KeyboardWizard.h"
#include "core/connections/DataWindowRegistry.h"
#include "grid/KPGridTable.h"

namespace {

// The same word types a request and its answer: the builders write it into m_wType, and
// RelayAnswer selects the entry size by it.
constexpr WORD kReportAnswer = 0x0201, kListAnswer = 0x0207, kFuturesAnswer = 0x0209;
constexpr WORD kQuotePush = 0x0A01, kDetailPush = 0x0A0A;
constexpr WORD kFuturesMarket = 0x4501;
constexpr WPARAM kDragToContainer = 0xD10;
constexpr int kDragBytes = 61;

// The 52-byte wire form of a security.
MarketFileRecord WireRecord(const StockRecord* pStock) {
  // A null security gives a zeroed record instead of none, so SendStocks keeps one entry per list
  // position and its count equals the list size.
  MarketFileRecord rec{};
  if (!pStock) return rec;
  rec.m_Key = pStock->m_Key;
  std::memcpy(rec.m_szName, pStock->m_szName, sizeof(rec.m_szName));
  std::memcpy(rec.m_szPinyin, pStock->m_szPinyin, sizeof(rec.m_szPinyin));
  rec.m_lPrevClose = pStock->m_lPrevClose;
  rec.m_dwAvgVolume = pStock->m_dwAvgVolume;
  return rec;
}

void SendStocks(INT32 nKind, const CPtrArray& list) {
  std::vector<MarketFileRecord> records;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) records.push_back(WireRecord(static_cast<StockRecord*>(list[i])));
  CDlgToolBarInfoXiaDan::SendToContainer(nKind, INT32(records.size()), records.data(), kStockRecordSize);
}

// Reads six bytes without a length, so the caller must have checked that they lie inside its
// record. The seventh char stays zero and ends the string; trailing blanks of a shorter code are
// cut.
CString CodeAt(const BYTE* p) {
  char code[7] = {};
  std::memcpy(code, p, 6);
  CString str(code);
  str.TrimRight();
  return str;
}

}  // namespace

// ---- CTkControlBarQev ----

BEGIN_MESSAGE_MAP(CTkControlBarQev, CTkControlBar)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CTkControlBarQev::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The call names MFC's CControlBar, not the direct base CTkControlBar; a result other than -1
  // counts as success.
  return CControlBar::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

BOOL CTkControlBarQev::FillPublicBackground(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  CPublicData* pData = GetPublicData();
  // Without public data the bar is filled with colour 0, black.
  pDC->FillSolidRect(&rc, pData ? pData->GetColorOf(0, 0) : 0);
  return TRUE;
}

LRESULT CTkControlBarQev::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CTkControlBar::WindowProc(message, wParam, lParam);
  // m_hWnd is tested after the base has handled the message, so the hook does not run on a bar
  // without a window.
  if (message == WM_SIZE && m_hWnd) LayoutChildren();
  return result;
}

// ---- CDlgToolBarInfoXiaDan ----

BEGIN_MESSAGE_MAP(CDlgToolBarInfoXiaDan, CTkControlBarQev)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgDrumvex, OnDrumvex)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
END_MESSAGE_MAP()

CDlgToolBarInfoXiaDan::CDlgToolBarInfoXiaDan() = default;

CDlgToolBarInfoXiaDan::~CDlgToolBarInfoXiaDan() {
  // OnCreate registered this pointer; it has to leave the registry before the object is gone.
  // Emptying the lists drops pointers, not the securities.
  UnregisterDataWindow(this);
  m_listA.RemoveAll();
  m_listB.RemoveAll();
}

int CDlgToolBarInfoXiaDan::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTkControlBarQev::OnCreate(lpCreateStruct) == -1) return -1;
  BazmotLoader& loader = GetBazmotLoader();
  // The container handle is global: while it is set, a further bar creates no second container. If
  // the library does not load, the handle stays null and the bar is still created, which is why
  // its users test the handle.
  if (!g_hBazmotContainer && loader.Load("Bazmot.dll")) g_hBazmotContainer = loader.CreateContainer(m_hWnd);
  RegisterDataWindow(this);
  m_listA.RemoveAll();
  m_listB.RemoveAll();
  return 0;
}

void CDlgToolBarInfoXiaDan::LayoutChildren() {
  // The global handle may name a window that has been destroyed or sits in another bar; it is
  // resized only as a direct child of this one.
  if (!g_hBazmotContainer || !::IsWindow(g_hBazmotContainer) || ::GetParent(g_hBazmotContainer) != m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  ::MoveWindow(g_hBazmotContainer, 0, 0, rc.Width(), rc.Height(), TRUE);
}

BOOL CDlgToolBarInfoXiaDan::OnEraseBkgnd(CDC* pDC) { return FillPublicBackground(pDC); }

// A record is the kind in bytes 0 to 3, the count in 4 to 7 and the entries from 8: two entries of
// 16 bytes make 8 + 32 = 40 bytes. A count of zero or less sends the 8-byte head alone.
void CDlgToolBarInfoXiaDan::SendToContainer(INT32 nKind, INT32 nCount, const void* pEntries, int nEntrySize) {
  std::vector<BYTE> record(8 + size_t(std::max(nCount, 0)) * size_t(nEntrySize));
  std::memcpy(&record[0], &nKind, 4);
  std::memcpy(&record[4], &nCount, 4);
  if (nCount > 0 && pEntries) std::memcpy(&record[8], pEntries, record.size() - 8);
  // SendMessage returns after the container has handled the record, so the local buffer lives long
  // enough; a posted message would outlive it.
  if (g_hBazmotContainer)
    ::SendMessage(g_hBazmotContainer, g_nMsgDrumvex, WPARAM(record.size()), reinterpret_cast<LPARAM>(record.data()));
}

// Keys are appended without a search for duplicates: a security in both lists is added twice.
void CDlgToolBarInfoXiaDan::CollectTradingBarKeys(CArray<StockKey, StockKey&>& keys) const {
  for (const CPtrArray* pList : {&m_listA, &m_listB})
    for (INT_PTR i = 0; i < pList->GetSize(); ++i)
      if (auto* pStock = static_cast<StockRecord*>(pList->GetAt(i))) keys.Add(pStock->m_Key);
}

namespace {
// Lays out one packet: the RequestHeader, then the key of each stock in list order. The header's
// own key repeats the first one and stays zero for an empty list. The stocks must not be null,
// which StocksOf ensures.
BYTE* BuildKeyedRequest(WORD wType, BYTE cSequence, const std::vector<const StockRecord*>& stocks, int* pLength) {
  const int nLength = int(sizeof(RequestHeader) + stocks.size() * sizeof(StockKey));
  BYTE* p = NewRequestPacket(nLength);
  RequestHeader header{};
  header.m_wType = wType;
  header.m_cSequence = cSequence;
  header.m_lRequester = kTradingBarRequester;
  header.m_nCount = SHORT(stocks.size());
  if (!stocks.empty()) header.m_Key = stocks[0]->m_Key;
  std::memcpy(p, &header, sizeof(header));
  for (size_t i = 0; i < stocks.size(); ++i)
    std::memcpy(p + sizeof(RequestHeader) + i * sizeof(StockKey), &stocks[i]->m_Key, sizeof(StockKey));
  *pLength = nLength;
  return p;
}

// Leaves out null entries, so the builders can read each key without a test.
std::vector<const StockRecord*> StocksOf(const CPtrArray& list) {
  std::vector<const StockRecord*> stocks;
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (auto* pStock = static_cast<const StockRecord*>(list[i])) stocks.push_back(pStock);
  return stocks;
}
}  // namespace

BYTE* CDlgToolBarInfoXiaDan::BuildListRequest(const CPtrArray& list, int* pLength) const {
  return BuildKeyedRequest(kListAnswer, BYTE(m_dwBatch), StocksOf(list), pLength);
}

// Takes list A, or list B when A yields no security. A single key of the futures market is enough
// for the whole list to be requested, other markets included; without one the answer is null and
// no packet is added.
BYTE* CDlgToolBarInfoXiaDan::BuildFuturesListRequest(int* pLength) const {
  std::vector<const StockRecord*> stocks = StocksOf(m_listA);
  if (stocks.empty()) {
    stocks = StocksOf(m_listB);
  }
  const bool bFutures = std::any_of(stocks.begin(), stocks.end(),
                                    [](const StockRecord* p) { return p->m_Key.m_wMarketType == kFuturesMarket; });
  if (!bFutures) return nullptr;
  return BuildKeyedRequest(kFuturesAnswer, BYTE(m_dwBatch), stocks, pLength);
}

BYTE* CDlgToolBarInfoXiaDan::BuildSingleReportRequest(int* pLength) const {
  const std::vector<const StockRecord*> stocks = StocksOf(m_listA);
  if (stocks.empty()) return nullptr;
  // Asks for the first security of list A alone, whatever the list's length.
  return BuildKeyedRequest(kReportAnswer, BYTE(m_dwBatch), {stocks.front()}, pLength);
}

// Replaces the list instead of adding to it. The count is read at offset 4 and the keys from 8, so
// at least 8 bytes are needed; OnDrumvex checks that before the call.
void CDlgToolBarInfoXiaDan::OnListRequest(INT32 nKind, const BYTE* pRecord, int nLength) {
  CPtrArray& list = nKind == DRUMVEX_LIST_A ? m_listA : m_listB;
  list.RemoveAll();
  INT32 nCount = 0;
  std::memcpy(&nCount, pRecord + 4, 4);
  const int nFit = (nLength - 8) / int(sizeof(StockKey));
  // The count comes from outside the program and is held to what the record can contain: with room
  // for 3 keys, a count of 5 becomes 3 and a count of -1 becomes 0.
  if (nCount < 0 || nCount > nFit) {
    CString strLine;
    strLine.Format("Trading bar: a list request of %d bytes names %d securities; %d are read", nLength, nCount,
                   std::max(0, std::min(nCount, nFit)));
    WriteRunLog(strLine);
    nCount = std::max(0, std::min(nCount, nFit));
  }
  // A code that is not found is left out, so the list can be shorter than the request; the order
  // of the rest is kept.
  for (int i = 0; i < nCount; ++i) {
    const BYTE* pEntry = pRecord + 8 + i * int(sizeof(StockKey));
    // The code names the security; the market type of the entry is not used.
    if (StockRecord* pStock = FindStock(CodeAt(pEntry + 2), 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE)) list.Add(pStock);
  }
  // The securities go first, so the container has their names before an answer of the new batch
  // arrives.
  SendStocks(DRUMVEX_STOCKS, list);
  SendBatch(list);
}

// Adds up to three packets: the report, the list and, if a futures security is present, the
// futures request. An empty list adds nothing.
void CDlgToolBarInfoXiaDan::AppendListRequests(const CPtrArray& list, CPtrArray* pPackets, CWordArray* pLengths,
                                               CPtrArray* pStocks) const {
  if (list.IsEmpty() || !pPackets) return;
  auto add = [&](BYTE* p, int nLength) {
    // A builder may answer null; then neither array grows, and their counts stay in step.
    if (!p) return;
    pPackets->Add(p);
    if (pLengths) pLengths->Add(WORD(nLength));
  };
  int nLength = 0;
  add(BuildReportRequest(&list, BYTE(m_dwBatch), &nLength, kTradingBarRequester, nullptr), nLength);
  add(BuildListRequest(list, &nLength), nLength);
  add(BuildFuturesListRequest(&nLength), nLength);
  if (pStocks) pStocks->Append(list);
}

void CDlgToolBarInfoXiaDan::AppendRequests(CPtrArray* pPackets, CWordArray* pLengths, CPtrArray* pStocks) const {
  // Any last kind other than list B selects list A, also the initial 0.
  AppendListRequests(m_nLastKind == DRUMVEX_LIST_B ? m_listB : m_listA, pPackets, pLengths, pStocks);
}

void CDlgToolBarInfoXiaDan::SendBatch(const CPtrArray& list) {
  // The number must be renewed before the packets are built, because the builders copy it. Even if
  // the list is empty and nothing is sent, late answers to the former batch stop matching.
  m_dwBatch = NextPacketSequence(1);
  CPtrArray packets, stocks;
  CWordArray lengths;
  AppendListRequests(list, &packets, &lengths, &stocks);
  if (packets.IsEmpty()) return;
  DispatchDataRequests(kTradingBarRequester, &packets, &lengths, &stocks, 0);
}

// Each kind checks the length it needs, since records vary in size. In the kinds with one
// security, the code fills bytes 10 to 15, after the 8-byte head and 2 bytes of the key. Kinds
// that need a child frame answer 1 when there is none.
LRESULT CDlgToolBarInfoXiaDan::OnDrumvex(WPARAM wParam, LPARAM lParam) {
  const auto* pRecord = reinterpret_cast<const BYTE*>(lParam);
  const int nLength = int(wParam);
  if (!pRecord || nLength < 4 || !GetMainFrame()) return 0;
  INT32 nKind = 0;
  std::memcpy(&nKind, pRecord, 4);
  m_nLastKind = nKind;
  CKPChildFrame* pFrame = GetActiveChildFrame();
  switch (nKind) {
    case DRUMVEX_DROP: {
      if (nLength < 24) break;
      const CString strCode = CodeAt(pRecord + 10);
      // The keyboard search opens for the container with the code's first character.
      if (g_hBazmotContainer && !strCode.IsEmpty()) {
        // This message is made by hand, not taken from the queue. The cast to BYTE keeps a
        // character above 0x7F from being sign-extended: 0xB9 stays 0xB9.
        MSG msg{g_hBazmotContainer, WM_CHAR, WPARAM(BYTE(strCode[0])), 0, 0, {}};
        ShowKeyboardWizardForKey(CWnd::FromHandle(g_hBazmotContainer), &msg);
      }
      break;
    }
    case DRUMVEX_LIST_A:
    case DRUMVEX_LIST_B:
      if (!pFrame) return 1;
      if (nLength < 8) break;
      OnListRequest(nKind, pRecord, nLength);
      break;
    case DRUMVEX_TRADE_PAGE: {
      if (!pFrame) return 1;
      if (nLength < 16) break;
      StockRecord* pStock = FindStock(CodeAt(pRecord + 10), 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
      if (!pStock) break;
      DragData drag;
      drag.command = DRAG_CODE_KEYBOARD_WIZARD;
      drag.SetData(&pStock->m_Key);
      // Both messages are sent, not posted: the frame has handled the security before the command
      // runs, and the pointer to the local drag record is valid only during the call.
      pFrame->SendMessage(g_nMsgCompileDragData, DRAG_CODE_KEYBOARD_WIZARD, reinterpret_cast<LPARAM>(&drag));
      pFrame->SendMessage(WM_COMMAND, 30013, 0);
      break;
    }
    case DRUMVEX_INFO_GRADE:
      if (!pFrame) return 1;
      pFrame->PostMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + 108, 38);
      break;
    default:
      break;
  }
  return 0;
}

// Turns a network packet into a container record: the type gives the kind and entry size, other
// types are dropped, and the entries from offset 20 are passed on unchanged.
void CDlgToolBarInfoXiaDan::RelayAnswer(const BYTE* pData, int nLength) {
  RequestHeader header{};
  if (!ReadRequestHeader(pData, size_t(nLength), header) || nLength < 20) return;
  const WORD wType = header.m_wType;
  INT32 nKind = 0;
  int nEntry = 0;
  switch (wType) {
    case kQuotePush: nKind = DRUMVEX_LIST_A, nEntry = kQuoteEntrySize; break;
    case kDetailPush: nKind = DRUMVEX_PUSH, nEntry = kPushEntrySize; break;
    case kReportAnswer: nKind = m_nLastKind, nEntry = kQuoteEntrySize; break;
    case kListAnswer: nKind = DRUMVEX_LISTS, nEntry = kListEntrySize; break;
    case kFuturesAnswer: nKind = DRUMVEX_PUSH, nEntry = kPushEntrySize; break;
    default: return;
  }
  // The two pushes belong to no batch and skip this test. Only the low byte of the batch number
  // travels in a packet: batch 0x1234 is compared as 0x34.
  if (wType == kReportAnswer || wType == kListAnswer || wType == kFuturesAnswer) {
    // Only the answers to the bar's own batch.
    if (header.m_lRequester != kTradingBarRequester || header.m_cSequence != BYTE(m_dwBatch)) return;
  }
  // The count sits at offset 16: 16 bits for the report, 32 bits for the others.
  INT32 nCount = 0;
  if (wType == kReportAnswer) {
    WORD w = 0;
    std::memcpy(&w, pData + 16, 2);
    nCount = w;
  } else {
    std::memcpy(&nCount, pData + 16, 4);
  }
  // Whole entries only: a detail push of 200 bytes leaves 180 after the head, and 180 / 88 gives 2
  // entries.
  const int nFit = (nLength - 20) / nEntry;
  if (nCount < 0 || nCount > nFit) {
    CString strLine;
    strLine.Format("Trading bar: answer 0x%04X of %d bytes counts %d entries; %d fit", wType, nLength, nCount,
                   std::max(0, std::min(nCount, nFit)));
    WriteRunLog(strLine);
    nCount = std::max(0, std::min(nCount, nFit));
  }
  // An empty quote push is dropped, while the other types are relayed with a count of 0.
  if (wType == kQuotePush && nCount == 0) return;
  SendToContainer(nKind, nCount, pData + 20, nEntry);
}

LRESULT CDlgToolBarInfoXiaDan::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  RelayAnswer(pNotify->data, int(pNotify->done));
  return 0;
}

LRESULT CDlgToolBarInfoXiaDan::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  auto* pDrag = reinterpret_cast<DragData*>(lParam);
  // A drag meant for the container is passed on as raw bytes and leaves list A and the active
  // frame alone.
  if (wParam == kDragToContainer) {
    if (pDrag) SendToContainer(DRUMVEX_DRAG, 1, pDrag, kDragBytes);
    return 1;
  }
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pDrag || !pFrame) return 1;
  StockRecord* pStock = FindStockByCodeText(&pDrag->stock);
  if (!pStock) return 1;
  // The frame handles the drop first; then the security becomes the sole entry of list A. No batch
  // is sent here, so m_dwBatch keeps its value.
  pFrame->SendMessage(g_nMsgCompileDragData, wParam, lParam);
  m_listA.RemoveAll();
  m_listA.Add(pStock);
  SendStocks(DRUMVEX_DROP, m_listA);
  if (g_hBazmotContainer && ::IsWindow(g_hBazmotContainer)) {
    ::SetFocus(g_hBazmotContainer);
    // The focus is read again because the container may hand it to a child of its own; character
    // 13, Enter, goes to whichever window now has it.
    if (HWND hFocus = ::GetFocus()) ::SendMessage(hFocus, WM_CHAR, 13, 0);
  }
  return 1;
}
