// What the two single-index pages share: the index trend over its volume (and, on the
// analysis page, an indicator below), the page-owned minute buffers, the cross-hair cursor
// with its XOR line and values, the mouse, the cursor and scale keys, and the repaint that
// marks the title of the focus view's page.
#pragma once

#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/panes/CutBase.h"
#include "charts/intraday/IndexFigures.h"
#include "charts/intraday/IndexPageBuffers.h"
#include "charts/intraday/IndexRecords.h"
#include "core/securities/StockRecord.h"

struct CommNotify;

// The repaint of the chart pages with an intraday trend figure: the figures repaint and the
// page redraws; when the view is an embedded one and its frame's active view, the trend
// figure's title strip carries the focus mark, else the mark goes.
void RepaintWithFocusMark(CCutBase* pPage, CIntradayFigure* pTrend, CViewObject* pView, WPARAM a, LPARAM b);

// The record of a completed, current answer or push, with its type; null for anything else.
const BYTE* AcceptedPacket(const CommNotify* pNotice, int& nLength, WORD& wType);
// Reads an index trend answer; a short or truncated one gets its line in the run log (a
// short one is dropped).
BOOL ReadIndexAnswerLogged(const BYTE* p, int nLength, LPCSTR pszSource, IndexAnswerView& answer);
// The number of minute slots of a market type's trading day: its minutes and the close.
int IndexSlotCount(WORD wType);

class CCutIndexPage : public CCutBase {
  DECLARE_DYNAMIC(CCutIndexPage)

 public:
  CCutIndexPage() = default;
  explicit CCutIndexPage(const RECT& rect) : CCutBase(rect, 0, nullptr) {}

  void UpdateData(CViewObject* pView, WPARAM a, LPARAM b) override;
  void Draw(CDC* pDC, int) override { DrawCursorLine(pDC); }
  void DrawCursorLine(CDC* pDC);

  // ---- Requests ----
  // Sends the page's request with its right-hand panel's in one batch.
  void RequestData();
  // The 28-byte request for the record (the page's own when *ppStock is null, stored there);
  // null when the page asks for nothing.
  BYTE* BuildRequest(const StockRecord** ppStock, BYTE cSequence, int* pLength, CPtrArray* pPackets,
                     CWordArray* pLengths);

  // ---- Layout ----
  // Lays the figures out again when the rectangle changed.
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  virtual int LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) = 0;
  // The trend figure's side axes (0x20020) on or off; the page is laid out again.
  virtual void SetAxisOption(int nValue);

  // ---- Mouse, keys and cursor ----
  int HitTest(int x, int y, CViewObject* pView, int nMoveCursor, LPARAM lExtra) override;
  int TrackMouse(int nCode, int x, int y, UINT nKeys, CViewObject* pView) override;
  int EndTrackMouse(int nCode, int x, int y, CViewObject* pView) override;
  HCURSOR GetCursor(int nCode);
  // The cursor keys (the view in lArg).
  int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) override;
  void StepScaleLevel(int nStep);
  void SetCursorIndex(int nIndex, int nIgnored, CViewObject* pView);
  // The cursor minute's time, value, change and volume texts.
  void UpdateCursorValues();
  const CStringArray& GetCursorTexts() const { return cursorTexts; }

  // ---- State (tests and the right-hand panels read it) ----
  CDrawTMajorIndexTrend* GetTrendFigure() const { return trendFigure; }
  CDrawTVolume* GetVolumeFigure() const { return volumeFigure; }
  int GetSlotCount() const { return slotCount; }
  int GetFilledCount() const { return filledCount; }
  int GetCursorIndex() const { return cursor; }
  int GetScaleLevel() const { return scaleLevel; }
  const MinutePoint* GetPoints() const { return points.Get(); }
  const INT32* GetVolumes() const { return volumes.Get(); }
  double GetLastCumulative() const { return lastCumulative; }

 protected:
  // The type of the page's request (0 none); the lists take requests that go before it.
  virtual WORD RequestTypeFor(BYTE cSequence, CPtrArray* pPackets, CWordArray* pLengths) = 0;
  // The title's first items: the security's name and the trend.
  void BeginTitle(CArray<TitleTextItem, TitleTextItem&>& items) const;
  static void AddTitleItem(CArray<TitleTextItem, TitleTextItem&>& items, LPCSTR pszText, COLORREF crColour);
  // A key that the cursor keys do not know; 0 not handled.
  virtual int OnOtherKey(UINT, CViewObject*) { return 0; }
  // The lowest figure: the time axis and the cursor line's end lie on it.
  CIntradayFigure* LowestFigure() const { return indicator ? indicator : volumeFigure; }
  INT32 SecurityReference() const { return m_pStock ? m_pStock->m_lPrevClose : 0; }
  // Minute i's price: its value when it traded or has one; else minute 0 the first-minute
  // price (the reference without one) and later minutes the minute before.
  void FillPrice(int i, INT32 lPrice, INT32 lFirstPrice);
  // A push entry's price and volume (its fields read into e): the minute again, or the minutes
  // the pushes skipped (the price before them, no volume) and the new one. The old filled
  // count; -1 when nothing was taken (no day yet, a short entry, a minute past the slots).
  int MergePushMinute(const BYTE* pEntry, int nAvailable, IndexPushFields& e);

  CDrawTMajorIndexTrend* trendFigure = nullptr;
  CDrawTVolume* volumeFigure = nullptr;
  CIntradayFigure* indicator = nullptr;  // the analysis page's indicator figure
  CPtrArray paneFigures;                 // the figures without the splitters: the painters' siblings
  int slotCount = 0;
  CGlobalArray<MinutePoint> points;
  CGlobalArray<INT32> volumes;
  int filledCount = 0;
  INT32 referencePrice = 0;
  double lastCumulative = 0;
  int cursor = -1;
  CKPBase* captured = nullptr;
  int scaleLevel = -1;
  CStringArray cursorTexts;
};
