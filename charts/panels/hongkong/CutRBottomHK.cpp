// The lower right pane's Hong Kong tables: which table each slot and command holds, how the
// pane builds and lays one out, and the broker queue's language commands.
#include "platform/platform.h"

#include "chartlib/display/ChartDC.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/hongkong/DrawRHKList.h"
#include "charts/panels/hongkong/DrawRHKOrderBook.h"
#include "charts/panels/hongkong/DrawRHKQuote.h"
#include "charts/panels/tables/PanelRecords.h"

namespace {

// Index of each table in m_pHK, which HKTable fills on first demand. The order differs from that
// of the commands, so a command has to go through SlotOfCommand. HK_STOCK_QUOTE is missing from
// that map, so no command leads to it.
enum HKSlot {
  HK_STATIC_STOCK,
  HK_RELATED,
  HK_QUEUE_BUY_NAME,
  HK_QUEUE_SELL_NAME,
  HK_QUEUE_BUY_CODE,
  HK_QUEUE_SELL_CODE,
  HK_ORDER_BOOK,
  HK_TEXT_STOCK,
  HK_TEXT_WARRANT,
  HK_STATIC_WARRANT,
  HK_DETAIL_WARRANT,
  HK_STOCK_QUOTE,
  HK_DETAIL_STOCK,
};

// The slot of a command 40012-40023, or -1.
int SlotOfCommand(int nCommand) {
  // Indexed by nCommand - 40012, so the entries must stay in command order: 40014 gives index 2,
  // HK_QUEUE_BUY_CODE.
  static const int kSlots[] = {HK_TEXT_STOCK,     HK_ORDER_BOOK,      HK_QUEUE_BUY_CODE, HK_QUEUE_SELL_CODE,
                               HK_QUEUE_BUY_NAME, HK_QUEUE_SELL_NAME, HK_RELATED,        HK_STATIC_STOCK,
                               HK_DETAIL_STOCK,   HK_TEXT_WARRANT,    HK_STATIC_WARRANT, HK_DETAIL_WARRANT};
  return nCommand >= 40012 && nCommand <= 40023 ? kSlots[nCommand - 40012] : -1;
}

constexpr DWORD kHKViewStyleSpecial = 2;
constexpr DWORD kHKViewStyleLocked = 0x1000000;

}  // namespace

// Builds the slot's table on the first call and keeps the pointer in m_pHK for later ones. A slot
// outside the array, such as the -1 of SlotOfCommand, gives null. So does a table refused in the
// switch; its slot stays empty and a later call tries again.
CDrawRTable* CCutRBottom::HKTable(int nSlot) {
  if (nSlot < 0 || nSlot >= (int)std::size(m_pHK)) return nullptr;
  CDrawRTable*& slot = m_pHK[nSlot];
  if (slot) return slot;
  CViewObject* pView = m_pView;
  switch (nSlot) {
    case HK_STATIC_STOCK:
    case HK_STATIC_WARRANT: {
      auto* p = new CDrawRHKStaticData(pView, nSlot == HK_STATIC_STOCK);
      AddTable(p);
      p->SetupRows(pView);
      slot = p;
      break;
    }
    case HK_TEXT_STOCK:
    case HK_TEXT_WARRANT: {
      // The text quotes are built only while one of their two commands is current. One built
      // earlier has already been returned above.
      if (m_nCommand != 40012 && m_nCommand != 40021) return nullptr;
      auto* p = new CDrawRHKTextQuote(pView, nSlot == HK_TEXT_STOCK);
      AddTable(p);
      p->SetupRows(pView);
      slot = p;
      break;
    }
    case HK_DETAIL_STOCK:
    case HK_DETAIL_WARRANT: {
      auto* p = new CDrawRHKDetailData(pView);
      AddTable(p);
      p->SetupRows(pView, nSlot == HK_DETAIL_STOCK);
      slot = p;
      break;
    }
    case HK_QUEUE_BUY_NAME:
    case HK_QUEUE_SELL_NAME:
    case HK_QUEUE_BUY_CODE:
    case HK_QUEUE_SELL_CODE: {
      auto* p = new CDrawRHKBrokerQueue(pView, nSlot == HK_QUEUE_BUY_NAME || nSlot == HK_QUEUE_BUY_CODE);
      AddTable(p);
      // This fixes the layout: mode 1 gives two columns of names, mode 0 four columns of codes.
      p->SetupRows(pView, nSlot == HK_QUEUE_BUY_NAME || nSlot == HK_QUEUE_SELL_NAME ? 1 : 0);
      slot = p;
      break;
    }
    case HK_RELATED: {
      auto* p = new CDrawRHKRelatedStocks(pView);
      AddTable(p);
      p->SetupRows(pView, 3);
      slot = p;
      break;
    }
    case HK_ORDER_BOOK: {
      auto* p = new CDrawRHKOrderBook(pView);
      AddTable(p);
      p->SetupRows(pView);
      slot = p;
      break;
    }
    case HK_STOCK_QUOTE: {
      if (TestPanelDisplayFlags(0x84) && pView && pView->TestHostStyle(kHKViewStyleSpecial) && m_nCommand != PANEL_CMD_TREND)
        return nullptr;
      auto* p = new CDrawRHKStockQuote(pView);
      AddTable(p);
      p->BuildRows(pView);
      slot = p;
      break;
    }
    default:
      return nullptr;
  }
  slot->SetStockList(m_pStock, 1, pView);
  m_SubPanes.Add(slot);
  if (pView) pView->AddObject(slot);
  return slot;
}

CDrawRTable* CCutRBottom::HKCommandTable(int nCommand) { return HKTable(SlotOfCommand(nCommand)); }

CDrawRHKBrokerQueue* CCutRBottom::HKBrokerTable(int nCommand) {
  // The cast below is valid because these four commands map to the four queue slots, which hold
  // nothing but broker queues.
  if (nCommand < 40014 || nCommand > 40017) return nullptr;
  return static_cast<CDrawRHKBrokerQueue*>(HKCommandTable(nCommand));
}

void CCutRBottom::LayoutHKCommandTable(int nCommand, const RECT& work, CViewObject* pView) {
  CDrawRTable* pTable = HKCommandTable(nCommand);
  if (!pTable) return;
  const BOOL bKeepHeight = nCommand >= 40014 && nCommand <= 40018;
  const BOOL bHideQuote = pTable->HasStyle(RTS_HISTORY) || GetDisplayOptionState((UINT)nCommand, m_pView) != 0 ||
                          (pView && (pView->TestHostStyle(kHKViewStyleSpecial) || pView->TestHostStyle(kHKViewStyleLocked)));
  CRect w = work;
  const int nBottom = w.top + CRect(pTable->GetFittedRect()).Height();
  // The queues and the related list end at their fitted height, the others only grow to it. With a
  // top of 100 and a fitted height of 150, a bottom of 400 becomes 250 for command 40014 but stays
  // 400 for 40013; a bottom of 200 becomes 250 for both.
  if (w.bottom < nBottom || bKeepHeight) w.bottom = nBottom;
  pTable->SetRect(&w, pView);
  ShowSubPanes(bHideQuote ? nullptr : m_pQuote, pTable, pView, nCommand, w);
  if (pView) pView->RedrawObject(this);
}

void CCutRBottom::SwitchHKCommand(int nCommand) {
  m_pCurrentFigure = nullptr;
  // Set before any table is asked for, since HKTable reads m_nCommand when a text quote is to be
  // built.
  m_nCommand = nCommand;
  RequestData();
  PanelCommandBlock block = CommandBlock();
  if (m_pView) m_pView->ExecutePanelCommand(nCommand, &block);
  LayoutChildren(m_rcCurrent, m_pView, FALSE);
}

// Answers 1 only when the pane has gone over to another queue table; a mere change of language
// answers 0.
int CCutRBottom::OnHKLanguageCommand(int nId) {
  if (nId == 29988 || nId == 29989) {
    const int nLanguage = nId == 29988 ? 1 : 2;
    if (m_nCommand == 40014 || m_nCommand == 40015) {
      const int nTarget = m_nCommand == 40014 ? 40016 : 40017;
      // Read from m_pHK directly, so a queue that was never built stays null, which CopyQueueFrom
      // ignores.
      auto* pCode = static_cast<CDrawRHKBrokerQueue*>(m_pHK[m_nCommand == 40014 ? HK_QUEUE_BUY_CODE : HK_QUEUE_SELL_CODE]);
      CDrawRHKBrokerQueue* pName = HKBrokerTable(nTarget);
      if (!pName) return 0;
      pName->SetNameMode(nLanguage);
      // Copied before the switch, so the names can be shown without waiting for a new push.
      pName->CopyQueueFrom(pCode);
      SwitchHKCommand(nTarget);
      return 1;
    }
    // Both sides change, also the one not shown, so that the two stay in one language.
    for (int slot : {HK_QUEUE_BUY_NAME, HK_QUEUE_SELL_NAME})
      if (m_pHK[slot]) static_cast<CDrawRHKBrokerQueue*>(m_pHK[slot])->SetNameMode(nLanguage);
    // A queue shown by name shows the other language at once, not at the next push.
    if ((m_nCommand == 40016 || m_nCommand == 40017) && m_pView) m_pView->RedrawObject(this);
    return 0;
  }
  if (nId == 29990 && (m_nCommand == 40016 || m_nCommand == 40017)) {
    const int nTarget = m_nCommand == 40016 ? 40014 : 40015;
    auto* pName = static_cast<CDrawRHKBrokerQueue*>(m_pHK[m_nCommand == 40016 ? HK_QUEUE_BUY_NAME : HK_QUEUE_SELL_NAME]);
    CDrawRHKBrokerQueue* pCode = HKBrokerTable(nTarget);
    if (!pCode) return 0;
    pCode->CopyQueueFrom(pName);
    SwitchHKCommand(nTarget);
    return 1;
  }
  return 0;
}
