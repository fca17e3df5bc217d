// The report table's text files and its saved grid-line choice: the tab-separated save, the
// comma-separated export, and the security-list file's dialog.
#include "controls/dialogs/QevFileDialogBase.h"
#include "grid/ColumnSets.h"
#include "grid/GridTextFiles.h"
#include "grid/KPGridTable.h"

std::function<BOOL(CString& strPath, LPCSTR pszDefaultName)> g_fnGridExportListDialog = [](CString& strPath,
                                                                                           LPCSTR pszDefaultName) {
  CWnd* pMain = AfxGetMainWnd();
  CQevFileDialogBase dialog(FALSE, "txt", pszDefaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE(*.txt)|*.txt||", pMain);  // "文本文件(*.txt)|*.txt||"
  if (dialog.DoModal() != IDOK) return FALSE;
  strPath = dialog.GetPathName();
  return TRUE;
};

namespace {

// The grid's cells as the text files read them: headings from the column records.
class CGridCellTexts : public CGridTextSource {
 public:
  explicit CGridCellTexts(CKPGridCtrl* pGrid) : m_pGrid(pGrid) {}
  int GetTextRowCount() const override { return m_pGrid->GetRowCount(); }
  int GetTextColumnCount() const override { return m_pGrid->GetColumnCount(); }
  CString GetTextOfCell(int nRow, int nColumn) const override { return m_pGrid->GetCellText(nRow, nColumn); }

 private:
  CKPGridCtrl* m_pGrid;
};

}  // namespace

// The report table writes its text files whole and in place of the old file only when the
// write succeeded.
int CKPGridTable::SaveToTextFile(LPCSTR lpszFileName, int nMode) {
  if (nMode == 2) return CKPGridCtrl::SaveToTextFile(lpszFileName, nMode);
  return SaveTabSeparatedFile(CGridCellTexts(this), lpszFileName);
}

void CKPGridTable::SaveGridSetting(LPCSTR text) { SaveGridSettingText((DWORD)GetGridLineSettingKey(), text); }

int CKPGridTable::ExportToCsv(LPCSTR lpszFileName) { return ExportCommaSeparatedFile(CGridCellTexts(this), lpszFileName); }
