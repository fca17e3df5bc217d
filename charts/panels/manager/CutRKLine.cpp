/*
 * Holds one technical chart figure in a small pane and publishes it in the data provider's slot
 * for the pane's kind. CreateFigure must run first, since layout and GetFigure work on the first
 * child and do nothing useful without it. GetFigure then fills the slot and has the analysis page
 * feed the figures; the destructor empties the slot again.
 */
#include "platform/platform.h"
#include "charts/panels/manager/CutRKLine.h"

#include "chartlib/data/DataProvider.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/CostDistribution.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"

// The shipped indicator of the small pane.
const char CCutRKLine::kIndicator[] = "MACD";

namespace {

// The indicator pane's figure with its own kind word.
class CRKLineFigure : public CDrawTechKLine {
 public:
  CRKLineFigure(const int* pMargins, LPCSTR pszName, int nLevel, int nKind)
      : CDrawTechKLine(CRect(), pMargins, pszName, nLevel, nullptr, nullptr) {
    // Set in the body, as a member of the base class cannot stand in the initialiser list.
    m_nFigureKind = nKind;
  }
};

}  // namespace

CCutRKLine::CCutRKLine(const RECT& rect, const StockRecord* pStock, CViewObject* pView, int nKind)
    : m_nKind(nKind) {
  m_rcCurrent = rect;
  SetOwner(pView);
  if (pStock) SetStockRecord(pStock);
}

CCutRKLine::~CCutRKLine() {
  // Empties the slot only while it still holds this pane's figure, because another pane of the
  // same kind may have put its own there. The figure's pointer is only compared, not used.
  if (m_pSlotProvider && m_pSlotProvider->GetPaneFigure(m_nKind) == m_pSlotFigure)
    m_pSlotProvider->SetPaneFigure(m_nKind, nullptr);
}

// The kind given to the constructor decides, not the argument; a kind other than 0 or 1 gives
// null.
CDrawTechKLine* CCutRKLine::CreateFigure(int) {
  CDrawTechKLine* pFigure = nullptr;
  DWORD dwClear = 0;
  if (m_nKind == 0) {
    pFigure = new CDrawTechKLine();
    dwClear = 0x40 | 0x40000;
  } else if (m_nKind == 1) {
    static const int kMargins[4] = {0, 0, 1, 0};
    pFigure = new CRKLineFigure(kMargins, kIndicator, 4, 0x2002);
    dwClear = 0x10 | 0x40 | 0x10000 | 0x40000;
  } else {
    return nullptr;
  }
  if (CFigurePainter* pPainter = PainterOf(pFigure)) {
    // Clears the kind's bits, sets 0x20100 and keeps the rest: for kind 0 a style of 0x50 becomes
    // 0x10 and then 0x20110.
    pPainter->SetStyle((pPainter->GetStyle() & ~dwClear) | 0x20100);
    pPainter->SetFigureList(nullptr, nullptr);
  }
  pFigure->SetOwner(m_pView);
  AddFigureObject(pFigure);
  return pFigure;
}

CDrawTechKLine* CCutRKLine::CreateFigureInto(int nCommand, CPtrArray* pArray, CKPBase* pObject) {
  CDrawTechKLine* pFigure = CreateFigure(nCommand);
  if (!pFigure) return nullptr;
  if (pArray) pArray->Add(pFigure);
  if (pObject) pObject->AddChild(pFigure);
  return pFigure;
}

// Publishes the figure at every call, whatever bWantFigure says; the flag only chooses between the
// figure and the pane as result.
CKPBase* CCutRKLine::GetFigure(BOOL bWantFigure) {
  CKPBase* pFirst = GetChildCount() > 0 ? GetChildAt(0) : nullptr;
  CDataProvider* pProvider = m_pView ? m_pView->GetDataProvider() : nullptr;
  if (pProvider && pFirst) {
    // When the view has come to another provider, the old one must not keep the figure in its
    // slot.
    if (m_pSlotProvider && m_pSlotProvider != pProvider && m_pSlotProvider->GetPaneFigure(m_nKind) == m_pSlotFigure)
      m_pSlotProvider->SetPaneFigure(m_nKind, nullptr);
    pProvider->SetPaneFigure(m_nKind, pFirst);
    m_pSlotProvider = pProvider;
    m_pSlotFigure = pFirst;
    // A pane shown after the page's bars arrived takes them now, not with the next answer.
    // The page of the pane's own view, else that of the frame's current view.
    CKPBase* pPage = m_pView->GetTechAnalysisPage();
    if (CViewObject* pCurrent = pProvider->GetDefaultView(); !pPage && pCurrent) pPage = pCurrent->GetTechAnalysisPage();
    if (auto* pTech = dynamic_cast<CCutTechAnalysis*>(pPage)) pTech->FeedPaneFigures(-1);
  }
  return bWantFigure ? pFirst : this;
}

int CCutRKLine::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pRect) return 0;
  CKPDrawObj::SetRect(pRect, pView);
  LayoutChildren(*pRect, pView, TRUE);
  return 1;
}

void CCutRKLine::LayoutChildren(const RECT& rect, CViewObject*, BOOL) {
  if (GetChildCount() == 0) return;
  CRect r = rect;
  // Kind 1 uses the upper two thirds. The division comes first and rounds down, so a height of 100
  // gives 66.
  if (m_nKind == 1) r.bottom = r.top + 2 * (r.Height() / 3);
  GetChildAt(0)->RequestLayout(r);
}

void CCutRKLine::Repaint(CViewObject* pView) {
  if (m_nKind == 0) SelectChartColorScheme();
  Invalidate(pView ? pView : m_pView);
}
