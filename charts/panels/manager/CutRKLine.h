// A small pane of the lower right pane that hosts one K-line figure: kind 0 the cost
// distribution, kind 1 an indicator pane over the upper two thirds. The figure is registered
// with the page's data provider, which fills it like the figures of the K-line page.
#pragma once

#include "chartlib/data/DataProvider.h"
#include "chartlib/panes/CutBase.h"

class CDrawTechKLine;

class CCutRKLine : public CCutBase {
 public:
  // The indicator of the kind-1 pane.
  static const char kIndicator[];

  CCutRKLine(const RECT& rect, const StockRecord* pStock, CViewObject* pView, int nKind);
  // Clears only the provider's figure reference of its own kind.
  ~CCutRKLine() override;

  // Builds the figure of the kind (none for another kind) and adopts it.
  CDrawTechKLine* CreateFigure(int nCommand);
  // The same, and the figure is also added to the array and to the object's children.
  CDrawTechKLine* CreateFigureInto(int nCommand, CPtrArray* pArray, CKPBase* pObject);
  // Sets the provider's figure reference of the kind and has the view's K-line page fill the
  // figure with the bars it holds; the figure (or the pane) is answered.
  virtual CKPBase* GetFigure(BOOL bWantFigure);

  int SetRect(const RECT* pRect, CViewObject* pView) override;
  void LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bFlag);
  // Chooses the shared colour scheme again (kind 0) and invalidates the pane.
  void Repaint(CViewObject* pView);

  int GetKind() const { return m_nKind; }

 private:
  int m_nKind;
  // The provider slot this pane's figure was handed to, so that the pane takes it back from
  // there even when its view changed since.
  CDataProvider* m_pSlotProvider = nullptr;
  CKPBase* m_pSlotFigure = nullptr;
};
