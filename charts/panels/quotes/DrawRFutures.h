// The futures tables of the right-hand column: the quote table with its order book (plain,
// three- and five-level depth markets and the gold deferred market 0x5900) and the position
// table of volumes and open interest. Both read the 96-byte futures quote by field offset
// (Qn: the 32-bit field at byte n; the header fields Hn: at byte n of the 24 bytes after the
// key of a quote entry's code head).
#pragma once

#include "charts/panels/tables/DrawRTable.h"

// One 96-byte futures quote and the 24 header bytes after its key, as copies: the packets are
// the library's and stay as they came.
struct FuturesQuoteView {
  BYTE quote[96] = {};
  BYTE header[24] = {};
  INT32 Q(int nOffset) const;
  INT32 H(int nOffset) const;
  void SetQ(int nOffset, INT32 v);
  WORD HandSize() const;  // the 16-bit Q68
};

// The 88-byte depth record of the 0x0209 answer and the 0x0A0A push: the key, then bid levels
// 2-5 at 8, 16, 24, 32 and ask levels 2-5 at 48, 56, 64, 72 (price, then volume).
constexpr int FUTURES_DEPTH_RECORD = 88;
enum : WORD {
  FUTURES_DEPTH_ANSWER = 0x0209,
  FUTURES_DEPTH_PUSH = 0x0A0A,
};

class CDrawRFuturesInfo : public CDrawRTable {
 public:
  // The value rows by meaning; -1 where the arrangement has none.
  enum Field {
    F_CHANGE, F_LAST, F_LOW, F_HIGH, F_ASK, F_BID, F_RATE, F_OPEN, F_PREV_SETTLE, F_AVERAGE, F_ASK_VOLUME,
    F_BID_VOLUME, F_TOTAL, F_CURRENT, F_UP_LIMIT, F_OUTER, F_IMBALANCE, F_DIFFERENCE, F_DOWN_LIMIT, F_INNER,
    F_ASK1, F_ASK2, F_ASK3, F_ASK4, F_ASK5, F_BID1, F_BID2, F_BID3, F_BID4, F_BID5, F_COUNT
  };
  // The arrangements.
  enum { LAYOUT_PLAIN, LAYOUT_FIVE, LAYOUT_THREE, LAYOUT_GOLD };

  // The creating pane passes an empty rectangle and sets the owner view afterwards.
  explicit CDrawRFuturesInfo(const RECT& rect);

  // The rows of the security's arrangement; answers the table's set-up result.
  int InitLayout(CViewObject* pView, const StockRecord* pStock);
  // The 0x0201 request; a depth market also asks for its book (0x0209).
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  // Only the book request (0x0209) of a depth market; 0 for the others.
  int AppendDepthRequest(BYTE cSequence, CPtrArray* pPackets, CWordArray* pLengths);
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;

  // Writes the values of a quote (the quote handed is not changed).
  void FillQuote(const BYTE* pQuote, const BYTE* pHeader, CDC* pDC);
  // Book levels 2-5 of a depth record.
  void FillDepth(const BYTE* pRecord, CDC* pDC);

  static int LayoutOfType(WORD wType);
  int GetLayout() const { return m_nLayout; }
  int RowOf(Field f) const { return m_nRowOf[f]; }
  const BYTE* GetLastQuote() const { return m_lastQuote; }

 private:
  // bTrend: the values of an intraday or history answer, whose fields past Q40 mean other
  // things than a live quote's.
  void WriteValues(const FuturesQuoteView& q, CDC* pDC, BOOL bTrend);
  void SetField(Field f, const CString& text, CDC* pDC);
  void SetBeside(Field f, const CString& text, CDC* pDC);

  INT32 m_quoteHeader[6] = {};
  BYTE m_lastQuote[112] = {};
  int m_nLayout = LAYOUT_PLAIN;
  int m_nRowOf[F_COUNT];
};

class CDrawRFuturesPosition : public CDrawRTable {
 public:
  explicit CDrawRFuturesPosition(const RECT& rect);

  int InitLayout(CViewObject* pView);
  void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void FillValues(const BYTE* pQuote, const BYTE* pHeader, CDC* pDC);

  INT32 GetLastOpenInterest() const { return m_lLastOpenInterest; }

 private:
  INT32 m_lLastOpenInterest = 0;
};

// A quote-table answer that carries a futures quote for a table: the quote (96 bytes) and
// the 24 header bytes, or FALSE. 0x0A01 pushes by the key's entry, 0x0201 when its first
// quote is a futures one, 0x0301 and 0x0305 at their fixed offsets; bTrend tells the last two.
BOOL FindFuturesQuote(CKPBase& table, const StockRecord& stock, const BYTE* p, int nLength, const BYTE** ppQuote,
                      const BYTE** ppHeader, BOOL* pTrend);
