// The block report: every output formula evaluated once over the securities of each
// block of the job's list.
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/SelectJobRecord.h"

namespace {
const char kInvalidData[] = "\xB2\xBB\xBA\xCF\xB7\xA8\xCA\xFD\xBE\xDD";  // 不合法数据
const char kStopped[] = "\xBC\xC6\xCB\xE3\xD6\xD5\xD6\xB9";           // 计算终止
}  // namespace

// Runs on the worker thread that StartCalcJob makes. A stop request or a caught exception still
// reaches the clean-up at the end, so the lists are emptied and the state returns to idle.
UINT BlockReportJob(LPVOID stateWord) {
  // StartWorker polls this same word until it leaves WorkerStarting, so it is set before any work.
  auto* state = static_cast<std::atomic<int>*>(stateWord);
  *state = WorkerRunning;
  WriteCalcLog(2183, "\xBF\xAA\xCA\xBC\xBC\xC6\xCB\xE3");  // 开始计算
  const SelectJobRecord* job = GetCalcJobContext().job;
  auto& results = GetJobResultSets();
  try {
    ClearJobLists();
    CreateJobObjects();
    NextResultId() = FirstResultId;
    const auto* blocks = job ? static_cast<const std::vector<ReportBlock*>*>(job->mainList) : nullptr;
    const auto* descriptions = job ? static_cast<const std::vector<CString>*>(job->blockDescriptions) : nullptr;
    const auto* output = job ? static_cast<const JobOutput*>(job->output) : nullptr;
    if (!blocks || !descriptions) {
      WriteCalcLog(2317, kInvalidData);
    } else {
      // refs owns the copies and refList borrows them in the same order, so refs must outlive
      // every use of refList.
      std::vector<std::unique_ptr<FormulaRef>> refs;
      std::vector<FormulaRef*> refList;
      if (output && output->references)
        for (const FormulaRef* ref : *output->references) {
          refs.push_back(std::make_unique<FormulaRef>());
          refs.back()->CopyFrom(*ref);
          refList.push_back(refs.back().get());
        }
      results.push_back(std::make_unique<FormulaResultSet>());
      FormulaResultSet* resultSet = results.back().get();
      AnnounceGivenResultIds(resultSet, &refList);
      for (size_t b = 0; b < blocks->size(); ++b) {
        // A stop is noticed only between blocks; a block already begun is evaluated and sent in
        // full.
        if (*state != WorkerRunning) {
          WriteCalcLog(2266, kStopped);
          break;
        }
        const ReportBlock* block = (*blocks)[b];
        if (!block) {
          WriteCalcLog(2287, kInvalidData);
          continue;
        }
        // One result set serves all blocks, so the previous block's values must go first.
        resultSet->ResetValues();
        std::vector<StockRecord*> securities;
        for (const StockKey& key : block->stocks) {
          if (StockRecord* stock = FindStockByCode(&key, FALSE))
            securities.push_back(stock);
          else
            WriteCalcLog(2287, kInvalidData);
        }
        for (FormulaRef* ref : refList) EvaluateForBlock(ref, resultSet, securities);
        // With three blocks and two descriptions, the block at b = 2 gets an empty text.
        const CString description = b < descriptions->size() ? (*descriptions)[b] : CString();
        // These pointers lead to locals of this pass. NotifyJobFrame uses SendMessage, which
        // returns only after the frame has handled the notice, so the receiver must not keep them.
        BlockReportProgress progress{int(b), &description, &results, &securities};
        NotifyJobFrame(CalcNoticeItem, reinterpret_cast<LPARAM>(&progress));
      }
    }
  } catch (const std::bad_alloc&) {
    WriteCalcLog(2211, "\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3");  // 分配内存错误
  } catch (const std::exception& e) {
    CString text;
    text.Format("BlockReport other Exception: %s", e.what());
    WriteCalcLog(2421, text);
  }
  // Emptied before the end notice, so the frame can't read results while handling it.
  ClearJobLists();
  if (job) NotifyJobFrame(CalcNoticeEnd, job->flags);
  *state = WorkerIdle;
  return 0;
}
