// The page frame's second command handler: the smaller command families of the menus and bars
// (market index shortcuts, indicator lists, help and links, colour and font templates,
// external programs, star-map axes, chart popups, named indicators, the Hong Kong index list),
// the states of their items, and the data provider's command operation.
#include "app/bars/DlgToolBarInfoTree.h"
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MainMenuBuilders.h"
#include "tools/common/FormulaDllLoader.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "app/views/ViewNewSplit.h"
#include "formula/values/ColorItem.h"
#include "frames/ChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "views/info/KPSplitViewBase.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pages/ViewMenuPage.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "controls/bars/QevMenu.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/base/ComponentRecords.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "frames/DataSide.h"
#include "core/securities/DragData.h"
#include "core/securities/PageParams.h"
#include "frames/HisMainWnd.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"
#include "frames/DataSideServices.h"
#include "reports/tables/RankingMenus.h"
#include "chartlib/display/DisplayTemplates.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {

// The tag every WriteQuelboError call below passes on, each with its own fixed number, so an entry
// can be traced back to the branch that wrote it.
constexpr char kFile[] = "KPChildFrame";
#define TEXT_FAULT "\xB3\xF6\xB4\xED\xC1\xCB"                        // 出错了
#define TEXT_OPEN_FOREX "\xB4\xF2\xBF\xAA\xCD\xE2\xBB\xE3ID %d"       // 打开外汇ID %d
#define TEXT_NO_STYLES "\xCE\xDE\xBD\xE7\xC3\xE6\xB7\xE7\xB8\xF1\xC9\xE8\xD6\xC3"  // 无界面风格设置
#define TEXT_LOGIN_FIRST "\xC7\xEB\xB5\xC7\xC2\xBD!\xD3\xC3\xBB\xA7\xB9\xA6\xC4\xDC\xCF\xDE\xD6\xC6"  // 请登陆!用户功能限制
#define TEXT_CHAT "\xC1\xC4\xCC\xEC\xBE\xAB\xC1\xE9"                  // 聊天精灵
#define TEXT_LINKS "\xCD\xE2\xB2\xBF\xB3\xAC\xC1\xAC\xBD\xD3\xC9\xE8\xD6\xC3"  // 外部超连接设置
#define TEXT_TRADE_LINKS "\xCD\xE2\xB2\xBF\xCE\xAF\xCD\xD0\xC9\xE8\xD6\xC3"     // 外部委托设置
#define TEXT_UNDEFINED_FORMULA "-\xB9\xAB\xCA\xBD\xCE\xB4\xB6\xA8\xD2\xE5"     // -公式未定义
#define TEXT_NONE "\xCE\xDE"                                          // 无

// One market shortcut: wType is the market wanted first, wGroup the group to fall back on, nNeeded
// the fewest sub-types the market must have, and the two numbers go to the error log when no
// market is found or it has too few sub-types.
struct IndexShortcut {
  WORD wType, wGroup;
  int nNeeded;
  int nNoMarketLine, nTooFewLine;
};
// Indexed by nID - 28768, so the order must follow the ids 28768 to 28772. The item states read
// wGroup from the same rows.
const IndexShortcut kIndexShortcuts[] = {
    {0x1100, 0x1000, 2, 5726, 5733}, {0x2100, 0x2000, 1, 5768, 5775}, {0x4200, 0x4000, 1, 5810, 5817},
    {0x5000, 0x5000, 1, 5852, 5859}, {0x8100, 0x8000, 1, 5907, 5914},
};

// A named item as CPublicData::FindNamedItem looks it up: the name together with its kind.
struct NamedIndicator {
  const char* pszName;
  int nKind;
};
// Indexed by nID - 29253 without a further check: the five rows must match the range 29253 to
// 29257 tested in OnFrameCommand, so a new row needs a wider range there as well.
const NamedIndicator kNamedIndicators[] = {
    {"\xBA\xEC\xC2\xCC\xB5\xC6", 8},          // 红绿灯
    {"\xBA\xEC\xB0\xD7\xC8\xA6", 1},          // 红白圈
    {"\xBA\xE3\xEA\xD7\xCD\xA8\xB5\xC0", 1},  // 恒曜通道
    {"\xD1\xA6\xCB\xB9\xCD\xA8\xB5\xC0", 1},  // 薛斯通道
    {"\xBA\xE3\xEA\xD7\xB2\xCA\xBA\xE7", 1},  // 恒曜彩虹
};

// Both ends count, which leaves room for 100 entries. HongKongIndexList stops at that number so
// that no item gets an id above the range.
constexpr UINT kHongKongFirst = 40831;
constexpr UINT kHongKongLast = 40930;

// The top title bar's window rectangle, empty until that bar exists.
CRect TopTitleBarRect() { return CRect(0, 0, 0, 0); }


// 4098 is 0x1002, the code with which OnDragDataCommand offers a record to the page views of a
// frame. The receiver is the frame active at the time of the call, which need not be the one that
// runs the command; a null item is dropped.
void SendItemToActiveFrame(void* pItem) {
  if (!pItem) return;
  if (CKPChildFrame* pActive = GetActiveChildFrame())
    pActive->SendMessage(g_nMsgCompileDragData, 4098, reinterpret_cast<LPARAM>(pItem));
}

// Ends MFC's walk over the menu items after a handler has replaced them. MFC adds one to m_nIndex
// after each item: with 7 items the index becomes 6, then 7, and the loop stops. For an empty
// menu, 0 - 1 wraps around and the increment brings it back to 0, which also stops it.
void ResetWalkToCount(CCmdUI* pCmdUI) {
  const UINT nCount = pCmdUI->m_pMenu->GetMenuItemCount();
  pCmdUI->m_nIndex = nCount - 1;
  pCmdUI->m_nIndexMax = nCount;
}

}  // namespace

// Reads one value from the program's profile. A missing key gives pszDefault, and a value longer
// than 2047 characters is cut to fit the buffer.
CString ReadProgramProfileString(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszDefault) {
  char szValue[2048] = "";
  ::GetPrivateProfileString(pszSection, pszKey, pszDefault, szValue, sizeof szValue, GetProgramProfilePath());
  return szValue;
}

// The Hong Kong indices as the menu lists them: from the sub-type's first security on,
// skipping empty slots, so that an item's id and the security it opens always agree.
std::vector<StockRecord*> HongKongIndexList() {
  std::vector<StockRecord*> list;
  // Held for the whole walk over the market's array. The list keeps pointers to the market's own
  // records, not copies.
  CStockListLock lock;
  MarketInfo* pMarket = GetMarketInfo(0x2300);
  if (!pMarket || !pMarket->HasStockArray()) return list;
  const int nFirst = GetSubTypeStartIndex(0x2300);
  const int nCount = GetSubTypeStockCount(0x2300);
  if (nFirst < 0 || nCount <= 0) return list;
  // Two limits apply, the sub-type's range and the market's real size: with first 10 and count 5
  // the walk covers 10 to 14, but in a market of 12 securities it ends after 11.
  for (int i = nFirst; i < nFirst + nCount && i < pMarket->GetStockCount(); ++i) {
    StockRecord* pStock = pMarket->GetStockAt(i);
    if (!pStock || pStock->m_Key.IsEmpty()) continue;
    // The difference is 99, so the walk stops once 100 entries are in; the last of them, index 99,
    // gets id 40930.
    if (list.size() > kHongKongLast - kHongKongFirst) break;
    list.push_back(pStock);
  }
  return list;
}

// ---------------------------------------------------------------------------------------------
// Commands

void CKPChildFrame::OnFrameCommand(UINT nID) {
  // Null when the frame shows no page view, so each branch below tests it before use. The id
  // ranges do not overlap, and a branch that matches ends the command.
  CViewCutPage* pPage = GetCurrentCutPage();
  if (nID >= 28768 && nID <= 28772) {
    OpenMarketIndexShortcut(nID, pPage);
    return;
  }
  if (nID == 28773 || nID == 28774) {
    PageParams* pParams = pPage ? pPage->GetPageParams() : nullptr;
    // 40 and 38 are the Down and Up keys. They are posted, so the page handles them after this
    // command has returned, and only pages of type 105 or 96 get them.
    if (pParams && (pParams->type == 105 || pParams->type == 96)) pPage->PostMessage(WM_KEYDOWN, nID == 28773 ? 40 : 38, 0);
    return;
  }
  if (nID >= 28775 && nID <= 28777) {
    ShowIndicatorList(nID);
    return;
  }
  if (nID == 28790) {
    // The stock-index futures (sub-type 1 of 0x4500): their report command, straight to the
    // report handler.
    int nCommand = 0;
    {
      // The lock covers only the reading of the command id. The block closes before
      // OnReportCommand runs, so the report opens without the lock held; an id of 0 opens nothing.
      CStockListLock lock;
      MarketInfo* pMarket = GetMarketInfo(0x4500);
      if (pMarket && pMarket->m_nSubTypeCount > 1) nCommand = pMarket->m_nCommandIds[1];
    }
    if (nCommand > 0) OnReportCommand(UINT(nCommand));
    return;
  }
  if (nID == 28791) {
    CKPChildFrame* pFrame = OpenPageByTemplate(28791, TRUE);
    if (pFrame && pFrame->GetCurrentCutPage()) {
      pFrame->ActivateFrame(-1);
      pFrame->RefreshPageData();
    }
    return;
  }
  CMainCommandServices& services = GetMainCommandServices();
  switch (nID) {
    case 28792: services.OpenWindow(nID, "CStock2HKDlg", this); return;
    case 28793: services.OpenWindow(nID, "CAdvance", this); return;
    case 28794: {
      // The provider's information tree may name its home page; the maker's address else.
      CString strKey, strSection;
      CString strHome = FindIniLink("InfoTree.ini", 0, strKey, strSection, "\xD6\xF7\xD2\xB3");  // 主页
      // LoadString is reached only when the tree names no home page; if the resource is missing
      // too, nothing is opened.
      if (strHome.IsEmpty() && !strHome.LoadString(26111)) return;
      OpenWithDesktop(strHome);
      return;
    }
    case 28826:
      // A page view handles the id itself; without one the command leads to the system settings
      // instead.
      if (pPage) pPage->SendMessage(WM_COMMAND, nID, 0);
      else OpenSystemSettings(30849);
      return;
    case 28901: OpenSystemSettings(10020); return;
    case 29232: services.OpenWindow(10138, "CDlgDisplayFields", this); return;
    case 29249:
    case 29250:
    case 29252: ShowTitleBarMenu(nID, pPage); return;
    case 29251: ToggleInfoTreeBar(); return;
    default: break;
  }
  if (nID >= 28795 && nID <= 28825) {
    CString strKey;
    // The id itself is the key: command 28800 opens whatever the key "28800" in the section
    // "system" holds. An empty value makes the item do nothing.
    strKey.Format("%d", nID);
    const CString strLink = ReadProgramProfileString("system", strKey, "");
    if (!strLink.IsEmpty()) {
      CWnd* pMain = AfxGetMainWnd();
      ::ShellExecute(pMain ? pMain->GetSafeHwnd() : nullptr, nullptr, strLink, nullptr, nullptr, SW_SHOWNORMAL);
    }
    return;
  }
  // These are the ids that OnUpdateFrameCommand clears from the popup under 28826 before the page
  // fills it again, so the page is also the one to carry them out.
  if (nID >= 28827 && nID <= 28856) {
    if (pPage) pPage->SendMessage(WM_COMMAND, nID, 0);
    return;
  }
  if (nID >= 28880 && nID <= 28900) {
    ChooseDisplayTemplate(nID);
    return;
  }
  if (nID >= 28902 && nID <= 28912) {
    ExternalProgramEntry entry;
    if (ReadExternalProgramEntry(nID, entry) && !entry.strCommand.IsEmpty())
      StartExternalProgram(entry.strCommand, entry.strParameters, entry.strFolder, entry.strIdentifier);
    return;
  }
  if ((nID >= 29179 && nID <= 29231) || (nID >= 29233 && nID <= 29238)) {
    // The command goes past the page to its current chart; without a page or a chart it is
    // dropped.
    if (CKPBase* pChart = pPage ? pPage->GetCurrentPage() : nullptr) pChart->OnCommand(nID, 0);
    return;
  }
  if (nID >= 29253 && nID <= 29257) {
    const NamedIndicator& indicator = kNamedIndicators[nID - 29253];
    if (CPublicData* pData = GetPublicData()) SendItemToActiveFrame(pData->FindNamedItem(indicator.pszName, indicator.nKind));
    return;
  }
  if (nID >= kHongKongFirst && nID <= kHongKongLast) {
    // The list is built anew, by the same rules as for the menu, so id 40833 gives n = 2 and the
    // third index. If the list has become shorter since the menu was shown, the check on its size
    // drops the command.
    const std::vector<StockRecord*> list = HongKongIndexList();
    const size_t n = nID - kHongKongFirst;
    if (n >= list.size()) return;
    DragData data;
    data.SetData(&list[n]->m_Key);
    // 4096 is 0x1000, the keyboard entry code, so the index opens as if it had been chosen in the
    // wizard. The record is a local, which is why the message is sent and not posted.
    SendMessage(g_nMsgCompileDragData, 4096, reinterpret_cast<LPARAM>(&data));
  }
}

void CKPChildFrame::ToggleInfoTreeBar() { ToggleMainInfoTreeBar(); }

// Finds the market of the shortcut, picks one of its sub-types and sends that sub-type's report
// command to this frame. nID must lie within 28768 to 28772, since it indexes the table unchecked.
void CKPChildFrame::OpenMarketIndexShortcut(UINT nID, CViewCutPage* pPage) {
  const IndexShortcut& shortcut = kIndexShortcuts[nID - 28768];
  int nCommand = 0;
  {
    CStockListLock lock;
    MarketInfo* pMarket = GetMarketInfo(shortcut.wType);
    // The preferred market counts only if its table type still lies in the expected group. For
    // 28770 a table type of 0x4200 masks to 0x4000 and is kept; otherwise the first market of
    // group 0x4000 takes its place.
    if (!pMarket || (pMarket->GetTableType() & 0xF000) != shortcut.wGroup) {
      std::vector<MarketInfo*> markets;
      GetMarketInfosOfGroup(shortcut.wGroup, markets);
      pMarket = markets.empty() ? nullptr : markets.front();
    }
    if (!pMarket) {
      WriteQuelboError(kFile, shortcut.nNoMarketLine, TEXT_FAULT);
      return;
    }
    // Keeps the choice below within the sub-types for 28768, which reads place 1 and so needs two,
    // and for 28769, which reads the last place and so needs at least one.
    if (pMarket->m_nSubTypeCount < shortcut.nNeeded) {
      WriteQuelboError(kFile, shortcut.nTooFewLine, TEXT_FAULT);
      return;
    }
    int nPlace = 1;
    switch (nID) {
      // The last sub-type: a market with 3 of them gives place 2.
      case 28769: nPlace = pMarket->m_nSubTypeCount - 1; break;
      case 28771:
        // The first sub-type with a display name. Place 0 stays if none has one.
        nPlace = 0;
        for (int i = 0; i < MARKET_MAX_SUBTYPES; ++i)
          if (pMarket->m_szDisplayNames[i][0]) {
            nPlace = i;
            break;
          }
        break;
      case 28772: nPlace = 0; break;
      default: break;
    }
    nCommand = pMarket->m_nCommandIds[nPlace];
  }
  if (nID == 28772) {
    char szText[64];
    std::snprintf(szText, sizeof szText, TEXT_OPEN_FOREX, nCommand);
    // Written on every use of 28772 that gets this far, not only on failure; it records which
    // command id is about to be opened.
    WriteQuelboError(kFile, 5920, szText);
  }
  if (PageParams* pParams = pPage ? pPage->GetPageParams() : nullptr) {
    // Works on a copy: only the tail is zeroed, the other parameters go back to the page as they
    // were. It is done before the command is sent, because that command may change the current
    // page.
    PageParams params = *pParams;
    std::memset(params.tail, 0, sizeof params.tail);
    pPage->SetPageParams(&params);
  }
  // Sent after the lock's block has closed. An id of 0 means that the sub-type has no report
  // command, and nothing opens.
  if (nCommand > 0) SendMessage(WM_COMMAND, WPARAM(nCommand), 0);
}

// Shows the indicators as a popup, finds the chosen one by the name in its menu text, opens the
// chart page and passes the indicator on to the frame that is active then.
void CKPChildFrame::ShowIndicatorList(UINT nID) {
  const CRect rcBar = TopTitleBarRect();
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  BuildIndicatorMenu(&menu, nID);
  if (menu.GetMenuItemCount() == 0) return;
  CPoint point;
  ::GetCursorPos(&point);
  // With an empty rectangle the popup opens at the cursor; only a real bar moves its top to the
  // bar's lower edge.
  if (!rcBar.IsRectEmpty()) point.y = rcBar.bottom;
  // TPM_RETURNCMD makes the call return the chosen id instead of sending it as a command, because
  // the choice is worked out from the item's text. 0 means that the menu was dismissed.
  const UINT nChosen = TrackFramePopup(menu, point, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY);
  if (nChosen == 0) return;
  CString strText;
  menu.GetMenuString(nChosen, strText, MF_BYCOMMAND);
  CStringArray parts;
  // The indicator's name stands after the tab in the item's text. An item without a tab names no
  // indicator and ends the command.
  if (SplitString(strText, "\t", parts) < 2) return;
  CPublicData* pData = GetPublicData();
  void* pItem = pData ? pData->FindNamedItem(parts[1], 1) : nullptr;
  // Tested before the page is opened, so that an unknown name does not leave a new page behind.
  if (!pItem) return;
  // The indicator goes to the security's chart page.
  OpenDefaultPageForStock(nullptr);
  SendItemToActiveFrame(pItem);
}

// Opens the default page for the security of the given page, or of the current one when pPage is
// null. It returns the new page view, or null when no other frame with a page view came up.
CViewCutPage* CKPChildFrame::OpenDefaultPageForStock(CViewCutPage* pPage) {
  if (!pPage) pPage = GetCurrentCutPage();
  // Read before the new page opens, because that can change which page is current.
  StockRecord* pStock = pPage ? pPage->GetCurrentStock() : GetCurrentStock();
  CKPChildFrame* pFrame = OpenPageByTemplate(-1, TRUE);
  // If the template leads back to this same frame, its page is left as it is.
  if (!pFrame || pFrame == this) return nullptr;
  CViewCutPage* pNew = pFrame->GetCurrentCutPage();
  if (!pNew) return nullptr;
  pNew->OpenPageFile(pStock);
  return pNew;
}

// Only ShowIndicatorList uses the result, since it asks for the chosen id with TPM_RETURNCMD;
// ShowTitleBarMenu ignores it. The menu stays the caller's to destroy.
UINT CKPChildFrame::TrackFramePopup(CMenu& menu, CPoint point, UINT nFlags) {
  return TrackToolkitPopupMenu(this, menu.GetSafeHmenu(), point.x, point.y, nFlags);
}

// Loads the menu that belongs to the command and adapts it before it is shown: 29252 by the
// security's market, the other two by handing the popup to the current chart.
void CKPChildFrame::ShowTitleBarMenu(UINT nID, CViewCutPage* pPage) {
  const CRect rcBar = TopTitleBarRect();
  StockRecord* pStock = GetCurrentStock();
  CMenu menu;
  if (!menu.LoadMenu(nID == 29249 ? 110 : nID == 29250 ? 111 : 26033)) return;
  // The popup belongs to the loaded menu and goes with it at the end of this method, so it must
  // not be kept.
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  if (nID == 29252) {
    // 180-minute bars are a foreign-exchange period.
    if (!pStock || (pStock->m_Key.m_wMarketType & 0xF000) != 0x8000) pPopup->DeleteMenu(29853, MF_BYCOMMAND);
  } else if (CKPBase* pChart = pPage ? pPage->GetCurrentPage() : nullptr) {
    // The chart gets the popup's pointer as lParam and can change its items now, before the menu
    // is tracked.
    pChart->OnCommand(nID, reinterpret_cast<LPARAM>(pPopup));
  }
  CPoint point;
  ::GetCursorPos(&point);
  TrackFramePopup(*pPopup, CPoint(rcBar.right, point.y), TPM_RIGHTBUTTON);
}

void CKPChildFrame::ChooseDisplayTemplate(UINT nID) {
  // Ids from 28890 up choose fonts, those below choose colours. Both count from their own base, so
  // 28893 is the fourth font template, index 3.
  const BOOL bFont = nID >= 28890;
  CStringArray names;
  GetDisplayTemplateNames(names, bFont);
  const INT_PTR nIndex = INT_PTR(nID) - (bFont ? 28890 : 28880);
  CPublicData* pData = GetPublicData();
  // The id range is fixed while the number of templates is not: an id past the last name does
  // nothing.
  if (nIndex >= names.GetSize() || !pData) return;
  const CString strChosen = names[nIndex];
  HWND hFocus = ::GetFocus();
  CString strColour, strFont, strKey;
  pData->LoadTemplateChoice(strColour, strFont, strKey);
  const CString strPrevious = bFont ? strFont : strColour;
  // Choosing the template already in use ends here, without saving, reloading or making the main
  // window flicker.
  if (strChosen.CompareNoCase(strPrevious) == 0) return;
  if (bFont) {
    pData->SaveTemplateChoice("", strChosen, "");
    pData->StepZoom(0);
  } else {
    pData->SaveTemplateChoice(strChosen, "", "");
  }
  // Must follow the saving: ApplyDisplayTemplates reads the choice back and compares it with the
  // previous name to see whether anything changed.
  ApplyDisplayTemplates(strPrevious, bFont);
  // Applying the templates tells the windows of the change, and the one that had the focus may be
  // gone afterwards, hence the test.
  if (hFocus && ::IsWindow(hFocus)) ::SetFocus(hFocus);
  if (!bFont) {
    // Every bar repaints with the new colours.
    if (CWnd* pMain = AfxGetMainWnd()) {
      pMain->ShowWindow(SW_HIDE);
      ::Sleep(10);
      pMain->ShowWindow(SW_SHOW);
    }
  }
}

// Loads the saved templates and announces the change, but only if the saved name differs from
// pszPrevious, ignoring case. FALSE means nothing was loaded; a null pszPrevious counts as an
// empty name.
BOOL ApplyDisplayTemplates(LPCSTR pszPrevious, BOOL bFont) {
  CPublicData* pData = GetPublicData();
  if (!pData) return FALSE;
  CString strColour, strFont, strKey;
  pData->LoadTemplateChoice(strColour, strFont, strKey);
  if ((bFont ? strFont : strColour).CompareNoCase(pszPrevious ? pszPrevious : "") == 0) return FALSE;
  LoadDisplayTemplates(strColour, strFont, 3);
  CKPChildFrame::BroadcastSettingsChange(nullptr);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Item states

void CKPChildFrame::OnUpdateFrameCommand(CCmdUI* pCmdUI) {
  const UINT nID = pCmdUI->m_nID;
  // For the heading of a submenu MFC calls with m_pSubMenu set and the id of the submenu's first
  // item. Filling the menu on that call would change the parent menu instead, so the builders wait
  // for the call on the item itself.
  const BOOL bMenuItem = pCmdUI->m_pMenu && !pCmdUI->m_pSubMenu;
  CViewCutPage* pPage = GetCurrentCutPage();
  CPublicData* pData = GetPublicData();
  if (nID >= 28763 && nID <= 28767) {
    if (!bMenuItem) return;
    // In the order of the ids 28763 to 28767.
    static const WORD kGroups[] = {0x1000, 0x2000, 0x4000, 0x5000, 0x8000};
    CMenu* pMenu = pCmdUI->m_pMenu;
    while (pMenu->GetMenuItemCount() > 0) pMenu->DeleteMenu(0, MF_BYPOSITION);
    const WORD wGroup = kGroups[nID - 28763];
    CStockListLock lock;
    if (AppendMarketGroupMenu(pMenu, wGroup, FALSE, wGroup != 0x5000, FALSE) == 0) {
      // Nothing to list yet: the placeholder stays, so the menu fills once the markets come.
      while (pMenu->GetMenuItemCount() > 0) pMenu->DeleteMenu(0, MF_BYPOSITION);
      pMenu->AppendMenu(MF_STRING | MF_GRAYED, nID, TEXT_NONE);
    }
    // The items the walk was counting are gone, so it has to end here.
    ResetWalkToCount(pCmdUI);
    return;
  }
  if (nID >= 28768 && nID <= 28772) {
    std::vector<MarketInfo*> markets;
    // Tests only that the group has a market. Whether that market has enough sub-types shows when
    // the command runs.
    pCmdUI->Enable(GetMarketInfosOfGroup(kIndexShortcuts[nID - 28768].wGroup, markets) > 0);
    return;
  }
  if (nID == 28773 || nID == 28774) {
    pCmdUI->Enable(!(pData && pData->IsZoomAtLimit(nID == 28773 ? 0 : 1)));
    return;
  }
  if (nID == 28826) {
    // The common indicators fill a popup headed by this item; as an item among others (the
    // tools menu) it is left alone, so that the items after it are updated too.
    if (!bMenuItem || pCmdUI->m_nIndex != 0) return;
    CMenu* pMenu = pCmdUI->m_pMenu;
    const UINT nCount = pMenu->GetMenuItemCount();
    // The upper bound comes from the size of the menu: with 6 items, 5 can follow the heading, so
    // ids 28827 to 28831 are deleted. In an empty menu the loop does not run.
    for (UINT n = 28827; n <= 28826 + (nCount > 0 ? nCount - 1 : 0); ++n) pMenu->DeleteMenu(n, MF_BYCOMMAND);
    // The separator the last fill put under the heading goes too, or every opening adds one.
    while (pMenu->GetMenuItemCount() > 1 && (pMenu->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR))
      pMenu->DeleteMenu(1, MF_BYPOSITION);
    if (pPage) pPage->FillCommonIndicatorMenu(pMenu);
    ResetWalkToCount(pCmdUI);
    return;
  }
  if (nID == 28878 || nID == 28879) {
    if (bMenuItem) BuildStyleMenu(pCmdUI, nID);
    return;
  }
  if (nID >= 28880 && nID <= 28889) {
    CStringArray names;
    GetDisplayTemplateNames(names, FALSE);
    CString strColour, strFont, strKey;
    if (pData) pData->LoadTemplateChoice(strColour, strFont, strKey);
    const INT_PTR n = INT_PTR(nID - 28880);
    // An id past the last template is left unchecked. The names are compared without regard to
    // case, as in ChooseDisplayTemplate.
    pCmdUI->SetCheck(n < names.GetSize() && names[n].CompareNoCase(strColour) == 0 ? 1 : 0);
    return;
  }
  if (nID == 28902) {
    if (bMenuItem) BuildToolsMenu(pCmdUI);
    return;
  }
  if (nID == 29115) {
    BuildPageListMenu(pCmdUI);
    return;
  }
  if (nID == 29157 || nID == 29158) {
    BuildWindowListMenu(pCmdUI);
    return;
  }
  if (nID == 29190 || nID == 29211) {
    if (bMenuItem) BuildStarMapAxisMenu(pCmdUI);
    return;
  }
  if (nID == 29233) {
    // Built only while the item is the last of its menu: at index 4 of 5 items it is, at index 3
    // it is not. Ending the walk afterwards would otherwise leave the items behind it without an
    // update.
    if (!bMenuItem || pCmdUI->m_nIndex + 1 < pCmdUI->m_pMenu->GetMenuItemCount() || !pPage) return;
    pPage->BuildMaGroupMenu(pCmdUI);
    ResetWalkToCount(pCmdUI);
    return;
  }
  if (nID == 40504) {
    pCmdUI->Enable(!IsSystemPage(&m_PageRecord));
    return;
  }
  if (nID >= 40510 && nID <= 40513) {
    // The lock and link switches of the split unit that holds the active view.
    static const DWORD kUnitFlags[] = {0x0800, 0x2000, 0x4000, 0x8000};
    CWnd* pSplit = GetActiveSplitView(this);
    // Without a split unit there is no style to read, and the check mark stays as it was.
    if (IsSplitViewBase(pSplit))
      pCmdUI->SetCheck(static_cast<CKPSplitViewBase*>(pSplit)->PageHasStyle(kUnitFlags[nID - 40510]) ? 1 : 0);
    return;
  }
  if (nID == 40612) {
    if (bMenuItem) BuildPageStyleMenu(pCmdUI);
    return;
  }
  if (nID == 40822) {
    if (bMenuItem) BuildHongKongIndexMenu(pCmdUI);
    return;
  }
}

// Replaces the placeholder by up to 20 columns read from the profile, whose keys are the item ids
// themselves: 29190 to 29209 for one axis, 29211 to 29230 for the other.
void CKPChildFrame::BuildStarMapAxisMenu(CCmdUI* pCmdUI) {
  if (!AfxGetApp()) return;
  const UINT nBase = pCmdUI->m_nID;
  const char* pszSection = nBase == 29190 ? "\xD0\xC7\xBF\xD5\xCD\xBCX" : "\xD0\xC7\xBF\xD5\xCD\xBCY";  // 星空图X / Y
  CMenu* pMenu = pCmdUI->m_pMenu;
  // Deleted before the columns go in, because the first column takes over this very id.
  pMenu->DeleteMenu(nBase, MF_BYCOMMAND);
  const int nCurrent = atoi(ReadProgramProfileString(pszSection, "Current", "-1"));
  UINT nPosition = pCmdUI->m_nIndex;
  UINT nChecked = 0, nFirst = 0, nLast = 0;
  for (int i = 0; i < 20; ++i) {
    CString strKey;
    strKey.Format("%d", int(nBase) + i);
    const int nColumn = atoi(ReadProgramProfileString(pszSection, strKey, "0"));
    // The range is tested before the number is narrowed to a WORD; 65537 would otherwise become
    // column 1. An empty name skips the key, but the later items keep their own ids.
    const CString strColumn = nColumn > 0 && nColumn <= 0xFFFF ? GetDataSideServices().GetColumnName(WORD(nColumn)) : CString();
    if (strColumn.IsEmpty()) continue;
    // The eleventh key starts a second column in the menu. The break hangs on the key's number,
    // not on how many items were made.
    const UINT nFlags = MF_BYPOSITION | MF_STRING | (i != 0 && i % 10 == 0 ? MF_MENUBREAK : 0);
    pMenu->InsertMenu(nPosition++, nFlags, nBase + UINT(i), strColumn);
    if (!nFirst) nFirst = nBase + UINT(i);
    nLast = nBase + UINT(i);
    if (nColumn == nCurrent) nChecked = nBase + UINT(i);
  }
  // The mark goes within the items made here: a radio range must begin and end with items
  // that exist, and the ids past the last key (base + 20) never do.
  if (nChecked) pMenu->CheckMenuRadioItem(nFirst, nLast, nChecked, MF_BYCOMMAND);
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  // Points at the last item made, so the walk goes on with the one after it. A placeholder at 2
  // and three columns give nPosition 5 and index 4; with no columns the index steps back by one,
  // to catch the item that moved up.
  pCmdUI->m_nIndex = nPosition - 1;
}

// Puts one item for each page style in the place of the placeholder 40612, with ids from 40613 on,
// and checks the current style. Without styles the placeholder stays and the log gets an entry.
void CKPChildFrame::BuildPageStyleMenu(CCmdUI* pCmdUI) {
  CPublicData* pData = GetPublicData();
  const CStringArray* pStyles = pData ? &pData->GetPageStyleNames() : nullptr;
  if (!pStyles || pStyles->GetSize() == 0) {
    WriteQuelboError(kFile, 4223, TEXT_NO_STYLES);
    return;
  }
  CMenu* pMenu = pCmdUI->m_pMenu;
  const CString strCurrent = pData->GetStyleName();
  for (INT_PTR i = 0; i < pStyles->GetSize(); ++i) {
    CString strText;
    strText.Format("%d.%s", int(i + 1), pStyles->GetAt(i).GetString());
    pMenu->InsertMenu(pCmdUI->m_nIndex + UINT(i), MF_BYPOSITION | MF_STRING, 40613 + UINT(i), strText);
    if (pStyles->GetAt(i).CompareNoCase(strCurrent) == 0) pMenu->CheckMenuItem(40613 + UINT(i), MF_BYCOMMAND | MF_CHECKED);
  }
  // Each insertion pushed the placeholder down, so it is removed by id. With three styles at index
  // 2 they take 2 to 4, the placeholder stood at 5, and the index below becomes 4.
  pMenu->DeleteMenu(40612, MF_BYCOMMAND);
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  pCmdUI->m_nIndex += UINT(pStyles->GetSize() - 1);
}

void CKPChildFrame::BuildHongKongIndexMenu(CCmdUI* pCmdUI) {
  {
    CStockListLock lock;
    MarketInfo* pMarket = GetMarketInfo(0x2300);
    // Without the market's data the menu is left untouched. The block then closes, as
    // HongKongIndexList takes the lock for itself.
    if (!pMarket || !pMarket->HasStockArray() || GetSubTypeStartIndex(0x2300) < 0) return;
  }
  CMenu* pMenu = pCmdUI->m_pMenu;
  while (pMenu->GetMenuItemCount() > 0) pMenu->DeleteMenu(0, MF_BYPOSITION);
  const std::vector<StockRecord*> list = HongKongIndexList();
  // The placeholder keeps id 40822, so the next opening of the menu comes back here and tries
  // again.
  if (list.empty()) pMenu->AppendMenu(MF_STRING, 40822, TEXT_NONE);
  // The id is the position in the list, which OnFrameCommand turns back into an index.
  for (size_t i = 0; i < list.size(); ++i) pMenu->AppendMenu(MF_STRING, kHongKongFirst + UINT(i), list[i]->GetName());
  ResetWalkToCount(pCmdUI);
}

void CKPChildFrame::OnUpdateToolCommand(CCmdUI* pCmdUI) {
  const UINT nID = pCmdUI->m_nID;
  CMainFrame* pMain = GetMainFrame();
  switch (nID) {
    case 28502: {
      CStringArray sections;
      ReadIniSectionKeys(nullptr, sections, GetPathOfType(PATH_SETTING) + "infopath.ini");
      pCmdUI->Enable(sections.GetSize() > 1);
      return;
    }
    case 28503: {
      if (!pCmdUI->m_pMenu) return;
      // The item stays only if the library lies in the program's folder and the setting is not 0;
      // a missing setting counts as 1.
      const BOOL bChat = PathExists(GetAppDirectory() + "kpwin.dll") &&
                         atoi(ReadProgramProfileString("system", TEXT_CHAT, "1")) != 0;
      if (!bChat && pCmdUI->m_pMenu->DeleteMenu(nID, MF_BYCOMMAND)) {
        // The next item has moved into the deleted one's place: after deleting index 3 the walk
        // must step from 2 to 3 again. The maximum drops as well, so that MFC finds the count it
        // expects and does not correct the index a second time.
        --pCmdUI->m_nIndex;
        --pCmdUI->m_nIndexMax;
      }
      return;
    }
    case 28508: {
      CControlBar* pBar = nullptr;
      void* p = nullptr;
      if (pMain && pMain->m_DialogBars.Lookup(WORD(4101), p)) pBar = static_cast<CControlBar*>(p);
      // A bar that was never made, or whose window is gone or hidden, shows as unchecked.
      pCmdUI->SetCheck(pBar && ::IsWindow(pBar->GetSafeHwnd()) && pBar->IsWindowVisible() ? 1 : 0);
      return;
    }
    case 28513:
      if (pMain) pMain->OnUpdateNewsMenu(pCmdUI);
      return;
    case 28573:
      if (pMain) pMain->OnUpdateCustomMenus(pCmdUI);
      return;
    case 28574:
    case 28580: {
      if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
      // The custom menu's first item has this id too: it is the user's item, not the place
      // of the link list, and stays.
      CStringArray keys;
      ReadIniSectionKeys(nID == 28574 ? TEXT_LINKS : TEXT_TRADE_LINKS, keys, GetProgramProfilePath());
      // Without links the placeholder stays in the menu.
      if (keys.GetSize() == 0) return;
      CString strSection, strKey, strLink;
      if (nID == 28574 &&
          FindInfoMenuLink(nID, GetPathOfType(PATH_SETTING) + "InfoTree.ini", strSection, strKey, strLink))
        return;
      CMenu* pMenu = pCmdUI->m_pMenu;
      pMenu->DeleteMenu(nID, MF_BYCOMMAND);
      // The ids follow the placeholder's: two links under 28574 become 28575 and 28576. They go to
      // the end of the menu.
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) pMenu->AppendMenu(MF_STRING, nID + 1 + UINT(i), keys[i]);
      pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
      return;
    }
    default: return;
  }
}

void CKPChildFrame::OnUpdateUserCommand(CCmdUI* pCmdUI) {
  // The rights of a logged-in user are not offered by the servers: the functions wait for a
  // login that grants them.
  CMenu* pMenu = pCmdUI->m_pSubMenu ? pCmdUI->m_pSubMenu : pCmdUI->m_pMenu;
  if (!pMenu) return;
  while (pMenu->GetMenuItemCount() > 0) pMenu->DeleteMenu(0, MF_BYPOSITION);
  pMenu->InsertMenu(0, 0x410, 41122, TEXT_LOGIN_FIRST);
  // The walk is reset only if the menu just emptied is the one being walked; filling a submenu
  // does not change the count of its parent.
  if (pMenu == pCmdUI->m_pMenu) {
    pCmdUI->m_nIndex = 0;
    pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  }
}

void CKPChildFrame::OnUpdatePrintCommand(CCmdUI* pCmdUI) {
  CWnd* pView = GetCurrentView();
  // For other views the item's state is left alone. Of the page views, only the two classes named
  // below have these commands disabled.
  if (!pView || !pView->IsKindOf(RUNTIME_CLASS(CViewCutPage))) return;
  if (pCmdUI->m_nID < 57606 || pCmdUI->m_nID > 57609) return;
  pCmdUI->Enable(!pView->IsKindOf(RUNTIME_CLASS(CViewMulti)) && !pView->IsKindOf(RUNTIME_CLASS(CViewMenuPage)));
}

// ---------------------------------------------------------------------------------------------
// The data provider's command operation

LRESULT CKPChildFrame::OnProviderCommand(WPARAM wParam, LPARAM lParam) {
  return DoProviderCommand(UINT(wParam), reinterpret_cast<void*>(lParam));
}

// What pArgument points to depends on nID: after-close data for 3089, a plain number for 29858, a
// past-date request, or else a formula link. Null hands the id to the main commands, so that test
// has to come before the last cast.
int CKPChildFrame::DoProviderCommand(UINT nID, void* pArgument) {
  CPublicData* pData = GetPublicData();
  if (nID == 3089) {
    // The K-lines go to the local files only while the local data store is connected.
    if (const auto* pClose = static_cast<const AfterCloseData*>(pArgument); pClose && GetLocalDataHandle())
      SaveAfterCloseData(&pClose->part, pClose->records, pClose->count);
    // Answered with 1 even when there was nothing to save or no store to save to.
    return 1;
  }
  if (nID == 29858) {
    // The number is carried in the pointer itself, which must not be dereferenced.
    const int nCode = int(reinterpret_cast<INT_PTR>(pArgument));
    if (nCode == 27) {
      // The window stays closed while option bit 0x800000 is set, the bit that code 57 below
      // switches on.
      if (!(pData && (pData->m_dwOptionFlags[0] & 0x800000))) GetMainCommandServices().OpenWindow(nID, "CMoveCostDlg", this);
      return 1;
    }
    if (nCode >= 57 && nCode <= 59 && pData) {
      // The three options exclude each other: all their bits are cleared, then one is set. Code 57
      // gives 0x800000, 58 gives 0x1000000 and 59 gives 0x2000000, which together make the mask
      // 0x3800000.
      pData->ClearOptionBits(0x3800000, 0);
      pData->SetOptionBits(0x800000u << (nCode - 57), 0);
    }
    if (CViewCutPage* pPage = GetCurrentCutPage()) pPage->Invalidate(FALSE);
    return 1;
  }
  // Answered here, since with a null argument it would otherwise reach OnMainCommand.
  if (nID == 3344) return 0;
  if (nID == PROVIDER_CMD_PAST_DATE && pArgument) {
    // A chart asks for a past day in the past-date window.
    CHisFrameWnd* pHistory = GetHisMainWnd(TRUE);
    return pHistory ? pHistory->ShowPastDate(nID, static_cast<const PastDateRequest*>(pArgument)) : 0;
  }
  if (!pArgument) {
    OnMainCommand(nID);
    return 0;
  }
  // The chart's link to its formula: the name, and the kind in the low byte of its flags.
  auto* pLink = static_cast<FormulaLink*>(pArgument);
  // Only the low byte is the kind: flags of 0x0108 give kind 8.
  const int nKind = pLink->flags & 0xFF;
  void* pItem = pData ? pData->FindNamedItem(pLink->name, nKind) : nullptr;
  if (!pItem && pData) {
    // The name may carry the "formula undefined" marker. It is cut off for a second search, and
    // the link keeps the short name only if that search finds the formula: "ABC" plus the marker
    // gives nCut 3 and the name "ABC".
    const int nCut = pLink->name.Find(TEXT_UNDEFINED_FORMULA);
    if (nCut >= 0) {
      const CString strCut = pLink->name.Left(nCut);
      pItem = pData->FindNamedItem(strCut, nKind);
      if (pItem) pLink->name = strCut;
    }
  }
  if (!pItem) return 0;
  DWORD dwType = 0;
  switch (nID) {
    // Only asks whether the formula exists, which the search above has already settled.
    case 28719: return 1;
    case 28720: dwType = 0x200; break;
    case 28721: dwType = 0x300; break;
    case 28723: dwType = 0x100; break;
    case 28735: dwType = 0xF00; break;
    default: return 0;
  }
  KestromOpenInfo info;
  info.Init(WORD(dwType));
  // The field called window carries the formula item here.
  info.window = pItem;
  // Points into the caller's link and does not copy the name, so the link must outlive the wizard
  // call below.
  if (nID == 28723) info.text = &pLink->name;
  KeyboardWizardCommand(nullptr, &info);
  return 1;
}
