/*
 * Fills a grid with the securities of a report, defines its columns and title texts, and asks for
 * the page of a sort or ranking. ApplyStyleDefault is the way in for a report: it stores the
 * parameters, loads titles, collects the stock list, drops hidden codes and then refreshes the
 * grid. Sorting rests on three shared values, the sort column, m_sortKind (the column id) and
 * m_bySortDirection, which header clicks, ranking commands and keys change before a sort page is
 * requested. A ranking column sits at index m_nFixedCols, the first data column. While the sort is
 * stale, plain row requests are turned into sort page requests.
 */
#include "reports/quote/GridTableReport.h"

#include <algorithm>
#include <cstdlib>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockManager.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "formula/compiler/FormulaLexer.h"
#include "chartlib/data/PageFrame.h"
#include "grid/ColumnSets.h"
#include "chartlib/display/DisplayTemplates.h"
#include "grid/GridLook.h"
#include "reports/quote/ReportSettingsFiles.h"
#include "reports/tables/ReportTabRecord.h"

IMPLEMENT_DYNCREATE(CGridTableReport, CKPGridTable)

BEGIN_MESSAGE_MAP(CGridTableReport, CKPGridTable)
  ON_WM_CREATE()
END_MESSAGE_MAP()

const char kRankingSection[] = "\xC5\xC5\xC3\xFB\xB2\xCB\xB5\xA5\xCF\xEE\xC4\xBF";  // 排名菜单项目

const WORD kDefaultReportColumns[19] = {10075, 10058, 10047, 10076, 10048, 10049, 10050, 10051, 10052, 10053,
                                        10054, 10055, 10056, 10057, 10067, 10122, 10070, 10059, 10060};
const WORD kRankingCycle[6] = {10057, 10070, 10051, 10060, 10067, 10071};

namespace {

const char kDefaultSet[] = "\xC8\xB1\xCA\xA1";  // 缺省
const char kObjectName[] = "[\xB1\xA8\xBC\xDB\xB7\xD6\xCE\xF6\xB1\xA8\xB1\xED]";  // [报价分析报表]

CString ProfilePath() {
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->m_pszProfileName ? CString(pApp->m_pszProfileName) : CString();
}

}  // namespace

// Fills items from the profile and returns their number, 0 without a profile. Items is emptied
// first but pKeys is not, so a caller who wants the two to match index for index must pass an
// empty pKeys.
int ReadRankingItems(CArray<RankingMenuItem, const RankingMenuItem&>& items, CStringArray* pKeys) {
  items.RemoveAll();
  const CString profile = ProfilePath();
  CStringArray keys;
  if (profile.IsEmpty() || !ReadIniSectionKeys(kRankingSection, keys, profile)) return 0;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    RankingMenuItem item{};
    // A record whose reported length is below twice its size is skipped together with its key.
    if (ReadIniBinary(kRankingSection, keys[i], &item, sizeof item, profile) < int(2 * sizeof item)) continue;
    // The texts come raw from the profile, so the last character is forced to zero before they are
    // used as strings.
    item.firstText[31] = item.secondText[31] = 0;
    items.Add(item);
    if (pKeys) pKeys->Add(keys[i]);
  }
  return int(items.GetSize());
}

CGridTableReport::CGridTableReport() {
  SetName(kObjectName);
  SetPaged(TRUE);
  m_columnSetArg = kDefaultSet;
  LoadHiddenCodes();
}

CGridTableReport::~CGridTableReport() = default;

int CGridTableReport::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKPGridTable::OnCreate(lpCreateStruct) == -1) return -1;
  // The table window's bars scroll the grid: its own are kept out of sight.
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  si.nMin = 0;
  // The widest range whose page arithmetic (maximum + 1) stays inside an int.
  si.nMax = 0x7FFFFFFE;
  SetScrollInfo(SB_HORZ, &si, FALSE);
  SetScrollInfo(SB_VERT, &si, FALSE);
  // Hidden only after the ranges are set, because SetScrollInfo can bring a standard bar back into
  // view.
  ShowScrollBar(SB_BOTH, FALSE);
  return 0;
}

// ---- Hidden codes ----

void CGridTableReport::LoadHiddenCodes() {
  // Starting from zero lets the method run again; old entries are overwritten and each code list
  // is emptied before it is refilled.
  m_nHiddenEntries = 0;
  const CString file = GetFilterMenuCfgPath();
  CStringArray keys;
  ReadIniSectionKeys("DelCode", keys, file);
  // Ten is the size of both member arrays, so further keys are ignored.
  for (INT_PTR i = 0; i < keys.GetSize() && m_nHiddenEntries < 10; ++i) {
    // The key is a market type in hex: "1101" becomes 0x1101. Its value is a comma-separated list
    // of code prefixes.
    m_hiddenMarkets[m_nHiddenEntries] = int(strtoul(keys[i], nullptr, 16));
    CStringArray& codes = m_hiddenCodes[m_nHiddenEntries];
    codes.RemoveAll();
    CStringArray parts;
    SplitText(GetIniString("DelCode", keys[i], "", file), ",", parts);
    for (INT_PTR k = 0; k < parts.GetSize(); ++k) codes.Add(parts[k].Trim());
    ++m_nHiddenEntries;
  }
}

// Tests the code against the prefixes of each entry for this market, so several entries may share
// one market. With the prefix "60", "600000" is hidden and "000001" is not.
BOOL CGridTableReport::IsHiddenCode(WORD wMarketType, LPCSTR code) const {
  for (int i = 0; i < m_nHiddenEntries; ++i) {
    if (WORD(m_hiddenMarkets[i]) != wMarketType) continue;
    for (INT_PTR k = 0; k < m_hiddenCodes[i].GetSize(); ++k) {
      const CString& prefix = m_hiddenCodes[i][k];
      // An empty prefix, as left by a trailing comma, must be skipped: strncmp over zero
      // characters reports a match and would hide the whole market.
      if (!prefix.IsEmpty() && strncmp(code, prefix, size_t(prefix.GetLength())) == 0) return TRUE;
    }
  }
  return FALSE;
}

// ---- The report ----

int CGridTableReport::ApplyStyleDefault(const PageParams* pp, int nExtra) {
  if (!pp) return 0;
  SetPendingFocusRow(-1);
  // The same report again keeps its list, unless a cleared sort asks for it anew.
  if (!m_bForceReload && !IsBlockReport(*pp) && memcmp(pp, &m_pageParams, sizeof(PageParams)) == 0 &&
      m_nRows > m_nFixedRows)
    return 3;
  SetPageParams(pp);
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return 1;
  ClearRowStocks();
  LoadColumnTitles(pp);
  int nCount = 0;
  StockRecord* pArray = pFrame->GetStockSet(pp, &nCount, &m_rowStocks, nullptr);
  // The mask needs the bits of 0x1201 and the low digit must not be 3: 0x1201 passes, 0x1202 lacks
  // the last bit, and 0x1203 is excluded by its digit. The second call appends through m_rowStocks
  // and has its own count, so nCount still describes the first set.
  if (IsSortStale() && (pp->stock.m_wMarketType & 0x1201) == 0x1201 && (pp->stock.m_wMarketType & 0xF) != 3) {
    PageParams more = *pp;
    more.stock.m_wMarketType = 0x1206;
    int nMore = 0;
    pFrame->GetStockSet(&more, &nMore, &m_rowStocks, nullptr);
  }
  // The stocks arrive in one of two ways: as a returned array with a count, or as pointers in
  // m_rowStocks. Only the second way passes through the hidden-code filter below.
  if (pArray) {
    if (nCount <= 0) ResetRows();
    else SetStocks(pArray, nCount);
  } else if (nCount <= 0 && m_rowStocks.GetSize() <= m_nFixedRows) {
    ResetRows();
  } else {
    // Both tests together admit only market type 0x4501. The extra stock is added before the
    // filter runs, so it is filtered like the others.
    if ((pp->stock.m_wMarketType & 0xFFF0) == 0x4500 && (pp->stock.m_wMarketType & 0xF) == 1)
      if (StockRecord* pExtra = FindStock("000300", 0, FIND_BY_CODE, FALSE)) m_rowStocks.Add(pExtra);
    // Runs backwards because RemoveAt shifts the later entries down. It stops at m_nFixedRows,
    // leaving the entries of the fixed rows alone. Hidden codes are looked up by the market of the
    // report, not that of the stock.
    for (INT_PTR i = m_rowStocks.GetSize() - 1; i >= m_nFixedRows; --i) {
      auto* pStock = static_cast<StockRecord*>(m_rowStocks[i]);
      const CString code = pStock ? pStock->m_Key.GetCode().Trim() : CString();
      if (!pStock || pStock->m_Key.m_wMarketType == 0 || code.IsEmpty() ||
          IsHiddenCode(pp->stock.m_wMarketType, code))
        m_rowStocks.RemoveAt(i);
    }
  }
  RefreshAfterAnswerIfAllowed();
  RefreshAllCells();
  return CKPGridTable::ApplyStyleDefault(pp, nExtra);
}

// Puts the sort state back to the report's starting point: a ranking report ranks by 10057 in the
// first data column, any other report has no sort (-1). A caller that wants another ranking must
// set it after this.
void CGridTableReport::RefreshAllCells() {
  CKPGridTable::RefreshAllCells();
  if (m_pageParams.type == REPORT_KIND_RANKING) {
    SetSortColumn(m_nFixedCols);
    m_sortKind = 10057;
    m_bySortDirection = 0;
  } else {
    SetSortColumn(-1);
    m_sortKind = -1;
  }
}

void CGridTableReport::RefreshAfterAnswer() {
  CGridStyleInfo info;
  info.flags = GSI_LOAD_ROWS;
  info.rowCount = m_nRows;
  // At least one fixed row is asked for, even when m_nFixedRows is 0.
  info.fixedRowCount = std::max(1, m_nFixedRows);
  info.fixedColumnCount = m_nFixedCols;
  ApplyStyleInfo(&info);
}

// Copies the stock pointers, not the records behind them.
void CGridTableReport::CopyRowStocksFrom(CKPGridTable* pOther, int) {
  if (!pOther || pOther == this) return;
  m_rowStocks.Copy(pOther->GetRowStocks());
}

// ---- Columns ----

void CGridTableReport::ResetColumnIndex(LPCSTR text) {
  // A call that arrives while the columns are being defined goes straight to the base class;
  // otherwise it would delete the columns half way through.
  if (m_bDefiningColumns) {
    CKPGridTable::ResetColumnIndex(text);
    return;
  }
  m_bDefiningColumns = TRUE;
  // Read before the columns are deleted, so that the ranking column can be put back in the first
  // data position once the new set is in place.
  const int nRanking = GetSortColumn() >= 0 ? m_sortKind : -1;
  DeleteColumns(-1, -1);
  CString name = text ? text : "";
  if (name.IsEmpty()) {
    ReportTabHeadings(name, nullptr);
    if (name.IsEmpty()) name = kDefaultSet;
  }
  m_columnSetArg = name;
  CWordArray ids;
  if (name != kDefaultSet && LoadColumnSet(name, ids)) {
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) AddCatalogueColumns(ids[i]);
  } else {
    SaveTabHeading(kDefaultSet);
    for (WORD id : kDefaultReportColumns) AddCatalogueColumns(id);
  }
  if (nRanking > 0) AddCatalogueColumn(m_nFixedCols, WORD(nRanking));
  CKPGridTable::ResetColumnIndex(name);
  m_bDefiningColumns = FALSE;
}

void CGridTableReport::SaveColumnSet(LPCSTR name) {
  CWordArray ids;
  // The loaded ids serve only as a test that the set exists and is not empty; what gets written is
  // the present columns.
  if (!name || !LoadColumnSet(name, ids) || ids.GetSize() == 0) return;
  const CString file = GetTemplateFilePath(TEMPLATE_COLUMN_GROUP);
  WriteIniString(name, nullptr, nullptr, file);
  // The key is the column's position and the value its id, so a null column leaves a gap in the
  // numbering.
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
    if (!m_columns[i]) continue;
    CString key, value;
    key.Format("%i", int(i));
    value.Format("%i", int(m_columns[i]->id));
    WriteIniString(name, key, value, file);
  }
  SaveTabHeading(name);
}

void CGridTableReport::OnColumnsMoved() {
  CKPGridTable::OnColumnsMoved();
  SaveColumnSet(m_columnSetArg);
}

void CGridTableReport::LoadColumnTitles(const PageParams* pp) {
  // Cleared before any early return, so titles of the previous report do not linger.
  m_HeaderTexts.RemoveAll();
  if (!pp) return;
  CString block = IsBlockReport(*pp) ? pp->GetName() : CString();
  CString market;
  market.Format("%0x", pp->stock.m_wMarketType);
  // The market type as hex text, at most four digits: 0x1101 gives "1101".
  market = market.Right(4);
  if (block.IsEmpty() && market.IsEmpty()) return;
  const CString file = GetTableColMapPath();
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, file);
  CString chosen;
  // Block names rank by how closely a section fits. For "ABCDEF" a section with the plain name
  // wins and ends the search, one with "ABCDEF*" is held unless a plain one follows, and "ABC***"
  // counts only while nothing else is chosen. The starred form is tested first because it also
  // contains the plain name.
  if (block.GetLength() > 3) {
    block.MakeUpper();
    const CString starred = block + "*";
    const CString family = block.Left(block.GetLength() - 3) + "***";
    for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
      const CString& s = sections[i];
      if (s.Find(starred) >= 0) {
        chosen = s;
        continue;
      }
      if (s.Find(block) >= 0) {
        chosen = s;
        break;
      }
      if (chosen.IsEmpty() && s.Find(family) >= 0) chosen = s;
    }
  }
  // Without a block match, the first section with an item that fits the market digits is taken.
  if (chosen.IsEmpty() && !market.IsEmpty()) {
    market.MakeUpper();
    for (INT_PTR i = 0; i < sections.GetSize() && chosen.IsEmpty(); ++i) {
      CStringArray items;
      SplitText(sections[i], ",", items);
      for (INT_PTR k = 0; k < items.GetSize(); ++k) {
        CString item = items[k];
        item.Trim();
        item.MakeUpper();
        if (item.IsEmpty()) continue;
        const BOOL bLead = item[0] == '*';
        const BOOL bTrail = item.GetLength() > 1 && item[item.GetLength() - 1] == '*';
        item.Remove('*');
        if (item.IsEmpty()) continue;
        // A star stands for at least one digit. Against "1101", "*01" is sought from position 1
        // and found at 2, and "11*" fits because digits follow it. "01*" fails: its match ends at
        // 4, the full length. An item without stars may match anywhere.
        int nAt = bLead ? market.Find(item, 1) : market.Find(item);
        if (nAt < 0) continue;
        if (bTrail && nAt + item.GetLength() >= market.GetLength()) continue;
        chosen = sections[i];
        break;
      }
    }
  }
  if (chosen.IsEmpty()) return;
  CStringArray keys;
  ReadIniSectionKeys(chosen, keys, file);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString title = GetIniString(chosen, keys[i], "", file);
    // The key is the column id as a decimal number; empty titles are not stored.
    if (!title.IsEmpty()) m_HeaderTexts.SetAt(WORD(atoi(keys[i])), title);
  }
}

CString CGridTableReport::GetGridTitle() {
  switch (m_pageParams.stock.m_wMarketType) {
    case 0x1101: return "\xC9\xCF\xBA\xA3\xA3\xC1\xB9\xC9\xB1\xA8\xBC\xDB\xB1\xED";  // 上海Ａ股报价表
    case 0x1102: return "\xC9\xCF\xBA\xA3\xA3\xC2\xB9\xC9\xB1\xA8\xBC\xDB\xB1\xED";  // 上海Ｂ股报价表
    case 0x1103: return "\xC9\xCF\xBA\xA3\xB9\xFA\xD5\xAE\xB1\xA8\xBC\xDB\xB1\xED";  // 上海国债报价表
    case 0x1201: return "\xC9\xEE\xDB\xDA\xA3\xC1\xB9\xC9\xB1\xA8\xBC\xDB\xB1\xED";  // 深圳Ａ股报价表
    case 0x1202: return "\xC9\xEE\xDB\xDA\xA3\xC2\xB9\xC9\xB1\xA8\xBC\xDB\xB1\xED";  // 深圳Ｂ股报价表
    case 0x1203: return "\xC9\xEE\xDB\xDA\xB9\xFA\xD5\xAE\xB1\xA8\xBC\xDB\xB1\xED";  // 深圳国债报价表
    default: return CKPGridTable::GetGridTitle();
  }
}

BOOL CGridTableReport::IsMarkerCell(CDC* pDC, int nRow, int nCol, const CRect& rect, CGridColumn* pItem,
                                    CGridColumn* pColumn) {
  if (nRow == 0 && nCol == 0) {
    CGridColumn* pFirst = GetColumnDefAt(0);
    if (pFirst && pFirst->id == 10073) {
      CPublicData* pData = GetPublicData();
      // Centres a 16 pixel picture: in a cell 40 wide it starts 12 from the left. The cell counts
      // as handled even when no picture list exists.
      if (CImageList* pImages = pData ? pData->m_pPictureList : nullptr)
        pImages->Draw(pDC, 9, CPoint(rect.left + (rect.Width() - 16) / 2, rect.top + (rect.Height() - 16) / 2),
                      ILD_TRANSPARENT);
      return TRUE;
    }
  }
  return CKPGridTable::IsMarkerCell(pDC, nRow, nCol, rect, pItem, pColumn);
}

// ---- Sorting and ranking ----

void CGridTableReport::OnFixedRowClick(const CGridCellPos& cell, int nAscending) {
  CWaitCursor wait;
  // -1 means a plain click: it flips the direction on the sorted column and starts at 1 on a new
  // one. Any other value is itself the direction, and the sort column stays as it was.
  if (nAscending == -1) {
    if (GetSortColumn() == cell.col) {
      m_bySortDirection = m_bySortDirection ? 0 : 1;
    } else {
      m_bySortDirection = 1;
      SetSortColumn(cell.col);
    }
  } else {
    m_bySortDirection = BYTE(nAscending);
  }
  InvalidateGrid();
  RequestSortPage(GetSortColumn(), -1, TRUE);
}

void CGridTableReport::RequestRowData(int a, int b, int c, int d) {
  if (IsSortStale()) {
    RequestSortPage(GetSortColumn(), -1, TRUE);
    return;
  }
  CKPGridTable::RequestRowData(a, b, c, d);
}

void CGridTableReport::OnPageTurned(WPARAM, LPARAM) {
  CPageFrame* pFrame = GetOwnerPageFrame(this);
  // Under template 26043, or when the sort is not stale, the base class is called directly, which
  // bypasses the redirection in RequestRowData.
  if ((pFrame && pFrame->GetTemplateId() == 26043) || !IsSortStale()) CKPGridTable::RequestRowData(-1, -1, 1, 0);
  else RequestSortPage(GetSortColumn(), -1, TRUE);
}

void CGridTableReport::RankBy(int nColumnId) {
  // Set before the style record is applied, because ResetColumnIndex reads the sort column and
  // m_sortKind to decide which ranking column to insert.
  m_sortKind = nColumnId;
  SetSortColumn(m_nFixedCols);
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS | GSI_LOAD_ROWS;
  info.rowCount = m_nRows;
  info.fixedRowCount = std::max(1, m_nFixedRows);
  info.fixedColumnCount = m_nFixedCols;
  info.text = m_columnSetArg;
  ApplyStyleInfo(&info);
  // The style record resets the request state: the ranking is set again after it.
  m_sortKind = nColumnId;
  SetSortColumn(m_nFixedCols);
  SetColumnWidthFromId(nColumnId);
  InvalidateGrid();
  RequestSortPage(GetSortColumn(), -1, TRUE);
}

void CGridTableReport::ApplyRankingCommand(UINT nCommand) {
  CArray<RankingMenuItem, const RankingMenuItem&> items;
  ReadRankingItems(items);
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    const RankingMenuItem& item = items[i];
    if (UINT(item.firstCommand) != nCommand && UINT(item.secondCommand) != nCommand) continue;
    // The first command gives direction 0 and the second 1; an item with the same number for both
    // gives 1.
    m_bySortDirection = UINT(item.firstCommand) == nCommand && UINT(item.secondCommand) != nCommand ? 0 : 1;
    if (!CanSortColumn(0, m_nFixedCols)) return;
    // Held across RankBy so that the table is left with the direction chosen here.
    const BYTE byDirection = m_bySortDirection;
    RankBy(item.columnId);
    m_bySortDirection = byDirection;
    return;
  }
}

// Steps with wrap-around: going back adds the length minus one before the modulo, so 10057 at
// index 0 leads to index 5, 10071. A ranking report whose column is outside the fixed cycle falls
// through to the profile's items.
int CGridTableReport::NextRankingColumn(BOOL bForward) {
  if (m_pageParams.type == REPORT_KIND_RANKING) {
    for (int i = 0; i < 6; ++i)
      if (kRankingCycle[i] == m_sortKind) return kRankingCycle[(i + (bForward ? 1 : 5)) % 6];
  }
  CArray<RankingMenuItem, const RankingMenuItem&> items;
  const int n = ReadRankingItems(items);
  for (int i = 0; i < n; ++i)
    if (items[i].columnId == m_sortKind) return items[(i + (bForward ? 1 : n - 1)) % n].columnId;
  return -1;
}

void CGridTableReport::OnGridKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The ranking keys work only while a sort kind is set; otherwise they go to the base class like
  // other keys.
  if (m_sortKind != -1) {
    const BOOL bShift = ::GetKeyState(VK_SHIFT) < 0;
    int nNext = -1;
    if (nChar == VK_MULTIPLY || (nChar == '8' && bShift)) nNext = NextRankingColumn(FALSE);
    else if (nChar == VK_DIVIDE || nChar == 191) nNext = NextRankingColumn(TRUE);
    // The key is used up even when there is no next column, so it does not reach the base class.
    // 191 is the slash key on a US keyboard.
    if (nChar == VK_MULTIPLY || nChar == VK_DIVIDE || nChar == 191 || (nChar == '8' && bShift)) {
      if (nNext != -1) {
        const BYTE byDirection = m_bySortDirection;
        RankBy(nNext);
        m_bySortDirection = byDirection;
      }
      return;
    }
  }
  CKPGridTable::OnGridKey(nChar, nRepCnt, nFlags);
}

// ---- Changed cells ----

void CGridTableReport::PaintChangedCell(int nRow, int nCol, LPCSTR text, LPARAM colours) {
  // The LPARAM carries a pointer to the change record, not a colour value.
  auto* pChange = reinterpret_cast<const CGridChangeRecord*>(colours);
  if (!pChange || !text || !IsLive()) return;
  // The new text is compared with what the cell holds, so this must run before the cell takes the
  // new text, or nothing is painted.
  if (GetItemText(nRow, nCol) == text) return;
  CRect rect;
  if (!GetCellRect(nRow, nCol, &rect)) return;
  CString shown = text;
  shown.Remove('+');
  shown.Remove('-');
  CClientDC dc(this);
  CFont* pOld = pChange->font ? dc.SelectObject(pChange->font) : nullptr;
  // Only the width of the text is filled, from the right edge and never beyond the cell. The signs
  // are removed first so that they do not widen it.
  const int nWidth = std::min<int>(dc.GetTextExtent(shown).cx, rect.Width());
  CRect fill(rect.right - nWidth, rect.top, rect.right, rect.bottom);
  dc.FillSolidRect(&fill, pChange->background);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(pChange->text);
  dc.DrawText(shown, &rect, DT_RIGHT | DT_SINGLELINE);
  // The old font goes back before the device context is released, so the record's font is not left
  // selected in it.
  if (pOld) dc.SelectObject(pOld);
}
