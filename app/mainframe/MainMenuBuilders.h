// The main menu cut down and filled in from the installation's settings files: FilterMenu.cfg
// removes items and market sub-types, InfoTree.ini gives the news menu and custom popups of
// the menu bar, the external programs give the tools menu and the template files the colour
// and font lists. Each builder takes the framework's update record of its placeholder item,
// replaces the placeholder with its items and leaves the record's walk behind them.
#pragma once

#include "platform/platform.h"

// Deletes the first item of top-level popup nPopup of pMenu whose trimmed text equals pszText
// (case ignored); FALSE when the popup or the text is not there.
BOOL RemoveMenuItemByText(CMenu* pMenu, LPCSTR pszText, int nPopup);
// [主菜单] of FilterMenu.cfg applied to a menu bar's menu, then the market filter; FALSE
// without the file.
BOOL ApplyFilterMenuTo(CMenu* pMenu);
// [市场菜单] of FilterMenu.cfg: the sub-types not listed lose their names and drop out of the
// market menus and lists; FALSE without the file (nothing hidden then).
BOOL FilterMarketMenus();
// TRUE for a sub-type that the market filter hid.
BOOL IsMarketSubTypeFiltered(WORD wType);

// The items the page frame's market variants of the main menu lose for the market groups
// that have no market record.
void RemoveMissingMarketItems(CMenu* pMenu);

// News menu (placeholder 28513): InfoTree.ini's sections as popups along their "-" paths,
// their keys as items 28514 upwards.
void BuildNewsMenu(CCmdUI* pCmdUI, LPCSTR pszInfoTree);
// Custom popups (placeholder 28573) of InfoTree.ini's "添加主菜单-..." sections, along their
// paths from the menu bar's menu pRoot; their keys as items 28574 upwards.
void BuildCustomMenus(CCmdUI* pCmdUI, CMenu* pRoot, LPCSTR pszInfoTree);
// The InfoTree.ini entry behind a news item (28514...) or a custom item (28574...), counted
// as the two builders number them; FALSE for an id that no such item carries.
BOOL FindInfoMenuLink(UINT nID, LPCSTR pszInfoTree, CString& strSection, CString& strKey, CString& strValue);
void BuildToolsMenu(CCmdUI* pCmdUI);
// Colour (28879: at most nine, ids 28880...) and font (28878: at most ten, ids 28890...)
// templates of the current page style, the current one checked.
void BuildStyleMenu(CCmdUI* pCmdUI, UINT nPlaceholder);
// The window menu without its first two items (new window, cascade), once.
void TrimWindowArrangeMenu(CCmdUI* pCmdUI);

// The names of the colour (ColorTempl.cfg) or font (FontTempl.cfg) templates: the files'
// sections, in file order; their number.
int GetDisplayTemplateNames(CStringArray& names, BOOL bFonts);

// One external program of the profile section "外部程序" under the key of its command id.
struct ExternalProgramEntry {
  CString strTitle, strCommand, strParameters, strIdentifier, strFolder;
  DWORD dwFlags = 0x30;
};
// FALSE for an id outside 28902-28912 or a missing entry.
BOOL ReadExternalProgramEntry(UINT nID, ExternalProgramEntry& entry);
