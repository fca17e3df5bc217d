// How the intraday page presents itself apart from its figures: the title strip, the compact
// quote line of embedded views, the ETF lines' legend, the hit test with the cursor labels'
// texts, the time labels of points, the full-page toggle and the axis option.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/DrawCursorLabel.h"
#include "charts/intraday/IntradayFigures.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/files/KLineTime.h"
#include "formula/values/ColorItem.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

using trend::kPriceLine;
using trend::kAverageLine;
using trend::kVolumeAxis;
using trend::kForceAxis;
using trend::kRatioAxis;
using trend::kRise;
using trend::kFall;
using trend::kBackground;
using trend::ColourOf;

namespace {

constexpr const char* kLevel = "\xC6\xBD\xC5\xCC";     // 平盘
constexpr const char* kHandVolume = "\xCF\xD6\xCA\xD6";  // 现手
constexpr const char* kPriceText = " \xBC\xDB:";        // " 价:"
constexpr const char* kHandText = " \xCF\xD6\xCA\xD6:";  // " 现手:"

constexpr DWORD kAxisOptionBits = 0x20020;
constexpr DWORD kViewEmbedded = 0x1000000;
constexpr DWORD kViewSpecial = 2;

COLORREF InverseBackground() {
  const ColorItem* pItem = FindPainterColour(kBackground);
  return pItem ? pItem->GetInverseColor() : (COLORREF)0xFFFFFF;
}

TitleTextItem Item(LPCSTR pszText, double dValue, int nDigits, COLORREF cr, BYTE cFlag = 0) {
  TitleTextItem item;
  item.m_strText = pszText;
  item.m_dValue = dValue;
  item.m_nDigits = (SHORT)nDigits;
  item.m_crColor = cr;
  item.m_cFlag = cFlag;
  return item;
}

}  // namespace

// ---- The title strip ----

BOOL CCutStockTrend::BuildTitleItems(CArray<TitleTextItem, TitleTextItem&>& items) {
  items.RemoveAll();
  auto add = [&items](LPCSTR pszText, COLORREF cr) {
    TitleTextItem item = Item(pszText, 0.0, 0, cr);
    items.Add(item);
  };
  if (displayMode == TRENDMODE_ETF) {
    // The legend of the chosen lines, in field order.
    for (int nField = 0; nField < TREND_FIELD_COUNT; ++nField)
      if (lineBuffers.Find((SHORT)nField))
        if (const ColorItem* pStyle = GetTrendLineStyle(nField)) add(pStyle->name, pStyle->colour);
    return TRUE;
  }
  if (!m_pStock || HasStyle(0x804000)) return FALSE;
  char code[7];
  m_pStock->m_Key.GetCodeText(code);
  CString text;
  text.Format("%.16s %s", m_pStock->m_szName, code);
  add(text, InverseBackground());
  if (HasStyle(TRENDSTYLE_MULTI_DAY))
    text.Format("\xD7\xEE\xBD\xFC%d\xC8\xD5\xB7\xD6\xCA\xB1", dayCount + 1);  // 最近%d日分时
  else
    text = HasStyle(TRENDSTYLE_TICKS) ? "TICK\xCD\xBC" : "\xB7\xD6\xCA\xB1";  // TICK图, 分时
  add(text, ColourOf(kPriceLine));
  const COLORREF crVolume = ColourOf(kVolumeAxis);
  if (trend::IsForex(MarketType())) {
    add("\xCC\xF8\xB6\xAF\xC1\xBF", crVolume);  // 跳动量
  } else {
    add("\xBE\xF9\xCF\xDF", ColourOf(kAverageLine));  // 均线
    add("\xB3\xC9\xBD\xBB\xC1\xBF", crVolume);         // 成交量
  }
  if (displayMode == TRENDMODE_FORCE)
    add("\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0", ColourOf(kForceAxis));  // 买卖力道
  else if (displayMode == TRENDMODE_RATIO)
    add("\xC1\xBF\xB1\xC8\xD6\xB8\xB1\xEA", ColourOf(kRatioAxis));  // 量比指标
  else if (displayMode == TRENDMODE_OPEN_INTEREST)
    add("\xD7\xDC\xB3\xD6\xD6\xB8\xB1\xEA", crVolume);  // 总持指标
  for (CDrawTStockOverlay* pOverlay : overlayOrder)
    if (const StockRecord* pRecord = pOverlay->GetStockRecord()) {
      text.Format("%.16s", pRecord->m_szName);
      const ColorItem* pLine = pOverlay->GetColour();
      add(text, pLine ? pLine->colour : crVolume);
    }
  return TRUE;
}

int CCutStockTrend::BuildCompactLine(std::vector<TitleTextItem>& items) {
  items.clear();
  if (!m_pStock || !m_pView || !GetDataProvider(m_pView)) return 0;
  const INT32 R = m_pStock->m_lPrevClose;
  const double U = std::max(GetPriceUnit(m_pStock), 1);
  const int D = CheckStockCode(&m_pStock->m_Key);
  const BYTE* pDay = reinterpret_cast<const BYTE*>(&dayRecord);
  const INT32 P = trend::LoadInt(pDay, 32);
  DWORD V;
  std::memcpy(&V, pDay + 132, sizeof V);
  const DWORD H = (DWORD)std::max(sharesPerHand, 1);
  const COLORREF C = ColourOf(P > R ? kRise : P < R ? kFall : kLevel);
  const COLORREF crHand = ColourOf(kHandVolume);
  char name[17] = {};
  std::memcpy(name, m_pStock->m_szName, 16);
  items.push_back(Item(name, 0.0, 0, InverseBackground(), m_pView->IsFocusView() ? 2 : 0));
  if (P == 0) {
    // Before the first trade: the reference price and empty values.
    CString price = kPriceText;
    if (std::fabs(R / U) <= 0.0001) price += "-";
    items.push_back(Item(price, R / U, D, C));
    items.push_back(Item(" -", 0.0, 0, C));
    items.push_back(Item(" -%", 0.0, 0, C));
    items.push_back(Item(CString(kHandText) + "-", 0.0, 0, crHand));
    return 0;
  }
  // The change in per cent, formed wide enough for any price; none without a reference.
  const double Q = R > 0 ? (double)(((INT64)P - R) * 100) / R : 0.0;
  const double dChange = ((INT64)P - R) / U;
  items.push_back(Item(kPriceText, P / U, D, C));
  CString change = " ";
  if (std::fabs(dChange) <= 0.0001) change += "-";
  if (std::fabs(Q) <= 0.0001) change += " -";
  items.push_back(Item(change, dChange, D, C, 1));
  items.push_back(Item(std::fabs(Q) <= 0.0001 ? "" : " ", Q, 2, C));
  items.push_back(Item("%", 0.0, 0, C));
  CString hand = kHandText;
  if (V / H == 0) hand += "-";
  items.push_back(Item(hand, (double)(V / H), 0, crHand));
  return legendRight;
}

int CCutStockTrend::DrawTitle(void* pPainterArg) {
  auto* pPainter = static_cast<CFigurePainter*>(pPainterArg);
  if (!pPainter || !m_pStock) return 0;
  if (m_pView && m_pView->TestHostStyleEx(kViewEmbedded) && !m_pView->TestHostStyle(kViewSpecial)) {
    std::vector<TitleTextItem> line;
    const int nResult = BuildCompactLine(line);
    if (line.empty()) return 0;
    const TitleTextItem* p[7] = {};
    for (size_t i = 0; i < line.size() && i < 6; ++i) p[i] = &line[i];
    pPainter->DrawTitleItems(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
    return nResult;
  }
  CArray<TitleTextItem, TitleTextItem&> items;
  if (!BuildTitleItems(items)) return legendRight;
  if (displayMode == TRENDMODE_ETF) {
    // The legend draws over the strip; where the strip ends stays as it was.
    pPainter->DrawTitleText(&items);
    return legendRight;
  }
  legendRight = (SHORT)pPainter->DrawTitleText(&items);
  return legendRight;
}

// ---- Hit test and the cursor labels ----

int CCutStockTrend::HitTest(int x, int y, CViewObject* pView, int nToggle, LPARAM lKeys) {
  // A page view asks each object under a press for its handle, passing the button's key
  // state; only the page's own click toggles the cursor, or one press would toggle it twice.
  if (lKeys & (MK_LBUTTON | MK_RBUTTON)) nToggle = 0;
  for (INT_PTR i = 0; i < m_Children.GetSize(); ++i) {
    auto* pChild = static_cast<CKPBase*>(m_Children[i]);
    CRect rc;
    pChild->GetRect(&rc);
    if (pChild->IsVisible() && rc.PtInRect(CPoint(x, y))) {
      activeFigure = pChild;
      break;
    }
  }
  CKPDrawObj* pFigure = FigureAt(x, y);
  if (!pFigure) return -1;
  const int r = pFigure->HitTest(x, y, pView, nToggle, 0);
  if (r > 0 && nToggle) {
    if (cursorIndex == -1) {
      m_ptLastMouse = CPoint(x, y);
      SetCursorIndex(r - 1, y, pView);
    } else {
      SetCursorIndex(-1, y, pView);
      cursorIndex = -1;
      // A cleared cursor stays away until the next click brings it back.
      SetCursorMode(0);
    }
  }
  if (!pView) pView = m_pView;
  if ((pView && pView->IsLocked()) || HasStyle(0x84000)) return r;
  CursorTexts texts;
  const BOOL bValue = pFigure->GetCursorTexts(&texts, r, CPoint(x, y));
  if (m_pMarkerB) m_pMarkerB->SetText(bValue ? (LPCSTR)texts.texts[3] : "");
  int n = r;
  if (n == 0)
    if (auto* pIntraday = dynamic_cast<CIntradayFigure*>(pFigure)) n = pIntraday->PositionOfX(x, y, 1) + 1;
  if (m_pMarkerA) m_pMarkerA->SetText(FormatTimeLabel(n, nullptr, 1));
  return r;
}

// ---- Time labels ----

CString CCutStockTrend::FormatTimeLabel(int i, CString* pText, int nForm) {
  CString text;
  auto done = [&]() {
    if (pText) *pText = text;
    return text;
  };
  if (i < 0) return done();
  const WORD wType = MarketType();
  time_t t = 0;
  if (HasStyle(TRENDSTYLE_TICKS)) {
    if (nForm == 2) {
      if (i == 0)
        text = "0";
      else
        text.Format("%i", i);
      return done();
    }
    if (i >= filledCount || i >= minuteCount || !m_pStock || !minutePoints) return done();
    if (!GetTimeOfMinuteIndex(t, wType, minutePoints[i].extra, FALSE)) return done();
    const trend::LocalTime c = trend::Split(t);
    text.Format(nForm == 1 ? "%02d/%02d-%02d:%02d" : "%02d%02d%02d%02d", c.month, c.day, c.hour, c.minute);
    return done();
  }
  if (HasStyle(TRENDSTYLE_MULTI_DAY)) {
    const int P = pointsPerDay > 0 ? pointsPerDay : 1;
    const int nDay = i / P, m = i % P;
    if (!m_pStock || !GetTimeOfMinuteIndex(t, wType, m, FALSE)) return done();
    time_t d = 0;
    if (nDay < (int)days.size()) {
      d = DateToTime(days[(size_t)nDay]->header.date);
    } else if (!GetTimeOfMinuteIndex(d, wType, i % P, FALSE)) {
      return done();  // a day the market cannot name
    }
    if (!d) return done();
    const trend::LocalTime ct = trend::Split(t), cd = trend::Split(d);
    if (nForm == 0) {
      text.Format("%02d%02d%02d%02d", cd.month, cd.day, ct.hour, ct.minute);
    } else if (nForm == 1) {
      if (ct.ymd > cd.ymd)
        text.Format("%02d/%02d-%02d:%02d", cd.month, cd.day, ct.hour, ct.minute);
      else
        text.Format("%02d:%02d", ct.hour, ct.minute);
    } else {
      // The time axis (eight parts of all the days): the label nearest a day's first point
      // names that day's date, so that every day, today too, reads its own date where it
      // begins; the other labels of today read their time, those of earlier days nothing.
      const int nDays = (int)days.size() + 1;
      const int nHalf = std::max(1, (nDays * P - 1) / kTimeAxisParts / 2);
      const int nStart = (i + nHalf) / P;  // the day whose first point lies within the label's half-parts
      const int nOffset = i - nStart * P;
      if (nStart < nDays && nOffset > -nHalf && nOffset <= nHalf) {
        if (nStart < (int)days.size()) {
          const trend::LocalTime cs = trend::Split(DateToTime(days[(size_t)nStart]->header.date));
          text.Format("%02d/%02d", cs.month, cs.day);
        } else {
          text.Format("%02d/%02d", ct.month, ct.day);  // today, the market's current date
        }
      } else if (ct.ymd <= cd.ymd) {
        text.Format("%02d:%02d", ct.hour, ct.minute);
      }
    }
    return done();
  }
  if (HasStyle(0x804000)) {
    if (m_pStock && GetTimeOfMinuteIndex(t, wType, i, FALSE)) {
      const trend::LocalTime c = trend::Split(t);
      text.Format("%02d:%02d", c.hour, c.minute);
    }
    return done();
  }
  return CCutBase::FormatTimeLabel(i, pText, nForm);
}

// ---- Full page, axis option, drawing ----

int CCutStockTrend::OnLButtonDblClk(UINT, int, int, LPARAM) {
  if (displayMode != TRENDMODE_PRICE_ONLY) {
    previousDisplayMode = displayMode;
    displayMode = TRENDMODE_PRICE_ONLY;
  } else {
    displayMode = previousDisplayMode;
  }
  if (m_pView) {
    CRect rc;
    if (!m_pView->GetClientArea(&rc)) rc = m_rcCurrent;
    LayoutChildren(rc, m_pView, FALSE);
  }
  return 0;
}

void CCutStockTrend::SetAxisOption(int nValue) {
  if (nValue == 2) {
    if (priceFigure) priceFigure->SetTipText("");
    return;
  }
  if ((m_nAxisOption != -1 && m_nAxisOption == nValue) || !priceFigure) return;
  m_nAxisOption = nValue;
  if (nValue)
    priceFigure->ChangePainterOptions(kAxisOptionBits, 0);
  else
    priceFigure->ChangePainterOptions(0, kAxisOptionBits);
  LayoutChildren(m_rcCurrent, m_pView, TRUE);
}

void CCutStockTrend::Draw(CDC* pDC, int) {
  // A past day names its date (or its security) over the price figure.
  if (pDC && priceFigure && HasStyle(TRENDSTYLE_HISTORY) && !HasStyle(TRENDSTYLE_HISTORY_DATE) &&
      !(m_pView && m_pView->TestHostStyleEx(0x1000000)) && !titleText.IsEmpty())
    if (CFigurePainter* pPainter = PainterOf(priceFigure)) {
      pPainter->BeginDraw(pDC);
      if (HasStyle(TRENDSTYLE_NO_MENU)) {
        if (m_pStock)
          titleText.Format("%s-%s", (LPCSTR)m_pStock->GetName(), (LPCSTR)GetCodeText(&m_pStock->m_Key));
        else
          titleText.Empty();
      }
      TitleTextItem item;
      item.m_strText = titleText;
      item.m_crColor = trend::ColourOf("\xC8\xD5\xC6\xDA/\xCA\xB1\xBC\xE4", 0xFFFFFF);  // 日期/时间
      pPainter->DrawTitleItems(&item, nullptr);
      pPainter->EndDraw(pDC);
    }
  // The figures draw themselves before the page; the cross-hair goes over them.
  DrawCrossHair(pDC);
}
