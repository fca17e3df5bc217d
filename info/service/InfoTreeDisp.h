// The info tree page and what the info tree's items open. The page hosts an info browser
// window: a list of info items with the info view under it. Title lists that the tree asks
// for come to the browser of the tree page (or, without one, to the program's single
// top-level browser); the chosen item's text shows in the browser's info view. A query
// item's answer becomes a block of securities that the active page opens.
#pragma once

#include "core/securities/StockKey.h"
#include "views/ViewCutPage.h"

class CNewsTreeCtrl;
class CViewInfo;
struct CommNotify;
struct InfoItemRecord;
struct InfoListEntry;

// The requester key of the tree's title requests: never an info view's, never an info type.
constexpr INT32 INFOTREE_REQUESTER = 0x7E000502;
// Templates of the two browsers: the top-level one and the one the tree page holds.
enum : UINT { INFOBROWSE_TOPLEVEL = 10034, INFOBROWSE_EMBEDDED = 30872 };

// The info browser: the list of an info key's items over the info view that shows the
// chosen one. Receives every answer of the servers while it exists.
class CDlgKPInfoDataBrowse : public CWnd {
 public:
  explicit CDlgKPInfoDataBrowse(UINT nTemplate);
  ~CDlgKPInfoDataBrowse() override;

  BOOL CreateBrowser(CWnd* pParent);
  // Lists the items: saved records, or title records (array B), under the info key. Mode 2
  // only clears the browser.
  void ShowInfo(LPCSTR pszKey1, const InfoListEntry* pCurrent, const StockKey* pStock, const CPtrArray* pArrayB,
                LPCSTR pszCaption, LPCSTR pszKey2, LPCSTR pszKey3, LPCSTR pszKey4, const InfoItemRecord* pRecords,
                int nCount, BYTE nMode);
  // The info key under which the tree's next title list is shown.
  void ExpectTitles(LPCSTR pszKey1, const StockKey* pStock, LPCSTR pszCaption, LPCSTR pszKey3, LPCSTR pszKey4);
  CViewInfo* GetInfoView() const { return m_pView; }
  UINT GetTemplateId() const { return m_nTemplate; }
  void RecalcLayout();

  // The tree page's browser, else the top-level one; null when neither exists.
  static CDlgKPInfoDataBrowse* GetReceiver();

 protected:
  void PostNcDestroy() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  UINT m_nTemplate;
  CViewInfo* m_pView = nullptr;
  CPtrArray m_Titles;  // the last title list's entries, owned
  CString m_strKey1, m_strKey3, m_strKey4, m_strCaption;
  StockKey m_Stock{};
  BOOL m_bHasStock = FALSE;
};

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
