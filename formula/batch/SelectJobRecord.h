// The request of a batch calculation: which job, over which ranges and dates, with which
// conditions and output formulas. Owned by the requesting frame and read by the job
// while it runs; the pointers are the machine's own width, the field order is kept.
#pragma once

#include <vector>

#include "platform/platform.h"

class SelectParamItem;

// Flags of a job request, tested by StartCalcJob in the order of the first four.
enum : WORD {
  JobIntelligent = 0x8000,
  JobBlockReport = 0x2000,
  JobIndicatorTable = 0x4000,
  JobTechSort = 0x0400,
  JobSingleCondition = 0x0100,
  JobConditionGroups = 0x0200,
  JobEveryBar = 0x1000,       // condition evaluators test every bar, not only the last
  JobReadFlag = 0x0020,       // passed to the K-line reader
  JobRegisterStocks = 0x0040, // a single-set selection registers each selected security
  JobLastBarFrom = 0x0080,    // the technical sort's last bar: first record on or after the end
};

struct SelectJobRecord {
  WORD flags = 0;
  void* ranges = nullptr;             // the chosen ranges, expanded by the frame
  int reserved = 0;
  SelectParamItem* condition = nullptr;  // the single condition
  void* mainList = nullptr;           // CSelectResult, or the block list of a block report
  int endDate = 0;                    // YYYYMMDD
  void* blockDescriptions = nullptr;  // the block report's descriptions
  int startDate = 0;                  // YYYYMMDD; 0 = no lower limit
  void* output = nullptr;             // JobOutput

  void Clear() { *this = SelectJobRecord(); }
};

// The output description of a job: the output formula references (FormulaRef) and, for
// the technical sort, the formulas to compute (SelectParamItem).
class FormulaRef;
struct JobOutput {
  std::vector<FormulaRef*>* references = nullptr;
  std::vector<SelectParamItem*>* formulas = nullptr;
};
