#include "app/bars/DialogBarMap.h"

#include "app/bars/DlgToolBarInfoTree.h"

#include "app/bars/DialogBarBaseEx.h"
#include "app/bars/DlgToolBarBase.h"
#include "app/bars/DlgToolBarInfoXiaDan.h"
#include "app/bars/DlgToolBarMain.h"
#include "app/bars/DlgToolBarRight.h"
#include "app/bars/DlgToolBarStatus.h"
#include "app/mainframe/MainFrame.h"
#include "core/securities/StockKey.h"

CWnd* LookupPtrMap(DialogBarMap* pMap, WORD wType) {
  void* pBar = nullptr;
  if (!pMap || !pMap->Lookup(wType, pBar)) return nullptr;
  return static_cast<CWnd*>(pBar);
}

namespace {

void DestroyBar(CWnd* pBar) {
  if (!pBar) return;
  bool bDeletesItself = false;
  if (auto* pControlBar = dynamic_cast<CControlBar*>(pBar)) {
    bDeletesItself = pControlBar->m_bAutoDelete && pControlBar->GetSafeHwnd();
    if (CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pControlBar->GetParent()))
      if (POSITION pos = pFrame->m_listControlBars.Find(pControlBar)) pFrame->m_listControlBars.RemoveAt(pos);
  }
  if (auto* pDialogBar = dynamic_cast<CDlgToolBarBase*>(pBar)) pDialogBar->DestroyChildren();
  if (pBar->GetSafeHwnd()) pBar->DestroyWindow();
  // A bar that deletes itself with its window (the toolkit bars) is gone now.
  if (!bDeletesItself) delete pBar;
}

}  // namespace

void RemoveDialogBar(DialogBarMap* pMap, WORD wType, BOOL bDestroy) {
  if (!pMap) return;
  if (bDestroy) DestroyBar(LookupPtrMap(pMap, wType));
  pMap->RemoveKey(wType);
}

void DestroyAllDialogBars(DialogBarMap* pMap, BOOL bDestroy) {
  if (!pMap) return;
  if (bDestroy) {
    POSITION pos = pMap->GetStartPosition();
    while (pos) {
      WORD wType = 0;
      void* pBar = nullptr;
      pMap->GetNextAssoc(pos, wType, pBar);
      DestroyBar(static_cast<CWnd*>(pBar));
    }
  }
  pMap->RemoveAll();
}

DialogBarMap* GetBarMapOfParent(CWnd* pBar) {
  CWnd* pParent = pBar ? pBar->GetParent() : nullptr;
  if (auto* pMain = dynamic_cast<CMainFrame*>(pParent)) return &pMain->m_DialogBars;
  return nullptr;
}

CControlBar* GetMainFrameDialogBar(WORD wType) {
  CMainFrame* pMain = GetMainFrame();
  return pMain ? dynamic_cast<CControlBar*>(LookupPtrMap(&pMain->m_DialogBars, wType)) : nullptr;
}

namespace {
// The trading bar is a toolkit bar: docked at the top or the bottom, three eighths of the
// frame's height high, floating at half the frame's size.
CWnd* CreateTradingBar(DialogBarMap* pMap, CFrameWnd* pFrame) {
  auto* pBar = new CDlgToolBarInfoXiaDan;  // owned by the map, as the dialog bars are
  CRect rc;
  pFrame->GetClientRect(&rc);
  pBar->m_sizeHorzDocked = CSize(200, rc.Height() / 8 * 3);
  pBar->m_sizeVertDocked = CSize(200, rc.Height() / 8 * 3);
  pBar->m_sizeFloating = CSize(rc.Width() / 2, rc.Height() / 2);
  if (!pBar->Create(nullptr, pFrame, UINT(-1), 0x5000823C)) {
    delete pBar;
    return nullptr;
  }
  pBar->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  pFrame->DockControlBar(pBar);
  pMap->SetAt(BAR_TRADING, pBar);
  return pBar;
}
// The info-tree bar docks on the left, its default size wide.
CWnd* CreateInfoTreeBar(DialogBarMap* pMap, CFrameWnd* pFrame) {
  auto* pBar = new CDlgToolBarInfoTree;  // owned by the map, as the dialog bars are
  const CSize size = pBar->GetDefaultSize();
  pBar->m_sizeHorzDocked = size;
  pBar->m_sizeVertDocked = size;
  pBar->m_sizeFloating = size;
  if (!pBar->Create(nullptr, pFrame, UINT(-1), 0x5000823C)) {
    delete pBar;
    return nullptr;
  }
  pBar->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
  pFrame->DockControlBar(pBar, AFX_IDW_DOCKBAR_LEFT);
  pMap->SetAt(BAR_INFO_TREE, pBar);
  return pBar;
}
}  // namespace

CWnd* GetOrCreateDialogBar(DialogBarMap* pMap, CFrameWnd* pFrame, CWnd* pView, WORD wType) {
  (void)pView;
  if (!pMap) return nullptr;
  if (CWnd* pBar = LookupPtrMap(pMap, wType)) {
    if (::IsWindow(pBar->GetSafeHwnd())) return pBar;
    // Its window went behind the map's back: a fresh bar takes the entry.
    RemoveDialogBar(pMap, wType, TRUE);
  }
  if (!pFrame) return nullptr;
  if (wType == BAR_TRADING) return CreateTradingBar(pMap, pFrame);
  if (wType == BAR_INFO_TREE) return CreateInfoTreeBar(pMap, pFrame);
  CDlgToolBarBase* pBar = nullptr;
  UINT nStyle = 0;
  switch (wType) {
    case BAR_RIGHT:
      pBar = new CDlgToolBarRight;
      nStyle = 0x4108;
      break;
    case BAR_STATUS:
    case BAR_STATUS2:
      pBar = new CDlgToolBarStatus;
      nStyle = 0x8200;
      break;
    case BAR_INFO_TABS:
      pBar = new CDialogBarBaseEx;
      nStyle = 0x8208;
      break;
    case BAR_TOOLS:
      pBar = new CDlgToolBarMain;
      nStyle = 0x1400;
      break;
    case BAR_PAGE_TABS:
      pBar = new CDlgToolBarPage;
      nStyle = 0x8200;
      break;
    default:
      // The other bars come with the parts of the program that fill them.
      return nullptr;
  }
  pBar->m_sizeDefault = pBar->GetDefaultSize();
  if (!pBar->Create(pFrame, kDialogBarTemplate, nStyle | WS_CHILD | WS_VISIBLE, kDialogBarId)) {
    delete pBar;
    return nullptr;
  }
  if (auto* pPage = DYNAMIC_DOWNCAST(CDlgToolBarPage, pBar)) {
    pPage->GetTabBar();
    pPage->LayoutChildren();
  }
  // The map is the bar's registry: the frame's saved bar state and its look-ups do not see it.
  if (POSITION pos = pFrame->m_listControlBars.Find(pBar)) pFrame->m_listControlBars.RemoveAt(pos);
  pMap->SetAt(wType, pBar);
  return pBar;
}

// ---- CPageCaptionBar ----

IMPLEMENT_DYNAMIC(CPageCaptionBar, CDialogBarBase)

BEGIN_MESSAGE_MAP(CPageCaptionBar, CDialogBarBase)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CPageCaptionBar::OnLButtonDown(UINT, CPoint point) {
  if (CWnd* pParent = GetParent()) {
    ClientToScreen(&point);
    pParent->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  }
  Default();
}

void CPageCaptionBar::OnLButtonDblClk(UINT, CPoint) {
  if (auto* pChild = dynamic_cast<CMDIChildWnd*>(GetParent()))
    pChild->SendMessage(WM_SYSCOMMAND, pChild->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
  Default();
}
