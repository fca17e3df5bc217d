// The stock-selection window: the selection formulas in a tree by kind, the stock range the
// selection runs over, and below them the program's result grid (made by the page frame in
// this window, child 1001). "执行选股" hands the chosen formula as a condition to the grid, which
// answers the job record, and the record to the page frame, which starts the batch
// calculation; the calculation reports each security to this window, which passes the reports
// on to the grid and counts the securities selected. Several formulas put in the list of
// combined conditions run together instead, all of them to hold (与) or any one (或). One
// window at a time.
#pragma once

#include <vector>

#include "platform/platform.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/batch/SelectResult.h"
#include "quarn/kestrom/FormulaTree.h"

class CExpression;
struct KestromOpenInfo;

class CStockSelectWnd : public CWnd {
 public:
  enum { IDC_TREE = 4101, IDC_NOTE = 4102, IDC_RANGE = 4103, IDC_PICK_RANGE = 4104, IDC_RUN = 4105,
         IDC_SAVE = 4106, IDC_STATUS = 4107, IDC_CONDITIONS = 4108, IDC_ADD_CONDITION = 4109,
         IDC_REMOVE_CONDITION = 4110, IDC_ALL_HOLD = 4111, IDC_ANY_HOLDS = 4112, IDC_CONDITIONS_LABEL = 4113,
         IDC_RESULT_GRID = 1001 };
  // The page frame's "Compile Data" codes this window uses.
  enum : WPARAM { JOB_PROGRESS = 4, JOB_PROGRESS_BATCH = 48, JOB_END = 5, PICK_RANGE = 2, SET_RANGE = 1, GET_RANGE = 3, SAVE_BLOCK = 8,
                  CREATE_GRID = 37, RUN_SELECTION = 29864 };

  // Opens the window for a request of window type 0x900 (the text, when given, is its title;
  // the window of the request is the page frame that runs the selections).
  static CStockSelectWnd* Open(const KestromOpenInfo& info);
  static CStockSelectWnd* GetOpen();
  static void CloseOpen();

  // Chooses a formula of the tree; FALSE when the tree does not hold it.
  BOOL Select(const CString& strName, int nType);
  // Puts the formula chosen in the tree into the combined conditions; FALSE (with the
  // reason) when none is chosen or it is there already.
  BOOL AddCondition();
  // Takes the condition selected in the list out; FALSE when none is selected.
  BOOL RemoveCondition();
  int GetConditionCount() const { return int(m_combined.size()); }
  // Whether the combined conditions must all hold (else any one).
  void SetAllMustHold(BOOL bAll);
  BOOL GetAllMustHold() const;
  // Starts a selection: with combined conditions, all of them together; else the formula
  // chosen in the tree. FALSE (with the reason in the status line) when there is no formula
  // to run, the result grid is missing or the frame starts nothing.
  BOOL Run();
  CString GetStatusText() const;

 protected:
  CStockSelectWnd() = default;
  void PostNcDestroy() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnRun() { Run(); }
  afx_msg void OnPickRange();
  afx_msg void OnSave();
  afx_msg void OnAddCondition() { AddCondition(); }
  afx_msg void OnRemoveCondition() { RemoveCondition(); }
  afx_msg void OnClose() { DestroyWindow(); }
  afx_msg void OnTreeSelChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  // The frame that runs the selections: the window of the request, else the main window.
  HWND Frame() const;
  LRESULT SendToFrame(WPARAM wCode, LPARAM lParam) const;
  // The result grid, asked of the frame on first use and placed below the choices.
  CWnd* ResultGrid();
  void ShowRange();
  void SetStatus(LPCSTR pszText);
  // The condition that the formula's first output line holds at the last day bar; FALSE
  // (with the reason in the status line) when the formula has no output line.
  BOOL MakeCondition(const CExpression* pFormula, SelectParamItem& condition);
  // Counts a security of the running selection (a "Compile Data" 4) in the status line.
  void CountProgress(LPARAM lParam);

  HWND m_hFrame = nullptr;
  CFormulaTree m_tree;
  CStatic m_note, m_range, m_status, m_conditionsLabel;
  CButton m_pickRange, m_run, m_save, m_add, m_remove, m_allHold, m_anyHolds;
  CListBox m_conditionList;
  struct Combined {
    CString name;
    int type;
  };
  std::vector<Combined> m_combined;  // in the list's order
  CSelectResult m_result;
  CFont m_font;
  SelectParamItem m_condition;
  int m_nSelected = 0, m_nTotal = 0;
  BOOL m_bRunning = FALSE;
};
