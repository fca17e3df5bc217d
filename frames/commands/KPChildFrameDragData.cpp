// The frame's own "Compile Drag Data" codes: the keyboard wizard's choice, a record handed to
// every page view, a block shown in the report, favourite indicator groups, the data tip, the
// broker list and index entries that need their own page.
#include <cstdlib>

#include "chartlib/display/Favorites.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/views/KPBaseView.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/OverlayRequest.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"
#include "core/base/ComponentRecords.h"
#include "core/securities/DragData.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/commands/FrameCommands.h"
#include "views/pageview/ViewCutPage.h"
#include "charts/panels/hongkong/HKPanelRecords.h"
#include "core/info/BrokerTable.h"
#include "tools/analysis/DlgBrokerList.h"

namespace {

#define TEXT_SHANGHAI_INFO "\xC9\xCF\xD6\xA4\xD0\xC5\xCF\xA2"  // 上证信息
#define TEXT_SHENZHEN_INFO "\xC9\xEE\xD6\xA4\xD0\xC5\xCF\xA2"  // 深证信息
#define TEXT_FEATURE_INFO_PATH "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6"  // %s特色资讯路径

// The exchange's information of the frame's security (the keyboard entry 15).
void SendExchangeInfoRequest(CKPChildFrame* pFrame) {
  StockRecord* pStock = pFrame->GetCurrentStock();
  const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
  const bool bShanghai = (wType & 0xF000) == 0x1000 && (wType & 0x0F00) == 0x0100;
  CString strKey, strSection;
  FindIniLink("InfoTree.ini", 0, strKey, strSection, bShanghai ? TEXT_SHANGHAI_INFO : TEXT_SHENZHEN_INFO);
  if (strKey.IsEmpty()) return;
  int nCount = 0;
  BYTE* pPacket = BuildInfoRequest(pStock ? &pStock->m_Key : nullptr, NextPacketSequence(1), &nCount, 0x0502, TEXT_FEATURE_INFO_PATH,
                                   GetFrameRequesterKey(pFrame), nullptr, strSection, strKey, "InfoTree.ini");
  if (pPacket && nCount > 0) pFrame->SendRequestAuto(pPacket, nCount, 1, 0);
  delete[] pPacket;
}

}  // namespace

// The wizard's entry is the one record the page views read when the wizard hands Enter on.
DragData& LastKeyboardEntry() { return *GetSharedDragData(); }

BOOL IsOverlayEntry(const DragData* pData) {
  return (pData && pData->command == KEY_WIZARD_OVERLAY) || ::GetKeyState(VK_CONTROL) < 0;
}

LRESULT CKPChildFrame::OnKeyboardEntry(DragData* pData) {
  if (!pData) return 0;
  LastKeyboardEntry().CopyFrom(pData);
  const CString strText = pData->text;
  const int n = atoi(strText);
  if (n >= 71 && n <= 76) {
    OnBrowserCommand(-n);
    return 1;
  }
  if (n == 15) {
    SendExchangeInfoRequest(this);
    return 1;
  }
  CWnd* pView = GetCurrentView();
  if (IsKindOfClassName(pView, "CViewInfo")) {
    // The info page takes the entry as its keys: Enter and the function keys it knows.
    static const struct {
      const char* text;
      UINT key;
      LPARAM lParam;
    } kInfoKeys[] = {{"", VK_RETURN, 0x1000}, {"03", VK_F3, 0}, {"04", VK_F4, 0}, {"05", VK_F5, 0}};
    for (const auto& k : kInfoKeys)
      if (strText == k.text) {
        pView->SendMessage(WM_KEYDOWN, k.key, k.lParam);
        return 1;
      }
  }
  auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pView);
  if (!pPage) return reinterpret_cast<LRESULT>(GetSafeHwnd());
  if (IsOverlayEntry(pData)) {
    // The chart keeps its own security: the chosen one is drawn over it.
    OverlayRequest request;
    request.view = pPage;
    request.stock = pData->stock.IsEmpty() ? nullptr : FindStockByCodeText(&pData->stock);
    if (request.stock) pPage->SendMessage(0x465, OVERLAY_REQUEST, reinterpret_cast<LPARAM>(&request));
    return reinterpret_cast<LRESULT>(GetSafeHwnd());
  }
  // A command typed in the wizard carries no security: the page keeps its own.
  if (!pData->stock.IsEmpty()) {
    PageParams params;
    params.Clear();
    if (const PageParams* pOwn = pPage->GetPageParams()) params = *pOwn;
    params.stock = pData->stock;
    pPage->SetPageParams(&params);
  }
  pPage->SendMessage(WM_KEYDOWN, VK_RETURN, 0x1000);
  return reinterpret_cast<LRESULT>(GetSafeHwnd());
}

LRESULT CKPChildFrame::OnDragDataCommand(WPARAM wParam, LPARAM lParam) {
  // A tabbed browser page keeps its drops to itself.
  if (IsKindOfClassName(GetCurrentView(), "CKPTabManagerView")) return 0;
  auto* pData = reinterpret_cast<DragData*>(lParam);
  switch (wParam) {
    case 0x1000:
      return OnKeyboardEntry(pData);
    case 0x1002: {
      // Every other page view of the frame first; the first that answers ends it.
      CViewCutPage* pCurrent = GetCurrentCutPage();
      for (INT_PTR i = 0; m_pFrameViews && i < m_pFrameViews->GetSize(); ++i) {
        auto* pPage = static_cast<CViewCutPage*>(m_pFrameViews->GetAt(i));
        if (!pPage || pPage == pCurrent || !::IsWindow(pPage->GetSafeHwnd())) continue;
        if (pPage->SendMessage(g_nMsgCompileDragData, wParam, lParam)) return 1;
      }
      return pCurrent && pCurrent->SendMessage(g_nMsgCompileDragData, wParam, lParam) ? 1 : 0;
    }
    case 0x1005: {
      // A block by name: the user's own blocks have their own market class.
      auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, GetCurrentView());
      if (!pPage || !pData) return 1;
      PageParams params;
      params.Clear();
      params.type = 130;
      params.SetName(pData->GetText());
      CPublicData* pPublic = GetPublicData();
      params.selector = pPublic && pPublic->BlockExists(pData->GetText()) ? 0x8300 : 0x8200;
      ShowInTemplatePage(pPage, &params, 0, TRUE);
      return 1;
    }
    case 0x1006: {
      auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, GetCurrentView());
      if (!pPage || !lParam) return 1;
      CFavoriteItemArray items;
      if (ReadFavoriteEntry(reinterpret_cast<LPCSTR>(lParam), items) >= 0)
        pPage->SendMessage(g_nMsgCompileDragData, 0x1007, reinterpret_cast<LPARAM>(&items));
      return 1;
    }
    case 0x100C: {
      const auto* pTip = reinterpret_cast<const TipDialogRecord*>(lParam);
      if (pTip && pTip->pszText && *pTip->pszText) {
        CPoint point;
        ::GetCursorPos(&point);
        ShowTipDialog(point.x, point.y, pTip->pszTitle, pTip->pszText, 0, FALSE);
      }
      return 0;
    }
    case 0x100D: {
      // A seat of a broker queue: the broker list tracks it, shown only for a known seat; -1
      // when it is not shown.
      const char* pSeat = reinterpret_cast<const char*>(lParam);
      if (!pSeat || !GetBrokerTable() || !FindBrokerInfo(BrokerCodeToString(pSeat))) return -1;
      CDlgBrokerList*& pList = CDlgBrokerList::Instance();
      if (!pList) pList = new CDlgBrokerList(this);
      if (!::IsWindow(pList->GetSafeHwnd()) || !pList->SelectSeat(pSeat, FALSE)) return -1;
      pList->CenterWindow(this);
      pList->ShowWindow(SW_SHOW);
      return 1;
    }
    case 0x1010: {
      if (!pData || IsEmptySelectCondition(pData) || pData->HasText()) return -1;
      if (!IsStockIndexType(pData->stock.m_wMarketType)) {
        OnCompileDragData(0x1000, lParam);
        return -1;
      }
      StockRecord* pStock = FindStockByCodeText(&pData->stock);
      CKPChildFrame* pPage = pStock ? OpenStockInPage(this, pStock) : nullptr;
      return (pPage ? pPage : this)->OnDragDataCommand(0x1000, lParam);
    }
    default:
      return 0;
  }
}
