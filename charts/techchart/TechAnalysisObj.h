// The analysis object of a K-line or indicator pane: it binds to a formula by name, keeps one
// computed line per formula output, computes the lines over a window of bars, finds the
// value range, draws the lines and the title line, hit-tests the lines, checks the formula
// against the period and copies the shown data to the clipboard. The main chart is a K-line
// object that carries the main-chart kind and draws the records through its pane.
#pragma once

#include "charts/techchart/FigureLinks.h"
#include "charts/techchart/FigurePainter.h"
#include "formula/values/ColorItem.h"
#include "formula/values/SeriesValue.h"
#include "platform/platform.h"

class CDrawTechKLine;
class CExpression;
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

// Link flag bits the object sets.
enum : WORD {
  LINK_ALT_CAPTION = 0x100,
  LINK_TITLE_FLAG = 0x400,
  LINK_INDICATOR = 0x800,
  LINK_PENDING = 0x1000,
  LINK_WRONG_PERIOD = 0x2000,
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
  virtual void CalcRange(CDrawTechKLine* pFigure, int nFrom, int nTo, int nMode);
  virtual void CalcWindowExtras(CDrawTechKLine*, int, int) {}
  virtual int GetMaxParam() const;
  // Computes the lines for from..to; *pFlag (when given) comes back 0, or -1 when an output
  // needed the screen context.
  virtual void Compute(CKPDataSource* pSource, int nFrom, int nTo, int* pFlag, CDrawTechKLine* pFigure);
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
  SeriesValue GetGroupLowest() const;
  SeriesValue GetGroupHighest() const;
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
