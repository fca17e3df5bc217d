/*
 * Turns the sections of a condition file into tabs and the keys of the current section into a
 * list, then runs the marked condition on the server. Marking a condition sends a 0x0408 request;
 * its answer comes back through OnCommData, becomes rows of security records, and sets off a quote
 * request whose 0x0201 answer fills the price columns. Both answers are recognised by the
 * requester key taken in the constructor. From RequestQuotes on, m_stocks holds the same
 * securities in the same order as the result rows, so the two must be cleared and refilled
 * together.
 */
#include "blocks/DlgSrvCondition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "blocks/res/SrvConditionIds.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/data/ReportRequest.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ShellCommands.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "core/connections/DataWindowRegistry.h"
#include "core/connections/FrameRequesterKey.h"
#include "grid/KPGridTable.h"
#include "chartlib/data/QuoteEntries.h"

namespace {

constexpr char kSource[] = "MekDlgSrvCondition";
#define TEXT_SRV_EXPLANATION "\xCB\xB5\xC3\xF7"  // 说明

// A key's value, told apart from a missing key by a default no file can hold.
constexpr char kMissingValue[] = "\x01\x02";

}  // namespace

// Returned by reference so that its address can go to the constructor as ppSelf: the window then
// fills the slot itself and PostNcDestroy empties it.
MekDlgSrvCondition*& SrvConditionSlot() {
  static MekDlgSrvCondition* s_pWindow = nullptr;
  return s_pWindow;
}

void CenterWindowOnScreen(CWnd* pWnd) {
  if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return;
  CRect rect;
  pWnd->GetWindowRect(&rect);
  const CPoint origin =
      CenteredOrigin(rect.Size(), CSize(::GetSystemMetrics(SM_CXFULLSCREEN), ::GetSystemMetrics(SM_CYFULLSCREEN)));
  pWnd->SetWindowPos(nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A window larger than the area gets a negative origin and overhangs equally on both sides: 800 in
// 600 gives 300 - 400 = -100.
CPoint CenteredOrigin(CSize window, CSize area) {
  return CPoint(area.cx / 2 - window.cx / 2, area.cy / 2 - window.cy / 2);
}

void ReadConditionCategories(LPCSTR pszFile, CStringArray& categories) {
  CStringArray sections;
  // A null section name asks for the section names instead of the keys of one section. The
  // categories are appended, so the caller passes an empty array.
  CPublicData::ReadSectionKeys(nullptr, sections, pszFile, "");
  for (INT_PTR i = 0; i < sections.GetSize(); ++i)
    if (sections[i] != TEXT_SRV_EXPLANATION) categories.Add(sections[i]);
}

// Layout: type at 0, sequence at 2, requester at 4, total length at 16, name from 24. A full
// 32-byte name ends at 56, so the zeroed tail still follows it. A null name leaves the field zero.
std::vector<BYTE> BuildConditionRequest(LPCSTR pszName, BYTE cSequence, INT32 lRequester) {
  std::vector<BYTE> r(64, 0);
  const WORD wType = 0x0408, wLength = 64;
  std::memcpy(&r[0], &wType, 2);
  r[2] = cSequence;
  std::memcpy(&r[4], &lRequester, 4);
  std::memcpy(&r[16], &wLength, 2);
  if (pszName) std::memcpy(&r[24], pszName, strnlen(pszName, 32));
  return r;
}

CString ChangeText(int nLast, int nReference) {
  // Nothing traded yet: a plain 0 rather than a change.
  if (nLast <= 0) return "0";
  // Without a reference there is no change to give.
  if (nReference <= 0) return PLACEHOLDER_TEXT;
  // The cast comes before the subtraction, so neither integer overflow nor integer division can
  // spoil the result: 1050 against 1000 gives 5.0, shown as "+5.00%".
  const double fChange = (double(nLast) - nReference) * 100.0 / nReference;
  CString text;
  // The sign comes from the whole numbers and fabs drops the one in the quotient, so a tiny fall
  // keeps its direction: 99999 against 100000 reads "-0.00%". An unchanged price gets a blank in
  // the sign's place.
  text.Format("%c%.2f%%", nLast > nReference ? '+' : nLast < nReference ? '-' : ' ', std::fabs(fChange));
  return text;
}

CString PriceText(int nPrice, int nUnit, short nDigits) {
  // A price reads as a price: the change column tells the direction, never a signed price.
  char szText[64];
  FormatSignedNumber(nPrice, nPrice, nUnit, nDigits, szText, sizeof szText, FMT_NO_PLUS | FMT_NO_MINUS);
  CString text(szText);
  if (nPrice != 0) text.TrimLeft();  // the blank where a sign would stand; the placeholder stays
  return text;
}

BOOL ReadSelectionKeys(const BYTE* pAnswer, int nLength, std::vector<StockKey>& keys) {
  keys.clear();
  if (!pAnswer || nLength < 52) {
    WriteQuelboError(kSource, __LINE__, "0x0408 answer shorter than its file length");
    return FALSE;
  }
  INT32 lFile = 0;
  std::memcpy(&lFile, pAnswer + 48, 4);
  // The count includes the 4 bytes of the magic. A count of 20 means (20 - 4) / 8 = 2 keys, which
  // need 56 + 16 = 72 bytes; an answer of 64 bytes carries one, so that one is kept and the result
  // is FALSE. A count below 4, negative ones included, means no keys.
  const long long nKeys = lFile >= 4 ? (lFile - 4) / 8 : 0;
  const long long nThere = nLength >= 56 ? (nLength - 56) / 8 : 0;
  for (long long i = 0; i < nKeys && i < nThere; ++i) {
    StockKey key;
    std::memcpy(&key, pAnswer + 56 + 8 * i, sizeof key);
    keys.push_back(key);
  }
  if (nKeys > nThere) {
    WriteQuelboError(kSource, __LINE__, "0x0408 answer counts more securities than it carries");
    return FALSE;
  }
  return TRUE;
}

IMPLEMENT_DYNAMIC(MekDlgSrvCondition, CQevBaseDialog)

BEGIN_MESSAGE_MAP(MekDlgSrvCondition, CQevBaseDialog)
  ON_WM_SIZE()
  ON_NOTIFY(TCN_SELCHANGE, IDC_SRV_TAB, OnTabSelChange)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_SRV_CONDITIONS, OnConditionChanged)
  ON_BN_CLICKED(IDC_SRV_SHOW_DESCRIPTION, OnToggleDescription)
  ON_BN_CLICKED(IDC_SRV_TREND, OnTrend)
  ON_BN_CLICKED(IDC_SRV_TECH, OnTech)
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListReport)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
END_MESSAGE_MAP()

MekDlgSrvCondition::MekDlgSrvCondition(CWnd* pParent, MekDlgSrvCondition** ppSelf)
    : CQevBaseDialog(IDD_SRV_CONDITION, pParent), m_ppSelf(ppSelf) {
  // The file name and the requester key must be set before Create: OnInitDialog runs inside it and
  // already marks the first condition, which reads the file and can send a request carrying the
  // key.
  m_strFile = GetPathOfType(PATH_SETTING) + "condition.ini";
  m_lRequesterKey = GetFrameRequesterKey(this);
  if (ppSelf) {
    SetOwnerReference(ppSelf);
    *ppSelf = this;
    if (Create(IDD_SRV_CONDITION, pParent)) AnimateShowWindow(SW_SHOW);
  }
}

// Undoes the registration made in OnInitDialog and the key taken in the constructor, so that
// neither table goes on naming a destroyed window.
MekDlgSrvCondition::~MekDlgSrvCondition() {
  UnregisterDataWindow(this);
  ForgetFrameRequesterKey(this);
}

void MekDlgSrvCondition::PostNcDestroy() {
  // With a slot the window owns itself and must have been made with new. The slot is emptied
  // before the delete, and nothing may touch a member afterwards, hence the early return. Without
  // a slot the creator keeps ownership.
  if (m_ppSelf) {
    *m_ppSelf = nullptr;
    delete this;
    return;
  }
  CQevBaseDialog::PostNcDestroy();
}

void MekDlgSrvCondition::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SRV_RESULTS, m_listResult);
  DDX_Control(pDX, IDC_SRV_CONDITIONS, m_listConditions);
  DDX_Control(pDX, IDC_SRV_TAB, m_tab);
  DDX_Text(pDX, IDC_SRV_DESCRIPTION, m_strDescription);
}

BOOL MekDlgSrvCondition::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // Comes before OnTabChange below, which can already send the first request.
  RegisterDataWindow(this);
  m_listResult.SetStyleType(2);
  m_listResult.SetExtendedStyle(m_listResult.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  static const char* const kColumns[] = {"\xB4\xFA\xC2\xEB", "\xC3\xFB\xB3\xC6", "\xCF\xD6\xBC\xDB", "\xBF\xAA\xC5\xCC",
                                         "\xD5\xC7\xB7\xF9"};  // 代码 名称 现价 开盘 涨幅
  // The column numbers are fixed by the answer handlers: OnSelectionAnswer writes 0 and 1,
  // OnQuoteAnswer writes 2 to 4. A change of order here must be made there too.
  for (int i = 0; i < 5; ++i) m_listResult.InsertColumn(i, kColumns[i], LVCFMT_RIGHT, 60);
  m_listConditions.InsertColumn(0, "", LVCFMT_LEFT, 200);
  m_listConditions.SetExtendedStyle(m_listConditions.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CStringArray categories;
  ReadConditionCategories(m_strFile, categories);
  for (INT_PTR i = 0; i < categories.GetSize(); ++i) m_tab.InsertItem(int(i), categories[i]);
  if (categories.GetSize() > 0) m_tab.SetCurSel(0);
  // SetCurSel sends no TCN_SELCHANGE, so the first category's conditions have to be listed by a
  // direct call.
  OnTabChange();
  LayOut();
  // The names fill the list's width: no sideways scrolling for one column.
  CRect names;
  m_listConditions.GetClientRect(&names);
  // Measured after LayOut, which gives the list its final size.
  m_listConditions.SetColumnWidth(0, names.Width());
  CenterWindowOnScreen(this);
  return TRUE;
}

void MekDlgSrvCondition::OnTabChange() {
  m_listConditions.DeleteAllItems();
  const int nTab = m_tab.GetCurSel();
  // Without a tab there is no category to read, and the list stays empty.
  if (nTab < 0) return;
  char szText[129] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = szText;
  item.cchTextMax = 128;
  // The tab's text doubles as the section name in the file, so it has to fit this buffer whole for
  // its keys to be found.
  m_tab.GetItem(nTab, &item);
  CStringArray names;
  CPublicData::ReadSectionKeys(szText, names, m_strFile, "");
  for (INT_PTR i = 0; i < names.GetSize(); ++i) m_listConditions.InsertItem(int(i), names[i]);
  if (names.GetSize() > 0) {
    // Setting both states raises LVN_ITEMCHANGED, which reaches OnConditionSelected through
    // OnConditionChanged. A change of tab therefore runs the first condition of the new category
    // without a click.
    m_listConditions.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_listConditions.SetFocus();
  }
}

void MekDlgSrvCondition::OnTabSelChange(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  OnTabChange();
}

void MekDlgSrvCondition::OnConditionChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  // Passes only the moment an item comes to hold both selection and focus. The control may report
  // the two in separate steps, and it also reports the item that loses them; without this test one
  // click could send several requests. A negative item stands for no single row.
  if (change->iItem < 0 || (change->uNewState & (LVIS_SELECTED | LVIS_FOCUSED)) != (LVIS_SELECTED | LVIS_FOCUSED) ||
      (change->uOldState & (LVIS_SELECTED | LVIS_FOCUSED)) == (LVIS_SELECTED | LVIS_FOCUSED))
    return;
  OnConditionSelected(change->iItem);
}

void MekDlgSrvCondition::OnConditionSelected(int nItem) {
  if (!GetParent() || nItem < 0) return;
  // Rows and m_stocks go together: a quote answer arriving late for the previous condition then
  // finds no security to match and writes nothing.
  m_listResult.DeleteAllItems();
  m_stocks.RemoveAll();
  const CString name = m_listConditions.GetItemText(nItem, 0);
  CString category;
  if (m_tab.GetCurSel() >= 0) {
    char szText[129] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = szText;
    item.cchTextMax = 128;
    m_tab.GetItem(m_tab.GetCurSel(), &item);
    category = szText;
  }
  // The text shown when the key is missing from the file; in that case no request is sent.
  m_strDescription = category + "-" + name;
  char szValue[1024] = {};
  ::GetPrivateProfileString(category, name, kMissingValue, szValue, sizeof szValue, m_strFile);
  if (std::strcmp(szValue, kMissingValue) != 0) {
    // A condition without a description is not offered to the server.
    if (!szValue[0]) return;
    m_strDescription = szValue;
    if (CPageFrame* pFrame = GetActivePageFrame()) {
      // The server is given the condition's name, the key in the file; the description is only for
      // display.
      const std::vector<BYTE> request = BuildConditionRequest(name, NextPacketSequence(1), m_lRequesterKey);
      pFrame->SendRequest(request.data(), int(request.size()), 1, 1);
    }
  }
  SetDlgItemText(IDC_SRV_DESCRIPTION, m_strDescription);
}

LRESULT MekDlgSrvCondition::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // Only a completed transfer is read; progress and error notices carry no whole answer.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || !IsCurrentPacket(pNotify->data)) return 0;
  const int nLength = int(pNotify->done);
  if (nLength < 20) return 0;
  WORD wType = 0;
  INT32 lRequester = 0;
  std::memcpy(&wType, pNotify->data, 2);
  std::memcpy(&lRequester, pNotify->data + 4, 4);
  // The key sits at offset 4, where BuildConditionRequest put it. Answers to other requesters
  // reach this handler too and must not overwrite the list.
  if (lRequester != m_lRequesterKey) return 0;
  if (wType == 0x0408) OnSelectionAnswer(pNotify->data, nLength);
  else if (wType == 0x0201) OnQuoteAnswer(pNotify->data, nLength);
  return 0;
}

void MekDlgSrvCondition::OnSelectionAnswer(const BYTE* pAnswer, int nLength) {
  if (!GetActivePageFrame()) return;
  m_listResult.DeleteAllItems();
  std::vector<StockKey> keys;
  // The result is ignored on purpose of the loop below: keys read before a shortfall are still
  // listed, and an answer without keys leaves the list empty.
  ReadSelectionKeys(pAnswer, nLength, keys);
  int nRow = 0;
  for (const StockKey& key : keys) {
    StockRecord* pStock = FindStockByCode(&key, FALSE);
    if (!pStock) continue;
    // The row number advances only for securities that were found, so rows stay without gaps: of
    // three keys with the second unknown, the others take rows 0 and 1.
    const int nItem = m_listResult.InsertItem(nRow++, ShownCode(pStock->m_Key));
    m_listResult.SetItemText(nItem, 1, pStock->GetName());
    // The row borrows the record; RequestQuotes and MarkedStock read the pointer back, so the
    // record must outlive the row.
    m_listResult.SetItemData(nItem, reinterpret_cast<DWORD_PTR>(pStock));
  }
  RequestQuotes();
}

void MekDlgSrvCondition::RequestQuotes() {
  if (m_listResult.GetItemCount() == 0 || !GetActivePageFrame()) return;
  m_nRequestSeq = NextPacketSequence(1);
  m_stocks.RemoveAll();
  // Index i here is row i of the list; OnQuoteAnswer relies on this to find the row to write.
  for (int i = 0; i < m_listResult.GetItemCount(); ++i) m_stocks.Add(reinterpret_cast<void*>(m_listResult.GetItemData(i)));
  int nLength = 0;
  BYTE* pRequest = BuildReportRequest(&m_stocks, m_nRequestSeq, &nLength, m_lRequesterKey, nullptr);
  if (!pRequest) return;
  CPtrArray packets;
  CWordArray lengths;
  packets.Add(pRequest);
  lengths.Add(WORD(nLength));
  DispatchDataRequests(m_nRequestSeq, &packets, &lengths, nullptr, 0x801);
}

void MekDlgSrvCondition::OnQuoteAnswer(const BYTE* pAnswer, int nLength) {
  WalkQuoteEntries(pAnswer, nLength, kSource, [&](const StockKey& key, const BYTE* pBlock, int nBlock) {
    for (INT_PTR i = 0; i < m_stocks.GetSize(); ++i) {
      auto* pStock = static_cast<StockRecord*>(m_stocks[i]);
      if (!pStock || pStock->m_Key.m_wMarketType == 0 || pStock->GetCode().IsEmpty()) continue;
      // An entry belongs to a row only if market type and code both agree, as the same code can
      // occur in more than one market. The search goes on after a match, so a security listed
      // twice is filled in both rows.
      if (pStock->m_Key.m_wMarketType != key.m_wMarketType || pStock->GetCode().CompareNoCase(key.GetCode()) != 0)
        continue;
      const int nUnit = GetPriceUnit(pStock) > 0 ? GetPriceUnit(pStock) : 1;
      const short nDigits = short(GetPriceDecimals(&pStock->m_Key));
      // The previous close comes from the local record, not from the answer; while it is zero the
      // change column shows the placeholder.
      const int nReference = pStock->m_lPrevClose;
      const int nLast = QuoteBlockInt(pBlock, nBlock, 12), nOpen = QuoteBlockInt(pBlock, nBlock, 0);
      m_listResult.SetItemText(int(i), 2, PriceText(nLast, nUnit, nDigits));
      m_listResult.SetItemText(int(i), 3, PriceText(nOpen, nUnit, nDigits));
      m_listResult.SetItemText(int(i), 4, ChangeText(nLast, nReference));
    }
  });
}

StockRecord* MekDlgSrvCondition::MarkedStock() {
  const int nMark = m_listResult.GetSelectionMark();
  // Without a mark the index is -1 and the result null, which the callers have to test.
  return nMark >= 0 ? reinterpret_cast<StockRecord*>(m_listResult.GetItemData(nMark)) : nullptr;
}

LRESULT MekDlgSrvCondition::OnListReport(WPARAM wParam, LPARAM) {
  if (wParam != 2) return 0;
  StockRecord* pStock = MarkedStock();
  if (!pStock) return 0;
  IShellCommands* pShell = GetShellCommands();
  if (!pShell) return 0;
  CPageFrame* pPage = pShell->OpenPageByTemplate(-1, TRUE);
  if (!pPage) pPage = pShell->OpenPageByTemplate(-1, TRUE);
  if (pPage && ::IsWindow(pPage->GetSafeHwnd())) {
    DragData drag;
    drag.SetData(&pStock->m_Key);
    // SendMessage returns only after the page has handled the data, so the object on the stack
    // stays valid; a posted message would point at a dead one.
    pPage->SendMessage(g_nMsgCompileDragData, 0x1000, reinterpret_cast<LPARAM>(&drag));
  }
  return 0;
}

void MekDlgSrvCondition::OnToggleDescription() {
  m_bShowDescription = !m_bShowDescription;
  LayOut();
}

void MekDlgSrvCondition::OnTrend() {
  CPageFrame* pFrame = GetActivePageFrame();
  StockRecord* pStock = MarkedStock();
  IPageView* pPage = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  // Nothing happens unless there is a frame with a current view and a marked security.
  if (pPage && pStock) pPage->ShowStockPage(pStock);
}

void MekDlgSrvCondition::OnTech() {
  CPageFrame* pFrame = GetActivePageFrame();
  StockRecord* pStock = MarkedStock();
  IPageView* pPage = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  if (pPage && pStock) pPage->OpenPageFile(pStock);
}

void MekDlgSrvCondition::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  LayOut();
}

void MekDlgSrvCondition::LayOut() {
  // WM_SIZE can arrive while the dialog is being created, before DoDataExchange has attached the
  // controls.
  if (!m_listResult.GetSafeHwnd() || !m_tab.GetSafeHwnd() || !m_listConditions.GetSafeHwnd()) return;
  CWnd* pClose = GetDlgItem(IDCANCEL);
  // Sizes are taken once, from the dialog template, before the first move; a zero height means not
  // yet measured. The condition list keeps this width however wide the window grows.
  if (m_nButtonHeight == 0 && pClose) {
    CRect button, conditions;
    pClose->GetWindowRect(&button);
    m_listConditions.GetWindowRect(&conditions);
    m_nButtonHeight = button.Height();
    m_nButtonWidth = button.Width();
    m_nConditionWidth = conditions.Width();
  }
  CRect client;
  GetClientRect(&client);
  const int nTabHeight = std::max(m_nButtonHeight - 3, 1);
  m_tab.MoveWindow(4, 2, client.Width() - 4, nTabHeight);
  // With 23-high buttons the tab is 20 high and the lists start at 26. In a client area 300 high
  // they end at 269, and the buttons start at 273.
  const int nTop = 2 + nTabHeight + 4;
  const int nBottom = client.bottom - m_nButtonHeight - 8;
  m_listConditions.MoveWindow(6, nTop, m_nConditionWidth, std::max(nBottom - nTop, 0));
  const int nLeft = m_nConditionWidth + 10;
  // The clamps keep the rectangle from turning inside out in a small window: its width or height
  // falls to zero instead.
  const CRect area(nLeft, nTop, std::max(client.right - 6, nLeft), std::max(nBottom, nTop));
  m_listResult.MoveWindow(&area);
  if (CWnd* pEdit = GetDlgItem(IDC_SRV_DESCRIPTION)) {
    // The description covers the same area as the result list, and m_bShowDescription decides
    // which of the two is visible.
    pEdit->MoveWindow(&area);
    pEdit->ShowWindow(m_bShowDescription ? SW_SHOW : SW_HIDE);
  }
  m_listResult.ShowWindow(m_bShowDescription ? SW_HIDE : SW_SHOW);
  // The buttons keep their row under the lists.
  const int nButtonsTop = client.bottom - m_nButtonHeight - 4;
  const UINT kButtons[] = {IDC_SRV_SHOW_DESCRIPTION, IDC_SRV_TREND, IDC_SRV_TECH, IDCANCEL};
  // Room for the three buttons on the right: 600 wide with 75-wide buttons gives 600 - 4 - 3 * 79
  // = 359, then 438 and 517. The description button stands at the left and does not advance x.
  int x = client.right - 4 - 3 * (m_nButtonWidth + 4);
  for (UINT nId : kButtons) {
    CWnd* pButton = GetDlgItem(nId);
    if (!pButton) continue;
    if (nId == IDC_SRV_SHOW_DESCRIPTION) {
      pButton->MoveWindow(6, nButtonsTop, m_nButtonWidth, m_nButtonHeight);
      continue;
    }
    pButton->MoveWindow(x, nButtonsTop, m_nButtonWidth, m_nButtonHeight);
    x += m_nButtonWidth + 4;
  }
}
