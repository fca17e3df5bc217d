// CSplitterWnd: a window cut into rows and columns of panes, with splitter bars between them
// that the mouse or the keyboard drags. A static splitter has a fixed grid; a dynamic one
// starts with one pane and splits (and joins) rows and columns from its split boxes.
//
// Geometry: the client area less m_cxBorder/m_cyBorder on each side (and the scroll bars of
// a dynamic splitter) is laid out column by column and row by row: each row and column but
// the last gets its ideal size (0 when that is below its minimum), the last takes the rest,
// and m_cxSplitterGap/m_cySplitterGap separate them. OnDrawSplitter draws bars and borders;
// a class that wants a thinner look changes the sizes and overrides it.
#pragma once

#include "platform/afx/wnd/Wnd.h"

class CCreateContext;

// Splitter styles
#define SPLS_DYNAMIC_SPLIT 0x0001
#define SPLS_INVERT_TRACKER 0x0002

#ifndef AFX_IDW_PANE_FIRST
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#define AFX_IDW_HSCROLL_FIRST 0xEA00
#define AFX_IDW_VSCROLL_FIRST 0xEA10
#define AFX_IDW_SIZE_BOX 0xEA20
#endif

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();
  ~CSplitterWnd() override;

  // A dynamic splitter: at most nMaxRows x nMaxCols (each 1 or 2), panes no smaller than
  // sizeMin; the first pane is made from pContext's view class.
  BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
              UINT nID = AFX_IDW_PANE_FIRST);
  // A static splitter of nRows x nCols (1 to 16 each, not 1 x 1); the panes are made by
  // CreateView or are any child windows with the ids IdFromRowCol gives.
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  // Current and minimum size; an out-of-range index gives 0 and 0.
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  DWORD GetScrollStyle() const;
  void SetScrollStyle(DWORD dwStyle);

  CWnd* GetPane(int row, int col) const;
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  BOOL IsChildPane(CWnd* pWnd, int& row, int& col) { return IsChildPane(pWnd, &row, &col); }
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  BOOL IsTracking() const { return m_bTracking; }

  virtual void RecalcLayout();

  enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
  // Draws one part; with pDC null it only invalidates the rectangle.
  virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
  // Inverts the tracker (drawn twice it is gone).
  virtual void OnInvertTracker(const CRect& rect);

  virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);
  virtual void DeleteView(int row, int col);
  virtual BOOL SplitRow(int cyBefore);
  virtual BOOL SplitColumn(int cxBefore);
  virtual void DeleteRow(int rowDelete);
  virtual void DeleteColumn(int colDelete);

  // The pane that has the frame's active view, else the focus; null when neither is a pane.
  virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
  virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
  virtual void ActivateNext(BOOL bPrev = FALSE);
  // Starts tracking the splitter bars (or split boxes) from the keyboard: the arrows move
  // them (Ctrl: by one pixel, else by 16), Enter accepts, Esc cancels.
  virtual BOOL DoKeyboardSplit();

  // Hit-test codes.
  enum HitTestValue {
    noHit = 0,
    vSplitterBox = 1,  // the box above the vertical scroll bar: splits rows
    hSplitterBox = 2,  // the box left of the horizontal scroll bar: splits columns
    bothSplitterBox = 3,
    vSplitterBar1 = 101,  // the bar below row 0
    vSplitterBar15 = 115,
    hSplitterBar1 = 201,  // the bar right of column 0
    hSplitterBar15 = 215,
    splitterIntersection1 = 301,
    splitterIntersection225 = 525,
  };

  struct CRowColInfo {
    int nMinSize;    // below this the row or column is not shown
    int nIdealSize;  // what the user asked for
    int nCurSize;    // what the last layout gave (-1 before it)
  };

  // The sizes a class may change before the first layout.
  int m_cxSplitter, m_cySplitter;          // the bar, borders included
  int m_cxBorderShare, m_cyBorderShare;    // the part of a bar that overlaps the panes
  int m_cxSplitterGap, m_cySplitterGap;    // the space between two panes
  int m_cxBorder, m_cyBorder;              // the border around the panes

 protected:
  CRuntimeClass* m_pDynamicViewClass = nullptr;
  int m_nMaxRows = 0, m_nMaxCols = 0;
  int m_nRows = 0, m_nCols = 0;
  BOOL m_bHasHScroll = FALSE, m_bHasVScroll = FALSE;
  CRowColInfo* m_pColInfo = nullptr;
  CRowColInfo* m_pRowInfo = nullptr;

  BOOL m_bTracking = FALSE, m_bTracking2 = FALSE;
  CPoint m_ptTrackOffset;
  CRect m_rectLimit;
  CRect m_rectTracker, m_rectTracker2;
  int m_htTrack = noHit;

  BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
  // Row and column sizes from the splitter bar the user placed at y (x), client coordinates.
  virtual void TrackRowSize(int y, int row);
  virtual void TrackColumnSize(int x, int col);
  virtual void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
  virtual void SetSplitCursor(int ht);
  virtual void StartTracking(int ht);
  virtual void StopTracking(BOOL bAccept);
  virtual int HitTest(CPoint pt) const;
  virtual void GetInsideRect(CRect& rect) const;
  virtual void GetHitRect(int ht, CRect& rect);
  CWnd* GetSizingParent();

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
  afx_msg void OnCancelMode();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()
};
