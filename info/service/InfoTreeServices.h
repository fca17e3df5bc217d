// What the info tree's items open: the titles, saved items, files and addresses of the tree
// items go to the info browser or the active page; a query item's answer becomes a block of
// securities that the active page opens. The tree page that hosts the browser is a page view.
#pragma once

#include "core/securities/StockKey.h"
#include "info/web/DlgKPInfoDataBrowse.h"

class CNewsTreeCtrl;
struct CommNotify;
struct InfoItemRecord;

// The requester key of the tree's title requests: never an info view's, never an info type.
constexpr INT32 INFOTREE_REQUESTER = 0x7E000502;

// Shows info items in the single top-level info browser, made on first use.
CDlgKPInfoDataBrowse* ShowInfoItemInBrowser(CWnd* pParent, LPCSTR pszKey1, const StockKey* pStock,
                                            const InfoItemRecord* pRecords, const CPtrArray* pArrayB, LPCSTR pszKey2,
                                            LPCSTR pszKey3, LPCSTR pszKey4, LPCSTR pszCaption, int nCount, BYTE nMode);

// What a click on an item of the info tree opens (the tree's plugged-in services).
void OpenInfoTreeItem(CNewsTreeCtrl* pTree, HTREEITEM hItem);
// The text query's answer for the tree: its block written and opened by the active page.
void OnInfoTreeAnswer(CNewsTreeCtrl* pTree, const CommNotify* pNotify);
// Plugs the two above (and the item commands of command trees) into every news tree.
void InstallInfoTreeServices();
