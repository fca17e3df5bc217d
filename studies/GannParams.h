// The parameter records that the Gann square and Gann hexagon tools exchange with their
// parameter dialogs through the view's parameter-dialog operation (codes 112 and 113): the
// tool fills a record, the dialog edits it in place and answers whether the user confirmed.
#pragma once

#include "platform/platform.h"

// The parameter-dialog codes of the two tools, also the tool codes of the Gann page.
constexpr int GANN_PARAMS_SQUARE = 112;
constexpr int GANN_PARAMS_HEXAGON = 113;

#pragma pack(push, 1)
struct GannSquareParams {
  double startPrice;
  double step;         // the price step from one cell to the next
  INT32 gridSize;      // cells per side, odd, 7 to 25
  INT32 arrangement;   // 0 counter-clockwise spiral from the centre, 1 column by column
  INT32 direction;     // 0 prices rise from the start ("阻力位"), 1 they fall ("支撑位")
  INT32 showNumbers;   // the cells show their numbers instead of their prices (all squares)
};
static_assert(sizeof(GannSquareParams) == 32);

struct GannHexagonParams {
  double startPrice;
  double coefficient;  // price-to-number factor
  INT32 startDate;     // YYYYMMDD, the date whose angle the direction lines start from
};
static_assert(sizeof(GannHexagonParams) == 20);
#pragma pack(pop)
