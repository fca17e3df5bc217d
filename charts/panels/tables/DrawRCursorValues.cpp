/*
 * Builds a one-column table of captions and values for the data at the cursor. The layout flags
 * select the captions, and InitLayout gives each of them two rows, the caption above its value.
 * SetData then receives an array of texts in the order of the captions, and SetValueTexts writes
 * them and fits the table's width to the longest. InitLayout has to run before any values arrive,
 * because it creates the rows they go into. The pages reach the table through the two functions
 * registered at the end.
 */
#include "platform/platform.h"
#include "charts/panels/tables/DrawRCursorValues.h"

#include <algorithm>

#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/tables/PanelRecords.h"
#include "platform/afx/wnd/DC.h"

namespace {

constexpr short kFontVerticalAxis = 2011;     // "纵向坐标"
constexpr DWORD kStyleBits = 0x9F42;  // row labels, fixed rows, borders, background, and bit 2
constexpr DWORD kTipAtRight = 0x100000;

// One caption with the settings of the value row below it.
struct Caption {
  const char* text;
  WORD valueFlags;
  short valueColour;  // 0: the value's marker chooses
};

// The captions of a set of data-window flags, in order.
std::vector<Caption> CaptionsOf(int f) {
  // True for the sets with opening, highest, lowest and closing prices. It takes precedence over
  // the other bits in the choices below. Flags of 4 alone give eleven captions, from the date to
  // the last value; flags of 2 alone give six.
  const bool k = (f & 4) || (f & 0x30);
  std::vector<Caption> c;
  c.push_back({"\xC8\xD5\xC6\xDA", 0x0A00, PCOL_CODE_TEXT});  // 日期
  // The value 0x40 is compared as a whole here, so 0x40 combined with other bits gets no time row
  // unless bit 2 is set as well.
  if ((f & 2) || f == 0x40) c.push_back({"\xCA\xB1\xBC\xE4", 0x0A00, PCOL_CODE_TEXT});  // 时间
  c.push_back({k ? "\xBF\xAA\xC5\xCC"                      // 开盘
               : (f & 0x80)          ? "\xCA\xD0\xD6\xB5"  // 市值
               : (f & 2) || (f & 0x40) ? "\xD7\xEE\xD0\xC2"  // 最新
                                     : "\xD6\xB8\xCA\xFD",   // 指数
               0x0A00, 0});
  c.push_back({k ? "\xD7\xEE\xB8\xDF"                           // 最高
               : (f & 0x80) ? "\xBE\xBB\xD6\xB5"                // 净值
               : (f & 0x40) ? "\xD5\xC7\xB5\xF8    "            // 涨跌 and four blanks
                            : "\xD5\xC7\xB5\xF8",               // 涨跌
               (WORD)(f == 4 ? 0x0A00 : 0x2A00), 0});
  if (k) {
    c.push_back({"\xD7\xEE\xB5\xCD", 0x0A00, 0});  // 最低
    c.push_back({"\xCA\xD5\xC5\xCC", 0x0A00, 0});  // 收盘
  }
  if (!k && (f & 0x80)) c.push_back({"\xB3\xC9\xB1\xBE", 0x0A00, 0});              // 成本
  if (!k && !(f & 0x80) && (f & 2)) c.push_back({"\xBE\xF9\xBC\xDB", 0x0A00, 0});  // 均价
  // Bits 4 and 0x40 together drop this row, and the amount and turnover rows are dropped by 0x40
  // further down.
  if (!((f & 4) && (f & 0x40)))
    c.push_back({k ? "\xB3\xC9\xBD\xBB"                  // 成交
                 : (f & 0x80) ? "\xC0\xFB\xC2\xCA"       // 利率
                 : (f & 0x40) ? "\xCC\xF8\xB6\xAF\xC1\xBF"  // 跳动量
                 : (f & 1)    ? "\xB3\xC9\xBD\xBB"       // 成交
                              : "\xCA\xD6\xCA\xFD",      // 手数
                 0x0A00, PCOL_CODE_TEXT});
  if ((f & 2) && (f & 0x100)) c.push_back({"\xD7\xDC\xB3\xD6", 0x0A00, PCOL_RATIO});  // 总持
  if (k && !(f & 0x40))
    c.push_back({(f & 0x100) ? "\xD7\xDC\xB3\xD6" : "\xBD\xF0\xB6\xEE", 0x0A00, 0});  // 总持 / 金额
  if (k) c.push_back({"\xD5\xC7\xB5\xF8", 0x0A00, 0});  // 涨跌
  if (k && !(f & 0x100) && !(f & 0x40) && !(f & 0x200)) c.push_back({"\xBB\xBB\xCA\xD6", 0x0A00, 0});  // 换手
  if (k && (f & 0x10)) c.push_back({"\xBE\xBB\xD6\xB5", 0x0A00, 0});  // 净值
  if (k && (f & 0x20)) c.push_back({"\xC0\xFB\xC2\xCA", 0x0A00, 0});  // 利率
  if (k) {
    c.push_back({"\xD5\xF1\xB7\xF9", 0x0A00, 0});  // 振幅
    c.push_back({"\xCA\xFD\xD6\xB5", 0x0A00, 0});  // 数值
  }
  return c;
}

}  // namespace

// The list comes from the same function as the layout, so a caller can line up its values with the
// captions by index.
void CDrawRCursorValues::CaptionsOfFlags(int nFlags, CStringArray* pCaptions) {
  pCaptions->RemoveAll();
  for (const Caption& c : CaptionsOf(nFlags)) pCaptions->Add(c.text);
}

CDrawRCursorValues::CDrawRCursorValues(const RECT& rect) : CDrawRTable(rect) {
  AddStyle(kStyleBits);
  // The table starts hidden, and Draw does nothing until it is made visible.
  m_cVisible = 0;
}

int CDrawRCursorValues::InitLayout(CViewObject* pView, int nFlags) {
  AddStyle(kStyleBits);
  RTableItem column;
  column.Init(0, "", RTI_FILL, DT_CENTER, PanelColour(PCOL_CODE_TEXT), nullptr, 0);
  std::vector<RTableItem> rows;
  m_Captions.RemoveAll();
  for (const Caption& c : CaptionsOf(nFlags)) {
    RTableItem caption;
    caption.Init(0, c.text, RTI_EQUAL, DT_RIGHT, PanelColour(PCOL_CODE_TEXT), nullptr, 0);
    RTableItem value;
    value.Init(0, "", c.valueFlags, DT_RIGHT, PanelColour(PCOL_CODE_TEXT), c.valueColour ? PanelColour(c.valueColour) : nullptr,
               0);
    // Caption i stands in row 2 * i and its value in row 2 * i + 1. SetValueTexts relies on this
    // pairing.
    rows.push_back(caption);
    rows.push_back(value);
    m_Captions.Add(c.text);
  }
  m_nLayoutFlags = nFlags;
  const int nRows = (int)rows.size();
  const int nResult = InitTable(0, 1, nRows, 1, PanelFont(kFontVerticalAxis), 6, 1, 1, PanelColour(PCOL_HLINE),
                                PanelColour(PCOL_VLINE), {column}, rows, pView);
  // All rows count as used from the start, as their number is fixed by the flags and not by the
  // data.
  m_nUsedRowCount = nRows;
  return nResult;
}

void CDrawRCursorValues::SetValueTexts(const CStringArray& values, CViewObject* pView, CDC* pDC) {
  if (!pView) return;
  CWnd* pWnd = pView->GetWindow();
  // Without a window the device context is that of the whole screen, which is enough for measuring
  // text.
  CClientDC dc(pWnd && pWnd->GetSafeHwnd() ? pWnd : nullptr);
  // The table's font must be selected before the loop, or the widths would be measured in the
  // default font.
  CFont* pOld = TableFont() ? dc.SelectObject(TableFont()) : nullptr;
  int w = 0;
  for (INT_PTR i = 0; i < values.GetSize(); ++i) {
    // The third text, i = 2, goes to row 5. The array must therefore follow the order of the
    // captions, with an empty text where a value is absent.
    SetCellText(0, 1 + 2 * (int)i, values[i], &dc);
    w = std::max(w, (int)dc.GetTextExtent(values[i]).cx);
  }
  // Eight units are added to the widest text, so 52 gives a table width of 60.
  w += 8;
  // The table is laid out again only when the width changes. One edge stays in place and the other
  // moves, so the table does not wander while the cursor does.
  if (m_rcCurrent.Width() != w) {
    CRect rc = m_rcCurrent;
    if ((m_nLayoutFlags & 4) && GetPublicData()->TestOptionBits(kTipAtRight))
      rc.left = rc.right - w;  // it stands at the page's right edge and grows to the left
    else
      rc.right = rc.left + w;
    CDrawRTable::SetRect(&rc, pView);
    if (pDC)
      CDrawRTable::Draw(pDC, 0);
    else
      pView->RedrawObject(nullptr);
  }
  // The old font goes back before the device context is destroyed, so the table's font is not left
  // selected in it.
  if (pOld) dc.SelectObject(pOld);
  m_rcDrawn = m_rcCurrent;
  if (pDC)
    CDrawRTable::Draw(pDC, 0);
  else
    pView->RedrawObject(this);
}

void CDrawRCursorValues::Draw(CDC* pDC, int nFlags) {
  if (!IsVisible()) return;
  CDrawRTable::Draw(pDC, nFlags);
}

void CDrawRCursorValues::Init(int nKind, CViewObject* pView) {
  SetOwner(pView);
  InitLayout(pView, nKind);
}

// lData is the address of a CStringArray, which must be valid during this call. A null value is
// only stored, and the texts on show stay as they are.
void CDrawRCursorValues::SetData(LPARAM lData) {
  m_lData = lData;
  if (lData && m_pView) SetValueTexts(*reinterpret_cast<const CStringArray*>(lData), m_pView, nullptr);
}

namespace {
CKPDrawObj* MakeCursorValues(int nKind, CViewObject* pView) {
  // The table starts with an empty rectangle and gets its width from the first values. The new
  // object passes to the caller.
  auto* pTable = new CDrawRCursorValues(CRect(0, 0, 0, 0));
  pTable->SetOwner(pView);
  pTable->Init(nKind, pView);
  return pTable;
}

void SetCursorValues(CKPDrawObj* pTable, LPARAM lData) {
  // The cast gives null for another kind of object and for a null pointer, so both are ignored.
  if (auto* pValues = dynamic_cast<CDrawRCursorValues*>(pTable)) pValues->SetData(lData);
}
}  // namespace

void InstallCursorValues() { SetCursorValuesMaker(&MakeCursorValues, &SetCursorValues); }

// Every module that links the table gives its pages this table from the start.
[[maybe_unused]] static const bool g_bCursorValuesInstalled = (InstallCursorValues(), true);
