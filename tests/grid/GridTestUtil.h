// The grid tests' fixture: the application object whose profile the grid reads, the public
// display data loaded once, a visible parent window that records what the grid tells it and
// may lend its scroll bars, and a test grid whose columns carry column records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "grid/KPGridCtrl.h"
#include "platform/backend/headless/HeadlessBackend.h"

// A parent that records commands and notifications, and lends scroll bars when asked to.
class CGridTestParent : public CWnd, public CGridScrollHost {
 public:
  BOOL Make(int w = 600, int h = 400);
  CScrollBar* GetScrollBar(int nBar, CKPGridCtrl*) override { return m_bLendBars ? &m_bars[nBar] : nullptr; }
  void LendBars();

  BOOL m_bLendBars = FALSE;
  CScrollBar m_bars[2];
  std::vector<std::pair<UINT, LPARAM>> m_commands;  // WM_COMMAND (wParam, lParam)
  std::vector<int> m_notifyCodes;                    // WM_NOTIFY codes
  std::vector<std::pair<WPARAM, LPARAM>> m_drops;    // WM_USER + 101

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A grid whose row 0 cells carry column records (id, title, flags and alignment words), and
// that counts what it draws.
class CTestGrid : public CKPGridCtrl {
 public:
  CTestGrid(int rows, int cols, int fixedRows, int fixedCols) : CKPGridCtrl(rows, cols, fixedRows, fixedCols) {
    m_bAutoDelete = 0;
  }
  ~CTestGrid() override;
  // Gives column c a record with an id and a title; flags and alignment words owned by it.
  CGridColumn* AddColumnRecord(int c, WORD id, LPCSTR title, DWORD flags = 0x20075, DWORD alignment = 0x26);
  CGridColumn* FindColumnById(int nId, int* pIndex) override;
  BOOL DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale, double yScale,
                BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat, CFont* pFont,
                CFont* pUnderlineFont, CGridChangeRecord* pChange) override;
  BOOL DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn,
                     DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont) override;
  void OnPageTurned(WPARAM a, LPARAM b) override { ++m_pageTurns; CKPGridCtrl::OnPageTurned(a, b); }
  void ReloadAllRows(CGridRowPage* pPage) override;
  StockRecord* GetFocusStock() override { return m_pFocusStock; }

  struct Drawn {
    int row, col;
    CRect rect;
    bool fixed;
  };
  std::vector<Drawn> m_drawn;
  std::vector<std::unique_ptr<CGridColumn>> m_records;
  int m_pageTurns = 0;
  int m_reloads = 0;
  CGridRowPage m_lastPage{};
  StockRecord* m_pFocusStock = nullptr;
};

class GridTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A live grid window over the parent's client area (or the given rectangle).
  template <class T = CTestGrid>
  T* MakeGrid(int rows, int cols, int fixedRows, int fixedCols, CRect rc = CRect(0, 0, 600, 400)) {
    auto* p = new T(rows, cols, fixedRows, fixedCols);
    m_grids.emplace_back(p);
    EXPECT_NE(p->Create(rc, &m_parent, 0), 0);
    PumpUntilIdle();
    return p;
  }
  COLORREF Colour(short id);
  // The pixels of the grid's last paint (its window image).
  COLORREF PixelAt(CKPGridCtrl* grid, int x, int y);
  // Paints the grid into a memory bitmap as WM_PAINT would and keeps it for PixelAt.
  void PaintToMemory(CKPGridCtrl* grid);
  // Counts pixels of a colour inside a rectangle of the last memory paint.
  int CountColour(const CRect& rc, COLORREF colour);

  CGridTestParent m_parent;
  std::vector<std::unique_ptr<CKPGridCtrl>> m_grids;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap = nullptr;
};

// The profile file the tests' application object uses.
std::string GridTestProfilePath();
