/*
 * Draws the title strip with the code, the name and the info flags of one security, and handles
 * clicks on it. InitLayout must run first, since Draw takes its colours and format from the single
 * row made there and paints nothing without it. OnAnswer stores the four flag characters, Draw
 * frames them and remembers the frame in m_rcInfo, and OnLButtonDown tests clicks against that
 * frame, so a click can reach the flags only after they have been drawn.
 */
#include "platform/platform.h"
#include "charts/panels/quotes/DrawRStockTitle.h"

#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/wnd/DC.h"

namespace {

const char kStockName[] = "\xB9\xC9\xC6\xB1\xC3\xFB\xB3\xC6";  // 股票名称
const char kStockCode[] = "\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB";  // 股票代码
const char kTipTitle[] = "\xD0\xC5\xCF\xA2\xCC\xE1\xCA\xBE";   // 信息提示
const char kFlagFile[] = "sjsxxn.ini";
// "第一位" ... "第四位"
const char* const kPositions[4] = {"\xB5\xDA\xD2\xBB\xCE\xBB", "\xB5\xDA\xB6\xFE\xCE\xBB", "\xB5\xDA\xC8\xFD\xCE\xBB",
                                   "\xB5\xDA\xCB\xC4\xCE\xBB"};

constexpr short kFontNameTitle = 2004;    // "名称标题文本"
constexpr short kFontCodeTitle = 2020;    // "标题代码字体"
// A COLORREF holds blue in its highest colour byte, so this is pure blue.
constexpr COLORREF kMarkColour = 0xFF0000;
constexpr int kBoxWidth = 16;
// The page command of the four boxes and their codes, rightmost first.
constexpr int kBoxCommand = 29858;
// Box i covers the 16 pixels that end i * 16 pixels left of the strip's right edge. With the edge
// at 200, code 27 belongs to x 184 to 199 and code 57 to x 136 to 151.
constexpr int kBoxCodes[4] = {27, 59, 58, 57};

// Byte i of the flags, lowest first: 0x2E2E2E41 gives 'A' for i = 0 and '.' for the other three.
char FlagChar(DWORD dwFlags, int i) { return (char)((dwFlags >> (8 * i)) & 0xFF); }

}  // namespace

CDrawRStockTitle::CDrawRStockTitle(const RECT& rect) : CDrawRTable(rect) {
  AddStyle(RTS_LABELS | RTS_FIXED_ROWS);
  // An empty rectangle contains no point, so no click counts as one on the flags before the first
  // drawing.
  m_rcInfo.SetRectEmpty();
}

// Makes a table of one column and one row. Their labels are only the starting texts; SetStockList
// puts in the code and name.
int CDrawRStockTitle::InitLayout(CViewObject* pView) {
  RTableItem column;
  column.Init(0, kStockName, 0x0900, DT_RIGHT, PanelColour(PCOL_NAME_TEXT), nullptr, 0);
  RTableItem row;
  row.Init(0, kStockCode, 0x8A00, DT_LEFT, PanelColour(PCOL_NAME_TEXT), PanelColour(PCOL_CODE_TEXT), 0);
  m_nUsedRowCount = 1;
  InitTable(0xFFFF, 1, 1, 1, PanelFont(kFontNameTitle), 6, 1, 1, PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE),
            {column}, {row}, pView);
  m_nUsedRowCount = 1;
  if (pView)
    if (CWnd* pWnd = pView->GetWindow()) {
      CRect rc;
      pWnd->GetClientRect(&rc);
      // The label takes half of the window's width; without a view or window the width stays as it
      // was.
      m_nLabelWidth = rc.Width() / 2;
    }
  return 1;
}

// Lets the base class take the list first, then writes the code as the row label and the name as
// the only cell. An empty list clears both.
void CDrawRStockTitle::SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) {
  CDrawRTable::SetStockList(pRecords, nCount, pView);
  m_nUsedRowCount = 1;
  // The row and the cell may not exist yet if the list arrives before InitLayout, hence the tests
  // here and below.
  RTableItem* pRow = m_Rows.GetSize() > 0 ? m_Rows[0] : nullptr;
  if (pRecords && nCount > 0) {
    // One byte longer than the 16 copied and zeroed, so the name is terminated even when it fills
    // its field.
    char name[17] = {};
    std::memcpy(name, pRecords[0].m_szName, 16);
    if (pRow) pRow->SetText(pRecords[0].GetCode());
    if (!m_CellTexts.empty()) m_CellTexts[0] = name;
  } else {
    if (pRow) pRow->SetText("");
    if (!m_CellTexts.empty()) m_CellTexts[0].Empty();
  }
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
}

// Paints from left to right: the code, the name beside it, then the flags in the space left over.
// The font, text colour and background mode it changes are put back at the end.
void CDrawRStockTitle::Draw(CDC* pDC, int) {
  const StockRecord* pStock = GetStockAt(0);
  if (!pDC || !IsVisible() || m_Rows.GetSize() == 0 || !pStock) return;
  CRect clip;
  // With no usable clip box the whole strip is painted.
  if (pDC->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty()) clip = m_rcCurrent;
  CRect rc(clip.left, m_rcCurrent.top, clip.right, m_rcCurrent.bottom);
  rc.DeflateRect(4, 4);
  rc.left = std::max(rc.left, m_rcCurrent.left + 4);
  rc.right = std::min(rc.right, m_rcCurrent.right - 4);
  pDC->FillSolidRect(&rc, *PanelColour(PCOL_BACKGROUND));
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF crOld = pDC->GetTextColor();
  const RTableItem* pRow = m_Rows[0];
  // The code in the title code font.
  FontItem* pCodeFont = PanelFont(kFontCodeTitle);
  // Stays null when the title font is not available, and the code is then drawn in the font
  // already selected.
  CFont* pOldFont = pCodeFont && pCodeFont->font ? pDC->SelectObject(pCodeFont->font) : nullptr;
  if (pRow->valueColour) pDC->SetTextColor(*pRow->valueColour);
  const CString code = GetCodeText(&pStock->m_Key);
  CRect rcCode = rc;
  pDC->DrawText(code, &rcCode, pRow->format | DT_SINGLELINE | DT_VCENTER);
  // Measured while the code's font is still selected, as the name's left edge depends on this
  // width.
  const int nCodeWidth = pDC->GetTextExtent(code).cx;
  if (pOldFont) pDC->SelectObject(pOldFont);
  // The name beside it in the table font.
  CFont* pOld = TableFont() ? pDC->SelectObject(TableFont()) : nullptr;
  char name[17] = {};
  std::memcpy(name, pStock->m_szName, 16);
  if (pRow->labelColour) pDC->SetTextColor(*pRow->labelColour);
  CRect rcName(rc.left + nCodeWidth + 4, rc.top, rc.right, rc.bottom);
  pDC->DrawText(name, &rcName, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  const int nNameRight = rcName.left + pDC->GetTextExtent(name).cx;
  // The info flags of an exchange security.
  m_rcInfo.SetRectEmpty();
  if (m_dwInfoFlags != 0 && (pStock->m_Key.m_wMarketType & 0xF000) == 0x1000) {
    char c[4];
    BOOL bAny = FALSE;
    for (int i = 0; i < 4; ++i) {
      c[i] = FlagChar(m_dwInfoFlags, i);
      // A '.' stands for no flag and is drawn as a blank, which keeps the other characters in
      // their positions. If all four are blank, neither text nor frame is drawn.
      if (c[i] == '.') c[i] = ' ';
      bAny |= c[i] != ' ';
    }
    if (bAny) {
      CString marks;
      marks.Format(" %c%c%c%c", c[0], c[1], c[2], c[3]);
      CRect rcMarks(nNameRight, rc.top, rc.right, rc.bottom);
      pDC->SetTextColor(kMarkColour);
      pDC->DrawText(marks, &rcMarks, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
      const CSize ext = pDC->GetTextExtent(marks);
      // Works out where DrawText has centred the marks, so that the frame fits them: in a space
      // 100 wide, a text 40 wide starts 30 from the left.
      const int nLeft = rcMarks.left + (rcMarks.Width() - ext.cx) / 2;
      const int nTop = rcMarks.top + (rcMarks.Height() - ext.cy) / 2;
      m_rcInfo.SetRect(nLeft, nTop, nLeft + ext.cx, nTop + ext.cy);
      m_rcInfo.DeflateRect(2, 2);
      pDC->Draw3dRect(&m_rcInfo, kMarkColour, kMarkColour);
    }
  }
  if (pOld) pDC->SelectObject(pOld);
  pDC->SetTextColor(crOld);
  pDC->SetBkMode(nOldMode);
}

// Looks each flag up in the settings file, with its position as the section and the character as
// the key: 'A' in the lowest byte is key "A" of the first position's section. The same character
// can so mean different things in different positions.
CString CDrawRStockTitle::BuildInfoTip() const {
  const CString file = GetPathOfType(PATH_SETTING) + kFlagFile;
  CString text;
  for (int i = 0; i < 4; ++i) {
    const char c = FlagChar(m_dwInfoFlags, i);
    if (c == '.' || c == 0) continue;
    char key[2] = {c, 0};
    // Holds up to 511 characters, longer explanations being cut. A key the file lacks gives an
    // empty text, so the line is then "[A] " alone.
    char value[512] = {};
    ::GetPrivateProfileString(kPositions[i], key, "", value, sizeof value, file);
    CString line;
    line.Format("[%c] %s\r\n", c, value);
    text += line;
  }
  return text;
}

// Returns 1 when the click has been used and 0 otherwise. The flags are tested before the boxes,
// so they win where the two overlap.
int CDrawRStockTitle::OnLButtonDown(UINT nFlags, int x, int y, LPARAM) {
  if (HasStyle(RTS_HISTORY)) return 0;
  const CPoint pt(x, y);
  if (m_dwInfoFlags != 0 && m_rcInfo.PtInRect(pt)) {
    ShowTipDialog(x, y, kTipTitle, BuildInfoTip(), 0, FALSE);
    return 1;
  }
  if (nFlags == 40008 && m_rcCurrent.PtInRect(pt)) {
    for (int i = 0; i < 4; ++i) {
      const int nRight = m_rcCurrent.right - i * kBoxWidth;
      if (x >= nRight - kBoxWidth && x < nRight) {
        // A click on a box counts as used even when there is no view or data provider to take the
        // command.
        if (m_pView)
          if (CDataProvider* pProvider = m_pView->GetDataProvider()) pProvider->OnProviderCommand(kBoxCommand, kBoxCodes[i]);
        return 1;
      }
    }
  }
  return 0;
}

// Picks the flags out of whatever packet brings the security's quote. They are the last four bytes
// of the 32-byte entry head, so the offsets below differ only by where that head lies in each
// packet.
void CDrawRStockTitle::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  int nLength = 0;
  const BYTE* p = TakenPacket(pNotice, &nLength);
  const StockRecord* pStock = GetStockAt(0);
  if (!p || !pStock) return;
  if (!pView) pView = m_pView;
  const BOOL bHistory = HasStyle(RTS_HISTORY) != 0;
  // Flags that would lie beyond the end of the packet are not read, and the previous ones stay.
  auto flagsAt = [&](const BYTE* q) {
    if (q + 4 <= p + nLength) std::memcpy(&m_dwInfoFlags, q, 4);
  };
  auto redraw = [&]() {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  };
  if (IsCodeListPacket(p, 0)) {
    if (bHistory) return;
    const BYTE* pEntry = nullptr;
    // A push may hold many securities; one without this security changes nothing.
    if (FindQuoteEntryByKey(p, nLength, &pStock->m_Key, &pEntry) < 0 || !pEntry) return;
    flagsAt(pEntry + 28);
    if (IsVisible()) redraw();
    return;
  }
  if (!IsAnswerForObject(p, nLength, nullptr)) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  SHORT nCount;
  std::memcpy(&nCount, p + 16, 2);
  switch (wType) {
    case 0x0201:
      if (bHistory || nCount <= 0) return;
      // The first entry starts at byte 20 and its flags 28 bytes further on, hence 48. An answer
      // with no entries is dropped above.
      flagsAt(p + 48);
      break;
    case 0x0301:
      if (bHistory) return;
      flagsAt(p + 40);
      break;
    case 0x0305:
      if (bHistory) return;
      flagsAt(p + 36);
      break;
    case 0x0304:
    case 0x0309:
      // Day answers matter only to a strip in history mode. They leave the flags unchanged and
      // lead to a repaint, unless the page's chart shows another date.
      if (!bHistory) return;
      if (nLength >= 20)
        if (auto* pTrend = dynamic_cast<CCutStockTrend*>(pView ? pView->GetCurrentPage() : nullptr)) {
          UINT32 dwDate;
          std::memcpy(&dwDate, p + 16, 4);
          if ((UINT32)pTrend->GetDayRecord().header.date != dwDate) return;
        }
      break;
    default:
      break;
  }
  redraw();
}
