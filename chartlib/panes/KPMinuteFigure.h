// The base of every figure (pane) that plots values against time: intraday trends, K-line
// and indicator panes, volume and index figures. It adds to a drawable a painter that owns
// the axes and the plotting rectangle, the shown data range, value scans over K-line
// records and integer series, the mapping between screen points and (item index, value)
// pairs, and the line studies that the user draws on the figure.
#pragma once

#include "chartlib/objects/KPDrawObj.h"
#include "formula/values/ColorItem.h"
#include "formula/values/SeriesValue.h"
#include "platform/base/List.h"

#include <vector>

class CFigureAnalysisObject;
class CFigureExtremeMark;
class CFigurePainterBase;
class CFigureSignalObject;
class CLineStudyBase;
class CWnd;
struct KLineRecord;
class StockRecord;

// Value kinds of the K-line scans.
enum : int {
  KFIELD_OPEN = 1,
  KFIELD_HIGH = 2,
  KFIELD_LOW = 3,
  KFIELD_CLOSE = 4,
  KFIELD_VOLUME = 5,  // the value at byte 24
  KFIELD_AMOUNT = 6,  // the value at byte 20
};

// The missing value of integer series and K-line fields.
constexpr INT32 MISSING_INT = 0x7FFFFFFF;

// Bits of the data-state word that mark pending changes of a figure.
constexpr DWORD FIGURE_PENDING_BITS = 0xE0000000;
// The style bit that asks for a redraw of the whole view.
constexpr DWORD KPSTYLE_REDRAW_VIEW = 0x100000;

// The view state bit that hides the figures' title lines.
constexpr DWORD VIEWSTATE_NO_TITLES = 0x400;
// The view command that opens the list of a figure's studies.
constexpr UINT VIEWCMD_STUDY_LIST = 30101;
// The figure kind of the K-line main figure, whose studies are kept per security.
constexpr DWORD FIGURE_KIND_KLINE_MAIN = 0x20000;
// The view's pending tool from the press that placed a study until the release.
constexpr int STUDY_JUST_PLACED = 0x75950000;
// The answer of OnStudyMouse when a study took the event.
constexpr int STUDY_HANDLE = -32000;

struct ValuePoint {
  double index;
  double value;
};

// What maps items and values to the screen: the value range (high at the top of the value
// axis, low at the bottom; both start missing), the layout rectangle over which the items
// are spread, the item count and the items' x positions (two floats per item, the first
// being the position). Kept together so that mapping a bar reads one plain record.
struct FigureAxes {
  SeriesValue high;
  SeriesValue low;
  CRect layout;
  int itemCount = 0;
  std::vector<float> x;
  // (layout width - 2) / (item count - 1); 0 with fewer than two items. The last value is
  // kept with the width and count it was made for.
  double Spacing() const {
    if (itemCount < 2) return 0;
    const int nWidth = layout.right - layout.left - 2;
    if (nWidth != spacingWidth || itemCount != spacingCount) {
      spacingWidth = nWidth;
      spacingCount = itemCount;
      spacing = (double)nWidth / (itemCount - 1);
    }
    return spacing;
  }

 private:
  mutable int spacingWidth = 0;
  mutable int spacingCount = 0;
  mutable double spacing = 0;
};

// An int32 range of a series scan.
struct IntRange {
  INT32 high;
  INT32 low;
};

// One entry of an item-position table.
#pragma pack(push, 1)
struct ItemPosition {
  float x;
  INT32 item;
};
#pragma pack(pop)
static_assert(sizeof(ItemPosition) == 8);

class CKPMinuteFigure : public CKPDrawObj {
  DECLARE_SERIAL(CKPMinuteFigure)

 public:
  CKPMinuteFigure();
  explicit CKPMinuteFigure(const RECT& rect);
  ~CKPMinuteFigure() override;

  // ---- Overrides ----
  // The line studies only.
  void Serialize(CArchive& ar) override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  // The painter's plot rectangle in screen coordinates.
  int GetTipRect(RECT* pRect, int x, int y) override;
  // The figure's pass through its painter: grid, frame with its scales, and the title line.
  void Draw(CDC* pDC, int nFlags) override;
  int OnLButtonDown(UINT, int, int, LPARAM) override { return 0; }
  int OnLButtonDblClk(UINT, int, int, LPARAM) override { return 0; }
  // The study-handle pseudo-index goes to the active study, the cursor kept in the plot.
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  void OnActivate(WPARAM wArg, LPARAM lArg) override;

  // ---- Own operations ----
  // An empty rectangle only lays the figure out again (and redraws in mode 2).
  virtual int SetRectEx(const RECT* pRect, CViewObject* pView, int nMode);
  virtual void SetPositionCount(int nCount);
  virtual void SetLayoutValue(int nValue);
  virtual void SetItemCount(int nCount, CWnd* pWnd);
  // -1 outside the items.
  virtual int GetItemX(int nIndex);
  virtual int GetItemValue(int nIndex);
  virtual void DrawLineStudies(CDC* pDC, int nFlags);
  virtual ValuePoint PointToValue(int x, int y);
  virtual POINT ValueToPoint(double dIndex, double dValue);
  virtual int IndexAtX(int x, int y, BOOL bBand);
  // The layout hook of the figures.
  virtual void OnLayout() {}
  virtual CRect IndexRangeRect(int nFirst, int nLast);
  virtual void SetNameText(LPCSTR pszText);
  // Makes the study active (redrawing the previous one) and runs the study operation.
  virtual int SetActiveStudy(CLineStudyBase* pStudy, CViewObject* pView, int nType, int nForce);
  // Codes: 0 properties of the active study, 1 duplicate, 2 delete (as the Delete key), 3
  // remove all, 4 ask the view for the list dialog, 5 nothing, 6 count.
  virtual int OnStudyCommand(CViewObject* pView, int nType, int nForce);
  virtual CLineStudyBase* DuplicateStudy(CLineStudyBase* pSource, CViewObject* pView);
  virtual void SetTitleText(LPCSTR pszText);
  virtual BOOL HasTitleData();
  virtual CRect GetPlotRect();
  virtual int FindItemAtX(const ItemPosition* pTable, float fSpacing, int x);
  // The record whose word carries the pending-change bits; none here.
  virtual DWORD* GetDataState() { return nullptr; }
  // The K-lines whose dates the items follow, locked until UnlockKLineData; none here (the
  // K-line panes answer their page's main bars).
  virtual const KLineRecord* LockKLineData(int* pCount) {
    if (pCount) *pCount = 0;
    return nullptr;
  }
  virtual void UnlockKLineData() {}
  virtual void DrawIndicatorTitle(CDC* pDC);
  // Lays the painter out over the rectangle with world units of plot pixels.
  void LayOutPainter(const RECT& rect);

  // ---- What the painter asks of its figure ----
  // Bit 0: the frame is closed, the horizontal grid solid and no right value scale is drawn.
  virtual WORD GetFigureStyle() const { return m_wFigureStyle; }
  void SetFigureStyle(WORD wStyle) { m_wFigureStyle = wStyle; }
  // The main chart's signal object, its two extreme-price marks and the pane's analysis
  // object; none here.
  virtual CFigureSignalObject* GetSignalObject() { return nullptr; }
  virtual CFigureExtremeMark* GetExtremeMark(int) { return nullptr; }
  virtual CFigureAnalysisObject* GetAnalysisObject() { return nullptr; }
  // Whether the bar at an index rose; the K-line panes answer from their records.
  virtual BOOL IsRisingAt(int) { return FALSE; }
  // The object whose style tells multi-day (0x200000) and tick (0x400000) pages: the page.
  virtual CKPBase* GetHostObject() { return GetParent(); }
  // The text of a bottom-axis label of a packed date or time: kind 2 a time of a multi-day
  // or tick page, 3 a date, 4 the last (full) date.
  virtual void FormatAxisLabel(CString& text, int nValue, int nKind);
  // Whether the host view shows the alternative caption highlighted; no by default.
  virtual BOOL IsTitleHighlighted() { return FALSE; }
  // The figure kind word; 0x20000 keeps the mark rectangle off the title.
  virtual DWORD GetFigureKind() { return 0; }
  // Where the figure's indicator title ended, so that an overlaid figure continues it.
  int GetTitleEnd() const { return m_nTitleEnd; }
  void SetTitleEnd(int x) { m_nTitleEnd = x; }

  // ---- Studies ----
  // A new tool of a command 30082-30100 through the installed factory; none for any other
  // command.
  CLineStudyBase* CreateLineStudy(int nCommand, const RECT& rect);
  void AddStudy(CLineStudyBase* pStudy);
  int GetStudyCount() const { return (int)m_Studies.GetCount(); }
  CLineStudyBase* GetStudyAt(int nIndex) const;
  CLineStudyBase* GetActiveStudy() const { return m_pActiveStudy; }
  BOOL IsActiveStudy(const CLineStudyBase* pStudy) const { return pStudy && pStudy == m_pActiveStudy; }
  // The first study whose hit test answers; the answer becomes the study hit code.
  CLineStudyBase* HitTestLineStudies(POINT point, CViewObject* pView);
  // A rectangle's corners as (bar, value) pairs and the value axis's bounds, truncated.
  void MapSegment(const RECT& rect, ValuePoint* pPairs, IntRange* pRange);
  // The screen point of a (bar, value) pair, bars outside the shown ones included.
  virtual POINT StudyToScreen(double dBar, double dValue);
  // The (bar, value) pair of a screen point, bars outside the shown ones included.
  virtual ValuePoint ScreenToStudy(int x, int y);
  virtual void GetStudyBounds(double* pTop, double* pBottom);
  // The drawing area in which the studies are cut and their handles shown: the rectangle
  // over which they are mapped.
  virtual CRect GetStudyArea() { return m_Axes.layout; }
  // The period code of the figure's series; 0 without one.
  virtual int GetSeriesPeriod() { return 0; }
  void RemoveAllStudies();
  // Takes the studies of a period out of the list and deletes them; the others stay in order.
  int DeleteStudiesOfPeriod(int nPeriod, CViewObject* pView);
  // The study list of a ".dawline" file of a format: N, then each study's kind and entry.
  // Reading appends; *pRead counts the studies read.
  void SerializeStudies(CArchive& ar, int nFormat, int* pRead);
  // Saves (bSave) or loads the studies of a security in its ".dawline" file; only for the
  // K-line main figure and a security with a code. 1 when done.
  BOOL SerializeDrawLines(const StockRecord* pStock, BOOL bSave);
  // "<code>.dawline" in the line-study folder; "<code>_<market type in hex>.dawline" for a
  // security other than the one its bare code finds. Empty without a code.
  static CString GetStudyFilePath(const StockRecord* pStock);
  // The hit-test slot of the studies: -32000 when a study took the event, 0 when nothing was
  // hit, -1 for the view's tracking mode 3, else the bar under the point + 1.
  int OnStudyMouse(int x, int y, CViewObject* pView, int nButtonDown, UINT nKeyFlags);
  // Delete removes the active study and saves; other keys go to it. 0 without one.
  int OnStudyKey(UINT nChar, UINT nRepCnt, UINT nFlags, CViewObject* pView);
  // What the view does when the button comes up after a study took the press: the tool is
  // cleared, the cursor freed, the figure redrawn and the studies saved.
  void EndStudyMouse(CViewObject* pView);
  // Follows a press that a study took until the button comes up; 1 when it did.
  int TrackStudyMouse(CViewObject* pView, int x, int y, UINT nKeyFlags);
  // The studies' slots of the drawable: hit test, key, cursor.
  int HitTest(int x, int y, CViewObject* pView, int nFlag, LPARAM lExtra) override;
  int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) override;
  HCURSOR GetHandleCursor(int nHandle) override;

  // ---- Scans ----
  // Over records first..end-1; see the source for the start values.
  void GetRangeExtremes(int nKind, const KLineRecord* pRecords, int nFirst, int nEnd, int* pMaxIndex,
                        int* pMinIndex, INT32* pMax, INT32* pMin);
  // The sum of a field over first..last; -2147483648.0 when nothing was counted.
  void GetFieldValue(int nKind, const KLineRecord* pRecords, int nFirst, int nLast, double* pOut);
  static INT32 ScanMax(const INT32* pSeries, int nFirst, int nEnd, INT32 nStartMax, IntRange* pRange);
  static INT32 ScanMaxValue(const INT32* pSeries, int nStart, int nEnd, INT32 nStartMax, double* pMin);
  static SeriesValue* ScanMaxSeries(SeriesValue* pResult, const SeriesValue* pSeries, int nStart, int nEnd,
                                    double dStartMax, double* pMin);
  static INT32 MaxAbsDeviation(const INT32* pSeries, int nFirst, int nEnd, INT32 nBase, INT32 nStart);
  static INT32 MaxDeviationOfPositive(const BYTE* pRecords, int nFirst, int nEnd, INT32 nBase, INT32 nStart);
  void GetPerItemValue(double dValue, double* pOut) const;
  static SeriesValue AddToSeriesValue(const SeriesValue& value, double d);
  static SeriesValue ScaleSeriesValue(double dFactor, const SeriesValue& value);
  static BOOL ValueEquals(const double* pRecord, double d) { return pRecord && *pRecord == d; }

  // ---- Data and layout ----
  void RedrawIn(CViewObject* pView);
  void SetDataRange(int nFirst, int nCount, BOOL bCap);
  int GetDataFirst() const { return m_nDataFirst; }
  int GetDataCount() const { return m_nDataCount; }
  BOOL ContainsText(LPCSTR pszText) const;
  void SetValueRange(double dHigh, double dLow) {
    m_Axes.high.value = dHigh;
    m_Axes.low.value = dLow;
  }
  double GetHigh() const { return m_Axes.high.value; }
  double GetLow() const { return m_Axes.low.value; }
  void SetLayoutRect(const RECT& rc) { m_Axes.layout = rc; }
  const CRect& GetLayoutRect() const { return m_Axes.layout; }
  // The x positions (the first float of each item's pair) and the item values.
  void SetXPositions(const float* pX, int nCount);
  void SetItemValues(const float* pValues, int nCount);
  int GetItemCount() const { return m_Axes.itemCount; }
  // The figure's painter; null for a figure made before any painter maker was installed.
  CFigurePainterBase* GetPainter() const { return m_pPainter; }
  CString GetTitleText() const { return m_Title.text1; }
  const CString& GetNameText() const { return m_strName2; }
  int GetStudyState() const { return m_nStudyState; }
  void SetStudyState(int nCode) { m_nStudyState = nCode; }

 protected:
  CPtrList m_Studies;
  CLineStudyBase* m_pActiveStudy = nullptr;
  int m_nStudyState = 0;
  FigureAxes m_Axes;
  int m_nLayoutValue = 0;
  int m_nLayoutCount = 0;
  CWnd* m_pOwnerWnd = nullptr;
  int m_nItemValueCount = 0;
  std::vector<float> m_ItemValues;
  int m_nDataFirst = 0;
  int m_nDataCount = 0;
  CString m_strName2;
  CFigurePainterBase* m_pPainter = nullptr;
  CIndicatorLineInfo m_Title;
  WORD m_wFigureStyle = 0;
  int m_nTitleEnd = 0;
};
