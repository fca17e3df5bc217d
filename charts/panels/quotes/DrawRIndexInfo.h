// The quote table of a market index in the right-hand column: last value, change, volume and
// amount, order imbalance, the bid and ask volumes, the rising, level and falling constituents
// and the day's prices in two groups of eleven labelled rows. It is filled from the index
// quote of the pushes, of the 0x0201 answer and of the index answers, and for a past day from
// the history trend answers.
#pragma once

#include "charts/panels/tables/DrawRTable.h"

struct RealTimeIndexQuote;

class CDrawRIndexInfo : public CDrawRTable {
 public:
  // The creating pane passes an empty rectangle and sets the owner view afterwards.
  explicit CDrawRIndexInfo(const RECT& rect);

  void BuildRows(CViewObject* pView);
  // Writes every cell from one index quote; a previous close of 0 or less means the
  // reference price of the table's security.
  void FillIndexValues(const RealTimeIndexQuote& quote, CDC* pDC, INT32 lPreviousClose);

  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
};
