// The hot-block report's stored results: a header with the save date and time, and per block
// its block-index record with the values computed for it. Saved as BlockReport.dat so that
// the report shows again within the hour without the quote server.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/securities/StockRecord.h"
#include "reports/quote/ReportCellValue.h"

class CGridBlockReport;

// A block's record and its value map (the grid's, or the data's own when there is no grid).
struct BlockRowRecord : BlockStockRecord {
  CReportValueMap* values = nullptr;
};

class BlockReportData {
 public:
  enum : INT32 { kVersion = 1001 };

  INT32 version = kVersion;
  INT32 saveDate = 0;  // YYYYMMDD
  INT32 saveTime = 0;  // hhmmss
  INT32 reserved1 = 0;
  INT32 reserved2 = 0;  // never negative in a valid file
  CDWordArray extra;    // always empty
  std::map<std::string, BlockRowRecord> blocks;  // by code
  CGridBlockReport* owner = nullptr;             // not saved

  // Saved today less than an hour before (hhmm digits apart).
  BOOL IsFresh(int nToday, int nNow) const;
  BOOL IsValid(int nToday, int nNow) const;
  // The row of the record's code gets the values; a new row copies the record.
  BOOL AddBlockRow(const StockRecord* pRecord, CReportValueMap* pValues);
  void Clear();

  // Writes the file (the header dated now); FALSE when it cannot be created or written.
  BOOL SaveAs(LPCSTR path, int nToday, int nNow);
  // Reads the file; FALSE (with an error line, nothing kept) when it cannot be opened or is
  // truncated or damaged.
  BOOL OpenFrom(LPCSTR path);

 private:
  // Value maps of blocks read without a grid.
  std::map<std::string, std::unique_ptr<CReportValueMap>> m_ownMaps;
};
