/*
 * Calculates one formula for one security in a single pass: it reads the bars of the formula's
 * period, loads them as series, prepares the formula's lines and takes the value at the last bar.
 */
#include "formula/batch/DirectCalc.h"

#include <memory>

#include "datastore/local/LocalDataReader.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/ConditionItem.h"
#include "formula/batch/SelectResult.h"
#include "formula/values/KPDataSource.h"

int RunDirectCalculation(DirectCalcRequest* request) {
  if (!request || !request->formula) return -1;
  // The answers are cleared before anything can fail, so a return of 0 leaves no values from an
  // earlier use.
  request->barCount = 0;
  request->value = 0.0;
  // The item only reads the formula description; its copy is the item's own.
  auto* param = const_cast<SelectParamItem*>(request->formula);
  ConditionItem item(param);
  if (!item.SetPeriod(param->period)) return 0;
  CLocalDataReader reader;
  CKPDataSource source;
  source.options = 0;
  KLineBuffer* lines = ReadItemKLines(&reader, &item, request->key, 0);
  const int count = lines ? lines->m_nCount : 0;
  if (count <= 0) return 0;
  LoadItemSeries(&source, &item, request->key, lines->m_pData, count);
  if (PrepareConditionFormulas(&item, param, &source, 0, count) < 0) return 0;
  request->barCount = count;
  request->value = LastLineValue(&item);
  return 1;
}
