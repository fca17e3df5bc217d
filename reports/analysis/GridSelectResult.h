// CGridSelectResult: the securities a stock selection found (条件选股, 定制选股, 指标选股, 智能选股,
// 插件选股), one row each with live quote columns, the result count and ratio as caption, and
// the result kept as a named block when the run gave a name. One per process.
#pragma once

#include "formula/batch/SelectResult.h"
#include "reports/analysis/GridReportAnalysisBase.h"

class CGridSelectResult : public CGridReportAnalysisBase {
 public:
  CGridSelectResult();
  ~CGridSelectResult() override;

  void OnFixedRowClick(const CGridCellPos& cell, int nAscending) override;
  void OnPageTurned(WPARAM a, LPARAM b) override;
  // The found securities are a list of the grid's own, as a user block's are: the server
  // ranks that list by the sort column (the rows' quotes come with the ranked page).
  BOOL GetSortRequestKind(PageParams* pParams, int nColumnId, int* pCount, WORD* pKind) override;
  int GetGridKindFlag() override { return 1; }
  void RebuildColumns(LPCSTR text) override;
  LRESULT OnDataBlock(WPARAM wParam, LPARAM lParam) override;
  void ClearRunning() override;
  void ResetGrid() override;
  void ClearStatusCaption() override;

  // The add-to-block dialog on this grid's securities.
  void SaveToBlock();
  // The name the result is stored under when the run ends (empty: not stored). The job
  // record of the calculation carries no name: the window that starts the run sets it.
  void SetSelectionName(LPCSTR name) { m_selectionName = name ? name : ""; }
  const CString& GetSelectionName() const { return m_selectionName; }

  CString m_selectionName;
  SelectParamItem m_condition;
  CSelectResult m_result;
};

// The control id of the selection grid in its host window.
constexpr UINT kSelectResultGridId = 1001;
