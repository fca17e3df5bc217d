// CDlgSelDatetime ("设置更改"): the calculation date or date range, the three switches and
// the stock range of a report-analysis grid. DoModal gives IDOK only when something changed,
// so that the grid recalculates only then.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

#pragma pack(push, 1)
// The report-analysis grid's settings that the dialog reads and writes.
struct AnalysisSettingsRecord {
  BYTE cFlags0;  // 0x20 precise ex-rights
  BYTE cFlags1;  // 0x10 all matches of the historical period, 0x08 conditions hold together
  BYTE reserved[2];
  INT32 nCalcDate;   // YYYYMMDD
  INT32 nStartDate;  // YYYYMMDD, 0 when the calculation uses one date only
};
#pragma pack(pop)
static_assert(sizeof(AnalysisSettingsRecord) == 12);

enum : BYTE { ANALYSIS_PRECISE_EXRIGHTS = 0x20, ANALYSIS_ALL_MATCHES = 0x10, ANALYSIS_TOGETHER = 0x08 };

class CDlgSelDatetime : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgSelDatetime)
 public:
  // The range is copied; the caller's own is replaced by the dialog's on OK.
  CDlgSelDatetime(CWnd* pParent, AnalysisSettingsRecord* pSettings, CPtrArray* pRange);
  ~CDlgSelDatetime() override;

  const CPtrArray& GetOwnRange() const { return m_ownRange; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void ShowRange();
  afx_msg void OnChooseRange();
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CPtrArray* m_pCallerRange;
  CPtrArray m_ownRange;
  AnalysisSettingsRecord* m_pSettings;
  int m_bPrecise = 1;
  int m_bChanged = 0;
};
