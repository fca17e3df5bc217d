// A K-line pane's texts about its bars: the tip of a candle, the figures of a marked range for
// the range-statistics window, and the hints of the marks above and below the bars.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "core/info/InfoListEntry.h"
#include "core/securities/StockRecord.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/KPDataSource.h"

namespace {

// The controls are addressed by index, 0 to 21, so both range methods refuse an array with fewer
// entries than this before they touch any slot.
constexpr int kRangeControls = 22;

// "%.3f" without the zeros after the point (and without a lone point).
CString Trimmed(double v, const char* pszFormat = "%.3f") {
  CString s;
  s.Format(pszFormat, v);
  // Without a point the zeros belong to the number itself, so "100" must stay as it is. With one,
  // "1.500" becomes "1.5" and "10.000" loses its zeros and then the point, leaving "10".
  if (s.Find('.') >= 0) {
    int n = s.GetLength();
    while (n > 0 && s[n - 1] == '0') --n;
    if (n > 0 && s[n - 1] == '.') --n;
    s = s.Left(n);
  }
  return s;
}

// Takes a day packed as year, month and day digits: 20240305 splits into 2024, 3 and 5 and reads
// "2024-03-05".
CString DateOf(DWORD d) {
  CString s;
  s.Format("%04d-%02d-%02d", (int)(d / 10000), (int)(d / 100 % 100), (int)(d % 100));
  return s;
}

// The amount total (kept in thousands) with its unit.
CString AmountText(double dAmount) {
  // Since the total is in thousands, 100000 of them make one 亿 and 10 make one 万: 250000 reads
  // "2.50亿" and 5000 reads "500.00万". The largest unit is tested first, because a total over
  // 99999999 would also pass the second test.
  CString s;
  if (dAmount > 99999999)
    s.Format("%.2f\xC7\xA7\xD2\xDA", dAmount / 100000000);  // 千亿
  else if (dAmount > 99999)
    s.Format("%.2f\xD2\xDA", dAmount / 100000);  // 亿
  else
    s.Format("%.2f\xCD\xF2", dAmount / 10);  // 万
  return s;
}

// A line's value at a bar through a number format; empty where the line has none.
CString LineValueText(const FormulaLineData& line, int nBar, const CString& strFormat) {
  // strFormat must take a string and then a double, in that order, because the line's name and
  // value are passed to it unchecked.
  CString s;
  if (!line.values || nBar < 0 || nBar >= line.count) return s;
  const double v = line.values[nBar].value;
  // 2147483647 marks a bar for which the line has no value; printed, it would look like a real
  // figure.
  if (v == 2147483647.0) return s;
  s.Format(strFormat, line.name.GetString(), v);
  return s;
}

// The texts of a hit on a figure's object at a bar: the candle's prices, an indicator's
// values, a trading system's signal or a selection's description. FALSE for no tip.
BOOL DescribeObjectHit(CDrawTechKLine* pFigure, CTechAnalysisObj* pObject, int nBar, const FormulaLineData* pHitLine,
                       TechTipText& tip) {
  // The order of the tests decides the form of the tip: the candle first, then an accumulated
  // indicator, a trading system, a condition or coloured K-line, and any other indicator last. The
  // later branches rely on the earlier ones having returned.
  if (pObject->IsKLineObject()) return pFigure->BuildKLineTip(nBar, &tip.title, &tip.body);
  const CString& strName = pObject->GetLink().name;
  const DWORD dwKind = pObject->GetKindFlags();
  CString strFormat;
  if (pObject->IsAccumulated()) {
    tip.title.Format("%s \xD6\xB8\xB1\xEA", strName.GetString());  // %s 指标
    // The doubled percent signs survive this first formatting, so with 2 decimals the result is
    // "%s:%-10.2lf" plus the line end, ready for LineValueText.
    strFormat.Format("%%s:%%-10.%dlf \r\n", pFigure->GetDecimals());
    // nBar indexes the records without a check here; GetTipText has already skipped figures that
    // have no records or too few bars.
    tip.body.Format("\xC8\xD5   \xC6\xDA:  %i \r\n", (int)pFigure->GetRecords()[nBar].m_dwTime);  // 日   期:
    for (int i = 0; i < pObject->GetLineCount(); ++i) {
      const FormulaLineData* pLine = pObject->GetLine(i);
      if (pLine && !pLine->IsEmpty() && pLine->TestStyle(LINESTYLE_SHOWN))
        tip.body += LineValueText(*pLine, nBar, strFormat);
    }
    return TRUE;
  }
  if (dwKind & TAKIND_SYSTEM) {
    // Each shown line with a nonzero value at the bar overwrites the body, so the last such line
    // gives the text. If none has a signal, the tip still appears with its title alone.
    for (int i = 0; i < pObject->GetLineCount(); ++i) {
      const FormulaLineData* pLine = pObject->GetLine(i);
      if (!pLine || pLine->IsEmpty() || !pLine->TestStyle(LINESTYLE_SHOWN) || nBar >= pLine->count ||
          pLine->GetValue(nBar) == 0)
        continue;
      tip.body = pLine->name.CompareNoCase("EXITLONG") == 0
                     ? "\xB6\xE0\xCD\xB7/\xBF\xD5\xCD\xB7\xC2\xF4\xB3\xF6"   // 多头/空头卖出
                     : "\xB6\xE0\xCD\xB7/\xBF\xD5\xCD\xB7\xC2\xF2\xC8\xEB";  // 多头/空头买入
    }
    tip.title = strName + "\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3";  // 交易系统
    return TRUE;
  }
  if (dwKind & (TAKIND_CONDITION | TAKIND_COLOUR_KLINE)) {
    // The object may have no formula; the tip then keeps its title and an empty body.
    const CExpression* pFormula = pObject->FindExpression();
    tip.body = pFormula ? pFormula->description : CString();
    tip.title = strName + ((dwKind & TAKIND_CONDITION) ? "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9"  // 条件选股
                                                       : "\xCE\xE5\xB2\xCA" "K" "\xCF\xDF");  // 五彩K线
    return TRUE;
  }
  tip.title.Format("%s \xD6\xB8\xB1\xEA", strName.GetString());  // %s 指标
  strFormat.Format("%%s:%%-10.%dlf ", pFigure->GetDecimals());
  // Unlike an accumulated indicator, which lists all its shown lines, this tip gives just the line
  // that was hit. Without one the body stays empty, but the tip is still reported.
  if (pHitLine) tip.body = LineValueText(*pHitLine, nBar, strFormat);
  return TRUE;
}

}  // namespace

// Fills pTip for the first figure in the painter's list that is hit at the point, and returns 1.
// The figure supplies the drawing and the records, while nBar comes from the caller and is applied
// to every figure tried.
int CDrawTechKLine::GetTipText(TechTipText* pTip, int nBar, POINT point) {
  if (!pTip) return 0;
  // The texts are cleared before any early return, so a caller who reuses the struct never sees
  // the tip of an earlier bar.
  pTip->title.Empty();
  pTip->body.Empty();
  pTip->date.Empty();
  CPtrArray* pFigures = m_pPainter ? PainterOf(this)->GetFigureList() : nullptr;
  // A plain pane draws no lines to hit; a bar outside the records has no tip either.
  if (!pFigures || (m_wPaneFlags & PANE_PLAIN) || nBar < 0) return 0;
  for (INT_PTR i = 0; i < pFigures->GetSize(); ++i) {
    // The figures drawn over the point: this pane and those that share its band.
    auto* pFigure = dynamic_cast<CDrawTechKLine*>(static_cast<CKPMinuteFigure*>(pFigures->GetAt(i)));
    // The bar count is checked for each figure, as those sharing the band may hold different
    // numbers of records, and both the description and the date index them by nBar.
    if (!pFigure || !pFigure->IsVisible() || !pFigure->m_pObject || !pFigure->m_pRecords || !pFigure->m_pPageData ||
        pFigure->m_nTotalPoints <= nBar)
      continue;
    CRect rc;
    pFigure->GetRect(&rc);
    if (!rc.PtInRect(point)) continue;
    const int nFrom = std::max(pFigure->m_nFirstShown, 0);
    // The window may reach past the last record: with 100 points, first shown 90 and 30 shown, 10
    // bars are tested.
    const int nCount = std::min(pFigure->m_nTotalPoints - nFrom, pFigure->m_nShownCount);
    if (nCount <= 0) continue;
    void* pExtra = nullptr;
    // A query: the hit leaves no mark on the painter or the signals.
    const int nHit = pFigure->m_pObject->HitTest(pFigure, point, nFrom, nCount, TAHIT_RECORD, &pExtra);
    // The hit test hands its result over through a void pointer, and this function owns it from
    // here on. Taking it before nHit is examined frees it on every path, including a miss.
    const std::unique_ptr<TechHitResult> pResult(static_cast<TechHitResult*>(pExtra));
    if (nHit < 0) continue;
    // A hit object that has no tip ends the search; figures further down the list are not tried.
    if (!DescribeObjectHit(pFigure, pFigure->m_pObject, nBar, pResult ? pResult->line : nullptr, *pTip)) return 0;
    pTip->date.Format("%i", (int)pFigure->m_pRecords[nBar].m_dwTime);
    return 1;
  }
  return 0;
}

// The ratios and the dividend come per share and are shown per ten shares, while the rights price
// stays as it is. A bonus of 0.3 and a dividend of 0.15 on 20240612 give
// "2024年06月12日除权(每十股:送3股,红利1.5元)".
CString FormatExRightsHint(INT32 nDate, float fBonus, float fRights, float fRightsPrice, float fDividend) {
  CString s;
  // %04d年%02d月%02d日除权(每十股:
  s.Format("%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5\xB3\xFD\xC8\xA8(\xC3\xBF\xCA\xAE\xB9\xC9:", nDate / 10000,
           nDate / 100 % 100, nDate % 100);
  const struct {
    double value;
    const char *prefix, *suffix;
  } parts[] = {
      {fBonus * 10.0, "\xCB\xCD", "\xB9\xC9,"},                    // 送 .. 股,
      {fRights * 10.0, "\xC5\xE4", "\xB9\xC9,"},                   // 配 .. 股,
      {fRightsPrice, "\xC5\xE4\xB9\xC9\xBC\xDB", ","},             // 配股价 .. ,
      {fDividend * 10.0, "\xBA\xEC\xC0\xFB", "\xD4\xAA"},          // 红利 .. 元
  };
  // The table's order is the order of the text, and a part whose value is zero is left out whole,
  // with its prefix and suffix.
  for (const auto& p : parts)
    if (p.value != 0) {
      // The float's own digits: 0.15 per share reads 1.5 per ten.
      s += p.prefix + Trimmed((float)p.value) + p.suffix;
    }
  // Every part but the dividend ends in a comma, so one is left over when there is no dividend.
  // Testing a single byte is enough, as a comma cannot be the second byte of a GBK character.
  if (!s.IsEmpty() && s[s.GetLength() - 1] == ',') s = s.Left(s.GetLength() - 1);
  return s + ")";
}

int CDrawTechKLine::FindMarkBar(int nBar, WORD wFlags, BOOL bAll) const {
  if (!m_pRecords || nBar < 0 || nBar >= m_nTotalPoints) return -1;
  // The pointed bar answers its own mark, whichever of the flags it carries.
  (void)bAll;
  if (m_pRecords[nBar].m_wFlags & wFlags) return nBar;
  // The search covers two bars on either side, kept within the records: for bar 1 of 100 it looks
  // at bars 0 to 3. This lets a mark wider than its bar still be pointed at.
  for (int i = std::max(nBar - 2, 0); i < std::min(nBar + 3, m_nTotalPoints); ++i)
    if (m_pRecords[i].m_wFlags & wFlags) return i;
  return -1;
}

// Writes both texts only on success; each return of 0 comes before the first assignment, so the
// caller's strings are then untouched.
int CDrawTechKLine::BuildKLineTip(int nBar, CString* pTitle, CString* pBody) {
  if (!pTitle || !pBody || !m_pRecords || nBar < 0 || nBar >= m_nTotalPoints) return 0;
  CCutTechAnalysis* pPage = GetPage();
  if (pPage && pPage->GetPageMode() == 1) return 0;
  const KLineRecord& r = m_pRecords[nBar];
  // The record prices are scaled integers. A divisor that is not set falls back to 1, which avoids
  // dividing by zero.
  const double dDivisor = m_nDivisor > 0 ? m_nDivisor : 1;
  CString strNumber;
  strNumber.Format("%%s%%-10.%dlf  \r\n", m_nDecimals);
  *pTitle = m_strIndicator;
  // Each row added to the body ends in a line break, and the last one is cut off when the body is
  // handed out. A row appended later must keep that ending, or two characters of its text are
  // lost.
  CString body, line;
  DWORD dwDate = r.m_dwTime;
  // For the minute forms only the last six digits are kept: 2403051030 leaves 51030, the leading
  // zero being dropped by the integer format.
  if (IsMinuteForm(GetPeriod(), MULTI_DAYS)) dwDate %= 1000000;
  line.Format("\xC8\xD5   \xC6\xDA:  %i \r\n", (int)dwDate);  // 日   期:
  body += line;
  const char* labels[] = {"\xBF\xAA   \xC5\xCC: ", "\xD7\xEE   \xB8\xDF: ", "\xD7\xEE   \xB5\xCD: ",
                          "\xCA\xD5   \xC5\xCC: "};  // 开 盘, 最 高, 最 低, 收 盘
  const INT32 prices[] = {r.m_lOpen, r.m_lHigh, r.m_lLow, r.m_lClose};
  for (int i = 0; i < 4; ++i) {
    line.Format(strNumber, labels[i], prices[i] / dDivisor);
    body += line;
  }
  line.Format("%s%d  \r\n", "\xB3\xC9\xBD\xBB\xC1\xBF: ", r.m_lVolume);  // 成交量:
  body += line;
  line.Format(strNumber, "\xB3\xC9\xBD\xBB\xB6\xEE(\xCD\xF2): ", (double)(r.m_lAmount / 10));  // 成交额(万):
  body += line;
  // The first bar has no previous close: its change reads the formatter's zero text.
  CString strChange = "0.00%";
  // A previous close of zero is passed over as well, as it is the divisor. From 1000 to 1025 the
  // change reads "+2.50%".
  if (nBar > 0 && m_pRecords[nBar - 1].m_lClose != 0) {
    const double dPrev = m_pRecords[nBar - 1].m_lClose;
    strChange.Format("%+.2f%%", (r.m_lClose - dPrev) * 100.0 / dPrev);
  }
  line.Format("%s%s  \r\n", "\xD5\xC7\xB5\xF8\xB7\xF9: ", strChange.GetString());  // 涨跌幅:
  body += line;
  CString strTurnover;
  // The page's stock goes first, and the pane's own is asked for only when there is no page.
  if (const StockRecord* pStock = pPage ? pPage->GetStockRecord() : GetStockRecord()) {
    const double dShares = GetCirculatingShares(GetFinanceData(&pStock->m_Key), &pStock->m_Key);
    // Unknown or zero shares leave the turnover blank, but its row is still written. A volume of
    // 50 against 2000 shares reads "2.500%".
    if (dShares != FINANCE_INVALID_VALUE && dShares > 0) strTurnover.Format("%.3f%%", r.m_lVolume * 100.0 / dShares);
  }
  line.Format("%s%s  \r\n", "\xBB\xBB\xCA\xD6\xC2\xCA: ", strTurnover.GetString());  // 换手率:
  body += line;
  *pBody = body.Left(body.GetLength() - 2);
  return 1;
}

// Both dates at -1 ask for the range marked on the pane; otherwise the dates choose the bars. The
// struct is thus input and output at once, and its dates must be set before the call.
int CDrawTechKLine::GetRangeStats(TechRangeStats* pStats) {
  if (!pStats || !m_pRecords || m_nTotalPoints <= 0) return 0;
  int nFirst, nLast;
  if (pStats->startDate == -1 && pStats->endDate == -1) {
    nLast = std::min((int)m_dMarkLast, WindowEnd() - 1);
    // The mark is stored as its last bar and a bar count, and is clipped to the window. Last bar
    // 50 with a count of 10 starts at bar 41, or at 45 if the window begins there.
    nFirst = std::max(nLast - (int)m_dMarkCount + 1, std::max(m_nFirstShown, 0));
  } else {
    int nNear = -1;
    nFirst = FindTimeIndex((DWORD)pStats->startDate, &nNear);
    // A start date that has no bar of its own takes the neighbour the search reports, or bar 0 if
    // there is none.
    if (nFirst < 0) nFirst = std::max(nNear, 0);
    nLast = FindTimeIndex((DWORD)pStats->endDate, &nNear);
    if (nLast < 0) nLast = nNear;
  }
  // Past this test the range lies within the records and holds at least one bar, so the indexing
  // below needs no checks and FillRangeStats can divide by the count.
  if (nLast < 0 || nFirst > nLast || nLast >= m_nTotalPoints ||
      (m_dMarkCount < 1 && pStats->startDate == -1))
    return 0;
  TechRangeStats& s = *pStats;
  const KLineRecord* r = m_pRecords;
  if (CCutTechAnalysis* pPage = GetPage())
    if (const StockRecord* pStock = pPage->GetStockRecord()) {
      s.key = pStock->m_Key;
      s.tradableShares = GetCirculatingShares(GetFinanceData(&s.key), &s.key);
    }
  s.count = nLast - nFirst + 1;
  // A date below 19900101, which includes the -1 of a marked range, is replaced by the bar's own
  // time. A real date from the caller is kept even if a neighbouring bar stood in for it;
  // firstTime and lastTime tell the bars used.
  s.startDate = s.startDate < 19900101 ? (INT32)r[nFirst].m_dwTime : s.startDate;
  s.endDate = s.endDate < 19900101 ? (INT32)r[nLast].m_dwTime : s.endDate;
  s.firstOpen = r[nFirst].m_lOpen;
  s.firstTime = r[nFirst].m_dwTime;
  s.lastClose = r[nLast].m_lClose;
  s.lastTime = r[nLast].m_dwTime;
  // The close of the bar before the range; at the data's first bar its own open.
  s.previousClose = nFirst > 0 ? r[nFirst - 1].m_lClose : r[nFirst].m_lOpen;
  // The extremes start from the first bar, not from zero, which would win every comparison for the
  // lowest. As the loop compares strictly, a price reached twice keeps the time of its first bar.
  s.highest = r[nFirst].m_lHigh;
  s.lowest = r[nFirst].m_lLow;
  s.highestTime = s.lowestTime = r[nFirst].m_dwTime;
  s.volume = s.amount = s.closeTotal = 0;
  for (int i = nFirst; i <= nLast; ++i) {
    if (r[i].m_lHigh > s.highest) s.highest = r[i].m_lHigh, s.highestTime = r[i].m_dwTime;
    if (r[i].m_lLow < s.lowest) s.lowest = r[i].m_lLow, s.lowestTime = r[i].m_dwTime;
    // The cast makes a volume with its top bit set add as a large positive number.
    s.volume += (UINT32)r[i].m_lVolume;
    s.amount += r[i].m_lAmount;
    s.closeTotal += r[i].m_lClose;
  }
  return 1;
}

// Writes the statistics of GetRangeStats into fixed slots. Slots 6, 7, 8, 11 and 12 depend on a
// divisor being present, and keep the caller's text when it is not.
int CDrawTechKLine::FillRangeStats(CStringArray* pControls) {
  if (!pControls || pControls->GetSize() < kRangeControls || !m_pRecords) return 0;
  TechRangeStats s;
  if (!GetRangeStats(&s)) return 0;
  CStringArray& c = *pControls;
  const double dDivisor = m_nDivisor > 0 ? m_nDivisor : 1;
  // Prices stay in the records' integer scale until they are printed: 12340 with a divisor of 1000
  // and 2 decimals reads "12.34".
  auto price = [&](double v) {
    CString t;
    t.Format("%.*f", m_nDecimals, v / dDivisor);
    return t;
  };
  c[19].Format("\xB9\xB2%d\xD7\xE9\xCA\xFD\xBE\xDD", s.count);  // 共%d组数据
  c[0] = price(s.firstOpen);
  c[13] = DateOf(s.firstTime);
  c[1] = price(s.highest);
  c[14] = DateOf(s.highestTime);
  c[2] = price(s.lowest);
  c[15] = DateOf(s.lowestTime);
  c[3] = price(s.lastClose);
  c[16] = DateOf(s.lastTime);
  c[4].Format("%.0f", s.volume);
  c[5] = AmountText(s.amount);
  c[10] = price(s.closeTotal / s.count);
  if (s.volume > 0) c[11].Format("%.2f", s.amount / s.volume * 10000);
  // The raw times go out beside the readable dates because ShowRangeStatsFromDates parses these
  // two slots back as plain numbers; "2024-03-05" would parse as 2024.
  c[20].Format("%u", (unsigned)s.firstTime);
  c[21].Format("%u", (unsigned)s.lastTime);
  if (s.tradableShares != FINANCE_INVALID_VALUE && s.tradableShares != 0) {
    c[6] = Trimmed(s.tradableShares);
    c[12] = Trimmed(s.volume / s.tradableShares * 100) + "%";
  }
  if (s.firstOpen != 0) {
    // Change and swing are both measured against the range's first open, not the close before it.
    // With an open of 1000, a last close of 1100, a high of 1150 and a low of 950, they are 10 and
    // 20 percent.
    c[7].Format("%+.2f%%", (s.lastClose - s.firstOpen) * 100.0 / s.firstOpen);
    c[8].Format("% .3f", (s.highest - s.lowest) * 100.0 / s.firstOpen);
  }
  c[9].Format("%+.*f", m_nDecimals, (s.lastClose - s.firstOpen) / dDivisor);
  return 1;
}

// Reads the dates from slots 20 and 21, turns them into bars, and has FillRangeStats work on them
// as if the user had marked that range.
int CDrawTechKLine::ShowRangeStatsFromDates(CStringArray* pControls) {
  if (!pControls || pControls->GetSize() < kRangeControls || !m_pRecords || m_nTotalPoints <= 0) return 0;
  const DWORD dwStart = (DWORD)std::strtoul((*pControls)[20], nullptr, 10);
  const DWORD dwEnd = (DWORD)std::strtoul((*pControls)[21], nullptr, 10);
  int nNear = -1;
  int nLast = FindTimeIndex(dwEnd, &nNear);
  if (nLast < 0) nLast = nNear;
  // With no bar found for the end date there is no range, whereas a missing start falls back to
  // bar 0 below.
  if (nLast < 0) return 0;
  int nFirst = FindTimeIndex(dwStart, &nNear);
  if (nFirst < 0) nFirst = std::max(nNear, 0);
  if (nFirst > nLast) return 0;
  // GetRangeStats clips a mark to the window, so the window must be moved along with the mark, or
  // a range out of view would be cut or refused. All four fields are therefore saved here.
  const double dOldCount = m_dMarkCount, dOldLast = m_dMarkLast;
  const int nOldFirst = m_nFirstShown, nOldShown = m_nShownCount;
  // The dates' range, whether shown or not.
  m_dMarkCount = nLast - nFirst + 1;
  m_dMarkLast = nLast;
  m_nFirstShown = nFirst;
  m_nShownCount = nLast - nFirst + 1;
  const int nResult = FillRangeStats(pControls);
  // The pane's own mark and window are put back whether or not the figures could be filled. No
  // return may be added between the change and this point.
  m_dMarkCount = dOldCount;
  m_dMarkLast = dOldLast;
  m_nFirstShown = nOldFirst;
  m_nShownCount = nOldShown;
  return nResult;
}

// The height picks the kind of mark: the lowest 17 pixels of the plot, the 17 above them, or the
// top 16. With a plot from 20 to 400 these are 383 to 399, 366 to 382 and 20 to 35. OnMarkClick
// tests the same bands, so both must change together.
int CDrawTechKLine::GetMarkHint(int nBar, int x, int y, CString* pTitle, CString* pBody) {
  if (!pTitle || !pBody || !m_pObject || !m_pObject->IsKLineObject() || !m_pRecords) return 0;
  if (nBar < 0 || nBar >= m_nTotalPoints) return 0;
  const CRect plot = PainterOf(this)->GetDrawRect();
  if (x < plot.left || x >= plot.right) return 0;
  CCutTechAnalysis* pPage = GetPage();
  CString body, line;
  if (y >= plot.bottom - 17 && y < plot.bottom) {
    // Ex-rights days and selection hits share the band: the nearest bar with either answers.
    const int nMark = FindMarkBar(nBar, TECH_FLAG_EXRIGHTS | TECH_FLAG_NOTICE, FALSE);
    if (nMark < 0) return 0;
    // The events the bar took in: those since the bar before (its own day for the first bar).
    const DWORD dwDate = m_pRecords[nMark].m_dwTime, dwBefore = nMark > 0 ? m_pRecords[nMark - 1].m_dwTime : 0;
    // The selection's hit first: it is what the user last asked for.
    const BOOL bNotice = (m_pRecords[nMark].m_wFlags & TECH_FLAG_NOTICE) && pPage;
    // If no selection date falls into the bar's span, the code goes on to the ex-rights events
    // instead of giving up.
    if (const DWORD dwHit = bNotice ? pPage->FindNoticeDate(dwBefore, dwDate) : 0) {
      *pTitle = "\xD1\xA1\xB9\xC9\xCC\xE1\xCA\xBE";  // 选股提示
      // %04d年%02d月%02d日 %s
      pBody->Format("%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5 %s", (int)(dwHit / 10000), (int)(dwHit / 100 % 100),
                    (int)(dwHit % 100), GetLastSelectionName().GetString());
      return 1;
    }
    const StockRecord* pStock = pPage ? pPage->GetStockRecord() : GetStockRecord();
    const ExRightList* pList =
        (m_pRecords[nMark].m_wFlags & TECH_FLAG_EXRIGHTS) && pStock ? FindExRightList(&pStock->m_Key) : nullptr;
    if (!pList) return 0;
    // The span excludes the previous bar's date and includes this one's. With bars at 20240105 and
    // 20240112, an event of 20240110 belongs to the second and one of 20240105 does not. The first
    // match in the list supplies the hint.
    for (const ExRightEntry* e : *pList)
      if ((DWORD)e->m_nDate <= dwDate && (dwBefore ? (DWORD)e->m_nDate > dwBefore : (DWORD)e->m_nDate == dwDate)) {
        *pTitle = "\xB3\xFD\xC8\xA8\xC8\xD5\xCC\xE1\xCA\xBE";  // 除权日提示
        *pBody = FormatExRightsHint(e->m_nDate, e->m_fBonusRatio, e->m_fRightsRatio, e->m_fRightsPrice, e->m_fDividend);
        return 1;
      }
    return 0;
  }
  if (y >= plot.bottom - 34 && y < plot.bottom - 17) {
    // Memos answer for the pointed bar alone; unlike the other two bands, neighbouring bars are
    // not searched.
    if (!pPage || !(m_pRecords[nBar].m_wFlags & 0x0400)) return 0;
    int n = 0;
    // A memo must carry exactly the bar's time to be listed, and the numbering counts the matches,
    // not the memos.
    for (const TechMemoItem& m : pPage->GetMemos())
      if (m.date == m_pRecords[nBar].m_dwTime) {
        line.Format("%i\xA1\xA2%s\r\n", ++n, m.title.GetString());  // %i、%s
        body += line;
      }
    if (body.IsEmpty()) return 0;
    *pTitle = "\xB1\xB8\xCD\xFC\xC2\xBC\xCC\xE1\xCA\xBE";  // 备忘录提示
    *pBody = body;
    return 1;
  }
  if (y >= plot.top && y < plot.top + 16) {
    const int nMark = FindMarkBar(nBar, 0x0001, FALSE);
    const InfoDateGroup* pGroup = nMark >= 0 && pPage ? pPage->GetInfoGroupAt(nMark) : nullptr;
    if (!pGroup) return 0;
    // The line break goes in front of every title but the first, so the text needs no trimming at
    // its end.
    for (INT_PTR i = 0; i < pGroup->m_list.GetSize(); ++i) {
      CString title = static_cast<const InfoListEntry*>(pGroup->m_list[i])->GetTitle();
      title.Trim();
      line.Format("%s%i\xA1\xA2%s", i ? "\r\n" : "", (int)i + 1, title.GetString());
      body += line;
    }
    // These hints have no title; clearing it removes whatever the caller's string held before.
    pTitle->Empty();
    *pBody = body;
    return 1;
  }
  return 0;
}

// Returns 1 when the click was used. It opens what GetMarkHint describes for the same bands,
// passing commands to the given view, or to the pane's own when none is given.
int CDrawTechKLine::OnMarkClick(int x, int y, UINT, CViewObject* pView) {
  if (!pView) pView = m_pView;
  if (!m_pObject || !m_pObject->IsKLineObject() || !m_pRecords || !pView) return 0;
  CCutTechAnalysis* pPage = GetPage();
  // The mark clicked is the one opened, wherever the cursor stands.
  const int nBar = BarAtPoint(x, y, TRUE);
  if (nBar < 0 || nBar >= m_nTotalPoints) return 0;
  const CRect plot = PainterOf(this)->GetDrawRect();
  if (x < plot.left || x >= plot.right) return 0;
  constexpr UINT kCmdExRights = 30019, kCmdMemo = 29804;
  if (y >= plot.bottom - 17 && y < plot.bottom) {
    // The search only confirms that there is a mark at or near the click; the bar it finds is not
    // passed on with the command.
    if (FindMarkBar(nBar, 0x0080, FALSE) < 0) return 0;
    pView->OnViewCommand(kCmdExRights, 0);
    return 1;
  }
  if (y >= plot.bottom - 34 && y < plot.bottom - 17) {
    if (!(m_pRecords[nBar].m_wFlags & 0x0400)) return 0;
    pView->OnViewCommand(kCmdMemo, 0);
    return 1;
  }
  if (y >= plot.top && y < plot.top + 16) {
    const int nInfo = FindMarkBar(nBar, 0x0001, FALSE);
    // The page is given the bar that carries the mark, which may be up to two bars from the one
    // clicked. If the page shows nothing, the click counts as unused.
    return nInfo >= 0 && pPage && pPage->ShowInfoAtBar(nInfo) ? 1 : 0;
  }
  return 0;
}
