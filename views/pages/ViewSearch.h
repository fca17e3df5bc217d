// Small page views that page templates and split-page layouts create by their class names: the
// search page's view, the inert placeholder of the second connection interface and the
// graphic-analysis page (a K-line page of the last financial formula).
#pragma once

#include "views/pageview/ViewCutPage.h"

class CViewSearch : public CViewCutPage {
  DECLARE_DYNCREATE(CViewSearch)
 public:
  // The base's initial update, then scroll sizes of 100 x 100.
  void OnInitialUpdate() override;
  void InitialUpdateObject() override { OnInitialUpdate(); }
};

// A pane that shows nothing: it creates no page, asks for no data and takes every security.
class CViewPtwSmall : public CViewCutPage {
  DECLARE_DYNCREATE(CViewPtwSmall)
 public:
  void OnInitialUpdate() override {}
  short CreateCutPage(const PageParams*, int, int, LPARAM, LPARAM) override { return 0; }
  void InitialUpdateObject() override {}
  void RedrawObject(CKPBase*) override {}
  void OnDraw(CDC*) override {}
  int BuildRequest(CPtrArray*, int, SHORT* pCount, CWordArray*, CPtrArray*, int, LPARAM) override {
    if (pCount) *pCount = 0;
    return 0;
  }
  int ChangeStock(StockRecord*, DWORD, int, CPtrArray*) override { return 1; }
  int OnDataPacket(WPARAM, LPARAM) override { return 0; }

 protected:
  int m_nReserved = 0;
};

class CViewGraphAnalyse : public CViewCutPage {
  DECLARE_DYNCREATE(CViewGraphAnalyse)
 public:
  // The K-line page (36 for stock-group indexes, else 105) of the block's security in the daily
  // period, named "[图形分析]"; then the last financial formula's name is handed to the page,
  // which overlays it and takes its bars from its output.
  short CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) override;
  // The indicator names handed to the K-line page: the last financial formula's.
  const CStringArray& GetFormulaNames() const { return m_FormulaNames; }
  // The process-wide last financial formula, read once from the profile ("UserData",
  // "LastFinFormula") while it is empty.
  static CString& LastFinFormula();

 protected:
  afx_msg LRESULT OnInfoModuleMessage(WPARAM, LPARAM) { return -1; }
  DECLARE_MESSAGE_MAP()
  void InstallFormulaNames();

  CStringArray m_FormulaNames;
};
