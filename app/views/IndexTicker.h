// The data behind the status window's index tickers, over their configuration
// (core/settings/IndexTickerConfig.h): the rotation through the groups, the 20 display
// fields the status window draws and the formatting of a pushed quote into them. The
// securities of every slot are subscribed to the index-strip push (0x0A02) through
// CollectTickerKeys.
#pragma once

#include <vector>

#include "core/securities/StockRecord.h"
#include "core/settings/IndexTickerConfig.h"
#include "platform/platform.h"

class ColorItem;

struct TickerField {
  StockRecord stock;       // the security of a name field
  CString strText;         // first character a marker ('+', '-', '=' or a blank), not drawn
  BYTE bArrow = 0;         // change fields: a rise or fall arrow before the text
  ColorItem* pColour = nullptr;  // name and turnover fields: the public text colour
};

// The 20 fields, created empty on first use; FreeTickerFields deletes them.
std::vector<TickerField*>& GetTickerFields();
void FreeTickerFields();
// Creates the fields when there are none and sets the texts of the group's securities.
void ResetTickerFields(int nGroup);
// Stores a pushed quote in every slot that holds the security and refreshes the fields of the
// positions whose current group's slot holds it; with a null quote the stored one is shown.
void UpdateIndexTicker(const StockKey* pKey, const TickerQuote* pQuote);
// Every configured security, group 0 to 5, position 1 to 4; an empty first slot first gets
// the default indices (kinds 18, 27, 16, 27) in group 0. Without a configuration: those
// defaults alone.
int CollectTickerKeys(std::vector<StockKey>& keys);
// (position - 1) * 5 of the first slot that holds the key (and the slot), or -1.
int FindTickerSlot(const StockKey* pKey, TickerSlot** ppSlot = nullptr);
// A group outside 0-5 steps to the next one; then the positions show the current group.
void RotateTickerGroup(int nGroup);
// The subscriptions of the tickers with the active page's requests, sent together.
void RequestTickerData();
// Hands every record of an index-strip push (0x0A02) to UpdateIndexTicker.
void UpdateTickersFromPush(const BYTE* pAnswer, int nLength);
// The status window's ticker area is repainted (installed by the status window).
extern void (*g_pfnInvalidateTickers)();
