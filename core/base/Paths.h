// Installation folders by path type, the run log and the one format of error lines.
#pragma once

#include "platform/base/base.h"

// Path types: each names a folder below the installation folder (GetAppDirectory).
enum PathType : UINT {
  PATH_BLOCK = 0,              // market prefix + "Block\": block files
  PATH_SAVE_DRAW = 1,          // "SaveDrawInfo\": saved line studies
  PATH_SAVE_GRID = 2,          // "SaveGridInfo\": saved grid layouts
  PATH_SAVE_PAGE = 3,          // "SavePageInfo\": saved pages
  PATH_SETTING = 4,            // "Setting\": settings files, run log
  PATH_SELF_DIR = 5,           // "SelfDir\"
  PATH_SELF_MENU = 6,          // "SelfMenu\"
  PATH_SELF_TEMP = 7,          // "SelfTemp\"
  PATH_DOWNLOAD_TEMP = 8,      // "DownloadDataTemp\"
  PATH_DEFAULT = 9,            // "Default\" (also every unknown type)
  PATH_INFO_DATA = 10,         // "InfoData\"
  PATH_INFO_DATA_CURRENT = 11, // "InfoData\" + the profile's info data folder; not created
  PATH_QQ_BASE = 12,           // "QQBasePath\"
  PATH_MEMO = 13,              // "Memo\"
  PATH_FINANCIAL = 14,         // "FinancialData\"
  PATH_HTML = 15,              // "html\"
  PATH_KEYBOARD = 16,          // "Keyboard\"
  PATH_USER_INDEX_FILE = 17,   // "UserDefineIndex\UserDefineIndex.dat": a file path
  PATH_FENSHI = 18,            // "FenshiDat\"
  PATH_INIT_DAT = 19,          // "InitDat\"
  PATH_XIADAN = 20,            // "XiaDan\"
  PATH_MODIFIED_DATA = 21,     // "修改数据\"
  PATH_BLOCK_INDEX = 22,       // "板块指数\"
  PATH_EXTERN_DLL = 23,        // "ExternDll\"
  PATH_SPLIT = 24,             // "SplitDir\"
  PATH_SPLIT_RESTORE = 25,     // "SplitRestoreDir\"
  PATH_SPLIT_SETTING = 26,     // "SplitSetting\"
  PATH_MARKET_BLOCK = 27,      // as PATH_BLOCK
  PATH_FACE = 28,              // "Face\"
};

// The folder of a path type (with its trailing backslash), created when missing; the
// market type matters only for the block folders. Type 17 gives the file path.
CString GetPathOfType(UINT nType, WORD wMarketType = 0);

// The run log: "runlog.dat" in the settings folder.
CString GetRunLogPath();
// The settings folder's "FilterMenu.cfg": the menus' and reports' switches.
CString GetFilterMenuCfgPath();
// Appends "YYYY-MM-DD hh:mm:ss<TAB>text<CR><LF>" to the run log; a log grown past
// 10,485,760 bytes is emptied first. Safe from any thread: writers are serialised and
// each line goes out in one write. A log that cannot be opened loses the line.
void WriteRunLog(CString strText);
#define RUNLOG_MAX_SIZE 0xA00000

// Module names of the error lines.
#define MODULE_QUELBO "Quelbo"              // the program's own sources
#define MODULE_CORE "DOVavir"               // core services
#define MODULE_CHARTLIB "VodiZavaRov"       // chart object library
#define MODULE_DATASTORE "DUDiduDar"        // local data store
#define MODULE_FORMULA_CALC "VerevurEride"  // batch formula calculation
#define MODULE_COMMLIB "RezuRur"            // communication library

// "模块：<module>  文件：<file> 行：<line> \r\n\t\t\t描述：<description>", GBK.
CString FormatErrorLine(LPCSTR pszModule, LPCSTR pszFile, int nLine, LPCSTR pszDescription);
// Writes an error line to the run log (it takes two physical lines there).
void WriteErrorLine(LPCSTR pszModule, LPCSTR pszFile, int nLine, LPCSTR pszDescription);
inline void WriteQuelboError(LPCSTR f, int n, LPCSTR d) { WriteErrorLine(MODULE_QUELBO, f, n, d); }
inline void WriteCoreError(LPCSTR f, int n, LPCSTR d) { WriteErrorLine(MODULE_CORE, f, n, d); }
inline void WriteChartLibError(LPCSTR f, int n, LPCSTR d) { WriteErrorLine(MODULE_CHARTLIB, f, n, d); }
inline void WriteDataStoreError(LPCSTR f, int n, LPCSTR d) { WriteErrorLine(MODULE_DATASTORE, f, n, d); }
inline void WriteFormulaCalcError(LPCSTR f, int n, LPCSTR d) { WriteErrorLine(MODULE_FORMULA_CALC, f, n, d); }
inline void WriteCommLibError(LPCSTR f, int n, LPCSTR d) { WriteErrorLine(MODULE_COMMLIB, f, n, d); }

// The program's start-up: makes sure the settings folder exists and writes the first line
// of the run, naming the program and its installation folder.
void WriteStartupRunLog(LPCSTR pszProgram);
