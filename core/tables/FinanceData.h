// The latest finance figures of every security (share structure, balance sheet and
// profit figures), kept in memory by security key and saved in "curfinance.fin" of the
// settings folder.
//
// The file names a security by its code; the two bytes in front of the code hold the
// market type when this program wrote the record. Records whose market is not named
// (files from the servers) serve every security of that code that is not an exchange
// index, so that an index and a stock of the same code never share figures.
#pragma once

#include <cstddef>

#include "core/securities/StockKey.h"

#define FINANCE_FIELD_COUNT 39
#define FINANCE_FILE_HEADER_SIZE 8
#define FINANCE_FILE_NAME "curfinance.fin"
// The value of a field that has no value.
#define FINANCE_INVALID_VALUE (-2147483648.0)

// Field ids of the share-structure fields used by name.
enum : int {
  FINANCE_TOTAL_SHARES = 11151,     // "总股本(万)"
  FINANCE_B_SHARES = 11155,         // "B股"
  FINANCE_TRADABLE_A_SHARES = 11157,  // "流通A股"
  FINANCE_EARNINGS_PER_SHARE = 11195,
};

#pragma pack(push, 1)
// One security's figures in memory: a flag word (1 for entries loaded from the file),
// then the values at positions 1 to 39.
struct FinanceRecord {
  INT32 m_nFlag;
  float m_fValues[FINANCE_FIELD_COUNT];  // position p is m_fValues[p - 1]
};
static_assert(sizeof(FinanceRecord) == 160);

// A record of the file: 2 zero bytes, the market type (0: not named), the code
// (zero-padded), the values.
struct FinanceFileRecord {
  WORD m_wReserved;
  StockKey m_Key;
  float m_fValues[FINANCE_FIELD_COUNT];
};
static_assert(sizeof(FinanceFileRecord) == 166);
#pragma pack(pop)

// Reads one file record from `len` bytes (FALSE when short); writes one into `cap` bytes
// (the bytes written, 0 when short). The code is read up to its first zero byte.
BOOL ReadFinanceFileRecord(const BYTE* p, size_t len, FinanceFileRecord& rec);
size_t WriteFinanceFileRecord(const FinanceFileRecord& rec, BYTE* p, size_t cap);

// The path of curfinance.fin in the settings folder.
CString GetFinanceFilePath();
// With any path but curfinance.fin's own (compared without regard to case; empty means
// curfinance.fin): loads the file and answers the number of securities in the table; an
// imported file is then copied over curfinance.fin. With curfinance.fin's path: saves the
// table there (when it holds entries) and answers 0.
int LoadCurrentFinance(LPCSTR pszPath);
// Empties the table; with bFreeMap the table itself is released too. Answers 0.
int FreeFinanceData(BOOL bFreeMap);
// The number of securities in the table.
int GetFinanceCount();
// The figures of a security (see the header comment), or null.
FinanceRecord* GetFinanceData(const StockKey* pKey);
// Enters or replaces the figures of a security (the servers' answers).
void SetFinanceData(const StockKey* pKey, const FinanceRecord& record);
// The value of field id 11151-11159 or 11172-11199; FINANCE_INVALID_VALUE for others.
double GetFinanceValue(const FinanceRecord* pRecord, int nFieldId);
// Tradable shares in hands of 100: "B股" for B shares, 0 for an exchange index, else
// "流通A股"; FINANCE_INVALID_VALUE without a key.
double GetCirculatingShares(const FinanceRecord* pRecord, const StockKey* pKey);
// Earnings per share and circulating shares of a security, for the security snapshot;
// FALSE when the security has no figures.
BOOL GetSnapshotFinanceFigures(const StockKey* pKey, double* pEarningsPerShare, double* pCirculatingShares);
