// The splitter of page views: the two units of a split page view, the grid of a multi-chart
// view and the units of split-view containers. Beyond the program's splitter it hides one row
// or one column and shows it again (a pane's zoom), keeps the proportion of a two-pane split
// when the window is resized, clamps a dragged pane to its minimum size instead of removing
// it, takes fixed sizes from split-view panes and relays every communication answer to all
// of its panes.
#pragma once

#include "app/views/KPSplitterWnd.h"

class ST_SplitterWnd : public CKPSplitterWnd {
  DECLARE_DYNCREATE(ST_SplitterWnd)
 public:
  // bColumns: the two-pane logic works on columns (else on rows); nNumber names the splitter.
  explicit ST_SplitterWnd(BYTE bColumns = 0, int nNumber = 0);
  ~ST_SplitterWnd() override;

  // The pane window; null when row or column is outside the current counts (a hidden pane
  // keeps an id past them).
  CWnd* GetPane(int row, int col) const { return CSplitterWnd::GetPane(row, col); }
  // Whether the row (rows orientation) or column (columns orientation) of the index is hidden.
  BOOL IsHidden(int nIndex) const;
  // Hides the row or column of the index, or shows it again when it is the hidden one.
  void ToggleZoom(int nIndex);
  // A pane's zoom: shows what is hidden, else hides the row (or column) of the first other
  // pane, so that the pane fills the splitter.
  void MaximizeOrRestore(CWnd* pPane);
  // Flags: SETPANE_COLUMN_MIN, SETPANE_ROW_MIN. A size of 0 or less asks for the current size
  // to become the minimum; *pSize then returns the sum of the two minimum sizes.
  int SetPaneSize(CWnd* pPane, int* pSize, DWORD dwFlags, BOOL bColumn);
  // Every minimum size becomes 0 and every split-view pane is told to reset its fixed size.
  void ClearFixedSizes();
  // The fixed size that a split-view pane asks for, else 0.
  virtual int GetFixedWidth(int row, int col);
  virtual int GetFixedHeight(int row, int col);
  // The proportion of a mode-5 split from the current sizes (rect: the client rectangle when
  // empty or null).
  virtual void UpdateRatio(const CRect* pRect);
  // The share of the first pane in a mode-5 split (0 to 1).
  void SetSplitRatio(float fRatio) { m_fSplitRatio = fRatio < 0.0f ? 0.0f : fRatio > 1.0f ? 1.0f : fRatio; }

  void RecalcLayout() override;
  // The layout of a mode-5 two-pane split (bKeepSizes: the current sizes stay); 1 when laid
  // out, 0 when zoomed.
  int Relayout(int bKeepSizes) override;

  // Splitters inside panes whose sizes are saved with this one's when a row or column hides.
  void SetNestedSplitters(ST_SplitterWnd* pFirst, ST_SplitterWnd* pSecond) {
    m_pNested[0] = pFirst;
    m_pNested[1] = pSecond;
  }
  int GetHiddenColumn() const { return m_nHiddenCol; }
  int GetHiddenRow() const { return m_nHiddenRow; }
  BOOL IsZoomed() const { return !m_rcSaved.IsRectEmpty(); }
  const int* GetSavedSizes() const { return m_nSaved; }
  BOOL IsColumnOrientation() const { return m_bColumns != 0; }
  CString GetSplitterName() const { return m_strName; }

  // The minimum size a pane keeps when the bar is dragged (rows or columns of the orientation).
  enum : DWORD { SETPANE_COLUMN_MIN = 0x2000, SETPANE_ROW_MIN = 0x4000 };

 protected:
  void TrackRowSize(int y, int row) override;
  void TrackColumnSize(int x, int col) override;
  void StopTracking(BOOL bAccept) override;
  // The tracked size of row or column nIndex at nPos, clamped to both minimums.
  void TrackSize(CRowColInfo* pInfo, int nIndex, int nPos, int nInside, int nGap, void (CSplitterWnd::*pfnDelete)(int));

  void HideColumn(int nCol);
  void ShowColumn();
  void HideRow(int nRow);
  void ShowRow();
  // The two-pane sizes and the client rectangle, here and in the nested splitters.
  void SaveSizes();
  // Sizes of panes 0 and 1 of the orientation from the inside size (algorithm of mode 5).
  void SizeTwoPanes(int nInside, int* pFirst, int* pSecond);
  // The current sizes become the panes' places (the last row and column narrowed by the gap).
  void PlacePanes();

  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 public:
  // ---- Members, in order ----
  ST_SplitterWnd* m_pNested[2] = {nullptr, nullptr};
  int m_nHiddenCol = -1;
  int m_nHiddenRow = -1;
  CRect m_rcSaved;                  // the client rectangle when zoomed; empty otherwise
  int m_nSaved[4] = {-1, -1, 10, 10};  // current sizes of panes 0 and 1, their minimum sizes
  BYTE m_bColumns = 0;
  CString m_strName;
  int m_nNumber = 0;
  CStringArray m_strTexts[2];
  int m_nReserved[4] = {0, 0, 0, 0};
};
