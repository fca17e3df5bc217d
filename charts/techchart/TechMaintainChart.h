// The technical-analysis page as the K-line maintenance dialog edits it: the page's main
// data record holds the security and the shown K-lines, the page keeps the cursor bar and
// the period. The link is one of the page's own objects, so it goes when the page goes, and
// then tells its dialog that the chart is gone, which closes it.
#pragma once

#include <vector>

#include "chartlib/objects/KPBase.h"
#include "datastore/dialogs/DlgDataMaintain.h"
#include "core/tables/KLineRecord.h"

class CCutTechAnalysis;

class CTechMaintainChart : public CKPBase, public CMaintainChart {
 public:
  explicit CTechMaintainChart(CCutTechAnalysis* pPage);
  ~CTechMaintainChart() override;

  BOOL HasHolder() const override;
  const StockKey& GetHolderKey() const override;
  const KLineRecord* GetDisplayed(int& nCount) const override;
  // The shown bars whose four prices are above 0, made afresh on every call.
  const KLineRecord* GetValid(int& nCount) const override;
  int GetPeriod() const override;
  int GetCursorIndex() const override;
  // The main record takes the bars; overlays are laid on their dates again, the figures
  // recalculate and the page redraws.
  void TakeRecords(const KLineRecord* pRecords, int nCount) override;
  void SetSecurity(StockRecord* pStock) override;
  void SetRangeMarkers(int nFirst, int nSecond) override;
  // The page tells its data-edit window of new data with the page or its main record.
  BOOL IsOwnNotice(LPARAM lParam) const override;

  CCutTechAnalysis* GetPage() const { return m_pPage; }
  // The open dialog; the dialog clears it when it goes.
  CDlgDataMaintain* m_pDialog = nullptr;

 private:
  CCutTechAnalysis* m_pPage;
  mutable std::vector<KLineRecord> m_Valid;
};

// Command 28729 (edit the data) of a technical-analysis page: the page's maintenance dialog,
// opened over the parent window when it is not open yet, showing the cursor bar.
CDlgDataMaintain* OpenDataMaintainDialog(CCutTechAnalysis* pPage, CWnd* pParent);
