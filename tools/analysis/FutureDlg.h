// CFutureDlg ("未来预测："): the user forecasts coming bars of a page's K-line charts. The last
// bar of a chosen series is shown beside its change against the bar before it; values or
// percentages are typed, mirrored into their partner fields, and written back into the series,
// which is recalculated and redrawn. "下一天" appends a bar of the next period.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "core/tables/KLineRecord.h"

class CViewObject;
class FigureDataRecord;

// The date that follows a bar's date in a period: day and multi-day bars the next weekday,
// week bars a week later (a weekend moving on to Monday), month bars the same day a month
// later, minute bars the period's minutes later along the market's trading sessions.
DWORD NextPeriodDate(int nPeriod, DWORD dwDate, WORD wMarketType);

// What the block statistics report keeps of its last run: the date and time it was saved.
struct BlockReportRecord {
  INT32 savedDate = 0;  // YYYYMMDD
  INT32 savedTime = 0;  // hhmmss
  void* pLast = nullptr;
  ~BlockReportRecord() { pLast = nullptr; }
  // Whether the minutes have passed since the saved moment (another day always has).
  BOOL IsTimeElapsed(int nMinutes) const;
  BOOL IsTimeElapsedAt(int nMinutes, int nToday, int nNowHhmmss) const;
};
// TRUE when the object exists and its window too.
BOOL IsWindowRecordAlive(const CWnd* pWnd);

class CFutureDlg : public CQevBaseDialog {
 public:
  CFutureDlg(CViewObject* pPage, CWnd* pParent);

  // A series to offer beside the page's (before the dialog runs) with its period.
  void AddSeries(FigureDataRecord* pSeries, int nPeriod);
  const KLineRecord& GetCurrent() const { return m_Current; }

 protected:
  struct SeriesEntry {
    FigureDataRecord* series;
    int period;
  };
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  void SelectSeries();
  void ShowFields();
  void OnEdited(int nId);
  void OnSpin(int nSpinIndex, int nDelta);
  void Apply();
  void StoreCurrent();
  void OnPrevious();
  void OnNext();
  int NearestIndex() const;
  int BarCount() const;
  KLineRecord BarAt(int i) const;
  int Period() const;
  double UnitOf(int nField) const;   // price unit, 1, or the amount's unit factor
  double ReferenceOf(int nField) const;
  void SetField(int nId, const CString& text);

  int m_bDirty = 0;
  CViewObject* m_pPage;
  INT32 m_nCurrentDate = -1;
  int m_nEditingId = -1;
  KLineRecord m_Current{};
  KLineRecord m_Previous{};
  FigureDataRecord* m_pSeries = nullptr;
  CComboBox m_SeriesCombo;
  std::vector<SeriesEntry> m_Entries;
  BOOL m_bShowing = FALSE;
  int m_nPriceUnit = 1000;
  int m_nDecimals = 2;
  double m_dAmountFactor = 1;
  WORD m_wMarketType = 0;
};
