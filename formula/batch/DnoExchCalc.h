// The trading-system test of one security, run on the caller's thread: the entry, exit
// and third lines of a trading-system formula over the bars of a date range.
#pragma once

#include "platform/platform.h"

class CExpression;
class CExpressionMap;
struct KLineRecord;
struct SeriesValue;
struct StockKey;

// One output slot: a buffer with the number of elements it holds, and the count copied.
struct SystemTestSlot {
  SeriesValue* values = nullptr;
  int capacity = 0;
  int count = 0;
};

struct SystemTestOutput {
  SystemTestSlot slots[3];  // entry, exit, third line
};

struct SystemTestParams {
  const StockKey* stock = nullptr;
  CExpression* formula = nullptr;  // compiled
  CString entryLine;
  CString exitLine;
  CString thirdLine;
  int endDate = 0;    // YYYYMMDD
  int startDate = 0;  // YYYYMMDD
  int spare1 = 0;
  int spare2 = 0;
  double volumeUnit = 1.0;
  int period = 6;
  const KLineRecord* firstRecord = nullptr;  // out
  SystemTestOutput* output = nullptr;
  int readFlag = 0;
};

// 0 copied, 1 an output slot too small or an error, 100 no K-lines in the range, 101 no
// params or an unknown period, 103 no entry line.
int DnoExchCalc(SystemTestParams* params);
// Copies n numbers into the slot; 0 when the slot or the source cannot take n elements.
int CopyLineValues(SystemTestOutput* output, const SeriesValue* values, int n, int slot);

// A test of one security that the formula component asks of the page frame ("Compile Data"
// 29876): the trading system by its name and type among the program's formulas, and the
// params of DnoExchCalc (their formula is the one found).
struct SystemTestRequest {
  CString formulaName;
  int formulaType = 4;
  SystemTestParams params;
};
// DnoExchCalc with a compiled copy of the named formula of the map; 102 when the map has no
// such formula or it does not compile.
int RunSystemTestRequest(SystemTestRequest* request, CExpressionMap* formulas);
