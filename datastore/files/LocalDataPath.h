// The folders of the local data store and the rule that turns a data type, a security
// and a period into the path of its file.
#pragma once

#include "core/securities/StockKey.h"
#include "platform/base/String.h"

// Data types of the local files (the K-line types are in KLineRequest.h).
enum : WORD {
  LOCAL_DATA_ANSWERS = 0x0205,   // stored server answers: "OTHER\", the caller names the file
  LOCAL_DATA_TREND = 0x0304,
  LOCAL_DATA_TICKS = 0x0305,
  LOCAL_DATA_TREND2 = 0x0309,
  LOCAL_DATA_NOTICE = 0x0505,
  LOCAL_DATA_BSO = 0x0602,
  LOCAL_DATA_FINANCE = 0x0802,
  LOCAL_DATA_MASS = 0x0901,      // mass data: "OTHER\", the caller names the file
  LOCAL_DATA_SH_NEW = 0x0B01,
  LOCAL_DATA_SZ_NEW = 0x0B02,
  LOCAL_DATA_QL_NEW = 0x0B03,
  LOCAL_DATA_QS_NEW = 0x0B04,
  LOCAL_DATA_BASE = 0x0B05,
  LOCAL_DATA_QT_NEW = 0x0B06,
};

// Modes of GetDataFilePath.
enum {
  DATA_PATH_NORMAL = 0,
  DATA_PATH_SHORT_SZ = 1,  // Shenzhen stock files take the last 4 characters of the code
  DATA_PATH_SUBFOLDER = 2, // the sub-folder is appended (and made) below a given folder too
  // Added to a mode: a path to read from, for which no folder is made or looked at (a missing
  // folder shows as a missing file).
  DATA_PATH_READ_ONLY = 0x100,
};

// Reads the data root, the intraday folder and the info data folder from the profile
// (section "数据读取路径"), falls back to the installation's "data\" and "LOND\dat\" and
// makes the folders. Runs once per process; later calls return at once.
void InitLocalDataFolders();

// The roots, each ending in a backslash (InitLocalDataFolders runs first when needed).
CString GetDataRootPath();
CString GetIntradayDataPath();
CString GetInfoDataPath();

// The path of a local data file into `path` (also the result):
//  - pKey: the security, or null (no market folder, no file name);
//  - wDataType: the file's data type;
//  - nMode: DATA_PATH_...;
//  - strFolder: when non-empty (or without a key) it replaces data root + market folder;
//  - pPeriod: the period of a K-line request (7, 30, 90, 360 of days; 3, 6, 12, 24 of
//    5 minutes), null or any other value for the base period.
// Folders of the store are made on the way (not for DATA_PATH_READ_ONLY); a failure shows
// when the file is opened.
CString& GetDataFilePath(CString& path, const StockKey* pKey, WORD wDataType, int nMode, CString strFolder,
                         const WORD* pPeriod);
