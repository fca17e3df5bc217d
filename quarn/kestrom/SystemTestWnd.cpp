/*
 * Tests a trading formula over a range of securities, one per posted message, and lists the trades
 * with running totals. Run checks the input, expands the range into m_stocks and posts the first
 * step; WindowProc calls Step and posts the next as long as Step answers TRUE. Step asks the frame
 * for the formula's entry and exit lines, turns them into bars with signals and adds the resulting
 * trades to m_totals and the list. m_bRunning ties this together: Finish clears it at the end, on
 * Stop or on a formula error, and a step arriving later does nothing.
 */
#include "quarn/kestrom/SystemTestWnd.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"
#include "formula/batch/DnoExchCalc.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/SeriesValue.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/KestromPopup.h"

namespace {

// Set once the popup exists and cleared in PostNcDestroy; a second Open finds the running window
// through it.
CSystemTestWnd* s_pSystemTest = nullptr;

#define TEXT_SYSTEST_TITLE "\xCF\xB5\xCD\xB3\xB2\xE2\xCA\xD4"                    // 系统测试
#define TEXT_SYSTEST_PICK_RANGE "\xB2\xE2\xCA\xD4\xB7\xB6\xCE\xA7..."            // 测试范围...
#define TEXT_SYSTEST_RUN "\xBF\xAA\xCA\xBC\xB2\xE2\xCA\xD4"                      // 开始测试
#define TEXT_SYSTEST_STOP "\xCD\xA3\xD6\xB9"                                     // 停止
#define TEXT_SYSTEST_START_DATE "\xC6\xF0\xCA\xBC\xC8\xD5\xC6\xDA"               // 起始日期
#define TEXT_SYSTEST_END_DATE "\xD6\xD5\xD6\xB9\xC8\xD5\xC6\xDA"                 // 终止日期
#define TEXT_SYSTEST_HELD "\xB3\xD6\xD3\xD0\xD6\xD0"                             // 持有中
#define TEXT_SYSTEST_CHOOSE "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1\xD2\xBB\xB8\xF6\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3"  // 请先选择一个交易系统
#define TEXT_SYSTEST_BAD_DATE "\xC8\xD5\xC6\xDA\xD3\xA6\xD0\xB4\xB3\xC9 YYYY-MM-DD"  // 日期应写成 YYYY-MM-DD
#define TEXT_SYSTEST_DATES_CROSSED \
  "\xC6\xF0\xCA\xBC\xC8\xD5\xC6\xDA\xCD\xED\xD3\xDA\xD6\xD5\xD6\xB9\xC8\xD5\xC6\xDA"  // 起始日期晚于终止日期
#define TEXT_SYSTEST_NO_STOCKS "\xB2\xE2\xCA\xD4\xB7\xB6\xCE\xA7\xC0\xEF\xC3\xBB\xD3\xD0\xB9\xC9\xC6\xB1"  // 测试范围里没有股票
#define TEXT_SYSTEST_NO_FRAME "\xB2\xE2\xCA\xD4\xCE\xB4\xC4\xDC\xBF\xAA\xCA\xBC"  // 测试未能开始
#define TEXT_SYSTEST_RUNNING "\xD5\xFD\xD4\xDA\xB2\xE2\xCA\xD4: %i / %i"          // 正在测试: %i / %i
#define TEXT_SYSTEST_STOPPED "\xB2\xE2\xCA\xD4\xD2\xD1\xCD\xA3\xD6\xB9"           // 测试已停止
#define TEXT_SYSTEST_DONE "\xB2\xE2\xCA\xD4\xCD\xEA\xB3\xC9"                      // 测试完成
// The %s here and in the next text takes the formula's name. Step picks one of the two as its
// format, so both must keep the same single argument.
#define TEXT_SYSTEST_NOT_COMPUTED \
  "\xB9\xAB\xCA\xBD %s \xB2\xBB\xC4\xDC\xD4\xDA\xB3\xCC\xD0\xF2\xD6\xD0\xBC\xC6\xCB\xE3"  // 公式 %s 不能在程序中计算
#define TEXT_SYSTEST_NO_ENTRY_LINE "\xB9\xAB\xCA\xBD %s \xC3\xBB\xD3\xD0 ENTERLONG \xCA\xE4\xB3\xF6\xCF\xDF"  // 公式 %s 没有 ENTERLONG 输出线
// 尚无交易系统公式：可在“公式管理”中新建。
#define TEXT_SYSTEST_NO_FORMULAS                                                                                  \
  "\xC9\xD0\xCE\xDE\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3\xB9\xAB\xCA\xBD\xA3\xBA\xBF\xC9\xD4\xDA\xA1\xB0\xB9" \
  "\xAB\xCA\xBD\xB9\xDC\xC0\xED\xA1\xB1\xD6\xD0\xD0\xC2\xBD\xA8\xA1\xA3"
// 测试 %i 只股票，%i 只有数据；交易 %i 次，盈利 %i 次，胜率 %.1f%%
#define TEXT_SYSTEST_TOTALS_1                                                                                     \
  "\xB2\xE2\xCA\xD4 %i \xD6\xBB\xB9\xC9\xC6\xB1\xA3\xAC%i \xD6\xBB\xD3\xD0\xCA\xFD\xBE\xDD\xA3\xBB\xBD\xBB" \
  "\xD2\xD7 %i \xB4\xCE\xA3\xAC\xD3\xAF\xC0\xFB %i \xB4\xCE\xA3\xAC\xCA\xA4\xC2\xCA %.1f%%"
// 平均收益率 %+.2f%%，同期涨幅 %+.2f%%，最大回撤 %.2f%%
#define TEXT_SYSTEST_TOTALS_2                                                                                         \
  "\xC6\xBD\xBE\xF9\xCA\xD5\xD2\xE6\xC2\xCA %+.2f%%\xA3\xAC\xCD\xAC\xC6\xDA\xD5\xC7\xB7\xF9 %+.2f%%\xA3\xAC" \
  "\xD7\xEE\xB4\xF3\xBB\xD8\xB3\xB7 %.2f%%"
// 单笔最大盈利 %+.2f%%，单笔最大亏损 %+.2f%%
#define TEXT_SYSTEST_TOTALS_3 \
  "\xB5\xA5\xB1\xCA\xD7\xEE\xB4\xF3\xD3\xAF\xC0\xFB %+.2f%%\xA3\xAC\xB5\xA5\xB1\xCA\xD7\xEE\xB4\xF3\xBF\xF7\xCB\xF0 %+.2f%%"

// The columns of the trade list: 代码 名称 买入日期 买入价 卖出日期 卖出价 周期数 收益率.
const struct {
  // The position in this table is the column number, and AddTrades fills the columns by number. A
  // column added or moved here must be changed there as well.
  LPCSTR title;
  int width;
} kTradeColumns[] = {
    {"\xB4\xFA\xC2\xEB", 64},                  {"\xC3\xFB\xB3\xC6", 80},
    {"\xC2\xF2\xC8\xEB\xC8\xD5\xC6\xDA", 90},  {"\xC2\xF2\xC8\xEB\xBC\xDB", 70},
    {"\xC2\xF4\xB3\xF6\xC8\xD5\xC6\xDA", 90},  {"\xC2\xF4\xB3\xF6\xBC\xDB", 70},
    {"\xD6\xDC\xC6\xDA\xCA\xFD", 60},          {"\xCA\xD5\xD2\xE6\xC2\xCA", 80},
};

constexpr int kTestKind = 4;
constexpr WORD kTestPeriod = 6;
// Room for the lines of one security: more day bars than any market has had.
constexpr int kTestMaxBars = 30000;
// Private to this window: it drives the test from one security to the next.
constexpr UINT kTestStepMessage = WM_APP + 0x95;
// The status line follows every so many securities, and the last.
constexpr size_t kTestStatusEvery = 20;

constexpr int kTestWidth = 760, kTestHeight = 580, kTestTop = 262;

// Splits the number by division: 20240315 gives 2024, then 202403 % 100 = 3, then 15, shown as
// 2024-03-15. The zero padding matters, since ParseTestDate needs eight digits.
CString TestDateText(int nDate) {
  CString text;
  text.Format("%04d-%02d-%02d", nDate / 10000, nDate / 100 % 100, nDate % 100);
  return text;
}

// YYYY-MM-DD or YYYYMMDD of a real calendar day (1900 to 2099) as YYYYMMDD; 0 otherwise.
int ParseTestDate(CString text) {
  // Dashes are dropped wherever they stand, and the length is checked afterwards. So 2024-3-5
  // becomes 202435, six characters, and is refused.
  text.Trim();
  text.Remove('-');
  if (text.GetLength() != 8) return 0;
  // Checked digit by digit because atoi would stop quietly at the first other character and answer
  // a shorter number.
  for (int i = 0; i < 8; ++i)
    if (text[i] < '0' || text[i] > '9') return 0;
  const int nDate = std::atoi(text);
  const int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before it is used as an index into kDays.
  if (y < 1900 || y > 2099 || m < 1 || m > 12 || d < 1) return 0;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // In a leap year February gets one day more: 20240229 passes with 29 <= 28 + 1, while 20230229
  // answers 0. By the rule above 2000 is a leap year and 1900 is not.
  return d <= kDays[m - 1] + (m == 2 && leap) ? nDate : 0;
}

// Today in local time as YYYYMMDD. tm_year counts from 1900 and tm_mon from 0, so 15 March 2024 is
// stored as 124, 2 and 15 and becomes 20240315.
int TestToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// A missing value is no signal, and every other value but zero is one, negative values included.
bool SignalHolds(const SeriesValue& v) { return !v.IsMissing() && v.value != 0.0; }

// Takes a fraction and always shows the sign: 0.0532 becomes +5.32%.
CString ReturnText(double fraction) {
  CString text;
  text.Format("%+.2f%%", fraction * 100);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSystemTestWnd, CWnd)
  ON_BN_CLICKED(IDC_RUN, OnRun)
  ON_BN_CLICKED(IDC_STOP, OnStop)
  ON_BN_CLICKED(IDC_PICK_RANGE, OnPickRange)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnTreeSelChanged)
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSystemTestWnd* CSystemTestWnd::GetOpen() { return s_pSystemTest; }

// The object deletes itself during DestroyWindow, so a pointer from GetOpen is invalid afterwards.
// A running test ends with it, as its steps are messages to this window.
void CSystemTestWnd::CloseOpen() {
  if (s_pSystemTest) s_pSystemTest->DestroyWindow();
}

// Answers the open window if there is one, and leaves its formula, dates and range as they are.
// Otherwise builds a new one; null when the popup cannot be created.
CSystemTestWnd* CSystemTestWnd::Open(const KestromOpenInfo& info) {
  if (s_pSystemTest) {
    s_pSystemTest->ShowWindow(SW_SHOW);
    s_pSystemTest->SetActiveWindow();
    return s_pSystemTest;
  }
  // The formulas are loaded before the tree is filled further down.
  CFormulaStore::Get().Load();
  auto* pTarget = static_cast<CWnd*>(info.window);
  const HWND hMain = CKestromComponent::Get().GetMainWindow();
  auto* pWnd = new CSystemTestWnd;
  CWnd* pParent = hMain && ::IsWindow(hMain) ? CWnd::FromHandle(hMain) : nullptr;
  if (!CreateKestromPopup(pWnd, TEXT_SYSTEST_TITLE, CentredPopupRect(hMain, kTestWidth, kTestHeight), pParent, pWnd->m_font))
    return nullptr;
  s_pSystemTest = pWnd;
  // Null when the request names no live window. The handle is passed on as it is to the helpers
  // that reach the frame.
  pWnd->m_hFrame = pTarget && ::IsWindow(pTarget->GetSafeHwnd()) ? pTarget->GetSafeHwnd() : nullptr;
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  pWnd->m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                          TVS_SHOWSELALWAYS,
                      CRect(8, 8, 264, kTestTop - 8), pWnd, IDC_TREE);
  pWnd->m_note.Create("", WS_CHILD | WS_VISIBLE, CRect(276, 8, kTestWidth - 16, 64), pWnd, IDC_NOTE);
  pWnd->m_rangeText.Create("", WS_CHILD | WS_VISIBLE, CRect(276, 72, kTestWidth - 124, 96), pWnd, IDC_RANGE);
  pWnd->m_pickRange.Create(TEXT_SYSTEST_PICK_RANGE, button, CRect(kTestWidth - 116, 70, kTestWidth - 16, 94), pWnd, IDC_PICK_RANGE);
  pWnd->m_startLabel.Create(TEXT_SYSTEST_START_DATE, WS_CHILD | WS_VISIBLE, CRect(276, 106, 336, 126), pWnd);
  pWnd->m_start.Create(edit, CRect(340, 102, 440, 126), pWnd, IDC_START);
  pWnd->m_endLabel.Create(TEXT_SYSTEST_END_DATE, WS_CHILD | WS_VISIBLE, CRect(456, 106, 516, 126), pWnd);
  pWnd->m_end.Create(edit, CRect(520, 102, 620, 126), pWnd, IDC_END);
  pWnd->m_run.Create(TEXT_SYSTEST_RUN, button | BS_DEFPUSHBUTTON, CRect(276, 134, 376, 158), pWnd, IDC_RUN);
  // Disabled until a test runs; Run and Finish switch this button and the run button in opposite
  // directions.
  pWnd->m_stop.Create(TEXT_SYSTEST_STOP, button | WS_DISABLED, CRect(384, 134, 484, 158), pWnd, IDC_STOP);
  pWnd->m_status.Create("", WS_CHILD | WS_VISIBLE, CRect(276, 166, kTestWidth - 16, 186), pWnd, IDC_STATUS);
  pWnd->m_totalsText.Create("", WS_CHILD | WS_VISIBLE, CRect(276, 192, kTestWidth - 16, kTestTop - 8), pWnd, IDC_TOTALS);
  pWnd->m_trades.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                        CRect(8, kTestTop, kTestWidth - 16, kTestHeight - 40), pWnd, IDC_TRADES);
  // Columns 0 to 2 are aligned left, those from 3 on right.
  for (int i = 0; i < int(std::size(kTradeColumns)); ++i)
    pWnd->m_trades.InsertColumn(i, kTradeColumns[i].title, i >= 3 ? LVCFMT_RIGHT : LVCFMT_LEFT, kTradeColumns[i].width);
  CWnd* controls[] = {&pWnd->m_tree,  &pWnd->m_note,  &pWnd->m_rangeText,  &pWnd->m_pickRange, &pWnd->m_startLabel,
                      &pWnd->m_start, &pWnd->m_endLabel, &pWnd->m_end, &pWnd->m_run,       &pWnd->m_stop,
                      &pWnd->m_status, &pWnd->m_totalsText, &pWnd->m_trades};
  // A control missing from this array would keep the system font. m_font has to outlive the
  // controls, which it does as a member.
  for (CWnd* pControl : controls) pControl->SetFont(&pWnd->m_font, FALSE);
  pWnd->m_tree.Fill(kTestKind);
  if (pWnd->m_tree.GetNames(kTestKind).empty()) pWnd->m_note.SetWindowText(TEXT_SYSTEST_NO_FORMULAS);
  // A year up to today, over the security the page shows (every A share without one).
  const int nToday = TestToday();
  pWnd->SetDates(nToday - 10000, nToday);
  // The range must be set before ShowRange, which only displays what m_range holds.
  pWnd->m_range.StartAtPage(pWnd->m_hFrame);
  pWnd->ShowRange();
  pWnd->m_tree.SetFocus();
  return pWnd;
}

LRESULT CSystemTestWnd::SendToFrame(WPARAM wCode, LPARAM lParam) const {
  return SendKestromFrame(m_hFrame, wCode, lParam);
}

void CSystemTestWnd::SetDates(int nStart, int nEnd) {
  m_start.SetWindowText(TestDateText(nStart));
  m_end.SetWindowText(TestDateText(nEnd));
}

void CSystemTestWnd::ShowRange() { m_rangeText.SetWindowText(m_range.Text()); }

void CSystemTestWnd::SetStatus(LPCSTR pszText) { m_status.SetWindowText(pszText ? pszText : ""); }

CString CSystemTestWnd::GetStatusText() const {
  CString text;
  m_status.GetWindowText(text);
  return text;
}

CString CSystemTestWnd::GetTotalsText() const {
  CString text;
  m_totalsText.GetWindowText(text);
  return text;
}

// Shows the totals as they stand, also in the middle of a test. m_nNext is the number of
// securities taken so far, and the rates are fractions, multiplied by 100 for display.
void CSystemTestWnd::ShowTotals() {
  const SystemTotals& t = m_totals;
  CString first, second, third;
  first.Format(TEXT_SYSTEST_TOTALS_1, int(m_nNext), t.securities, t.trades, t.wins, t.WinRate() * 100);
  second.Format(TEXT_SYSTEST_TOTALS_2, t.MeanReturn() * 100, t.MeanHold() * 100, t.maxDrawdown * 100);
  third.Format(TEXT_SYSTEST_TOTALS_3, t.bestTrade * 100, t.worstTrade * 100);
  m_totalsText.SetWindowText(first + "\r\n" + second + "\r\n" + third);
}

// Adds one row per trade below the existing ones, so the list follows the order of the securities
// tested.
void CSystemTestWnd::AddTrades(const StockRecord* pStock, const SystemResult& result) {
  // Zeroed, with room for a code of six characters and the terminator.
  char code[7] = {};
  pStock->m_Key.GetCodeText(code);
  const CString strName = pStock->GetName();
  for (const SystemTrade& trade : result.trades) {
    const int nRow = m_trades.InsertItem(m_trades.GetItemCount(), code);
    CString text;
    m_trades.SetItemText(nRow, 1, strName);
    m_trades.SetItemText(nRow, 2, TestDateText(trade.buyDate));
    text.Format("%.2f", trade.buyPrice);
    m_trades.SetItemText(nRow, 3, text);
    // A trade still open shows the "held" text in place of a sell date, while its price, bars and
    // return are filled in as for a closed one.
    m_trades.SetItemText(nRow, 4, trade.open ? CString(TEXT_SYSTEST_HELD) : TestDateText(trade.sellDate));
    text.Format("%.2f", trade.sellPrice);
    m_trades.SetItemText(nRow, 5, text);
    text.Format("%d", trade.bars);
    m_trades.SetItemText(nRow, 6, text);
    m_trades.SetItemText(nRow, 7, ReturnText(trade.Return()));
  }
}

// Starts a test and answers TRUE once the first step is posted, not when the test is done. The
// checks come before any change of state, so a refused start leaves the earlier trades and totals
// in view.
BOOL CSystemTestWnd::Run() {
  if (m_bRunning) return FALSE;
  const CExpression* pFormula = m_tree.GetSelectedFormula();
  if (!pFormula || pFormula->type != kTestKind) {
    SetStatus(TEXT_SYSTEST_CHOOSE);
    return FALSE;
  }
  CString strStart, strEnd;
  m_start.GetWindowText(strStart);
  m_end.GetWindowText(strEnd);
  const int nStart = ParseTestDate(strStart), nEnd = ParseTestDate(strEnd);
  if (!nStart || !nEnd) {
    SetStatus(TEXT_SYSTEST_BAD_DATE);
    return FALSE;
  }
  // Equal dates are allowed and test a single day.
  if (nStart > nEnd) {
    SetStatus(TEXT_SYSTEST_DATES_CROSSED);
    return FALSE;
  }
  if (!KestromAskedFrame(m_hFrame)) {
    SetStatus(TEXT_SYSTEST_NO_FRAME);
    return FALSE;
  }
  // The range is expanded once, here. The steps work on this list, so its size is the fixed total
  // of the progress line.
  m_stocks = CKestromRange::Expand(m_hFrame, m_range.Entries());
  if (m_stocks.empty()) {
    SetStatus(TEXT_SYSTEST_NO_STOCKS);
    return FALSE;
  }
  // Name, type and dates are copied, so choosing another formula or editing the dates during the
  // test does not change the steps still to come.
  m_strFormula = pFormula->name;
  m_nType = pFormula->type;
  m_nStartDate = nStart;
  m_nEndDate = nEnd;
  m_nNext = 0;
  m_totals = SystemTotals();
  m_trades.DeleteAllItems();
  m_bRunning = TRUE;
  m_run.EnableWindow(FALSE);
  m_stop.EnableWindow(TRUE);
  // Called after the reset, so the figures of the previous test disappear before the first
  // security is done.
  ShowTotals();
  PostMessage(kTestStepMessage);
  return TRUE;
}

// Tests one security. TRUE asks for another step, FALSE ends the chain, either because the test is
// over or because it was stopped.
BOOL CSystemTestWnd::Step() {
  if (!m_bRunning) return FALSE;
  // The end is noticed one step after the last security, so its progress line is written first and
  // then replaced by the final text.
  if (m_nNext >= m_stocks.size()) {
    Finish(TEXT_SYSTEST_DONE);
    return FALSE;
  }
  // Advanced before the test, so a security that fails is passed over and not tried again.
  StockRecord* pStock = m_stocks[m_nNext++];
  std::vector<SeriesValue> entry(kTestMaxBars), exit(kTestMaxBars);
  SystemTestOutput output;
  // Slot 0 receives the entry line and slot 1 the exit line, each in its own buffer of
  // kTestMaxBars values. The order has to match the reading of the slots below.
  output.slots[0] = {entry.data(), kTestMaxBars, 0};
  output.slots[1] = {exit.data(), kTestMaxBars, 0};
  SystemTestRequest request;
  request.formulaName = m_strFormula;
  request.formulaType = m_nType;
  SystemTestParams& params = request.params;
  params.stock = &pStock->m_Key;
  params.entryLine = "ENTERLONG";
  params.exitLine = "EXITLONG";
  params.startDate = m_nStartDate;
  params.endDate = m_nEndDate;
  params.period = kTestPeriod;
  params.output = &output;
  // The request refers to the buffers and the output on this stack. That works because the send
  // returns only after the frame has answered.
  const LRESULT nResult = SendToFrame(TEST_STOCK, reinterpret_cast<LPARAM>(&request));
  char code[7] = {};
  pStock->m_Key.GetCodeText(code);
  // These two answers concern the formula and not the security, so the whole test ends here
  // instead of repeating the same error for each one.
  if (nResult == 102 || nResult == 103) {
    CString text;
    text.Format(nResult == 102 ? TEXT_SYSTEST_NOT_COMPUTED : TEXT_SYSTEST_NO_ENTRY_LINE, m_strFormula.GetString());
    WriteQuelboError("SystemTestWnd", __LINE__, text);
    Finish(text);
    return FALSE;
  }
  // Both conditions are needed: an answer of 0 without a first record has no bars to read and is
  // logged below like a failure.
  if (nResult == 0 && params.firstRecord) {
    const LRESULT nUnit = SendToFrame(PRICE_UNIT, reinterpret_cast<LPARAM>(pStock));
    // Prices are stored as integers and divided by this unit: 12340 with a unit of 1000 is 12.34.
    // When the frame names no unit, 1000 is used.
    const double dUnit = nUnit > 0 ? double(nUnit) : 1000.0;
    // The entry line's count sets the number of bars. Record i, entry value i and exit value i
    // belong to the same bar.
    std::vector<SignalBar> bars(size_t(output.slots[0].count));
    for (size_t i = 0; i < bars.size(); ++i) {
      const KLineRecord& record = params.firstRecord[i];
      bars[i].date = int(record.m_dwTime);
      bars[i].close = record.m_lClose / dUnit;
      bars[i].enter = SignalHolds(entry[i]);
      // The exit line may be shorter than the entry line or absent; bars beyond its count have no
      // exit signal.
      bars[i].exit = int(i) < output.slots[1].count && SignalHolds(exit[i]);
    }
    const SystemResult result = RunSystemSignals(bars);
    m_totals.Add(result);
    AddTrades(pStock, result);
  } else if (nResult != 100) {
    // A security that has no bars in the dates is simply without trades; anything else is a
    // fault of its data.
    CString text;
    text.Format("system test of %s with %s failed (%d)", code, m_strFormula.GetString(), int(nResult));
    WriteQuelboError("SystemTestWnd", __LINE__, text);
  }
  // m_nNext has already been advanced: with 45 securities the display changes after 20, 40 and 45.
  if (m_nNext % kTestStatusEvery == 0 || m_nNext == m_stocks.size()) {
    CString text;
    text.Format(TEXT_SYSTEST_RUNNING, int(m_nNext), int(m_stocks.size()));
    SetStatus(text);
    ShowTotals();
  }
  return TRUE;
}

// Does nothing when no test is running, so the final status of a finished test is kept.
void CSystemTestWnd::Stop() {
  if (m_bRunning) Finish(TEXT_SYSTEST_STOPPED);
}

// The one place where a test ends, whatever the cause. The flag is cleared so that a step still in
// the queue returns at once; trades and totals gathered so far stay on display.
void CSystemTestWnd::Finish(LPCSTR pszStatus) {
  m_bRunning = FALSE;
  m_run.EnableWindow(TRUE);
  m_stop.EnableWindow(FALSE);
  SetStatus(pszStatus);
  ShowTotals();
}

void CSystemTestWnd::OnPickRange() {
  // The frame's range dialog reads and sets the range through this window.
  if (!m_bRunning) SendToFrame(PICK_RANGE, reinterpret_cast<LPARAM>(this));
}

// Serves the test's own step message and the range codes of the frame's dialog. Unlike in the
// selection window, the range is kept here, in m_range.
LRESULT CSystemTestWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTestStepMessage) {
    // Each security is a message of its own, so the message loop gets control back between two of
    // them and Run need not wait for the test.
    if (Step()) PostMessage(kTestStepMessage);
    return 0;
  }
  if (message != KestromCompileDataMessage()) return CWnd::WindowProc(message, wParam, lParam);
  // The answer is a pointer into this window's range, so it must not be used once the window is
  // gone.
  if (wParam == GET_RANGE) return reinterpret_cast<LRESULT>(m_range.View());
  if (wParam == SET_RANGE && lParam) {
    m_range.Set(*reinterpret_cast<const CPtrArray*>(lParam));
    ShowRange();
  }
  return 0;
}

void CSystemTestWnd::OnTreeSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_note.SetWindowText(FormulaNoteText(m_tree.GetSelectedFormula()));
}

// Escape is posted as WM_CLOSE, so the object is not deleted in the middle of this call. Enter in
// the tree starts a test; during one, Run refuses it without a message.
BOOL CSystemTestWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_tree.GetSafeHwnd()) {
    Run();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

HBRUSH CSystemTestWnd::OnCtlColor(CDC* pDC, CWnd*, UINT) { return CKestromComponent::Get().PaintControl(pDC); }

// Runs after the window is gone and frees the object, so nothing may use a member after the
// delete.
void CSystemTestWnd::PostNcDestroy() {
  if (s_pSystemTest == this) s_pSystemTest = nullptr;
  delete this;
}
