/*
 * Builds the complete text in memory before touching the disk. A source is read cell by cell
 * through CGridTextSource, the finished string goes to WriteGridText, and that hands it to
 * WriteFileReplacing and turns the outcome into a message box and a 1 or 0. WriteFileReplacing
 * shows nothing itself, so the cause in the exception it fills in is the contract between the two.
 * The security list takes a shorter path: it is built from records, not from a source, and
 * returned as a string.
 */
#include "grid/GridTextFiles.h"

#include "core/base/Folders.h"
#include "core/securities/StockRecord.h"
#include "core/base/KeptFile.h"
#include "grid/KPGridCtrl.h"

int GridTextMessageBox(LPCSTR pszText, LPCSTR pszCaption, UINT nType) {
  CWnd* pMain = AfxGetMainWnd();
  return ::MessageBox(pMain ? pMain->GetSafeHwnd() : nullptr, pszText, pszCaption, nType);
}

namespace {

constexpr char kUnableToSave[] = "Unable to save grid list";

BOOL NeedsCsvQuotes(const CString& strField) {
  for (int i = 0; i < strField.GetLength(); ++i) {
    char ch = strField[i];
    if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') return TRUE;
  }
  return FALSE;
}

CString CsvField(const CString& strField) {
  if (!NeedsCsvQuotes(strField)) return strField;
  CString strQuoted = strField;
  // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
  // too: 5" disk, new becomes "5"" disk, new".
  strQuoted.Replace("\"", "\"\"");
  return "\"" + strQuoted + "\"";
}

// Saves or exports the text; reports an open failure with the file-error box and a write
// failure with its message.
int WriteGridText(LPCSTR pszPath, const CString& strText) {
  CFileException error;
  if (WriteFileReplacing(pszPath, strText, &error)) return 1;
  if (error.m_cause == CFileException::none) {
    GridTextMessageBox(kUnableToSave, nullptr, MB_OK | MB_ICONEXCLAMATION);
  } else {
    error.ReportError();
  }
  return 0;
}

}  // namespace

int CGridCellTexts::GetTextRowCount() const { return m_pGrid->GetRowCount(); }
int CGridCellTexts::GetTextColumnCount() const { return m_pGrid->GetColumnCount(); }
CString CGridCellTexts::GetTextOfCell(int nRow, int nColumn) const { return m_pGrid->GetCellText(nRow, nColumn); }

CString BuildTabSeparatedText(const CGridTextSource& source) {
  CString strText;
  int nRows = source.GetTextRowCount();
  int nColumns = source.GetTextColumnCount();
  for (int nRow = 0; nRow < nRows; ++nRow) {
    for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
      strText += source.GetTextOfCell(nRow, nColumn);
      strText += '\t';
    }
    strText += "\r\n";
  }
  return strText;
}

CString BuildCommaSeparatedText(const CGridTextSource& source) {
  CString strText;
  int nRows = source.GetTextRowCount();
  int nColumns = source.GetTextColumnCount();
  for (int nRow = 0; nRow < nRows; ++nRow) {
    for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
      // The comma goes before each cell but the first, so three columns give two commas and no
      // empty field at the end.
      if (nColumn) strText += ',';
      strText += CsvField(source.GetTextOfCell(nRow, nColumn));
    }
    strText += "\r\n";
  }
  return strText;
}

// The error of an open failure carries its cause; a failure after the temporary file was
// opened leaves the cause at none.
BOOL WriteFileReplacing(LPCSTR pszPath, const CString& strData, CFileException* pError) {
  CString strTemp = CString(pszPath) + ".~tmp";
  CFile file;
  CFileException openError;
  if (!file.Open(strTemp, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &openError)) {
    if (pError) {
      // The cause none is reserved for failures after the open, so an open failure without a cause
      // becomes a generic one; otherwise WriteGridText would show the wrong message.
      pError->m_cause = openError.m_cause == CFileException::none ? CFileException::genericException : openError.m_cause;
      pError->m_lOsError = openError.m_lOsError;
      pError->m_strFileName = pszPath;
    }
    return FALSE;
  }
  BOOL bWritten = TRUE;
  try {
    file.Write((LPCSTR)strData, (UINT)strData.GetLength());
    // Closing belongs inside the try: an error at the close also means the file is incomplete and
    // must not replace the target.
    file.Close();
  } catch (CFileException* e) {
    e->Delete();
    // Abort closes the handle without throwing, which lets DeleteFile below remove the temporary
    // file.
    file.Abort();
    bWritten = FALSE;
  }
  if (bWritten && !CommitKeptFile(strTemp, pszPath)) bWritten = FALSE;
  if (!bWritten) {
    DeleteFile(strTemp);
    if (pError) {
      pError->m_cause = CFileException::none;
      pError->m_strFileName = pszPath;
    }
  }
  return bWritten;
}

int SaveTabSeparatedFile(const CGridTextSource& source, LPCSTR pszPath) {
  return WriteGridText(pszPath, BuildTabSeparatedText(source));
}

int ExportCommaSeparatedFile(const CGridTextSource& source, LPCSTR pszPath) {
  if (PathExists(pszPath)) {
    CString strQuestion;
    strQuestion.Format("\xCE\xC4\xBC\xFE\"%s\"\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xAC\xC8\xB7\xB6\xA8\xB8\xB2\xB8\xC7\xC2\xF0(Y/N)\xA3\xBF", pszPath);  // "文件\"%s\"已经存在，确定覆盖吗(Y/N)？"
    // Any answer but Yes returns 0, the same value as a failed write, and leaves the existing file
    // untouched.
    if (GridTextMessageBox(strQuestion, "\xCC\xE1\xCA\xBE\xA3\xBA", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;  // "提示："
  }
  return WriteGridText(pszPath, BuildCommaSeparatedText(source));
}

CString BuildSecurityListText(const StockRecord* const* ppRecords, int nCount, int* pnLines) {
  CString strText;
  int nLines = 0;
  // A null array gives an empty text and a count of 0.
  for (int i = 0; ppRecords && i < nCount; ++i) {
    const StockRecord* pRecord = ppRecords[i];
    if (!pRecord) continue;
    // The buffer is zeroed and one byte longer than the copy, so a code that fills its 6
    // characters still ends in a null; the name below works alike with 16 and 17.
    char szCode[7] = {};
    memcpy(szCode, pRecord->m_Key.m_szCode, 6);
    char szName[17] = {};
    memcpy(szName, pRecord->m_szName, 16);
    strText.AppendFormat("%d %s %s\n", (int)pRecord->m_Key.m_wMarketType, szCode, szName);
    ++nLines;
  }
  if (pnLines) *pnLines = nLines;
  return strText;
}
