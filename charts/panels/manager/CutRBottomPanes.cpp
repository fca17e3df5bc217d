// The lower right pane's sub-panes of volume by price (40002), the cost distribution (40008),
// the price statistics (40024), the futures positions (40028) and the indicator K-line pane
// (40041): building, layout, requests, keys and the change of security.
#include "platform/platform.h"

#include "chartlib/views/ViewObject.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/CutRKLine.h"
#include "charts/panels/quotes/DrawRForexInfo.h"
#include "charts/panels/quotes/DrawRFutures.h"
#include "charts/panels/quotes/DrawRPriceVolume.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/securities/StockRecord.h"

namespace {
// "[个股-右小图成]"
const char kCostPaneName[] = "[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xB3\xC9]";
constexpr DWORD kPriceVolumeFramed = 0x1000;
}  // namespace

// Returns null for a known command too, as long as BuildOwnPane has not made that pane yet. The
// cost and K-line panes share m_pKLine, at index 0 and 1.
CKPBase* CCutRBottom::OwnPaneOf(int nCommand) const {
  switch (nCommand) {
    case PANEL_CMD_PRICE_VOLUME: return m_pPriceVolume;
    case PANEL_CMD_PRICE_STAT: return m_pPriceStat;
    case PANEL_CMD_POSITION: return m_pPosition;
    case PANEL_CMD_COST: return m_pKLine[0];
    case PANEL_CMD_KLINE: return m_pKLine[1];
    default: return nullptr;
  }
}

// Builds a pane at the first call for its command and reuses it afterwards; TRUE means that the
// command is known and a security is set, not that something new was made.
BOOL CCutRBottom::BuildOwnPane(int nCommand) {
  if (!m_pStock) return FALSE;
  // Enters a new pane among the own objects, in m_SubPanes and, when there is a view, in that
  // view. It runs in the creation branches only, so a pane is entered once.
  auto adopt = [&](CKPBase* p) {
    AddOwnObject(p);
    p->SetOwner(m_pView);
    m_SubPanes.Add(p);
    if (m_pView) m_pView->AddObject(p);
  };
  switch (nCommand) {
    case PANEL_CMD_PRICE_VOLUME:
      if (!m_pPriceVolume) {
        m_pPriceVolume = new CDrawRPriceVolume(CRect(), CRect(60, 30, 30, 40));
        m_pPriceVolume->AddStyle(kPriceVolumeFramed);
        adopt(m_pPriceVolume);
        m_pPriceVolume->SetSecurity(m_pStock);
      }
      return TRUE;
    case PANEL_CMD_PRICE_STAT:
      if (!m_pPriceStat) {
        m_pPriceStat = new CDrawRPriceStat(CRect());
        adopt(m_pPriceStat);
        m_pPriceStat->InitLayout(m_pView);
        m_pPriceStat->SetStockList(m_pStock, 1, m_pView);
      }
      return TRUE;
    case PANEL_CMD_POSITION:
      if (!m_pPosition) {
        m_pPosition = new CDrawRFuturesPosition(CRect());
        adopt(m_pPosition);
        m_pPosition->InitLayout(m_pView);
        m_pPosition->SetStockList(m_pStock, 1, m_pView);
      }
      return TRUE;
    case PANEL_CMD_COST:
    case PANEL_CMD_KLINE: {
      // The same number indexes m_pKLine and tells CCutRKLine which figure to create.
      const int nKind = nCommand == PANEL_CMD_COST ? 0 : 1;
      if (!m_pKLine[nKind]) {
        m_pKLine[nKind] = new CCutRKLine(CRect(), m_pStock, m_pView, nKind);
        if (nKind == 0) m_pKLine[nKind]->SetName(kCostPaneName);
        adopt(m_pKLine[nKind]);
        // CreateFigure makes a new figure at each call, so it belongs in this branch, which runs
        // once per pane.
        if (CDrawTechKLine* pFigure = m_pKLine[nKind]->CreateFigure(nCommand)) {
          pFigure->SetStockRecord(m_pStock);
          if (m_pView) m_pView->AddObject(pFigure);
        }
      }
      // This also runs for a pane that already exists: GetFigure puts its figure into the data
      // provider's slot again and has the page feed it. The returned pointer is not needed.
      m_pKLine[nKind]->GetFigure(TRUE);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CCutRBottom::LayoutOwnPane(int nCommand, const RECT& rect, CViewObject* pView) {
  // The result can be ignored: the null test below catches an unknown command and a missing
  // security. A pane built earlier is laid out even when no security is set now.
  BuildOwnPane(nCommand);
  CKPBase* pPane = OwnPaneOf(nCommand);
  if (!pPane) return FALSE;
  CRect r = rect;
  r.bottom -= 3;
  // Keeps a very low rectangle from turning over: top 100 and bottom 102 give bottom 99 after the
  // gap, which is raised to 100.
  if (r.bottom < r.top) r.bottom = r.top;
  pPane->SetRect(&r, pView);
  ShowSubPanes(m_pQuote, pPane, pView, nCommand, r);
  return TRUE;
}

// The result tells whether the command is handled here, not whether there is something to send:
// TRUE with a null *ppOut means no packet. ppOut must be valid, while ppStock and pLength may be
// null for the two tables.
BOOL CCutRBottom::BuildOwnPaneRequest(int nCommand, StockRecord** ppStock, BYTE cSequence, int* pLength,
                                      BYTE** ppOut) {
  *ppOut = nullptr;
  if (pLength) *pLength = 0;
  CPtrArray packets;
  CWordArray lengths;
  SHORT n = 0;
  switch (nCommand) {
    case PANEL_CMD_PRICE_VOLUME:
      if (!m_pPriceVolume) return FALSE;
      if (ppStock) *ppStock = nullptr;
      *ppOut = m_pPriceVolume->BuildTickListRequest(ppStock, cSequence, pLength);
      return TRUE;
    case PANEL_CMD_PRICE_STAT:
      if (m_pPriceStat) m_pPriceStat->BuildRequest(&packets, cSequence, &n, &lengths, nullptr, 0, 0);
      break;
    case PANEL_CMD_POSITION:
      if (m_pPosition) m_pPosition->BuildRequest(&packets, cSequence, &n, &lengths, nullptr, 0, 0);
      break;
    default:
      return FALSE;
  }
  // A pane that is not built, or a table that adds no packet, ends here with the null output and
  // zero length set at the top.
  if (packets.GetSize() == 0) return TRUE;
  if (ppStock) *ppStock = m_pStock;
  *ppOut = (BYTE*)packets[0];
  if (pLength) *pLength = lengths[0];
  return TRUE;
}

// The return value says whether the current pane takes keys at all; the pane's own answer goes to
// *pResult, as 0 when it is not built.
BOOL CCutRBottom::OwnPaneKey(UINT nChar, UINT nRepCnt, UINT nFlags, int* pResult) {
  switch (m_nCommand) {
    case PANEL_CMD_PRICE_VOLUME:
      *pResult = m_pPriceVolume ? m_pPriceVolume->OnKeyDown(nChar, nRepCnt, nFlags) : 0;
      return TRUE;
    case PANEL_CMD_PRICE_STAT:
      *pResult = m_pPriceStat ? m_pPriceStat->OnKeyDown(nChar, nRepCnt, nFlags, m_pView) : 0;
      return TRUE;
    default:
      return FALSE;
  }
}

// Updates every built pane, shown or not, because BuildOwnPane hands over the security only when
// it creates a pane.
void CCutRBottom::ChangeOwnPanes(const StockRecord* pRecord) {
  if (m_pPriceVolume) {
    m_pPriceVolume->ClearRows();
    m_pPriceVolume->SetSecurity(pRecord);
  }
  if (m_pPriceStat) m_pPriceStat->SetStockList(pRecord, 1, m_pView);
  if (m_pPosition) m_pPosition->SetStockList(pRecord, 1, m_pView);
  for (CCutRKLine* pPane : m_pKLine)
    if (pPane && pPane->GetChildCount() > 0) {
      pPane->SetStockRecord(pRecord);
      if (auto* pFigure = dynamic_cast<CKPDrawObj*>(pPane->GetChildAt(0))) pFigure->ChangeStock(pRecord);
    }
}

// Clears the pointers and deletes nothing, as the panes were handed to AddOwnObject. Afterwards
// BuildOwnPane builds new ones, so this belongs with the release of the own objects.
void CCutRBottom::ForgetOwnPanes() {
  m_pPosition = nullptr;
  m_pPriceStat = nullptr;
  m_pPriceVolume = nullptr;
  m_pKLine[0] = m_pKLine[1] = nullptr;
}
