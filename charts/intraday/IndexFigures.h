// The figures of the market-index pages: the index trend (the index line about its previous
// close, with the lead pages' average line and lead bars) and the long/short and ADL lines.
// They keep pointers into their page's buffers, handed over in a FigureSeriesUpdate.
#pragma once

#include "charts/intraday/IntradayFigures.h"

class CDrawTMajorIndexTrend : public CIntradayFigure {
  DECLARE_DYNCREATE(CDrawTMajorIndexTrend)

 public:
  CDrawTMajorIndexTrend();
  // The index pages pass 0x40.
  CDrawTMajorIndexTrend(const RECT& rect, const int creation[4], DWORD dwStyleBits);

  // Series {points, average line, lead bars}, the last two by the series count.
  void OnUpdate(const FigureSeriesUpdate& update, CViewObject* pView) { UpdateSeries(update, pView); }
  void RecalAxisScalePos() override;
  void Draw(CDC* pDC, int nFlags) override;
  void DrawThroughInterface(CDC* pDC, int nStart, int nCount);
  // The index figures draw no indicator title.
  BOOL HasTitleData() override { return FALSE; }
  void ShownValueRange(double* pTop, double* pBottom) override;

  // The reference price the page gives before any data.
  void SetFigureAuxValue(INT32 lReference) { m_nReference = lReference; }
  INT32 GetReference() const { return m_nReference; }
  INT32 GetLargestDeviation() const { return m_nLargest; }
  double GetHalfRange() const { return m_dHalfRange; }
  int GetPointCount() const { return m_nPointCount; }
  const INT32* GetAverages() const { return m_pAverages; }
  const INT32* GetBars() const { return m_pBars; }

  // Rounds a half range up to whole percents of the reference R: D is the largest deviation
  // and becomes the rounded one; R = 0 keeps D.
  static double RoundHalfRange(INT32 R, INT32& D);

 protected:
  void SetData(const FigureSeriesUpdate& update, CViewObject* pView) override;
  void Update(const FigureSeriesUpdate& update, CViewObject* pView);
  void DrawSeries(int nFirst, int nCount);
  // Grid, frame, the series from nFirst and the parent's title.
  void DrawRange(CDC* pDC, int nFirst, int nCount);

  INT32 m_nLargest = 0;
  double m_dHalfRange = 0;
  INT32 m_nReference = 0;
  int m_nPointCount = 0;
  const MinutePoint* m_pPoints = nullptr;
  const INT32* m_pAverages = nullptr;
  const INT32* m_pBars = nullptr;
};

// The long/short and the ADL line: twins that differ in names, colours and in what a flat
// range draws.
class CDrawTMajorIndexLine : public CIntradayIndicator {
 public:
  struct Texts {
    LPCSTR name;        // object name
    LPCSTR lineColour;  // colour items
    LPCSTR axisColour;
    LPCSTR title;       // the figure's name in its value title
    LPCSTR label;       // the value's label
    DWORD painterBits;
    BOOL frameOnlyWhenFlat;
  };
  CDrawTMajorIndexLine(const RECT& rect, const int creation[4], const Texts& texts);

  void Draw(CDC* pDC, int nFlags) override;
  void DrawValueTitle(CDC* pDC) override;
  const INT32* GetValues() const { return m_pValues; }

 protected:
  void SetData(const FigureSeriesUpdate& update, CViewObject* pView) override;
  const Texts& m_Texts;
  const INT32* m_pValues = nullptr;
};

class CDrawTMajorIndexBBI : public CDrawTMajorIndexLine {
 public:
  CDrawTMajorIndexBBI(const RECT& rect, const int creation[4]);
};

class CDrawTMajorIndexADL : public CDrawTMajorIndexLine {
 public:
  CDrawTMajorIndexADL(const RECT& rect, const int creation[4]);
};
