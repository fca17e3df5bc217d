// "Compile Data": how background jobs, their windows and the formula component talk to the
// page frame. The code in wParam asks a value, starts a job on the formula worker or the alarm
// worker, reports a running job's progress or hands a result to the window that shows it.
// Workers reach the frame with synchronous sends, so every notice runs here on the UI thread
// while its worker waits; their inputs are set before the start and left alone until the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "blocks/DlgAddToBlock.h"
#include "blocks/DlgSelectRange.h"
#include "blocks/StockRange.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/data/ReportRequest.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/connections/DataWindowRegistry.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "datastore/download/InstallProgress.h"
#include "formula/batch/AlertMonitor.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "core/base/ComponentRecords.h"
#include "formula/batch/DirectCalc.h"
#include "formula/batch/DnoExchCalc.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/batch/SelectResult.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/SeriesValue.h"
#include "frames/DataSideServices.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "frames/KeyboardWizard.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/commands/FrameCommands.h"
#include "core/info/BlockRecords.h"
#include "grid/KPGridTable.h"
#include "reports/analysis/GridSelectResult.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/views/KPBaseView.h"
#include "chartlib/data/RequestDispatcher.h"
#include "datastore/local/LocalDataReader.h"
#include "platform/sys/shell/Sound.h"
#include "reports/tables/TableBaseWnd.h"
#include "frames/commands/MainCommandServices.h"
#include "grid/KPGridCtrl.h"
#include "tools/common/DlgCalcProgress.h"
#include "tools/common/DlgDateRange.h"

namespace {

#define TEXT_JOB_RUNNING "\xBD\xF8\xD0\xD0\xD6\xD0..."                   // 进行中...
// The two places take the done and the total count that code 17 gets from the worker; both are
// passed as int.
#define TEXT_RUNNING_OF "\xBD\xF8\xD0\xD0\xD6\xD0: %i / %i"          // 进行中: %i / %i
#define TEXT_NO_RANGE_SELECT \
  "\xB9\xC9\xC6\xB1\xB7\xB6\xCE\xA7\xC0\xEF\xC3\xBB\xD3\xD0\xB9\xC9\xC6\xB1\xC1\xD0\xB1\xED\xA3\xAC\xB2\xBB\xC4\xDC\xD1\xA1\xB9\xC9\xA3\xA1"  // 股票范围里没有股票列表，不能选股！
#define TEXT_NO_RANGE_QUOTES \
  "\xB9\xC9\xC6\xB1\xB7\xB6\xCE\xA7\xC0\xEF\xC3\xBB\xD3\xD0\xB9\xC9\xC6\xB1\xC1\xD0\xB1\xED\xA3\xAC\xB2\xBB\xC4\xDC\xB8\xFC\xD0\xC2\xD0\xD0\xC7\xE9\xCA\xFD\xBE\xDD\xA3\xA1"  // 股票范围里没有股票列表，不能更新行情数据！
#define TEXT_ALL_BLOCKS "\xCB\xF9\xD3\xD0\xB0\xE5\xBF\xE9"                // 所有板块
#define TEXT_BLOCK_STATS "\xB0\xE5\xBF\xE9\xCD\xB3\xBC\xC6..."            // 板块统计...
#define TEXT_SINGLE_STOCK "\xB5\xA5\xB9\xC9\xBC\xC6\xCB\xE3..."           // 单股计算...
#define TEXT_PREPARING "\xD7\xBC\xB1\xB8..."                             // 准备...
#define TEXT_ENDING "\xD6\xD5\xD6\xB9..."                                // 终止...
// One place for a whole percentage; the doubled sign prints a single percent sign.
#define TEXT_IMPORTING "\xB5\xBC\xC8\xEB\xD6\xD0: %d%%..."                // 导入中: %d%%...
#define TEXT_NO_DESCRIPTION "\xCE\xDE"                                             // 无
// Five %s places, filled by OnAlarmHit in this order: code, condition, time, description, code
// again. Format does not check them, so a change here needs the same change in the argument list
// there.
#define TEXT_ALARM_FORMAT                                                                            \
  "\xB9\xC9\xC6\xB1%s\xD4\xA4\xBE\xAF\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2\xBF\xAA\xCA\xBC\r\n\r\n"     \
  "\xD4\xA4\xBE\xAF\xCC\xF5\xBC\xFE:%s\r\n\xD4\xA4\xBE\xAF\xCA\xB1\xBC\xE4:%s\r\n"                 \
  "\xD4\xA4\xBE\xAF\xC3\xE8\xCA\xF6:%s\r\n\r\n\xB9\xC9\xC6\xB1%s\xD4\xA4\xBE\xAF\xCC\xE1\xCA\xBE" \
  "\xD0\xC5\xCF\xA2\xD6\xD5\xD6\xB9\r\n\r\n"
// 股票%s预警提示信息开始 / 预警条件:%s / 预警时间:%s / 预警描述:%s / 股票%s预警提示信息终止
#define TEXT_ALARM_SEPARATOR "\r\n----------------------------\r\n\r\n"

constexpr UINT kSelectionGridId = 1001;
constexpr DWORD kSelectionGridStyle = 0x50810000;

// One block of the statistics tree and its securities.
struct StatBlock {
  CString name;
  // Pointers to StockRecord filled by ReadBlockFile. CPtrArray frees just its own storage, so
  // dropping a block leaves the records alone.
  CPtrArray stocks;
};
// One category: its blocks, and per block done a value and a result record.
struct StatCategory {
  CString name;
  std::vector<std::unique_ptr<StatBlock>> blocks;
  // Runs parallel to results: OnBlockStatisticsRow adds one entry to each for a stored row, so the
  // same index in both belongs to the same row.
  std::vector<double> values;
  std::vector<std::vector<double>> results;
  // Set to the number of blocks once they are read, and 0 until then. It marks the end of the rows
  // and divides the progress, so it must follow blocks.
  int count = 0;
};

// One set of this state serves the whole process, so all page frames share the same progress
// windows, statistics tree and alarm text. It has no lock; its users are meant to run on the UI
// thread.
struct CompileDataState {
  CDlgCalcProgress* pJobProgress = nullptr;
  CDlgCalcProgress* pGeneralProgress = nullptr;
  // The selection window and its result grid by handle: either may be destroyed (and its
  // object deleted) while the frame lives.
  HWND hSelectionWindow = nullptr;
  HWND hSelectionGrid = nullptr;
  // This and the next two are borrowed pointers, set by the windows themselves through codes 22,
  // 28 and 34. They are not deleted here and are tested with IsLive before use.
  CWnd* pBlockStatsWindow = nullptr;
  CWnd* pAlarmMonitor = nullptr;
  CWnd* pBlockListReceiver = nullptr;
  // TRUE while the looping alarm sound has been started and not stopped; it keeps a second hit
  // from starting the sound over.
  BOOL bAlarmSound = FALSE;
  // The text last handed in with code 47, put before the text of the alarm hits that are logged.
  CString strAlarmText;
  // Entry 0 holds all blocks, and the later ones are the categories of the two definition files.
  // The index is the category number used in codes 10 and 11 and sent to the statistics window.
  std::vector<std::unique_ptr<StatCategory>> tree;
  int nCategory = 0;
  CPtrArray blockNames;  // StringIntPair, the chosen category's blocks
  // The block job's mainList points to this object, so it has to outlive the run that uses it.
  std::unique_ptr<CSelectResult> pBlockResult;
  // The worker is given the address of this record, not a copy, which is why it sits in the
  // process-wide state and not on the stack of StartBlockStatistics.
  SelectJobRecord blockJob;
  // Backs the pointer returned by code 65543. It holds one record, so the next such request
  // overwrites the previous answer.
  std::vector<BYTE> financeSummary;
};
CompileDataState& State() {
  static CompileDataState s_state;
  return s_state;
}

// The handle is read out of the object, so the CWnd itself must still exist. Windows whose object
// may already be deleted are kept by handle in the state instead.
BOOL IsLive(CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

// FromHandle may return a temporary wrapper that MFC discards later, so the result is for use at
// once and should not be stored.
CWnd* SelectionWindow() {
  const HWND h = State().hSelectionWindow;
  return h && ::IsWindow(h) ? CWnd::FromHandle(h) : nullptr;
}

// Looks in the permanent map only, since a temporary wrapper would be a plain CWnd and the cast to
// the grid class would fail. Null therefore means no grid, a destroyed one or a window of another
// class.
CGridSelectResult* SelectionGrid() {
  const HWND h = State().hSelectionGrid;
  return h && ::IsWindow(h) ? dynamic_cast<CGridSelectResult*>(CWnd::FromHandlePermanent(h)) : nullptr;
}

// The send is synchronous, so pointers to locals may be passed as long as the receiver does not
// keep them. A result of 0 can mean either a missing window or an answer of 0.
LRESULT SendIfLive(CWnd* pWnd, WPARAM wParam, LPARAM lParam) {
  return IsLive(pWnd) ? pWnd->SendMessage(g_nMsgCompileData, wParam, lParam) : 0;
}

// The entries are owned by the array and are deleted before it is emptied. The array object itself
// stays, because blockJob.ranges points to it.
void FreeBlockNames() {
  CPtrArray& names = State().blockNames;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) delete static_cast<StringIntPair*>(names[i]);
  names.RemoveAll();
}

// A progress window made unless it is still a window, centred on the main window.
CDlgCalcProgress* EnsureProgress(CDlgCalcProgress*& pWindow, CWnd* pParent, int nMode) {
  // A pointer left over from a window that has been closed is dropped first, so that a new one is
  // opened in its place.
  if (pWindow && !::IsWindow(pWindow->GetSafeHwnd())) pWindow = nullptr;
  // Open receives the address of the caller's slot and fills it; the slot is tested again below
  // because it may still be empty.
  if (!pWindow) CDlgCalcProgress::Open(&pWindow, pParent);
  if (!pWindow) return nullptr;
  // Set on a reused window too, so that its stop button acts on the job now running and not on the
  // one before.
  pWindow->m_nPurpose = nMode;
  if (CWnd* pMain = AfxGetMainWnd()) pWindow->CenterWindow(pMain);
  return pWindow;
}

// Takes the slot by reference and clears it even when the window has already gone, so a second
// call finds null and does nothing.
void DestroyProgress(CDlgCalcProgress*& pWindow) {
  if (pWindow && ::IsWindow(pWindow->GetSafeHwnd())) pWindow->DestroyWindow();
  pWindow = nullptr;
}

// The worker's inputs: the formulas, the window to notify and the job.
void PrepareCalcJob(HWND hTarget, SelectJobRecord* pJob) {
  // There is one context for all calculation jobs. It must be filled before StartCalcJob, and a
  // later job replaces the target and the record of the earlier one. The formula catalogue is
  // fetched once and then kept.
  CalcJobContext& context = GetCalcJobContext();
  if (!context.formulas) context.formulas = GetFormulaCatalogue();
  context.target = hTarget;
  context.job = pJob;
}

// Packs the local date into one number as year, month, day. For year 2024, month 3, day 5, tm_year
// is 124 and tm_mon is 2, which gives 20240000 + 300 + 5 = 20240305.
int TodayDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The block names of a category of the two catalogues.
void ReadCategoryBlockNames(const CString& category, CStringArray& names) {
  // Both files are read into the same array, UsrDefblock.def first; this is the same file order in
  // which the tree lists its categories.
  const CString folder = GetPathOfType(PATH_BLOCK);
  CPublicData::ReadSectionKeys(category, names, folder + "UsrDefblock.def", "");
  CPublicData::ReadSectionKeys(category, names, folder + "block.def", "");
}

// Without the public data the block is still returned, with its name and no securities, so there
// is one block for each name asked for.
std::unique_ptr<StatBlock> MakeStatBlock(const CString& name) {
  auto pBlock = std::make_unique<StatBlock>();
  pBlock->name = name;
  if (CPublicData* pData = GetPublicData()) pData->ReadBlockFile(&pBlock->stocks, name, FALSE, nullptr, nullptr, nullptr);
  return pBlock;
}

}  // namespace

// Returns the slot by reference, so code elsewhere reads and replaces the very pointer that this
// frame's jobs use.
CDlgCalcProgress*& JobProgressWindow() { return State().pJobProgress; }
CDlgCalcProgress*& GeneralProgressWindow() { return State().pGeneralProgress; }
// Keeps the handle and not the object, so a later use can tell that the window has gone without
// touching a deleted CWnd.
void SetStockSelectionWindow(CWnd* pWnd) { State().hSelectionWindow = pWnd ? pWnd->GetSafeHwnd() : nullptr; }
CWnd*& AlarmMonitorWindow() { return State().pAlarmMonitor; }
BOOL IsAlarmSoundPlaying() { return State().bAlarmSound; }
int BlockStatisticsCategoryCount() { return int(State().tree.size()); }
// Returns -1 for a category that does not exist and 0 for one without calculated rows. The sign is
// tested before the conversion to size_t, where a negative number would turn into a huge index.
int BlockStatisticsValueCount(int nCategory) {
  auto& tree = State().tree;
  return nCategory >= 0 && size_t(nCategory) < tree.size() ? int(tree[size_t(nCategory)]->values.size()) : -1;
}
// Destroys the two progress windows, which belong to the jobs, but merely forgets the other
// windows, which have owners of their own. A looping sound is stopped here because nothing else
// would end it.
void CloseCompileData() {
  CompileDataState& s = State();
  DestroyProgress(s.pJobProgress);
  DestroyProgress(s.pGeneralProgress);
  s.pBlockStatsWindow = s.pAlarmMonitor = s.pBlockListReceiver = nullptr;
  s.hSelectionWindow = s.hSelectionGrid = nullptr;
  if (s.bAlarmSound) PlaySound(nullptr, nullptr, 0);
  s.bAlarmSound = FALSE;
  s.strAlarmText.Empty();
  s.tree.clear();
  s.nCategory = 0;
  FreeBlockNames();
  s.pBlockResult.reset();
}

LRESULT CKPChildFrame::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // What lParam holds depends on the code: a number, a window or a pointer to a record. Pointers
  // returned to the caller are cast to LRESULT, and 0 stands for no answer, a missing argument or
  // an unknown code. Some cases run others, by direct call or by a send to this same window.
  CompileDataState& s = State();
  CMainCommandServices& services = GetMainCommandServices();
  switch (wParam) {
    // ---- Queries ----
    case 0: {
      // The formula component's shared block, as the main frame answers it.
      CPublicData* pData = GetPublicData();
      return pData ? reinterpret_cast<LRESULT>(pData->GetSharedBlock()) : 0;
    }
    case 6: {
      const auto* pExtra = reinterpret_cast<const SeriesValueExtra*>(lParam);
      if (!pExtra) return 0;
      // The caller gets a copy of its own. Code 7 deletes it, so it is freed with the same runtime
      // heap that allocated it.
      auto* pCopy = new SeriesValueExtra;
      pCopy->CopyFrom(pExtra);
      return reinterpret_cast<LRESULT>(pCopy);
    }
    // The cast back to the real type is needed for the right destructor; a null pointer is simply
    // ignored by delete.
    case 7: delete reinterpret_cast<SeriesValueExtra*>(lParam); return 0;
    case 19: return reinterpret_cast<LRESULT>(FindStockByCode(reinterpret_cast<const StockKey*>(lParam), TRUE));
    case 30: {
      // {name[32], the list, its capacity}
      auto* pRecord = reinterpret_cast<BlockCopyRecord*>(lParam);
      CPublicData* pData = GetPublicData();
      if (!pRecord || !pRecord->pList || !pData) return 0;
      CPtrArray stocks;
      // The name field may be filled to its last byte without a terminating zero, so its length is
      // bounded by the size of the field.
      pData->ReadBlockFile(&stocks, CString(pRecord->szName, int(strnlen(pRecord->szName, sizeof pRecord->szName))),
                           FALSE, nullptr, nullptr, nullptr);
      // The copy is all or nothing: with a capacity of 100 and 101 securities nothing is written
      // and 0 is returned. An empty block returns 1 without writing, and the number copied is not
      // reported.
      if (stocks.GetSize() > pRecord->nCapacity) return 0;
      for (INT_PTR i = 0; i < stocks.GetSize(); ++i) pRecord->pList[i] = static_cast<StockRecord*>(stocks[i]);
      return 1;
    }
    case 31: {
      const auto* pszName = reinterpret_cast<LPCSTR>(lParam);
      CPublicData* pData = GetPublicData();
      if (!pszName || !pData) return 0;
      // Just the return value of the reading is wanted here, so the securities go into a local
      // array that is dropped.
      CPtrArray stocks;
      return pData->ReadBlockFile(&stocks, pszName, FALSE, nullptr, nullptr, nullptr);
    }
    case 32: {
      CViewCutPage* pPage = GetCurrentCutPage();
      CPtrArray* pItems = pPage ? pPage->GetStockList(0) : nullptr;
      const int nCount = pItems ? int(pItems->GetSize()) : 0;
      // The value -1 asks for the count alone. It must become null before SendIfLive, which would
      // otherwise read a window handle through an invalid pointer.
      auto* pWnd = lParam == -1 ? nullptr : reinterpret_cast<CWnd*>(lParam);
      if (pItems) SendIfLive(pWnd, 0, reinterpret_cast<LPARAM>(pItems));
      return nCount;
    }
    case 39: return 1;
    case 67:
      BuildStockRangeList(reinterpret_cast<const CPtrArray*>(lParam), nullptr);
      // Hands out the address of the shared range list, not a copy. Starting another job rebuilds
      // that list, so the caller should finish with it before then.
      return reinterpret_cast<LRESULT>(&GetStockRangeList());
    case 68: return GetPriceUnitOfType(WORD(lParam));
    case 69: return 2;
    case 71: {
      CViewCutPage* pPage = GetCurrentCutPage();
      return reinterpret_cast<LRESULT>(pPage ? pPage->GetCurrentStock() : nullptr);
    }
    case 80: {
      auto* pRecord = reinterpret_cast<BlockListRecord*>(lParam);
      CPublicData* pData = GetPublicData();
      if (!pRecord || !pData) return 0;
      // The securities go straight into the caller's own list, so there is no capacity to check as
      // there is for code 30.
      return pData->ReadBlockFile(&pRecord->list, CString(pRecord->szName, int(strnlen(pRecord->szName, sizeof pRecord->szName))),
                                  FALSE, nullptr, nullptr, nullptr);
    }
    case 65537: {
      // lParam is the address of a key pointer, one level deeper than in the neighbouring codes,
      // so both levels are tested.
      const auto* ppKey = reinterpret_cast<const StockKey* const*>(lParam);
      if (!ppKey || !*ppKey) return 0;
      // Room for six characters and the terminating zero. The buffer starts out zeroed, so a
      // shorter code is terminated too.
      char code[7] = {};
      (*ppKey)->GetCodeText(code);
      return reinterpret_cast<LRESULT>(FindStock(code, (*ppKey)->m_wMarketType, 1, TRUE));
    }
    case 65538: return lParam ? GetPriceUnit(reinterpret_cast<const StockRecord*>(lParam)) : 0;
    case 65539: return lParam ? WORD(CheckStockCode(reinterpret_cast<const StockKey*>(lParam))) : 0;
    case 65540: {
      const BYTE* pRequest = reinterpret_cast<const BYTE*>(lParam);
      if (!pRequest) return 0;
      // The security's key stands 8 bytes into the request.
      return reinterpret_cast<LRESULT>(RequestLocalKLineData(reinterpret_cast<const StockKey*>(pRequest + 8)));
    }
    case 65541: {
      const auto* pStock = reinterpret_cast<const StockRecord*>(lParam);
      return pStock ? reinterpret_cast<LRESULT>(GetFinanceData(&pStock->m_Key)) : 0;
    }
    case 65542: {
      const auto* pStock = reinterpret_cast<const StockRecord*>(lParam);
      return pStock ? reinterpret_cast<LRESULT>(FindExRightList(&pStock->m_Key)) : 0;
    }
    case 65543: {
      const auto* pKey = reinterpret_cast<const StockKey*>(lParam);
      // The security must be in the list; the FALSE keeps an unknown key from being answered with
      // the default one.
      FinanceRecord* pFinance = pKey && FindStockByCode(pKey, FALSE) ? GetFinanceData(pKey) : nullptr;
      if (!pFinance) return 0;
      const BYTE* p = reinterpret_cast<const BYTE*>(pFinance);
      // The caller gets the address of this copy and not of the live record, so it has to read it
      // before the next request of this kind replaces it.
      s.financeSummary.assign(p, p + sizeof(FinanceRecord));
      return reinterpret_cast<LRESULT>(s.financeSummary.data());
    }
    case 65544: return lParam ? reinterpret_cast<LRESULT>(FindStockByCodeText(reinterpret_cast<const StockKey*>(lParam))) : 0;

    // ---- Stock selection and formula jobs ----
    case 1: {
      // The block dialog picks a block for the window that asked.
      CDlgAddToBlock dialog(0x40, reinterpret_cast<CWnd*>(lParam));
      // DoModal runs its own message loop until the dialog closes, so other messages, workers'
      // notices among them, can reach this frame in the meantime.
      dialog.DoModal();
      return 0;
    }
    case 2: {
      // The stock range of a batch job, exchanged with the window that asked.
      CDlgSelectRange dialog(reinterpret_cast<CWnd*>(lParam));
      dialog.DoModal();
      return 0;
    }
    // Both codes are passed on unchanged, with the lParam as it came.
    case 4:
    case 48: SendIfLive(SelectionWindow(), wParam, lParam); return 0;
    case 5:
      // The selection window hears of the end before the progress window goes.
      SendIfLive(SelectionWindow(), 5, 0);
      DestroyProgress(s.pJobProgress);
      return 0;
    case 8:
      if (CGridSelectResult* pGrid = SelectionGrid()) {
        CDlgAddToBlock dialog(0xF300F3, pGrid);
        dialog.DoModal();
      }
      return 0;
    case 9: StopJobWorker(); return 0;
    case 16: {
      auto* pJob = reinterpret_cast<SelectJobRecord*>(lParam);
      if (!pJob) {
        // Without a job there is nothing to run, so the end notice is sent at once and does the
        // usual cleanup of the progress window and the date range.
        SendMessage(g_nMsgCompileData, 18, 0);
        return 0;
      }
      // The range and the context must be complete before StartCalcJob, because the worker reads
      // them as soon as it runs.
      BuildStockRangeList(static_cast<const CPtrArray*>(pJob->ranges), nullptr);
      PrepareCalcJob(GetSafeHwnd(), pJob);
      if (StartCalcJob() != 1) {
        // A job that did not start will send no end notice, so the frame sends it to itself.
        SendMessage(g_nMsgCompileData, 18, 0);
        return 0;
      }
      if (CDlgCalcProgress* pProgress = EnsureProgress(s.pJobProgress, this, CDlgCalcProgress::STOP_CALC_WORKER))
        pProgress->SetStatusText(TEXT_JOB_RUNNING);
      return 1;
    }
    case 17: {
      // {done, total}
      const auto* pCounts = reinterpret_cast<const INT32*>(lParam);
      // Counts that arrive after the progress window was closed are dropped; they do not open it
      // again.
      if (!pCounts || !IsLive(s.pJobProgress)) return 0;
      char text[64];
      std::snprintf(text, sizeof text, TEXT_RUNNING_OF, int(pCounts[0]), int(pCounts[1]));
      s.pJobProgress->SetStatusText(text);
      // With 25 of 200 done the bar stands at 0.125. A total of 0 shows an empty bar instead of
      // dividing by zero.
      s.pJobProgress->SetProgress(pCounts[1] > 0 ? float(pCounts[0]) / float(pCounts[1]) : 0.0f);
      return 0;
    }
    case 18:
      DestroyProgress(s.pJobProgress);
      // The interval ranking's shared range has served its job.
      CDlgDateRange::ClearRangeState();
      return 0;
    case 21:
      if (CGridSelectResult* pGrid = SelectionGrid()) pGrid->DeleteDataRows();
      return 0;
    case 37: {
      auto* pParent = reinterpret_cast<CWnd*>(lParam);
      CWnd* pSelection = SelectionWindow();
      // Two windows are needed: the selection window gives the size of the grid, and the window in
      // lParam becomes its parent.
      if (!pSelection || !IsLive(pParent)) return 0;
      CGridSelectResult* pGrid = SelectionGrid();
      if (!pGrid) {
        // The result grid shows the selected securities with their quotes and can keep them
        // as a block.
        pGrid = new CGridSelectResult;
        CRect rc;
        pSelection->GetClientRect(&rc);
        if (!pGrid->Create(rc, pParent, kSelectionGridId, kSelectionGridStyle)) {
          // No window exists yet to take the object with it, and its handle has not been stored,
          // so it is deleted here.
          delete pGrid;
          return 0;
        }
        pGrid->ApplyDefaultStyle();
        // Stored only after a successful Create; from now on SelectionGrid finds this grid and the
        // next code 37 reuses it.
        s.hSelectionGrid = pGrid->GetSafeHwnd();
        // The grid stands in the selection window, in no page: the quotes it asks for its
        // rows, and the pushes that follow them, reach it as they reach any data window.
        RegisterDataWindow(pGrid);
      }
      // Applied to a new grid and to a reused one alike.
      pGrid->SetStyleFlags(TRUE);
      return 0;
    }
    case 72:
      if (IsLive(s.pJobProgress)) {
        // Both flags must be set before the cancel command, because SendMessage handles it before
        // returning and the window has to find them in place.
        s.pJobProgress->m_bQuietStop = 1;
        s.pJobProgress->m_bStopEnabled = 1;
        s.pJobProgress->SendMessage(WM_COMMAND, IDCANCEL, 0);
      }
      return 1;
    case 29864:
    case 29865:
    case 29866:
    case 29868: {
      auto* pJob = reinterpret_cast<SelectJobRecord*>(lParam);
      if (!pJob) return 0;
      BuildStockRangeList(static_cast<const CPtrArray*>(pJob->ranges), nullptr);
      // An empty range is refused with a message before the worker and its context are touched.
      if (GetStockRangeList().empty()) {
        services.ShowMessage(this, TEXT_NO_RANGE_SELECT, nullptr, MB_OK | MB_ICONINFORMATION);
        return 0;
      }
      // The notices go to the selection window while there is one, and otherwise to this frame.
      PrepareCalcJob(SelectionWindow() ? SelectionWindow()->GetSafeHwnd() : GetSafeHwnd(), pJob);
      if (StartCalcJob() != 1) return 0;
      // This code runs without a progress window; the other three open one.
      if (wParam == 29864) return 1;
      if (CDlgCalcProgress* pProgress = EnsureProgress(s.pJobProgress, this, CDlgCalcProgress::STOP_ASK_CALC))
        pProgress->SetStatusText(TEXT_JOB_RUNNING);
      return 1;
    }
    case 29867: {
      auto* pJob = reinterpret_cast<SelectJobRecord*>(lParam);
      if (!pJob) return 0;
      BuildStockRangeList(static_cast<const CPtrArray*>(pJob->ranges), nullptr);
      // A copy is taken, so the request does not depend on the shared list staying as it is.
      const std::vector<StockRecord*> range = CopyStockRangeList();
      if (range.empty()) {
        services.ShowMessage(this, TEXT_NO_RANGE_QUOTES, nullptr, MB_OK | MB_ICONINFORMATION);
        return 0;
      }
      // The requester decides whose key goes into the request: the selection window's if there is
      // one, else this frame's.
      SendRangeQuoteRequest(range, SelectionWindow() ? SelectionWindow() : this);
      return 1;
    }

    // ---- Report analysis ----
    case 29870:
    case 29871:
    case 29896:
    case 29897:
    case 29913:
    case 29914:
    case 29915:
    case 29916:
    case 29917: return RunReportAnalysisJob(UINT(wParam), lParam);
    case 70: return OpenIntervalReport(lParam);
    // The formula component's system test: one security's trading-system lines over the
    // test's dates, computed here among the program's formulas and K-lines.
    case 29876: return RunSystemTestRequest(reinterpret_cast<SystemTestRequest*>(lParam), GetFormulaCatalogue());

    // ---- Block statistics ----
    case 22: s.pBlockStatsWindow = reinterpret_cast<CWnd*>(lParam); return 0;
    case 24: {
      auto* pWnd = reinterpret_cast<CWnd*>(lParam);
      CStringArray names;
      if (CPublicData* pData = GetPublicData()) pData->GetBlockList(BLOCK_LIST_FILES, &names, nullptr, "");
      // The names are a local array and the send is synchronous, so the receiver has to copy what
      // it wants before it returns.
      SendIfLive(pWnd, 0, reinterpret_cast<LPARAM>(&names));
      return 0;
    }
    case 10: BuildBlockStatisticsTree(int(lParam)); return 0;
    case 11: StartBlockStatistics(int(lParam)); return 0;
    case 12:
      s.tree.clear();
      // Once this is null, later statistics notices find no window and are dropped by SendIfLive.
      s.pBlockStatsWindow = nullptr;
      s.pBlockResult.reset();
      FreeBlockNames();
      return 0;
    case 13: {
      const int nValue = int(lParam);
      // One number carries both the stage and the percentage: below 100 it is the single-stock
      // stage, from 100 on the block stage. So 42 shows 42% of the first, and 142 shows 42% of the
      // second.
      const BOOL bBlocks = nValue >= 100;
      const int nPercent = bBlocks ? nValue - 100 : nValue;
      // A missing progress window is taken as a cancel: the worker is stopped and the statistics
      // window is told with code 3.
      if (!IsLive(s.pGeneralProgress)) {
        StopJobWorker();
        SendIfLive(s.pBlockStatsWindow, 3, 0);
        return 0;
      }
      s.pGeneralProgress->SetStatusText(bBlocks ? TEXT_BLOCK_STATS : TEXT_SINGLE_STOCK);
      s.pGeneralProgress->SetProgress(float(nPercent) / 100.0f);
      return 0;
    }
    case 14: {
      const auto* pszText = reinterpret_cast<LPCSTR>(lParam);
      // A null text ends the job and closes the window; any other text opens the window if needed
      // and shows it.
      if (!pszText) {
        if (IsLive(s.pGeneralProgress)) s.pGeneralProgress->SetStatusText(TEXT_ENDING);
        DestroyProgress(s.pGeneralProgress);
        return 0;
      }
      // The statistics window owns the progress window while it lives; this frame stands in for it
      // otherwise.
      CWnd* pOwner = IsLive(s.pBlockStatsWindow) ? s.pBlockStatsWindow : this;
      if (CDlgCalcProgress* pProgress = EnsureProgress(s.pGeneralProgress, pOwner, CDlgCalcProgress::STOP_ASK_BLOCK_JOB)) {
        pProgress->SetStatusText(pszText);
        pProgress->AnimateShowWindow(SW_SHOW);
      }
      return 0;
    }
    case 15: return OnBlockStatisticsRow(reinterpret_cast<const IndicatorTableRow*>(lParam));

    // ---- Alarms ----
    case 25: {
      auto* pList = reinterpret_cast<std::vector<AlertGroup*>*>(lParam);
      if (!pList) return 0;
      // The list, the target window and the formulas are all set before the worker starts, since
      // it works from them.
      SetAlertList(pList);
      SetAlertTarget(GetSafeHwnd());
      if (!GetCalcJobContext().formulas) GetCalcJobContext().formulas = GetFormulaCatalogue();
      // StartAlertWorker reports success as 0, unlike StartCalcJob with its 1; the caller of this
      // code gets 1 for success.
      return StartAlertWorker() == 0 ? 1 : 0;
    }
    case 26:
      // Only a zero lParam stops the worker, and only when it is not idle. The status window is
      // told in either case.
      if (lParam == 0 && GetAlertState() != WorkerIdle) {
        StopAlertWorker();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      SendIfLive(GetDataSideServices().GetStatusWindow(), 1, 0);
      return 0;
    case 27: return OnAlarmHit(reinterpret_cast<const AlertHit*>(lParam));
    case 28:
      // A null window is ignored, so the monitor known so far stays registered.
      if (lParam) s.pAlarmMonitor = reinterpret_cast<CWnd*>(lParam);
      return 0;
    case 29:
      // PlaySound with a null name ends the loop. Clearing the flag lets the next hit start the
      // sound again.
      if (s.bAlarmSound) PlaySound(nullptr, nullptr, 0);
      s.bAlarmSound = FALSE;
      return 0;
    case 33:
      // A monitor that is hidden counts as absent here: the frame then runs command 29869 instead
      // of sending code 5.
      if (IsLive(s.pAlarmMonitor) && s.pAlarmMonitor->IsWindowVisible())
        s.pAlarmMonitor->SendMessage(g_nMsgCompileData, 5, 0);
      else
        SendMessage(WM_COMMAND, 29869, 0);
      return 0;
    case 34:
      if (lParam) s.pBlockListReceiver = reinterpret_cast<CWnd*>(lParam);
      return 0;
    case 40:
    case 41:
    case 42:
    case 43: return OnAlarmJob(wParam, lParam);
    // Subscribes the watched securities again, just as code 43 does.
    case 44: return OnAlarmJob(43, 0);
    case 46: {
      CStringArray names;
      if (CPublicData* pData = GetPublicData()) pData->GetBlockList(BLOCK_LIST_USER, &names, nullptr, "");
      SendIfLive(s.pBlockListReceiver, 2, reinterpret_cast<LPARAM>(&names));
      return 0;
    }
    case 47: {
      const auto* pszText = reinterpret_cast<LPCSTR>(lParam);
      if (!pszText) return 0;
      // The text goes through "%s", so percent signs in it are kept as they are. An empty text
      // clears the stored one.
      s.strAlarmText.Format("%s", pszText);
      // OnAlarmJob does not look at lParam for 43, so the -1 makes no difference to the
      // subscription.
      return OnAlarmJob(43, -1);
    }

    // ---- Others ----
    case 23: {
      const auto* pJob = reinterpret_cast<const KeyboardWizardJob*>(lParam);
      return pJob ? reinterpret_cast<LRESULT>(ShowKeyboardWizardForKey(pJob->pWnd, pJob->pMsg)) : 0;
    }
    case 66: {
      CalcJobContext& context = GetCalcJobContext();
      // This calculation runs directly in this call and does not go through PrepareCalcJob, so the
      // formulas have to be provided here.
      if (!context.formulas) context.formulas = GetFormulaCatalogue();
      return RunDirectCalculation(reinterpret_cast<DirectCalcRequest*>(lParam));
    }
    case 36: {
      // Keeps text and bar within range: 130 is shown as 100 and -5 as 0.
      const int nPercent = std::clamp(int(lParam), 0, 100);
      if (!IsLive(s.pGeneralProgress)) return 0;
      char text[64];
      std::snprintf(text, sizeof text, TEXT_IMPORTING, nPercent);
      s.pGeneralProgress->SetStatusText(text);
      s.pGeneralProgress->SetProgress(float(nPercent) / 100.0f);
      return 0;
    }
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Quote update over a stock range, report analysis and the interval report

void CKPChildFrame::SendRangeQuoteRequest(const std::vector<StockRecord*>& range, CWnd* pRequester) {
  CPtrArray stocks;
  for (StockRecord* pStock : range) stocks.Add(pStock);
  const BYTE cSequence = NextPacketSequence(1);
  int nLength = 0;
  BYTE* pRequest = BuildReportRequest(&stocks, cSequence, &nLength, GetFrameRequesterKey(pRequester), nullptr);
  SHORT nCount = 0;
  // The number of securities is a two-byte value at offset 16. It is read only when the request is
  // at least 20 bytes long, and copied bytewise so that no alignment is assumed.
  if (pRequest && nLength >= 20) std::memcpy(&nCount, pRequest + 16, sizeof nCount);
  // A request that names no securities is not sent.
  if (pRequest && nCount > 0) SendRequest(pRequest, nLength, 2, 0);
  // The request is freed here whether it was sent or not, so this method stays its owner
  // throughout.
  FreeRequestPacket(pRequest);
}

LRESULT CKPChildFrame::RunReportAnalysisJob(UINT nCode, LPARAM lParam) {
  // The frame whose page holds the grid: this one if it already shows the analysis page, else the
  // one opened below.
  CKPChildFrame* pFrame = this;
  CViewCutPage* pPage = GetCurrentCutPage();
  if (!IsKindOfClassName(pPage, "CViewReportAnalysis")) {
    // The command opens the analysis page of its report first.
    SendMessage(WM_COMMAND, nCode, 0);
    pFrame = OpenPageByTemplate(26024, TRUE);
    if (!pFrame) return 0;
    pPage = pFrame->GetCurrentCutPage();
  }
  // Tested again because the page may have just been opened; the grid can be reached only while
  // the table is shown.
  if (!IsKindOfClassName(pPage, "CViewReportAnalysis") || !pPage->IsTableShown()) return 0;
  CWnd* pGrid = pPage->m_pTableWnd->GetTableGrid();
  if (!IsLive(pGrid)) return 0;
  // The grid is asked with the same code and answers with the job it wants run; null means there
  // is none. The record stays the grid's, and the worker uses it by address.
  auto* pJob = reinterpret_cast<SelectJobRecord*>(pGrid->SendMessage(g_nMsgCompileData, nCode, lParam));
  if (!pJob) return 0;
  BuildStockRangeList(static_cast<const CPtrArray*>(pJob->ranges), nullptr);
  // The grid is told of the job's items and its end; it passes the counts and the end on to
  // this window (17 and 18).
  PrepareCalcJob(pGrid->GetSafeHwnd(), pJob);
  // A job that did not start leaves no progress window behind, as the window is opened only after
  // this test.
  if (StartCalcJob() != 1) return 0;
  if (CDlgCalcProgress* pProgress = EnsureProgress(State().pJobProgress, this, CDlgCalcProgress::STOP_ASK_CALC))
    pProgress->SetStatusText(TEXT_JOB_RUNNING);
  return 1;
}

LRESULT CKPChildFrame::OpenIntervalReport(LPARAM lParam) {
  const auto* pRecord = reinterpret_cast<const INT32*>(lParam);
  CViewCutPage* pPage = GetCurrentCutPage();
  if (!pRecord || !pPage) return 0;
  // The parameters are copied before the new page opens, because opening it can change the current
  // page they are read from. A page without parameters leaves them all zero.
  PageParams params{};
  if (const PageParams* pCurrent = pPage->GetPageParams()) params = *pCurrent;
  CKPChildFrame* pFrame = OpenPageByTemplate(26024, TRUE);
  CViewCutPage* pNew = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (!pNew) return 0;
  // Just the type changes; the remaining parameters carry over from the page the request came
  // from.
  params.type = 136;
  pNew->SetPageParams(&params);
  pFrame->ActivateFrame(-1);
  CWnd* pGrid = pNew->IsTableShown() ? pNew->m_pTableWnd->GetTableGrid() : nullptr;
  // The third number of the record is the code the grid expects, and the whole record goes along
  // with it. Without a live grid the result is 0.
  return SendIfLive(pGrid, WPARAM(pRecord[2]), lParam);
}

// ---------------------------------------------------------------------------------------------
// Block statistics

void CKPChildFrame::BuildBlockStatisticsTree(int nCategory) {
  CompileDataState& s = State();
  CPublicData* pData = GetPublicData();
  // Category 0 builds the tree anew: the blocks of all files with their securities, but just the
  // names of the categories. The blocks of a category are read later, when its own number is asked
  // for, which spares reading them all up front.
  if (nCategory == 0) {
    s.tree.clear();
    auto pAll = std::make_unique<StatCategory>();
    pAll->name = TEXT_ALL_BLOCKS;
    CStringArray blocks;
    if (pData) pData->GetBlockList(BLOCK_LIST_FILES, &blocks, nullptr, "");
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i) pAll->blocks.push_back(MakeStatBlock(blocks[i]));
    pAll->count = int(pAll->blocks.size());
    // Must be added first, since index 0 means all blocks. With 2 categories in UsrDefblock.def
    // and 3 in block.def, the former become 1 and 2 and the latter 3 to 5.
    s.tree.push_back(std::move(pAll));
    const CString folder = GetPathOfType(PATH_BLOCK);
    for (LPCSTR pszFile : {"UsrDefblock.def", "block.def"}) {
      CStringArray categories;
      // A null section lists the sections themselves; their names later serve as the section in
      // ReadCategoryBlockNames.
      CPublicData::ReadSectionKeys(nullptr, categories, folder + pszFile, "");
      for (INT_PTR i = 0; i < categories.GetSize(); ++i) {
        auto pNode = std::make_unique<StatCategory>();
        pNode->name = categories[i];
        s.tree.push_back(std::move(pNode));
      }
    }
    // The window gets the address of the tree itself, so what it holds becomes stale when the tree
    // is cleared or rebuilt.
    SendIfLive(s.pBlockStatsWindow, 0, reinterpret_cast<LPARAM>(&s.tree));
    return;
  }
  // Categories can be asked for only after category 0 has built the tree; until then it is empty
  // and any number is refused here.
  if (nCategory < 0 || size_t(nCategory) >= s.tree.size()) return;
  StatCategory& node = *s.tree[size_t(nCategory)];
  CStringArray names;
  ReadCategoryBlockNames(node.name, names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) node.blocks.push_back(MakeStatBlock(names[i]));
  node.count = int(node.blocks.size());
  SendIfLive(s.pBlockStatsWindow, 2, nCategory);
}

void CKPChildFrame::StartBlockStatistics(int nCategory) {
  CompileDataState& s = State();
  // Shows the progress window before the lists are prepared, as that work runs on this same
  // thread.
  OnCompileData(14, reinterpret_cast<LPARAM>(TEXT_PREPARING));
  // Remembered for the rows to come, which do not carry a category; OnBlockStatisticsRow checks it
  // against the tree again.
  s.nCategory = nCategory;
  if (nCategory < 0 || size_t(nCategory) >= s.tree.size()) return;
  StatCategory& node = *s.tree[size_t(nCategory)];
  // The entries of the previous run are deleted first, so the array holds just the blocks of this
  // category.
  FreeBlockNames();
  for (const auto& pBlock : node.blocks) {
    auto* pEntry = new StringIntPair;
    pEntry->text = pBlock->name;
    pEntry->value = -1;
    s.blockNames.Add(pEntry);
  }
  BuildStockRangeList(&s.blockNames, nullptr);
  if (node.blocks.empty()) return;
  // Old rows go before the worker starts, so that the first row of this run lands at index 0.
  node.results.clear();
  node.values.clear();
  s.pBlockResult = std::make_unique<CSelectResult>();
  // The record is reused between runs, so it is cleared before the fields of this job are set.
  s.blockJob.Clear();
  s.blockJob.flags = JobIndicatorTable;
  s.blockJob.ranges = &s.blockNames;
  s.blockJob.mainList = s.pBlockResult.get();
  s.blockJob.endDate = TodayDate();
  // The rows and the progress of this job come to this frame, which keeps them and tells the
  // statistics window itself.
  PrepareCalcJob(GetSafeHwnd(), &s.blockJob);
  StartCalcJob();
}

LRESULT CKPChildFrame::OnBlockStatisticsRow(const IndicatorTableRow* pRow) {
  CompileDataState& s = State();
  // The tree may have been cleared or the category refused since the job began; such a row is
  // dropped.
  if (!pRow || s.nCategory < 0 || size_t(s.nCategory) >= s.tree.size()) return 0;
  StatCategory& node = *s.tree[size_t(s.nCategory)];
  // An index above the number of blocks is the end mark and not a row: with 5 blocks, index 5 is
  // still stored and index 6 reports the end with code 1. The test for 0 also protects the
  // division below.
  if (node.count < pRow->index || node.count == 0) {
    SendIfLive(s.pBlockStatsWindow, 1, s.nCategory);
    return 0;
  }
  std::vector<double> record = pRow->values;
  // The last number of the row is the block's value and the rest is its result: 3, 7, 12 gives the
  // value 12 and the record 3, 7. An empty row stores 0 and an empty record, which keeps both
  // lists the same length.
  const double dValue = record.empty() ? 0.0 : record.back();
  if (!record.empty()) record.pop_back();
  node.results.push_back(std::move(record));
  node.values.push_back(dValue);
  // A whole percentage of the blocks done, rounded down: index 3 of 8 gives 300 / 8 = 37.
  OnCompileData(13, pRow->index * 100 / node.count);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Alarm hits

LRESULT CKPChildFrame::OnAlarmHit(const AlertHit* pHit) {
  CompileDataState& s = State();
  if (!pHit) return -1;
  // The monitor decides by bits what a hit does: 2 starts the sound, 4 writes the log text, 8 is
  // returned to the caller. An answer of 6 sounds and logs and returns 0. Without a live monitor
  // the answer is 0, so there is neither sound nor log.
  const LRESULT nFlags = SendIfLive(s.pAlarmMonitor, 0, reinterpret_cast<LPARAM>(pHit));
  if ((nFlags & 2) && !s.bAlarmSound) {
    // SND_ASYNC returns at once while SND_LOOP repeats the file until PlaySound is called with
    // null, which codes 29 and CloseCompileData do.
    PlaySound(GetPathOfType(PATH_SETTING) + "AlarmSound.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP);
    s.bAlarmSound = TRUE;
  }
  if (nFlags & 4) {
    char code[7] = {};
    pHit->stock.GetCodeText(code);
    CString strTime;
    FormatAlarmTime(&pHit->stamp, strTime);
    CString strText;
    // Format takes variable arguments, so the strings are passed as plain character pointers
    // through GetString.
    strText.Format(TEXT_ALARM_FORMAT, code, pHit->text.GetString(), strTime.GetString(),
                   pHit->text2.IsEmpty() ? TEXT_NO_DESCRIPTION : pHit->text2.GetString(), code);
    // The kept text is put in front but not cleared, so it precedes the text of later logged hits
    // too.
    if (!s.strAlarmText.IsEmpty()) strText = s.strAlarmText + TEXT_ALARM_SEPARATOR + strText;
    // Called directly and not posted, because strText is a local and is gone when this block ends.
    OnDownloadDataMessage(INSTALL_MSG_LOG, reinterpret_cast<LPARAM>(&strText));
  }
  // The status window is told of every hit, whatever the monitor answered.
  SendIfLive(GetDataSideServices().GetStatusWindow(), 0, 0);
  return nFlags & 8;
}
