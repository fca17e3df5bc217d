// The page view's services to the user and to its pages: the mouse wheel, the Esc chain, the
// K-line shift mode, the export of the content, and the rebuilding of a period's local data.
#include <cstdlib>

#include "app/mainframe/MainFrame.h"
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
#include "reports/DlgMassData.h"
#include "reports/TableBaseWnd.h"
#include "tools/analysis/AnalysisCommands.h"
#include "tools/settings/DlgDrawList.h"
#include "views/CutPageBox.h"
#include "views/ViewCutPage.h"

namespace {

constexpr UINT kForwardedWheel = 0xF000;  // a wheel another view passed on
constexpr DWORD kShiftModeBit = 0x8000;   // the K-line shift mode
constexpr DWORD kShiftArmedBit = 0x20000;  // the shift mode is armed
constexpr WPARAM kZoomShiftKey = 0x400;    // a pane asks to shift or restore its bars
constexpr WPARAM kZoomRangeKey = 0x401;    // a pane asks to show a range of bars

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

// ---- Zoom requests of the panes ----

LRESULT CViewCutPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && (wParam == kZoomShiftKey || wParam == kZoomRangeKey))
    return m_pCurrentPage ? m_pCurrentPage->OnNotify(wParam, lParam) : 0;
  return CKPBaseView::WindowProc(message, wParam, lParam);
}

void CViewCutPage::OnMassDataCommand() { OpenMassDataWindow(this); }
