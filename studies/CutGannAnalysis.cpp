/*
 * Keeps one Gann tool in use at a time and routes the pane's work to it. SetPageParams has to come
 * before SelectTool, which reads the tool code from m_Params, finds or makes the matching child,
 * prepares it and stores it in m_pTool. The event handlers then pass their input to m_pTool and
 * fall back to a fixed answer or the base class while it is null. Data requests do not involve the
 * tool: the current page of the linked main view builds the packets, and this pane dispatches
 * them.
 */
#include "platform/platform.h"
#include "studies/CutGannAnalysis.h"

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/views/ViewObject.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/win/Input.h"
#include "studies/GannTools.h"

IMPLEMENT_DYNCREATE(CCutGannAnalysis, CCutBase)

namespace {
constexpr int kShowTipAction = 30010;
constexpr int kParamsCommand = 30080;
constexpr int kPanStep = 2;
// The request mode of the linked main view's requests.
constexpr int kGannRequestMode = 2;

// Gives null both when the test counter is above zero and when memory runs out, so callers need a
// single check. The counter is shared with the pane's own operator new: set to 1 before a pane is
// made with nothrow, it is used up by the pane and the tool is then allocated normally.
template <class T>
T* MakeGannTool() {
  if (CCutGannAnalysis::s_nFailAllocations > 0) {
    --CCutGannAnalysis::s_nFailAllocations;
    return nullptr;
  }
  return new (std::nothrow) T;
}
}  // namespace

int CCutGannAnalysis::s_nFailAllocations = 0;

// Being noexcept, a null from here makes the new expression yield null without running the
// constructor. The plain form of operator new does not look at the counter.
void* CCutGannAnalysis::operator new(size_t nSize, const std::nothrow_t&) noexcept {
  if (s_nFailAllocations > 0) {
    --s_nFailAllocations;
    return nullptr;
  }
  return ::operator new(nSize, std::nothrow);
}

CCutGannAnalysis::CCutGannAnalysis() = default;

// No tool is chosen here, so m_pTool stays null until SelectTool is called.
CCutGannAnalysis::CCutGannAnalysis(CViewObject* pView, const StockRecord* pStock) : CCutBase(CRect(), 0, nullptr) {
  AddStyle(0x3000);
  SetOwner(pView);
  if (pStock) SetStockRecord(pStock);
}

void CCutGannAnalysis::SetPageParams(const PageParams* pParams) {
  if (pParams) m_Params = *pParams;
}

// ---- The tool ----

int CCutGannAnalysis::SelectTool(const StockRecord* pStock, CViewObject* pView) {
  // The old tool is put away before the new code is checked, so after a failed selection the pane
  // has no current tool and the handlers give their fixed answers.
  if (m_pTool) {
    m_pTool->Show(0, pView);
    m_pTool = nullptr;
  }
  // Only the low byte names the tool: a selector of 0x0170 gives 0x70, which is 112, the square.
  const int nCode = m_Params.selector & 0xFF;
  if (nCode != GANN_PARAMS_SQUARE && nCode != GANN_PARAMS_HEXAGON) {
    CString text;
    text.Format("\xCE\xB4\xD6\xAA\xB5\xC4\xBD\xAD\xB6\xF7\xB9\xA4\xBE\xDF %d", nCode);  // 未知的江恩工具
    WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "CutGannAnalysis", 104, text));
    return 0;
  }
  BOOL bNew = FALSE;
  CDrawGannBase* pTool = FindTool(nCode);
  if (pTool) {
    pTool->Show(1, pView);
  } else {
    pTool = nCode == GANN_PARAMS_SQUARE ? static_cast<CDrawGannBase*>(MakeGannTool<CDrawGannSquare>())
                                        : static_cast<CDrawGannBase*>(MakeGannTool<CDrawGannHexagon>());
    bNew = TRUE;
  }
  if (!pTool) {
    WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "CutGannAnalysis", 104,
                                "\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3"));  // 分配内存错误
    return 0;
  }
  // Set for a found tool as well as a new one, because the view passed in can differ from that of
  // the last selection.
  pTool->SetOwner(pView ? pView : m_pView);
  pTool->SetParent(this);
  // The start price is the reference price in the market's price unit.
  int nUnit = 1000, nDecimals = 2;
  CViewObject* pOwner = pView ? pView : m_pView;
  if (pOwner && pOwner->GetDataProvider() && pStock) {
    nUnit = GetPriceUnit(pStock);
    // A zero unit would be a divisor below. With a unit of 1000, a previous close of 12340 gives a
    // start price of 12.34; without a security the start price is 0.
    if (nUnit == 0) nUnit = 1000;
    nDecimals = GetPriceDecimals(&pStock->m_Key);
  }
  pTool->SetStartPrice(pStock ? (float)pStock->m_lPrevClose / (float)nUnit : 0.0f, nDecimals);
  pTool->InvalidateLayout();
  // A pane that has not been laid out yet has an empty rectangle; its tool gets one later, through
  // SetRect.
  if (!m_rcCurrent.IsRectEmpty()) pTool->SetRect(&m_rcCurrent, nullptr);
  // A tool that FindTool returned is a child already and must not be added again.
  if (bNew) AddFigureObject(pTool);
  m_pTool = pTool;
  return 1;
}

CDrawGannBase* CCutGannAnalysis::FindTool(int nCode) const {
  const BOOL bSquare = nCode == GANN_PARAMS_SQUARE;
  auto isKind = [bSquare](CKPBase* p) -> CDrawGannBase* {
    if (bSquare) return dynamic_cast<CDrawGannSquare*>(p);
    return dynamic_cast<CDrawGannHexagon*>(p);
  };
  // The cast checks the class as well as the id: a missing child or one of another class gives
  // null, and the search goes on through all children.
  if (CDrawGannBase* pTool = isKind(FindChildById(bSquare ? GANN_SQUARE_ID : GANN_HEXAGON_ID))) return pTool;
  // The fixed ids are taken only while the process has given out fewer ids: a tool made later
  // keeps an ordinary id and is found by its class.
  for (int i = 0; i < GetChildCount(); ++i)
    if (CDrawGannBase* pTool = isKind(GetChildAt((SHORT)i))) return pTool;
  return nullptr;
}

int CCutGannAnalysis::SetRect(const RECT* pRect, CViewObject* pView) {
  const int nResult = CCutBase::SetRect(pRect, pView);
  // Only the current tool follows the pane's size. The other one is given m_rcCurrent when
  // SelectTool brings it back.
  if (pRect && m_pTool) m_pTool->SetRect(pRect, nullptr);
  if (pRect && pView) pView->RedrawObject(this);
  return nResult;
}

// ---- Events ----

int CCutGannAnalysis::ShowParamDialog() { return m_pTool ? m_pTool->ShowParamDialog() : 0; }

int CCutGannAnalysis::OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) {
  return m_pTool ? m_pTool->OnLButtonDown(nFlags, x, y, lExtra) : 0;
}

int CCutGannAnalysis::OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) {
  return m_pTool ? m_pTool->OnLButtonDblClk(nFlags, x, y, lExtra) : 0;
}

int CCutGannAnalysis::OnLButtonUp(UINT nFlags, int x, int y, LPARAM lExtra) {
  return m_pTool ? m_pTool->OnLButtonUp(nFlags, x, y, lExtra) : 0;
}

BOOL CCutGannAnalysis::CanFocus(UINT nFlags, int x, int y, LPARAM lExtra) {
  return m_pTool != nullptr || CCutBase::CanFocus(nFlags, x, y, lExtra);
}

// The base class sees every move first and its result is dropped. Without a tool the answer is 1,
// unlike the button handlers, which answer 0.
int CCutGannAnalysis::OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) {
  CCutBase::OnMouseMove(nFlags, x, y, lExtra);
  return m_pTool ? m_pTool->OnMouseMove(nFlags, x, y, lExtra) : 1;
}

int CCutGannAnalysis::OnKeyDown(UINT nChar, UINT, UINT) {
  // Without a view or a tool no key is taken, not even those listed below; 0 tells the caller that
  // the key was not used.
  if (!m_pView || !m_pTool) return 0;
  switch (nChar) {
    case VK_PRIOR: m_pTool->Zoom(FALSE); return 1;
    case VK_NEXT: m_pTool->Zoom(TRUE); return 1;
    case VK_END: m_pTool->Move(0, 0, FALSE, TRUE); return 1;
    case VK_HOME: m_pTool->Move(0, 0, TRUE, FALSE); return 1;
    case VK_LEFT: m_pTool->Move(-kPanStep, 0, FALSE, FALSE); return 1;
    case VK_UP: m_pTool->Move(0, -kPanStep, FALSE, FALSE); return 1;
    case VK_RIGHT: m_pTool->Move(kPanStep, 0, FALSE, FALSE); return 1;
    case VK_DOWN: m_pTool->Move(0, kPanStep, FALSE, FALSE); return 1;
    // F5, Esc and the page's shortcuts belong to the view.
    default: return 0;
  }
}

int CCutGannAnalysis::ShowTip(POINT point) {
  // The tool fills m_Tip, a member, so the pointer handed to the view stays good after this call
  // and GetTip can read the text later.
  if (!m_pTool || !m_pTool->GetTipText(&m_Tip, point)) return 0;
  return m_pView ? (int)m_pView->ExecutePanelCommand(kShowTipAction, &m_Tip) : 0;
}

int CCutGannAnalysis::ShowContextMenu(CViewObject* pView, int x, int y) {
  return m_pTool ? m_pTool->ShowContextMenu(pView, x, y) : -1;
}

int CCutGannAnalysis::HitTest(int x, int y, CViewObject* pView, int nFlag, LPARAM lExtra) {
  // The tool gets the point, but its result is not passed on: the pane reports 0 for any point.
  if (m_pTool) m_pTool->HitTest(x, y, pView, nFlag, lExtra);
  return 0;
}

int CCutGannAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kParamsCommand) return ShowParamDialog();
  return CCutBase::OnCommand(wParam, lParam);
}

// ---- Security and requests ----

int CCutGannAnalysis::ChangeStock(const StockRecord* pRecord) {
  // A null record is stored too but not passed to the linked view. The tool's start price is set
  // in SelectTool, not here.
  SetStockRecord(pRecord);
  if (pRecord && m_pView) m_pView->PassStockToLinkedView(pRecord);
  return 1;
}

int CCutGannAnalysis::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                   CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  if (pCount) *pCount = 0;
  // The page has no data of its own: it asks for what its linked main view shows.
  CViewObject* pMain = m_pView ? m_pView->GetLinkedMainView() : nullptr;
  CKPBase* pPage = pMain ? pMain->GetCurrentPage() : nullptr;
  // If the main view's current page is this very pane, the call below would recurse without end.
  // *pCount is already 0 on this way out.
  if (!pPage || pPage == this) return 0;
  return pPage->BuildRequest(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
}

void CCutGannAnalysis::RequestData() {
  if (!m_pView) return;
  // The number is taken first because the same one goes into building the packets and into
  // dispatching them; it is used up even when no packet results.
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT nCount = 0;
  BuildRequest(&packets, cSequence, &nCount, &lengths, &stocks, 0, 0);
  if (packets.GetSize() == 0) return;
  DispatchDataRequests(cSequence, &packets, &lengths, stocks.IsEmpty() ? nullptr : &stocks, kGannRequestMode);
}

CString CCutGannAnalysis::GetName() const {
  // The pane's own name wins; with neither a name nor a tool the result is the empty m_strName.
  if (!m_strName.IsEmpty() || !m_pTool) return m_strName;
  return m_pTool->GetName();
}
