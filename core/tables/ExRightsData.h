// The ex-rights events of every security (bonus shares, rights issues, cash dividends),
// kept in memory by security key and saved in "default.PWR" of the settings folder, and
// the forward and backward price adjustment of K-line records by them.
//
// The file names a security by its code; the two bytes in front of the code of a group
// hold the market type when this program wrote it. Groups whose market is not named
// (files from the servers) serve every security of that code that is not an exchange
// index (see core/securities/StockKeyTable.h).
#pragma once

#include <cstddef>
#include <vector>

#include "core/securities/StockKey.h"

struct KLineRecord;
class CKLineMarkList;

#define EXRIGHT_FILE_NAME "default.PWR"
#define EXRIGHT_FILE_HEADER_SIZE 12
#define EXRIGHT_GROUP_HEAD_SIZE 16
#define EXRIGHT_LIST_END (-1)

// Adjustment modes.
#define EXRIGHT_FORWARD 0x20000
#define EXRIGHT_BACKWARD 0x40000

#pragma pack(push, 1)
// One event in memory.
struct ExRightEntry {
  BYTE m_bValid;          // 1: used by the adjustment
  INT32 m_nDate;          // YYYYMMDD
  float m_fFactor;        // F = 1 + bonus ratio + rights ratio (1 when that sum is 0)
  float m_fCash;          // C = rights price x rights ratio - dividend
  float m_fBonusRatio;    // shares given per share held
  float m_fRightsRatio;   // shares offered per share held
  float m_fRightsPrice;
  float m_fDividend;      // cash per share
};
static_assert(sizeof(ExRightEntry) == 29);

// A group head of the file: market type (0: not named), code (zero-padded), 8 zero
// bytes; then 20-byte records and an i32 -1.
struct ExRightGroupHead {
  StockKey m_Key;
  BYTE m_Reserved[8];
};
static_assert(sizeof(ExRightGroupHead) == EXRIGHT_GROUP_HEAD_SIZE);

struct ExRightRecord {
  INT32 m_nTime;  // local midnight of the date, seconds since 1970
  float m_fBonusRatio;
  float m_fRightsRatio;
  float m_fRightsPrice;
  float m_fDividend;
};
static_assert(sizeof(ExRightRecord) == 20);
#pragma pack(pop)

BOOL ReadExRightGroupHead(const BYTE* p, size_t len, ExRightGroupHead& head);
size_t WriteExRightGroupHead(const ExRightGroupHead& head, BYTE* p, size_t cap);
BOOL ReadExRightRecord(const BYTE* p, size_t len, ExRightRecord& rec);
size_t WriteExRightRecord(const ExRightRecord& rec, BYTE* p, size_t cap);

// The events of one security, in file order; the entries belong to the table.
using ExRightList = std::vector<ExRightEntry*>;

// An entry from a file record: valid, the local date, F and C in single precision.
ExRightEntry MakeExRightEntry(const ExRightRecord& rec);
// The same from a date (YYYYMMDD) and the four values in record order (bonus ratio, rights
// ratio, rights price, dividend), as other carriers of the events give them.
ExRightEntry MakeExRightEntry(INT32 nDate, const float values[4]);

CString GetExRightFilePath();
// With any path but default.PWR's own (compared without regard to case; empty means
// default.PWR): loads the file and answers the number of securities in the table; an
// imported file is then copied over default.PWR. With default.PWR's path: saves the
// table there (when it holds securities) and answers 0.
int LoadExRightData(LPCSTR pszPath);
// Deletes every entry and list; with bFreeMap the table itself is released too.
void FreeExRightData(BOOL bFreeMap);
int GetExRightCount();
// The security's list; an empty one is entered when it has none. Null without a key or
// a table.
ExRightList* FindExRightList(const StockKey* pKey);
// Empties the array and appends the security's entries (entering an empty list when it
// has none); answers the array's size (0 without a key or a table).
int CopyExRightData(const StockKey* pKey, ExRightList& entries);
// Adjusts every record by the security's events (mode 1 means forward, else the mode as
// given) with the price unit of its market type; the count, or -1 when the records, the
// key or the mode are missing or the security has no list.
int ApplyExRightsToRecords(KLineRecord* pRecords, int nCount, const StockKey* pKey, int nMode);
// Adjusts (EXRIGHT_FORWARD, EXRIGHT_BACKWARD) or only marks one record; the marks, when
// given, make the record's chain and put the entry of the record's date into slot 1.
BOOL AdjustKLineForExRights(KLineRecord* pRecord, const ExRightList* pList, int nMode, int nPriceUnit,
                            CKLineMarkList* pMarks);

// The same as AdjustKLineForExRights on each record in turn, to the last unit and mark, in one
// walk when the records are in date order (minute records by their day).
BOOL AdjustKLinesForExRights(KLineRecord* pRecords, int nCount, const ExRightList* pList, int nMode, int nPriceUnit,
                             CKLineMarkList* pMarks);

// What ApplyExRightsToView needs of a page view.
class CExRightsView {
 public:
  virtual ~CExRightsView() = default;
  // Hands an update (kind, the copied entries) to the view's current chart page.
  virtual void PassUpdateToPage(UINT nKind, ExRightList* pEntries) = 0;
  virtual void RedrawObject(int nHow) = 0;
};
// Switches a security's events on (1) or off (0) for every later adjustment and tells
// the view: 0 done, -1 no key, -2 no events, 3 no view.
int ApplyExRightsToView(CExRightsView* pView, const StockKey* pKey, BYTE bValid);
