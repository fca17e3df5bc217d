// The painter of a chart figure as the figure and its page see it. Every figure draws through
// the one painter it owns; the painter keeps the figure's geometry (frame, plot region), its
// value range and style word, and draws the grid, frame and title line. The concrete painter
// is made by the chart pages' library, which installs its maker at start
// (SetFigurePainterMaker); a figure made before any maker was installed has no painter and
// draws nothing of its own.
//
// Besides its drawing state the painter carries what the page containers keep per figure: a
// pending redraw index and the record filter of value scans.
#pragma once

#include "platform/platform.h"

class CKPMinuteFigure;
class CFigureIconItem;
class ColorItem;
class FormulaLink;
struct KLineRecord;

// One axis: current size in pixels, smallest and largest size.
struct AxisRecord {
  int size = 0;
  int minSize = 0;
  int maxSize = 0;
};

// The plot region; the same corners as the inner rectangle, in this order.
struct PlotRegion {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int width = 0;
  int height = 0;
};

class CFigurePainterBase {
 public:
  CFigurePainterBase() = default;
  virtual ~CFigurePainterBase() = default;
  CFigurePainterBase(const CFigurePainterBase&) = delete;
  CFigurePainterBase& operator=(const CFigurePainterBase&) = delete;

  virtual BOOL SetWorldRect(double x0, double y0, double x1, double y1) = 0;
  virtual void DrawBottomScale() = 0;
  virtual void DrawLeftScale() = 0;
  virtual void DrawRightScale() = 0;
  virtual void DrawLeftCentredScale() = 0;
  virtual void DrawRightCentredScale() = 0;
  virtual void DrawGrid() = 0;
  virtual void Reserved1() {}
  virtual void DrawMiddleLine(int x1, int y1, int x2, int y2, int nWidth, int nStyle) = 0;
  // 0 miss, 1 hit, 2 the style cannot be hit (stop testing).
  virtual int HitTestShape(DWORD dwStyle, POINT point, RECT rect, int nIndex, int a, int b) = 0;
  virtual void DrawLegendSample(int, COLORREF colour, int nRow, LPCSTR pszText) = 0;
  virtual void DrawIconsAt(const CFigureIconItem* const* ppItems, int nFirst, int nCount, const ColorItem* pItem) = 0;
  virtual void Reserved2(int) {}
  virtual CPoint WorldToPixel(CPoint* pOut, double x, double y) = 0;

  // ---- What the figure asks of its painter ----
  // The frame rectangle; the plot is the frame less the margins.
  virtual void SetRect(const RECT& rect) = 0;
  // Divisor, decimals and third are kept when -1; step when -1.0; reference when -1.0 or
  // the missing-value marker.
  virtual void SetValueRange(double dMin, double dMax, double dStep, double dRef, int nDivisor, int nDecimals,
                             int nThird, const void* pExtra = nullptr) = 0;
  virtual void BeginDraw(CDC* pDC) = 0;
  virtual void EndDraw(CDC* pDC) = 0;
  virtual void DrawFrame(BYTE bExtendBottom) = 0;
  // The title line of a formula from x on; answers where the title ended.
  virtual int DrawIndicatorTitle(CKPMinuteFigure* pFigure, FormulaLink* pLink, CPtrArray* pLines, int nBar, int,
                                 SHORT nDecimals, DWORD dwValueFlags, DWORD dwOptions, DWORD dwKindFlags,
                                 int nOffset) = 0;
  CRect GetDrawRect() const { return CRect(m_plot.left, m_plot.top, m_plot.right, m_plot.bottom); }
  const PlotRegion& GetPlot() const { return m_plot; }

  // ---- State ----
  DWORD GetStyle() const { return m_style; }
  void SetStyle(DWORD dwStyle) { m_style = dwStyle; }
  // Sets then clears bits of the style word.
  void SetFlags(DWORD dwSet, DWORD dwClear) { m_style = (m_style | dwSet) & ~dwClear; }
  DWORD GetFlags() const { return m_style; }

  // ---- What the page containers keep per figure ----
  int GetPendingIndex() const { return m_nPendingIndex; }
  void SetPendingIndex(int nIndex) { m_nPendingIndex = nIndex; }
  // Which K-line records the value scans count; all by default.
  using RecordFilter = BOOL (*)(const KLineRecord& record);
  void SetRecordFilter(RecordFilter pFilter) { m_pFilter = pFilter; }
  BOOL AcceptsRecord(const KLineRecord& record) const { return !m_pFilter || m_pFilter(record); }
  BOOL HasRecordFilter() const { return m_pFilter != nullptr; }

 protected:
  // Set by the concrete painter; read by its hit tests.
  CKPMinuteFigure* GetHitOwner() const { return m_pHitOwner; }
  CKPMinuteFigure* m_pHitOwner = nullptr;
  DWORD m_style = 0x50010;
  PlotRegion m_plot;

 private:
  int m_nPendingIndex = -1;
  RecordFilter m_pFilter = nullptr;
};

// Makes the painter of a new figure; the figure owns it.
using FigurePainterMaker = CFigurePainterBase* (*)(CKPMinuteFigure* pFigure);
// The maker every figure made afterwards takes its painter from.
void SetFigurePainterMaker(FigurePainterMaker pMaker);
