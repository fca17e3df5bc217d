// The contract kinds of the futures calculator with their margins and fees, and the two
// percentages of its price targets, kept in Setting/FuturesCalc.ini.
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"

struct FuturesContract {
  CString name;
  float marginPct = 0;   // percent of the amount
  float fee = 0;         // per mille of the amount, or currency units per lot (feeType 1)
  float t0Fee = 0;       // same-day fee: kept, not used
  float tonsPerLot = 0;
  BYTE feeType = 0;
  BYTE t0FeeType = 0;
};

class FuturesFeeTable {
 public:
  // The settings folder's FuturesCalc.ini, read at once.
  FuturesFeeTable();
  // Another file (tests), read at once.
  explicit FuturesFeeTable(LPCSTR pszPath);

  void Read();
  // Writes every contract and the system values; keys of contracts deleted since reading go.
  void Write();

  FuturesContract* GetAt(int nIndex) const;
  int GetCount() const { return int(m_Contracts.size()); }
  int FindByName(LPCSTR pszName) const;
  // Appends an empty contract of that name; its index.
  int Add(LPCSTR pszName);
  BOOL RemoveAt(int nIndex);

  CString m_strPath;
  std::vector<std::unique_ptr<FuturesContract>> m_Contracts;
  float m_fMinProfitPct = 0;
  float m_fLossPct = 0;
  int m_nDirection = 0;  // 0 long, 1 short
  int m_nMarket = 0;     // the contract the calculator selects first
  int m_nT0 = 0;

 private:
  std::vector<CString> m_Deleted;
};

// One round trip in a contract, single precision throughout.
struct FuturesResult {
  float openMargin = 0, closeMargin = 0, fee = 0, openAmount = 0, closeAmount = 0;
  float netProfit = 0, netProfitPct = 0, breakEvenPrice = 0, minProfitPrice = 0, maxLossPrice = 0;
};

// FALSE (the result untouched) without a contract or without lots and tons to share the fee.
BOOL CalculateFutures(const FuturesContract* pContract, const FuturesFeeTable& table, float fOpen, float fClose,
                      float fLots, FuturesResult& result);

// "%.3f" (or "%.2f") of the value without trailing zeros and point: 5.000 shows as 5.
CString TrimmedNumber(LPCSTR pszFormat, float fValue);
