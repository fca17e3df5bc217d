// Volume by price: a butterfly chart of the day's trades (or a past day's on a history page).
// Every trade goes to its price level and, by its price against the best bid and ask of its
// moment, to the bid side (drawn right of the centre line in the fall colour) or the ask side
// (left, in the rise colour). A bar can be selected with the mouse or the keys; its price and
// both volumes show in the header above the chart.
#pragma once

#include <vector>

#include "chartlib/objects/KPDrawObj.h"
#include "charts/panels/tables/PanelRecords.h"

struct PriceVolumeRow {
  INT32 price;
  INT32 bidVolume;  // traded at the best bid: "卖量"
  INT32 askVolume;  // traded at the best ask: "买量"
};

class CDrawRPriceVolume : public CKPDrawObj {
 public:
  // insets: left, top, right, bottom distances of the chart area from the rectangle.
  CDrawRPriceVolume(const RECT& rect, const RECT& insets);
  ~CDrawRPriceVolume() override;

  // Copies the security and takes its price unit, decimals and shares per hand.
  void SetSecurity(const StockRecord* pRecord, LPARAM = 0, LPARAM = 0);
  void ClearRows();
  // The day's tick list (0x0601), or on a history page the past day's (0x0604).
  BYTE* BuildTickListRequest(StockRecord** ppStock, BYTE cSequence, int* pLength);
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  // Adds trades: a whole day (0x0601) starts again, anything else adds to the levels.
  void OnTickList(int nCount, WORD wType, const TickEntry* pEntries, CViewObject* pView, INT32 lReference);

  void Draw(CDC* pDC, int nFlags) override;
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // Each wheel step of 120 is an up or down arrow key.
  int OnMouseWheel(UINT nFlags, short zDelta, int x, int y) override;
  int HitTest(int x, int y, CViewObject* pView, int nSelect, LPARAM lExtra) override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  using CKPDrawObj::GetHandleRect;
  // The 12 x 12 square centred on a handle.
  virtual void GetHandleRect(RECT* pOut, int nHandle);

  void SetRowHeight(int nHeight);
  void SetColumnWidth(int nWidth);
  void SetRowCount(int nCount, BOOL bFixed);
  void SetColumnCount(int nCount, BOOL bFixed);
  void LayoutGrid();

  // The outer end x of a bar and its y; (-1, -1) for a price without a place on the chart.
  CPoint GetBarPosition(INT32 lPrice, INT32 lVolume, int nSide) const;

  int GetLevelCount() const { return (int)m_Levels.size(); }
  const PriceVolumeRow& GetLevel(int i) const { return m_Levels[(size_t)i]; }
  int GetRowCount() const { return m_nRowCount; }
  int GetColumnCount() const { return m_nColumnCount; }
  const std::vector<int>& GetRowLines() const { return m_RowLines; }
  const std::vector<int>& GetColumnLines() const { return m_ColumnLines; }
  const std::vector<INT32>& GetLinePrices() const { return m_LinePrices; }
  const std::vector<int>& GetBarCentres() const { return m_BarCentres; }
  const CRect& GetGridRect() const { return m_rcGrid; }
  INT32 GetHalfPriceRange() const { return m_lHalfRange; }
  INT32 GetLargestVolume() const { return m_lLargestVolume; }
  INT32 GetReferencePrice() const { return m_lReference; }
  INT32 GetTopPrice() const { return m_lTopPrice; }
  int GetBarThickness() const { return m_nBarThickness; }
  BOOL IsSelectionOn() const { return m_bSelection; }
  int GetSelectedBar() const { return m_nSelectedBar; }
  int GetLastBar() const { return m_nLastBar; }

 private:
  // The index of the level of a price in the high-to-low order, or where it belongs.
  int FindPriceRow(INT32 lPrice, BOOL* pFound) const;
  void DeflateGrid();
  void MakeGridCountsEven();
  void KeepMinimumSize();
  void DrawGrid(CDC* pDC);
  void DrawBars(CDC* pDC);
  void DrawSelection(CDC* pDC);
  void DrawHeader(CDC* pDC);
  CString PriceText(INT32 lPrice) const;
  void Redraw(CViewObject* pView);

  INT32 m_lTopPrice = 0;
  INT32 m_lBottomPrice = 0;
  INT32 m_lLargestVolume = 0;
  INT32 m_lReference = 0;
  INT32 m_lHalfRange = (INT32)0x8FFFFFFF;
  int m_nRowHeight = 18;
  int m_nRowCount = 0;
  int m_nColumnWidth = 36;
  int m_nColumnCount = 0;
  int m_nBarThickness = 1;
  BOOL m_bRowCountFixed = FALSE;
  BOOL m_bColumnCountFixed = FALSE;
  CRect m_rcGrid;
  CRect m_rcInsets;
  std::vector<int> m_RowLines;     // rows + 1 y, from the bottom up
  std::vector<int> m_ColumnLines;  // columns + 1 x
  int m_nLineWidth = 1;
  int m_nDivisor = 1000;
  int m_nDecimals = 2;
  UINT32 m_dwLastVolume = 0;
  int m_nSharesPerHand = 100;
  double m_dVolumePerColumn = 0;
  double m_dPricePerRow = 0;
  std::vector<PriceVolumeRow> m_Levels;  // highest price first
  std::vector<INT32> m_LevelPrices, m_LevelBids, m_LevelAsks;
  std::vector<int> m_BarCentres;
  std::vector<INT32> m_BarPrices;
  std::vector<INT32> m_LinePrices;
  int m_nLastBar = 0;
  BOOL m_bSelection = FALSE;
  int m_nSelectedBar = 0;
};
