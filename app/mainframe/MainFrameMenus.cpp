// The main frame's side of the menu built from settings files: the market variant in the
// menu bar, FilterMenu.cfg, and the update handlers of the settings-built popups.
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MainMenuBuilders.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "frames/FrameUtilities.h"
#include "toolkit/menus/toolbars/TkMenuControlBar.h"

CMenu* CMainFrame::GetMenuBarMenu() {
  auto* pBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, m_pMenuBar);
  HMENU hMenu = pBar && ::IsWindow(pBar->GetSafeHwnd()) ? pBar->GetMenu() : ::GetMenu(m_hWnd);
  return hMenu ? CMenu::FromHandle(hMenu) : nullptr;
}

BOOL CMainFrame::RemoveMenuItemByText(LPCSTR pszText, int nPopup, CMenu* pMenu) {
  return ::RemoveMenuItemByText(pMenu ? pMenu : GetMenuBarMenu(), pszText, nPopup);
}

BOOL CMainFrame::ApplyFilterMenu() { return ApplyFilterMenuTo(GetMenuBarMenu()); }

DWORD MarketGroupsPresent() {
  DWORD dwGroups = 0;
  static const WORD kGroups[] = {0x1000, 0x2000, 0x4000, 0x5000, 0x8000};
  for (WORD wGroup : kGroups) {
    std::vector<MarketInfo*> markets;
    if (GetMarketInfosOfGroup(wGroup, markets) > 0) dwGroups |= 1u << (wGroup >> 12);
  }
  return dwGroups;
}

BOOL CMainFrame::RebuildMainMenu() {
  const int nMenu = GetMarketCommandId(24100, -1);
  if (nMenu == -1) return FALSE;
  auto* pBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, m_pMenuBar);
  if (!pBar || !::IsWindow(pBar->GetSafeHwnd())) return FALSE;
  // The same variant over the same market groups is the menu the bar shows already: loading it
  // again would only pull the menu from under a popup that may be open.
  const DWORD dwSignature = (DWORD(nMenu) << 16) | MarketGroupsPresent();
  if (dwSignature == m_dwMenuSignature) return TRUE;
  if (!pBar->LoadMenuBar(UINT(nMenu))) return FALSE;
  m_dwMenuSignature = dwSignature;
  m_hMenuDefault = pBar->GetMenu();
  if (CMenu* pMenu = GetMenuBarMenu()) RemoveMissingMarketItems(pMenu);
  ApplyFilterMenu();
  pBar->UpdateMenuBar(true);
  return TRUE;
}

void CMainFrame::OnUpdateNewsMenu(CCmdUI* pCmdUI) {
  BuildNewsMenu(pCmdUI, GetPathOfType(PATH_SETTING) + "InfoTree.ini");
}

void CMainFrame::OnUpdateCustomMenus(CCmdUI* pCmdUI) {
  BuildCustomMenus(pCmdUI, GetMenuBarMenu(), GetPathOfType(PATH_SETTING) + "InfoTree.ini");
}

void CMainFrame::OnUpdateToolsMenu(CCmdUI* pCmdUI) { BuildToolsMenu(pCmdUI); }

void CMainFrame::OnUpdateStyleMenus(CCmdUI* pCmdUI, UINT nPlaceholder) { BuildStyleMenu(pCmdUI, nPlaceholder); }

void CMainFrame::OnUpdateWindowArrange(CCmdUI* pCmdUI) { TrimWindowArrangeMenu(pCmdUI); }
