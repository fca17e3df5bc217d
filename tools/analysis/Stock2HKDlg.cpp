/*
 * Fills a list with one row per security pair read from HACompare.txt and keeps its prices and
 * differences up to date. OnInitDialog loads the pairs and starts a one-shot timer, whose handler
 * sends the quote requests; answers and pushes come back through OnCommData and run through
 * ApplyPrices and ApplyPrice into the cells. The pairs in m_pairs are the shared state: the dialog
 * owns them, while the rows' item data and AHPushList hold bare pointers into them, so a pair must
 * outlive both uses.
 */
#include "tools/analysis/Stock2HKDlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/ShellCommands.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/PageView.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/connections/DataWindowRegistry.h"
#include "core/connections/FrameRequesterKey.h"
#include "grid/GridStockPages.h"
#include "platform/sys/files/PathMap.h"
#include "chartlib/data/QuoteEntries.h"
#include "tools/res/AnalysisIds.h"

namespace {

constexpr char kStock2HKSource[] = "CStock2HKDlg";
constexpr UINT_PTR kQuoteTimer = 1;
// Every pair's two codes go into one quote request of each kind, whose length is a WORD: the
// pairs beyond what one request holds are left out.
constexpr int kMaxPairs = (0xFFFF - int(sizeof(RequestHeader)) - 8) / 8;
// Column 2, the company name, has no constant: LoadPairs writes it by its literal index. These
// indices must match the order of kColumns in OnInitDialog.
constexpr int kColumnA = 0, kColumnH = 1, kColumnHPrice = 3, kColumnAPrice = 4, kColumnDiff = 5, kColumnPercent = 6;

// The whole of a file read shared; empty when it is missing or unreadable.
std::string ReadSharedFile(LPCSTR pszFile) {
  std::string bytes;
  // Named in the system's form, like every file of the program: the C library needs the path it maps to.
  FILE* f = std::fopen(QMapPath(pszFile).c_str(), "rb");
  if (!f) return bytes;
  char buffer[4096];
  // fread returns 0 at the end and on a read error alike, so bytes read before an error are kept
  // and returned.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// Empty parts are kept: "a,b," split at "," gives "a", "b" and "". An empty text still gives one
// empty part, so the result holds at least one element. The separator must not be empty, because
// the search position would then never advance.
std::vector<std::string> SplitText(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// An empty field of the file is answered with null here and does not reach the lookup.
StockRecord* FindListedCode(const std::string& code) {
  return code.empty() ? nullptr : FindStock(code.c_str(), 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
}

}  // namespace

// Holds StockRecord pointers into the dialog's pairs and owns none of them. SendQuoteRequests
// refills it, and the destructor empties it.
CPtrArray& AHPushList() {
  static CPtrArray s_list;
  return s_list;
}

CStock2HKDlg*& Stock2HKSlot() {
  static CStock2HKDlg* s_pWindow = nullptr;
  return s_pWindow;
}

IMPLEMENT_DYNAMIC(CStock2HKDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CStock2HKDlg, CQevBaseDialog)
  ON_WM_TIMER()
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListReport)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
END_MESSAGE_MAP()

CStock2HKDlg::CStock2HKDlg(CWnd* pParent, CStock2HKDlg** ppSlot)
    : CQevBaseDialog(IDD_STOCK2HK, pParent), m_ppSlot(ppSlot) {
  // The key goes into the head of both requests, and ApplyPrices compares it with the head of an
  // answer to tell this window's quotes from those of others.
  m_lRequesterKey = GetFrameRequesterKey(this);
  if (ppSlot) {
    SetOwnerReference(ppSlot);
    *ppSlot = this;
  }
  if (Create(IDD_STOCK2HK, pParent)) {
    CenterWindow(pParent);
    AnimateShowWindow(SW_SHOW);
    RegisterDataWindow(this);
  }
}

CStock2HKDlg::~CStock2HKDlg() {
  // The push list points into the pairs deleted below, so it is emptied first; otherwise it would
  // keep dangling pointers.
  AHPushList().RemoveAll();
  UnregisterDataWindow(this);
  ForgetFrameRequesterKey(this);
  // CPtrArray holds plain pointers and deletes nothing, so each pair from LoadPairs is freed here.
  for (INT_PTR i = 0; i < m_pairs.GetSize(); ++i) delete static_cast<AHPricePair*>(m_pairs[i]);
  m_pairs.RemoveAll();
}

// A window opened with a slot must be on the heap, since it deletes itself here once its window is
// gone; without a slot, the creator keeps ownership. The slot is cleared only while it still names
// this window, so another one stored there is kept. Nothing may touch the object after the delete.
void CStock2HKDlg::PostNcDestroy() {
  if (m_ppSlot) {
    if (*m_ppSlot == this) *m_ppSlot = nullptr;
    delete this;
    return;
  }
  CQevBaseDialog::PostNcDestroy();
}

void CStock2HKDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_STOCK2HK_LIST, m_list);
}

BOOL CStock2HKDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_list.SetStyleType(23);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  static const char* const kColumns[] = {
      "A\xB9\xC9", "H\xB9\xC9", "\xB9\xAB\xCB\xBE", "H\xB9\xC9(\xB8\xDB\xD4\xAA)", "A\xB9\xC9(\xB8\xDB\xD4\xAA)",
      "\xB2\xEE\x83r(\xB8\xDB\xD4\xAA)", "\xB2\xEE\x83r(%)"};  // A股 H股 公司 H股(港元) A股(港元) 差價(港元) 差價(%)
  for (int i = 0; i < 7; ++i) m_list.InsertColumn(i, kColumns[i], LVCFMT_RIGHT, 72);
  // The base OnInitDialog has to run first, because its data exchange attaches m_list, which
  // LoadPairs fills. Without pairs there is nothing to ask for and no timer is started.
  if (LoadPairs(GetPathOfType(PATH_SETTING) + "HACompare.txt", GetActivePageFrame() != nullptr) > 0)
    SetTimer(kQuoteTimer, 800, nullptr);
  return TRUE;
}

// Appends to the pairs already loaded and returns the total, not the number added. A line with
// fewer than two fields is skipped, which covers the empty part after a final line break, and so
// is a line with a code that is not found. Fields after the second are ignored.
int CStock2HKDlg::LoadPairs(LPCSTR pszFile, BOOL bFrameActive) {
  const std::string text = ReadSharedFile(pszFile);
  if (text.empty() || !bFrameActive) return int(m_pairs.GetSize());
  for (const std::string& line : SplitText(text, "\r\n")) {
    const std::vector<std::string> fields = SplitText(line, ",");
    if (fields.size() < 2) continue;
    if (m_pairs.GetSize() >= kMaxPairs) {
      WriteQuelboError(kStock2HKSource, __LINE__,
                       "HACompare.txt holds more pairs than one request takes: the rest are left out");
      break;
    }
    StockRecord* pA = FindListedCode(fields[0]);
    StockRecord* pH = FindListedCode(fields[1]);
    if (!pA || !pH) continue;
    auto* pPair = new AHPricePair;
    // The pair takes its own copies of the records. It lives on the heap, so the addresses given
    // to the push list and the row stay the same while m_pairs grows.
    pPair->a = *pA;
    pPair->h = *pH;
    m_pairs.Add(pPair);
    // Without a list control the pair is still kept and priced, but nRow stays -1, and the code
    // that writes cells tests for that.
    if (m_list.GetSafeHwnd()) {
      const int nRow = m_list.InsertItem(m_list.GetItemCount(), ShownCode(pA->m_Key));
      m_list.SetItemText(nRow, kColumnH, ShownCode(pH->m_Key));
      m_list.SetItemText(nRow, 2, pA->GetName());
      // Leads OnListReport from a row back to its pair.
      m_list.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pPair));
      pPair->nRow = nRow;
    }
  }
  return int(m_pairs.GetSize());
}

void CStock2HKDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kQuoteTimer) return CQevBaseDialog::OnTimer(nIDEvent);
  // A window timer repeats until it is killed; killing it first makes this a single request.
  KillTimer(kQuoteTimer);
  SendQuoteRequests();
}

int CStock2HKDlg::SendQuoteRequests() {
  const int nPairs = int(m_pairs.GetSize());
  if (nPairs == 0) return 0;
  const BYTE cSequence = NextPacketSequence(1);
  // With 3 pairs the length is the header plus 24 bytes of keys plus 8. kMaxPairs keeps the sum
  // within 0xFFFF, so the WORD cast below loses nothing, and keeps the count within a SHORT.
  const int nLength = int(sizeof(RequestHeader)) + 8 * nPairs + 8;
  BYTE* requests[2] = {NewRequestPacket(nLength), NewRequestPacket(nLength)};  // H, then A
  // Emptied before refilling, so a second call does not list the records twice.
  AHPushList().RemoveAll();
  for (int r = 0; r < 2; ++r) {
    // A request that got no buffer is left out along with its records in the push list; the other
    // one still goes out.
    if (!requests[r]) continue;
    RequestHeader head{};
    head.m_wType = 0x0201;
    head.m_cSequence = cSequence;
    head.m_lRequester = m_lRequesterKey;
    head.m_nCount = SHORT(nPairs);
    WriteRequestHeader(head, requests[r], sizeof head);
    for (int i = 0; i < nPairs; ++i) {
      auto* pPair = static_cast<AHPricePair*>(m_pairs[i]);
      StockRecord* pRecord = r == 0 ? &pPair->h : &pPair->a;
      std::memcpy(requests[r] + sizeof head + 8 * i, &pRecord->m_Key, 8);
      AHPushList().Add(pRecord);
    }
  }
  CPtrArray packets;
  CWordArray lengths;
  // The buffers were filled H first; this order puts the A request first in the batch.
  for (int r : {1, 0}) {
    if (!requests[r]) continue;
    packets.Add(requests[r]);
    lengths.Add(WORD(nLength));
  }
  // Counted before the arrays are handed over by pointer, so the result does not depend on what
  // happens to them there.
  const int nRequests = int(packets.GetSize());
  if (IShellCommands* pShell = GetShellCommands()) pShell->AddPushSubscriptions(packets, lengths);
  DispatchDataRequests(cSequence, &packets, &lengths, nullptr, 0x801);
  return nRequests;
}

LRESULT CStock2HKDlg::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // Only a completed transfer with data that is still current is applied; every other notice is
  // ignored.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || !IsCurrentPacket(pNotify->data)) return 0;
  ApplyPrices(pNotify->data, int(pNotify->done));
  return 0;
}

// Accepts two layouts: 0x0201, the answer to this window's own request, and 0x0A02, a push, which
// is not checked for a requester. Both pass their prices to ApplyPrice one by one, and the
// differences are then worked out once for all pairs. Any other type returns before that.
void CStock2HKDlg::ApplyPrices(const BYTE* pAnswer, int nLength) {
  if (!pAnswer || nLength < int(sizeof(RequestHeader))) return;
  RequestHeader head{};
  ReadRequestHeader(pAnswer, size_t(nLength), head);
  if (head.m_wType == 0x0201) {
    if (head.m_lRequester != m_lRequesterKey) return;
    WalkQuoteEntries(pAnswer, nLength, kStock2HKSource, [&](const StockKey& key, const BYTE* pBlock, int nBlock) {
      ApplyPrice(key, QuoteBlockInt(pBlock, nBlock, 12));
    });
  } else if (head.m_wType == 0x0A02) {
    // Entries of 32 bytes start at offset 20, each with the key first and the price 8 bytes in. A
    // length of 84 holds (84 - 20) / 32 = 2 entries, so a count of 3 is logged and only two are
    // read. The loop is bound by both numbers, which keeps it inside the received bytes.
    const int nFit = (nLength - 20) / 32;
    if (head.m_nCount > nFit) WriteQuelboError(kStock2HKSource, __LINE__, "0x0A02 push shorter than its count");
    for (int i = 0; i < head.m_nCount && i < nFit; ++i) {
      StockKey key;
      INT32 nPrice = 0;
      // Copied out, because an entry's address in the byte buffer need not be aligned for these
      // types.
      std::memcpy(&key, pAnswer + 20 + 32 * i, sizeof key);
      std::memcpy(&nPrice, pAnswer + 20 + 32 * i + 8, sizeof nPrice);
      ApplyPrice(key, nPrice);
    }
  } else {
    return;
  }
  for (INT_PTR i = 0; i < m_pairs.GetSize(); ++i) {
    auto* pPair = static_cast<AHPricePair*>(m_pairs[i]);
    // A price of 0 means none has arrived yet. Skipping it also keeps the division below from
    // dividing by zero.
    if (pPair->fAPrice == 0 || pPair->fHPrice == 0 || pPair->nRow < 0) continue;
    CString text;
    text.Format("%.2f", double(pPair->fHPrice - pPair->fAPrice));
    m_list.SetItemText(pPair->nRow, kColumnDiff, text);
    // The A price is the base: H at 8.00 and A at 10.00 give -2.00 and -20.00, so a negative
    // figure means that H is lower.
    text.Format("%.2f", double((pPair->fHPrice - pPair->fAPrice) / pPair->fAPrice * 100));
    m_list.SetItemText(pPair->nRow, kColumnPercent, text);
  }
}

void CStock2HKDlg::ApplyPrice(const StockKey& key, int nPrice) {
  // The top four bits of the market type choose the side of the pair: 0x1000 is A and 0x2000 is H.
  // A type of 0x1101, for example, is masked to 0x1000. Keys of other groups are dropped.
  const WORD wGroup = key.m_wMarketType & 0xF000;
  if (wGroup != 0x1000 && wGroup != 0x2000) return;
  // The walk does not stop at the first match, so a security listed in several pairs is updated in
  // each of them.
  for (INT_PTR i = 0; i < m_pairs.GetSize(); ++i) {
    auto* pPair = static_cast<AHPricePair*>(m_pairs[i]);
    StockRecord& record = wGroup == 0x1000 ? pPair->a : pPair->h;
    if (record.m_Key.m_wMarketType == 0 || record.GetCode().IsEmpty() || !IsSameStockKey(&record.m_Key, &key)) continue;
    // A unit that is not positive becomes 1, which avoids a division by zero.
    const int nUnit = GetPriceUnit(&record) > 0 ? GetPriceUnit(&record) : 1;
    char szText[64];
    FormatSignedNumber(nPrice, record.m_lPrevClose, nUnit, short(CheckStockCode(&record.m_Key)), szText, sizeof szText, 0);
    // The raw price is an integer in 1/nUnit steps: 12345 with a unit of 1000 becomes 12.345. The
    // sign is dropped for the arithmetic, while the formatter above receives the signed value.
    const float fPrice = float(std::abs(nPrice)) / float(nUnit);
    if (wGroup == 0x1000) pPair->fAPrice = fPrice;
    else pPair->fHPrice = fPrice;
    if (pPair->nRow >= 0) m_list.SetItemText(pPair->nRow, wGroup == 0x1000 ? kColumnAPrice : kColumnHPrice, szText);
  }
}

// Takes the row from the selection mark and the column from the mouse position, and opens the
// security whose code cell lies under the cursor. A position outside that row or beyond the first
// two columns does nothing.
LRESULT CStock2HKDlg::OnListReport(WPARAM, LPARAM) {
  const int nMark = m_list.GetSelectionMark();
  if (nMark < 0) return 0;
  auto* pPair = reinterpret_cast<AHPricePair*>(m_list.GetItemData(nMark));
  if (!pPair) return 0;
  CPoint point;
  ::GetCursorPos(&point);
  m_list.ScreenToClient(&point);
  CRect row;
  if (!m_list.GetItemRect(nMark, &row, LVIR_BOUNDS) || point.y < row.top || point.y >= row.bottom) return 0;
  // Measured from the row's left edge, which moves with horizontal scrolling, so the column widths
  // still apply. With both widths at 72, 0 to 71 is the A code and 72 to 143 the H code.
  const int nX = point.x - row.left;
  const int nWidthA = m_list.GetColumnWidth(kColumnA), nWidthH = m_list.GetColumnWidth(kColumnH);
  StockRecord* pChosen = nullptr;
  if (nX >= 0 && nX < nWidthA) pChosen = &pPair->a;
  else if (nX >= nWidthA && nX < nWidthA + nWidthH) pChosen = &pPair->h;
  if (!pChosen) return 0;
  // The stock manager's own record is preferred; the pair's copy serves when the key is not found
  // there.
  StockRecord* pListed = FindStockByCode(&pChosen->m_Key, FALSE);
  // The page of the security, chosen as from the active page's current view.
  CPageFrame* pFrame = GetActivePageFrame();
  IPageView* pView = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  OpenStockInPage(pListed ? pListed : pChosen, CWnd::GetFocus(), pView ? pView->GetPageWnd() : nullptr, 0);
  return 0;
}
