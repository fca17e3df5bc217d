/*
 * Shows one field of a series of finance reports as a row of solid-looking bars under an optional
 * title strip, and supplies the field table and text helpers around it. SetFieldBlock gives the
 * stored unit, SetData copies the chosen field of each record into m_Bars, and SetTitle then
 * appends the display unit, so the title must come after both. GetUnitDivisor picks that unit from
 * the bars, and the labels are divided to match. Draw settles the title height first, because
 * SlotRect uses it to place the bars for both painting and hit testing.
 */
#include "studies/GraphicFinanceFigure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/wnd/DC.h"

IMPLEMENT_SERIAL(CKPGraphicFinanceFigure, CKPDrawObj, 1)

namespace {

constexpr char kFinanceFigureName[] = "[\xB2\xC6\xCE\xF1\xCD\xBC\xCA\xBE]";  // [财务图示]
constexpr char kFinanceYuan100M[] = "\xD2\xDA\xD4\xAA";                       // 亿元
constexpr char kFinanceYuanMillion[] = "\xB0\xD9\xCD\xF2\xD4\xAA";             // 百万元
constexpr char kFinanceShares100M[] = "\xD2\xDA\xB9\xC9";                     // 亿股
constexpr char kFinanceSharesMillion[] = "\xB0\xD9\xCD\xF2\xB9\xC9";           // 百万股

// Pairs a field's name with the unit its values are stored in; SetFieldBlock takes a copy of such
// a block.
struct FinanceFieldTableRow {
  LPCSTR name;
  FinanceFieldBlock block;
};

// The number is the size of one stored unit. GetUnitDivisor rescales only the bases 1000 and
// 10000, so fields with another base keep their own unit.
#define QIAN {1000, "\xC7\xA7\xD4\xAA"}      // 千元
#define WAN_GU {10000, "\xCD\xF2\xB9\xC9"}   // 万股
#define YUAN {1, "\xD4\xAA"}                 // 元
#define PERCENT {1, "\xA3\xA5"}              // ％
// The row order is the field number: lookups take n from 1 and read row n - 1, so a row inserted
// in the middle would rename all later fields.
const FinanceFieldTableRow kFinanceFields[FINANCE_REPORT_FIELDS] = {
    {"\xD3\xA6\xCA\xD5\xBF\xEE", QIAN},                              // 1 应收款
    {"\xB1\xB8\xD3\xC3", {1000000, "\xB0\xD9\xCD\xF2"}},             // 2 备用 百万
    {"\xD7\xDC\xB9\xC9\xB1\xBE", WAN_GU},                            // 3 总股本
    {"\xB9\xFA\xBC\xD2\xB9\xC9", WAN_GU},                            // 4 国家股
    {"\xB7\xA2\xC6\xF0\xC8\xCB\xB7\xA8\xC8\xCB\xB9\xC9", WAN_GU},    // 5 发起人法人股
    {"\xB7\xA8\xC8\xCB\xB9\xC9", WAN_GU},                            // 6 法人股
    {"B\xB9\xC9", WAN_GU},                                           // 7 B股
    {"H\xB9\xC9", WAN_GU},                                           // 8 H股
    {"\xC1\xF7\xCD\xA8" "A\xB9\xC9", WAN_GU},                        // 9 流通A股
    {"\xD6\xB0\xB9\xA4\xB9\xC9", WAN_GU},                            // 10 职工股
    {"A2\xD7\xAA\xC5\xE4\xB9\xC9", WAN_GU},                          // 11 A2转配股
    {"\xD7\xDC\xD7\xCA\xB2\xFA", QIAN},                              // 12 总资产
    {"\xC1\xF7\xB6\xAF\xD7\xCA\xB2\xFA", QIAN},                      // 13 流动资产
    {"\xB9\xCC\xB6\xA8\xD7\xCA\xB2\xFA", QIAN},                      // 14 固定资产
    {"\xCE\xDE\xD0\xCE\xD7\xCA\xB2\xFA", QIAN},                      // 15 无形资产
    {"\xB3\xA4\xC6\xDA\xCD\xB6\xD7\xCA", QIAN},                      // 16 长期投资
    {"\xC1\xF7\xB6\xAF\xB8\xBA\xD5\xAE", QIAN},                      // 17 流动负债
    {"\xB3\xA4\xC6\xDA\xB8\xBA\xD5\xAE", QIAN},                      // 18 长期负债
    {"\xD7\xCA\xB1\xBE\xB9\xAB\xBB\xFD\xBD\xF0", QIAN},              // 19 资本公积金
    {"\xC3\xBF\xB9\xC9\xB9\xAB\xBB\xFD\xBD\xF0", YUAN},              // 20 每股公积金
    {"\xB9\xC9\xB6\xAB\xC8\xA8\xD2\xE6", QIAN},                      // 21 股东权益
    {"\xD6\xF7\xD3\xAA\xCA\xD5\xC8\xEB", QIAN},                      // 22 主营收入
    {"\xD6\xF7\xD3\xAA\xC0\xFB\xC8\xF3", QIAN},                      // 23 主营利润
    {"\xC6\xE4\xCB\xFB\xC0\xFB\xC8\xF3", QIAN},                      // 24 其他利润
    {"\xD3\xAA\xD2\xB5\xC0\xFB\xC8\xF3", QIAN},                      // 25 营业利润
    {"\xCD\xB6\xD7\xCA\xCA\xD5\xD2\xE6", QIAN},                      // 26 投资收益
    {"\xB2\xB9\xCC\xF9\xCA\xD5\xC8\xEB", QIAN},                      // 27 补贴收入
    {"\xD3\xAA\xD2\xB5\xCD\xE2\xCA\xD5\xD6\xA7", QIAN},              // 28 营业外收支
    {"\xC9\xCF\xC4\xEA\xCB\xF0\xD2\xE6\xB5\xF7\xD5\xFB", QIAN},      // 29 上年损益调整
    {"\xC0\xFB\xC8\xF3\xD7\xDC\xB6\xEE", QIAN},                      // 30 利润总额
    {"\xCB\xB0\xBA\xF3\xC0\xFB\xC8\xF3", QIAN},                      // 31 税后利润
    {"\xBE\xBB\xC0\xFB\xC8\xF3", QIAN},                              // 32 净利润
    {"\xCE\xB4\xB7\xD6\xC5\xE4\xC0\xFB\xC8\xF3", QIAN},              // 33 未分配利润
    {"\xC3\xBF\xB9\xC9\xCE\xB4\xB7\xD6\xC5\xE4", YUAN},              // 34 每股未分配
    {"\xC3\xBF\xB9\xC9\xCA\xD5\xD2\xE6", YUAN},                      // 35 每股收益
    {"\xC3\xBF\xB9\xC9\xBE\xBB\xD7\xCA\xB2\xFA", YUAN},              // 36 每股净资产
    {"\xB5\xF7\xD5\xFB\xC3\xBF\xB9\xC9\xCA\xD5\xD2\xE6", YUAN},      // 37 调整每股收益
    {"\xB9\xC9\xB6\xAB\xC8\xA8\xD2\xE6\xB1\xC8", PERCENT},           // 38 股东权益比
    {"\xD7\xCA\xB2\xFA\xCA\xD5\xD2\xE6\xC2\xCA", PERCENT},           // 39 资产收益率
};
#undef QIAN
#undef WAN_GU
#undef YUAN
#undef PERCENT

// The high byte of 0xFF000000, the default background, is no colour: it is drawn as black.
COLORREF FinanceSolid(COLORREF cr) { return cr & 0x00FFFFFF; }

// Four fifths of each channel, rounded down: (200, 100, 50) becomes (160, 80, 40). It shades the
// top face of a bar.
COLORREF FinanceDarker(COLORREF cr) {
  return RGB(GetRValue(cr) * 4 / 5, GetGValue(cr) * 4 / 5, GetBValue(cr) * 4 / 5);
}

// An empty text has height 0, so a bar without a date or value reserves no strip for it. A null
// font measures with the one already selected.
int FinanceTextHeight(CDC* pDC, CFont* pFont, const CString& text) {
  if (text.IsEmpty()) return 0;
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  const CSize size = pDC->GetTextExtent(text);
  if (pOld) pDC->SelectObject(pOld);
  return size.cy + 3;
}

void FinanceFillFace(CDC* pDC, const POINT* pts, int n, COLORREF cr) {
  // The outline has the fill colour, so neighbouring faces meet without a border. Both local
  // objects are deselected before they are destroyed.
  CPen pen(PS_SOLID, 1, cr);
  CBrush brush(cr);
  CPen* pOldPen = pDC->SelectObject(&pen);
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  pDC->Polygon(pts, n);
  pDC->SelectObject(pOldBrush);
  pDC->SelectObject(pOldPen);
}

}  // namespace

LPCSTR GetFinanceFieldName(int n) { return n >= 1 && n <= FINANCE_REPORT_FIELDS ? kFinanceFields[n - 1].name : nullptr; }

const FinanceFieldBlock* GetFinanceFieldBlock(int n) {
  return n >= 1 && n <= FINANCE_REPORT_FIELDS ? &kFinanceFields[n - 1].block : nullptr;
}

CString FormatFinanceValue(double dValue, int nDivisor) {
  // Zero is shown as a placeholder. Otherwise the magnitude is formatted and the sign put back
  // afterwards, so negative values follow the same rule for decimals: -250000 with divisor 100000
  // gives -2.50, and 0.5 with divisor 1 gives 0.50000.
  if (dValue == 0) return "__";
  const double q = std::fabs(dValue) / (nDivisor > 0 ? nDivisor : 1);
  CString text;
  text.Format(q < 1 ? "%.5f" : "%4.2f", q);
  if (dValue < 0) text = "-" + text;
  return text;
}

CString FormatFinanceDate(INT32 nDate) {
  CString text;
  // The last four digits are month and day. 20231231 has 1231, above 700, and shrinks to 2023,
  // while 20230630 has 630 and stays whole.
  text.Format("%d", nDate % 10000 > 700 ? nDate / 10000 : nDate);
  return text;
}

COLORREF InverseColour(COLORREF cr) {
  return RGB(255 - GetRValue(cr), 255 - GetGValue(cr), 255 - GetBValue(cr));
}

// ---- The figure ----

CKPGraphicFinanceFigure::CKPGraphicFinanceFigure() {
  SetName(kFinanceFigureName);
  // The size is in tenths of a point, so 120 means 12 points. If creation fails, the drawing code
  // keeps the font already selected in the device context.
  m_TextFont.CreatePointFont(120, "FixedSys");
  m_TitleFont.CreatePointFont(120, "FixedSys");
}

CKPGraphicFinanceFigure::~CKPGraphicFinanceFigure() = default;

// Reading must follow the order of writing exactly, after the base part. Only the bars' values,
// dates, depths and colours are stored here; the title, unit and fonts are not.
void CKPGraphicFinanceFigure::Serialize(CArchive& ar) {
  CKPDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (INT32)m_Bars.size();
    for (const FinanceBar& b : m_Bars)
      ar << b.value << b.date << b.depthY << b.depthX << (DWORD)b.barColour << (DWORD)b.valueColour
         << (DWORD)b.dateColour << (DWORD)b.labelBack;
  } else {
    INT32 n = 0;
    ar >> n;
    // A negative count is read as no bars.
    m_Bars.assign((size_t)std::max(0, n), FinanceBar());
    for (FinanceBar& b : m_Bars) {
      DWORD bar, value, date, back;
      ar >> b.value >> b.date >> b.depthY >> b.depthX >> bar >> value >> date >> back;
      b.barColour = bar, b.valueColour = value, b.dateColour = date, b.labelBack = back;
    }
  }
}

void CKPGraphicFinanceFigure::DeleteContents() { m_Bars.clear(); }

int CKPGraphicFinanceFigure::SetRect(const RECT* pRect, CViewObject* pView) {
  const int n = CKPDrawObj::SetRect(pRect, pView);
  // The layout here works from this copy of the rectangle; a null pointer keeps the previous one.
  if (pRect) m_rcFigure = *pRect;
  return n;
}

void CKPGraphicFinanceFigure::SetStock(const StockRecord* pStock) {
  if (pStock != m_pSecurity) m_pSecurity = pStock;
}

void CKPGraphicFinanceFigure::SetFieldBlock(const FinanceFieldBlock* pBlock) {
  if (!pBlock) return;
  m_Block = *pBlock;
  // The unit is used as a C string later, so its last byte is forced to be the terminator.
  m_Block.unit[sizeof m_Block.unit - 1] = 0;
  // Goes back to the stored unit, dropping a larger one that GetUnitDivisor chose for earlier
  // data.
  m_strDisplayUnit = m_Block.unit;
}

void CKPGraphicFinanceFigure::SetData(const FinanceReportRecord* const* pRecords, int nCount) {
  m_Bars.clear();
  // The list ends at nCount or at the first null entry, whichever comes first. The value index is
  // read now, so it must be set before the call; an index out of range leaves the bar its default
  // value.
  for (int i = 0; pRecords && i < nCount && pRecords[i]; ++i) {
    FinanceBar bar;
    bar.date = pRecords[i]->date;
    if (m_nValueIndex >= 0 && m_nValueIndex < FINANCE_REPORT_FIELDS) bar.value = pRecords[i]->values[m_nValueIndex];
    m_Bars.push_back(bar);
  }
  InvalidateIn(m_pOwnerWnd);
}

void CKPGraphicFinanceFigure::SetTitle(LPCSTR pszTitle) {
  m_strTitle = pszTitle ? pszTitle : "";
  if (m_strTitle.IsEmpty()) return;
  int nDivisor = 1;
  // Called for its side effect of choosing m_strDisplayUnit; the divisor itself is not used here.
  // Without bars the unit stays as it was.
  GetUnitDivisor(&nDivisor);
  if (!m_strDisplayUnit.IsEmpty()) m_strTitle += "(" + m_strDisplayUnit + ")";
}

void CKPGraphicFinanceFigure::SetBarColour(int nBar, COLORREF crColour, BOOL bRedraw) {
  // -1 colours all bars, and an index that matches no bar changes nothing.
  for (int i = 0; i < (int)m_Bars.size(); ++i)
    if (nBar == -1 || nBar == i) m_Bars[(size_t)i].barColour = crColour;
  if (bRedraw) InvalidateIn(m_pOwnerWnd);
}

void CKPGraphicFinanceFigure::InvalidateIn(CWnd* pWnd) {
  // No background erase is requested, because Draw fills the whole rectangle itself.
  if (pWnd && pWnd->GetSafeHwnd()) pWnd->InvalidateRect(&m_rcFigure, FALSE);
}

CRect CKPGraphicFinanceFigure::SlotRect(int nBar) const {
  CRect rc = m_rcFigure;
  rc.NormalizeRect();
  const int n = (int)m_Bars.size();
  if (n == 0) return rc;
  // Slots have equal whole-pixel widths: 500 pixels and 3 bars give 166 each, and the last 2
  // pixels belong to no slot. The top edge depends on the title height of the last drawing.
  const int w = rc.Width() / n;
  return CRect(rc.left + nBar * w, rc.top + m_nTitleHeight, rc.left + nBar * w + w, rc.bottom);
}

int CKPGraphicFinanceFigure::HitTest(POINT point) const {
  CRect rc = m_rcFigure;
  rc.NormalizeRect();
  // Returns -2 outside the figure, -1 inside it but in no slot, such as on the title strip, and
  // otherwise the bar index.
  if (!rc.PtInRect(point)) return -2;
  for (int i = 0; i < (int)m_Bars.size(); ++i)
    if (SlotRect(i).PtInRect(point)) return i;
  return -1;
}

int CKPGraphicFinanceFigure::GetUnitDivisor(int* pDivisor) {
  // With no bars, neither the caller's divisor nor the display unit is touched.
  if (m_Bars.empty()) return 0;
  // Looks for the smallest non-zero magnitude; 0 means that none has been found yet. Choosing the
  // unit by the smallest bar keeps each non-zero label above 1 whenever a larger unit is taken.
  double dMin = 0;
  for (const FinanceBar& bar : m_Bars) {
    const double m = std::fabs(bar.value);
    if (m != 0 && (dMin == 0 || m < dMin)) dMin = m;
  }
  int nDivisor = pDivisor ? *pDivisor : 1;
  // The divisor times the base is the new unit: 100000 thousands make 100 million, and 1000 make a
  // million. Bars of 250000 and 1800000 are labelled 2.50 and 18.00; if the smallest were 5000,
  // the divisor would be 1000 and its label 5.00.
  if (m_Block.base == 1000) {
    if (dMin > 100000) nDivisor = 100000, m_strDisplayUnit = kFinanceYuan100M;
    else if (dMin > 1000) nDivisor = 1000, m_strDisplayUnit = kFinanceYuanMillion;
  } else if (m_Block.base == 10000) {
    if (dMin > 10000) nDivisor = 10000, m_strDisplayUnit = kFinanceShares100M;
    else if (dMin > 100) nDivisor = 100, m_strDisplayUnit = kFinanceSharesMillion;
  }
  if (pDivisor) *pDivisor = std::max(1, nDivisor);
  return 1;
}

int CKPGraphicFinanceFigure::GetTipText(CString* pText, POINT point) {
  if (!pText) return 0;
  const int i = HitTest(point);
  if (i == -2) {
    pText->Empty();
    return 0;
  }
  if (i == -1) {
    *pText = m_strTitle;
    return 1;
  }
  CString name = m_strTitle;
  // The tip gives the undivided value with its stored unit, so the display unit in brackets is cut
  // from the title. A bracket at the very start is left alone.
  const int nParen = name.Find('(');
  if (nParen > 0) name = name.Left(nParen);
  const FinanceBar& bar = m_Bars[(size_t)i];
  CString part;
  part.Format("  \xC8\xD5\xC6\xDA\xA3\xBA%8d", bar.date);  // 日期：
  name += part;
  part.Format("  \xCA\xFD\xBE\xDD\xA3\xBA%f (%4s)", bar.value, m_Block.unit);  // 数据：
  *pText = name + part;
  return 1;
}

CFont* CKPGraphicFinanceFigure::TextFont(CDC*, CFont* pOwn) {
  // A bar's own font wins over the shared one. Null tells the caller to keep the font already
  // selected.
  if (pOwn) return pOwn;
  return m_TextFont.GetSafeHandle() ? &m_TextFont : nullptr;
}

void CKPGraphicFinanceFigure::Draw(CDC* pDC, int) {
  if (!pDC) return;
  CRect rc = m_rcFigure;
  rc.NormalizeRect();
  if (rc.Width() < 1 || rc.Height() < 1) return;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF crOldText = pDC->GetTextColor(), crOldBack = pDC->GetBkColor();
  pDC->FillSolidRect(&rc, FinanceSolid(m_crBack));
  pDC->Draw3dRect(&rc, m_crFrame, m_crFrame);
  // Must run before the bars: it sets m_nTitleHeight, from which SlotRect takes the top of each
  // slot.
  DrawTitleStrip(pDC, rc);
  for (int i = 0; i < (int)m_Bars.size(); ++i) DrawBar(pDC, i);
  pDC->SetTextColor(crOldText);
  pDC->SetBkColor(crOldBack);
  pDC->SetBkMode(nOldMode);
}

void CKPGraphicFinanceFigure::DrawTitleStrip(CDC* pDC, CRect& rc) {
  const BOOL bSecurity = m_pSecurity || (m_pOwnerView && m_pOwnerView->GetCurrentStock());
  // Without a security or a title the height returns to 0, and the bars get the whole figure.
  if (!bSecurity || m_strTitle.IsEmpty()) {
    m_nTitleHeight = 0;
    return;
  }
  CFont* pFont = m_TitleFont.GetSafeHandle() ? &m_TitleFont : nullptr;
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  CSize size = pDC->GetTextExtent(m_strTitle);
  size.cx += 3;
  size.cy += 3;
  m_nTitleHeight = size.cy + 8;
  CRect strip(rc.left, rc.top, rc.right, rc.top + m_nTitleHeight);
  if (FinanceSolid(m_crTitleBack) != FinanceSolid(m_crBack)) pDC->FillSolidRect(&strip, FinanceSolid(m_crTitleBack));
  CPen edge(PS_SOLID, 1, FinanceSolid(m_crBack));
  CPen* pOldPen = pDC->SelectObject(&edge);
  pDC->MoveTo(strip.right - 1, strip.top);
  pDC->LineTo(strip.right - 1, strip.bottom);
  pDC->SelectObject(pOldPen);
  // The strip keeps its height even when the text is too large for the figure and is left out.
  if (m_nTitleHeight <= rc.Height() && rc.Width() >= size.cx) {
    pDC->SetTextColor(m_crTitle);
    pDC->SetBkColor(FinanceSolid(m_crTitleBack));
    pDC->DrawText(m_strTitle, -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (pOld) pDC->SelectObject(pOld);
  rc.top = strip.bottom;
}

void CKPGraphicFinanceFigure::DrawBar(CDC* pDC, int nBar) {
  if (!pDC || nBar < 0 || nBar >= (int)m_Bars.size()) return;
  const FinanceBar& bar = m_Bars[(size_t)nBar];
  const CRect S = SlotRect(nBar);
  // The dotted line separates neighbouring slots, so the last one has none.
  if (nBar != (int)m_Bars.size() - 1) {
    CPen dotted(PS_DOT, 1, m_crFrame);
    CPen* pOld = pDC->SelectObject(&dotted);
    pDC->MoveTo(S.right, S.top);
    pDC->LineTo(S.right, S.bottom);
    pDC->SelectObject(pOld);
  }
  CFont* pDateFont = TextFont(pDC, bar.dateFont);
  CFont* pValueFont = TextFont(pDC, bar.valueFont);
  CString measure;
  // Only the height counts here, so the year can stand for the whole date.
  if (bar.date != 0) measure.Format("%d", bar.date / 10000);
  const int hd = FinanceTextHeight(pDC, pDateFont, measure);
  measure.Empty();
  if (bar.value != 0) measure.Format("%f", bar.value);
  const int hv = FinanceTextHeight(pDC, pValueFont, measure);

  const CRect D(S.left, S.bottom - hd, S.right, S.bottom);
  CRect V(S.left, S.top, S.right, S.top + hv);
  CRect A(S.left, S.top, S.right, S.bottom - hd - 1);
  // The first bar's depth serves all slots, so bars with equally high labels share one vertical
  // scale. The fallbacks follow those in DrawSolidBar.
  const FinanceBar& first = m_Bars[0];
  const int dy = first.depthY > 0 ? first.depthY : first.depthX > 0 ? first.depthX : SlotRect(0).Width() / 8;
  // What remains for the front face after the date, the value text and the slanted top. With a
  // slot of 200, texts of 19 each and depth 10, it is 152; A then starts 29 below the slot's top,
  // just enough for value text and depth.
  const int r = S.Height() - hd - hv - dy;
  A.top = r >= 0 ? A.bottom - r + 1 : S.top;

  int nDivisor = 1;
  // The divisor comes from all bars, so each label uses the same unit.
  GetUnitDivisor(&nDivisor);
  const CString dateText = FormatFinanceDate(bar.date);
  const CString valueText = FormatFinanceValue(bar.value, nDivisor);

  if (D.top >= S.top) {
    CFont* pOld = pDateFont ? pDC->SelectObject(pDateFont) : nullptr;
    // Every second date is drawn in the inverse colour to tell neighbours apart.
    pDC->SetTextColor(nBar % 2 == 0 ? bar.dateColour : InverseColour(bar.dateColour));
    pDC->SetBkColor(FinanceSolid(bar.labelBack));
    CRect rcText = D;
    pDC->DrawText(dateText, -1, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOld) pDC->SelectObject(pOld);
  }
  // The bar is left out when the slot is too low to hold it below its value text.
  if (A.top >= S.top && A.top >= V.bottom) {
    // Scaling by the largest magnitude lets the highest bar fill the area and keeps the others in
    // proportion.
    double dMax = 0;
    for (const FinanceBar& b : m_Bars) dMax = std::max(dMax, std::fabs(b.value));
    DrawSolidBar(pDC, bar, A, dMax);
    // DrawSolidBar has moved A.top to the top of the painted solid, so the text sits directly on
    // it.
    V.bottom = A.top;
    V.top = A.top - hv;
    if (V.top >= S.top) {
      CFont* pOld = pValueFont ? pDC->SelectObject(pValueFont) : nullptr;
      pDC->SetTextColor(bar.value < 0 ? RGB(255, 255, 255) : bar.valueColour);
      pDC->SetBkColor(FinanceSolid(bar.labelBack));
      pDC->DrawText(valueText, -1, &V, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      if (pOld) pDC->SelectObject(pOld);
    }
  }
}

void CKPGraphicFinanceFigure::DrawSolidBar(CDC* pDC, const FinanceBar& bar, CRect& A, double dMax) {
  const double v = bar.value;
  if (v == 0 || dMax <= 0) {
    // Nothing is painted for a zero value; A shrinks to one pixel at the base. This also avoids
    // dividing by a zero maximum.
    A.top = A.bottom - 1;
    return;
  }
  const int H = A.bottom - A.top;
  // An area of 150 with value 40 and maximum 100 gives 60 pixels. Tiny values still get 1.
  // Negative values also rise from the base and differ only in their grey and white faces.
  const int m = std::max(1, (int)std::trunc(std::fabs(v) * H / dMax));
  int top = A.top + H - m;
  if (top >= A.bottom) top = A.bottom - 1;
  const COLORREF front = v > 0 ? FinanceSolid(bar.barColour) : 0xD4D4D4;
  const COLORREF frontEnd = v > 0 ? RGB(0, 0, 0) : RGB(255, 255, 255);
  const COLORREF topFace = v > 0 ? FinanceDarker(FinanceSolid(bar.barColour)) : 0xCCCCCC;
  const COLORREF side = v > 0 ? FinanceSolid(bar.barColour) : RGB(255, 255, 255);
  const int dx = bar.depthX > 0 ? bar.depthX : A.Width() / 8;
  const int dy = bar.depthY > 0 ? bar.depthY : dx;
  const int w = A.Width() / 3;
  const int cx = A.left + A.Width() / 2;
  // Centres the front together with its depth: a slot of 96 gives depth 12 and width 32, so the
  // front runs from 26 to 58 and the solid ends at 70, with 26 free on both sides.
  const int L = cx - (w + dx) / 2, R = L + w;
  DrawGradientBars(pDC, CRect(L, top, R, A.bottom), front, frontEnd, FALSE);
  // The back edge is the front's top edge moved right by dx and up by dy; the side face uses the
  // same shift.
  const POINT topPts[4] = {{L, top}, {L + dx, top - dy}, {R + dx, top - dy}, {R, top}};
  FinanceFillFace(pDC, topPts, 4, topFace);
  const POINT sidePts[4] = {{R, A.bottom}, {R + dx, A.bottom - dy}, {R + dx, top - dy}, {R, top}};
  FinanceFillFace(pDC, sidePts, 4, side);
  // Includes the slanted top, so that the caller can place the value text clear of it.
  A.top = top - dy;
}

// ---- Helpers of other windows ----

CString GetTrimmedName(const void* pRecord) {
  if (!pRecord) return CString();
  char name[33] = {};
  // Reads bytes 5 to 36, so the record must have at least 37 bytes. The extra zero byte in the
  // buffer ends a name that fills all 32.
  std::memcpy(name, static_cast<const BYTE*>(pRecord) + 5, 32);
  CString text(name);
  text.Trim();
  return text;
}

int SplitLines(const CString& text, CStringArray* pLines) {
  if (!pLines) return 0;
  pLines->RemoveAll();
  // Only the pair \r\n separates lines. An empty text gives one empty line, and a text that ends
  // with the separator gives a last empty line, so "a\r\n" counts as 2.
  int nStart = 0;
  for (;;) {
    const int nAt = text.Find("\r\n", nStart);
    if (nAt < 0) {
      pLines->Add(text.Mid(nStart));
      break;
    }
    pLines->Add(text.Mid(nStart, nAt - nStart));
    nStart = nAt + 2;
  }
  return (int)pLines->GetSize();
}
