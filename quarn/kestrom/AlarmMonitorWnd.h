// The alarm monitor (条件预警): conditions made of the user's selection formulas and trading
// systems, each over a stock range, watched by the program's alert worker. 启动预警 hands the
// conditions to the page frame ("Compile Data" 25), which runs the worker and sends this window
// every hit ("Compile Data" 0 with an AlertHit); the window lists the hits and answers how the
// program tells the user: 2 the alarm sound, 4 the alarm text, 8 keep watching the condition.
// A security is announced once per run of its condition; later rounds only count it. The
// conditions and the options are kept in "FormulaAlarm.ini" of the settings folder. One window
// for the program's life; it hides when closed, since the worker may still be watching.
#pragma once

#include <memory>
#include <vector>

#include "core/base/ComponentRecords.h"
#include "formula/batch/AlertMonitor.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaTree.h"
#include "quarn/kestrom/KestromRange.h"

class CAlarmMonitorWnd : public CWnd {
 public:
  enum { IDC_TREE = 4301, IDC_NOTE = 4302, IDC_RANGE = 4303, IDC_PICK_RANGE = 4304, IDC_INTERVAL = 4305,
         IDC_SOUND = 4306, IDC_POPUP = 4307, IDC_ADD = 4308, IDC_REMOVE = 4309, IDC_SWITCH = 4310,
         IDC_STATUS = 4311, IDC_CONDITIONS = 4312, IDC_HITS = 4313 };
  // "Compile Data" codes: asked of the frame, and answered here.
  enum : WPARAM { ALARM_RECORD = 0, SHOW = 5, PICK_RANGE = 2, SET_RANGE = 1, GET_RANGE = 3, FIND_STOCK = 19,
                  START_ALERTS = 25, STOP_ALERTS = 26, REMEMBER_MONITOR = 28 };
  // The answer flags to an alarm record.
  enum : LRESULT { REPLY_SOUND = 2, REPLY_TEXT = 4, REPLY_KEEP = 8 };

  // Opens (or shows) the window for a request of window type 0xE00; the window of the request
  // is the page frame that runs the alerts.
  static CAlarmMonitorWnd* Open(const KestromOpenInfo& info);
  static CAlarmMonitorWnd* GetOpen();
  static void CloseOpen();
  static CString GetFilePath();

  // Adds the chosen formula as a condition over the window's range; FALSE (with the reason in
  // the status line) when nothing fit is chosen.
  BOOL Select(const CString& strName, int nType) { return m_tree.Select(strName, nType); }
  BOOL AddCondition();
  BOOL RemoveCondition(int nIndex);
  int GetConditionCount() const { return int(m_conditions.size()); }
  void SetRangeCodes(const std::vector<CString>& codes) {
    m_range.SetCodes(codes);
    ShowRange();
  }
  // Starts the watch of every condition; FALSE when there is none, no security or the frame
  // does not start the worker.
  BOOL Start();
  void Stop();
  BOOL IsWatching() const { return m_bWatching; }
  // What an alarm record gets: the flags, and the hits list.
  LRESULT OnAlarmRecord(const AlertHit* pHit);
  int GetHitRows() const { return m_hits.GetItemCount(); }
  CString GetHitText(int nRow, int nColumn) const { return m_hits.GetItemText(nRow, nColumn); }
  CString GetStatusText() const;

 protected:
  CAlarmMonitorWnd() = default;
  void PostNcDestroy() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnAdd() { AddCondition(); }
  afx_msg void OnRemove();
  afx_msg void OnSwitch();
  afx_msg void OnPickRange();
  afx_msg void OnClose() { ShowWindow(SW_HIDE); }
  afx_msg void OnTreeSelChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  struct Condition {
    CString name;
    int type = 0;
    CString line;                        // the output line that holds, or the entry line
    CKestromRange range;
  };
  // What the worker reads while it runs: kept until a later start finds the worker idle.
  struct Watch {
    std::vector<std::unique_ptr<SelectParamItem>> items;
    std::vector<std::unique_ptr<AlertGroup>> groups;
    std::vector<AlertGroup*> list;
    std::vector<CString> names;          // the conditions' formulas, by group
    std::vector<std::vector<StockKey>> announced;
  };

  LRESULT SendToFrame(WPARAM wCode, LPARAM lParam) const;
  void ShowRange();
  void ShowConditions();
  void SetStatus(LPCSTR pszText);
  void ShowWatchState();
  void Load();
  void Save() const;

  HWND m_hFrame = nullptr;
  CFormulaTree m_tree;
  CStatic m_note, m_rangeText, m_intervalLabel, m_status, m_hitsLabel;
  CEdit m_interval;
  CButton m_pickRange, m_sound, m_popup, m_add, m_remove, m_switch;
  CListCtrl m_conditionList, m_hits;
  CFont m_font;
  CKestromRange m_range;
  std::vector<Condition> m_conditions;
  std::unique_ptr<Watch> m_watch;
  BOOL m_bWatching = FALSE;
  int m_nHits = 0;
};
