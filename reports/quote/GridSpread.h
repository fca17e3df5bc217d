// CGridSpread: the price-level table of one security ("[F2分价报表]"): for every price it
// traded at today the volume, its share of the day and how much of it was bought at the ask
// (outer) or sold at the bid (inner), the last two drawn as bars that meet at the boundary
// of their columns. Built from the day's ticks (0x0601), kept up from quote pushes (0x0A01)
// or, for Hong Kong, from tick pushes (0x0A06).
#pragma once

#include <map>

#include "reports/detail/GridTrendDetail.h"

struct PriceLevel {
  INT32 price;
  INT32 volume;  // shares
  INT32 inner;   // traded at or near the bid
  INT32 outer;   // traded at or near the ask
};

class CGridSpread : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridSpread)
 public:
  CGridSpread();
  explicit CGridSpread(CWnd* pOwner);
  ~CGridSpread() override;

  // ---- New virtual operations ----
  virtual void AddQuoteEntry(const BYTE* pEntry, int nSize);
  virtual void PaintGrid(CDC* pDC, int dx, int nPane);

  // ---- Overrides ----
  CString GetGridTitle() override { return CString(); }
  void DrawGrid(CDC* pDC, int dx, int nPane) override { PaintGrid(pDC, dx, nPane); }
  BOOL DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale, double yScale,
                BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat, CFont* pFont,
                CFont* pUnderlineFont, CGridChangeRecord* pChange) override;
  BOOL CanResizeColumn(int nRow, int nCol) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                         CPtrArray* pRequests, CWordArray* pLengths) override;
  int OnAnswer(WPARAM wParam, LPARAM lParam) override;
  void ResetColumnIndex(LPCSTR text) override;
  int SetCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM colours) override;
  int FillItemRow(int nRow, int nItemRow, CPageFrame* pFrame, int nPriceUnit, short nDecimals,
                  int nReference) override;
  void ReloadAllRows(CGridRowPage* pPage) override;
  void SortItems(int nColumnId) override;
  virtual int OnCreateSpread(LPCREATESTRUCT lpCreateStruct);

  // ---- Levels ----
  void AddTicks(const TickRecord* pTicks, int nCount);
  // Deletes every level and forgets the last quote and tick.
  void ClearLevels();
  int GetLevelCount() const { return int(m_levels.GetSize()); }
  const PriceLevel* GetLevel(int i) const {
    return i >= 0 && i < m_levels.GetSize() ? static_cast<const PriceLevel*>(m_levels[i]) : nullptr;
  }
  // Gives the bar columns the width the other columns leave.
  void SplitBarColumns();
  // The bar range over all levels in hands: FALSE when there is nothing to draw.
  BOOL GetBarScale(double& dMin, double& dMax);
  double GetLevelValue(const PriceLevel* pLevel, int nColumnId) const;

 protected:
  // The level of a price, made (volume 0) when new: `bNew` tells which.
  PriceLevel* LevelOfPrice(INT32 nPrice, bool& bNew);
  // Places a new level in the order the levels are shown.
  void InsertLevel(PriceLevel* pLevel);
  // Makes a new level findable by its price (InsertLevel does this too).
  void RememberLevel(PriceLevel* pLevel);
  BOOL IsIndexStock() const;
  void DrawBarColumn(CDC* pDC, int nRow, int nColumnId, const CRect& rect);
  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct) { return OnCreateSpread(lpCreateStruct); }
  DECLARE_MESSAGE_MAP()

 public:
  CPtrArray m_levels;  // PriceLevel*, owned, in display order
  INT32 m_lastCumVolume = 0;
  INT32 m_totalVolume = 0;
  BYTE m_lastQuote[112] = {};
  TickRecord m_lastTick{};
  // The levels by price, whatever order they are shown in.
  std::map<INT32, PriceLevel*> m_byPrice;
  // The levels of prices met lately, by a hash of the price: a day's ticks come back to the
  // same few prices, and the map's search is the costliest step of taking a tick.
  struct PriceSlot {
    INT32 price;
    PriceLevel* pLevel;  // null: the slot is empty
  };
  static constexpr int kPriceSlots = 256;
  PriceSlot m_priceSlots[kPriceSlots] = {};
  // The volume of all levels while a page is filled (each row shows its share of it).
  INT64 m_nPageVolumeSum = 0;
  // The column the shown order follows (-1: price, highest first) and its direction.
  int m_nOrderColumn = -1;
  BOOL m_bOrderAscending = FALSE;
};
