// The least forms of the report table's sorting, requests and tab headings that the keys and
// the report windows call, until the report table's own land (they replace this file).
#include "grid/ColumnSets.h"
#include "grid/KPGridTable.h"

int CKPGridTable::RequestSortPage(int, int, BOOL bRepeat) {
  if (bRepeat) RequestRowData(-1, -1, 1, 0);
  return 0;
}

BYTE* CKPGridTable::BuildRowRequests(StockKey*, BYTE, int* pLength, int, CPtrArray*, CPtrArray*, CWordArray*) {
  if (pLength) *pLength = 0;
  return nullptr;
}

void CKPGridTable::ClearRowStocks() {
  ResetRows();
  SetPendingFocusRow(-1);
}

void CKPGridTable::StartAutoScroll(int nMode) {
  m_autoScrollMode = nMode;
  if (!::IsWindow(m_hWnd)) return;
  if (nMode == -1) KillTimer(TABLE_TIMER_AUTO_SCROLL);
  else SetTimer(TABLE_TIMER_AUTO_SCROLL, 1000, nullptr);
}

int CKPGridTable::ReportTabHeadings(CString& strText, CString*) {
  if (m_tabKey.IsEmpty()) return 0;
  if (!m_columnSetName.IsEmpty()) {
    strText = m_columnSetName;
    return 1;
  }
  CWinApp* pApp = AfxGetApp();
  strText = pApp ? pApp->GetProfileString("\xB1\xA8\xB1\xEDTAB\xB6\xD4\xD3\xA6\xB5\xC4\xCC\xA7\xCD\xB7", m_tabKey, "")
                 : CString();
  if (strText == kDefaultColumnSet) strText.Empty();
  if (!strText.IsEmpty()) return 1;
  strText = "\xB9\xC9\xC6\xB1";  // 股票
  return 0;
}

void CKPGridTable::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_columnSetName << m_tabKey;
    return;
  }
  CString name;
  ar >> name >> m_tabKey;
  if (!name.IsEmpty()) SelectColumnSet(name);
}
