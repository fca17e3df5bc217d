// CSifListCtrl: a report list that draws every cell itself, with colours, bold text and an image
// per cell, a dotted line under every second row and a prompt while it is empty; CSifHeaderCtrl:
// its flat header with locked column widths and blue centred titles.
#pragma once

#include "platform/platform.h"

// The look of one cell; every row holds one per column as its item data.
struct ListCellStyle {
  int enabled = 1;  // 0 in a row's first cell greys the whole row
  int bold = 0;
  int image = -1;  // index into the list's small image list, -1 none
  COLORREF text = 0;
  COLORREF background = 0;
  int reserved = 0;
};

class CSifHeaderCtrl : public CHeaderCtrl {
  DECLARE_DYNAMIC(CSifHeaderCtrl)
 public:
  CSifHeaderCtrl();

  int m_bLocked = 1;     // widths cannot change: no resize cursor, no separators
  int m_bBuffered = 0;   // paint through an off-screen bitmap
  int m_nMargin = 2;     // between image, bitmap and title
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  int m_bExtraWidth = 0;  // the layout grows by twice the border width
  COLORREF m_crHighlight = 0, m_crShadow = 0, m_crFace = 0, m_crText = 0;

  // The whole header into `pDC`, clipped to `rcClip`.
  void PaintHeader(CDC* pDC, const CRect& rcClip);

 protected:
  void ReadSystemColours();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnSysColorChange();
  afx_msg LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnBeginTrack(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CSifListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CSifListCtrl)
 public:
  CSifListCtrl();
  ~CSifListCtrl() override;

  // The notification code the parent receives after the list scrolled sideways.
  enum { kScrolledCode = 1025 };

  CSifHeaderCtrl m_header;
  CImageList m_images;
  int m_bHeaderAttached = 0;
  int m_nReserved = 0;
  COLORREF m_crSystem[11] = {};

  int InsertItem(int nRow, LPCSTR pszText);
  // -1 for a negative row or when the list refuses it.
  int InsertItemColored(int nRow, LPCSTR pszText, COLORREF crText, COLORREF crBack);
  // 0 for a row or column out of range.
  BOOL SetItemText(int nRow, int nColumn, LPCSTR pszText);
  BOOL SetItemFloat(int nRow, int nColumn, double dValue, int nDecimals);
  BOOL DeleteAllItems();
  int GetColumnCount();
  BOOL GetCellRect(int nRow, int nColumn, int nArea, CRect& rect);
  void InvalidateCell(int nRow, int nColumn);
  // The cell records of a row, null when it has none, and how many it has (the columns the
  // list had when the row came).
  ListCellStyle* GetCellStyles(int nRow) const;
  int GetCellStyleCount(int nRow) const;

 protected:
  void PreSubclassWindow() override;
  void AttachHeader();
  void ReadSystemColours();
  void FreeCellStyles();
  void DrawCell(CDC* pDC, int nRow, int nColumn);
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSysColorChange();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
