// The analysis page of a market index ("[大盘-分时走势]"): the index trend, its volume and,
// below, one indicator chosen by the page kind: 21 and 30 the ADL (asked with 0x704), 22 and
// 31 the long/short line (0x705), 23 and 32 the buy and sell force (0x706). Another kind
// shows the trend and the volume only and asks for nothing.
#pragma once

#include "charts/intraday/CutIndexPage.h"

class CDrawPaneSplitter;

class CCutMajorIndexADLBBI : public CCutIndexPage {
  DECLARE_DYNCREATE(CCutMajorIndexADLBBI)

 public:
  CCutMajorIndexADLBBI();
  CCutMajorIndexADLBBI(const RECT& rect, CViewObject* pView, const StockRecord* pStock, int nPageKind);
  ~CCutMajorIndexADLBBI() override;

  // The base part, then the page kind as a 32-bit integer. A loaded page builds its figures.
  void Serialize(CArchive& ar) override;
  CString GetName() const override;

  // ---- The page ----
  void BuildFigures(CViewObject* pView, const StockRecord* pStock);
  void AllocateMinuteBuffers(int n);
  int ChangeStock(const StockRecord* pStock) override;
  int LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) override;

  // ---- Answers ----
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void MergeAnswer(const IndexAnswerView& answer);
  void MergePush(const BYTE* pEntry, int nAvailable);

  // ---- Drawing and keys ----
  int DrawTitle(void* pPainter) override;
  // Up and Down: the scale level; always 0.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

  // ---- State ----
  int GetPageKind() const { return pageKind; }
  WORD GetRequestType() const { return requestType; }
  CIntradayFigure* GetIndicatorFigure() const { return indicator; }
  CDrawTMajorIndexADL* GetAdlFigure() const { return adlFigure; }
  CDrawTMajorIndexBBI* GetLongShortFigure() const { return longShortFigure; }
  CDrawTBuySellForce* GetForceFigure() const { return forceFigure; }
  const INT32* GetAdlValues() const { return adlValues.Get(); }
  const INT32* GetLongShortValues() const { return longShortValues.Get(); }
  const INT32* GetBuyForce() const { return buyForce.Get(); }
  const INT32* GetSellForce() const { return sellForce.Get(); }

 protected:
  void ResetState();
  // The kind's type; a page without an indicator asks for nothing.
  WORD RequestTypeFor(BYTE, CPtrArray*, CWordArray*) override { return requestType; }
  // Every figure its series from the buffers.
  void UpdateFigures(int nCount, int nFirst, INT32 lHigh, INT32 lLow);
  void AddFigure(CIntradayFigure* pFigure, CViewObject* pView, BOOL bParent);
  CDrawPaneSplitter* AddSplitter(CViewObject* pView, CKPBase* pUpper, CKPBase* pLower, DWORD dwId);

  CDrawTBuySellForce* forceFigure = nullptr;
  CDrawTMajorIndexADL* adlFigure = nullptr;
  CDrawTMajorIndexBBI* longShortFigure = nullptr;
  CGlobalArray<INT32> adlValues;
  CGlobalArray<INT32> longShortValues;
  CGlobalArray<INT32> buyForce;
  CGlobalArray<INT32> sellForce;
  int pageKind = 0;
  WORD requestType = 0;
};
