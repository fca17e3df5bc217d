/*
 * Sets up a market of five securities for the batch calculation tests and records what the workers
 * report to a fake frame window. Setup writes day files and finance records, compiles two formulas
 * and points the shared job context at the frame; a test then fills in a job record and starts it.
 * Notices reach the window procedure on the frame's own thread, which copies them under a lock and
 * wakes the test waiting for them. Teardown stops the workers and waits until they are idle before
 * the frame and the context go.
 */
#include "BatchFixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "StoreTestMarket.h"
#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/AlertMonitor.h"
#include "formula/values/AllocHooks.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/ConditionItem.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/KPDataSource.h"

namespace {

// Closes of the five securities (security 3 has no file):
//  0: falls from 20 to 1, then jumps to 30 (MA2 crosses MA4 upwards at the last bar);
//  1: rises from 1 to 21; 2: flat at 5; 4: falls from 20 to 1.
std::vector<double> Closes(int i) {
  // Every filled case gives 21 closes, one for each day WriteDayFile makes up; an empty list means
  // that no file is written.
  std::vector<double> c;
  switch (i) {
    // At the last bar MA2 is (1 + 30) / 2 = 15.5 and MA4 is (3 + 2 + 1 + 30) / 4 = 9; one bar
    // earlier they are 1.5 and 2.5, so the crossing falls on the last bar alone.
    case 0:
      for (int v = 20; v >= 1; --v) c.push_back(v);
      c.push_back(30);
      break;
    case 1:
      for (int v = 1; v <= 21; ++v) c.push_back(v);
      break;
    case 2: c.assign(21, 5.0); break;
    case 4:
      for (int v = 21; v >= 1; --v) c.push_back(v);
      break;
    default: break;
  }
  return c;
}

// Finance records: the first word marks a loaded record; field 11157 (tradable shares in
// hundreds) is the security's index + 1.
BYTE g_finance[5][160];

LRESULT Services(WPARAM command, LPARAM arg) {
  const auto* key = reinterpret_cast<const StockKey*>(arg);
  switch (command) {
    // Must match the factor in WriteDayFile: a close of 20 is stored as 20000 and divided by 1000
    // again when read.
    case CKPDataSource::ServicePriceUnit: return 1000;
    case CKPDataSource::ServicePriceDecimals: return 2;
    case CKPDataSource::ServiceFinance: {
      char code[7];
      key->GetCodeText(code);
      // The code is the index plus 600000, as SetUp numbers the market, so 600003 gives record 3.
      // Codes outside the five get 0 instead of an address beyond the array.
      const int i = std::atoi(code) - 600000;
      return i >= 0 && i < 5 ? reinterpret_cast<LPARAM>(g_finance[i]) : 0;
    }
    default: return 0;
  }
}

// A failed assertion leaves only this helper, so a formula that does not compile is reported by
// name and never enters the map.
void AddFormula(CExpressionMap& map, const char* name, const char* text) {
  auto* f = new CExpression();
  f->name = name;
  f->type = FormulaTech;
  f->source = text;
  ASSERT_EQ(0, f->Compile()) << name;
  map.SetAt(name, FormulaTech, new CExpValue(f));
}

}  // namespace

// Closes beyond the end of dates get made-up days. These come from plain addition, so they are
// real dates only up to index 29, which is 20240131.
void WriteDayFile(const StockKey& key, const std::vector<double>& closes, const std::vector<DWORD>& dates) {
  std::vector<KLineRecord> bars;
  for (size_t i = 0; i < closes.size(); ++i) {
    KLineRecord r{};
    r.m_dwTime = i < dates.size() ? dates[i] : DWORD(20240102 + i);  // 2 ... 22 January
    // Rounded rather than cut, because a product a hair below a whole number would otherwise come
    // out one too small.
    r.m_lClose = INT32(std::lround(closes[i] * 1000));
    r.m_lOpen = r.m_lClose;
    r.m_lHigh = r.m_lClose + 1000;
    r.m_lLow = r.m_lClose - 1000;
    r.m_lVolume = 100;
    bars.push_back(r);
  }
  CString path;
  GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
  std::vector<BYTE> bytes(bars.size() * KLINE_RECORD_SIZE);
  ASSERT_EQ(WriteKLineRecords(bars.data(), int(bars.size()), bytes.data(), bytes.size()), bytes.size());
  CFile* file = OpenDataFile(path, FALSE);
  ASSERT_NE(file, nullptr);
  file->Write(bytes.data(), UINT(bytes.size()));
  file->Close();
  delete file;
}

// The window is created on a thread of its own, because a window's messages are handled by the
// thread that made it; the frame can then answer the workers while the test thread is blocked
// waiting.
FakeFrame::FakeFrame() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpszClassName = "BatchFakeFrame";
    wc.lpfnWndProc = Proc;
    RegisterClass(&wc);
    return true;
  }();
  (void)registered;
  m_thread = std::thread([this] {
    HWND w = CreateWindowEx(0, "BatchFakeFrame", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_threadId = GetCurrentThreadId();
    // Stored after the thread id, because the constructor returns as soon as it sees a window
    // handle and the destructor needs the id.
    m_hwnd = w;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    // A test may already have destroyed the window through Destroy.
    if (IsWindow(w)) DestroyWindow(w);
  });
  while (!m_hwnd.load()) std::this_thread::yield();
}

FakeFrame::~FakeFrame() {
  // Posted to the thread, not the window, so the loop ends even when the window is already gone.
  PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
  m_thread.join();
}

void FakeFrame::Destroy() { DestroyWindow(m_hwnd); }

LRESULT CALLBACK FakeFrame::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == GetCompileDataMessage())
    if (auto* self = reinterpret_cast<FakeFrame*>(GetWindowLongPtr(h, GWLP_USERDATA))) {
      // Counts messages, not notices: a batch of five items adds one here and five to the recorded
      // list.
      ++self->sends;
      return self->Handle(w, l);
    }
  return DefWindowProc(h, m, w, l);
}

LRESULT FakeFrame::Handle(WPARAM w, LPARAM l) {
  // A batch of notices comes in one by one, as a frame's window takes it.
  if (w == CalcNoticeItems) return DeliverSelectionBatch(l, [this](LPARAM item) { Handle(CalcNoticeItem, item); });
  // The hook runs before the notice is recorded and outside the lock, so it may call Notices
  // itself, and a test that has seen the notice knows that the hook has finished.
  const LRESULT answer = hook ? hook(w, l) : 1;
  Notice n;
  n.command = w;
  // The parameter is read as selection progress only for jobs that are neither sorts nor block
  // reports; for those two the notice keeps just its command.
  if (w == CalcNoticeItem && GetCalcJobContext().job && !(GetCalcJobContext().job->flags & (JobTechSort | JobBlockReport))) {
    const auto* p = reinterpret_cast<const SelectionProgress*>(l);
    n.index = p->index;
    n.selected = p->selected;
    n.hit = p->selectedCount != nullptr;
  } else if (w == CalcNoticeTableRow) {
    const auto* row = reinterpret_cast<const IndicatorTableRow*>(l);
    n.index = row->index;
    n.values = row->values;
  } else if (w == CalcNoticeAlertHit) {
    // An alert notice may come without a hit, with a parameter of 0, which must not be followed.
    n.hit = l != 0;
    if (l) n.selected = reinterpret_cast<const AlertHit*>(l)->group;
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_notices.push_back(n);
  }
  m_changed.notify_all();
  return answer;
}

std::vector<Notice> FakeFrame::Notices() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_notices;
}

// The test runs under the lock, at once and again after notices arrive, so it must use the list it
// is given; calling Notices from it would lock the same mutex twice. After 20 seconds the result
// is whatever the test then says.
bool FakeFrame::WaitFor(const std::function<bool(const std::vector<Notice>&)>& test) {
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, std::chrono::seconds(20), [&] { return test(m_notices); });
}

void BatchTest::SetUp() {
  InstallDefaultAllocHooks();
  ASSERT_EQ(0, InstallFormulaLibrary());
  market = AddTestMarket(0x1100, 5, 600000);
  for (int i = 0; i < 5; ++i) {
    const std::vector<double> closes = Closes(i);
    CString path;
    GetDataFilePath(path, &market->GetStockAt(i)->m_Key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
    // Removes a file left by an earlier run; without this, security 3 could still have one.
    DeleteFile(path);
    if (!closes.empty()) WriteDayFile(market->GetStockAt(i)->m_Key, closes);
    std::memset(g_finance[i], 0, 160);
    const DWORD loaded = 1;
    const float shares = float(i + 1);
    std::memcpy(g_finance[i], &loaded, 4);
    // The floats follow the first word in field order from 11151, so field 11157 lies at 4 + 4 * 6
    // = byte 28.
    std::memcpy(g_finance[i] + 4 + 4 * (11157 - 11151), &shares, 4);
    const float profit = float(i) / 2;  // field 11151
    std::memcpy(g_finance[i] + 4, &profit, 4);
  }
  SetDataServiceProc(Services);
  AddFormula(formulas, "TCLOSE", "X:C;");
  AddFormula(formulas, "TMA", "A:MA(C,2);B:MA(C,4);");
  frame = std::make_unique<FakeFrame>();
  CalcJobContext& context = GetCalcJobContext();
  // Cleared first, so that no job or setting of an earlier test carries over.
  context = CalcJobContext{};
  context.formulas = &formulas;
  context.target = frame->Handle();
  UseStocks({0, 1, 2, 3, 4});
}

void BatchTest::TearDown() {
  StopJobWorker();
  StopAlertWorker();
  EXPECT_TRUE(WaitIdle(GetJobState()));
  EXPECT_TRUE(WaitIdle(GetAlertState()));
  frame.reset();
  GetCalcJobContext() = CalcJobContext{};
  GetStockRangeList().clear();
  SetDataServiceProc(nullptr);
  RemoveMarketInfo(0x1100);
}

// Polls about once a millisecond for up to 20000 rounds, so a stuck worker fails the test instead
// of hanging it.
bool BatchTest::WaitIdle(std::atomic<int>& state) {
  for (int i = 0; i < 20000 && state != WorkerIdle; ++i) Sleep(1);
  return state == WorkerIdle;
}

SelectParamItem BatchTest::Condition(const char* formula, const char* line, int op, const char* left,
                                     const char* right) {
  SelectParamItem c;
  c.name = formula;
  c.formulaType = FormulaTech;
  c.period = 6;  // day
  c.text = line;
  c.op = BYTE(op);
  c.left = left;
  c.right = right;
  return c;
}

void BatchTest::UseStocks(std::initializer_list<int> indexes) {
  GetStockRangeList().clear();
  for (int i : indexes) GetStockRangeList().push_back(market->GetStockAt(i));
}

// The record holds only a pointer to the condition, so the caller must keep the condition alive
// until the job has ended.
SelectJobRecord BatchTest::SingleJob(SelectParamItem* condition, WORD flags) {
  static int ranges = 1;  // any range list: the stock range is set directly
  SelectJobRecord job;
  job.flags = WORD(flags | JobSingleCondition);
  job.ranges = &ranges;
  job.condition = condition;
  return job;
}

void BatchTest::AddGroup(CSelectResult& result, std::initializer_list<SelectParamItem> conditions, BYTE all) {
  auto group = std::make_unique<SelectCondGroup>();
  group->allMustHold = all;
  for (const SelectParamItem& p : conditions) {
    group->items.push_back(std::make_unique<SelectParamItem>());
    // Copied, because the items of the initializer list are constant and end with the call.
    group->items.back()->CopyFrom(&p);
  }
  result.groups.push_back(std::move(group));
}

// The context keeps the address of the caller's record, which must outlive the run.
int BatchTest::Start(SelectJobRecord& job) {
  GetCalcJobContext().job = &job;
  return StartCalcJob();
}

std::vector<Notice> BatchTest::RunFieldSelection(const char* field, const char* above) {
  SelectParamItem condition;
  condition.formulaType = FieldConditionType;
  condition.text = field;
  condition.op = 0;  // greater than
  condition.left = above;
  SelectJobRecord job = SingleJob(&condition, JobRegisterStocks);
  EXPECT_EQ(1, Start(job));
  EXPECT_TRUE(frame->WaitFor([](const std::vector<Notice>& n) { return Count(n, CalcNoticeEnd) > 0; }));
  // The end notice alone is not enough: the condition and the job are locals here, so the worker
  // must be idle before they go.
  EXPECT_TRUE(WaitIdle());
  return frame->Notices();
}

// Gives an empty string when the log cannot be opened.
std::string ReadRunLog() {
  std::ifstream in(QMapPath(GetRunLogPath()), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
