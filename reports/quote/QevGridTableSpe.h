// CQevGridTableSpe: one of the nine small ranking lists of the comprehensive ranking page
// ("[综合排名报表]"): today's top risers and fallers, the fastest risers and fallers, the highest
// and lowest order imbalance, the widest range, the highest volume ratio and the highest
// turnover of one market. One 0x0205 request asks for all nine; the page splits the answer
// and hands each list its block (DistributeRankingAnswer).
#pragma once

#include "grid/RankingRowTaker.h"
#include "grid/KPGridTable.h"

class CQevGridTableSpe;

constexpr WORD RANKING_REQUEST = 0x0205;
constexpr int RANKING_REQUEST_SIZE = 36;
constexpr int RANKING_CATEGORY_COUNT = 9;
constexpr WORD RANKING_ALL_CATEGORIES = 0x1FF;
constexpr WORD RANKING_TURNOVER_BIT = 0x100;
// The context menu of the lists and the block commands of its "加入到板块" sub-menu.
constexpr UINT ID_RANKING_MENU = 26030;
constexpr UINT ID_RANKING_BLOCK_FIRST = 26258;
constexpr int RANKING_BLOCK_LIMIT = 243;

#pragma pack(push, 1)
// One entry of a category's list in the answer.
struct RankingEntry {
  WORD marketType;
  char code[6];
  INT32 price;
  INT32 value;
};
#pragma pack(pop)
static_assert(sizeof(RankingEntry) == 16);

struct RankingCategory {
  LPCSTR title;
  UINT32 kind;
  WORD bit;
  CQevGridTableSpe* grid;  // the list that shows it, set by the page
};

// The nine categories in the order of the page's panes (row i, column j is entry i × 3 + j).
RankingCategory* GetRankingCategory(int nIndex);
// The rows per category of the last request (9 before the first).
SHORT GetRankingRowCount();

// Splits a 0x0205 answer into one block per category present (the first 40 bytes, the
// category's bit at 16, its entries from 24) and hands each to the list of its category;
// the number of lists filled. Entries past the bytes that came are not read.
int DistributeRankingAnswer(const BYTE* pData, int nLength);

class CQevGridTableSpe : public CKPGridTable, public CRankingRowTaker {
  DECLARE_DYNCREATE(CQevGridTableSpe)
 public:
  CQevGridTableSpe();
  ~CQevGridTableSpe() override;

  // Binds the list and a category to each other.
  void SetCategory(RankingCategory* pCategory);
  RankingCategory* GetCategory() const { return m_pCategory; }
  // Fills the rows from a category's block (`nLength` bytes).
  void FillFromRankingBlock(const BYTE* pBlock, int nLength, UINT32 nKind);
  // Moves the focus mark over from another list (the key: arrow down or up, or 0); TRUE
  // when it moved.
  BOOL MoveFocusMark(CWnd* pPrevious, UINT nKey) override;

  // ---- Overrides ----
  void ResetColumnIndex(LPCSTR text) override;
  BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                         CPtrArray* pRequests, CWordArray* pLengths) override;
  int OnAnswer(WPARAM, LPARAM) override { return 0; }
  int CollectRowStocks(CPtrArray& stocks) override;
  void RefreshAfterAnswer() override;
  int ApplyStyleDefault(const PageParams* pParams, int nExtra) override;
  void ContextMenu(CPoint point) override;
  // Loads the list's menu into `menu` and fills its "加入到板块" sub-menu with the system
  // blocks ahead of its own items; the popup to show, or null.
  CMenu* BuildContextMenu(CMenu& menu);
  // The menu's commands: a block choice adds the list's focused security to that system block;
  // the page menu's commands go on to the page frame.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnGridKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  int SetFrameFocusView(CWnd*) override { return 0; }
  DWORD GetGridLineStyle() override { return 0x80001; }
  BOOL HasVertScrollBar() override { return FALSE; }
  BOOL HasHorzScrollBar() override { return FALSE; }
  BOOL IsPlaceholderMode() override { return TRUE; }
  BOOL DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale, double yScale,
                BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat, CFont* pFont,
                CFont* pUnderlineFont, CGridChangeRecord* pChange) override;
  int DrawPlaceholder(CDC* pDC, int left, int top, int right, int bottom, CFont* pFont) override;
  void GetVisibleRowsRect(CGridCellRange* pRange, CRect* pRect = nullptr) override;

  // The rows per category a request asks for in this window.
  int RowsPerCategory();

 protected:
  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()

 public:
  RankingCategory* m_pCategory = nullptr;
  int m_nValueColumn = 10067;
  BOOL m_bReplacingColumns = FALSE;
  // The record the value column of the change and imbalance lists is drawn with: no flags, so
  // the value's sign is drawn, and no colour of a column of its own.
  CGridColumn m_SignedValueColumn;
};
