// CGridBlockReport: the hot-block report ("[热门板块分析报表]"): one row per block of a chosen
// category with statistics over its members' current quotes. It has the block lists read by
// a worker thread, asks the quote server once for all members, lets the page frame run the
// block statistics job and keeps the results in BlockReport.dat for an hour.
#pragma once

#include <memory>
#include <vector>

#include "formula/batch/CalcJobs.h"
#include "reports/analysis/BlockReportData.h"
#include "reports/analysis/BlockReportLists.h"
#include "reports/analysis/GridReportAnalysisBase.h"

struct BlockCategory {
  CString name;
  std::unique_ptr<CDWordArray> blocks;  // indexes into the block lists, made on first use
};

class CGridBlockReport : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridBlockReport)
 public:
  CGridBlockReport();
  ~CGridBlockReport() override;

  // ---- Overrides ----
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  void ResetColumnIndex(LPCSTR text) override;
  void ApplyStyleInfo(CGridStyleInfo* pInfo) override;
  LRESULT OnDataBlock(WPARAM wParam, LPARAM lParam) override;
  void DefineColumns() override;
  CString BuildRangeText() override;
  void ResetGrid() override;
  void ChooseCategory(UINT, LPARAM) override;
  void ShowTimeCaption() override {}
  void ClearResults(BOOL bClearRows, int nWhich) override;
  void SortByColumn(int nColumnId) override;
  int OnAnalysisCommand(LPARAM lArgument, UINT nCommand) override;
  LRESULT OnReportCommand(WPARAM wParam, LPARAM lParam) override;
  void MarkColumnKinds() override;
  DWORD TitleColumnFlags(LPCSTR title) override;
  int TitleColumnDigits(LPCSTR title) override;

  // ---- New virtual operation ----
  // The 0x0202 request for the securities (all blocks' members when none are given); null
  // unless a request is being built. The caller frees it (FreeRequestPacket).
  virtual BYTE* GetRequestData(CPtrArray* pStocks, BYTE cSequence, int* pLength);

  // ---- Steps ----
  // Starts reading the block lists unless a reading runs.
  void StartBlockThread();
  // Shows stored results, or asks the server for the members' quotes.
  int LoadOrRequest();
  // The distinct member securities of all blocks (the process-wide stock range).
  std::vector<StockRecord*>* GetExclusiveStock();
  // Sends the quote request through the page frame; 1 when it was sent.
  int SendRequest(CPtrArray* pStocks);
  // Takes the answer's entries into the current-quote map and writes TextHq.dat.
  int CopyNowData(const BYTE* pAnswer, int nLength);
  BOOL SaveAs(LPCSTR path = nullptr);
  BOOL OpenFrom(LPCSTR path = nullptr);
  // The category's block indexes, made on first use.
  void EnsureCategoryBlocks(int nIndex);
  // The block report's file in the settings folder.
  static CString DefaultFilePath();

  enum : UINT { CMD_OPEN_LEADER = 29935, CMD_OPEN_LAGGARD = 29936, CMD_CATEGORY = 29921 };
  enum : WPARAM { RECALCULATE = 29872, BLOCK_REPORT = 29896 };

  // ---- Members, in order ----
  std::vector<BlockCategory> m_categories;
  CString m_category;
  int m_awaitingQuotes = 0;
  int m_buildingRequest = 0;
  BlockReportData m_data;
  int m_loaded = 0;
  std::vector<int> m_columnIds;

 protected:
  // The job as the built block statistics takes it: the blocks with their members and the
  // block names as descriptions.
  void BuildJobBlocks();
  void EndLoading();
  void OpenLeader(UINT nCommand);
  afx_msg void OnMenuCommand(UINT nId) { OnAnalysisCommand(0, nId); }
  afx_msg void OnTimer(UINT_PTR nIDEvent);

  std::vector<std::unique_ptr<ReportBlock>> m_jobBlocks;
  std::vector<ReportBlock*> m_jobBlockList;
  std::vector<CString> m_jobDescriptions;
  ReportFormulaColumns m_blockColumns;
  DECLARE_MESSAGE_MAP()
};

