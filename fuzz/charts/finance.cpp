// Finance file: the input is curfinance.fin, loaded into the table, saved and loaded again.
#include <cstdint>

#include "core/tables/FinanceData.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(finance)(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Setting/curfinance.fin", data, size);
  FreeFinanceData(TRUE);
  LoadCurrentFinance("");
  FinanceFileRecord record;
  if (ReadFinanceFileRecord(data, size, record)) {
    StockKey key = record.m_Key;
    if (const FinanceRecord* figures = GetFinanceData(&key)) {
      for (int id : {11151, 11159, 11172, 11199}) GetFinanceValue(figures, id);
      GetCirculatingShares(figures, &key);
    }
  }
  LoadCurrentFinance(GetFinanceFilePath());  // saves the table
  FreeFinanceData(TRUE);
  LoadCurrentFinance("");
  FreeFinanceData(TRUE);
  return 0;
}
