// Five securities with day files in a temporary store, two formulas in the job's formula
// map, the data services, and a fake page frame on its own thread that records the
// "Compile Data" notices of the workers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/securities/MarketInfo.h"
#include "formula/batch/CalcWorker.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/batch/SelectResult.h"

struct Notice {
  WPARAM command = 0;
  int index = 0;     // security index, or the row index of a table row
  int selected = 0;  // selected so far (selection), alert group (27)
  bool hit = false;  // this security was selected / a hit record was sent
  std::vector<double> values;  // table row values
};

class FakeFrame {
 public:
  FakeFrame();
  ~FakeFrame();
  HWND Handle() const { return m_hwnd; }
  // Runs on the frame's thread for every notice before it is recorded; its result is
  // the answer (default 1).
  std::function<LRESULT(WPARAM, LPARAM)> hook;
  // The "Compile Data" messages the frame's window was sent: each a wait of the job's thread.
  std::atomic<int> sends{0};
  std::vector<Notice> Notices();
  // Waits (up to 20 s) until a notice satisfies the test.
  bool WaitFor(const std::function<bool(const std::vector<Notice>&)>& test);
  void Destroy();

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(WPARAM w, LPARAM l);
  std::thread m_thread;
  std::atomic<HWND> m_hwnd{nullptr};
  DWORD m_threadId = 0;  // written before m_hwnd
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Notice> m_notices;
};

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Waits (up to 20 s) until the job worker has ended.
  bool WaitIdle(std::atomic<int>& state = GetJobState());
  SelectParamItem Condition(const char* formula, const char* line, int op, const char* left = "",
                            const char* right = "");
  void UseStocks(std::initializer_list<int> indexes);
  // A job of one condition over the stock range.
  static SelectJobRecord SingleJob(SelectParamItem* condition, WORD flags);
  // Appends a group of copies of the conditions.
  static void AddGroup(CSelectResult& result, std::initializer_list<SelectParamItem> conditions, BYTE all = 0);
  int Start(SelectJobRecord& job);
  // Runs a selection of the securities whose finance or quote field is above the value and
  // answers the frame's notices once the job has ended.
  std::vector<Notice> RunFieldSelection(const char* field, const char* above);

  MarketInfo* market = nullptr;
  CExpressionMap formulas;
  std::unique_ptr<FakeFrame> frame;
};

inline int Count(const std::vector<Notice>& notices, WPARAM command) {
  int n = 0;
  for (const Notice& x : notices) n += x.command == command;
  return n;
}

// Writes a day file of closes from 2 January 2024 on (at most 30), in thousandths.
// A day file of the closes, dated 2 January 2024 on one day a bar, or on the dates given.
void WriteDayFile(const StockKey& key, const std::vector<double>& closes, const std::vector<DWORD>& dates = {});

// The run log's text so far.
std::string ReadRunLog();
