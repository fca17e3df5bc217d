// The painter of a figure: it owns the figure's frame and plotting rectangle, a flag word
// that pane containers and figure groups set and clear, a pending redraw index, the mark
// rectangle, and the record filter that value scans apply to K-line records.
#pragma once

#include "platform/platform.h"

class CKPMinuteFigure;
class CViewObject;
struct KLineRecord;

class CFigurePainter {
 public:
  explicit CFigurePainter(CKPMinuteFigure* pOwner) : m_pOwner(pOwner) {}
  virtual ~CFigurePainter() = default;
  CFigurePainter(const CFigurePainter&) = delete;
  CFigurePainter& operator=(const CFigurePainter&) = delete;

  // The frame of the figure and the plotting rectangle inside it (in figure coordinates).
  virtual CRect GetDrawRect() const { return m_rcDraw; }
  virtual CRect GetPlotRect() const { return m_rcPlot; }
  void SetRects(const RECT& rcDraw, const RECT& rcPlot) {
    m_rcDraw = rcDraw;
    m_rcPlot = rcPlot;
  }
  virtual void BeginDraw(CDC* pDC);
  virtual void DrawIndicatorTitle(CDC* pDC);
  virtual void EndDraw(CDC* pDC);
  virtual void ClearMarkRect() { m_rcMark.SetRectEmpty(); }
  // The mark operation: remembers the bits of the marks to draw.
  virtual void SetMark(DWORD dwBits) { m_dwMarkBits = dwBits; }
  // Takes the figure and title lists of the indicator panes.
  virtual void SetFigureList(CPtrArray* pFigures, CStringArray* pTitles);

  // Which K-line records the value scans count; all by default.
  using RecordFilter = BOOL (*)(const KLineRecord& record);
  void SetRecordFilter(RecordFilter pFilter) { m_pFilter = pFilter; }
  BOOL AcceptsRecord(const KLineRecord& record) const { return !m_pFilter || m_pFilter(record); }
  BOOL HasRecordFilter() const { return m_pFilter != nullptr; }

  DWORD GetFlags() const { return m_dwFlags; }
  void SetFlags(DWORD dwSet, DWORD dwClear) { m_dwFlags = (m_dwFlags | dwSet) & ~dwClear; }
  int GetPendingIndex() const { return m_nPendingIndex; }
  void SetPendingIndex(int nIndex) { m_nPendingIndex = nIndex; }
  DWORD GetMarkBits() const { return m_dwMarkBits; }
  CRect GetMarkRect() const { return m_rcMark; }
  void SetMarkRect(const RECT& rc) { m_rcMark = rc; }
  CKPMinuteFigure* GetOwner() const { return m_pOwner; }

 private:
  CKPMinuteFigure* m_pOwner;
  CRect m_rcDraw;
  CRect m_rcPlot;
  CRect m_rcMark;
  DWORD m_dwFlags = 0;
  DWORD m_dwMarkBits = 0;
  int m_nPendingIndex = -1;
  RecordFilter m_pFilter = nullptr;
  CPtrArray* m_pFigures = nullptr;
  CStringArray* m_pTitles = nullptr;
  int m_nSavedDC = 0;
};
