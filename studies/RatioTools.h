// The line-study tools built from a list of twelve ratios: horizontal levels between two
// prices (percentage, band and golden-section lines), vertical time lines at multiples of a
// span (cycle and Fibonacci lines), a line with parallels at pixel offsets, the Gann box with
// its levels, divisions and fans, and the speed-resistance fan. The ratios are packed at the
// front of the list; a ratio of 0 ends the ones in use.
#pragma once

#include <initializer_list>

#include "studies/DrawLineStudy.h"

constexpr int STUDY_RATIO_COUNT = 12;

class CDrawRatioStudy : public CDrawLineStudy {
 public:
  double* GetRatios() { return m_Ratios; }
  // The ratios greater than 0.
  int GetRatioCount() const;

 protected:
  CDrawRatioStudy(const RECT& rect, CKPMinuteFigure* pFigure, DWORD dwFlags, std::initializer_list<double> defaults);
  // The tool's section: pen, extension flags and "Percent"; run by each tool's constructor,
  // when its section is known.
  void LoadToolSettings();
  void SerializeTail(CArchive& ar) override;
  // The screen points of the anchors.
  POINT Point1() const { return POINT{m_rcCurrent.left, m_rcCurrent.top}; }
  POINT Point2() const { return POINT{m_rcCurrent.right, m_rcCurrent.bottom}; }
  // The label of a line, in the pen colour, above (x, y).
  void DrawLabel(CDC* pDC, int x, int y, const CString& strText);
  // The view hides the labels (style 0x200000) while a study is being dragged.
  BOOL LabelsHidden() const;
  void DrawSegments(CDC* pDC, int nCount);

  double m_Ratios[STUDY_RATIO_COUNT] = {};
};

// Reads or writes twelve ratios; a ratio that is not a finite number is damage.
void SerializeStudyRatios(CArchive& ar, double* pRatios, int nCount);

// Horizontal levels at the two prices and at ratios between them, labelled with the ratio.
class CDrawLevelLines : public CDrawRatioStudy {
 public:
  int GetHandleCount() override;
  POINT* GetHandlePoint(POINT* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* pDC) override;

 protected:
  CDrawLevelLines(const RECT& rect, CKPMinuteFigure* pFigure, std::initializer_list<double> defaults, BOOL bGolden);
  // The first handle of a ratio: 4 for percentage and band lines, 3 for golden lines.
  int FirstRatioHandle() const { return m_bGolden ? 3 : 4; }
  BOOL m_bGolden;
};

class CDrawPercentLine : public CDrawLevelLines {
 public:
  CDrawPercentLine(const RECT& rect, CKPMinuteFigure* pFigure);
  LPCSTR GetSection() const override { return "PercentLine"; }

 protected:
  CDrawPercentLine(const RECT& rect, CKPMinuteFigure* pFigure, std::initializer_list<double> defaults);
};

class CDrawBandLine : public CDrawPercentLine {
 public:
  CDrawBandLine(const RECT& rect, CKPMinuteFigure* pFigure);
  LPCSTR GetSection() const override { return "bdline"; }
};

class CDrawGoldenLine : public CDrawLevelLines {
 public:
  CDrawGoldenLine(const RECT& rect, CKPMinuteFigure* pFigure);
  LPCSTR GetSection() const override { return "GoldenLine"; }
};

// Vertical lines at point 1, point 2 and at the ratios of the span between them.
class CDrawCycleLine : public CDrawRatioStudy {
 public:
  CDrawCycleLine(const RECT& rect, CKPMinuteFigure* pFigure);
  int GetHandleCount() override { return GetRatioCount(); }
  POINT* GetHandlePoint(POINT* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* pDC) override;
  LPCSTR GetSection() const override { return "dengbi"; }

 protected:
  CDrawCycleLine(const RECT& rect, CKPMinuteFigure* pFigure, std::initializer_list<double> defaults);
  void DrawVerticals(CDC* pDC);
};

// The cycle lines with a span of one bar: point 2 always lies one bar after point 1, so the
// lines fall on the Fibonacci numbers of bars after point 1; its points' handles move their
// values only.
class CDrawFibonacciLine : public CDrawCycleLine {
 public:
  CDrawFibonacciLine(const RECT& rect, CKPMinuteFigure* pFigure);
  void Draw(CDC* pDC, int nFlags) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  void DrawShape(CDC* pDC) override;
  LPCSTR GetSection() const override { return "FeiBoNaQi"; }
};

// A line with a parallel at a pixel offset and further parallels at ratios of that offset;
// the parallels keep their pixel distance whatever the scale and span the drawing area.
class CDrawParallelLine : public CDrawRatioStudy {
 public:
  CDrawParallelLine(const RECT& rect, CKPMinuteFigure* pFigure);
  int GetHandleCount() override { return GetRatioCount() + 3; }
  POINT* GetHandlePoint(POINT* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* pDC) override { DrawSegments(pDC, GetHandleCount()); }
  LPCSTR GetSection() const override { return "prline"; }
  int GetPixelOffset() const { return m_nPixelOffset; }
  void SetPixelOffset(int nOffset) { m_nPixelOffset = nOffset; }

 protected:
  void SerializeTail(CArchive& ar) override;

 private:
  // The painter's drawing area, where the parallels are cut.
  CRect GetPaintArea() const;
  INT32 m_nPixelOffset = 20;
};

// The box between the two points with levels, divisions, the two fans from point 1 and the
// diagonal.
class CDrawGannLines : public CDrawRatioStudy {
 public:
  CDrawGannLines(const RECT& rect, CKPMinuteFigure* pFigure);
  int GetHandleCount() override { return 4 * GetRatioCount() + 5; }
  POINT* GetHandlePoint(POINT* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* pDC) override { DrawSegments(pDC, GetHandleCount()); }
  LPCSTR GetSection() const override { return "spline"; }

 protected:
  CDrawGannLines(const RECT& rect, CKPMinuteFigure* pFigure, std::initializer_list<double> defaults);
};

// The speed-resistance fan: the line from point 1 to point 2 and the lines from point 1 to
// the ratios of the rise at point 2's time.
class CDrawSpeedLine : public CDrawGannLines {
 public:
  CDrawSpeedLine(const RECT& rect, CKPMinuteFigure* pFigure);
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override;
  LPCSTR GetSection() const override { return "DnoSpeedLine"; }
};
