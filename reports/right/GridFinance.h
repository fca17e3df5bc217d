// CGridFinance: the two-column lists ("字段" / "数据") of two right-hand panels: the finance
// figures of the page's security from the local finance data ("[个股-右小图财]"), and its
// related values ("[个股-右小图值]"): limit prices, P/E, turnover, amounts per trade and per
// minute, averages and highs and lows, from the servers' 0x0207 and 0x0606 answers and kept
// up to date by the security's pushes.
#pragma once

#include <memory>

#include "reports/right/DefRightBase.h"

struct SeriesValue;

constexpr WORD RELATED_LIMITS_REQUEST = 0x0207;
constexpr WORD RELATED_VALUES_REQUEST = 0x0606;
constexpr int RELATED_REQUEST_SIZE = 28;

#pragma pack(push, 1)
// The 0x0606 answer, header included.
struct RelatedValuesRecord {
  BYTE head[16];       // the first 16 bytes of the request header
  INT32 minutes;       // traded so far; 0 or less: not given
  UINT32 volume;       // of the day, shares
  float amount;
  INT32 price;         // last, price units
  INT32 trades;
  INT32 average[3];    // 10, 20 and 50 days
  INT32 monthHigh, monthLow;
  INT32 yearHigh, yearLow;
  BYTE unused[4];
};
#pragma pack(pop)
static_assert(sizeof(RelatedValuesRecord) == 68);

// True exactly when the value's number is greater than the threshold: false when equal or
// smaller and when either is not a number. Only the number is read.
bool IsValueAbove(const SeriesValue& value, double threshold);

class CGridFinance : public CGridRightBase {
  DECLARE_DYNCREATE(CGridFinance)
 public:
  CGridFinance();
  ~CGridFinance() override;

  BOOL IsPlaceholderMode() override { return TRUE; }
  void OnChar(UINT, UINT, UINT) override {}
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override { OnGridKey(nChar, nRepCnt, nFlags); }
  CString GetGridTitle() override { return "\xB2\xC6\xCE\xF1\xB1\xA8\xB1\xED"; }
  BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                         CPtrArray* pRequests, CWordArray* pLengths) override;
  void FillRowsFromPacket(const RequestHeader* pHeader, const BYTE* pFirst, int nCount,
                          const CommNotify* pNotify) override;
  void OnPushData(const RequestHeader* pHeader, const BYTE* pFirst, int nCount, const CommNotify* pNotify) override;
  void ResetColumnIndex(LPCSTR text) override;

  void FillRelatedValues(RelatedValuesRecord* pRecord);
  // The 0x0207 record: limit-up and limit-down prices (floats in price units) at +8 and +12.
  void FillLimitPrices(const BYTE* pRecord);
  // Name and value of a row (the row appended when missing).
  void SetRow(int nRow, LPCSTR name, LPCSTR value);

  const RelatedValuesRecord* GetValues() const { return m_pValues.get(); }

 protected:
  StockRecord* ValueStock();
  BOOL IsRelatedValuesPanel();
  RelatedValuesRecord& Values();

  std::unique_ptr<RelatedValuesRecord> m_pValues;  // the last 0x0606 answer, kept up to date
  BOOL m_bReplacing = FALSE;
};
