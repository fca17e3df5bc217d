// The Gann analysis page: a pane that shows one of the two Gann tools, chosen by the tool
// code of the page parameters (112 the square, 113 the hexagon), gives it the start price of
// the current security and passes it the mouse, the keys, the tip and the context menu. Both
// tools, once made, stay children of the pane with their zoom, pan, parameters and marks.
#pragma once

#include <new>

#include "controls/dialogs/TipDialogText.h"
#include "chartlib/panes/CutBase.h"
#include "core/securities/PageParams.h"

class CDrawGannBase;

class CCutGannAnalysis : public CCutBase {
  DECLARE_DYNCREATE(CCutGannAnalysis)

 public:
  CCutGannAnalysis();
  CCutGannAnalysis(CViewObject* pView, const StockRecord* pStock);

  // Copies the view's page parameters (nothing for null).
  void SetPageParams(const PageParams* pParams);
  // Chooses the tool of the page parameters' tool code and gives it the security's start
  // price; 0 when the code names no tool or the tool cannot be made.
  int SelectTool(const StockRecord* pStock, CViewObject* pView);
  CDrawGannBase* GetCurrentTool() const { return m_pTool; }

  // ---- Events passed to the tool ----
  virtual int ShowParamDialog();
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonUp(UINT nFlags, int x, int y, LPARAM lExtra) override;
  BOOL CanFocus(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Page Up and Down zoom, End and Home reset zoom and pan, the arrows pan; other keys are
  // left to the view.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // The tool's tip for a point, shown by the owner view; 0 when the tool gives none.
  virtual int ShowTip(POINT point);
  int ShowContextMenu(CViewObject* pView, int x, int y) override;
  int HitTest(int x, int y, CViewObject* pView, int nFlag, LPARAM lExtra) override;
  int OnCommand(WPARAM wParam, LPARAM lParam) override;

  // ---- Page ----
  // The tool fills the pane.
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  // The pane asks for the data of its linked main view.
  void Refresh() override { RequestData(); }
  virtual void RequestData();
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  int ChangeStock(const StockRecord* pRecord) override;
  // The pane's own name, else the tool's.
  CString GetName() const override;
  const TipDialogText& GetTip() const { return m_Tip; }

  PageParams m_Params{};

  // A test switch: the next allocations of panes (and of tools) fail.
  static void* operator new(size_t nSize, const std::nothrow_t&) noexcept;
  static void* operator new(size_t nSize) { return ::operator new(nSize); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  static int s_nFailAllocations;

 private:
  // The child tool of a tool code, or null.
  CDrawGannBase* FindTool(int nCode) const;

  TipDialogText m_Tip;
  CDrawGannBase* m_pTool = nullptr;
};
