/*
 * Answers every query as if the market had no texts: an empty string, FALSE or null.
 */
#include "grid/MarketInfoTextStandIns.h"

void LoadMarketInfoTexts(WORD, int) {}

void GetMarketInfoText(WORD wMarketType, LPCSTR, CString& strText) {
  LoadMarketInfoTexts(wMarketType, 1);
  strText.Empty();
}

BOOL HasMarketInfoTexts(WORD wMarketType) {
  LoadMarketInfoTexts(wMarketType, 1);
  return FALSE;
}

LPCSTR GetMarketDisplayName(LPCSTR, WORD) { return nullptr; }
