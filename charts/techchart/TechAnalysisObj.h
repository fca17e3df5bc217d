// The analysis object of a K-line or indicator pane: it binds to a formula by name, keeps one
// computed line per formula output, computes the lines over a window of bars, finds the
// value range, draws the lines and the title line, hit-tests the lines, checks the formula
// against the period and copies the shown data to the clipboard. The main chart is a K-line
// object that carries the main-chart kind and draws the records through its pane.
#pragma once

#include <memory>
#include <vector>

#include "charts/techchart/FigureLinks.h"
#include "charts/techchart/FigurePainter.h"
#include "formula/values/ColorItem.h"
#include "formula/values/SeriesValue.h"
#include "platform/platform.h"

class CDrawTechKLine;
class CExpression;
class CIncrementalLines;
class CKPDataSource;
class CKPMinuteFigure;
class FormulaLineData;

// Kind flags of the bound formula.
enum : DWORD {
  TAKIND_INDICATOR = 1,
  TAKIND_CONDITION = 2,
  TAKIND_SYSTEM = 4,
  TAKIND_COLOUR_KLINE = 8,
  TAKIND_MARKS = TAKIND_CONDITION | TAKIND_SYSTEM | TAKIND_COLOUR_KLINE,
};

// Line style bits the object reads.
enum : DWORD {
  LINESTYLE_SHOWN = 0x200000,
  LINESTYLE_HIDE_FLAG = 0x100000,
  LINESTYLE_OUT_OF_RANGE = 0x40000000,
};

// Commands of the objects.
enum : int {
  TACMD_COPY_DATA = 28719,
  TACMD_USAGE = 28720,
  TACMD_ADJUST_PARAMS = 28721,
  TACMD_DELETE = 28722,
  TACMD_EDIT_FORMULA = 28723,
  TACMD_COPY_RANGE = 28739,
};


// The record a hit test with flag 0x4000 hands back (owned by the caller).
struct TechHitResult {
  INT32 result;
  FormulaLineData* line;
};
constexpr DWORD TAHIT_RECORD = 0x4000;

class CTechAnalysisObj : public CObject, public CFigureAnalysisObject {
  DECLARE_DYNCREATE(CTechAnalysisObj)

 public:
  CTechAnalysisObj();
  ~CTechAnalysisObj() override;
  CTechAnalysisObj(const CTechAnalysisObj&) = delete;
  CTechAnalysisObj& operator=(const CTechAnalysisObj&) = delete;

  // ---- Virtual operations ----
  void Serialize(CArchive&) override {}
  virtual BOOL IsOwnKind() const;
  virtual void LoadParams(LPCSTR pszKey);
  virtual int AdjustParams();
  // The title line; answers its end x.
  virtual int DrawTitle(CDC* pDC, CKPMinuteFigure* pFigure, int nBar, int nFlag, int nOffset);
  // The value range of the bars from..to, found afresh (nothing of an earlier range stays);
  // mode 2 has the K-line object take its window's extras over from..to as well.
  virtual void CalcRange(CDrawTechKLine* pFigure, int nFrom, int nTo, int nMode);
  virtual void CalcWindowExtras(CDrawTechKLine*, int, int) {}
  virtual int GetMaxParam() const;
  // Computes the lines for from..to; *pFlag (when given) comes back 0, or -1 when an output
  // needed the screen context.
  virtual void Compute(CKPDataSource* pSource, int nFrom, int nTo, int* pFlag, CDrawTechKLine* pFigure);
  // The next Compute may take the bars before n as unchanged since the last one (those
  // before a pushed block's first changed bar); without it every bar counts as changed.
  void SetUnchangedBars(int n) { m_nUnchangedBars = n; }
  virtual void DrawLines(CDC* pDC, CDrawTechKLine* pFigure, int nFrom, int nCount);
  virtual int CopyAllToClipboard();
  virtual void SetPainterRange(CFigurePainter* pPainter, double dLower, double dUpper, double dStep, double dRef,
                               int nDivisor, int nDecimals, int nThird, int);
  virtual ValueAtIndex* GetLowestBar() { return nullptr; }
  virtual ValueAtIndex* GetHighestBar() { return nullptr; }
  virtual void SetOverlayColour(const ColorItem*) {}
  virtual const ColorItem* GetOverlayColour() const { return nullptr; }
  virtual int GetKind() const { return -1; }
  virtual void SetKind(int) {}
  virtual BOOL IsKind(int) const { return FALSE; }
  virtual int HitTest(CDrawTechKLine* pFigure, POINT point, int nFrom, int nCount, DWORD dwFlags, void** ppExtra);
  virtual int Command(int nCommand, LPARAM lArg);
  virtual int CopyRangeToClipboard(CDrawTechKLine* pFigure);
  virtual BOOL UsesIntBuffers() const { return FALSE; }

  // ---- What the painter reads ----
  DWORD GetStateBits() const override { return m_dwKindFlags & 0xE0000000; }
  DWORD GetKindFlags() const override { return m_dwKindFlags; }
  BOOL IsKLineObject() const override { return FALSE; }
  int GetLineCount() const override { return (int)m_Lines.GetSize(); }
  FormulaLineData* GetLine(int i) const override;

  // ---- Binding ----
  int SetFormula(LPCSTR pszName, int nKind);
  int BindExpression(const CExpression* pExpression);
  virtual void SetBarCount(int nCount);
  int GetBarCount() const { return m_nBarCount; }
  // 1 (and link flag 0x2000) when the formula may not be used in the figure's period.
  int CheckPeriod(CDrawTechKLine* pFigure);
  CExpression* FindExpression() const;
  // The drawing arguments of an output's call by position (style bits, colour, pen style,
  // pen width, option word); -1 keeps the default (the colour takes the next default).
  void ApplyLineArguments(FormulaLineData& line, const double* pArgs, int nArgs, int& nCounter);
  // Deletes the lines from n on.
  void ResizeLines(int n);
  BOOL HoldsValues() const;

  // ---- Texts ----
  CString GetLineNames(LPCSTR pszSeparator) const;
  CString GetValuesText(int nIndex, LPCSTR pszSeparator) const;

  // ---- Ranges ----
  SeriesValue GetGroupLowest() const { return GroupExtreme(FALSE); }
  SeriesValue GetGroupHighest() const { return GroupExtreme(TRUE); }
  SeriesValue GroupExtreme(BOOL bHighest) const;
  SeriesValue PercentToLower(CDrawTechKLine* pFigure, double dPercent) const;
  SeriesValue PercentToUpper(CDrawTechKLine* pFigure, double dPercent) const;
  double GetHighest() const { return m_Highest.value; }
  double GetLowest() const { return m_Lowest.value; }
  void ResetRange();

  // ---- State ----
  FormulaLink& GetLink() { return m_Link; }
  const FormulaLink& GetLink() const { return m_Link; }
  void SetOwnerFigure(CDrawTechKLine* pFigure) { m_pOwner = pFigure; }
  CDrawTechKLine* GetOwnerFigure() const { return m_pOwner; }
  void SetOptionValue(int n) { m_nOptionValue = n; }
  int GetOptionValue() const { return m_nOptionValue; }
  // The bound formula stacks its lines: a hit on one of them tells all of them.
  BOOL IsAccumulated() const { return m_cAccumulate != 0; }
  void AddStateBits(DWORD dw) { m_dwKindFlags |= dw & 0xE0000000; }
  void ClearStateBits(DWORD dw) { m_dwKindFlags &= ~(dw & 0xE0000000); }
  // The data flag of the intraday figures: whether the object has records to compute.
  void SetHasData(BOOL b) { m_bHasData = b; }
  BOOL HasData() const { return m_bHasData; }
  int GetParamCount() const { return m_nParamCount; }
  const INT32* GetParams() const { return m_pParams; }
  int GetResultSeriesCount() const { return m_nSeriesCount; }
  const INT32* GetResultSeries(int i) const;

 protected:
  // The next default line colour into the pen, or a random one past the list.
  void TakeDefaultColour(ColorItem& pen, int& nCounter);
  // Allocates n result series of the bar count (zero-filled); frees any earlier ones.
  void AllocateResultSeries(int n);
  void FreeResultSeries();
  // The text of every bar (lines, else the records); empty without page data.
  BOOL BuildAllText(CString& text) const;
  // Each line's name (the link's when it has none), then each line's value at a bar (nothing
  // where it has none), each followed by a tab.
  void AppendLineNames(CString& text) const;
  void AppendLineValues(CString& text, int nIndex) const;
  int PutOnClipboard(const CString& text) const;

  DWORD m_dwKindFlags = 0;
  INT32 m_nClassCode = 3;
  char m_szParamSection[16] = {};
  char m_szParamKey[16] = {};
  char m_szName[128] = {};
  FormulaLink m_Link;
  CPtrArray m_Lines;  // FormulaLineData*, owned
  int m_nBarCount = 0;
  SeriesValue m_Highest{-2147483648.0};
  SeriesValue m_Lowest{2147483647.0};
  int m_nParamCount = 0;
  INT32* m_pParams = nullptr;
  int m_nSeriesCount = 0;
  HGLOBAL* m_pSeries = nullptr;
  BYTE m_cComputed = 1;
  int m_nOptionValue = 0;
  BYTE m_cAccumulate = 0;
  CDrawTechKLine* m_pOwner = nullptr;
  int m_nDrawnLines = 0;
  BOOL m_bHasData = TRUE;

 private:
  // Computes the lines through the kept bar-by-bar steps, from the first changed bar;
  // FALSE, having changed no line, when the formula or the call is left to the engine.
  BOOL ComputeIncrementally(std::unique_ptr<CIncrementalLines>& pSteps, CExpression* pFormula, CKPDataSource* pSource,
                            int nTo, int nUnchanged);
  // Empties a line for the engine to fill whole, keeping its name, look and kind.
  static void RenewLine(FormulaLineData& line, CKPDataSource* pSource);
  // The formula's lines kept bar by bar between computations (see CIncrementalLines).
  std::unique_ptr<CIncrementalLines> m_pIncremental;
  // The values buffer of each output line as the steps last wrote it whole: a line
  // reallocated since is written whole again.
  std::vector<const SeriesValue*> m_IncrementalBuffers;
  int m_nUnchangedBars = 0;
  // Ranges over a window scan every bar of every line; after a push only the last bars
  // change. Each line keeps the scan of its window's bars up to a little before the end,
  // taken again only where bars before that end changed since (m_nRangeStable: the bars
  // of every line unchanged since the last range; kept only for lines the steps write).
  struct RangeFold {
    int from = -1, to = -1;
    const SeriesValue* values = nullptr;
    double max = 0.0, min = 0.0;
  };
  void ScanLineRange(int k, const FormulaLineData& line, int nFrom, int nEnd, double& dMax, double& dMin);
  std::vector<RangeFold> m_RangeFolds;
  int m_nRangeStable = 0;
  // The formula the link names, kept between computations so that a push does not look it
  // up by name again for every pane: found again when the name or kind, the map it is
  // looked for in, or any formula table changes.
  struct FoundFormula {
    CString name;
    int kind = -1;
    const void* map = nullptr;
    unsigned generation = 0;  // 0: nothing found yet
    CExpression* formula = nullptr;
  };
  mutable FoundFormula m_Found;
};

// The main chart: candles, bars, close line, tower line, equal-volume candles, new-price line
// or point and figure.
class CTechAnalysisKLine : public CTechAnalysisObj {
  DECLARE_DYNCREATE(CTechAnalysisKLine)

 public:
  CTechAnalysisKLine();

  BOOL IsOwnKind() const override;
  void LoadParams(LPCSTR) override {}
  int AdjustParams() override { return 1; }
  void CalcRange(CDrawTechKLine* pFigure, int nFrom, int nTo, int nMode) override;
  void CalcWindowExtras(CDrawTechKLine* pFigure, int nFrom, int nTo) override;
  void Compute(CKPDataSource*, int, int, int* pFlag, CDrawTechKLine*) override {
    if (pFlag) *pFlag = 0;
  }
  void DrawLines(CDC* pDC, CDrawTechKLine* pFigure, int nFrom, int nCount) override;
  ValueAtIndex* GetLowestBar() override { return &m_LowestBar; }
  ValueAtIndex* GetHighestBar() override { return &m_HighestBar; }
  void SetOverlayColour(const ColorItem* pItem) override { m_pOverlayColour = pItem; }
  const ColorItem* GetOverlayColour() const override { return m_pOverlayColour; }
  int GetKind() const override { return m_State.kind; }
  void SetKind(int nKind) override { m_State.kind = nKind; }
  BOOL IsKind(int nKind) const override { return nKind == -1 || nKind == m_State.kind; }
  int HitTest(CDrawTechKLine* pFigure, POINT point, int nFrom, int nCount, DWORD dwFlags, void** ppExtra) override;
  BOOL IsKLineObject() const override { return TRUE; }
  KLineKindState& GetKindState() { return m_State; }

 private:
  ValueAtIndex m_LowestBar;
  ValueAtIndex m_HighestBar;
  const ColorItem* m_pOverlayColour = nullptr;
  KLineKindState m_State;
};

// The MIKE indicator: seven integer series of support and resistance over N bars.
class CTechAnalysisMIKE : public CTechAnalysisObj {
  DECLARE_DYNCREATE(CTechAnalysisMIKE)

 public:
  CTechAnalysisMIKE();

  BOOL IsOwnKind() const override;
  int AdjustParams() override { return 0; }
  void CalcRange(CDrawTechKLine*, int, int, int) override {}
  // Sizes the seven series for the bars.
  void SetBarCount(int nCount) override;
  void Compute(CKPDataSource* pSource, int nFrom, int nTo, int* pFlag, CDrawTechKLine* pFigure) override;
  void DrawLines(CDC*, CDrawTechKLine*, int, int) override {}
  virtual int MikeSpare() { return 0; }
  // For tests and callers without a pane: the records to compute from.
  void ComputeFrom(const KLineRecord* pRecords, int nFrom, int nTo);
};

// The main-chart kind code of a name (KLINE, BAR, CLOSE, TWR, XO, CNDEQV, NEWPRICE; any
// case), or -1.
int MainChartKindOf(LPCSTR pszName);
// A new object by name: a main-chart kind gives a K-line object, a null name a plain object,
// any other name a plain unbound object (null when strict).
CTechAnalysisObj* CreateTechAnalysisObj(LPCSTR pszName, BOOL bStrict);
// A pane's object: made by name as the factory makes it (null: a plain object), owned by the
// pane, and bound to the given formula, else to the indicator of the name; a main-chart kind
// binds no formula. Null when it cannot be made.
CTechAnalysisObj* CreateBoundAnalysisObj(LPCSTR pszName, const CExpression* pExpression, CDrawTechKLine* pOwner);
