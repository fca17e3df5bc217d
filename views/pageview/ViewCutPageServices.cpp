// The page view's services to the user and to its pages: the mouse wheel, the Esc chain, the
// K-line shift mode, the export of the content, and the rebuilding of a period's local data.
#include <cstdlib>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/libraries/TradeWindowDll.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/views/OverlayRequest.h"
#include "charts/panels/manager/CutRBottom.h"
#include "core/base/Paths.h"
#include "frames/HisMainWnd.h"
#include "info/web/KPHtmlView.h"
#include "reports/tables/QevCoolTab.h"
#include "chartlib/display/Favorites.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "controls/dialogs/MessageBoxEx.h"
#include "core/securities/StockRecord.h"
#include "datastore/dialogs/DataOutput.h"
#include "datastore/dialogs/DlgFinanceExRight.h"
#include "datastore/files/LocalDataPath.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "reports/detail/DlgMassData.h"
#include "reports/tables/TableBaseWnd.h"
#include "tools/analysis/AnalysisCommands.h"
#include "tools/settings/DlgDrawList.h"
#include "tools/settings/IconListBox.h"
#include "views/pagefiles/PageMenus.h"
#include "views/pageview/CutPageBox.h"
#include "views/pageview/ViewCutPage.h"

namespace {

constexpr UINT kForwardedWheel = 0xF000;  // a wheel another view passed on
constexpr DWORD kShiftModeBit = 0x8000;   // the K-line shift mode
constexpr DWORD kShiftArmedBit = 0x20000;  // the shift mode is armed
constexpr WPARAM kZoomShiftKey = 0x400;    // a pane asks to shift or restore its bars
constexpr WPARAM kZoomRangeKey = 0x401;    // a pane asks to show a range of bars
constexpr DWORD kStyleFundamentalTitle = 0x20000;  // the fundamental-analysis title mode
constexpr DWORD kOptionRequestOnChange = 0x20000000;  // display option: changed options ask for data
constexpr int kCmdTitleButton = 28741;      // a pane's title button
constexpr int kCmdTradeWindowPlace = 30018;  // where the trading window goes (none: hidden)
constexpr int kCmdPastDate = 40003;          // a day for the past-date window
constexpr int kCmdRightWeb = 40007;          // the right-hand web window
constexpr UINT kCmdOtherIndicators = 29862;  // 选择其他指标...
constexpr UINT kRightWebId = 10163;
// The kinds of the item list's items (their key).
constexpr int kItemFormula = -3;
constexpr int kItemCommand = -2;
constexpr int kItemSpecialA = 252;
constexpr int kItemSpecialB = 251;
constexpr UINT kItemHasMenu = 0x1000;  // an item marked "^": it opens its menu

}  // namespace

BOOL CViewCutPage::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if ((nFlags & kForwardedWheel) == kForwardedWheel) {
    nFlags &= ~kForwardedWheel;
  } else {
    CWnd* pUnder = CWnd::WindowFromPoint(pt);
    // The wheel turns the page under the mouse, not the one that has the focus.
    if (pUnder && pUnder != this) {
      auto* pTarget = DYNAMIC_DOWNCAST(CViewCutPage, pUnder);
      if (!pTarget && DYNAMIC_DOWNCAST(CKPGridCtrl, pUnder)) {
        CWnd* pParent = pUnder->GetParent();
        CWnd* pView = pParent ? pParent->GetParent() : nullptr;
        if (pView && IsKindOfClassName(pView, "CViewRight")) pTarget = DYNAMIC_DOWNCAST(CViewCutPage, pView);
      }
      if (pTarget && pTarget != this) {
        pTarget->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags | kForwardedWheel, zDelta), MAKELPARAM(pt.x, pt.y));
        return TRUE;
      }
    }
  }
  if (IsAuxiliaryView()) {
    if (IsLiveWnd(m_pLinkedView))
      m_pLinkedView->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags | kForwardedWheel, zDelta), MAKELPARAM(pt.x, pt.y));
    return CKPBaseView::OnMouseWheel(nFlags, zDelta, pt);
  }
  const int nLines = std::abs(zDelta / WHEEL_DELTA);
  const int nKind = GetPageKind(nullptr);
  if (!IsPageMode2() && ((nKind >= 3 && nKind <= 9) || nKind == 17)) {
    // A chart page turns to the neighbouring security, one per notch.
    const UINT nKey = zDelta > 0 ? VK_PRIOR : VK_NEXT;
    for (int i = 0; i < nLines; ++i) PostMessage(WM_KEYDOWN, nKey, 1);
  } else if (IsTableShown()) {
    if (CWnd* pGrid = m_pTableWnd->GetTableGrid()) pGrid->SetFocus();
    const UINT nKey = zDelta > 0 ? VK_UP : VK_DOWN;
    for (int i = 0; i < nLines; ++i) PostMessage(WM_KEYDOWN, nKey, 1);
  }
  return CKPBaseView::OnMouseWheel(nFlags, zDelta, pt);
}

// ---- Esc ----

int CViewCutPage::OnEscapeKey(int) {
  // The pages see Esc only in the K-line shift mode (the key table gives it them there): a
  // page answers every key it does not know as taken, and would stop the chain here.
  CKPChildFrame* pFrame = GetPageFrame();
  CCutPageBox* pBox = m_pDataBox;
  if (!IsLiveWnd(pBox) && pFrame) pBox = pFrame->m_pPageBox;
  if (IsLiveWnd(pBox) && pBox->IsWindowVisible()) {
    pBox->ShowBox(FALSE);
    return 1;
  }
  if (IsLocked()) return 1;
  // The table takes Esc first (it may undo a sort); a table with nothing to undo hands Esc back
  // as the next-window command, which comes here again and goes on down the chain.
  static CViewCutPage* s_pEscapingTable = nullptr;
  if (IsTableShown() && s_pEscapingTable != this)
    if (CWnd* pGrid = m_pTableWnd->GetTableGrid()) {
      CViewCutPage* pOuter = s_pEscapingTable;
      s_pEscapingTable = this;
      pGrid->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
      s_pEscapingTable = pOuter;
      return 1;
    }
  auto* pMain = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  if (!pMain) return 0;
  if (m_PageParams.type == 80 && (m_PageParams.selector & 0xFFFF) == 96) {
    // Company information steps back to its market's report.
    PageParams params = m_PageParams;
    params.type = 130;
    params.selector = 0x8100;
    if (StockRecord* pStock = GetCurrentStock()) params.stock.m_wMarketType = pStock->m_Key.m_wMarketType;
    return OpenParamsInTemplate(&params, 0, TRUE);
  }
  pMain->MDINext();
  if (auto* pActive = DYNAMIC_DOWNCAST(CKPChildFrame, pMain->MDIGetActive()))
    if (CViewCutPage* pFirst = pActive->GetCurrentCutPage()) {
      pFirst->Redraw();
      pFirst->RefreshData();
    }
  return 1;
}

// ---- The K-line shift mode ----

LRESULT CViewCutPage::OnShiftModeMessage(WPARAM wParam, LPARAM lParam) {
  if ((wParam & kShiftModeBit) && m_pCurrentPage) {
    int nCode = 6;
    if (TestStateFlags(kShiftModeBit)) {
      ClearStateFlags(kShiftModeBit | kShiftArmedBit, FALSE);
    } else {
      ShowShiftModePrompt();
      SetStateFlags(kShiftModeBit, FALSE);
      nCode = 5;
    }
    return m_pCurrentPage->OnNotify(WPARAM(-1), nCode);
  }
  // The notification record: {kind, the view or the source window, the security record}.
  if (const auto* pRecord = reinterpret_cast<const OverlayRequest*>(lParam)) {
    if (pRecord->kind >= 11 && pRecord->kind <= 13) {
      // An overlay (13) and its kin name the view they are meant for.
      if (auto* pNamed = DYNAMIC_DOWNCAST(CViewCutPage, pRecord->view); IsLiveWnd(pNamed)) s_pLastClicked = pNamed;
    } else if (pRecord->kind && pRecord->view && pRecord->stock) {
      // A row dropped from a table: the view under the pointer takes it.
      CPoint point;
      ::GetCursorPos(&point);
      for (HWND hWnd = ::WindowFromPoint(point); hWnd; hWnd = ::GetParent(hWnd))
        if (auto* pUnder = DYNAMIC_DOWNCAST(CViewCutPage, CWnd::FromHandlePermanent(hWnd))) {
          s_pLastClicked = pUnder;
          break;
        }
      if (pRecord->kind == 1 || pRecord->kind == 2) return ChangeStock(pRecord->stock, 1, 0, nullptr);
    }
  }
  CViewCutPage* pTarget = s_pLastClicked;
  if (!IsLiveWnd(pTarget)) pTarget = this;
  if (!pTarget->m_pCurrentPage) return 0;
  return pTarget->m_pCurrentPage->OnNotify(wParam, lParam);
}

void CViewCutPage::ShowShiftModePrompt() {
  // The user may switch the prompt off; its choice is kept under the mode's name.
  ShowMessageBoxEx(GetSafeHwnd(), "\xBD\xAB\xC7\xD0\xBB\xBB\xB5\xBDK\xCF\xDF\xC6\xBD\xD2\xC6\xD7\xB4\xCC\xAC\xA1\xA3\n"
                   "\xBF\xC9\xD3\xC3" "Esc\xBC\xFC\xB7\xB5\xBB\xD8\xB5\xBD\xB7\xC7\xC6\xBD\xD2\xC6\xD7\xB4\xCC\xAC!",
                   "\xCC\xE1\xCA\xBE", 0x2000030, 0, 0, "K\xCF\xDF\xC6\xBD\xD2\xC6\xD7\xB4\xCC\xAC");
}

// ---- Export ----

void CViewCutPage::ExportToFile() {
  CString strPath;
  int nType = 0;
  if (!AskExportFile(strPath, nType) || strPath.IsEmpty()) return;
  CString strQuestion;
  if (::GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES)
    strQuestion.Format("\xC8\xB7\xB6\xA8\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE\xB5\xBD\xA3\xBA%s\xC2\xF0\xA3\xBF", (LPCSTR)strPath);
  else
    strQuestion.Format("\xCE\xC4\xBC\xFE\xA3\xBA%s\xD2\xD1\xB4\xE6\xD4\xDA\xA3\xAC\xC8\xB7\xB6\xA8\xD2\xAA\xB8\xB2\xB8\xC7\xC2\xF0\xA3\xBF",
                       (LPCSTR)strPath);
  if (AskExportQuestion(strQuestion) != IDYES) return;
  if (IsTableShown()) {
    m_pTableWnd->SaveToTextFile(strPath);
    return;
  }
  if (!m_pCurrentPage) return;
  // A picture of the view; the page writes it when the view cannot.
  if (nType == 2 && SaveAsBitmap(strPath, 0)) return;
  m_pCurrentPage->ExportToFile(strPath, nType, reinterpret_cast<LPARAM>(GetParent()));
}

BOOL CViewCutPage::AskExportFile(CString& strPath, int& nType) {
  CDataOutput dialog(this, OUTPUT_KIND_TEXT | OUTPUT_KIND_EXCEL | OUTPUT_KIND_PICTURE);
  if (dialog.DoModal() != IDOK) return FALSE;
  strPath = dialog.GetFileName();
  nType = dialog.GetSelectedTab();
  return TRUE;
}

int CViewCutPage::AskExportQuestion(const CString& strQuestion) {
  return ::MessageBox(GetSafeHwnd(), strQuestion, "\xC8\xB7\xC8\xCF\xCC\xE1\xCA\xBE", MB_YESNO | MB_ICONWARNING);
}

// ---- Rebuilding a period's local data ----

void CViewCutPage::OnRebuildPeriodData() {
  if (!IsPageKind(4) && !IsPageKind(5)) return;
  StockRecord* pStock = GetCurrentStock();
  if (!m_pCurrentPage || !pStock) return;
  WORD wType = 0;
  WORD wMultiplier = 1;
  if (!GetPeriodDataType(GetPeriod(), wType, wMultiplier)) return;
  CString strPath;
  GetDataFilePath(strPath, &pStock->m_Key, wType, DATA_PATH_NORMAL, CString(), wMultiplier == 1 ? nullptr : &wMultiplier);
  ::DeleteFile(strPath);
  // The page asks the server for the period again and fills the file anew.
  RefreshData();
}

BOOL CViewCutPage::GetPeriodDataType(int nPeriod, WORD& wType, WORD& wMultiplier) {
  static const struct {
    int period;
    WORD type;
    WORD multiplier;
  } kTypes[] = {{1, 0xC0, 1}, {2, 0x30, 1}, {3, 0x30, 3}, {4, 0x30, 6}, {5, 0x30, 12},
                {6, 0x10, 1}, {7, 0x10, 7}, {8, 0x10, 30}};
  for (const auto& t : kTypes)
    if (t.period == nPeriod) {
      wType = t.type;
      wMultiplier = t.multiplier;
      return TRUE;
    }
  return FALSE;
}

// ---- Stepping through securities ----

StockRecord* CViewCutPage::NextStock(const StockRecord* pFrom, BOOL bForward) {
  // The gold page steps through its block; any other security through the page's own list.
  CPtrArray& gold = GoldList();
  if (pFrom && !gold.IsEmpty()) {
    for (INT_PTR i = 0; i < gold.GetSize(); ++i) {
      auto* pGold = static_cast<StockRecord*>(gold[i]);
      if (pGold != pFrom && !(pGold->m_Key == pFrom->m_Key)) continue;
      const INT_PTR n = gold.GetSize();
      return static_cast<StockRecord*>(gold[(i + (bForward ? 1 : n - 1)) % n]);
    }
  }
  return CKPBaseView::NextStock(pFrom, bForward);
}

CPtrArray& CViewCutPage::GoldList() {
  if (!m_bGoldListRead) {
    m_bGoldListRead = 1;
    if (CPublicData* pData = GetPublicData())
      pData->ReadBlockFile(&m_GoldList, "\xBB\xC6\xBD\xF0\xA3\xA8\xD7\xDB\xBA\xCF\xA3\xA9", FALSE, nullptr, nullptr, nullptr);
  }
  return m_GoldList;
}

// ---- Tab groups ----

int CViewCutPage::LoadTabGroups(LPCSTR pszSection, LPCSTR pszKey, CPtrArray* pGroups) {
  CWinApp* pApp = AfxGetApp();
  return ParseTabGroups(pApp ? pApp->GetProfileString(pszSection, pszKey, "") : CString(), pGroups);
}

int CViewCutPage::ParseTabGroups(const CString& strText, CPtrArray* pGroups) {
  int nGroups = 0;
  for (int nPos = 0; nPos < strText.GetLength();) {
    int nEnd = strText.Find(';', nPos);
    if (nEnd < 0) nEnd = strText.GetLength();
    const CString strGroup = strText.Mid(nPos, nEnd - nPos);
    nPos = nEnd + 1;
    if (strGroup.IsEmpty()) continue;
    ++nGroups;
    auto* pGroup = new TabGroup;
    for (int nPiece = 0, nAt = 0; nAt <= strGroup.GetLength(); ++nPiece) {
      int nComma = strGroup.Find(',', nAt);
      if (nComma < 0) nComma = strGroup.GetLength();
      const CString strPiece = strGroup.Mid(nAt, nComma - nAt);
      if (nPiece == 0)
        pGroup->strName = strPiece;
      else if (!strPiece.IsEmpty())
        pGroup->members.Add(strPiece);
      nAt = nComma + 1;
    }
    if (pGroups)
      pGroups->Add(pGroup);
    else
      delete pGroup;
  }
  return nGroups;
}

void CViewCutPage::FreeTabGroups(CPtrArray& groups) {
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) delete static_cast<TabGroup*>(groups[i]);
  groups.RemoveAll();
}

// ---- Requests of the pages ----

int CViewCutPage::ShowExRightsDialog(int nMode, StockRecord* pStock) {
  if (!pStock) return 0;
  if (nMode == 1) {
    CDlgFinanceExRight dialog(AfxGetMainWnd(), 1, &pStock->m_Key);
    dialog.DoModal();
    return 1;
  }
  if (!IsLiveWnd(s_pExRightsDialog)) {
    delete s_pExRightsDialog;
    s_pExRightsDialog = new CDlgFinanceExRight(AfxGetMainWnd(), nMode, &pStock->m_Key, &s_pExRightsDialog);
    if (!s_pExRightsDialog->CreateModeless()) {
      delete s_pExRightsDialog;
      s_pExRightsDialog = nullptr;
      return 0;
    }
    s_pExRightsDialog->SetWindowText("\xB8\xDF\xBC\xB6\xB8\xB4\xC8\xA8");  // 高级复权
  }
  s_pExRightsDialog->ShowSecurity(pStock->m_Key);
  s_pExRightsDialog->ShowWindow(SW_SHOW);
  return 1;
}

int CViewCutPage::OnViewCommand(UINT nCommand, LPARAM lArg) {
  LRESULT lResult = 0;
  if (OnPageObjectRequest(int(nCommand), reinterpret_cast<void*>(lArg), lResult)) return int(lResult);
  switch (nCommand) {
    case 30019: ShowExRightsDialog(0, GetCurrentStock()); return 1;
    case 28716: RunPeriodStatistics(this, reinterpret_cast<CKPBase*>(lArg)); return 1;
    case VIEWCMD_STUDY_LIST: {
      // The figure's line studies, listed for properties and deleting.
      CDlgDrawList dialog(reinterpret_cast<CKPMinuteFigure*>(lArg), this);
      dialog.DoModal();
      return 1;
    }
    case 26006: case 26009: case 26080: {
      CMenu menu;
      if (!menu.LoadMenu(nCommand)) return 0;
      CMenu* pPopup = menu.GetSubMenu(0);
      if (!pPopup) return 0;
      CPoint point;
      ::GetCursorPos(&point);
      TrackPopupMenu(this, point, pPopup, GetPageFrame());
      return 0;
    }
    default: return CKPBaseView::OnViewCommand(nCommand, lArg);
  }
}

// ---- Requests of the page objects ----

int CViewCutPage::RequestPageData(int nFlag, int, int) {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame) return 0;
  CPublicData* pData = GetPublicData();
  if (nFlag != 0 && !(pData && pData->TestOptionBits(kOptionRequestOnChange))) return 0;
  pFrame->RefreshPageData();
  return 1;
}

void CViewCutPage::ShowIndicatorListMenu() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  FillCommonIndicatorMenu(&menu);
  menu.AppendMenu(MF_STRING, kCmdOtherIndicators, "\xD1\xA1\xD4\xF1\xC6\xE4\xCB\xFB\xD6\xB8\xB1\xEA...");  // 选择其他指标...
  CPoint point;
  ::GetCursorPos(&point);
  TrackPageMenu(&menu, point);
}

BOOL CViewCutPage::OnPageObjectRequest(int nCode, void* pData, LRESULT& lResult) {
  lResult = 0;
  switch (nCode) {
    case kCmdTitleButton: {
      const INT_PTR nButton = reinterpret_cast<INT_PTR>(pData);
      if (nButton == 128) {
        // The icons of the panes' title buttons switch over; the page asks again for them.
        if (CPublicData* pPublic = GetPublicData()) {
          const BOOL bOn = pPublic->TestOptionBits(0x80);
          if (bOn) pPublic->ClearOptionBits(0x80, 0);
          else pPublic->SetOptionBits(0x80, 0);
          RequestPageData(bOn ? 0 : 0x80, 0, 0);
        }
        lResult = 1;
        return TRUE;
      }
      if (nButton == 256) {
        // The floating list of the saved indicator-chart sets; a chosen one applies to the page.
        CStringArray names;
        ReadFavoriteNames(names);
        CPoint point;
        ::GetCursorPos(&point);
        CIconListBox::ShowFloatingList(point, names, this);
        lResult = 2;
        return TRUE;
      }
      if (nButton != 32) return FALSE;
      ShowIndicatorListMenu();
      lResult = 1;
      return TRUE;
    }
    case kCmdTradeWindowPlace: {
      HWND hTrade = TradeWindow();
      if (::IsWindow(hTrade) && ::IsWindowVisible(hTrade)) {
        if (const auto* pRect = static_cast<const RECT*>(pData)) {
          CRect rc(*pRect);
          LPtoDP(&rc);
          ::MoveWindow(hTrade, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
        } else {
          ::ShowWindow(hTrade, SW_HIDE);
        }
      }
      lResult = 1;
      return TRUE;
    }
    case kCmdPastDate: {
      const auto* pRequest = static_cast<const TechHistoryRequest*>(pData);
      if (pRequest && pRequest->code == kCmdPastDate) {
        PastDateRequest request;
        request.command = kCmdPastDate;
        request.date = pRequest->date;
        request.pStock = const_cast<StockRecord*>(pRequest->stock);
        if (CHisFrameWnd* pHistory = GetHisMainWnd(TRUE)) pHistory->ShowPastDate(kCmdPastDate, &request);
      }
      return TRUE;
    }
    case kCmdRightWeb: {
      const auto* pBlock = static_cast<const PanelCommandBlock*>(pData);
      if (!pBlock) return TRUE;
      HWND hWeb = pBlock->web;
      switch (pBlock->kind) {
        case 0:
        case 3:
          if (::IsWindow(hWeb) && !::IsWindowVisible(hWeb)) {
            ::ShowWindow(hWeb, SW_SHOW);
            ::EnableWindow(hWeb, TRUE);
          }
          break;
        case 1:
          if (::IsWindow(hWeb)) ::DestroyWindow(hWeb);
          break;
        case 2:
          lResult = reinterpret_cast<LRESULT>(CreateRightWebView());
          break;
        case 4:
          if (::IsWindow(hWeb)) {
            ::ShowWindow(hWeb, SW_HIDE);
            ::EnableWindow(hWeb, FALSE);
          }
          break;
        default: break;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

HWND CViewCutPage::CreateRightWebView() {
  const CString strFilter = GetPathOfType(PATH_SETTING) + "FilterMenu.cfg";
  char szPage[MAX_PATH] = "";
  ::GetPrivateProfileString("\xD1\xA1\xCF\xEE", "\xD3\xD2\xB1\xDF\xD0\xA1\xCD\xBChtm",  // 选项 右边小图htm
                            "right.htm", szPage, sizeof szPage, strFilter);
  CString strPage = szPage;
  // A bare file name is one of the settings folder's pages.
  if (strPage.Find(':') < 0 && !strPage.IsEmpty() && strPage[0] != '/') strPage = GetPathOfType(PATH_SETTING) + strPage;
  // The view deletes itself with its window.
  auto* pWeb = new CKPHtmlView;
  if (!pWeb->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kRightWebId)) {
    WriteQuelboError("ViewCutPage", __LINE__, "right-hand web window not made");
    return nullptr;
  }
  pWeb->Navigate2(strPage);
  return pWeb->GetSafeHwnd();
}

HWND& CViewCutPage::TradeWindow() {
  static HWND s_hTrade = nullptr;
  return s_hTrade;
}

int CViewCutPage::ToggleTradeWindow() {
  HWND& hTrade = TradeWindow();
  if (::IsWindow(hTrade)) {
    ::ShowWindow(hTrade, ::IsWindowVisible(hTrade) ? SW_HIDE : SW_SHOW);
    return 1;
  }
  CViewCutPage* pTarget = GetTargetView();
  if (!IsLiveWnd(pTarget)) return 0;
  // The outside library is asked once; without it there is no trading window.
  static CTradeWindowDll s_library;
  static BOOL s_bTried = FALSE;
  if (!s_bTried) {
    s_bTried = TRUE;
    if (!s_library.Load()) WriteQuelboError("ViewCutPage", __LINE__, "trading library not loaded");
  }
  hTrade = s_library.CreateJyWindow(nullptr, nullptr);
  if (!::IsWindow(hTrade)) {
    hTrade = nullptr;
    return 0;
  }
  ::SetParent(hTrade, pTarget->GetSafeHwnd());
  ::ShowWindow(hTrade, SW_SHOW);
  return 1;
}

// ---- The item list ----

int CViewCutPage::AppendListItem(LPCSTR pszText, DWORD_PTR dwData, int nKind, BOOL bSelect, UINT nStyle,
                                 CQevCoolTab* pList) {
  if (!pList) pList = GetOwnItemList();
  if (!pList) return 0;
  pList->InsertItem(nStyle, -1, pszText, nKind, dwData, 0);
  if (bSelect && pList->GetItemCount() > 0) pList->SetCurSel(pList->GetItemCount() - 1, TRUE);
  return 1;
}

int CViewCutPage::OnTabItemCommand(int nItem, CQevCoolTab* pList) {
  if (!pList) pList = GetOwnItemList();
  if (!pList || nItem < 0 || nItem >= pList->GetItemCount()) return 0;
  const CoolTabRecord* pItem = pList->GetTabRecord(nItem);
  if (!pItem) return 0;
  CKPChildFrame* pFrame = GetActiveChildFrame();
  switch (pItem->key) {
    case kItemFormula:
      if (!pFrame || !pItem->data) return 0;
      pFrame->SendMessage(g_nMsgCompileDragData, 4098, LPARAM(pItem->data));
      return 1;
    case kItemCommand:
      if (pItem->flags & kItemHasMenu) {
        CMenu menu;
        if (!menu.LoadMenu(UINT(pItem->data))) return 0;
        CMenu* pPopup = menu.GetSubMenu(0);
        if (!pPopup) return 0;
        // The page fills the menu's items before it shows.
        if (m_pCurrentPage) m_pCurrentPage->PrepareContextMenu(pPopup, 0, 0, 0, 0);
        CPoint point;
        ::GetCursorPos(&point);
        TrackPageMenu(pPopup, point);
        return 1;
      }
      if (!pFrame || !pItem->data) return 0;
      pFrame->SendMessage(WM_COMMAND, WPARAM(pItem->data), 0);
      return 1;
    case kItemSpecialA:
    case kItemSpecialB:
      return 0;
    default: {
      // A named item stands for the formula groups stored under its name.
      CPtrArray groups;
      if (LoadTabGroups("Tab\xB9\xAB\xCA\xBD\xB7\xD6\xD7\xE9", pItem->text, &groups) > 0) {  // Tab公式分组
        const int nFound = pList->FindItemByText(static_cast<TabGroup*>(groups[groups.GetSize() - 1])->strName);
        if (nFound >= 0) pList->SetCurSel(nFound, TRUE);
        pList->Invalidate();
        SendMessage(g_nMsgCompileDragData, 4103, reinterpret_cast<LPARAM>(&groups));
      }
      const BOOL bDone = groups.GetSize() > 0;
      FreeTabGroups(groups);
      return bDone;
    }
  }
}

// ---- The page title ----

void CViewCutPage::UpdatePageTitle(int) {
  if (TestHostStyle(kStyleFundamentalTitle)) {
    SetActivePageTitle("\xBB\xF9\xB1\xBE\xC3\xE6\xB7\xD6\xCE\xF6", FALSE);  // 基本面分析
    return;
  }
  SetActivePageTitle(GetContentName(), FALSE);
}

void CViewCutPage::AfterPageChange() {
  CKPChildFrame* pFrame = GetPageFrame();
  if (pFrame && pFrame == GetActiveChildFrame() && pFrame->GetCurrentCutPage() == this) SetActivePageTitle("", FALSE);
}

// ---- Zoom requests of the panes ----

LRESULT CViewCutPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && (wParam == kZoomShiftKey || wParam == kZoomRangeKey))
    return m_pCurrentPage ? m_pCurrentPage->OnNotify(wParam, lParam) : 0;
  return CKPBaseView::WindowProc(message, wParam, lParam);
}

void CViewCutPage::OnMassDataCommand() { OpenMassDataWindow(this); }
