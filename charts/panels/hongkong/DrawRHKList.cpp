/*
 * Fills, pages and draws lists that may be longer than the table showing them, and answers the
 * mouse on them. Texts are first written by list position into m_PageTexts, which holds the pages
 * one after another; ShowPage then copies one page into the cells below the title row. A list is
 * therefore sized to its pages first, filled next and shown last. The broker queue keeps a copy of
 * its security's block from a push and builds its texts from that, while the related list reads a
 * static record directly. Opening a broker or a related security posts a message to the main
 * window.
 */
#include "platform/platform.h"
#include "charts/panels/hongkong/DrawRHKList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/dialogs/TipDialogText.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/hongkong/HKPanelRecords.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/info/BrokerTable.h"
#include "core/info/HKStaticData.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"

namespace {
constexpr short kRelatedTitleBack = 131;  // "港股相关证券标题背景"
constexpr short kRelatedTitleText = 132;  // "港股相关证券标题前景"
constexpr short kPageArrow = 133;         // "可翻页箭头色"
constexpr short kNoPageArrow = 134;       // "不可翻页箭头色"
constexpr short kQueueFont = 2026;        // "港股龙虎榜字体"
constexpr COLORREF kQueueTitleBack = 0x00FFCECE;
constexpr UINT kDragSeat = 4109;
constexpr UINT kDragStock = 4096;
// Byte offsets into a static data record: the note, the three group counts as 16-bit numbers, and
// the 8-byte keys of all groups back to back.
constexpr int kHKStaticNote = 80;
constexpr int kHKStaticCounts = 144;
constexpr int kHKStaticKeys = 152;

// Static because the posted message carries only a pointer to it and is handled after the double
// click has returned.
char s_PostedSeat[4] = {};

// One object for the whole run: its address travels in a posted message and must still be valid
// after the click handler returns.
DragData& SharedDragData() {
  static DragData s_data;
  return s_data;
}

// The code of a list text: what follows its marker and blank.
CString CodeOfText(const CString& text) { return text.GetLength() > 2 ? text.Mid(2) : CString(); }

}  // namespace

// ---- List base ----

CDrawRHKListBase::CDrawRHKListBase(CViewObject* pView) : CDrawRTable(CRect()) { SetOwner(pView); }

int CDrawRHKListBase::InitTable(WORD wStyleBits, int nColumns, int nRowsPerGroup, int nGroups, FontItem* pFont,
                                int nBorderPenStyle, int nVBorder, int nHBorder, const COLORREF* pHBorderColour,
                                const COLORREF* pVBorderColour, const std::vector<RTableItem>& columns,
                                const std::vector<RTableItem>& rows, CViewObject* pView) {
  return CDrawRTable::InitTable(wStyleBits, nColumns, nRowsPerGroup, nGroups, pFont, nBorderPenStyle, nVBorder, nHBorder,
                                pHBorderColour, pVBorderColour, columns, rows, pView);
}

// Rounds up, so 13 texts at 12 a page add two pages. The assign blanks every text written so far,
// so this has to come before SetListText. The page count adds up until ClearList sets it back to
// 0.
void CDrawRHKListBase::AddPages(int n) {
  if (m_nTextsPerPage > 0 && n > 0) m_nPageCount += (n + m_nTextsPerPage - 1) / m_nTextsPerPage;
  m_PageTexts.assign((size_t)m_nTextsPerPage * std::max(1, m_nPageCount), CString());
}

void CDrawRHKListBase::SetListText(int nListColumn, int nListRow, LPCSTR pszText) {
  const int c = std::max(1, m_nColumnCount);
  if (nListColumn < 0 || nListRow < 0) return;
  // Whole pages first, then the row, then the column within the page. With 4 columns and 12 texts
  // a page, list column 5 and row 2 give 12 * 1 + 4 * 2 + 1 = 21. Positions past the last page are
  // dropped.
  const long long nIndex = (long long)m_nTextsPerPage * (nListColumn / c) + (long long)c * nListRow + nListColumn % c;
  if (nIndex < (long long)m_PageTexts.size()) m_PageTexts[(size_t)nIndex] = pszText ? pszText : "";
}

void CDrawRHKListBase::ShowPage(int nPage) {
  if (nPage == -1) {
    // A rebuilt list may have fewer pages: the current one is kept while it exists, otherwise the
    // first is shown. Index 2 in a list that shrinks to 2 pages becomes 0.
    if (m_nPageCount < m_nCurrentPage || m_nCurrentPage >= std::max(1, m_nPageCount)) m_nCurrentPage = 0;
    nPage = m_nCurrentPage;
  }
  for (int i = 0; i < m_nTextsPerPage; ++i) {
    const long long nText = (long long)nPage * m_nTextsPerPage + i;
    // The texts start one row down, since row 0 is the title band. Cells without a text are
    // blanked so that nothing of the former page remains.
    const long long nCell = (long long)m_nColumnCount + i;
    if (nCell >= (long long)m_CellTexts.size()) break;
    m_CellTexts[(size_t)nCell] = nText >= 0 && nText < (long long)m_PageTexts.size() ? m_PageTexts[(size_t)nText] : CString();
  }
  RedrawTable(m_pView);
}

// nRows counts the title row too. m_nCurrentPage is left as it is; a later ShowPage(-1) tests it
// against the new page count.
void CDrawRHKListBase::ClearList(int nRows) {
  m_CellTexts.clear();
  AddRows(nRows);
  m_PageTexts.clear();
  m_nPageCount = 0;
}

int CDrawRHKListBase::CellAt(int x, int y) const {
  const POINT pt{x, y};
  for (int i = 0; i < (int)m_CellTexts.size(); ++i) {
    const CPoint cell = CellFromIndex(i);
    // Cells are numbered row by row, so the first one below the used rows ends the search.
    if (cell.y >= m_nUsedRowCount) break;
    RECT rc;
    if (GetCellRect(cell.x, cell.y, &rc) && ::PtInRect(&rc, pt)) return i;
  }
  return -1;
}

// The first and last cells of the title row are the arrows; with two columns they make up the
// whole row. Other hits go back one higher to keep 0 free for the arrows, so cell 5 answers 6 and
// the callers subtract 1.
int CDrawRHKListBase::OnLButtonDown(UINT, int x, int y, LPARAM) {
  const int nCell = CellAt(x, y);
  if (nCell < 0) return -1;
  if (nCell == 0) {
    if (m_nCurrentPage > 0) ShowPage(--m_nCurrentPage);
    return 0;
  }
  if (nCell == m_nColumnCount - 1) {
    if (m_nCurrentPage < m_nPageCount - 1) ShowPage(++m_nCurrentPage);
    return 0;
  }
  return nCell + 1;
}

BOOL CDrawRHKListBase::GetTitleBand(RECT* pOut) const {
  RECT cell;
  if (!pOut || m_nUsedRowCount <= 0 || !GetCellRect(0, 0, &cell)) return FALSE;
  *pOut = RECT{m_rcCurrent.left, cell.top - 1, m_rcCurrent.right + 4, cell.bottom};
  return TRUE;
}

void CDrawRHKListBase::Draw(CDC* pDC, int nFlags) {
  if (!pDC || !IsVisible()) return;
  CDrawRTable::Draw(pDC, nFlags);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  CFont* pOldFont = TableFont() ? pDC->SelectObject(TableFont()) : nullptr;
  if (FontItem* pFixed = PanelFont(PFONT_FIXED_TEXT); pFixed && pFixed->font) pDC->SelectObject(pFixed->font);
  const COLORREF crOld = pDC->GetTextColor();
  CRect clip;
  if (pDC->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty()) clip = m_rcCurrent;
  CRect cell, band, meet;
  // The title is painted only when its row meets the clip area and does not reach below it.
  if (GetCellRect(0, 0, &cell) && meet.IntersectRect(&cell, &clip) && cell.bottom <= clip.bottom && GetTitleBand(&band)) {
    pDC->FillSolidRect(&band, m_pTitleBack ? *m_pTitleBack : *PanelColour(kRelatedTitleBack));
    CPen pen(PS_SOLID, 1, *PanelColour(PCOL_HLINE));
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(band.left, band.bottom - 1);
    pDC->LineTo(band.right, band.bottom - 1);
    // The old pen goes back before this one is destroyed, as GDI must not delete a pen that is
    // still selected.
    pDC->SelectObject(pOldPen);
    const int q = (band.Width() - 1) / 4;
    CRect left(band.left, band.top, band.left + q, band.bottom);
    pDC->SetTextColor(*PanelColour(m_nCurrentPage > 0 ? kPageArrow : kNoPageArrow));
    pDC->DrawText("<<<", -1, &left, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CRect right(m_rcCurrent.right - q, band.top, m_rcCurrent.right, band.bottom);
    // The same test as in OnLButtonDown, so the colour tells whether a click will turn the page.
    pDC->SetTextColor(*PanelColour(m_nCurrentPage < m_nPageCount - 1 ? kPageArrow : kNoPageArrow));
    pDC->DrawText(">>>", -1, &right, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CRect title(m_rcCurrent.left, std::max(1, (int)band.top + 1), m_rcCurrent.right, band.bottom);
    pDC->SetTextColor(m_pTitleText ? *m_pTitleText : *PanelColour(kRelatedTitleText));
    pDC->DrawText(m_strTitle, -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  pDC->SetTextColor(crOld);
  if (pOldFont) pDC->SelectObject(pOldFont);
  pDC->SetBkMode(nOldMode);
}

// ---- Broker queue ----

CDrawRHKBrokerQueue::CDrawRHKBrokerQueue(CViewObject* pView, int nSide) : CDrawRHKListBase(pView), m_nSide(nSide) {
  AddStyle(0x4001000);
  // Static because the base keeps only a pointer to the colour and reads it at each paint.
  static const COLORREF s_titleBack = kQueueTitleBack;
  m_pTitleBack = &s_titleBack;
  SetName("[\xB8\xDB\xB9\xC9-\xBE\xAD\xBC\xCD\xC1\xFA\xBB\xA2\xB0\xF1]");  // [港股-经纪龙虎榜]
  m_nListRows = TestPanelDisplayFlags(0x84) ? 10 : 7;
}

CDrawRHKBrokerQueue::~CDrawRHKBrokerQueue() { FreeBlock(); }

void CDrawRHKBrokerQueue::FreeBlock() {
  std::free(m_pBlock);
  m_pBlock = nullptr;
}

void CDrawRHKBrokerQueue::SetupRows(CViewObject* pView, int nNameMode) {
  m_nNameMode = nNameMode;
  std::vector<RTableItem> columns(nNameMode == 0 ? 4 : 2);
  for (RTableItem& c : columns) c.Init(0, "123456", 0x0A00, DT_LEFT, nullptr, nullptr, 0);
  std::vector<RTableItem> rows(1);
  rows[0].Init(0, "", 0, DT_RIGHT, nullptr, nullptr, 0);
  SetUsedRowCount(m_nListRows + 1);
  // Seven list rows hold 28 codes or 14 names a page, ten rows 40 or 20. The title row is not
  // counted here.
  m_nTextsPerPage = m_nListRows * (int)columns.size();
  FontItem* pFont = PanelFont(kQueueFont);
  InitTable(0xFFFF, (int)columns.size(), m_nListRows + 1, 1, pFont ? pFont : PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME,
            1, 1, PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE), columns, rows, pView);
  // Equal columns across the table.
  for (int c = 0; c < m_Columns.GetSize(); ++c) m_Columns[c]->flags |= RTI_EQUAL;
  CRect r = m_rcCurrent;
  SetRect(&r, pView);
}

void CDrawRHKBrokerQueue::SetNameMode(int nNameMode) {
  // SetupRows chose the columns for codes or for names, so a table cannot cross between the two;
  // only modes 1 and 2 replace each other.
  if (m_nNameMode == 0 || nNameMode == 0) return;
  m_nNameMode = nNameMode;
  BuildTexts();
}

int CDrawRHKBrokerQueue::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                      CPtrArray*, int, LPARAM) {
  if (pCount) *pCount = 0;
  int nLength = 0;
  BYTE* p = BuildHKRequest(HK_BROKER_QUEUE, GetStockRecord(), GetId(), (BYTE)nSequence, &nLength);
  if (!AppendRequest(p, nLength, pPackets, pLengths)) return 0;
  if (pCount) *pCount = 1;
  return 1;
}

void CDrawRHKBrokerQueue::SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) {
  CDrawRTable::SetStockList(pRecords, nCount, pView);
  // Removes the former security's brokers, so that they do not stand under the new one until its
  // push arrives.
  ClearList(m_nListRows + 1);
}

void CDrawRHKBrokerQueue::OnAnswer(const CommNotify* pNotice, CViewObject*) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data) return;
  const StockRecord* pStock = GetStockRecord();
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  // The block count that StoreQueue reads takes bytes 16 to 19, hence the 20.
  if (!pStock || nLength < 20 || !IsCurrentPacket(p) || !IsAnswerForObject(p, nLength, nullptr)) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  if (wType == HK_BROKER_QUEUE) StoreQueue(p, nLength);
}

// The entry count must have been checked by the caller, as it sets the size: 10 entries add 80
// bytes to the head. The former block must also be freed already, since its pointer is overwritten
// here. After a failed allocation m_pBlock is null.
BOOL CDrawRHKBrokerQueue::CopyBlock(const BYTE* pBlock, int nLine) {
  INT32 n;
  std::memcpy(&n, pBlock + 16, 4);
  const size_t nSize = sizeof(HKQueueBlockHead) + 8 * (size_t)n;
  m_pBlock = static_cast<BYTE*>(std::malloc(nSize));
  if (!m_pBlock) {
    WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, ".\\DrawRHKTable", nLine, "Memory Error"));
    return FALSE;
  }
  std::memcpy(m_pBlock, pBlock, nSize);
  return TRUE;
}

BOOL CDrawRHKBrokerQueue::StoreQueue(const BYTE* pPush, int nLength) {
  const StockRecord* pStock = GetStockRecord();
  if (!pStock || !pPush || nLength < 20) return FALSE;
  INT32 nBlocks;
  std::memcpy(&nBlocks, pPush + 16, 4);
  if (nBlocks <= 0) return FALSE;
  const int nAt = FindStockInBrokerPush(pPush, nLength, pStock->m_Key);
  if (nAt < 0) return FALSE;
  // From here the former queue is gone. If the new block is cut short or its count is out of
  // range, nothing is copied, the cells are emptied and the answer is still TRUE.
  FreeBlock();
  HKQueueBlockHead head;
  std::memcpy(&head, pPush + nAt, sizeof head);
  // A block is taken only whole and with 1 to 80 entries.
  if (head.count >= 1 && head.count <= kHKQueueMaxEntries &&
      nAt + (long)sizeof head + 8L * head.count <= nLength) {
    if (!CopyBlock(pPush + nAt, 1975)) return FALSE;
  }
  BuildTexts();
  return TRUE;
}

void CDrawRHKBrokerQueue::CopyQueueFrom(const CDrawRHKBrokerQueue* pOther) {
  if (!pOther || !pOther->m_pBlock) return;
  // Copying from itself would free the block before reading it, so only the texts are rebuilt.
  if (pOther == this) {
    BuildTexts();
    return;
  }
  FreeBlock();
  const StockRecord* pStock = GetStockRecord();
  // A block starts with its security's 8-byte key. On a mismatch nothing is copied, and the
  // table's own block is already released.
  if (!pStock || std::memcmp(pOther->m_pBlock, &pStock->m_Key, 8) != 0) return;
  INT32 n;
  std::memcpy(&n, pOther->m_pBlock + 16, 4);
  if (n >= 1 && !CopyBlock(pOther->m_pBlock, 1487)) return;
  BuildTexts();
}

// Goes over the entries twice, first to count the pages and then to write the texts. Both passes
// must skip the same entries, or SetListText would drop what lies past the counted pages. Three
// entries with codes at levels 1, 1 and 2 take 5 positions: two level lines and three brokers.
void CDrawRHKBrokerQueue::BuildTexts() {
  const int R = m_nListRows;
  HKQueueBlockHead head{};
  if (m_pBlock) std::memcpy(&head, m_pBlock, sizeof head);
  if (!m_pBlock || head.count <= 0) {
    m_CellTexts.clear();
    AddRows(R + 1);
    return;
  }
  const int n = std::min(head.count, kHKQueueMaxEntries);
  auto entryAt = [&](int i) {
    HKQueueEntry e;
    std::memcpy(&e, m_pBlock + sizeof head + 8 * (size_t)i, sizeof e);
    return e;
  };
  // The list positions: a level line at every change of level, one more for every named
  // entry. The pages are counted from them, so that no broker falls off the last page.
  int nPositions = 0;
  {
    int nLast = 0;
    for (int i = 0; i < n; ++i) {
      const HKQueueEntry e = entryAt(i);
      if (e.side != m_nSide) continue;
      if (e.level != nLast) {
        nLast = e.level;
        ++nPositions;
      }
      if (e.code[0] != 0) ++nPositions;
    }
  }
  m_CellTexts.clear();
  AddRows(R + 1);
  m_PageTexts.clear();
  m_nPageCount = m_nTextsPerPage > 0 ? (nPositions + m_nTextsPerPage - 1) / m_nTextsPerPage : 0;
  m_PageTexts.assign((size_t)m_nTextsPerPage * std::max(1, m_nPageCount), CString());
  // p is the list position and m the number of levels begun, so a level line and the brokers under
  // it share one mark.
  int p = 0, m = 0, nLast = 0;
  char text[64];
  for (int i = 0; i < n; ++i) {
    const HKQueueEntry e = entryAt(i);
    if (e.side != m_nSide) continue;
    if (e.level != nLast) {
      ++m;
      nLast = e.level;
      // The sign comes from the side, not from the level: level 3 reads -3s on side 1 and +3s on
      // side 0.
      std::snprintf(text, sizeof text, "%c %s%ds", GetCycleMark(m), m_nSide == 1 ? " -" : " +", std::abs((int)e.level));
      // Positions run down a column before they go right. With 7 rows, position 30 is list column
      // 4, row 2, which in a table of four columns is the first column of the second page.
      SetListText(p / R, p % R, text);
      ++p;
    }
    if (e.code[0] == 0) continue;
    CString code = BrokerCodeToString(e.code);
    code.Trim();
    // The names come from the broker table, read from the installation's broker.ini when the
    // first queue by name needs it.
    const BrokerInfo* pBroker = m_nNameMode != 0 && GetBrokerTable() ? FindBrokerInfo(code) : nullptr;
    // A code that the broker table does not know is shown as the code itself, also in a list by
    // name.
    if (pBroker) {
      // One byte more than is copied, left zero, ends a name that fills all 36.
      char name[37] = {};
      std::memcpy(name, m_nNameMode == 1 ? pBroker->m_szName : pBroker->m_szSecondName, 36);
      std::snprintf(text, sizeof text, "%c %s", GetCycleMark(m), name);
    } else {
      std::snprintf(text, sizeof text, "%c %s", GetCycleMark(m), (LPCSTR)code);
    }
    SetListText(p / R, p % R, text);
    ++p;
  }
  // Keeps the reader on the same page when a new push rebuilds the list, as long as that page
  // exists.
  ShowPage(-1);
}

CString CDrawRHKBrokerQueue::BrokerTipText(const BrokerInfo* pBroker) {
  CString text;
  if (!pBroker) {
    text.Format("\xBE\xAD\xBC\xCD\xC3\xFB\xA3\xBA%s\r\nName:%s\r\n\xB4\xFA\xC2\xEB\xA3\xBA", "\xCE\xDE", "\xCE\xDE");  // 经纪名：%s\r\nName:%s\r\n代码： 无 无
    return text;
  }
  char name[37] = {}, second[37] = {};
  std::memcpy(name, pBroker->m_szName, 36);
  std::memcpy(second, pBroker->m_szSecondName, 36);
  text.Format("\xBE\xAD\xBC\xCD\xC3\xFB\xA3\xBA%s\r\nName:%s\r\n\xB4\xFA\xC2\xEB\xA3\xBA", name, second);  // 经纪名：%s\r\nName:%s\r\n代码：
  for (int i = 0; i < pBroker->m_nCount; ++i) text += BrokerCodeToString(pBroker->GetSeatCode(i)) + " ";
  return text;
}

int CDrawRHKBrokerQueue::OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) {
  const int r = CDrawRHKListBase::OnLButtonDown(nFlags, x, y, lExtra);
  if (r <= 0) return r == 0 ? 1 : 0;
  CString text;
  GetCellText(r - 1, &text);
  // Level lines carry no broker, and a usable text has its mark, a blank and at least one
  // character more.
  if (text.IsEmpty() || IsBrokerQueueMarkerText(text) || text.GetLength() < 3) return 0;
  const BrokerInfo* pBroker = FindBrokerInfo(CodeOfText(text));
  static TipDialogText s_tip;
  s_tip.dwFlags = 0x1010000;
  s_tip.strKey = "\xBE\xAD\xBC\xCD\xD0\xC5\xCF\xA2";  // 经纪信息
  s_tip.strMessage = BrokerTipText(pBroker);
  HWND hWnd = m_pView ? m_pView->GetSafeHwnd() : nullptr;
  // A captured mouse sends its button-up to this window even when released outside it, so that
  // OnLButtonUp can hide the tip.
  if (hWnd) {
    ::SetCapture(hWnd);
    m_bCapture = TRUE;
    // GetCursorPos replaces the click's position with screen coordinates; x and y remain only if
    // it fails.
    POINT pt{x, y};
    ::GetCursorPos(&pt);
    ShowTipDialog(pt.x, pt.y, s_tip.strKey, s_tip.strMessage, 0, FALSE);
  }
  return 0;
}

int CDrawRHKBrokerQueue::OnLButtonUp(UINT, int, int, LPARAM) {
  HideDataTip();
  // The mouse taken for the tip is given back with it.
  if (m_bCapture) {
    HWND hWnd = m_pView ? m_pView->GetSafeHwnd() : nullptr;
    // Another window may have taken the mouse meanwhile; its capture is left alone.
    if (hWnd && ::GetCapture() == hWnd) ::ReleaseCapture();
    m_bCapture = FALSE;
  }
  return 1;
}

int CDrawRHKBrokerQueue::OnLButtonDblClk(UINT, int x, int y, LPARAM) {
  const int nCell = CellAt(x, y);
  if (nCell < 0) return 0;
  // With two columns, cell 1 is the forward arrow, so a double click there looks up no broker.
  if (m_nNameMode != 0 && nCell == 1) return 1;
  CString text;
  GetCellText(nCell, &text);
  if (text.IsEmpty() || IsBrokerQueueMarkerText(text) || text.GetLength() < 3) return 0;
  const BrokerInfo* pBroker = FindBrokerInfo(CodeOfText(text));
  HWND hMain = PanelMainWindow();
  if (!pBroker || !hMain) return 0;
  // A name finds its broker too: the broker's first seat goes, never the name's bytes.
  if (m_nNameMode != 0) {
    if (pBroker->m_nCount < 1) return 0;
    std::memcpy(s_PostedSeat, pBroker->GetSeatCode(0), 4);
  } else {
    const CString code = CodeOfText(text);
    // A shorter code is filled up with zeros, so nothing of the last seat remains; one of 4
    // characters has no terminator.
    std::memset(s_PostedSeat, 0, 4);
    std::memcpy(s_PostedSeat, (LPCSTR)code, std::min(4, code.GetLength()));
  }
  ::PostMessage(hMain, PanelDragMessage(), kDragSeat, (LPARAM)s_PostedSeat);
  return 1;
}

const char* CDrawRHKBrokerQueue::LastPostedSeat() { return s_PostedSeat; }

void CDrawRHKBrokerQueue::Draw(CDC* pDC, int nFlags) {
  if (!pDC || !IsVisible()) return;
  m_strTitle = m_nSide != 0 ? "\xC2\xF2\xC8\xEB\xBE\xAD\xBC\xCD" : "\xC2\xF4\xB3\xF6\xBE\xAD\xBC\xCD";  // 买入经纪 卖出经纪
  CDrawRHKListBase::Draw(pDC, nFlags);
  CRect clip, cell, meet;
  if (pDC->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty()) clip = m_rcCurrent;
  if (!GetCellRect(0, 0, &cell) || !meet.IntersectRect(&cell, &clip) || cell.bottom > clip.bottom) return;
  CPen pen(PS_DOT, 1, *PanelColour(PCOL_HLINE));
  CPen* pOld = pDC->SelectObject(&pen);
  // A table 201 wide with 4 columns gives w = 50, so the dividers stand 50, 100 and 150 from the
  // left edge.
  const int w = (m_rcCurrent.Width() - 1) / std::max(1, m_nColumnCount);
  for (int k = 1; k < m_nColumnCount; ++k) {
    pDC->MoveTo(m_rcCurrent.left + k * w, cell.bottom);
    pDC->LineTo(m_rcCurrent.left + k * w, clip.bottom);
  }
  pDC->SelectObject(pOld);
}

// ---- Related stocks ----

CDrawRHKRelatedStocks::CDrawRHKRelatedStocks(CViewObject* pView) : CDrawRHKListBase(pView) {
  AddStyle(0x4001000);
  SetName("[\xB8\xDB\xB9\xC9-\xCF\xE0\xB9\xD8\xB9\xC9\xC6\xB1\xD2\xB3]");  // [港股-相关股票页]
  m_strTitle = "\xCF\xE0\xB9\xD8\xD6\xA4\xC8\xAF";  // 相关证券
  m_pTitleBack = PanelColour(kRelatedTitleBack);
  m_pTitleText = PanelColour(kRelatedTitleText);
}

void CDrawRHKRelatedStocks::SetupRows(CViewObject* pView, int nRows) {
  std::vector<RTableItem> columns(4);
  for (RTableItem& c : columns) c.Init(0, "123456", 0x0B00, DT_LEFT, nullptr, nullptr, 0);
  std::vector<RTableItem> rows(1);
  rows[0].Init(0, "", 0, DT_RIGHT, nullptr, nullptr, 0);
  // Three rows give 12 texts a page and 6 table rows: the title, three for the list and two for
  // the note.
  m_nTextsPerPage = nRows * 4;
  SetUsedRowCount(nRows + 3);
  InitTable(0xFFFF, 4, nRows + 3, 1, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
            PanelColour(PCOL_VLINE), columns, rows, pView);
}

void CDrawRHKRelatedStocks::SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) {
  CDrawRTable::SetStockList(pRecords, nCount, pView);
  if (pRecords && nCount > 0) FillFromStaticData(FindHKStaticData(&pRecords[0].m_Key));
}

CString CDrawRHKRelatedStocks::GetNoteText(const BYTE* pRecord) {
  if (!pRecord) return CString();
  char note[41] = {};
  std::memcpy(note, pRecord + kHKStaticNote, 40);
  return note;
}

void CDrawRHKRelatedStocks::FillFromStaticData(const BYTE* pRecord) {
  const int nListRows = m_nUsedRowCount - 3;
  // Covers the title and the list rows only; Draw paints the note over the two rows below them.
  ClearList(m_nUsedRowCount - 2);
  m_strNote = GetNoteText(pRecord);
  if (!pRecord) {
    AddPages(m_nUsedRowCount - 2);
    return;
  }
  SHORT counts[3];
  std::memcpy(counts, pRecord + kHKStaticCounts, sizeof counts);
  // A negative count would shrink the page total below, so it is taken as 0.
  for (SHORT& c : counts) c = std::max<SHORT>(0, c);
  // Each group gets room for a heading, even an empty one, so the pages are never too few: counts
  // of 5, 4 and 0 ask for 12 places and use 11.
  AddPages(counts[0] + counts[1] + counts[2] + 3);
  const int R = std::max(1, nListRows);
  static const char* const kHeadings[] = {"\xB9\xC9\xC6\xB1", "\xC8\xCF\xB9\xBA\xD6\xA4", "\xC8\xCF\xB9\xC1\xD6\xA4"};  // 股票 认购证 认沽证
  int p = 0, k = 0;
  char text[64];
  for (int g = 0; g < 3; ++g) {
    if (counts[g] < 1) continue;
    std::snprintf(text, sizeof text, "%c %s", GetCycleMark(g), kHeadings[g]);
    SetListText(p / R, p % R, text);
    ++p;
    // k runs on across the groups because their keys lie back to back: after 5 keys in the first
    // group, the second starts at k = 5, byte 152 + 40 = 192.
    for (int i = 0; i < counts[g]; ++i, ++k) {
      StockKey key;
      std::memcpy(&key, pRecord + kHKStaticKeys + 8 * (size_t)k, 8);
      CString code = key.GetCode();
      code.Trim();
      std::snprintf(text, sizeof text, "%c %s", GetCycleMark(g), (LPCSTR)code);
      SetListText(p / R, p % R, text);
      ++p;
    }
  }
  ShowPage(0);
}

int CDrawRHKRelatedStocks::OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) {
  const int r = CDrawRHKListBase::OnLButtonDown(nFlags, x, y, lExtra);
  if (r <= 0) return r == 0 ? 1 : 0;
  CString text;
  GetCellText(r - 1, &text);
  // Headings are told from securities by their text alone, so these strings must match kHeadings
  // in FillFromStaticData.
  if (text.IsEmpty() || text.Find("\xB9\xC9\xC6\xB1") >= 0 || text.Find("\xC8\xCF\xB9\xC1\xD6\xA4") >= 0 || text.Find("\xC8\xCF\xB9\xBA\xD6\xA4") >= 0 ||  // 股票 认沽证 认购证
      text.GetLength() <= 3)
    return 0;
  CString code = CodeOfText(text);
  code.Trim();
  const StockRecord* pStock = FindStock(code, 0, 0x11, TRUE);
  HWND hMain = PanelMainWindow();
  if (!pStock || !hMain) return 0;
  DragData& data = SharedDragData();
  data.Reset();
  data.SetData(&pStock->m_Key);
  ::PostMessage(hMain, PanelDragMessage(), kDragStock, (LPARAM)&data);
  return 0;
}

const DragData* CDrawRHKRelatedStocks::LastPostedDragData() { return &SharedDragData(); }

void CDrawRHKRelatedStocks::Draw(CDC* pDC, int nFlags) {
  if (!pDC || !IsVisible()) return;
  CDrawRHKListBase::Draw(pDC, nFlags);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  CRect clip, cell, note, meet;
  if (pDC->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty()) clip = m_rcCurrent;
  // The note starts at the second-last table row, just under the list, and is skipped when that
  // row lies outside the clip area or reaches below it.
  if (GetCellRect(0, 0, &cell) && GetCellRect(0, m_nRowsPerGroup - 2, &note) && meet.IntersectRect(&note, &clip) &&
      note.bottom <= clip.bottom) {
    note.left = m_rcCurrent.left;
    note.right = m_rcCurrent.right;
    note.bottom = m_rcCurrent.bottom;
    {
      CPen pen(PS_SOLID, 1, *PanelColour(PCOL_HLINE));
      CPen* pOld = pDC->SelectObject(&pen);
      pDC->MoveTo(note.left, note.top);
      pDC->LineTo(note.right, note.top);
      pDC->SelectObject(pOld);
    }
    {
      CPen pen(PS_DOT, 1, *PanelColour(PCOL_HLINE));
      CPen* pOld = pDC->SelectObject(&pen);
      const int w = (m_rcCurrent.Width() - 1) / 4;
      for (int k = 1; k < 4; ++k) {
        pDC->MoveTo(m_rcCurrent.left + k * w, cell.bottom);
        pDC->LineTo(m_rcCurrent.left + k * w, note.top);
      }
      pDC->SelectObject(pOld);
    }
    const COLORREF crOld = pDC->SetTextColor(*PanelColour(PCOL_FIXED_TEXT));
    CRect text = note;
    text.top += 2;
    pDC->DrawText(m_strNote, -1, &text, DT_WORDBREAK);
    pDC->SetTextColor(crOld);
  }
  pDC->SetBkMode(nOldMode);
}
