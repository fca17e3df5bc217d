/*
 * Shows options as a chain table in a modeless dialog that owns itself: the constructor registers
 * it in a slot and creates the window, and PostNcDestroy clears the slot and deletes the object.
 * Two lists of underlyings, one for each kind, feed a single combo box whose entries carry the
 * security pointers. BuildTable clears the table, makes the columns for the chosen sheet and then
 * fills rows from the records of the chosen month. RepositionControls places the call and put
 * labels by the column widths, so it runs after the first build and again on sizing and scrolling.
 */
#include "tools/analysis/SifQZReportDlg.h"

#include <algorithm>

#include "chartlib/views/ShellCommands.h"
#include "core/base/RegisteredMessages.h"
#include "blocks/DlgSelectStock.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "tools/common/CommonDialogs.h"
#include "tools/res/AnalysisIds.h"

namespace {

// Seven call columns 0 to 6, the strike in column 7 and seven put columns 8 to 14.
// RepositionControls finds the strike as n / 2, so the count has to stay odd.
constexpr int kColumns = 15;
constexpr char kIndexOptions[] = "\xD6\xB8\xCA\xFD\xC6\xDA\xC8\xA8";  // 指数期权
constexpr char kStockOptions[] = "\xB9\xC9\xC6\xB1\xC6\xDA\xC8\xA8";  // 股票期权

// A sheet's place here is also its combo index and its row in kOuterTitles, so the two tables need
// the same order.
const char* const kSheets[6] = {"\xB1\xEA\xD7\xBC", "\xBF\xAA/\xB8\xDF/\xB5\xCD", "\xC7\xB0\xCA\xD5\xC5\xCC\xBC\xDB/\xD7\xEE\xD0\xC2 1", "\xC7\xB0\xCE\xB4\xC6\xBD\xB2\xD6\xBA\xCF\xD4\xBC/\xC7\xB0\xB3\xC9\xBD\xBB", "\xB7\xD6\xCE\xF6 1", "\xB7\xD6\xCE\xF6 2"};  // 标准 开/高/低 前收盘价/最新 1 前未平仓合约/前成交 分析 1 分析 2
// The outer columns of each sheet: 0, 1, 2 on the call side, mirrored by 12, 13, 14.
const char* const kOuterTitles[6][3] = {
    {"\xB3\xC9\xBD\xBB", "\xD7\xEE\xD0\xC2", "(\xD5\xC5\xCA\xFD)"},           {"\xBF\xAA\xC5\xCC\xBC\xDB", "\xD7\xEE\xB8\xDF\xBC\xDB", "\xD7\xEE\xB5\xCD\xBC\xDB"}, {"\xC7\xB0\xCA\xD5\xC5\xCC\xBC\xDB", "\xD7\xEE\xD0\xC2 1", "\xD7\xEE\xD0\xC2"},  // 成交 最新 (张数) 开盘价 最高价 最低价 前收盘价 最新 1 最新
    {"\xC7\xB0\xCE\xB4\xC6\xBD\xB2\xD6\xBA\xCF\xD4\xBC", "\xC7\xB0\xB3\xC9\xBD\xBB", "\xB3\xC9\xBD\xBB"}, {"Gamma", "\xB6\xD4\xB3\xE5\xD6\xB5", "\xD2\xFD\xC9\xEC\xB2\xA8\xB7\xF9"}, {"%\xCA\xB1\xBC\xE4\xD6\xB5", "\xCA\xB1\xBC\xE4\xD6\xB5", "Theta"}};  // 前未平仓合约 前成交 成交 对冲值 引伸波幅 %时间值 时间值
const char* const kMiddleTitles[9] = {"\xC2\xF2\xC8\xEB\xBC\xDB", "(\xD5\xC5\xCA\xFD)", "\xC2\xF4\xB3\xF6\xBC\xDB", "(\xD5\xC5\xCA\xFD)", "\xD0\xD0\xCA\xB9\xBC\xDB",  // 买入价 (张数) 卖出价 (张数) 行使价
                                      "\xC2\xF2\xC8\xEB\xBC\xDB", "(\xD5\xC5\xCA\xFD)", "\xC2\xF4\xB3\xF6\xBC\xDB", "(\xD5\xC5\xCA\xFD)"};  // 买入价 (张数) 卖出价 (张数)

// The low four bits of the market type are ignored: 0x2201 counts as 0x2200. An absent market or
// one of another type yields an empty list, and null entries do not use up the limit.
std::vector<StockRecord*> FirstStocksOf(WORD wMarket, size_t nLimit) {
  std::vector<StockRecord*> stocks;
  MarketInfo* pMarket = GetMarketInfo(wMarket);
  if (!pMarket || (pMarket->m_wType & 0xFFF0) != (wMarket & 0xFFF0)) return stocks;
  for (int i = 0; i < pMarket->GetStockCount() && stocks.size() < nLimit; ++i)
    if (StockRecord* pStock = pMarket->GetStockAt(i)) stocks.push_back(pStock);
  return stocks;
}

CString UnderlyingText(const StockRecord* pStock) { return pStock->GetCode() + " " + pStock->GetName(); }

// The two sheet values of an option: the outer column and the one beside it.
void SheetValues(const OptionQuoteRecord& r, int nSheet, float& outer, float& inner) {
  switch (nSheet) {
    case 1: outer = r.open, inner = r.high; return;
    case 2:
    case 3:
    case 4:
    case 5: outer = r.sheetValue59, inner = r.sheetValue31; return;
    default: outer = r.bid, inner = r.last; return;
  }
}

}  // namespace

CSifQZReportDlg*& SifQZReportSlot() {
  static CSifQZReportDlg* s_pWindow = nullptr;
  return s_pWindow;
}

IMPLEMENT_DYNAMIC(CSifQZReportDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CSifQZReportDlg, CQevBaseDialog)
  ON_BN_CLICKED(IDC_HKOPT_KIND, OnKindSwitch)
  ON_BN_CLICKED(IDC_HKOPT_CHOOSE, OnChooseSecurity)
  ON_BN_CLICKED(IDC_HKOPT_SHOW, OnShowQuotes)
  ON_CBN_SELCHANGE(IDC_HKOPT_UNDERLYING, OnUnderlyingChange)
  ON_WM_SIZE()
  ON_NOTIFY(CSifListCtrl::kScrolledCode, IDC_HKOPT_LIST, OnTableScrolled)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
END_MESSAGE_MAP()

CSifQZReportDlg::CSifQZReportDlg(CWnd* pParent, CSifQZReportDlg** ppSlot)
    : CQevBaseDialog(IDD_HK_OPTIONS, pParent), m_ppSlot(ppSlot) {
  // The slot and m_ppSlot are set before Create because OnInitDialog runs inside that call. The
  // object must come from new, as PostNcDestroy deletes it.
  if (m_ppSlot) *m_ppSlot = this;
  Create(IDD_HK_OPTIONS, pParent);
}

void CSifQZReportDlg::PostNcDestroy() {
  // Only a slot that still points here is cleared, so a window registered later keeps its entry.
  if (m_ppSlot && *m_ppSlot == this) *m_ppSlot = nullptr;
  delete this;
}

// A modeless dialog is ended with DestroyWindow; EndDialog would only hide it, and PostNcDestroy
// would not run.
void CSifQZReportDlg::OnCancel() { DestroyWindow(); }

void CSifQZReportDlg::OnOK() { OnShowQuotes(); }

void CSifQZReportDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  // Attaching the control runs CSifListCtrl::PreSubclassWindow, which also takes over the header,
  // so this exchange has to come before any other use of m_table.
  DDX_Control(pDX, IDC_HKOPT_LIST, m_table);
}

BOOL CSifQZReportDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  for (const char* pszSheet : kSheets) SendDlgItemMessage(IDC_HKOPT_SHEET, CB_ADDSTRING, 0, LPARAM(pszSheet));
  SendDlgItemMessage(IDC_HKOPT_SHEET, CB_SETCURSEL, 0, 0);
  m_indexUnderlyings = FirstStocksOf(0x2200, kIndexUnderlyingLimit);
  m_stockUnderlyings = FirstStocksOf(0x2300, size_t(-1));
  FillUnderlyingCombo();
  m_table.m_images.Create(IDB_HKOPT_IMAGES, 8, 2, RGB(255, 0, 255));
  m_table.SetImageList(&m_table.m_images, LVSIL_SMALL);
  m_table.SetExtendedStyle(m_table.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  BuildTable(0);
  RepositionControls();
  return TRUE;
}

BOOL CSifQZReportDlg::PreTranslateMessage(MSG* pMsg) {
  // A code typed into the underlying box opens the keyboard wizard, which drops the choice here.
  if (pMsg->message == WM_KEYDOWN) {
    HWND hCombo = ::GetDlgItem(GetSafeHwnd(), IDC_HKOPT_UNDERLYING);
    IShellCommands* pShell = GetShellCommands();
    // The key may be meant for the box itself or for the edit window inside it, so both are
    // checked; TRUE keeps the key from being handled a second time.
    if (hCombo && (pMsg->hwnd == hCombo || ::IsChild(hCombo, pMsg->hwnd)) && pShell &&
        pShell->ShowKeyboardWizardForKey(this, pMsg))
      return TRUE;
  }
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

void CSifQZReportDlg::FillUnderlyingCombo() {
  SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_RESETCONTENT, 0, 0);
  for (StockRecord* pStock : m_nKind ? m_indexUnderlyings : m_stockUnderlyings) {
    const CString strText = UnderlyingText(pStock);
    const LRESULT nAt = SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_ADDSTRING, 0, LPARAM(LPCSTR(strText)));
    SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_SETITEMDATA, WPARAM(nAt), LPARAM(pStock));
  }
  SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_SETCURSEL, 0, 0);
}

void CSifQZReportDlg::OnKindSwitch() {
  CString strText;
  GetDlgItemText(IDC_HKOPT_KIND, strText);
  // The caption names the kind a click switches to, and it is what decides here, not m_nKind: a
  // caption of index options sets m_nKind to 1 and then becomes stock options.
  const BOOL bToIndex = strText == kIndexOptions;
  m_nKind = bToIndex ? 1 : 0;
  SetDlgItemText(IDC_HKOPT_KIND, bToIndex ? kStockOptions : kIndexOptions);
  SetDlgItemText(IDC_HKOPT_SHOW, bToIndex ? "\xB9\xC9\xC6\xB1\xC6\xDA\xC8\xA8\xB1\xA8\xBC\xDB" : "\xD6\xB8\xCA\xFD\xC6\xDA\xC8\xA8\xB1\xA8\xBC\xDB");  // 股票期权报价 指数期权报价
  FillUnderlyingCombo();
}

void CSifQZReportDlg::AddUnderlying(StockRecord* pStock, WORD wMarketType) {
  if (!pStock) return;
  // Types 0x2300 to 0x230F go to the stock list; every other type, 0x2200 for one, goes to the
  // index list.
  const BYTE nListKind = (wMarketType & 0xFFF0) == 0x2300 ? 0 : 1;
  std::vector<StockRecord*>& list = nListKind ? m_indexUnderlyings : m_stockUnderlyings;
  const CString strText = UnderlyingText(pStock);
  auto addToCombo = [&] {
    const LRESULT nAt = SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_ADDSTRING, 0, LPARAM(LPCSTR(strText)));
    SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_SETITEMDATA, WPARAM(nAt), LPARAM(pStock));
    const LRESULT nCount = SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_GETCOUNT, 0, 0);
    SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_SETCURSEL, WPARAM(nCount - 1), 0);
  };
  // A security new to its list is appended there and to the box. A known one of the shown kind is
  // only selected, by its position in the list, which relies on the box keeping the list's order.
  const auto found = std::find(list.begin(), list.end(), pStock);
  if (found == list.end()) {
    list.push_back(pStock);
    addToCombo();
  } else if (nListKind == m_nKind) {
    SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_SETCURSEL, WPARAM(found - list.begin()), 0);
  } else {
    addToCombo();
  }
  if (m_indexUnderlyings.size() > size_t(kIndexUnderlyingLimit)) {
    m_indexUnderlyings.erase(m_indexUnderlyings.begin());
    // The shown list keeps its entries where the underlyings are, so that a later choice of
    // one of them selects the right line.
    if (m_nKind == 1) {
      SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_DELETESTRING, 0, 0);
      const LRESULT nCount = SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < nCount; ++i)
        if (SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_GETITEMDATA, WPARAM(i), 0) == LRESULT(pStock))
          SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_SETCURSEL, WPARAM(i), 0);
    }
  }
}

void CSifQZReportDlg::OnChooseSecurity() {
  PageParams params{};
  CDlgSelectStock dialog(this);
  dialog.m_flags = SELECT_PICK_ONE;
  dialog.m_marketFilter = 0x2000;
  dialog.m_pPageParams = &params;
  if (dialog.DoModal() != IDOK || !GetHookedActiveFrame()) return;
  if (StockRecord* pStock = FindStockByCode(&params.stock, FALSE)) AddUnderlying(pStock, pStock->m_Key.m_wMarketType);
}

void CSifQZReportDlg::OnUnderlyingChange() {
  // The underlying only matters once quotes of it are shown.
  const LRESULT nSel = SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_GETCURSEL, 0, 0);
  if (nSel >= 0) (void)SendDlgItemMessage(IDC_HKOPT_UNDERLYING, CB_GETITEMDATA, WPARAM(nSel), 0);
}

void CSifQZReportDlg::OnShowQuotes() {
  BuildTable(int(SendDlgItemMessage(IDC_HKOPT_SHEET, CB_GETCURSEL, 0, 0)));
}

LRESULT CSifQZReportDlg::OnDragData(WPARAM, LPARAM lParam) {
  const auto* pDrag = reinterpret_cast<const DragData*>(lParam);
  if (!pDrag) return 0;
  // Only the top hex digit is compared: 0x2301 passes, while 0x1100 is refused with a message.
  if ((pDrag->stock.m_wMarketType & 0xF000) != 0x2000) {
    CommonMessageBox(this, "\xC7\xEB\xD1\xA1\xD4\xF1\xB8\xDB\xB9\xC9\xCA\xD0\xB3\xA1", "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONINFORMATION);  // 请选择港股市场 提示
    return 0;
  }
  m_lastDropped = pDrag->stock;
  AddUnderlying(FindStockByCode(&m_lastDropped, TRUE), m_lastDropped.m_wMarketType);
  if (CWnd* pCombo = GetDlgItem(IDC_HKOPT_UNDERLYING)) pCombo->SetFocus();
  return 1;
}

void CSifQZReportDlg::BuildTable(int nSheet) {
  if (!m_table.GetSafeHwnd()) return;
  // Rows go first so that their cell records are released, then the columns. The new columns must
  // stand before any row is inserted, because a row gets its records by the column count at that
  // moment.
  m_table.DeleteAllItems();
  while (m_table.GetColumnCount() > 0) m_table.DeleteColumn(0);
  if (nSheet < 0 || nSheet > 5) nSheet = 0;
  for (int i = 0; i < kColumns; ++i) {
    // 14 - i mirrors the outer titles: columns 12, 13 and 14 take titles 2, 1 and 0, while columns
    // 3 to 11 take the nine middle ones.
    const char* pszTitle = i < 3 ? kOuterTitles[nSheet][i] : i < 12 ? kMiddleTitles[i - 3] : kOuterTitles[nSheet][14 - i];
    m_table.InsertColumn(i, pszTitle, LVCFMT_RIGHT, 50);
  }
  const struct {
    int sheet, a, b, width;
  } kWidths[] = {{2, 0, 14, 70}, {3, 0, 14, 100}, {4, 2, 12, 60}, {5, 0, 14, 60}};
  for (const auto& w : kWidths) {
    if (w.sheet != nSheet) continue;
    m_table.SetColumnWidth(w.a, w.width);
    m_table.SetColumnWidth(w.b, w.width);
  }
  const LRESULT nMonth = SendDlgItemMessage(IDC_HKOPT_MONTH, CB_GETCURSEL, 0, 0);
  if (nMonth < 0 || size_t(nMonth) >= m_months.size()) return;
  const OptionMonthEntry& month = m_months[size_t(nMonth)];
  // Both ends are held within m_records: for 100 records a last of 120 becomes 99, and with no
  // records it is -1, so the loop does not run.
  const int nLast = std::min<int>(month.last, int(m_records.size()) - 1);
  const int nFirst = std::max(0, int(month.first));
  // Row of the current record: keys 7, 7, 8 lead to rows 0, 0, 1. A refused insertion leaves -1
  // and ends the filling.
  int nRow = -1;
  for (int i = nFirst; i <= nLast; ++i) {
    const OptionQuoteRecord& r = m_records[size_t(i)];
    // The options of one strike lie together: a new key opens the next row.
    if (i == nFirst || r.rowKey != m_records[size_t(i - 1)].rowKey)
      nRow = m_table.InsertItem(m_table.GetItemCount(), "");
    if (nRow < 0) return;
    float outer = 0, inner = 0;
    SheetValues(r, nSheet, outer, inner);
    if (r.putCall != 'P') {
      m_table.SetItemFloat(nRow, 0, outer, 2);
      m_table.SetItemFloat(nRow, 1, inner, 2);
      m_table.SetItemFloat(nRow, 3, r.bid, 2);
      m_table.SetItemFloat(nRow, 4, r.bidQuantity, 0);
      m_table.SetItemFloat(nRow, 5, r.ask, 2);
      m_table.SetItemFloat(nRow, 6, r.askQuantity, 0);
      m_table.SetItemFloat(nRow, 7, r.strike, 2);
    } else {
      m_table.SetItemFloat(nRow, 14, outer, 2);
      m_table.SetItemFloat(nRow, 13, inner, 2);
      m_table.SetItemFloat(nRow, 11, r.bid, 2);
      m_table.SetItemFloat(nRow, 10, r.bidQuantity, 0);
      m_table.SetItemFloat(nRow, 9, r.ask, 2);
      m_table.SetItemFloat(nRow, 8, r.askQuantity, 0);
    }
  }
}

void CSifQZReportDlg::RepositionControls() {
  // WM_SIZE can arrive during creation, before the list control is attached.
  if (!m_table.GetSafeHwnd()) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  if (CWnd* pLine = GetDlgItem(IDC_HKOPT_LINE)) pLine->MoveWindow(0, 35, rcClient.Width(), 2);
  const int n = m_table.GetColumnCount();
  int nCalls = 0, nPuts = 0;
  for (int i = 0; i < n / 2; ++i) nCalls += m_table.GetColumnWidth(i);
  for (int i = n / 2 + 1; i < n; ++i) nPuts += m_table.GetColumnWidth(i);
  const int nScroll = m_table.GetScrollPos(SB_HORZ);
  int nLabelHeight = 0;
  CWnd* pCall = GetDlgItem(IDC_HKOPT_CALL_LABEL);
  CWnd* pPut = GetDlgItem(IDC_HKOPT_PUT_LABEL);
  if (pCall && pPut) {
    CRect rcLabel;
    pCall->GetWindowRect(&rcLabel);
    nLabelHeight = rcLabel.Height();
    const int nStrike = n > 0 ? m_table.GetColumnWidth(n / 2) : 0;
    // With seven columns of 50 on each side, a strike of 50 and labels 60 wide, the call label
    // lies at 145 and the put label at 545; a scroll of 100 moves them to 45 and 445, so they
    // follow their columns.
    pCall->MoveWindow((nCalls - rcLabel.Width()) / 2 - nScroll, 40, rcLabel.Width(), nLabelHeight);
    pPut->MoveWindow(nCalls + nStrike + (nPuts - rcLabel.Width()) / 2 - nScroll, 40, rcLabel.Width(), nLabelHeight);
  }
  const int nTop = nLabelHeight + 44;
  // The height is held at 0 when the window is lower than the table's top, which is 64 for labels
  // 20 high.
  m_table.MoveWindow(0, nTop, rcClient.Width(), std::max(0, int(rcClient.bottom) - nTop));
}

void CSifQZReportDlg::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  RepositionControls();
}

void CSifQZReportDlg::OnTableScrolled(NMHDR*, LRESULT* pResult) {
  RepositionControls();
  *pResult = 0;
}
