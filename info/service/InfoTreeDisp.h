// The info tree page and what the info tree's items open. The page hosts an info browser
// window: a list of info items with the info view under it. Title lists that the tree asks
// for come to the browser of the tree page (or, without one, to the program's single
// top-level browser); the chosen item's text shows in the browser's info view. A query
// item's answer becomes a block of securities that the active page opens.
#pragma once

#include "core/securities/StockKey.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "views/pageview/ViewCutPage.h"

class CNewsTreeCtrl;
class CViewInfo;
struct CommNotify;
struct InfoItemRecord;
struct InfoListEntry;

// The requester key of the tree's title requests: never an info view's, never an info type.
constexpr INT32 INFOTREE_REQUESTER = 0x7E000502;

// The info tree page: the embedded info browser fills it.
class CInfoTreeDisp : public CViewCutPage {
  DECLARE_DYNCREATE(CInfoTreeDisp)
 public:
  CInfoTreeDisp() = default;
  ~CInfoTreeDisp() override;
  // The hosted browser, made on first use.
  CDlgKPInfoDataBrowse* GetBrowseDialog();

 protected:
  void OnInitialUpdate() override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;
  void RecalcLayout();

  CDlgKPInfoDataBrowse* m_pBrowse = nullptr;
};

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
