// The report table's text files and its saved grid-line choice: the tab-separated save, the
// comma-separated export, and the security-list file's dialog.
#include "controls/dialogs/QevFileDialogBase.h"
#include "grid/ColumnSets.h"
#include "grid/GridTextFiles.h"
#include "grid/KPGridTable.h"

BOOL ChooseExportListPath(CString& strPath, LPCSTR pszDefaultName) {
  CWnd* pMain = AfxGetMainWnd();
  CQevFileDialogBase dialog(FALSE, "txt", pszDefaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE(*.txt)|*.txt||", pMain);  // "文本文件(*.txt)|*.txt||"
  if (dialog.DoModal() != IDOK) return FALSE;
  strPath = dialog.GetPathName();
  return TRUE;
}

namespace {

}  // namespace

void CKPGridTable::SaveGridSetting(LPCSTR text) { SaveGridSettingText((DWORD)GetGridLineSettingKey(), text); }

int CKPGridTable::ExportToCsv(LPCSTR lpszFileName) { return ExportCommaSeparatedFile(CGridCellTexts(this), lpszFileName); }
