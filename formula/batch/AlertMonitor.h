// The alert monitor: keeps evaluating the conditions of the user's alert groups over
// their securities on the alert worker and reports every security that meets them to
// the alert target frame ("Compile Data" 27).
#pragma once

#include <memory>
#include <vector>

#include "formula/batch/ConditionItem.h"
#include "formula/batch/SelectJobRecord.h"

class StockRecord;

struct AlertGroup {
  BOOL enabled = TRUE;
  SelectJobRecord job;  // the conditions; start = bars to use (0: all), end = last date
  std::vector<StockRecord*> stocks;
  int interval = 0;     // seconds between rounds (the first group's counts)
};

// The alert list and the frame the hits go to, set before StartAlertWorker.
void SetAlertList(std::vector<AlertGroup*>* list);
std::vector<AlertGroup*>* GetAlertList();
void SetAlertTarget(HWND target);
HWND GetAlertTarget();

// The alert condition sets, with each group's first and end set index. 0 when a group
// or its main list is missing.
int BuildAlertConditionSets();
void ClearAlertConditionSets();
std::vector<std::unique_ptr<ConditionSet>>& GetAlertConditionSets();
