// The star-field chart: a scatter of every security of a block, a code list or a market
// category, each placed by two report columns (X and Y). The pane (`CCutStarField`) holds the
// page parameters, the list of securities and their stars, asks the server for the packed
// quote fields of the two columns (0x0202), takes the answers and the pushes (0x0A01), and
// handles keys, commands, the cross-hair, the tips and the text export. The figure
// (`CDrawTStarField`) computes the ranges, maps stars to points and back, finds the stars near
// a point and draws the chart.
#pragma once

#include <utility>
#include <vector>

#include "chartlib/panes/CutBase.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/securities/PageParams.h"
#include "formula/values/SeriesValue.h"

class CCutStarField;
class CDrawTStarField;
class CMenu;
struct ReportQuoteData;
struct ReportQuoteExtra;

// Column ids the chart treats apart.
enum : int {
  STAR_COLUMN_PRICE = 10049,       // "现价", the default Y
  STAR_COLUMN_CHANGE_PCT = 10057,  // "涨幅%": clamped to ±11.1
  STAR_COLUMN_FLOAT_A = 11157,     // "流通A股", the default X
  STAR_COLUMN_FLOAT_B = 11155,
};

// Star flags.
enum : WORD { STAR_CURRENT = 0x100 };

// One security's star. Sorted by ascending X: the hit test stops once it has passed the point.
struct StarRecord {
  SeriesValue x;
  SeriesValue y;
  int mark = 0;      // scratch of the figure base
  BYTE trend = 0;    // 0 above the reference price or no quote, 1 below, 2 equal
  WORD flags = 0;    // STAR_CURRENT
  StockRecord* stock = nullptr;
};

// The value bounds of a set of stars (all 0 without stars).
struct StarRanges {
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  int xMaxIndex = -1, xMinIndex = -1;
};

// Whether a value is one of the two invalid-value markers (0x7FFFFFFF, 0x80000000).
BOOL IsStarValueMissing(double dValue);
// The ranges of the stars: the largest and smallest X; Y compared at the given decimals;
// "涨幅%" columns held within ±11.1; equal bounds separated by one. Stars whose X or Y is an
// invalid marker do not pull the bounds.
StarRanges ComputeStarRanges(const StarRecord* pStars, int nCount, int nXColumn, int nYColumn, int nDecimals);
// The point of a value pair in a plotting rectangle (8 pixels inset, clamped to the rectangle).
POINT StarValueToPoint(const StarRanges& r, const RECT& rcPlot, double x, double y);
// The value pair at a point (clamped into the rectangle inset by 8 pixels).
void StarPointToValue(const StarRanges& r, const RECT& rcPlot, POINT point, double* pX, double* pY);
// The indexes of the stars near a point of the plotting rectangle (8 pixels in value units;
// stars held on an edge by the "涨幅%" clamp are found there). A star may appear twice.
std::vector<int> FindStarsNear(const StarRecord* pStars, int nCount, const StarRanges& r, const RECT& rcPlot,
                               POINT point, int nXColumn, int nYColumn);
// The nearest of the stars near the point (the first of equals in X order); -1 for none.
int FindNearestStar(const StarRecord* pStars, int nCount, const StarRanges& r, const RECT& rcPlot, POINT point,
                    int nXColumn, int nYColumn);
// The caption of a column: its string-table text, "流通盘(万股)" on the X axis for the floating
// shares.
CString StarColumnCaption(int nColumn, BOOL bXAxis);

// ---- The figure ----
class CDrawTStarField : public CDrawTechKLine {
  DECLARE_DYNCREATE(CDrawTStarField)

 public:
  CDrawTStarField();
  explicit CDrawTStarField(CCutStarField* pPane);

  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // The data-tip texts of a point: title, text, X and Y value texts.
  int GetStarTip(CString* pTitle, CString* pText, CString* pX, CString* pY, POINT point);
  void Draw(CDC* pDC, int nFlags) override;
  // Recomputes the plotting rectangle, the grid and the ranges.
  void UpdateLayout();
  void RecalAxisScalePos() override { UpdateLayout(); }
  void SetTitle(LPCSTR pszTitle) { m_strTitle = pszTitle ? pszTitle : ""; }
  const CString& GetTitle() const { return m_strTitle; }
  void PointToValue(POINT point, double* pX, double* pY);

  void SetPane(CCutStarField* pPane) { m_pPane = pPane; }
  const StarRanges& GetRanges() const { return m_Ranges; }
  // The plotting rectangle (the figure less the axis margins).
  CRect GetPlotArea() { return GetPlotRect(); }
  // The grid lines of the plotting rectangle inset by 8: 5 vertical, 11 horizontal.
  void GetGridLines(std::vector<int>* pXs, std::vector<int>* pYs);
  int GetDistinctXCount() const { return m_nDistinctX; }
  int GetValueDecimals() const { return GetDecimals(); }
  void SetValueDecimals(int nDecimals) { SetValueFormat(GetDivisor(), nDecimals); }
  // The nearest star of a point, its index in the pane's stars; -1 for none.
  int NearestStar(POINT point);

 private:
  void DrawStars(CDC* pDC);
  CCutStarField* m_pPane = nullptr;
  StarRanges m_Ranges;
  CString m_strTitle;
  int m_nDistinctX = 0;
};

// ---- The pane ----
class CCutStarField : public CCutBase {
  DECLARE_DYNCREATE(CCutStarField)

 public:
  CCutStarField();
  // The page factory's constructor: with a view the children are made at once.
  CCutStarField(CViewObject* pView, const StockRecord* pStock, int nMode);
  ~CCutStarField() override;

  // The factory hands the view's page parameters: the page is loaded from them.
  void SetPageParams(const PageParams* pParams) { LoadPage(pParams); }

  int SetRect(const RECT* pRect, CViewObject* pView) override;
  // Mode 2 writes the view's picture; any other mode the text export. 1, or -1 on failure.
  int ExportToFile(CString strPath, int nMode, LPARAM lArg) override;
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  int OnNotify(WPARAM wParam, LPARAM lParam) override;
  int OnCommand(WPARAM wParam, LPARAM lParam) override;
  int PrepareMenu(CMenu* pMenu) override;
  int ShowContextMenu(CViewObject* pView, int x, int y) override;
  void Draw(CDC* pDC, int nFlags) override;
  int HitTest(int x, int y, CViewObject* pView, int nFlag, LPARAM lExtra) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;

  // Loads the page of the parameters (the view's when none): its securities, title, layout.
  void LoadPage(const PageParams* pParams);
  // Builds the star-field request (0x0202) and sends it with a new packet sequence.
  void RequestData();
  // The request record for a sequence byte (new, freed with FreeRequestPacket); none when the
  // columns need no server data.
  BYTE* BuildStarRequest(BYTE cSequence, int* pLength);
  // Rebuilds every star from a 0x0202 answer's packed records (none: from the security
  // records alone).
  void BuildStars(const BYTE* pData, int nLength, DWORD dwMask, DWORD dwExtMask);
  // A 0x0A01 push: recomputes the stars of the securities it carries; 1 when any changed.
  int ApplyPush(const BYTE* pPacket, int nLength);
  void ComputeStar(StarRecord* pStar, const ReportQuoteData* pQuote, const ReportQuoteExtra* pExtra,
                   StockRecord* pStock);
  void ComputeStar(StarRecord* pStar, const ReportQuoteData* pQuote, const ReportQuoteExtra* pExtra,
                   StockRecord* pStock, int nUnit);  // nUnit: the price unit of the security's market
  // Makes the security's star (or the given one) the current one and hands the security to
  // the linked main view.
  void SelectStar(StockRecord* pStock, StarRecord* pStar);
  // The page of the linked main view builds its request for the security just passed to it.
  void RequestLinkedChart();
  void ShowTip();

  const StarRecord* GetStars(int* pCount) const {
    if (pCount) *pCount = (int)m_Stars.size();
    return m_Stars.data();
  }
  StarRecord* GetStarData() { return m_Stars.data(); }
  int GetStarCount() const { return (int)m_Stars.size(); }
  void GetFields(int* pX, int* pY) const {
    if (pX) *pX = m_nXField;
    if (pY) *pY = m_nYField;
  }
  CDrawTStarField* GetFigure() const { return m_pFigure; }
  const PageParams& GetParams() const { return m_Params; }
  const CPtrArray& GetSecurities() const { return m_Securities; }
  POINT GetCrossPoint() const { return m_ptCross; }
  const CString& GetTipTitle() const { return m_strTipTitle; }
  const CString& GetTipText() const { return m_strTipText; }
  const CString& GetXReadout() const { return m_strTipX; }
  const CString& GetYReadout() const { return m_strTipY; }

  // Moves the cross-hair (erasing the old one) and runs the hit test there.
  void MoveCrossHair(POINT point);

 private:
  void CreateFigure(CViewObject* pView);
  void DrawCrossHair(CDC* pDC, POINT point);
  void ReadFields();
  void FillSecurities(const PageParams& params);
  int WriteTextExport(LPCSTR pszPath);
  StarRecord* FindStar(const StockRecord* pStock);
  void SortStars();
  void Repaint();

  std::vector<StarRecord> m_Stars;
  // The sort's scratch: the X order and the stars in it.
  std::vector<std::pair<double, int>> m_SortOrder;
  std::vector<StarRecord> m_SortedStars;
  int m_nXField = STAR_COLUMN_FLOAT_A;
  int m_nYField = STAR_COLUMN_PRICE;
  PageParams m_Params{};
  CPtrArray m_Securities;
  POINT m_ptCross{-1, -1};
  CDrawTStarField* m_pFigure = nullptr;
  CString m_strTipTitle, m_strTipText, m_strTipX, m_strTipY;
  CRect m_rcXLabel, m_rcYLabel;  // the readouts of the cross-hair's values
  int m_nMode = 0;
};

// The profile's star-field lists: writes the ten default items of a section that holds at
// most one key. Answers the number of keys written.
int WriteDefaultStarItems();
