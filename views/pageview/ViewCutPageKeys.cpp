// The page view's keys: the key dispatcher and the function keys of the view object's
// interface (F1-F8, F10, Enter of the keyboard wizard).
#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/views/HistoryWindow.h"
#include "chartlib/views/ShortcutKey.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "core/info/LinkKind.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "frames/commands/FrameCommands.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "reports/tables/TableBaseWndReportAnalysis.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "views/pageview/ViewCutPage.h"

namespace {

// Tells the key code that the work is done. Other nonzero results let OnViewKeyDown go on to
// rebuild the page from m_PageParams, so a handler that has opened a page itself must return this
// value and not 1.
constexpr int kHandled = 1024;
constexpr LPARAM kRelayedKey = 0x1000;  // a key relayed by another view or the keyboard wizard
// Arrives in the key handler as flags 0xFFFF and repeat count 0, while kRelayedKey arrives as
// flags 0 and count 0x1000.
constexpr LPARAM kHandedOnKey = LPARAM(0xFFFF0000u);  // a key a view hands on as its own
constexpr DWORD kStyleHistoryPage = 0x800000;
constexpr DWORD kStyleShiftMode = 0x8000;
constexpr DWORD kStyleBroadcast = 0x1000000;
// Both ids lie in the range of OnIndexPageCommand, which turns them into page types 18 and 27.
constexpr UINT kShanghaiLeaders = 28467;
constexpr UINT kShenzhenLeaders = 28476;

// GetKeyState sets the top bit of a SHORT while the key is down, hence the test for a negative
// value.
BOOL IsCtrlDown() { return ::GetKeyState(VK_CONTROL) < 0; }
BOOL IsShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }

// The keys whose page change the view passes on to the views that follow it.
BOOL IsBroadcastKey(UINT nChar) {
  switch (nChar) {
    // Enter, Page Up to Home, the number pad's * and /, F3 to F5, F7 and F8. F6 isn't needed,
    // since its branch returns before the step that passes the security on.
    case 13: case 33: case 34: case 35: case 36: case 106: case 111: case 114: case 115: case 116: case 118: case 119:
      return TRUE;
    default:
      return FALSE;
  }
}

// The block page of a name: the report of a user block (0x8300) or of a system block (0x8200).
void SetBlockPage(PageParams& params, const CString& strName) {
  // Writes straight into the caller's parameters, so with m_PageParams the caller has to rebuild
  // the page afterwards. The name must be known as a user block to get 0x8300; otherwise it is
  // taken as a system block.
  CPublicData* pData = GetPublicData();
  params.type = 130;
  params.selector = pData && pData->BlockExists(strName) ? 0x8300 : 0x8200;
  params.SetName(strName);
  params.stock.m_wMarketType++;
}

}  // namespace

int CViewCutPage::OnPageKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (!m_pCurrentPage) return 0;
  const int nAnswer = m_pCurrentPage->OnKeyDown(nChar, nRepCnt, nFlags);
  // With this answer the page object asks for the chart switch, and the key runs through the whole
  // dispatcher again as F5. Other answers go back unchanged, 0 meaning not taken.
  if (nAnswer == -40003) return OnViewKeyDown(VK_F5, nRepCnt, nFlags);
  return nAnswer;
}

// Whether the active page frame, given a key, hands it to its current page view: it does so
// only when that view is not already its active view.
static BOOL FrameHandsKeyToPage() {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd())) return FALSE;
  CViewCutPage* pPage = pFrame->GetCurrentCutPage();
  return pPage && ::IsWindow(pPage->GetSafeHwnd()) && pPage != pFrame->GetActiveView();
}

// Windows delivers F10 as a system key even without Alt, so it arrives here and not as an ordinary
// key press. System keys with Alt go to the base class, or the menus would stop working.
void CViewCutPage::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Keys held with Alt open the menus and close the window (Alt+F4).
  if (nFlags & KF_ALTDOWN) {
    CKPBaseView::OnSysKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  if (nChar != VK_F10) {
    SendMessage(WM_KEYDOWN, nChar, kHandedOnKey);
    return;
  }
  // F10 as in every view: an object may take it, else the page frame gets it. The frame
  // hands it to its current page only when that is not its active view; otherwise the key
  // would reach nobody, and it is this view's own (the company information).
  if (DispatchKeyToObjects(nChar, nRepCnt, nFlags)) return;
  // Asked before the key is sent, because handling it may change the active frame or view and with
  // them the answer.
  const BOOL bHandedOn = FrameHandsKeyToPage();
  // The window handle is kept since the frame may destroy this view while it handles the key.
  // After that call the handle is tested without touching the object.
  const HWND hSelf = GetSafeHwnd();
  SendKeyToActiveFrame(WM_KEYDOWN, VK_F10);
  if (!bHandedOn && ::IsWindow(hSelf)) ::SendMessage(hSelf, WM_KEYDOWN, VK_F10, kHandedOnKey);
}

void CViewCutPage::RebuildPageIn(CViewCutPage* pCur) {
  // Copied first, because pCur may be this very view and building the page could change its list.
  // The copy is set last, on the finished page.
  CPtrArray stocks;
  stocks.Copy(*GetStockList(0));
  PageParams params = m_PageParams;
  pCur->CreateCutPage(&params, 1, 1, 0, 0);
  pCur->Layout(CRect(0, 0, 0, 0), -1);
  // A locked view doesn't redraw the page it has rebuilt, except when that page is a
  // CViewGraphAnalyse.
  if (IsKindOfClassName(pCur, "CViewGraphAnalyse") || !IsLocked()) pCur->Redraw();
  if (!stocks.IsEmpty()) pCur->SetStockList(&stocks, &params);
}

// Takes a key through ordered steps, each of which may end it with 1 (taken) or 0. The key table
// leaves its outcome in nResult: nonzero means m_PageParams has changed and the current page is
// rebuilt from it, 0 offers the key to the page object. The order matters: the history page,
// auxiliary views, the frame's Ctrl and Shift keys and report grids come before the user's
// shortcuts, and these before the table.
int CViewCutPage::OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Puts the message parameter together again from its two halves, so that the key can be sent on
  // and compared with kRelayedKey.
  const LPARAM lParam = LPARAM((DWORD(nFlags) << 16) | (nRepCnt & 0xFFFF));
  // 1. A page of the past-date window takes only its paging keys; Esc hides that window.
  if (m_pCurrentPage && m_pCurrentPage->HasStyle(kStyleHistoryPage)) {
    if (nChar == VK_ESCAPE) {
      HideHistoryMainWnd();
      return 1;
    }
    if (nChar != VK_RETURN && (nChar < 33 || nChar > 40)) return 0;
  }
  // 2.
  CKPChildFrame* pFrame = GetPageFrame();
  // The page on show may be another view than this one. Key handlers change this view's
  // parameters, and the result is built into pCur.
  CViewCutPage* pCur = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (!IsLiveWnd(pCur)) return 0;
  // 3.
  if (IsPageMode2()) {
    // In this mode the page object has the first go, except at Page Up and Page Down, which go on
    // to the steps below. A key it doesn't take goes on as well.
    if (nChar != 33 && nChar != 34 && OnPageKey(nChar, nRepCnt, nFlags)) return 1;
  } else if (IsAuxiliaryView() && !IsLocked()) {
    // An unlocked auxiliary view hands its keys to the page on show. When it is that page itself,
    // sending would come straight back here without end.
    if (pCur == this) return 0;
    return int(pCur->SendMessage(WM_KEYDOWN, nChar, lParam));
  }
  // 4. F1 with Ctrl or Shift and Ctrl+F2 are the page frame's, also on a report: its grid would
  // take them for plain F1 and F2 (a key handed on by a window outside the main window, such as
  // the info browser, has not met the main window's accelerators).
  if ((nChar == VK_F1 && (IsCtrlDown() || IsShiftDown())) || (nChar == VK_F2 && IsCtrlDown())) {
    // The message's second parameter carries this view and not the usual key flags, so the frame
    // must read it as a pointer.
    pFrame->SendMessage(WM_KEYDOWN, nChar, reinterpret_cast<LPARAM>(this));
    return 1;
  }
  // 5. A report table takes its keys in its grid.
  const int nCurKind = pCur->GetPageKind(nullptr);
  // A relayed key stays out of the grid and goes on to the shortcuts and the key table.
  if ((nCurKind == 1 || nCurKind == 2) && pCur->IsTableShown() && lParam != kRelayedKey)
    if (CTableBaseWnd* pTable = pCur->GetTableWnd())
      if (CWnd* pGrid = pTable->GetTableGrid()) {
        // With the focus in the grid, the keys that follow reach it directly.
        pGrid->SetFocus();
        pGrid->SendMessage(WM_KEYDOWN, nChar, lParam);
        return 1;
      }
  // 6. The user's shortcut keys.
  int nResult = 0;
  BOOL bTableKey = TRUE;
  const int nShortcut = HandleShortcutKey(nChar, nRepCnt, nFlags);
  if (nShortcut != SHORTCUT_UNBOUND) {
    // A bound shortcut skips the key table. Its answer takes the place of the table's result, so 0
    // still offers the key to the page object below.
    if (nShortcut == kHandled) return 1;
    nResult = nShortcut;
    bTableKey = FALSE;
  }
  // 7. The key table.
  BOOL bEscMark = FALSE;
  if (bTableKey) {
    switch (nChar) {
      case VK_RETURN: {
        // 0 means there was no wizard input, and Enter goes on to the page object. 1 means new
        // parameters to rebuild from; the other codes tell which page was opened and decide where
        // the focus goes.
        nResult = ExecuteWizardInput();
        switch (nResult) {
          // The wizard's 1 and 2 come back as 241 and 242 and run through the dispatcher as real
          // F1 and F2, so shortcuts and report grids see them as well.
          case 241: OnViewKeyDown(VK_F1, nRepCnt, nFlags); return 1;
          case 242: OnViewKeyDown(VK_F2, nRepCnt, nFlags); return 1;
          case kHandled: case 240: case 28490: case 30121: case -1: return 1;
          case 6: case 66:
            // A CViewReport with a page object goes on with the nonzero code and has the current
            // page rebuilt; other views bring up the report frame and end here.
            if (m_pCurrentPage && IsKindOfClassName(this, "CViewReport")) break;
            if (CPublicData* pData = GetPublicData(); pData && pData->TestPageStyle(1))
              if (CKPChildFrame* pReport = OpenTemplateFrame(TEMPLATE_REPORT, TRUE))
                if (CViewCutPage* pPage = pReport->GetCurrentCutPage()) {
                  pPage->UpdatePageTitle(0);
                  pPage->RestoreInnerFocus();
                }
            return 1;
          case 76: case 71:
            // An information view with a page stays where it is for 76. Code 71, from a security
            // typed on an information page, brings up the information frame in either case.
            if (nResult == 76 && m_pCurrentPage && IsKindOfClassName(this, "CViewInfo")) break;
            if (CKPChildFrame* pInfo = OpenTemplateFrame(nResult == 76 ? 28691 : TEMPLATE_INFO, TRUE)) {
              if (CWnd* pMain = GetMainTopWindow()) pMain->SetFocus();
              pInfo->SetFocus();
            }
            return 1;
          case 86:
            if (CKPChildFrame* pMulti = OpenTemplateFrame(TEMPLATE_MULTI_CHART, TRUE))
              if (CViewCutPage* pPage = pMulti->GetCurrentCutPage()) {
                pPage->UpdatePageTitle(0);
                pPage->RestoreInnerFocus();
              }
            return 1;
          default: break;
        }
        break;
      }
      // Esc is marked and not run at once, because a nonzero result would come first. In shift
      // mode the mark stays off and Esc goes to the page object like any other key.
      case VK_ESCAPE: bEscMark = !TestStateFlags(kStyleShiftMode); break;
      // A 0 from either paging call leaves the key to the page object, which then steps the
      // security of a chart page.
      case VK_PRIOR: nResult = PrevIndexPage(pCur); break;
      case VK_NEXT: nResult = NextIndexPage(pCur); break;
      case VK_END: case VK_HOME: nResult = IsSpecialPage(); break;
      case VK_UP: case VK_DOWN: case 107: case 187: case 109: case 189: {
        // Plain arrows belong to the page. With Ctrl they go to the linked view, as plus and minus
        // do without it.
        if ((nChar == VK_UP || nChar == VK_DOWN) && !IsCtrlDown()) break;
        CWnd* pFirst = nullptr;
        const BOOL bShowing = pFrame->m_ChildWindows.Lookup(4096, reinterpret_cast<void*&>(pFirst)) && IsLiveWnd(pFirst) &&
                              pFirst->IsWindowVisible();
        if (bShowing && IsLiveWnd(m_pLinkedView)) {
          // The plus and minus of the main keyboard (187, 189) are sent as those of the number pad
          // (107, 109), so the linked view needs to know one pair.
          const UINT nKey = nChar == 187 ? 107 : nChar == 189 ? 109 : nChar;
          m_pLinkedView->SendMessage(WM_KEYDOWN, nKey, lParam);
          return 1;
        }
        break;
      }
      case VK_INSERT: SendWatchListCommand(); return 1;
      case VK_DELETE: case 106: case 190: nResult = PrevExchangePage(pCur); break;
      case 111: case 191: nResult = NextExchangePage(pCur); break;
      case VK_F1: OpenDetailPage(pCur); return 1;
      case VK_F2: OpenPriceTablePage(pCur); return 1;
      // F3 and F4 give 0 on a page of type 1; the key then goes to the page object.
      case VK_F3: nResult = OnHotKeyF3(); if (nResult == kHandled) return 1; break;
      case VK_F4: nResult = OnHotKeyF4(); if (nResult == kHandled) return 1; break;
      case VK_F5: nResult = ToggleChartKind(0); if (nResult == kHandled) return 1; break;
      case VK_F6: OpenWatchListPage(); return 1;
      case VK_F7: nResult = MakeTechPageParamsPrev(0, int(nRepCnt), int(nFlags)); break;
      case VK_F8: nResult = MakeTechPageParamsNext(0, int(nRepCnt), int(nFlags)); if (nResult == kHandled) return 1; break;
      case VK_F10: OpenCompanyInfo(); return 1;
      case VK_F12: SendTradeCommand(); return 1;
      default: break;
    }
  }
  // 9. The page parameters changed: the current page shows them.
  if (nResult != 0) {
    // An auxiliary view on show is not rebuilt, though the key still counts as taken.
    if (!pCur->IsAuxiliaryView()) RebuildPageIn(pCur);
  } else if (bEscMark && nChar == VK_ESCAPE) {
    // 10.
    OnEscapeKey(1);
  } else {
    const StockRecord* pBefore = pCur->GetCurrentStock();
    // Copied by value before the key is handled, as the current security may change during it;
    // without one, an empty key serves for the comparison in FollowSteppedStock.
    const StockKey before = pBefore ? pBefore->m_Key : StockKey{};
    if (int nAnswer = pCur->OnPageKey(nChar, nRepCnt, nFlags)) {
      nResult = 1;
      // The answers 40003 and 2 ask for no refresh, and neither does a set skip flag; the key
      // counts as taken all the same.
      if (!SkipNextCharFlag() && nAnswer != 40003 && nAnswer != 2) pCur->RefreshData();
      // Page Up / Page Down on a chart page step its security: the page's title and the
      // right-hand column follow it, as they follow a security opened in the page.
      if (nChar == VK_PRIOR || nChar == VK_NEXT) pCur->FollowSteppedStock(before);
    }
  }
  // 11. The views that follow this one show its security too.
  if (nResult != 0 && IsBroadcastKey(nChar)) PassStockToFollowers();
  return nResult != 0 ? 1 : 0;
}

void CViewCutPage::PassStockToFollowers() {
  // A view passes its security on if it is group-linked and has no linked view, or if its host has
  // the broadcast style. With both, the host style wins and the frame delivers to its page views
  // instead of the group.
  if (!(IsGroupLinked() && !m_pLinkedView) && !TestHostStyleEx(kStyleBroadcast)) return;
  StockRecord* pStock = GetCurrentStock();
  if (!pStock) return;
  if (!TestHostStyleEx(kStyleBroadcast))
    BroadcastStockToGroup(34, pStock, 1);
  else if (CKPChildFrame* pFrame = GetPageFrame())
    pFrame->PassStockToPageViews(pStock);
}

// ---- F5 ----

int CViewCutPage::ToggleChartKind(int) {
  // A reference, so the changes below are the result itself. 1 tells the caller to rebuild from
  // them, 0 that this page has no counterpart, and kHandled that another page has already been
  // opened.
  PageParams& params = m_PageParams;
  CKPChildFrame* pFrame = GetPageFrame();
  const int nGroup = pFrame ? pFrame->m_PageRecord.m_nGroup : 0;
  if (nGroup >= 1 && nGroup <= 20) {
    // Type 96 or group 1 asks for the page of command 30012, other pages of groups 1 to 20 for
    // that of 30013. If the market has no page for it, the type is switched below.
    const UINT nCommand = params.type == 96 || nGroup == 1 ? 30012 : 30013;
    CString strName;
    if (GetMarketPageName(&params.stock, nCommand, strName)) {
      CKPChildFrame* pActive = GetActiveChildFrame();
      CKPChildFrame* pTarget = pFrame->OpenPageWithStock(strName, &params.stock);
      if (!pTarget) pTarget = OpenTemplateFrame(-1, FALSE);
      if (!pTarget) pTarget = OpenTemplateFrame(-1, TRUE);
      // The security list has to be carried over only if another frame came up; the frame that was
      // active keeps its own.
      if (pTarget && pTarget != pActive)
        if (CViewCutPage* pCut = pTarget->GetCurrentCutPage()) {
          CPtrArray stocks;
          stocks.Copy(*GetStockList(0));
          pCut->SetStockList(&stocks, &params);
        }
      return kHandled;
    }
  }
  const int t = params.type;
  // Unsigned, so that the masks below can keep or clear the high word without sign trouble.
  const DWORD w = DWORD(params.selector);
  if ((t >= 16 && t <= 23) || (t >= 25 && t <= 32) || t == 40) {
    params.type = 36;
    // The low byte alone is replaced: 0x20000 becomes 0x20006, and the high word survives the way
    // there and back.
    params.selector = int((w & ~0xFFu) | 6);
  } else if (t == 36) {
    params.type = QueryIndexKind(&params.stock);
    // The way back clears the whole low word, so 0x20006 becomes 0x20000.
    params.selector = int(w & 0xFFFF0000);
  } else if (t == 80 || t == 105 || t == 114 || t == 116) {
    params.type = 96;
    params.selector = int((w & ~0xFFu) | 0x30);
  } else if (t == 96) {
    params.type = 105;
    params.selector = int((w & ~0xFFu) | 6);
    // A locked view has its high word set to 2: 0x30 turns into 0x06 above and into 0x20006 here.
    if (IsLocked()) params.selector = int((DWORD(params.selector) & 0xFFFF) | 0x20000);
  } else if (t == 272) {
    if (!TestHostStyle(0x100)) return 0;
    if (pFrame) pFrame->SendMessage(WM_COMMAND, 30013, 0);
    return -1;
  } else {
    return 0;
  }
  // The security on show may differ from the one stored in the parameters; without this the
  // switched page could jump back to the stored one.
  if (StockRecord* pStock = GetCurrentStock()) params.stock = pStock->m_Key;
  return 1;
}

// ---- F6 ----

int CViewCutPage::OpenWatchListPage() {
  PageParams params = m_PageParams;
  // On a page of type 1 the key is used up and nothing opens.
  if (params.type == 1) return kHandled;
  CPublicData* pData = GetPublicData();
  // The block last named in the public data is preferred; with no data or no name, the name below
  // stands in.
  CString strName = pData ? pData->GetCurrentText() : CString();
  if (strName.IsEmpty()) strName = "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9";  // 自选板块
  params.SetName(strName);
  params.stock.m_wMarketType++;
  params.type = 130;
  params.selector = 0x8300;
  OpenParamsInTemplate(&params, 0, TRUE);
  return kHandled;
}

// ---- F10 ----

int CViewCutPage::OpenCompanyInfo() {
  CKPChildFrame* pFrame = GetPageFrame();
  CViewCutPage* pCur = pFrame ? pFrame->GetCurrentCutPage() : this;
  StockRecord* pStock = pCur ? pCur->GetCurrentStock() : nullptr;
  // A page without a security of the list (an empty page falls back on a stand-in record) has
  // no company to show, and no page to open for it.
  if (!pStock || !FindStockByCode(&pStock->m_Key, FALSE)) {
    WriteRunLog("F10: no listed security on the page");
    return kHandled;
  }
  const StockKey key = pStock->m_Key;
  CString strSection;
  // The section follows the top digit of the market word: 0x1101 reads from "1000-F10" and 0x5110
  // from "5000-F10".
  strSection.Format("%hx-F10", WORD(key.m_wMarketType & 0xF000));
  char value[1024] = "";
  ::GetPrivateProfileString(strSection, "URL", "", value, sizeof value, GetPathOfType(PATH_SETTING) + "AdvanceFile.cfg");
  if (value[0]) {
    CString strValue = value;
    int nKind = 0;
    CString strFormat = strValue;
    // The entry may begin with a link kind and a bar, split at the first bar. Without a bar the
    // whole text is the link and the kind stays 0.
    const int nBar = strValue.Find('|');
    if (nBar >= 0) {
      nKind = GetLinkKind(strValue.Left(nBar));
      strFormat = strValue.Mid(nBar + 1);
    }
    // The code goes where the link names it; the link is the user's text, not a format the
    // program would run.
    CString strLink = strFormat;
    const int nAt = strLink.Find("%s");
    // The first %s alone is replaced, and what follows it stays: "c=%s&p=1" with the code ABC
    // gives "c=ABC&p=1". The code is trimmed so that no blanks get into the link.
    if (nAt >= 0) strLink = strLink.Left(nAt) + key.GetCode().Trim() + strLink.Mid(nAt + 2);
    DragData data;
    data.command = nKind;
    data.SetText(strLink);
    // The local record is passed by address, which is enough because SendMessage waits for the
    // receiver.
    if (CKPChildFrame* pActive = GetActiveChildFrame())
      pActive->SendMessage(g_nMsgCompileDragData, 4115, reinterpret_cast<LPARAM>(&data));
    return kHandled;
  }
  // The market's company page when the page list has it; else the information page shows
  // the security's company data.
  CString strName;
  CPageRecord record;
  // Having a name isn't enough: the page must also load from the configuration. The record serves
  // for that test alone, and the page is opened by name.
  if (GetMarketPageName(&key, 30014, strName) && GetPageConfig()->LoadPageInfo(strName, &record)) {
    if (pFrame) pFrame->OpenPageWithStock(strName, &key);
    return kHandled;
  }
  PageParams params;
  params.Clear();
  params.type = 80;
  params.selector = 0x60;
  params.stock = key;
  if (CViewObject* pInfo = ShowInfoPage(&params)) pInfo->RedrawObject(nullptr);
  return kHandled;
}

// ---- F1 to F4 ----

int CViewCutPage::OpenDetailPage(CViewCutPage* pCur) {
  PageParams params = (pCur ? pCur : this)->m_PageParams;
  if (StockRecord* pStock = (pCur ? pCur : this)->GetCurrentStock()) params.stock = pStock->m_Key;
  // SwitchDetailKind gets the copy and decides for F1 whether there is a page to open. A refusal
  // still counts as handled, so F1 doesn't go on to the page object.
  if (CTableBaseWndDetail::SwitchDetailKind(&params, VK_F1)) OpenParamsInTemplate(&params, TEMPLATE_DETAIL, TRUE);
  return kHandled;
}

int CViewCutPage::OpenPriceTablePage(CViewCutPage* pCur) {
  PageParams params = (pCur ? pCur : this)->m_PageParams;
  if (StockRecord* pStock = (pCur ? pCur : this)->GetCurrentStock()) params.stock = pStock->m_Key;
  // As for F1, with the key telling SwitchDetailKind which table is wanted; the result is shown
  // through another call.
  if (CTableBaseWndDetail::SwitchDetailKind(&params, VK_F2))
    ShowParamsInDetailTemplate(&params, TEMPLATE_DETAIL, TRUE);
  return kHandled;
}

static int LeadingIndicatorKey(CViewCutPage* pView, UINT nKey, UINT nCommand) {
  if (pView->IsLocked()) {
    CKPChildFrame* pDefault = OpenPageByTemplate(-1, TRUE);
    CViewCutPage* pCut = pDefault ? pDefault->GetCurrentCutPage() : nullptr;
    // A locked view leaves the key to the default page. The comparison with pView keeps it from
    // sending the key to itself over and over.
    if (pCut && pCut != pView) pCut->SendMessage(WM_KEYDOWN, nKey, 0);
    return kHandled;
  }
  if (pView->GetPageParams()->type == 1) return 0;
  // The index page is opened through the frame's command and not here, so F3, F4 and the menu
  // commands share one path.
  if (CKPChildFrame* pFrame = pView->GetPageFrame()) pFrame->SendMessage(WM_COMMAND, nCommand, 0);
  return kHandled;
}

int CViewCutPage::OnHotKeyF3() { return LeadingIndicatorKey(this, VK_F3, kShanghaiLeaders); }
int CViewCutPage::OnHotKeyF4() { return LeadingIndicatorKey(this, VK_F4, kShenzhenLeaders); }

// ---- Enter ----

int CViewCutPage::ExecuteWizardInput() {
  // Turns the text typed in the keyboard wizard into an action, chosen by its length: one
  // character is a quick report, two or four a function key, block or report number, and other
  // lengths a security. The return value is the code that the Enter branch of OnViewKeyDown works
  // through.
  if (IsCtrlDown()) return 0;
  DragData* pDrag = GetSharedDragData();
  CKPChildFrame* pFrame = GetPageFrame();
  CViewCutPage* pCur = pFrame ? pFrame->GetCurrentCutPage() : this;
  if (!pDrag || !pCur) return 0;
  const CString strText = pDrag->text;
  const int nLength = strText.GetLength();
  // Text that is no number gives 0, so a single letter takes the same path as the digit 0.
  const int n = atoi(strText);
  int nResult = 0;
  auto quickReport = [&](PageParams& params) {
    QuickReportTarget target{};
    // The parameters are cleared only once the number has been found; on failure the caller's
    // record stays as it was.
    if (!MapQuickReportKey(&target, n)) return FALSE;
    params.Clear();
    params.type = target.nType;
    params.selector = target.nWord;
    params.stock.m_wMarketType = target.wMarket;
    return TRUE;
  };
  if (nLength == 1) {
    PageParams params;
    if (n != 0) {
      if (quickReport(params)) {
        OpenParamsInTemplate(&params, 0, TRUE);
        nResult = 6;
      }
    } else {
      OpenTemplateFrame(30121, TRUE);
      nResult = 30121;
    }
  } else if (nLength == 2 || nLength == 4) {
    CStringArray blocks;
    CPublicData* pData = GetPublicData();
    if (n >= 51 && n <= 58 && pData) pData->GetBlockList(241, &blocks, nullptr, CString());
    // 51 to 58 stand for the first eight blocks of the list, 53 being the third. With fewer blocks
    // the number goes on to the switch and is tried as a quick report.
    if (n >= 51 && n <= 58 && n - 51 < blocks.GetSize()) {
      SetBlockPage(m_PageParams, blocks[n - 51]);
      nResult = 1;
    } else {
      // Leading zeros vanish in the conversion, so 05 and 0005 both act as F5, and 10 as F10.
      switch (n) {
        case 1: nResult = 241; break;
        case 2: nResult = 242; break;
        case 3: nResult = OnHotKeyF3(); break;
        case 4: nResult = OnHotKeyF4(); break;
        case 5: nResult = ToggleChartKind(0); break;
        case 6: nResult = OpenWatchListPage(); break;
        case 7: nResult = MakeTechPageParamsPrev(0, 0, 0); break;
        case 8: nResult = MakeTechPageParamsNext(0, 0, 0); break;
        case 10: nResult = OpenCompanyInfo(); break;
        default: {
          PageParams params;
          if (!quickReport(params)) break;
          if ((n >= 60 && n <= 69) || n == 31) {
            OpenParamsInTemplate(&params, 0, TRUE);
            nResult = 66;
          } else if (n >= 71 && n <= 76) {
            ShowInfoPage(&params);
            // Four digits are judged by their first two: 8123 / 100 is 81, so 8000 to 8999 go to
            // the ranking page just like 80 to 89.
            nResult = 76;
          } else if ((n >= 80 && n <= 89) || (n / 100 >= 80 && n / 100 <= 89)) {
            ShowComprehensiveRanking(&params);
            nResult = 86;
          } else {
            nResult = 1;
          }
          break;
        }
      }
    }
  } else {
    // From exact to loose: the key chosen in the wizard, then the text as a code, then as a name
    // or pinyin. FIND_NO_DEFAULT matters, since a default security would hide a failed search and
    // end it too early.
    StockRecord* pStock = pDrag->stock.IsEmpty() ? nullptr : FindStockByCodeText(&pDrag->stock);
    if (!pStock && !strText.IsEmpty()) pStock = FindStock(strText, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (!pStock && !strText.IsEmpty())
      pStock = FindStock(strText, 0, FIND_BY_NAME | FIND_BY_PINYIN | FIND_NO_DEFAULT, FALSE);
    if (pStock) nResult = ShowWizardStock(pCur, pStock);
  }
  // Input that was used is cleared, or the next Enter would run it again. With a result of 0 it
  // stays.
  if (nResult != 0) pDrag->Reset();
  return nResult;
}

int CViewCutPage::ShowWizardStock(CViewCutPage* pCur, StockRecord* pStock) {
  const StockKey key = pStock->m_Key;
  const BOOL bIndex = IsStockIndexType(key.m_wMarketType);
  // The last digit is ignored, so 0x1400 to 0x140F match. Such a security stands for the block of
  // its name, and its block page is shown instead of a chart.
  if ((key.m_wMarketType & 0xFFF0) == 0x1400) {
    m_PageParams.stock = key;
    SetBlockPage(m_PageParams, pStock->GetName());
    return 1;
  }
  PageParams params = *pCur->GetPageParams();
  const int nIndexKind = QueryIndexKind(&key);
  // The intraday page of a security, or the index page of an index.
  auto trendPage = [&] {
    params.type = nIndexKind;
    // Kinds 16 to 34 and 40 are index pages; a security that is no index gets type 96 in their
    // place.
    if (((nIndexKind >= 16 && nIndexKind <= 34) || nIndexKind == 40) && !bIndex) params.type = 96;
    if (params.type == 96) params.selector = int((DWORD(params.selector) & ~0xFFu) | 0x30);
  };
  // The kind of page on show is kept where it can be. Branches that open a page themselves return
  // their own code; those that break fall through to m_PageParams and have the caller rebuild.
  switch (params.type) {
    case 130:
      params.stock = key;
      OpenParamsInTemplate(&params, 0, TRUE);
      return 6;
    case 80:
      if (params.selector == 28490) {
        // The security is first changed in place. Only if that fails is the default page built for
        // it, on a copy of that page's own parameters.
        if (!ChangeStock(pStock, 0, 0, nullptr)) {
          CKPChildFrame* pDefault = OpenPageByTemplate(-1, TRUE);
          if (CViewCutPage* pCut = pDefault ? pDefault->GetCurrentCutPage() : nullptr) {
            PageParams other = pCut->m_PageParams;
            other.stock = key;
            other.type = nIndexKind;
            if (((nIndexKind >= 16 && nIndexKind <= 34) || nIndexKind == 40) && !bIndex) {
              other.type = 96;
              other.selector = int((DWORD(other.selector) & ~0xFFu) | 0x30);
            }
            pCut->CreateCutPage(&other, 1, 1, 0, 0);
            pCut->Layout(CRect(0, 0, 0, 0), -1);
          }
        }
        return 28490;
      }
      params.type = 96;
      params.stock = key;
      ShowInfoPage(&params);
      DeliverStockToLinks(pStock);
      return 71;
    // Types 36 and 105 are counterparts, for an index and for other securities: typing a stock on
    // a type 36 page gives 105, and an index on a 105 page gives 36.
    case 36: params.type = bIndex ? 36 : 105; break;
    case 105: if (bIndex) params.type = 36; break;
    case 96: if (bIndex) params.type = nIndexKind; break;
    case 40:
      if (!bIndex) {
        params.type = 96;
        params.selector = int((DWORD(params.selector) & ~0xFFu) | 0x30);
      }
      break;
    default: trendPage(); break;
  }
  params.stock = key;
  // Type, selector and security alone are taken over; the view's other parameters stay its own
  // even when pCur is another view.
  m_PageParams.type = params.type;
  m_PageParams.selector = params.selector;
  m_PageParams.stock = key;
  return 1;
}

void CViewCutPage::DeliverStockToLinks(StockRecord* pStock) {
  if (!IsLiveWnd(m_pLinkedView)) return;
  m_pLinkedView->NotifyObjects(pStock);
  // The linked view's right-hand panel follows the security, in the panel mode of this
  // view's page (a page without a column of its own leaves the panel's mode).
  if (!pStock || !m_pLinkedView->HasLinkPanel()) return;
  const int nMode = CViewObject::GetModeOfPage(m_PageParams.type);
  SyncLinkedView(nMode ? nMode : m_pLinkedView->GetLinkPanelMode(), pStock, 0, nullptr);
}

void CViewCutPage::FollowSteppedStock(const StockKey& before) {
  StockRecord* pStock = GetCurrentStock();
  // A step that changes nothing, as may happen at the end of a list, leaves the links and the
  // title alone.
  if (!pStock || pStock->m_Key == before) return;
  DeliverStockToLinks(pStock);
  AfterPageChange();
}

void CViewCutPage::BuildMaGroupMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI ? pCmdUI->m_pMenu : nullptr;
  if (!pMenu || pCmdUI->m_pSubMenu) return;
  while (pMenu->GetMenuItemCount() > pCmdUI->m_nIndex) pMenu->DeleteMenu(pCmdUI->m_nIndex, MF_BYPOSITION);
  // The loop above has removed everything from this item to the menu's end, so reopening the menu
  // doesn't double the groups. An item placed after this one would be lost too.
  CPublicData* pData = GetPublicData();
  int nAdded = 0;
  for (int i = 0; i < 10 && pData; ++i) {
    CString strFormula = "ma", strText = "\xBE\xF9\xCF\xDF\xD7\xE9";  // 均线组
    if (i > 0) {
      strFormula.Format("ma%d", i);
      strText.Format("\xBE\xF9\xCF\xDF\xD7\xE9%d", i);
    }
    if (!pData->FindNamedItem(strFormula, 1)) continue;
    // The id must match OnMaGroupCommand, which works the name out from it again: ma3 gets 29236.
    // Groups without a formula are left out, and the ids of the others don't move up.
    pMenu->AppendMenu(MF_STRING, 29233 + UINT(i), strText);
    ++nAdded;
  }
  if (nAdded == 0) pMenu->AppendMenu(MF_STRING, 29244, "\xCE\xDE\xBE\xF9\xCF\xDF");  // 无均线
}
