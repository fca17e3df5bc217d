/*
 * Lets the user type forecast bars into a K-line series, and holds the date arithmetic for new
 * bars, besides two small helpers for a report's age and a window's existence. OnInitDialog
 * gathers the series, and SelectSeries loads the last two bars into m_Current and m_Previous,
 * which ShowFields puts on screen. Typing and spinning go through OnEdited, which keeps a value
 * and its percentage in step; Apply reads the value fields back into m_Current, and StoreCurrent
 * writes that bar into the series. OnPrevious and OnNext move the pair of bars, and OnNext adds a
 * bar when it stands on the last one.
 */
#include "tools/analysis/FutureDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chartlib/display/NumberFormat.h"
#include "chartlib/objects/KPBase.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/base/DateHelpers.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/files/KLineTime.h"
#include "platform/controls/bars/UpDownDefs.h"
#include "tools/res/AnalysisIds.h"

namespace {

// The order open, close, high, low, volume, amount is the field number used throughout:
// kPercentIds repeats it, FieldOf, UnitOf and ReferenceOf take it, and the spin ids count in it. A
// change of order has to be made in all of them.
constexpr int kValueIds[6] = {IDC_FUTURE_OPEN, IDC_FUTURE_CLOSE, IDC_FUTURE_HIGH,
                              IDC_FUTURE_LOW,  IDC_FUTURE_VOLUME, IDC_FUTURE_AMOUNT};
constexpr int kPercentIds[6] = {IDC_FUTURE_OPEN_PCT, IDC_FUTURE_CLOSE_PCT,  IDC_FUTURE_HIGH_PCT,
                                IDC_FUTURE_LOW_PCT,  IDC_FUTURE_VOLUME_PCT, IDC_FUTURE_AMOUNT_PCT};
constexpr int kFutureFieldVolume = 4, kFutureFieldAmount = 5;

// Hands out a reference, so that one call serves both ShowFields, which reads the field, and
// Apply, which writes it. A number outside 0 to 4 means the amount.
INT32& FieldOf(KLineRecord& r, int nField) {
  switch (nField) {
    case 0: return r.m_lOpen;
    case 1: return r.m_lClose;
    case 2: return r.m_lHigh;
    case 3: return r.m_lLow;
    case 4: return r.m_lVolume;
    default: return r.m_lAmount;
  }
}

// Amounts of futures and overseas markets are shown whole, the others in a unit of thousands.
BOOL WholeAmounts(WORD wType) {
  const WORD g = GetMarketGroup(wType);
  return g == MARKET_FUTURES || g == MARKET_OVERSEAS;
}

CString SignedText(int nValue, int nDivisor, int nDigits) {
  char buf[64] = "";
  FormatSignedNumber(nValue, nValue, nDivisor, short(nDigits), buf, sizeof buf, 0);
  return buf;
}

// A change in percent with its sign; no change, or no reference to compare with, reads zero.
CString PercentText(double dValue, double dReference, int nDecimals) {
  CString s;
  if (dReference == 0 || dValue == dReference) {
    s.Format("%.*f", nDecimals, 0.0);
    return s;
  }
  // Both numbers are in the same raw unit, so no price unit is needed: 10500 against 10000 gives
  // +5, 9500 gives -5. The minus comes with the number, only the plus has to be added.
  const double p = (dValue - dReference) * 100.0 / dReference;
  s.Format(p > 0 ? "+%.*f" : "%.*f", nDecimals, p);
  return s;
}

int DayOfWeek(int ymd) {
  // 1970-01-01 was a Thursday (4).
  const int days = DaysFromCivil(ymd / 10000, ymd / 100 % 100, ymd % 100);
  // 0 is Sunday and 6 Saturday. The added 7 keeps the remainder positive for days before 1970. Day
  // 19728, 2024-01-06, leaves 2, and (2 + 7 + 4) % 7 = 6, a Saturday.
  return ((days % 7) + 7 + 4) % 7;
}

// Goes through a day count, so month ends, leap years and a negative n need no cases of their own.
int AddDays(int ymd, int n) {
  int days = DaysFromCivil(ymd / 10000, ymd / 100 % 100, ymd % 100) + n;
  // Civil date of a day count (Howard Hinnant's inverse).
  days += 719468;
  // Days are split into eras of 400 years, 146097 days each. Division truncates towards zero, so a
  // negative count is lowered first to land in the era before.
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int doe = days - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Years start in March here, which puts the leap day last; mp 10 and 11 are January and February
  // and belong to the next civil year. For 20240228 plus one day, doy is 365, mp 11 and d 29,
  // which gives 20240229.
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  const int y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return y * 10000 + m * 100 + d;
}

// Saturday moves two days and Sunday one, both to Monday; a weekday stays. Holidays are not
// considered.
int SkipWeekend(int ymd) {
  const int w = DayOfWeek(ymd);
  return w == 6 ? AddDays(ymd, 2) : w == 0 ? AddDays(ymd, 1) : ymd;
}

int MinutesOfPeriod(int nPeriod) {
  switch (nPeriod) {
    case PERIOD_MIN1: return 1;
    case PERIOD_MIN5: return 5;
    case PERIOD_MIN15: return 15;
    case PERIOD_MIN30: return 30;
    case PERIOD_MIN60: return 60;
    default: return 1;
  }
}

}  // namespace

// Day, week and month dates are plain YYYYMMDD numbers and are reckoned directly. Minute dates are
// packed differently and have to pass through UnpackBarDate and PackBarDate.
DWORD NextPeriodDate(int nPeriod, DWORD dwDate, WORD wMarketType) {
  if (nPeriod == PERIOD_DAY || nPeriod == PERIOD_MULTI) return DWORD(SkipWeekend(AddDays(int(dwDate), 1)));
  if (nPeriod == PERIOD_WEEK) return DWORD(SkipWeekend(AddDays(int(dwDate), 7)));
  if (nPeriod == PERIOD_MONTH) {
    int y = int(dwDate / 10000), m = int(dwDate / 100 % 100) + 1, d = int(dwDate % 100);
    // December runs over into January of the next year, before the month's length is looked up:
    // 20231231 becomes 20240131.
    if (m > 12) m = 1, ++y;
    // A day the next month lacks becomes its last day.
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int nLast = kDays[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) nLast = 29;
    // 20240131 asks for day 31 of a February with 29 days and becomes 20240229. Unlike the day and
    // week cases, the result may fall on a weekend.
    return DWORD(y * 10000 + m * 100 + std::min(d, nLast));
  }
  // A period outside the minute range, like a date that cannot be unpacked below, gives the date
  // back unchanged.
  if (nPeriod < PERIOD_MIN1 || nPeriod > PERIOD_MIN60) return dwDate;
  SYSTEMTIME st{};
  if (!UnpackBarDate(nPeriod, dwDate, &st)) return dwDate;
  int ymd = st.wYear * 10000 + st.wMonth * 100 + st.wDay;
  const int nStep = MinutesOfPeriod(nPeriod);
  // The index of the session's last minute, counted from 0. Zero or less means there is no session
  // to follow, and the plain clock is used instead.
  const int nLast = GetTradeMinuteCount(wMarketType) - 1;
  int nMinute = 0;
  if (nLast > 0) {
    // Along the trading sessions; past the close into the next trading day.
    int nIndex = GetMinuteIndexOfTime(wMarketType, st.wHour * 100 + st.wMinute) + nStep;
    if (nIndex > nLast) {
      ymd = SkipWeekend(AddDays(ymd, 1));
      // The new day starts counting at its first minute, so its first bar lies one step in. With
      // nLast 240, a 5-minute bar at index 240 reaches 245 and becomes index 5 of the next
      // weekday.
      nIndex = nStep;
    }
    nMinute = GetMinuteOfDay(wMarketType, nIndex, nullptr);
  } else {
    nMinute = st.wHour * 60 + st.wMinute + nStep;
    // 23:58 plus 5 minutes is 1443, which becomes 00:03 of the following day. Weekends are not
    // skipped on this path.
    if (nMinute >= 24 * 60) ymd = AddDays(ymd, 1), nMinute -= 24 * 60;
  }
  st.wYear = WORD(ymd / 10000), st.wMonth = WORD(ymd / 100 % 100), st.wDay = WORD(ymd % 100);
  st.wHour = WORD(nMinute / 60), st.wMinute = WORD(nMinute % 60), st.wSecond = 0;
  return PackBarDate(nPeriod, st);
}

BOOL BlockReportRecord::IsTimeElapsed(int nMinutes) const {
  return IsTimeElapsedAt(nMinutes, GetTodayDate(), GetCurrentTimeNumber());
}

BOOL BlockReportRecord::IsTimeElapsedAt(int nMinutes, int nToday, int nNow) const {
  if (nToday != savedDate) return TRUE;
  // Seconds of the day on both sides: hhmmss numbers do not subtract across an hour.
  auto seconds = [](int hhmmss) { return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100; };
  // Only whole minutes count: from 09:59:30 to 10:01:29 is 119 seconds, which is one minute and
  // does not yet satisfy two.
  return (seconds(nNow) - seconds(savedTime)) / 60 >= nMinutes;
}

// The handle is read out of the object, so pWnd must be null or point to a CWnd that still exists;
// a deleted one cannot be recognised here.
BOOL IsWindowRecordAlive(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

// ---------------------------------------------------------------------------------------------

CFutureDlg::CFutureDlg(CViewObject* pPage, CWnd* pParent) : CQevBaseDialog(IDD_FUTURE, pParent), m_pPage(pPage) {}

void CFutureDlg::AddSeries(FigureDataRecord* pSeries, int nPeriod) {
  if (pSeries) m_Entries.push_back({pSeries, nPeriod});
}

BOOL CFutureDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_SeriesCombo.SubclassDlgItem(IDC_FUTURE_SERIES, this);
  // The page's K-line figures with data, one entry per security.
  if (CPtrList* pObjects = m_pPage ? m_pPage->GetObjectList() : nullptr) {
    for (POSITION pos = pObjects->GetHeadPosition(); pos;) {
      auto* pTech = dynamic_cast<CCutTechAnalysis*>(static_cast<CKPBase*>(pObjects->GetNext(pos)));
      if (!pTech) continue;
      for (int i = 0; i < pTech->GetFigureCount(); ++i) {
        CDrawTechKLine* pFigure = pTech->GetFigure(i);
        FigureDataRecord* pData = pFigure ? pFigure->GetRecord() : nullptr;
        if (pData) AddSeries(pData, pTech->m_nPeriod);
      }
    }
  }
  std::vector<SeriesEntry> entries;
  // The list is rebuilt because the combo's item data are indices into m_Entries: series without a
  // known stock or with a text already listed are dropped, and the indices must match what is
  // left. Series given through AddSeries before the dialog ran come first and so win over the
  // page's own.
  entries.swap(m_Entries);
  for (const SeriesEntry& e : entries) {
    const StockKey key = e.series->GetKey();
    const StockRecord* pStock = FindStockByCode(&key, TRUE);
    if (!pStock) continue;
    CString text = CString(pStock->m_szName, int(strnlen(pStock->m_szName, 16))) + "/" +
                   CString(pStock->m_szPinyin, int(strnlen(pStock->m_szPinyin, 16))) + " : " + pStock->GetCode().Left(6);
    if (m_SeriesCombo.FindString(-1, text) >= 0) continue;
    const int nItem = m_SeriesCombo.AddString(text);
    m_SeriesCombo.SetItemData(nItem, DWORD_PTR(m_Entries.size()));
    m_Entries.push_back(e);
  }
  m_SeriesCombo.SetCurSel(0);
  SelectSeries();
  return TRUE;
}

int CFutureDlg::BarCount() const { return m_pSeries ? m_pSeries->GetCount() : 0; }

// Returns a copy, so that nothing points into the series once it is unlocked. A missing series or
// an index out of range gives a bar of zeros.
KLineRecord CFutureDlg::BarAt(int i) const {
  KLineRecord r{};
  if (const KLineRecord* p = m_pSeries ? m_pSeries->LockKLines() : nullptr) {
    if (i >= 0 && i < m_pSeries->GetCount()) r = p[i];
    m_pSeries->UnlockKLines();
  }
  return r;
}

// Falls back to day bars while the combo has no window or no selection.
int CFutureDlg::Period() const {
  const int nSel = m_SeriesCombo.GetSafeHwnd() ? m_SeriesCombo.GetCurSel() : -1;
  if (nSel < 0) return PERIOD_DAY;
  const size_t k = size_t(m_SeriesCombo.GetItemData(nSel));
  return k < m_Entries.size() ? m_Entries[k].period : PERIOD_DAY;
}

void CFutureDlg::SelectSeries() {
  m_bDirty = 0;
  m_pSeries = nullptr;
  const int nSel = m_SeriesCombo.GetCurSel();
  if (nSel >= 0) {
    const size_t k = size_t(m_SeriesCombo.GetItemData(nSel));
    if (k < m_Entries.size()) m_pSeries = m_Entries[k].series;
  }
  if (m_pSeries) {
    const StockKey key = m_pSeries->GetKey();
    m_wMarketType = key.m_wMarketType;
    m_nPriceUnit = std::max(1, GetPriceUnit(&key));
    m_nDecimals = GetPriceDecimals(&key);
  }
  const int n = BarCount();
  if (n > 0) {
    m_Current = BarAt(n - 1);
    // A single bar serves as its own predecessor, so that m_Previous is filled whenever there is a
    // bar.
    m_Previous = BarAt(n > 1 ? n - 2 : n - 1);
  } else if (m_pSeries) {
    // A series without bars yet: the first bar to edit is dated now.
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    m_Current = KLineRecord{};
    m_Current.m_dwTime = PackBarDate(Period(), now);
    m_Previous = m_Current;
  }
  m_nCurrentDate = INT32(m_Current.m_dwTime);
  ShowFields();
}

// The factor from the shown number to the raw one in the record. For the amount it is the one
// ShowFields chose last, so it agrees with the unit caption on screen.
double CFutureDlg::UnitOf(int nField) const {
  if (nField < kFutureFieldVolume) return m_nPriceUnit;
  if (nField == kFutureFieldAmount) return m_dAmountFactor;
  return 1;
}

// All four prices are measured against the previous close, not against their own previous value;
// volume and amount are compared with their own.
double CFutureDlg::ReferenceOf(int nField) const {
  if (nField == kFutureFieldVolume) return m_Previous.m_lVolume;
  if (nField == kFutureFieldAmount) return m_Previous.m_lAmount;
  return m_Previous.m_lClose;
}

void CFutureDlg::SetField(int nId, const CString& text) { SetDlgItemText(nId, text); }

void CFutureDlg::ShowFields() {
  // Setting a text raises EN_CHANGE at once, and OnEdited would take it for typing. The flag keeps
  // m_bDirty and the partner fields untouched while the dialog fills itself.
  m_bShowing = TRUE;
  const int nPeriod = Period();
  const DWORD d = m_Current.m_dwTime;
  CString date;
  if (nPeriod >= PERIOD_DAY && nPeriod <= PERIOD_MULTI) {
    date.Format("%d\xC4\xEA%d\xD4\xC2%d\xC8\xD5", int(d / 10000), int(d / 100 % 100), int(d % 100));  // 年 月 日
  } else if (nPeriod >= PERIOD_MIN1 && nPeriod <= PERIOD_MIN60) {
    date.Format("%d/%d/%d %d:%02d", int(d / 100000000 + 1990), int(d / 1000000 % 100), int(d / 10000 % 100),
                int(d / 100 % 100), int(d % 100));
  }
  SetField(IDC_FUTURE_DATE, date);
  KLineRecord& c = m_Current;
  for (int i = 0; i < 4; ++i) SetField(kValueIds[i], SignedText(FieldOf(c, i), m_nPriceUnit, m_nDecimals));
  SetField(IDC_FUTURE_VOLUME, SignedText(c.m_lVolume, 1, 0));
  CString unit;
  if (WholeAmounts(m_wMarketType)) {
    m_dAmountFactor = 1;
    SetField(IDC_FUTURE_AMOUNT, SignedText(c.m_lAmount, 1, 0));
  } else {
    const INT32 a = c.m_lAmount;
    // The raw amount counts thousands. The largest unit that fits is taken: 250000 is above 99999,
    // so it is divided by 100000 and shown as 2.5 亿.
    if (a > 99999999) m_dAmountFactor = 100000000, unit = "\xC7\xA7\xD2\xDA";  // 千亿
    else if (a > 99999) m_dAmountFactor = 100000, unit = "\xD2\xDA";          // 亿
    else if (a > 9) m_dAmountFactor = 10, unit = "\xCD\xF2";                  // 万
    else m_dAmountFactor = 1, unit = "\xC7\xA7";                              // 千
    SetField(IDC_FUTURE_AMOUNT, SignedText(a, int(m_dAmountFactor), m_nDecimals));
  }
  SetField(IDC_FUTURE_AMOUNT_UNIT, unit);
  for (int i = 0; i < 6; ++i) SetField(kPercentIds[i], PercentText(FieldOf(c, i), ReferenceOf(i), m_nDecimals));
  m_bShowing = FALSE;
}

void CFutureDlg::OnEdited(int nId) {
  if (m_bShowing) return;
  m_bDirty = 1;
  // Remembers which field the user is in. Writing its partner below raises EN_CHANGE again and
  // enters this method a second time, for the partner.
  if (m_nEditingId == -1) m_nEditingId = nId;
  int nField = -1, nPartner = -1;
  BOOL bValue = FALSE;
  for (int i = 0; i < 6; ++i) {
    if (kValueIds[i] == nId) nField = i, nPartner = kPercentIds[i], bValue = TRUE;
    else if (kPercentIds[i] == nId) nField = i, nPartner = kValueIds[i];
  }
  if (nField < 0) return;
  // The second entry ends here: typing the open price sets m_nEditingId to its id, the write to
  // the percent field comes back with the open field as partner, and the echo stops. Without this
  // the two fields would go on rewriting each other.
  if (nPartner == m_nEditingId) {
    m_nEditingId = -1;
    return;
  }
  CString text;
  GetDlgItemText(nId, text);
  const double typed = std::atof(text);
  const double ref = ReferenceOf(nField);
  CString result;
  if (bValue) {
    result = PercentText(typed * UnitOf(nField), ref, m_nDecimals);
  } else {
    // The way back from percent to value: with a reference of 10000, typing 5 gives 10500, and a
    // price unit of 1000 shows it as 10.5. A reference of 0 gives 0 for any percentage.
    const int v = int(std::lround(ref * (typed * 0.01 + 1)));
    const int nDivisor = int(UnitOf(nField));
    result = SignedText(v, nDivisor, nField == kFutureFieldVolume || (nField == kFutureFieldAmount && WholeAmounts(m_wMarketType))
                                         ? 0 : m_nDecimals);
  }
  SetDlgItemText(nPartner, result);
}

void CFutureDlg::OnSpin(int nSpinIndex, int nDelta) {
  const int nId = kPercentIds[nSpinIndex];
  CString text;
  GetDlgItemText(nId, text);
  const int nPoint = text.Find('.');
  // The new text keeps as many decimals as the old one has after its point: "+1.25" has two, so a
  // step up gives 1.35.
  const int d = nPoint >= 0 ? text.GetLength() - nPoint - 1 : text.GetLength();
  const double v = std::atof(text) + (nDelta < 1 ? -0.1 : 0.1);
  CString format, result;
  format.Format("%%.%df", d);
  result.Format(format, v);
  m_bDirty = 1;
  // Written without m_bShowing set, so that EN_CHANGE reaches OnEdited and the value field follows
  // the percentage.
  SetDlgItemText(nId, result);
}

// Reads the value fields only; the percentages are already mirrored into them. Without an edit
// since the last store or selection nothing is written.
void CFutureDlg::Apply() {
  if (!m_bDirty) return;
  auto typed = [this](int nId) {
    CString text;
    GetDlgItemText(nId, text);
    return std::atof(text);
  };
  for (int i = 0; i < 4; ++i) FieldOf(m_Current, i) = INT32(std::lround(typed(kValueIds[i]) * m_nPriceUnit));
  m_Current.m_lVolume = INT32(std::lround(typed(IDC_FUTURE_VOLUME)));
  // The caption tells in which unit the amount was typed, so its texts must stay the same as those
  // in ShowFields.
  CString unit;
  GetDlgItemText(IDC_FUTURE_AMOUNT_UNIT, unit);
  double factor = 1;
  if (!WholeAmounts(m_wMarketType)) {
    if (unit == "\xC7\xA7\xD2\xDA") factor = 100000000;
    else if (unit == "\xD2\xDA") factor = 100000;
    else if (unit == "\xCD\xF2") factor = 10;
  }
  m_Current.m_lAmount = INT32(std::lround(typed(IDC_FUTURE_AMOUNT) * factor));
  StoreCurrent();
  m_bDirty = 0;
}

void CFutureDlg::StoreCurrent() {
  if (!m_pSeries) return;
  // Works on a copy and unlocks the series before handing the bars back, so the series is not
  // changed while it is locked.
  std::vector<KLineRecord> bars;
  if (const KLineRecord* p = m_pSeries->LockKLines()) {
    bars.assign(p, p + m_pSeries->GetCount());
    m_pSeries->UnlockKLines();
  }
  BOOL bStored = FALSE;
  for (KLineRecord& r : bars)
    if (r.m_dwTime == m_Current.m_dwTime) r = m_Current, bStored = TRUE;
  // A bar with the same time was replaced above; otherwise the bar is added only if it is later
  // than the last one, which keeps the times ascending. Any other date is dropped.
  if (!bStored && (bars.empty() || m_Current.m_dwTime > bars.back().m_dwTime)) bars.push_back(m_Current), bStored = TRUE;
  if (!bStored) return;
  // A K-line page takes the bars itself through OnSeriesChanged; a series with another owner just
  // gets them set.
  if (auto* pPage = dynamic_cast<CCutTechAnalysis*>(m_pSeries->GetOwnerPage()))
    pPage->OnSeriesChanged(m_pSeries, bars.data(), int(bars.size()));
  else
    m_pSeries->SetKLines(bars.data(), int(bars.size()));
}

// The index of the bar closest in time to m_nCurrentDate, the earlier one of two equally close, or
// -1 without bars.
int CFutureDlg::NearestIndex() const {
  const int n = BarCount();
  int nBest = -1;
  long long best = 0;
  for (int i = 0; i < n; ++i) {
    // The cast to DWORD undoes the signed storage: packed minute dates from 2012 on, such as
    // 2203050935, exceed the INT32 range and would compare as negative.
    const long long diff = std::llabs((long long)BarAt(i).m_dwTime - (long long)DWORD(m_nCurrentDate));
    if (nBest < 0 || diff < best) nBest = i, best = diff;
    if (diff == 0) break;
  }
  return nBest;
}

void CFutureDlg::OnPrevious() {
  const int i = NearestIndex();
  // With the current bar at index 9, bar 8 is already in m_Previous and bar 7 becomes the new
  // reference. Below index 2 there is no further reference, so the first bar stands for both and
  // the button is switched off until OnNext.
  if (i >= 2) {
    m_Current = m_Previous;
    m_Previous = BarAt(i - 2);
  } else {
    if (CWnd* pButton = GetDlgItem(IDC_FUTURE_PREVIOUS)) pButton->EnableWindow(FALSE);
    m_Current = m_Previous;
  }
  m_nCurrentDate = INT32(m_Current.m_dwTime);
  ShowFields();
}

void CFutureDlg::OnNext() {
  const int i = NearestIndex();
  if (i != -1)
    if (CWnd* pButton = GetDlgItem(IDC_FUTURE_PREVIOUS)) pButton->EnableWindow(TRUE);
  if (i + 1 >= BarCount()) {
    m_Previous = m_Current;
    // The new bar starts flat at the last close; volume and amount are carried over from the bar
    // before. m_Previous has to be saved first, as m_Current is changed in place.
    m_Current.m_lOpen = m_Current.m_lHigh = m_Current.m_lLow = m_Current.m_lClose;
    m_Current.m_dwTime = NextPeriodDate(Period(), m_Current.m_dwTime, m_wMarketType);
    m_nCurrentDate = INT32(m_Current.m_dwTime);
    ShowFields();
    StoreCurrent();
    return;
  }
  m_Previous = m_Current;
  m_Current = BarAt(i + 1);
  m_nCurrentDate = INT32(m_Current.m_dwTime);
  ShowFields();
}

void CFutureDlg::OnOK() {
  Apply();
  CQevBaseDialog::OnOK();
}

BOOL CFutureDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int nId = LOWORD(wParam), nCode = HIWORD(wParam);
  // Comes first and takes the EN_CHANGE of every edit field; OnEdited itself ignores ids outside
  // its two tables.
  if (nCode == EN_CHANGE) {
    OnEdited(nId);
    return TRUE;
  }
  if (nId == IDC_FUTURE_SERIES && nCode == CBN_SELCHANGE) {
    SelectSeries();
    return TRUE;
  }
  if (nCode == BN_CLICKED) {
    switch (nId) {
      case IDC_FUTURE_APPLY: Apply(); return TRUE;
      case IDC_FUTURE_PREVIOUS: OnPrevious(); return TRUE;
      case IDC_FUTURE_NEXT: OnNext(); return TRUE;
      default: break;
    }
  }
  return CQevBaseDialog::OnCommand(wParam, lParam);
}

BOOL CFutureDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
  // The six spin ids are consecutive, so the distance from the first is the field number. A result
  // of 0 lets the spin control go on with its own change.
  if (pHeader && pHeader->code == UDN_DELTAPOS && pHeader->idFrom >= IDC_FUTURE_SPIN_FIRST &&
      pHeader->idFrom < IDC_FUTURE_SPIN_FIRST + 6) {
    OnSpin(int(pHeader->idFrom - IDC_FUTURE_SPIN_FIRST), reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CQevBaseDialog::OnNotify(wParam, lParam, pResult);
}
