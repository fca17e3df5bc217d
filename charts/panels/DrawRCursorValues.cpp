/*
 * Builds and fills a one-column table of caption and value lines. CaptionSpecs turns the layout
 * flags into an ordered caption list, which both CaptionsOfFlags and InitLayout use, so the two
 * agree. InitLayout makes two rows of each caption and remembers the flags; SetValueTexts later
 * writes into the second row of each pair, fits the width and draws. Callers must therefore give
 * the values in the caption order of the current layout.
 */
#include "platform/platform.h"
#include "charts/panels/DrawRCursorValues.h"

#include <algorithm>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/PanelRecords.h"
#include "formula/values/FontItem.h"
#include "platform/afx/DC.h"
#include "platform/afx/Wnd.h"

namespace {

constexpr DWORD kTableStyle = 0x9F42;  // row labels, fixed rows, four borders, background, 0x2
constexpr short kCodeTextColour = 7;   // "代码文本"
constexpr short kVolumeRatioColour = 35;  // "量比指标"
constexpr short kScaleFont = 2011;        // "纵向坐标"
constexpr DWORD kTipAtRight = 0x100000;   // first option word: the bar page's table at its right edge

// A caption line with the item of the value line under it.
struct CaptionSpec {
  const char* caption;
  WORD valueFlags;
  short valueColour;  // 0: the value's marker chooses
};

// Chooses the captions by testing flag bits, and the order of the add calls is the order on
// screen. For flags 2 the list is date, time, latest, change, average, hands: six captions, so
// twelve rows. Flags 0x102 append the total holding as a seventh.
std::vector<CaptionSpec> CaptionSpecs(int f) {
  // Bits 0x10 and 0x20 select the bar layout even without bit 4.
  const BOOL bBars = (f & 4) || (f & 0x30);
  const BOOL bPrice = (f & 2) || (f & 0x40);
  std::vector<CaptionSpec> specs;
  auto add = [&](const char* caption, WORD flags = 0x0A00, short colour = 0) { specs.push_back({caption, flags, colour}); };
  add("\xC8\xD5\xC6\xDA", 0x0A00, kCodeTextColour);  // 日期
  // The exact comparison with 0x40 keeps the time line out of 0x44, where the same bit only
  // modifies the bar layout.
  if ((f & 2) || f == 0x40) add("\xCA\xB1\xBC\xE4");  // 时间
  add(bBars        ? "\xBF\xAA\xC5\xCC"    // 开盘
      : (f & 0x80) ? "\xCA\xD0\xD6\xB5"    // 市值
      : bPrice     ? "\xD7\xEE\xD0\xC2"    // 最新
                   : "\xD6\xB8\xCA\xFD");  // 指数
  add(bBars        ? "\xD7\xEE\xB8\xDF"                // 最高
      : (f & 0x80) ? "\xBE\xBB\xD6\xB5"                // 净值
      : (f & 0x40) ? "\xD5\xC7\xB5\xF8    "            // "涨跌    "
                   : "\xD5\xC7\xB5\xF8",               // 涨跌
      f == 4 ? 0x0A00 : 0x2A00);
  if (bBars) {
    add("\xD7\xEE\xB5\xCD");  // 最低
    add("\xCA\xD5\xC5\xCC");  // 收盘
  } else if (f & 0x80) {
    add("\xB3\xC9\xB1\xBE");  // 成本
  } else if (f & 2) {
    add("\xBE\xF9\xBC\xDB");  // 均价
  }
  if (!((f & 4) && (f & 0x40)))
    add(bBars        ? "\xB3\xC9\xBD\xBB"          // 成交
        : (f & 0x80) ? "\xC0\xFB\xC2\xCA"          // 利率
        : (f & 0x40) ? "\xCC\xF8\xB6\xAF\xC1\xBF"  // 跳动量
        : (f & 1)    ? "\xB3\xC9\xBD\xBB"          // 成交
                     : "\xCA\xD6\xCA\xFD",         // 手数
        0x0A00, kCodeTextColour);
  if ((f & 2) && (f & 0x100)) add("\xD7\xDC\xB3\xD6", 0x0A00, kVolumeRatioColour);  // 总持
  if (bBars) {
    // Bit 0x100 puts the total holding in the place of the amount, and bit 0x40 drops the line
    // altogether.
    if (!(f & 0x40)) add((f & 0x100) ? "\xD7\xDC\xB3\xD6" : "\xBD\xF0\xB6\xEE");  // 总持, 金额
    add("\xD5\xC7\xB5\xF8");                                                     // 涨跌
    if (!(f & (0x100 | 0x40 | 0x200))) add("\xBB\xBB\xCA\xD6");                  // 换手
    if (f & 0x10) add("\xBE\xBB\xD6\xB5");                                       // 净值
    if (f & 0x20) add("\xC0\xFB\xC2\xCA");                                       // 利率
    add("\xD5\xF1\xB7\xF9");                                                     // 振幅
    add("\xCA\xFD\xD6\xB5");                                                     // 数值
  }
  return specs;
}

}  // namespace

CDrawRCursorValues::CDrawRCursorValues(const RECT& rect) : CDrawRTable(rect) {
  AddStyle(kTableStyle);
  Show(0, nullptr);
}

CDrawRCursorValues::~CDrawRCursorValues() = default;

void CDrawRCursorValues::CaptionsOfFlags(int nFlags, CStringArray* pCaptions) {
  pCaptions->RemoveAll();
  for (const CaptionSpec& s : CaptionSpecs(nFlags)) pCaptions->Add(s.caption);
}

int CDrawRCursorValues::InitLayout(CViewObject* pView, int nFlags) {
  AddStyle(kTableStyle);
  const COLORREF* pCode = PanelColour(kCodeTextColour);
  std::vector<RTableItem> columns(1);
  columns[0].Init(0, "", RTI_FILL, DT_CENTER, pCode, nullptr, 0);
  std::vector<RTableItem> rows;
  m_Captions.RemoveAll();
  // Caption i lands in row 2i and its value in row 2i + 1; SetValueTexts counts on this pairing.
  for (const CaptionSpec& s : CaptionSpecs(nFlags)) {
    RTableItem caption, value;
    caption.Init(0, s.caption, RTI_EQUAL, DT_RIGHT, pCode, nullptr, 0);
    // A null second colour stands for the spec's 0, which leaves the choice to the value's marker.
    value.Init(0, "", s.valueFlags, DT_RIGHT, pCode, s.valueColour ? PanelColour(s.valueColour) : nullptr, 0);
    rows.push_back(caption);
    rows.push_back(value);
    m_Captions.Add(s.caption);
  }
  m_nLayoutFlags = nFlags;
  m_nUsedRowCount = (int)rows.size();
  const int nResult = InitTable(0, 1, (int)rows.size(), 1, GetPublicData()->FindListEntry(kScaleFont), 6, 1, 1,
                                PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE), columns, rows, pView);
  // A caption has a line of its own above its value: the values take the whole width.
  m_nLabelWidth = 0;
  CRect rc = m_rcCurrent;
  SetRect(&rc, pView);
  return nResult;
}

void CDrawRCursorValues::SetValueTexts(const CStringArray& values, CViewObject* pView, CDC* pDC) {
  if (!pView) return;
  CWnd* pWnd = pView->GetWindow();
  CClientDC dc(pWnd && pWnd->GetSafeHwnd() ? pWnd : nullptr);
  // Text is measured in the table's own font; with another font selected the computed width would
  // not fit the drawn text.
  CFont* pOld = TableFont() ? dc.SelectObject(TableFont()) : nullptr;
  int w = 0;
  for (INT_PTR i = 0; i < values.GetSize(); ++i) {
    // Odd rows hold the values: value 0 goes to row 1, value 3 to row 7.
    SetCellText(0, 1 + 2 * (int)i, values[i], &dc);
    w = std::max(w, (int)dc.GetTextExtent(values[i]).cx);
  }
  // The 8 pixels are added even when the list is empty, so the width is never 0.
  w += 8;
  CRect rc = m_rcCurrent;
  if (rc.Width() != w) {
    // One edge stays fixed while the other moves. For a table from 100 to 300 and a new width of
    // 80, the right-edge case gives 220 to 300, the other 100 to 180.
    if ((m_nLayoutFlags & 4) && GetPublicData()->TestOptionBits(kTipAtRight))
      rc.left = rc.right - w;
    else
      rc.right = rc.left + w;
    SetRect(&rc, pView);
    if (pDC)
      CDrawRTable::Draw(pDC, 0);
    else
      pView->RedrawObject(nullptr);
  }
  // The earlier font goes back before dc is destroyed, since a device context should not be
  // released with a borrowed font still selected.
  if (pOld) dc.SelectObject(pOld);
  m_rcDrawn = m_rcCurrent;
  if (pDC)
    Draw(pDC, 0);
  else
    pView->RedrawObject(this);
}

void CDrawRCursorValues::Draw(CDC* pDC, int nFlags) {
  if (!IsVisible()) return;
  CDrawRTable::Draw(pDC, nFlags);
}
