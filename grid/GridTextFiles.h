// A grid's contents as text files: the tab-separated save, the comma-separated export and a
// report's securities as a plain list. Files are written whole to a
// temporary file beside the target and renamed over it, so a failed write keeps the old file.
#pragma once


#include "platform/platform.h"

class StockRecord;

// What the text files read of a grid: row 0 is the heading.
class CGridTextSource {
 public:
  virtual ~CGridTextSource() = default;
  virtual int GetTextRowCount() const = 0;
  virtual int GetTextColumnCount() const = 0;
  virtual CString GetTextOfCell(int nRow, int nColumn) const = 0;
};

// The message boxes of saving and exporting, over the main window.
int GridTextMessageBox(LPCSTR pszText, LPCSTR pszCaption, UINT nType);

class CKPGridCtrl;
// A grid's cells as the text files read them: headings from the column records.
class CGridCellTexts : public CGridTextSource {
 public:
  explicit CGridCellTexts(CKPGridCtrl* pGrid) : m_pGrid(pGrid) {}
  int GetTextRowCount() const override;
  int GetTextColumnCount() const override;
  CString GetTextOfCell(int nRow, int nColumn) const override;

 private:
  CKPGridCtrl* m_pGrid;
};

// Every row, each cell followed by a tab, each line ended by "\r\n".
CString BuildTabSeparatedText(const CGridTextSource& source);
// Every row, cells separated by "," and lines ended by "\r\n"; a field holding a comma, a
// quote or a line break is quoted, its quotes doubled.
CString BuildCommaSeparatedText(const CGridTextSource& source);

// Writes the bytes to a temporary file beside the path and renames it over the path. On a
// failure the temporary file goes, the old file stays, and the exception is filled in.
BOOL WriteFileReplacing(LPCSTR pszPath, const CString& strData, CFileException* pError);

// The tab-separated save: 1 written, 0 failed (with the file-error box for an open failure
// and "Unable to save grid list" for a failed write).
int SaveTabSeparatedFile(const CGridTextSource& source, LPCSTR pszPath);
// The comma-separated export, asking before it replaces an existing file: 1 written, 0 not.
int ExportCommaSeparatedFile(const CGridTextSource& source, LPCSTR pszPath);

// One line per present record: market type, a space, the 6-character code, a space, the
// name, "\n". The number of lines goes into *pnLines.
CString BuildSecurityListText(const StockRecord* const* ppRecords, int nCount, int* pnLines);
