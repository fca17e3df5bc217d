// The info tree page: it hosts an info browser window, a list of info items with the info
// view under it. Title lists that the tree asks for come to the browser of the tree page (or,
// without one, to the program's single top-level browser); what the tree's items open is in
// the info service (InfoTreeServices.h).
#pragma once

#include "info/web/DlgKPInfoDataBrowse.h"
#include "views/pageview/ViewCutPage.h"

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
