// One formula calculated for one security on the caller's thread: the page frame's answer
// to a window that needs a formula's value now, not through the job worker.
#pragma once

#include "core/securities/StockKey.h"

class SelectParamItem;

struct DirectCalcRequest {
  const SelectParamItem* formula = nullptr;  // name, type and period
  StockKey key{};
  int barCount = 0;    // answer: the records the formula ran over
  double value = 0.0;  // answer: the formula's first output line at the last bar (0 when missing)
};

// 1 when calculated; 0 when the formula is unknown, does not compile or the security has no
// bars in the period; -1 without a request or formula. A job may be running: the reader and
// the data source are this call's own, not the workers'.
int RunDirectCalculation(DirectCalcRequest* request);
