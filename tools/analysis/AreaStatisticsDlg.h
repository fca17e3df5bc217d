// CAreaStatisticsDlg ("区间统计"): one security summed over a marked interval. The K-line form
// sums the bars of the chart's main K-line pane; the tick form asks the quote server for the
// day's ticks and splits them into active buys and sells, small and big trades, with a pie of
// the classes and a list of the big trades.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevTabCtrl.h"
#include "controls/periphery/QevEdit.h"
#include "tools/analysis/AreaStatistics.h"

class FigureDataRecord;
class StockRecord;

// The chart selection the page view passes with its "阶段统计" command.
#pragma pack(push, 1)
struct IntervalSelection {
  INT32 klineStart = 0;  // in the date form of the K-line records
  INT32 klineEnd = 0;
  INT32 intradayStart = 0;  // hhmm
  INT32 intradayEnd = 0;
  INT32 reserved[12] = {};
  double values[3] = {};
  BYTE seriesValue[12] = {};
};
#pragma pack(pop)
static_assert(sizeof(IntervalSelection) == 100);

class CAreaStatisticsDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CAreaStatisticsDlg)

 public:
  // The K-line form over the records of a pane's data (not owned).
  CAreaStatisticsDlg(const StockRecord* pStock, FigureDataRecord* pPane, int nPickerFlag, CWnd* pParent);
  // The tick form; with an opener's flag it runs modeless and clears the flag when it goes.
  CAreaStatisticsDlg(const StockRecord* pStock, int* pOpenerFlag, CWnd* pParent);
  ~CAreaStatisticsDlg() override;

  // The date-picker flag of a page period: minute periods show the interval as text.
  static int PickerFlagOfPeriod(int nPeriod);
  void SetRange(IntervalSelection selection);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  // Pie of integer shares in a rectangle, a white pen around the slices; labels at half radius.
  static void DrawPie(CDC* pDC, const CRect& rect, const int* pShares, int nShares, const COLORREF* pColours,
                      int nColours);
  // The five legend lines (label, share, colour square) from the top of a rectangle.
  static void DrawLegendLines(CDC* pDC, const CRect& rect, const int* pShares, int th);

  // What tests read.
  INT32 GetRequesterKey() const { return m_lRequesterKey; }
  int GetThreshold() const { return m_nThreshold; }
  const std::vector<TickRecord>& GetTicks() const { return m_Ticks; }
  const std::vector<BigTradeRecord>& GetBigTrades() const { return m_BigTrades; }
  const KLineAreaResult& GetKLineResult() const { return m_KLineResult; }
  const TickAreaResult& GetTickResult() const { return m_TickResult; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  void OnOK() override {}
  void RequestTicks();
  void ComputeKLine();
  void ComputeTicks();
  void DrawValue(CDC* pDC, int nId, const CString& text, int th);
  void DrawLegend(CDC* pDC, int th);
  void FillBigTradeList();
  CRect ControlRect(int nId);
  // The dates of the pane's first and last bar; FALSE without bars.
  BOOL GetPaneDates(DWORD* pFirst, DWORD* pLast);

  afx_msg void OnPaint();
  afx_msg void OnStartChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnEndChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnRanking();
  afx_msg void OnTabChanging(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnModify();
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  int m_nFormId;
  StockRecord* m_pStock = nullptr;  // owned copy
  AreaSecurity m_Security;
  int m_nThreshold = 500;
  int m_nIntradayStart = 0, m_nIntradayEnd = 0;
  std::vector<TickRecord> m_Ticks;
  DWORD m_dwStart = 0, m_dwEnd = 0;
  FigureDataRecord* m_pPane = nullptr;
  int m_nPickerFlag = 0;
  CDateTimeCtrl m_StartPicker, m_EndPicker;
  int m_bPickersLoaded = 0;
  IntervalSelection m_Selection;
  std::vector<BigTradeRecord> m_BigTrades;
  BYTE m_bFillList = 0;
  int* m_pOpenerFlag = nullptr;
  CQevEdit m_ThresholdEdit;
  CQevTabCtrl m_Tabs;
  CListCtrl m_List;
  INT32 m_lRequesterKey = 0;
  KLineAreaResult m_KLineResult;
  TickAreaResult m_TickResult;
};
