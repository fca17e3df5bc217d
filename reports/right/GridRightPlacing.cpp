// The ex-rights panel: one text line per event of the local ex-rights data.
#include "reports/right/GridRightPlacing.h"

#include <cstdio>

#include "core/securities/StockRecord.h"
#include "core/tables/ExRightsData.h"
#include "formula/compiler/FormulaLexer.h"

namespace {

// A number with three decimals, its trailing zeros and point removed.
CString ExRightNumber(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", value);
  return TrimDecimalZeros(text);
}

}  // namespace

// The ratios are per share and the line shows them per ten shares: a bonus ratio of 0.3 gives
// "10送3". Parts that are 0 are left out. The date keeps two digits of the year, so 20230615 starts
// the line as 23/06/15.
CString FormatExRightLine(const ExRightEntry& e) {
  CString text;
  text.Format("%02d/%02d/%02d", e.m_nDate / 10000 % 100, e.m_nDate / 100 % 100, e.m_nDate % 100);
  if (e.m_fBonusRatio != 0) text += " 10\xCB\xCD" + ExRightNumber(e.m_fBonusRatio * 10.0);
  if (e.m_fRightsRatio != 0) text += " 10\xC5\xE4" + ExRightNumber(e.m_fRightsRatio * 10.0);
  if (e.m_fRightsPrice != 0) text += " \xC5\xE4\xBC\xDB" + ExRightNumber(e.m_fRightsPrice) + "\xD4\xAA";
  if (e.m_fDividend != 0) text += " 10\xC5\xC9" + ExRightNumber(e.m_fDividend * 10.0) + "\xD4\xAA";
  if (!text.IsEmpty() && text[text.GetLength() - 1] == ',') text = text.Left(text.GetLength() - 1);
  return text;
}

IMPLEMENT_DYNCREATE(CGridRightPlacing, CGridRightBase)

CGridRightPlacing::CGridRightPlacing() { CNamedObject::SetName("[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xC5\xE4]"); }

void CGridRightPlacing::ResetColumnIndex(LPCSTR text) {
  // A reset that comes in while DeleteColumns runs finds the flag set and skips the replacement,
  // so the two cannot call each other without end.
  if (!m_bReplacing) {
    m_bReplacing = TRUE;
    DeleteColumns(0, -1);
    m_bReplacing = FALSE;
    AddCatalogueColumns(11090);
  }
  CKPGridTable::ResetColumnIndex(text);
}

// ---- The host ----

CKPGridTable* CDefRightPlacing::SetStock(StockRecord* pStock) {
  CKPGridTable* pGrid = CDefRightBase::SetStock(pStock);
  if (!pStock || !pGrid) return pGrid;
  // Old rows are written over before new ones are inserted, and nBefore marks where the old ones
  // end. With one fixed row, six rows before and two events, rows 1 and 2 are rewritten and the
  // last loop deletes 5, 4 and 3; going downwards keeps the remaining indexes right.
  const int nBefore = pGrid->GetRowCount();
  pGrid->SetFocusCell(-1, -1);
  int nRow = pGrid->GetFixedRowCount();
  ExRightList entries;
  CopyExRightData(&pStock->m_Key, entries);
  for (const ExRightEntry* pEntry : entries) {
    if (!pEntry) continue;
    const CString line = FormatExRightLine(*pEntry);
    if (nRow < nBefore) pGrid->SetCellText(nRow, 11090, line, 0x15, 0);
    else nRow = pGrid->InsertRow(line);
    if (nRow < 0) break;
    pGrid->RedrawRow(nRow);
    ++nRow;
  }
  // The rows of the previous security that were not written again, last first.
  for (int r = nBefore - 1; r >= std::max(nRow, pGrid->GetFixedRowCount()); --r) pGrid->DeleteRow(r);
  pGrid->InvalidateGrid();
  pGrid->ResetScrollBars();
  return pGrid;
}
