// The regression tools: a least-squares line fitted to the closes of the bars between the
// study's two points, the band of that line with parallels through the largest deviation of
// a high above it and of a low below it, and the channel, whose outer lines run on to the
// right. The user chooses the span; the prices follow from the fit, made when the study or
// one of its points is dragged.
#pragma once

#include "studies/DrawLineStudy.h"

class CDrawRegressionLine : public CDrawLineStudy {
 public:
  CDrawRegressionLine(const RECT& rect, CKPMinuteFigure* pFigure);
  int GetHandleCount() override { return 2; }
  POINT* GetHandlePoint(POINT* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* pDC) override;
  LPCSTR GetSection() const override { return "HGLine"; }
  // Fits the line to the closes of the bars of the span; a span of less than two bars
  // changes nothing, one that does not run forward sets time 2 to time 1.
  virtual void Recalculate();
  const LineStudyAnchors& GetFittedLine() const { return m_Fitted; }

 protected:
  void SerializeTail(CArchive& ar) override;
  // The fit over the bars i1..i2 that exist: intercept and slope per bar; FALSE when there
  // is nothing to fit.
  BOOL Fit(int* pFirst, int* pCount, double* pA, double* pB);
  CLineSegment LineSegment(const LineStudyAnchors& line, DWORD dwFlags);

  LineStudyAnchors m_Fitted;
};

class CDrawRegressionBand : public CDrawRegressionLine {
 public:
  CDrawRegressionBand(const RECT& rect, CKPMinuteFigure* pFigure);
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* pDC) override;
  LPCSTR GetSection() const override { return "HGDLine"; }
  void Recalculate() override;
  double GetUpperDeviation() const { return m_dUpper; }
  double GetLowerDeviation() const { return m_dLower; }
  const LineStudyAnchors& GetUpperLine() const { return m_UpperLine; }
  const LineStudyAnchors& GetLowerLine() const { return m_LowerLine; }

 protected:
  void SerializeTail(CArchive& ar) override;
  // The flags of the outer lines: none for the band, the study's own for the channel.
  virtual DWORD OuterFlags() const { return 0; }

  double m_dUpper = 0;
  double m_dLower = 0;
  LineStudyAnchors m_UpperLine;
  LineStudyAnchors m_LowerLine;
};

class CDrawRegressionChannel : public CDrawRegressionBand {
 public:
  CDrawRegressionChannel(const RECT& rect, CKPMinuteFigure* pFigure);
  LPCSTR GetSection() const override { return "HGChannel"; }

 protected:
  DWORD OuterFlags() const override { return m_dwStyle; }
};
