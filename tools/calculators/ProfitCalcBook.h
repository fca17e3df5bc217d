// The ledger of the floating profit and loss calculator: one row per security with its buy and
// sell trades, averages, realised profit after the per-mille tax and floating profit from the
// last quote; the capital and the remaining funds; the `.ykh` history file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/securities/StockKey.h"
#include "platform/platform.h"

class CArchive;

struct TradeEntry {
  float price;     // currency units
  int32_t quantity;  // shares
};

class TradeRow {
 public:
  virtual ~TradeRow() = default;
  // The row as the history file holds it: code bytes before the market type, quantity before
  // price in the four lists. Bad input throws the archive's exception.
  virtual void Serialize(CArchive& ar);

  StockKey m_Key{};
  CString m_strCode;
  CString m_strName;
  std::vector<TradeEntry> m_BuysAdded;
  std::vector<TradeEntry> m_BuysRemoved;
  std::vector<TradeEntry> m_SellsAdded;
  std::vector<TradeEntry> m_SellsRemoved;
  float m_fBuyAvg = 0;
  int32_t m_nBuyQty = 0;
  float m_fSellAvg = 0;
  int32_t m_nSellQty = 0;
  float m_fRealised = 0;
  float m_fFloating = 0;
  CString m_strDate;  // "%d/%d/%d" of the first buy
};

// What a trade did; the dialog turns the refusals into their messages.
enum TradeResult {
  TRADE_DONE,
  TRADE_IGNORED,       // taking back a buy of a security without a row
  TRADE_NO_ROW,        // "不存在交易数据！"
  TRADE_SHORT,         // "请正确填写交易数据，买入数量不足卖出！"
  TRADE_OVER_HELD,     // "减出数量超过持有数量!"
};

// How the table changed, for the list view.
enum RowChange { ROW_NONE, ROW_APPENDED, ROW_REPLACED, ROW_REMOVED };

class ProfitCalcBook {
 public:
  // One trade of a security (add: "加入", else "减出"; bSell: the "卖" direction).
  TradeResult Trade(const StockKey& key, LPCSTR pszCode, LPCSTR pszName, BOOL bAdd, BOOL bSell, float fPrice,
                    int nQuantity, int* pnRow = nullptr, RowChange* pChange = nullptr);
  // The realised profit of row r again (the tax rate changed).
  void Recalculate(int r);
  // The index of the first row showing that code, else -1.
  int FindRowByCode(LPCSTR pszCode) const;
  // The capital less the cost of every row's holding and its tax.
  void UpdateRemaining();
  // Takes a 0x0201 answer carrying the calculator's marker: the rows of each answered key get
  // their floating profit. Returns 1 when the answer was the calculator's, else 0. The rows
  // changed are appended to `pChanged`.
  int ApplyQuoteAnswer(const BYTE* pData, int nLength, std::vector<int>* pChanged = nullptr);
  double SumRealised() const;
  double SumFloating() const;
  // Adds a "追加>>" amount: FALSE for more than 9 characters.
  BOOL AddCapital(LPCSTR pszAmount);

  // The whole book; reading throws on bad input and changes nothing then.
  void Serialize(CArchive& ar);

  std::vector<TradeRow> m_Rows;
  double m_dTotalCapital = 0;
  double m_dRemaining = 0;
  float m_fTaxRate = 10.0f;  // per mille, buy and sell together
};

// The marker the calculator puts at byte 2 of its quote requests.
constexpr BYTE PROFIT_CALC_MARKER = 0x67;
// The 0x0201 request for the keys: 20 + 8n bytes; empty for no key.
std::vector<BYTE> BuildProfitQuoteRequest(const std::vector<StockKey>& keys);
