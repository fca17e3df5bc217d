// The configuration of the status window's index tickers: four ticker positions with six
// rotation groups of securities each, the rotation time and four show flags, kept in
// UserDefineIndex\UserDefineIndex.dat (the show flags in the program profile). One
// process-wide configuration, made by the status window and edited by the settings dialog.
#pragma once

#include "core/securities/StockRecord.h"
#include "platform/platform.h"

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

// Loads or saves the configuration in UserDefineIndex\UserDefineIndex.dat; FALSE on failure.
// A file that cannot be read changes nothing and is kept beside it as ".bad" (with an error
// line); a save replaces the file only once the new one is complete.
BOOL TickerConfigFile(IndexTickerConfig* pConfig, BOOL bLoad);
