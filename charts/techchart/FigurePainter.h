// The painter of a chart figure: every figure of the system draws through the one painter it
// owns. The painter keeps the figure's geometry (frame, margins, plot region), its value
// range and scale kind, maps values and indexes to pixels, and draws the background, frame,
// grid, scales, markers, texts and title lines of the figure. A drawing pass runs
// SetValueRange, BeginDraw, DrawGrid, DrawFrame, the series and titles, then EndDraw.
//
// Besides its drawing state the painter carries what the page containers keep per figure: a
// pending redraw index, the mark bits of a figure group and the record filter of value scans.
//
// The sources are split by area: FigurePainter.cpp (geometry, grid, frame),
// PainterScales.cpp (scale labels and axis sizes), PainterText.cpp (markers, texts, fonts,
// images), PainterHitTest.cpp (mark rectangle, containers, hit tests, title buttons),
// PainterTitles.cpp (title lines), PainterKLine.cpp (K-line records, signal marks and
// extreme labels), PainterSeries.cpp (formula lines, integer lines and sticks), PainterItems.cpp (formula drawing
// items).
#pragma once

#include "chartlib/panes/FigurePainterBase.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "platform/platform.h"

class CKPMinuteFigure;
class CFigureGroup;
class CFigureExtremeMark;
class CFigureIconItem;
class ColorItem;
class FormulaLink;
class FormulaLineData;
struct KLineRecord;
struct SeriesValue;
struct SeriesValueExtra;
struct TitleTextItem;

// Bits of the painter's style word.
enum : DWORD {
  PAINTER_LEFT_SCALE = 0x10,
  PAINTER_RIGHT_SCALE = 0x40,
  PAINTER_BOTTOM_SCALE = 0x80,
  PAINTER_FIRST_VALUE_LABEL = 0x100,
  PAINTER_LAST_VALUE_LABEL = 0x200,
  PAINTER_CENTRED = 0x400,
  PAINTER_FILL_BACKGROUND = 0x800,
  PAINTER_BORDER = 0x1000,
  PAINTER_ZERO_LINE = 0x2000,
  PAINTER_DOTTED_EVEN_LINES = 0x4000,
  PAINTER_DATE_LABELS = 0x8000,
  PAINTER_LEFT_MARGIN = 0x10000,
  PAINTER_TOP_MARGIN = 0x20000,
  PAINTER_RIGHT_MARGIN = 0x40000,
  PAINTER_BOTTOM_MARGIN = 0x80000,
  PAINTER_MARK_SHOWN = 0x100000,
  PAINTER_NO_FIRST_BOTTOM_TICK = 0x800000,
  PAINTER_NO_LAST_BOTTOM_TICK = 0x1000000,
  PAINTER_PLAIN_VALUES = 0x2000000,
};

// Scale kinds.
enum : int {
  SCALE_LOG10 = 4,
  SCALE_LN = 5,
  SCALE_GOLDEN = 7,
  SCALE_QUARTERS = 8,
};

// Display-option flags of the shared display settings that the painter reads.
enum : DWORD {
  DISPLAY_DOTTED_HGRID = 0x02,
  DISPLAY_VGRID = 0x08,
  DISPLAY_SOLID_HGRID = 0x10,
  DISPLAY_BUTTON_ICONS = 0x80,
};

// Marker kinds of DrawMarker.
enum : int {
  MARKER_PLUS = 1,
  MARKER_CROSS = 2,
  MARKER_ASTERISK = 4,
  MARKER_CIRCLE = 8,
  MARKER_TRIANGLE = 16,
  MARKER_DIAMOND = 32,
  MARKER_SQUARE = 64,
  MARKER_FILLED_CIRCLE = 128,
  MARKER_FILLED_TRIANGLE = 256,
  MARKER_FILLED_DIAMOND = 512,
  MARKER_FILLED_SQUARE = 1024,
  MARKER_INVERT = 2048,
  MARKER_DOWN_TRIANGLE = 4096,
  MARKER_ICON = 8192,
  MARKER_TEXT = 0x4000,
};

// Title-button bits.
enum : DWORD {
  TITLEBUTTON_CLOSE = 0x20,
  TITLEBUTTON_ICON_A = 0x40,
  TITLEBUTTON_ICON_B = 0x80,
  TITLEBUTTON_PREV = 0x100,
  TITLEBUTTON_NEXT = 0x200,
  TITLEBUTTON_FRAMED = 0x800,
};

// Main-chart kinds: the command ids of the K-line page's kind menu.
enum : int {
  KIND_CANDLE = 28724,
  KIND_CLOSE_LINE = 28725,
  KIND_OHLC = 28726,
  KIND_TOWER = 28727,
  KIND_COMPRESSED = 28728,
  KIND_NEWPRICE = 28730,
  KIND_OX = 28731,
};

// The hit kind of the K-line records.
constexpr WORD HIT_KLINE_RECORDS = 241;

// The main-chart object's kind state for one drawing pass. The close-line and tower fields
// carry from record to record and are -1 at the start of every pass.
struct KLineKindState {
  INT32 flags = 0;  // 0x2000: no container or extreme-mark lookup; bit 31: no record icons
  INT32 kind = KIND_CANDLE;
  double totalVolume = 0;
  INT32 closeX = -1, closeY = -1;
  INT32 towerDirection = -1;  // 1 rising, 0 falling
  INT32 towerTop = -1, towerBottom = -1;
  void ResetPass() { closeX = closeY = towerDirection = towerTop = towerBottom = -1; }
};

// What one record's routine is given: direction, x, the two y, the body and the four tools.
struct KLineBarGeometry {
  BOOL rising = FALSE;
  int x = 0, y1 = 0, y2 = 0;
  RECT body{0, 0, 0, 0};
  HPEN risePen = nullptr;
  HBRUSH riseBrush = nullptr;
  HPEN fallPen = nullptr;
  HBRUSH fallBrush = nullptr;
  // Both pens solid and one pixel wide: an outline may go out as one polyline.
  bool thinPens = false;
};

struct ValueAtIndex;

class CFigurePainter : public CFigurePainterBase {
 public:
  explicit CFigurePainter(CKPMinuteFigure* pOwner);
  ~CFigurePainter() override;

  // ---- Virtual operations ----
  BOOL SetWorldRect(double x0, double y0, double x1, double y1) override;
  void DrawBottomScale() override;
  void DrawLeftScale() override;
  void DrawRightScale() override;
  void DrawLeftCentredScale() override;
  void DrawRightCentredScale() override;
  void DrawGrid() override;
  void DrawMiddleLine(int x1, int y1, int x2, int y2, int nWidth, int nStyle) override;
  int HitTestShape(DWORD dwStyle, POINT point, RECT rect, int nIndex, int a, int b) override;
  void DrawLegendSample(int, COLORREF colour, int nRow, LPCSTR pszText) override;
  // The icons of the items at their (horizontal, vertical) values, inside the plot.
  void DrawIconsAt(const CFigureIconItem* const* ppItems, int nFirst, int nCount, const ColorItem* pItem) override;
  CPoint WorldToPixel(CPoint* pOut, double x, double y) override;
  virtual CPoint WorldToPixelF(CPoint* pOut, float x, float y);
  virtual void PixelToWorld(POINT point, float* pX, float* pY);

  // ---- Layout and ranges ----
  void SetRect(const RECT& rect) override;
  void SetValueRange(double dMin, double dMax, double dStep, double dRef, int nDivisor, int nDecimals, int nThird,
                     const void* = nullptr) override;
  void SetHorizontalRange(double dMin, double dMax, double dStep, double dRef, int nUnit, int nDecimals,
                          int nThird, const void* = nullptr);
  void SetMargins(int nLeft, int nTop, int nRight, int nBottom);
  AxisRecord* GetAxisInfo(int nSide);
  void SetBottomDivisions(int n);
  void SetValueDivisions(int n);
  void SetScaleKind(int nKind) { m_scaleKind = nKind; }
  BOOL IsScaleKind(int nKind) const { return m_scaleKind == nKind; }
  // The page's figures (CKPMinuteFigure*) and figure groups (CFigureGroup*).
  void SetFigureList(CPtrArray* pFigures, CPtrArray* pContainers);
  CPtrArray* GetFigureList() const { return m_siblings; }
  CRect GetFrameRect() const { return m_frame; }
  CRect GetTitleBandRect() const;
  CRect GetMarginRect(DWORD dwSide) const;
  const int* GetMargins() const { return m_margins; }
  int ValueToOffset(double dValue) const;
  void BeginDraw(CDC* pDC) override;
  void EndDraw(CDC* pDC) override;
  void DrawFrame(BYTE bExtendBottom) override;
  void DrawDottedLine(int x1, int y1, int x2, int y2, signed char nStep, const ColorItem* pItem);
  void DrawRectLines(int left, int top, int right, int bottom);
  void DrawCross(POINT centre, int h);
  CFont* GetFont(int nKind) const;
  ColorItem GetVGridColour() const;
  ColorItem GetBorderColour() const;
  ColorItem GetScaleColour() const;
  ColorItem GetAxisTextColour() const;
  static void CopyColorItem(ColorItem* pDest, const ColorItem* pSource);
  void AddScaleLevel(double dValue, BOOL bClear);
  int GetScaleLevelCount() const { return (int)m_scaleLevels.GetSize(); }
  double GetScaleLevel(int i) const { return i >= 0 && i < m_scaleLevels.GetSize() ? m_scaleLevels[i] : 0.0; }
  // Null-terminated lists of pointers; false when a value is a missing or unknown marker.
  static BOOL AreIntsValid(const INT32* p, ...);
  static BOOL AreDoublesValid(const double* p, ...);
  static BOOL AreFloatsValid(const float* p, ...);
  static float PowInt(float x, int n);

  // ---- Scale labels and axis sizes ----
  // Packed: (characters << 16) | width, 8 for an empty text; else width + the left inset.
  int GetValueLabelWidth(CDC* pDC, BOOL bPacked);
  int GetValueLabelAt(CString* pOut, int, POINT point);
  void MeasureAxes(CDC* pDC);
  int* ComputeMargins(int* pOut, DWORD dwFlags, CDC* pDC);
  void RecomputeMargins(CDC* pDC, int = 0, int = 0);
  static CString GetUnitLabel(double p);

  // ---- Markers, texts, fonts and images ----
  void DrawMarker(int x, int y, int nKind, int nSize, LPCSTR pszText = "");
  void DrawMarkerAt(double x, double y, int nKind, int nSize);
  void DrawCircle(int x, int y, int r);
  void DrawTextAt(int x, int y, double dAngle, LPCSTR pszText, int = 0, int nFlags = 0, int = 0);
  int SetFontSize(int nKind);
  void DrawAxisUnitText(LPCSTR pszText, BOOL bBottom);
  void DrawMarginText(LPCSTR pszText, int nSide);
  static void FormatFixed(int nDecimals, CString& text, double dValue);
  void FormatDateLabel(int nValue, CString& text, BOOL bLast);
  static CString GetProgramFolder();
  static CString GetFaceFolder(int nFace);
  static CString GetImagePath(LPCSTR pszFile, int nFace);
  int DrawBitmapFile(CDC* pDC, int x, int y, LPCSTR pszFile, int nFace, DWORD dwMode);
  int DrawNumberedBitmap(CDC* pDC, int x, int y, int nNumber, int nFace, DWORD dwMode);
  static int LoadBitmapFile(CBitmap* pBitmap, LPCSTR pszPath, CPalette* pPalette);
  void SetTextAlign(int nHorizontal, int nVertical) {
    m_textAlignH = nHorizontal;
    m_textAlignV = nVertical;
  }
  static LOGFONT& SharedLogFont();

  // ---- Mark rectangle, containers, hit tests and title buttons ----
  void SetMarkRect(int left, int top, int right, int bottom, CKPMinuteFigure* pLeave, int nMode);
  void ClearMarkRect();
  CRect GetMarkRect() const;
  const CRect& GetStoredMarkRect() const { return m_markRect; }
  static int& SharedMarkWidth();
  static BOOL NearPoint(POINT a, POINT b, POINT p);
  static BOOL NearSegment(POINT a, POINT b, POINT p);
  BOOL OwnerInFirstContainer() const;
  CFigureGroup* FindFigureContainer(CKPMinuteFigure* pFigure) const;
  CKPMinuteFigure* FindPreviousVisibleFigure(CKPMinuteFigure* pFigure, int nDirection) const;
  CFigureExtremeMark* GetOwnerExtremeMark(int nWhich) const;
  BOOL IsRisingAt(int nIndex) const;
  CRect GetCornerRect(int nMode) const;
  int HitTestTitleButtons(int x, int y, DWORD dwButtons) const;
  void DrawTitleButtons(DWORD dwButtons);

  // ---- Title lines ----
  int DrawIndicatorTitle(CKPMinuteFigure* pFigure, FormulaLink* pLink, CPtrArray* pLines, int nBar, int,
                         SHORT nDecimals, DWORD dwValueFlags, DWORD dwOptions, DWORD dwKindFlags, int nOffset) override;
  int DrawTitleText(const CArray<TitleTextItem, TitleTextItem&>* pItems);
  int DrawTitleItems(const TitleTextItem* pFirst, ...);

  // ---- K-line records ----
  // pX holds 8-byte entries whose first float is the x of each shown record.
  void DrawKLineRecords(KLineKindState* pState, const void* pX, int, int nXCount, const KLineRecord* pRecords,
                        int nFirst, int nCount, int nBarWidth, const ColorItem* pRiseLine, const ColorItem* pFallLine,
                        const ColorItem* pRiseFill, const ColorItem* pFallFill);
  int DrawKLineBar(KLineKindState* pState, const KLineRecord& record, CFigureGroup* pContainer, int, int,
                   KLineBarGeometry& g, int nIndex);
  void DrawCandle(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g);
  void DrawCloseLine(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g);
  void DrawOhlcBar(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g);
  void DrawTowerColumn(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g);
  void DrawVolumeWidthCandle(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g);
  void DrawOxColumn(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g);
  void DrawRecordIcons(int x, int y, const KLineRecord& record);
  void DrawExtremeLabel(int x, int yHigh, int yLow, const ValueAtIndex* pLowest, const ValueAtIndex* pHighest);
  // The index of the first record hit, or -1.
  int HitTestKLineRecords(DWORD dwStyle, POINT point, const void* pX, int, int nXCount, const KLineRecord* pRecords,
                          int nFirst, int nEnd, int nBarWidth, int nExtra);
  // Marks a point of the selected series, at least the gap away from the last one marked.
  int DrawSpacedMarker(int x, int y, int* pLastX, int nGap);

  // ---- Series ----
  // One formula output line in its drawing style (values with formula drawing items excepted).
  void DrawFormulaLine(DWORD dwStyle, const void* pX, int, int nXCount, const SeriesValue* pValues, int nFirst,
                       int nCount, int nBarWidth, const ColorItem* pLine, const ColorItem* pRiseLine,
                       const ColorItem* pFallLine, const ColorItem* pRiseFill, const ColorItem* pFallFill,
                       int nLineIndex, const SHORT* pSideBySide, int nRecordOffset = 0);
  // The index of the item hit, or -1.
  int HitTestFormulaLine(DWORD dwStyle, POINT point, const void* pX, int, int nXCount, const SeriesValue* pValues,
                         int nFirst, int nCount, const KLineRecord* pRecords, int nBarWidth, int nLineIndex,
                         int nExtra, const SHORT* pSideBySide);
  // Sticks from the bottom, rising or falling by the 10-byte records' or the integers' order.
  void DrawSticksByRecord(const void* pX, const BYTE* pRecords, const INT32* pValues, int nCount, INT32 nMax,
                          INT32 nMin, const ColorItem* pRise, const ColorItem* pFall);
  void DrawSticksByValue(const void* pX, const INT32* pCompare, const INT32* pValues, int nCount, INT32 nMax,
                         INT32 nMin, const ColorItem* pRise, const ColorItem* pFall);
  // Sticks up and down from the middle; x positions are pixels.
  void DrawCentredSticks(const void* pX, const INT32* pValues, int nCount, INT32 nMax, const ColorItem* pRise,
                         const ColorItem* pFall);
  // Sticks up and down from the line at yZero; a value of nSpan is nSpanPixels long.
  void DrawZeroLineBars(const void* pX, const INT32* pValues, int nCount, INT32 nSpan, int nSpanPixels, int yZero,
                        const ColorItem* pRise, const ColorItem* pFall);
  void DrawIntLine(DWORD dwStyle, const void* pX, const INT32* pValues, int nCount, INT32 nMax, INT32 nMin,
                   const ColorItem* pItem);
  // Over 10-byte records (value, flag byte): icons after flagged records, spaced markers on request.
  void DrawMarkedLine(DWORD dwStyle, const void* pX, const BYTE* pRecords, int nCount, INT32 nMax, INT32 nMin,
                      const ColorItem* pItem, BOOL bSpaced);

  // ---- Formula drawing items ----
  // One item with its points (P and Q may be moved); the result is -1.
  int DrawFormulaItem(int, int, const ColorItem* pLine, POINT& P, POINT& Q, const SeriesValue& value,
                      const SeriesValueExtra& extra, int& nIndex, int w, const void* pXEntry, POINT& R, POINT& S, int);

  // ---- State ----
  WORD GetHitKind() const { return m_hitKind; }
  void SetHitKind(WORD w) { m_hitKind = w; }
  CDC* GetDC() const { return m_dc; }
  CKPMinuteFigure* GetOwner() const { return m_owner; }
  double GetValueMin() const { return m_valueMin; }
  double GetValueMax() const { return m_valueMax; }
  int GetMinSide() const { return m_minSide; }
  CPoint GetLastPoint() const { return m_lastPoint; }
  // The cells of the colour fields, which the figures may point at other items.
  ColorItem** BackgroundCell() const { return m_colBackground; }
  ColorItem** TitleCell() const { return m_colTitle; }
  ColorItem** AxisTextCell() const { return m_colAxisText; }

  // ---- What the page containers keep per figure ----
  void ClearMarkBits() { m_dwMarkBits = 0; }
  void SetMark(DWORD dwBits) { m_dwMarkBits = dwBits; }
  DWORD GetMarkBits() const { return m_dwMarkBits; }

 protected:
  // A pen of an item for one call: a negative (unset) style draws solid.
  static HPEN MakePen(const ColorItem* pItem);
  // The pen MakePen makes of the item is solid and one pixel wide.
  static bool IsThinSolidPen(const ColorItem* pItem);
  const ColorItem* Item(ColorItem** ppCell) const { return ppCell ? *ppCell : nullptr; }
  // The owner's style word; 0 without owner.
  WORD OwnerStyle() const;
  BOOL OwnerClosedFrame() const;
  // The value range of the narrow scales: (min, max) divided by the unit power.
  int ScaleForWidth(int nAvailable, double* pMin, double* pMax);
  void DrawValueLabelAndTick(int i, int nTickStep, int nTicks, double dMin, double dMax, double dRatio,
                             double dPower, BOOL bRight);
  void DrawCentredScale(BOOL bRight);
  void DrawItemSeries(const void* pX, int nXCount, const SeriesValue* pValues, int nFirst, int nCount, int nBarWidth,
                      const ColorItem* pLine);
  void DrawOrderBars(const SeriesValue* pSix);
  bool DrawSeriesKind(BYTE kind, const SeriesValueExtra* pItem, const SeriesValue* pValues, int nFirst, int i,
                      int nEnd, const void* pX);
  void DrawSticks(const void* pX, const BYTE* pCompare, int nStride, const INT32* pValues, int nCount, INT32 nMax,
                  INT32 nMin, const ColorItem* pRise, const ColorItem* pFall);
  void DrawIntSeries(DWORD dwStyle, const void* pX, const BYTE* pValues, int nStride, int nCount, INT32 nMax,
                     INT32 nMin, const ColorItem* pItem, BOOL bMarked, BOOL bSpaced);
  int DrawTitleEntries(const TitleTextItem* const* ppItems, int nCount, BOOL bList);
  int ComputeAxisSize(CDC* pDC, CFont* pFont, LPCSTR pszText, BOOL bHeight);
  // The record's bar in the kind, with the pens and brushes of the geometry.
  void DrawBarOfKind(KLineKindState* pState, const KLineRecord& record, KLineBarGeometry& g);

  CRect m_inner;
  BYTE m_keepDc = 0;
  BYTE m_printMode = 0;
  int m_oldBkMode = 0;
  int m_printScale = 8;
  WORD m_hitKind = 0xFFFF;
  double m_valueMin = 0.0;
  double m_valueMax = 0.0;
  double m_valueStep = 1.0;
  double m_valueRef = 0.0;
  int m_valueDivisor = 1;
  int m_valueDecimals = 0;
  int m_valueParam3 = 0;
  CArray<double, double> m_scaleLevels;
  double m_hMin = 0.0, m_hMax = 0.0;
  double m_hStep = 1.0, m_hRef = 0.0;
  int m_hUnit = 1, m_hDecimals = 0, m_hParam3 = 0;
  ColorItem** m_colBackground = nullptr;
  ColorItem** m_colVGrid = nullptr;
  ColorItem** m_colHGrid = nullptr;
  ColorItem** m_colBorder = nullptr;
  ColorItem** m_colScale = nullptr;
  ColorItem** m_colAxisText = nullptr;
  ColorItem** m_colTitle = nullptr;
  double m_xScale = 0.0, m_yScale = 0.0;
  double m_world[4] = {0, 0, 0, 0};
  int m_minSide = 0;
  int m_textAlignH = 0;
  int m_textAlignV = 0;
  int m_scaleKind = 0;
  int m_margins[4] = {0, 0, 0, 0};
  AxisRecord m_axes[4];
  CPtrArray* m_siblings = nullptr;
  CPtrArray* m_containers = nullptr;
  CKPMinuteFigure* m_owner = nullptr;
  CRect m_frame;
  CDC* m_dc = nullptr;
  CPoint m_lastPoint;
  CRect m_markRect;
  int m_bottomTicks = 50;
  int m_valueTicks = 50;
  int m_bottomDivisions = 10;
  int m_valueDivisions = 10;
  BYTE m_tickLeft = 3, m_tickTop = 3, m_tickRight = 3, m_tickBottom = 4;
  int m_bottomTickStep = 5;
  int m_valueTickStep = 5;

 private:
  DWORD m_dwMarkBits = 0;
};

// The painter a figure of the program draws through. Every figure is given this painter at
// its creation once InstallFigurePainter ran (the program runs it at start); null for a figure
// made before.
inline CFigurePainter* PainterOf(const CKPMinuteFigure* pFigure) {
  return pFigure ? static_cast<CFigurePainter*>(pFigure->GetPainter()) : nullptr;
}
inline CFigurePainter* PainterOf(const CKPMinuteFigure& figure) { return PainterOf(&figure); }
// Makes every figure made afterwards draw through a CFigurePainter.
void InstallFigurePainter();

// The named items of the shared display settings that the painter reads; null when the
// catalogue has none of that name.
ColorItem* FindPainterColour(LPCSTR pszName);
CFont* FindPainterFont(LPCSTR pszName);
