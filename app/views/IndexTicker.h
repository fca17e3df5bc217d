// The data behind the status window's index tickers: the process-wide configuration (four
// ticker positions with six rotation groups of securities each, the rotation time and four
// show flags), its file UserDefineIndex\UserDefineIndex.dat, the rotation through the
// groups, the 20 display fields the status window draws and the formatting of a pushed
// quote into them. The securities of every slot are subscribed to the index-strip push
// (0x0A02) through CollectTickerKeys.
#pragma once

#include <vector>

#include "core/securities/StockRecord.h"
#include "platform/platform.h"

class ColorItem;

#pragma pack(push, 1)
// The quote part of a slot: the 24 bytes that follow the key of a push record (0x0A02).
struct TickerQuote {
  INT32 lLast;      // price units
  INT32 lVolume;    // not shown
  float fTurnover;  // an index's in hundreds, any other's in currency units
  SHORT nWords[6];  // W20, W22, W24, W26, W28, W30 (named by their record offsets)
};
#pragma pack(pop)
static_assert(sizeof(TickerQuote) == 24);

struct TickerSlot {
  StockRecord stock;  // market type 0: an empty slot
  TickerQuote quote{};
};

enum : int {
  TICKER_POSITIONS = 4,
  TICKER_GROUPS = 6,
  TICKER_FIELDS = 20,  // (position - 1) * 5 + kind; kinds 0 name, 1 price, 2 change, 4 turnover
};

class IndexTickerConfig {
 public:
  // All slots empty, 5000 ms, group 0, show flags 1, 0, 0, 0; then the file is loaded.
  IndexTickerConfig();

  TickerSlot& Slot(int nPosition, int nGroup) { return m_Slots[nGroup][nPosition - 1]; }
  // The rotation and, with an application object, the show flags through its profile; then
  // the 24 slot records, group by group, position by position.
  void Serialize(CArchive& ar);

  TickerSlot m_Slots[TICKER_GROUPS][TICKER_POSITIONS];
  int m_nCurrentGroup = 0;  // negative right after the settings were confirmed
  int m_nRotation = 5000;   // milliseconds between two groups; 0: no rotation
  BYTE m_bShow[TICKER_POSITIONS] = {1, 0, 0, 0};
};

// The one configuration (created by the status window), or null.
extern IndexTickerConfig* g_pIndexTickerConfig;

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
// Loads or saves the configuration in UserDefineIndex\UserDefineIndex.dat; FALSE on failure.
// A file that cannot be read changes nothing and is kept beside it as ".bad" (with an error
// line); a save replaces the file only once the new one is complete.
BOOL TickerConfigFile(IndexTickerConfig* pConfig, BOOL bLoad);
// Hands every record of an index-strip push (0x0A02) to UpdateIndexTicker.
void UpdateTickersFromPush(const BYTE* pAnswer, int nLength);
// The status window's ticker area is repainted (installed by the status window).
extern void (*g_pfnInvalidateTickers)();
