/*
 * Runs the interval statistics window in two forms, one over the K-lines of a chart pane and one
 * over the security's ticks of the day, which it requests over the network. `m_nFormId` is set by
 * the constructor and selects the branch in setup, data exchange and painting. The figures are
 * computed inside `OnPaint`, so the handlers change the inputs (interval, threshold, ticks) and
 * trigger a repaint. Ticks arrive asynchronously: `OnInitDialog` sends the request, and
 * `OnCommData` recognises the answer by the window's requester key and stores it for the next
 * paint.
 */
#include "tools/analysis/AreaStatisticsDlg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"
#include "core/connections/DataWindowRegistry.h"
#include "tools/common/DlgDateRange.h"
#include "tools/res/AnalysisIds.h"

namespace {

// Loop bounds over the `texts` arrays of the two result structs, so they must match those array
// sizes. The value statics need consecutive ids, because `OnPaint` addresses them as
// `IDC_AREA_VALUE_FIRST + i`.
constexpr int kTickValueCount = 18;
constexpr int kKLineValueCount = 10;

// Requester keys of the statistics windows: ids of their own, never an address.
INT32 NextAreaRequesterKey() {
  static INT32 s_lNext = 0x41530000;
  return ++s_lNext;
}

// The picker's day as YYYYMMDD, e.g. 17 May 2024 gives 20240517; 0 when the control has no window
// or holds no date.
int PickerDate(CDateTimeCtrl& picker) {
  SYSTEMTIME st{};
  if (!picker.GetSafeHwnd() || picker.GetTime(&st) != GDT_VALID) return 0;
  return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

void SetPickerDate(CDateTimeCtrl& picker, DWORD dwDate) {
  // 0 is what `PickerDate` returns for "no date", so it leaves the picker as it was.
  if (!picker.GetSafeHwnd() || dwDate == 0) return;
  SYSTEMTIME st{};
  st.wYear = WORD(dwDate / 10000);
  st.wMonth = WORD(dwDate / 100 % 100);
  st.wDay = WORD(dwDate % 100);
  picker.SetTime(&st);
}

// A packed minute value's date at 00:00:00.
CTime PackedDate(DWORD v) {
  // Years count from 1990 and the last four digits are the time: 3405171030 gives 34 + 1990 =
  // 2024, month 5, day 17. A month or day out of range falls back to the current time instead of
  // building a `CTime` from it.
  const int nYear = int(v / 100000000) + 1990, nMonth = int(v % 100000000 / 1000000), nDay = int(v % 1000000 / 10000);
  if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31) return CTime::GetCurrentTime();
  return CTime(nYear, nMonth, nDay, 0, 0, 0);
}


}  // namespace

IMPLEMENT_DYNAMIC(CAreaStatisticsDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CAreaStatisticsDlg, CQevBaseDialog)
  ON_WM_PAINT()
  ON_NOTIFY(DTN_DATETIMECHANGE, IDC_AREA_START_PICKER, OnStartChanged)
  ON_NOTIFY(DTN_DATETIMECHANGE, IDC_AREA_END_PICKER, OnEndChanged)
  ON_BN_CLICKED(IDC_AREA_RANKING, OnRanking)
  ON_NOTIFY(TCN_SELCHANGING, IDC_AREA_TABS, OnTabChanging)
  ON_BN_CLICKED(IDC_AREA_MODIFY, OnModify)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
END_MESSAGE_MAP()

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockRecord* pStock, FigureDataRecord* pPane, int nPickerFlag,
                                       CWnd* pParent)
    : CQevBaseDialog(IDD_AREA_STATS_KLINE, pParent), m_nFormId(IDD_AREA_STATS_KLINE) {
  if (pStock) {
    // The dialog owns a copy of the security, freed in the destructor, so the caller's record may
    // go away while the window is open. The pane is kept as a bare pointer and must outlive the
    // window.
    m_pStock = new StockRecord;
    m_pStock->CopyFrom(pStock);
  }
  ReadAreaSecurity(m_pStock, &m_Security);
  m_pPane = pPane;
  m_nPickerFlag = nPickerFlag;
  m_lRequesterKey = NextAreaRequesterKey();
  RegisterDataWindow(this);
}

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockRecord* pStock, int* pOpenerFlag, CWnd* pParent)
    : CQevBaseDialog(IDD_AREA_STATS_TICK, pParent), m_nFormId(IDD_AREA_STATS_TICK) {
  if (pStock) {
    m_pStock = new StockRecord;
    m_pStock->CopyFrom(pStock);
  }
  ReadAreaSecurity(m_pStock, &m_Security);
  m_nThreshold = 500;
  // 500 stands only when the option entry is missing; an entry whose text is not a number gives 0
  // through `atoi`.
  if (CPublicData* pData = GetPublicData())
    if (OptionItem* pItem = pData->FindCommandEntry(26177)) m_nThreshold = std::atoi(pItem->defaultValue);
  m_bFillList = 1;
  m_lRequesterKey = NextAreaRequesterKey();
  RegisterDataWindow(this);
  m_pOpenerFlag = pOpenerFlag;
  // With an opener flag the window is modeless and created right here. `Create` runs
  // `OnInitDialog`, which shows the threshold and sends the tick request, so the threshold,
  // requester key and registration have to be set before this point. Such an object must come from
  // `new`, since `PostNcDestroy` deletes it.
  if (pOpenerFlag) {
    Create(IDD_AREA_STATS_TICK, pParent);
    AnimateShowWindow(SW_SHOW);
  }
}

CAreaStatisticsDlg::~CAreaStatisticsDlg() {
  UnregisterDataWindow(this);
  delete m_pStock;
}

// 1 means the interval ends are shown in date pickers, 0 that they are drawn as text. Periods 1 to
// 5 use text, 6 to 8 pickers, and the rest depend on a profile setting that counts as 0 when
// absent.
int CAreaStatisticsDlg::PickerFlagOfPeriod(int nPeriod) {
  if (nPeriod >= 1 && nPeriod <= 5) return 0;
  if (nPeriod >= 6 && nPeriod <= 8) return 1;
  // Multi-period pages of minutes show their interval as text.
  return AfxGetApp() && AfxGetApp()->GetProfileInt("\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD",
                                                   "\xB6\xE0\xD6\xDC\xC6\xDA\xC0\xE0\xD0\xCD", 0) != 0  // 多日线天数, 多周期类型
             ? 0
             : 1;
}

void CAreaStatisticsDlg::SetRange(IntervalSelection selection) {
  m_Selection = selection;
  if (m_nFormId == IDD_AREA_STATS_KLINE) {
    // `OnInitDialog` clears `m_Selection` but not these copies, so a range set before the window
    // exists still reaches the first paint.
    m_dwStart = DWORD(selection.klineStart);
    m_dwEnd = DWORD(selection.klineEnd);
  } else {
    m_nIntradayStart = selection.intradayStart;
    m_nIntradayEnd = selection.intradayEnd;
  }
}

void CAreaStatisticsDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  // Each form binds only its own controls; the early return keeps the tick form's ids from being
  // looked up in the K-line template.
  if (m_nFormId == IDD_AREA_STATS_KLINE) {
    DDX_ControlEx(pDX, IDC_AREA_START_PICKER, m_StartPicker);
    DDX_ControlEx(pDX, IDC_AREA_END_PICKER, m_EndPicker);
    return;
  }
  DDX_ControlEx(pDX, IDC_AREA_TABS, m_Tabs);
  DDX_ControlEx(pDX, IDC_AREA_THRESHOLD, m_ThresholdEdit);
  DDX_Text(pDX, IDC_AREA_THRESHOLD, m_nThreshold);
  DDX_ControlEx(pDX, IDC_AREA_LIST, m_List);
}

BOOL CAreaStatisticsDlg::PreTranslateMessage(MSG* pMsg) {
  // Escape and Enter are swallowed before the dialog's default handling can turn them into Cancel
  // or OK and close the window. Enter in the threshold box therefore applies nothing; that takes
  // the modify button.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) return TRUE;
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

void CAreaStatisticsDlg::PostNcDestroy() {
  // Modeless form only: tell the opener that the window is gone, then free the object. The flag
  // must still exist at this time, and no member may be touched after the delete, hence the direct
  // return. A modal dialog belongs to its caller.
  if (m_pOpenerFlag) {
    *m_pOpenerFlag = 0;
    delete this;
    return;
  }
  CQevBaseDialog::PostNcDestroy();
}

BOOL CAreaStatisticsDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (m_pStock) SetWindowText(m_pStock->GetName() + " \xC7\xF8\xBC\xE4\xCD\xB3\xBC\xC6");  // 区间统计
  if (m_nFormId == IDD_AREA_STATS_KLINE) {
    // Both the pickers and the text statics are in the template; the pair that the picker flag
    // does not select is hidden.
    const int hidden[2] = {m_nPickerFlag ? IDC_AREA_START_TEXT : IDC_AREA_START_PICKER,
                           m_nPickerFlag ? IDC_AREA_END_TEXT : IDC_AREA_END_PICKER};
    for (int nId : hidden)
      if (CWnd* pWnd = GetDlgItem(nId)) pWnd->ShowWindow(SW_HIDE);
  } else {
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_List.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL);
    CRect rc;
    m_List.GetClientRect(&rc);
    // The adjustments +10, -5 and -5 cancel out, so the columns still fill five equal shares: a
    // client width of 300 gives 60, 60, 70, 55 and 55.
    const int w = rc.Width() / 5;
    m_List.InsertColumn(0, "\xB7\xBD\xCF\xF2", LVCFMT_LEFT, w);          // 方向
    m_List.InsertColumn(1, "\xB3\xC9\xBD\xBB\xBC\xDB", LVCFMT_LEFT, w);  // 成交价
    m_List.InsertColumn(2, "\xB3\xC9\xBD\xBB\xC1\xBF", LVCFMT_LEFT, w + 10);  // 成交量
    m_List.InsertColumn(3, "\xC8\xD5\xC6\xDA", LVCFMT_LEFT, w - 5);      // 日期
    m_List.InsertColumn(4, "\xCA\xB1\xBC\xE4", LVCFMT_LEFT, w - 5);      // 时间
    // The list starts hidden because tab 0, the statistics, is selected below; `OnTabChanging`
    // relies on this starting state.
    m_List.ShowWindow(SW_HIDE);
    m_Tabs.InsertItem(0, "\xCD\xB3\xBC\xC6\xD0\xC5\xCF\xA2");  // 统计信息
    m_Tabs.InsertItem(1, "\xB4\xF3\xB5\xA5\xB3\xC9\xBD\xBB");  // 大单成交
    m_Tabs.SetCurSel(0);
    RequestTicks();
  }
  // Makes the first paint write the interval into the pickers instead of reading their initial
  // dates.
  m_bPickersLoaded = 0;
  m_Selection = IntervalSelection{};
  return TRUE;
}

void CAreaStatisticsDlg::RequestTicks() {
  if (!m_pStock) return;
  BYTE request[AREA_TICK_REQUEST_SIZE];
  // The requester key travels in the request and is compared in `OnCommData`, which keeps several
  // open statistics windows from taking each other's ticks.
  BuildAreaTickRequest(m_pStock->m_Key, m_lRequesterKey, NextPacketSequence(1), request);
  const int nConnection = GetMarketGroup(m_pStock->m_Key.m_wMarketType) == MARKET_HK ? CONNECTION_HK : CONNECTION_QUOTES;
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendRequest(request, AREA_TICK_REQUEST_SIZE, 0, nConnection);
}

LRESULT CAreaStatisticsDlg::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // The length is checked before the header is read, so a notification too short to hold one is
  // ignored.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->total < sizeof(RequestHeader)) return 0;
  RequestHeader h{};
  ReadRequestHeader(pNotify->data, pNotify->total, h);
  if (h.m_lRequester != m_lRequesterKey) return 0;
  if (h.m_wType != 0x0601) return 1;
  std::vector<TickRecord> ticks;
  // Parsed into a local vector first, so a refused answer leaves the ticks already held untouched.
  if (!ReadAreaTickAnswer(pNotify->data, int(pNotify->total), &ticks)) return 0;
  m_Ticks.swap(ticks);
  if (GetSafeHwnd()) Invalidate();
  return 1;
}

BOOL CAreaStatisticsDlg::GetPaneDates(DWORD* pFirst, DWORD* pLast) {
  const KLineRecord* R = m_pPane ? m_pPane->LockKLines() : nullptr;
  if (!R) return FALSE;
  const int n = m_pPane->GetCount();
  // The dates are copied out while the lock is held. On FALSE the outputs keep the caller's
  // values.
  if (n > 0) *pFirst = R[0].m_dwTime, *pLast = R[n - 1].m_dwTime;
  m_pPane->UnlockKLines();
  return n > 0;
}

void CAreaStatisticsDlg::OnStartChanged(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  DWORD dwFirst = 0, dwLast = 0;
  if (!GetPaneDates(&dwFirst, &dwLast)) return;
  const int nStart = PickerDate(m_StartPicker), nEnd = PickerDate(m_EndPicker);
  // The picker just changed is the one that gives way: with an end of 20240510, a start of
  // 20240517 is set back to 20240510. Otherwise a start before the pane's first bar moves up to
  // that bar.
  if (nEnd < nStart) SetPickerDate(m_StartPicker, DWORD(nEnd));
  else if (DWORD(nStart) < dwFirst) SetPickerDate(m_StartPicker, dwFirst);
  Invalidate();
}

void CAreaStatisticsDlg::OnEndChanged(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  DWORD dwFirst = 0, dwLast = 0;
  if (!GetPaneDates(&dwFirst, &dwLast)) return;
  const int nStart = PickerDate(m_StartPicker), nEnd = PickerDate(m_EndPicker);
  // Mirror of `OnStartChanged`: an end before the start moves up to the start, and one past the
  // last bar moves back to it.
  if (nEnd < nStart) SetPickerDate(m_EndPicker, DWORD(nStart));
  else if (DWORD(nEnd) > dwLast) SetPickerDate(m_EndPicker, dwLast);
  Invalidate();
}

void CAreaStatisticsDlg::OnModify() {
  // A text that is no integer is refused by the exchange and the threshold stays.
  UpdateData(TRUE);
  m_BigTrades.clear();
  if (m_List.GetSafeHwnd()) m_List.DeleteAllItems();
  // The rows are removed and the flag is set before the redraw, because `RedrawWindow` paints at
  // once and that paint recomputes the big trades and fills the list. Rows left in place would
  // remain beside the new ones.
  m_bFillList = 1;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

void CAreaStatisticsDlg::OnRanking() {
  if (m_nFormId != IDD_AREA_STATS_KLINE) return;
  CDlgDateRange ranking(AfxGetMainWnd());
  // The interval is taken over before this dialog ends. Pickers give calendar dates directly,
  // while the text form holds packed minute values that `PackedDate` must decode. The ranking
  // window is parented to the main window, as this one is closing.
  if (m_nPickerFlag) {
    m_StartPicker.GetTime(ranking.m_tStart);
    m_EndPicker.GetTime(ranking.m_tEnd);
  } else {
    ranking.m_tStart = PackedDate(m_dwStart);
    ranking.m_tEnd = PackedDate(m_dwEnd);
  }
  EndDialog(IDCANCEL);
  ranking.DoModal();
}

void CAreaStatisticsDlg::OnTabChanging(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  // This notification comes before the selection changes, so `GetCurSel` still names the tab being
  // left: leaving tab 0 means that the big trade list is about to be shown.
  const int nOld = m_Tabs.GetCurSel();
  if (nOld == 0) m_List.ShowWindow(SW_SHOW);
  else if (nOld == 1) m_List.ShowWindow(SW_HIDE);
  Invalidate();
  UpdateWindow();
}

// ---- Statistics ----

void CAreaStatisticsDlg::ComputeKLine() {
  m_KLineResult = KLineAreaResult{};
  const KLineRecord* R = m_pPane ? m_pPane->LockKLines() : nullptr;
  const int n = m_pPane ? m_pPane->GetCount() : 0;
  if (!m_pStock || !R || n <= 0) {
    // A successful lock is released on this early exit too.
    if (R) m_pPane->UnlockKLines();
    return;
  }
  // No interval was marked, so the pane's first and last bars are taken.
  if (m_dwStart == 0) {
    m_dwStart = R[0].m_dwTime;
    m_dwEnd = R[n - 1].m_dwTime;
  }
  if (m_nPickerFlag) {
    // The interval flows into the pickers once; from then on the pickers are the source. Without
    // the flag each repaint would overwrite the user's choice.
    if (!m_bPickersLoaded) {
      SetPickerDate(m_StartPicker, m_dwStart);
      SetPickerDate(m_EndPicker, m_dwEnd);
      m_bPickersLoaded = 1;
    } else {
      m_dwStart = DWORD(PickerDate(m_StartPicker));
      m_dwEnd = DWORD(PickerDate(m_EndPicker));
    }
  }
  // The lock is held until the computation is done, since it reads the records in place. The ends
  // are passed by pointer, so the call can adjust the members.
  ComputeKLineArea(m_Security, R, n, &m_dwStart, &m_dwEnd, &m_KLineResult);
  m_pPane->UnlockKLines();
}

void CAreaStatisticsDlg::ComputeTicks() {
  if (!m_pStock) {
    m_TickResult = TickAreaResult{};
    return;
  }
  ComputeTickArea(m_Security, m_Ticks.data(), int(m_Ticks.size()), m_nIntradayStart, m_nIntradayEnd, m_nThreshold,
                  &m_TickResult);
  // Replaced on each paint, but the visible rows follow only when `m_bFillList` is set.
  m_BigTrades = m_TickResult.bigTrades;
}

// ---- Painting ----

CRect CAreaStatisticsDlg::ControlRect(int nId) {
  // Stays empty when the form has no such control; otherwise the rectangle is in client
  // coordinates, ready for the paint DC.
  CRect rc(0, 0, 0, 0);
  if (CWnd* pWnd = GetDlgItem(nId)) {
    pWnd->GetWindowRect(&rc);
    ScreenToClient(&rc);
  }
  return rc;
}

void CAreaStatisticsDlg::DrawValue(CDC* pDC, int nId, const CString& text, int th) {
  if (!GetDlgItem(nId)) return;
  CRect rc = ControlRect(nId);
  // Centres one line of height `th` vertically: a control 20 high with `th` 12 starts the text 4
  // lower.
  rc.top += (rc.Height() - th) / 2;
  rc.right -= 3;
  pDC->DrawText(text, &rc, DT_RIGHT);
}

void CAreaStatisticsDlg::DrawLegend(CDC* pDC, int th) {
  if (GetDlgItem(IDC_AREA_LEGEND)) DrawLegendLines(pDC, ControlRect(IDC_AREA_LEGEND), m_TickResult.shares, th);
}

void CAreaStatisticsDlg::FillBigTradeList() {
  // The flag stays set until a valid result exists, so the fill waits for it and then happens
  // once, not on each repaint.
  if (!m_bFillList || !m_List.GetSafeHwnd() || !m_TickResult.valid) return;
  for (int i = 0; i < int(m_BigTrades.size()); ++i) {
    const BigTradeRecord& b = m_BigTrades[size_t(i)];
    char direction[5] = {};
    // The direction is two double-byte characters, 4 bytes; the fifth byte of the zeroed buffer
    // ends the string.
    std::memcpy(direction, b.direction, 4);
    m_List.InsertItem(i, direction);
    CString text;
    // 12340 with a unit of 1000 shows as 12.34; a unit of 0 or less counts as 1, which avoids
    // dividing by zero.
    text.Format("%.2f", double(b.price) / (b.priceUnit > 0 ? b.priceUnit : 1));
    m_List.SetItemText(i, 1, text);
    FormatAreaQuantity(&text, b.volume, 1, AREA_QUANTITY_VOLUME);
    m_List.SetItemText(i, 2, text);
    m_List.SetItemText(i, 3, b.date);
    m_List.SetItemText(i, 4, b.time);
  }
  m_bFillList = 0;
}

void CAreaStatisticsDlg::OnPaint() {
  CPaintDC dc(this);
  CFont* pFont = GetFont();
  CFont* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
  const int nOldMode = dc.SetBkMode(TRANSPARENT);
  // Measured after the dialog font is selected, because this height places the values and the
  // legend.
  const int th = dc.GetTextExtent("188%").cy;
  if (m_nFormId == IDD_AREA_STATS_KLINE) {
    ComputeKLine();
    if (m_KLineResult.valid) {
      const BOOL bIndex = IsStockIndexType(m_Security.key.m_wMarketType);
      for (int i = 0; i < kKLineValueCount; ++i) {
        // The weighted average and the turnover mean nothing for an index.
        if (bIndex && (i == 6 || i == 9)) continue;
        DrawValue(&dc, IDC_AREA_VALUE_FIRST + i, m_KLineResult.texts[i], th);
      }
      SetDlgItemText(IDC_AREA_COUNT, m_KLineResult.countText);
      if (!m_nPickerFlag) {
        DrawValue(&dc, IDC_AREA_START_TEXT, m_KLineResult.intervalTexts[0], th);
        DrawValue(&dc, IDC_AREA_END_TEXT, m_KLineResult.intervalTexts[1], th);
      }
    }
  } else {
    ComputeTicks();
    if (m_TickResult.valid) {
      for (int i = 0; i < kTickValueCount; ++i) DrawValue(&dc, IDC_AREA_VALUE_FIRST + i, m_TickResult.texts[i], th);
      DrawLegend(&dc, th);
      if (GetDlgItem(IDC_AREA_PIE))
        DrawPie(&dc, ControlRect(IDC_AREA_PIE), m_TickResult.shares, 5, kAreaShareColours, 6);
      FillBigTradeList();
    }
  }
  // The DC gets its old mode and font back before `dc` goes out of scope.
  dc.SetBkMode(nOldMode);
  if (pOldFont) dc.SelectObject(pOldFont);
}
