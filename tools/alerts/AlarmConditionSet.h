// The price and volume alerts: which conditions run with which thresholds, the watched
// securities with their break prices and running marks, and the hits raised so far. One set
// lives inside the alert list window; it is read from Setting\HqAlarm.Dat when built and
// written back when it goes (and when the settings sheet is confirmed).
#pragma once

#include <functional>
#include <unordered_map>

#include "core/securities/StockKey.h"
#include "platform/platform.h"

// Condition bits of AlarmConditionSet::m_nFlags.
enum AlarmConditionFlags : INT32 {
  ALARM_NEW_HIGH = 0x001,
  ALARM_NEW_LOW = 0x002,
  ALARM_HALT = 0x004,
  ALARM_RISE = 0x008,
  ALARM_VOLUME_RATIO = 0x010,
  ALARM_BIG_TRADE_MOVE = 0x020,
  ALARM_BIG_TRADE_AMOUNT = 0x040,
  ALARM_BIG_TRADE_SHARE = 0x080,
  ALARM_BID_ASK_DIFF = 0x100,
  ALARM_FALL = 0x200,
  ALARM_BID_ASK_RATIO = 0x400,
  ALARM_DEFAULT_FLAGS = 0x7FB,  // every condition but the trading halt
};

// Threshold indexes of AlarmConditionSet::m_dThresholds (and of the file).
enum AlarmThreshold {
  ALARM_T_RISE = 0,
  ALARM_T_FALL = 1,
  ALARM_T_VOLUME_RATIO = 2,
  ALARM_T_BIG_MOVE = 3,
  ALARM_T_BIG_AMOUNT = 4,  // units of 10,000
  ALARM_T_BIG_SHARE = 5,
  ALARM_T_BID_ASK_RATIO = 6,
  ALARM_T_BID_ASK_DIFF = 7,  // hands
  ALARM_THRESHOLD_COUNT = 8,
};
extern const double kAlarmDefaultThresholds[ALARM_THRESHOLD_COUNT];

// One watched security.
struct AlarmStockEntry {
  StockKey m_Key{};
  double m_dBreakUpPrice = 0.0;    // 上破价, currency units
  double m_dBreakDownPrice = 0.0;  // 下破价, currency units
  INT32 m_lHighMark = 0;           // highest latest price seen, raw price units
  INT32 m_lLowMark = 0;            // lowest latest price seen, raw price units
  INT32 m_lLastTotalVolume = 0;

  // Break prices at the reference price plus and minus `dRatio`, both marks at the raw
  // reference price.
  void InitFromPrice(const StockKey& key, double dRatio, INT32 lLastTotalVolume);
};

// One alert hit.
struct AlarmHit {
  StockKey m_Key{};
  INT32 m_nTime = 0;  // hhmm
  double m_dPrice = 0.0;
  INT32 m_nHands = 0;
  CString m_strReason;  // the texts of the conditions met, joined by "|"

  bool operator==(const AlarmHit& o) const;
};

class AlarmConditionSet {
 public:
  // Defaults, then what Setting\HqAlarm.Dat holds.
  AlarmConditionSet();
  // An empty set with the defaults, reading nothing (tests, benchmarks).
  struct NoFile {};
  explicit AlarmConditionSet(NoFile);
  // Saves to Setting\HqAlarm.Dat (silently) and frees entries and hits.
  ~AlarmConditionSet();
  AlarmConditionSet(const AlarmConditionSet&) = delete;
  AlarmConditionSet& operator=(const AlarmConditionSet&) = delete;

  static CString GetFilePath();
  // FALSE for a missing file (nothing changes) or a damaged one, which is moved aside as
  // "<path>.bad" with an error line; what was read before the damage stays.
  BOOL Load(LPCSTR pszPath);
  // Writes a new file beside the old one and renames it over; FALSE keeps the old file.
  BOOL Save(LPCSTR pszPath) const;

  int FindEntryIndex(const StockKey* pKey) const;
  AlarmStockEntry* FindEntry(const StockKey* pKey) const;
  void AddEntry(AlarmStockEntry* pEntry);  // takes ownership
  void RemoveEntry(int nIndex);
  void ClearEntries();
  // Appends the entries (still owned here) while alerting runs; the number appended.
  int CopyEntries(CPtrArray* pOut) const;
  // Takes ownership; 0 (the hit deleted) when an equal hit is already listed.
  int AddHit(AlarmHit* pHit);
  // A copy of the hit added unless an equal one is listed (nothing is allocated then).
  int AddHitCopy(const AlarmHit& hit);
  void ClearHits();

  // 1 when a condition was met (the hit filled), else 0; 0 for an unwatched security.
  // `nRecordSize` is the record's real size: fields beyond it read 0.
  int EvaluateQuote(const BYTE* pRecord, int nRecordSize, AlarmHit* pHit);
  // Every record of a quote answer (0x0201 or 0x0A03) of `nLength` bytes: 1 when a new hit
  // was added, else 0. The walk stops at a record that does not fit (an error line).
  int EvaluateAnswer(const BYTE* pAnswer, int nLength);

  // AlarmStockEntry*, in the order added; changed through the entry operations above.
  CPtrArray m_Entries;
  INT32 m_nFlags = ALARM_DEFAULT_FLAGS;
  double m_dThresholds[ALARM_THRESHOLD_COUNT];
  CPtrArray m_Hits;  // AlarmHit*, oldest first

 private:
  void ResetDefaults();
  void RebuildEntryIndex() const;
  bool IsHitListed(const AlarmHit& hit, size_t nHash) const;
  // EvaluateQuote with the market's price divisor already known.
  int EvaluateQuoteWith(const BYTE* pRecord, int nRecordSize, AlarmStockEntry* pEntry, AlarmHit* pHit, double dDivisor);
  // Entry lookup by key, kept in step with m_Entries by the operations above (and rebuilt
  // should the array's size change behind them).
  mutable std::unordered_map<UINT64, int> m_EntryIndex;
  mutable INT_PTR m_nIndexedSize = -1;
  // The listed hits by hash, so that a duplicate is found without a walk.
  std::unordered_multimap<size_t, const AlarmHit*> m_HitHashes;
};

// The process-wide alert state: 0 at program start, 1 while alerting runs, -1 after a stop.
int& AlarmState();
// The process-wide pop-up option (the last field of HqAlarm.Dat): the list shows itself on
// new hits when not 0.
int& AlarmPopupOption();
// Sets the alert state, pausing 200 ms after each store until the state stays put.
void WaitForGlobalValue(int nValue);

// Digits of a market type's price divisor: 3 without a data provider, else log10 of
// GetPriceUnitOfType.
int GetPriceDigits(WORD wMarketType);
// The security's reference price, raw or divided by the market's divisor; -1.0 when the
// security list does not hold it.
double GetReferencePrice(const StockKey* pKey, BOOL bScaled);
// Entries match keys of the same market type whose codes agree up to a zero byte.
BOOL IsSameAlarmKey(const StockKey& a, const StockKey& b);
// Digits and '.', at most one '.', '-' only first; an empty text counts.
BOOL IsNumericText(LPCSTR pszText);
// The program's folder with its trailing backslash.
CString GetModuleFolder();

// The message boxes of the alert windows: the pressed button.
int ShowAlarmMessage(CWnd* pOwner, LPCSTR pszText, LPCSTR pszCaption, UINT nType);
