// The page frame's alert jobs of "Compile Data": 40 switches alerting on (lParam not 0) or
// off, 41 shows the alert list, 42 opens the alert settings sheet, 43 subscribes the watched
// securities' quotes. The alert list window is made by the first of them and kept in the
// process-wide pointer; it lives until the last page frame goes.
#include <cstring>

#include "core/base/Paths.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RequestBundle.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "tools/alerts/DlgHQAlarmList.h"
#include "tools/alerts/HQAlarmSetSheet.h"

namespace {

#define TEXT_ALARM_OPTIONS "\xD1\xA1\xCF\xEE"                     // 选项
#define TEXT_ALARM_SWITCH_KEY "\xD4\xA4\xBE\xAF\xBF\xAA\xB9\xD8"  // 预警开关
#define TEXT_ALARM_SHEET "\xD4\xA4\xBE\xAF\xC9\xE8\xD6\xC3"       // 预警设置

constexpr int kConnectionKinds = 6;
// The connection kinds whose servers were last sent a non-empty alert list.
int s_nSubscribedKinds = 0;

// The alert list window, made (centred, owned by the main window so that it outlives the
// page frame that made it) when there is none.
CDlgHQAlarmList* EnsureAlarmList(CWnd* pFrame) {
  CWnd*& pWnd = AlarmListWindow();
  if (pWnd && !::IsWindow(pWnd->GetSafeHwnd())) CloseProcessToolWindow(pWnd);
  if (!pWnd) {
    CWnd* pMain = AfxGetMainWnd();
    auto* pList = new CDlgHQAlarmList(pMain ? pMain : pFrame, &pWnd);
    pWnd = pList;
    if (pList->GetSafeHwnd()) pList->CenterWindow();
  }
  return DYNAMIC_DOWNCAST(CDlgHQAlarmList, pWnd);
}

// The status window's alarm icon follows the alert state.
void NotifyStatusWindow(WPARAM wParam) {
  CWnd* pStatus = GetDataSideServices().GetStatusWindow();
  if (pStatus && ::IsWindow(pStatus->GetSafeHwnd())) pStatus->SendMessage(g_nMsgCompileData, wParam, 0);
}

}  // namespace

LRESULT CKPChildFrame::OnAlarmJob(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 40: {
      CDlgHQAlarmList* pList = EnsureAlarmList(this);
      if (pList && pList->GetSafeHwnd()) pList->SendMessage(g_nMsgCompileData, lParam ? 3 : 4, 0);
      // The status window shows that alerting is on.
      if (lParam) NotifyStatusWindow(0);
      CString strValue;
      strValue.Format("%d", lParam ? 1 : 0);
      ::WritePrivateProfileString(TEXT_ALARM_OPTIONS, TEXT_ALARM_SWITCH_KEY, strValue, GetFilterMenuCfgPath());
      return 0;
    }
    case 41: {
      CDlgHQAlarmList* pList = EnsureAlarmList(this);
      if (pList && pList->GetSafeHwnd() && (lParam == 1 || AlarmPopupOption())) {
        pList->AnimateShowWindow(SW_SHOW);
        pList->SetForegroundWindow();
      } else {
        NotifyStatusWindow(0);
      }
      return 0;
    }
    case 42: {
      CDlgHQAlarmList* pList = EnsureAlarmList(this);
      if (!pList) return 0;
      CWnd* pParent = lParam ? reinterpret_cast<CWnd*>(lParam) : this;
      CHQAlarmSetSheet sheet(TEXT_ALARM_SHEET, pParent, 0, &pList->m_Set);
      sheet.DoModal();
      return 0;
    }
    case 43: {
      CPtrArray packets;
      CWordArray lengths;
      CollectWatchedStocks(packets, lengths);
      // Only the alert lists: the page's own code lists stay as they are.
      if (!packets.IsEmpty()) DispatchDataRequests(0, &packets, &lengths, nullptr, DISPATCH_NO_SUBSCRIPTION | 1);
      return 1;
    }
    default: return 0;
  }
}

void CKPChildFrame::CollectWatchedStocks(CPtrArray& requests, CWordArray& lengths) {
  CPtrArray entries;
  CWnd* pList = AlarmListWindow();
  if (pList && ::IsWindow(pList->GetSafeHwnd()))
    pList->SendMessage(g_nMsgCompileData, 7, reinterpret_cast<LPARAM>(&entries));
  CPtrArray stocks;
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    // A security the list does not know is left out rather than standing for the default one.
    if (StockRecord* pStock = FindStockByCode(&static_cast<AlarmStockEntry*>(entries[i])->m_Key, FALSE))
      stocks.Add(pStock);
  }
  // The news ticker's block follows the same pushes.
  CPtrArray tickerKeys;
  CWnd* pTicker = GetNewsTickerWindow();
  if (pTicker && ::IsWindow(pTicker->GetSafeHwnd()))
    pTicker->SendMessage(g_nMsgCompileData, 7, reinterpret_cast<LPARAM>(&tickerKeys));
  for (INT_PTR i = 0; i < tickerKeys.GetSize(); ++i) {
    StockRecord* pStock = FindStockByCode(static_cast<const StockKey*>(tickerKeys[i]), FALSE);
    BOOL bHave = !pStock;
    for (INT_PTR k = 0; k < stocks.GetSize() && !bHave; ++k) bHave = stocks[k] == pStock;
    if (!bHave) stocks.Add(pStock);
  }
  for (int nKind = 1; nKind <= kConnectionKinds; ++nKind) {
    CPtrArray ofKind;
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
      if (GetConnectionIdOfMarket(&static_cast<StockRecord*>(stocks[i])->m_Key.m_wMarketType) == nKind)
        ofKind.Add(stocks[i]);
    // A kind without watched securities gets an empty list only to end an earlier one.
    const int nBit = 1 << nKind;
    if (ofKind.IsEmpty() && !(s_nSubscribedKinds & nBit)) continue;
    if (ofKind.IsEmpty())
      s_nSubscribedKinds &= ~nBit;
    else
      s_nSubscribedKinds |= nBit;
    SHORT nLength = 0;
    BYTE* p = BuildCodeListRequest(&ofKind, 0, &nLength, nKind);
    if (!p || nLength <= 0) {
      FreeRequestPacket(p);
      continue;
    }
    const WORD wPush = 0x0A03;
    std::memcpy(p, &wPush, 2);
    p[3] = static_cast<BYTE>((p[3] & 3) | (nKind << 2));
    requests.Add(p);
    lengths.Add(static_cast<WORD>(nLength));
    SHORT nCount = 0;
    std::memcpy(&nCount, p + 16, 2);
    if (nCount <= 0) continue;
    BYTE* pQuotes = NewRequestPacket(nLength);
    std::memcpy(pQuotes, p, nLength);
    const WORD wQuotes = 0x0201;
    std::memcpy(pQuotes, &wQuotes, 2);
    requests.Add(pQuotes);
    lengths.Add(static_cast<WORD>(nLength));
  }
}
