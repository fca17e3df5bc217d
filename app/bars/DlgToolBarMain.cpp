#include "app/bars/DlgToolBarMain.h"

#include <iterator>

#include "app/mainframe/RelayToolBarCtrl.h"
#include "app/res/resource.h"
#include "reports/tables/QevCoolTab.h"

namespace {
// The page tab bar's fixed tabs: 沪深 港股 期货 外汇 板块 自定 排名.
constexpr DWORD kPageMarketTabs = 0x1 | 0x2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80;
}  // namespace

const UINT kMainToolBarCommands[11] = {29878, 30013, 29849, 29862, 29981, 29974, 29864, 29874, 29869, 29870, 30006};

IMPLEMENT_DYNAMIC(CDlgToolBarMain, CDlgToolBarBase)

BEGIN_MESSAGE_MAP(CDlgToolBarMain, CDlgToolBarBase)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDlgToolBarMain::~CDlgToolBarMain() { delete m_pToolBar; }

int CDlgToolBarMain::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDlgToolBarBase::OnCreate(lpCreateStruct) == -1) return -1;
  CRect rc;
  GetClientRect(&rc);
  auto* pToolBar = new CRelayToolBarCtrl;
  if (!pToolBar->Create(0x50000B0E, rc, this, IDB_ANALYSIS_TOOLBAR)) {
    // The bar stays, empty: a frame without the strip still works from its menus.
    delete pToolBar;
    return 0;
  }
  m_pToolBar = pToolBar;
  pToolBar->SetBitmapSize(CSize(24, 24));
  pToolBar->SetButtonSize(CSize(31, 30));
  pToolBar->AddBitmap(int(std::size(kMainToolBarCommands)), IDB_ANALYSIS_TOOLBAR);
  TBBUTTON buttons[std::size(kMainToolBarCommands)]{};
  for (size_t i = 0; i < std::size(kMainToolBarCommands); ++i) {
    buttons[i].iBitmap = int(i);
    buttons[i].idCommand = int(kMainToolBarCommands[i]);
    buttons[i].fsState = TBSTATE_ENABLED | TBSTATE_WRAP;
    buttons[i].fsStyle = TBSTYLE_BUTTON;
  }
  pToolBar->AddButtons(int(std::size(buttons)), buttons);
  return 0;
}

BOOL CDlgToolBarMain::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgToolBarMain::LayoutChildren() {
  if (!m_pToolBar || !::IsWindow(m_pToolBar->GetSafeHwnd())) return;
  CRect rc;
  GetEdgeRect(rc, 4, 2);
  m_pToolBar->MoveWindow(&rc);
  m_pToolBar->AutoSize();
  Invalidate();
}

void CDlgToolBarMain::DestroyChildren() {
  if (m_pToolBar && ::IsWindow(m_pToolBar->GetSafeHwnd())) m_pToolBar->DestroyWindow();
  delete m_pToolBar;
  m_pToolBar = nullptr;
}

IMPLEMENT_DYNAMIC(CDlgToolBarPage, CDlgToolBarBase)

CQevCoolTab* CDlgToolBarPage::GetTabBar() {
  if (m_pTabBar || !GetSafeHwnd()) return m_pTabBar;
  // The market tabs open their markets' menus for the frame's page; 设置 lists the tab sets of
  // the report-tab files and edits the page's category (定义常用TAB页).
  m_pTabBar = CQevCoolTab::CreateTabBar(this, COOLTAB_CREATED | COOLTAB_DARK | COOLTAB_SHOW_SETTINGS);
  if (m_pTabBar) m_pTabBar->AddMarketTabs(kPageMarketTabs, nullptr);
  return m_pTabBar;
}

void CDlgToolBarPage::LayoutChildren() {
  if (!m_pTabBar || !::IsWindow(m_pTabBar->GetSafeHwnd())) return;
  CRect rc;
  GetEdgeRect(rc, 4, 2);
  rc.top -= 2;
  rc.bottom += 3;
  m_pTabBar->MoveWindow(&rc);
}

void CDlgToolBarPage::DestroyChildren() {
  if (m_pTabBar && ::IsWindow(m_pTabBar->GetSafeHwnd())) m_pTabBar->DestroyWindow();
  delete m_pTabBar;
  m_pTabBar = nullptr;
}

CDlgToolBarPage::~CDlgToolBarPage() { delete m_pTabBar; }
