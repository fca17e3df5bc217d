// The road from the quote report to a security's chart pages, driven as a user drives it on the
// program logged in to quelbo-sim: a row opened with Enter shows that security's intraday page
// with its day drawn within seconds, the chart pages' requests reach the server, and Escape
// gives the report back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/QuoteApp.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/intraday/CutStockTrend.h"
#include "core/securities/MarketInitWorker.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/FrameComm.h"
#include "grid/KPGridTable.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "reports/tables/TableBaseWnd.h"
#include "tests/SimProgramHome.h"
#include "tests/sim/SimProcess.h"
#include "views/pageview/ViewCutPage.h"

namespace {

// How long a step may take before it counts as never done: generous, since a loaded machine
// (a CI run with every test beside this one) slows the program many times over; a step that
// is done ends the wait at once.
constexpr DWORD kPatienceMs = 20000;

// The installation is chosen before anything asks for a path.
// Its page list names the standard pages of the chart commands.
const std::string g_roadHome = [] {
  const std::string home = MakeTestInstallation("quelbo_road_");
  std::filesystem::copy(QUELBO_SOURCE_DIR "/home/SelfDir", home + "SelfDir");
  return home;
}();

struct RoadEnvironment : testing::Environment {
  void TearDown() override { std::filesystem::remove_all(g_roadHome); }
};
[[maybe_unused]] testing::Environment* const g_roadEnvironment = testing::AddGlobalTestEnvironment(new RoadEnvironment);

CQuoteApp g_roadApp;

class ChartRoadTest : public testing::Test {
 protected:
  void SetUp() override {
    requestLog_ = g_roadHome + "requests.log";
    sim_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--keepalive", "--init-seed", "3", "--request-log", requestLog_});
    ASSERT_GT(sim_->Port(), 0);
    ASSERT_GT(PointServersAtSimulator(sim_->Port()), 0);
  }

  void TearDown() override {
    for (int i = 0; i < 500 && !IsInitWorkerIdle(); ++i) Sleep(10);
    sim_.reset();
  }

  // Runs the program's loop as its own pump does, for a time.
  void PumpFor(DWORD ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MSG msg;
    while (std::chrono::steady_clock::now() < end) {
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        if (g_roadApp.PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      PumpUntilIdle(20);
      Sleep(5);
    }
  }

  // The loop until the test holds, at most `ms`; whether it held.
  bool PumpUntil(const std::function<bool()>& test, DWORD ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!test()) {
      if (std::chrono::steady_clock::now() > end) return false;
      PumpFor(50);
    }
    return true;
  }

  // The request types the simulator took in since the last look, in arrival order.
  std::vector<WORD> NewRequests() {
    std::ifstream in(requestLog_);
    std::vector<WORD> types;
    std::string line;
    for (size_t n = 0; std::getline(in, line); ++n)
      if (n >= requestsSeen_) {
        types.push_back(WORD(strtoul(line.c_str(), nullptr, 16)));
        requestsSeen_ = n + 1;
      }
    return types;
  }
  static bool Holds(const std::vector<WORD>& types, WORD type) {
    return std::find(types.begin(), types.end(), type) != types.end();
  }

  static CViewCutPage* ActivePage() {
    CKPChildFrame* frame = GetActiveChildFrame();
    return frame ? frame->GetCurrentCutPage() : nullptr;
  }
  static CKPGridTable* ActiveGrid() {
    CViewCutPage* page = ActivePage();
    CTableBaseWnd* table = page && page->IsTableShown() ? page->GetTableWnd() : nullptr;
    return table ? table->GetGrid() : nullptr;
  }
  template <class Page>
  static Page* ActiveChart() {
    CViewCutPage* page = ActivePage();
    return page ? dynamic_cast<Page*>(page->GetCurrentPage()) : nullptr;
  }
  // The page's part of the main title ("[...]" after the program's name).
  static CString MainTitle() {
    CKPChildFrame* frame = GetActiveChildFrame();
    return frame ? frame->m_strDisplayTitle : CString();
  }

  std::string requestLog_;
  size_t requestsSeen_ = 0;
  std::unique_ptr<SimProcess> sim_;
};

TEST_F(ChartRoadTest, AReportRowOpensItsSecurityAndTheChartPagesGetTheirData) {
  ASSERT_TRUE(g_roadApp.InitInstance());
  ASSERT_TRUE(PumpUntil([] { return GetMarketInfo(0x1100) && GetMarketInfo(0x1100)->GetStockCount() > 0; }, 30000))
      << "no login";

  // The Shanghai A-share report, with its rows.
  auto shanghaiRows = [] {
    CKPGridTable* grid = ActiveGrid();
    if (!grid || grid->GetRowCount() <= grid->GetFixedRowCount() + 5) return false;
    StockRecord* first = grid->GetRowStock(grid->GetFixedRowCount());
    return first && (first->m_Key.m_wMarketType & 0xFFF0) == 0x1100 && !IsStockIndexType(first->m_Key.m_wMarketType);
  };
  ASSERT_TRUE(PumpUntil(shanghaiRows, 30000)) << "no Shanghai report";
  CKPGridTable* grid = ActiveGrid();
  const CPtrArray& listed = grid->GetRowStocks();
  const std::vector<void*> rowsBefore(listed.GetData(), listed.GetData() + listed.GetSize());
  const int row = grid->GetFixedRowCount() + 3;
  StockRecord* chosen = grid->GetRowStock(row);
  ASSERT_NE(chosen, nullptr);
  const CString code = chosen->GetCode(), name = chosen->GetName();

  // Enter on the row: its security's intraday page, named in the main title, asks for its day
  // with its right-hand column's quotes and draws it.
  grid->SetFocus();
  grid->SetFocusCell(row, 1);
  NewRequests();
  InjectKeyPress(VK_RETURN);
  ASSERT_TRUE(PumpUntil([] { return ActiveChart<CCutStockTrend>() != nullptr; }, kPatienceMs))
      << "Enter opened no intraday page";
  CCutStockTrend* trend = ActiveChart<CCutStockTrend>();
  ASSERT_NE(trend->GetStockRecord(), nullptr);
  EXPECT_EQ(code, trend->GetStockRecord()->GetCode());
  EXPECT_GE(MainTitle().Find(code), 0) << MainTitle().GetString();
  EXPECT_GE(MainTitle().Find(name), 0) << MainTitle().GetString();
  EXPECT_TRUE(PumpUntil([&] { return ActiveChart<CCutStockTrend>() == trend && trend->GetFilledCount() > 0; }, kPatienceMs))
      << "the day's minutes were not drawn";
  // One right-hand column: the page frame's bar, none of the page's own beside it.
  EXPECT_NE(GetRightPanelView(GetActiveChildFrame()), nullptr);
  EXPECT_EQ(ActivePage()->GetIntradayManager(), nullptr) << "a second right-hand column";
  // The column's quotes go in a request of their own, not bound to come before the minutes are
  // drawn: the requests are waited for, not looked for once.
  std::vector<WORD> sent;
  const auto heard = [&](WORD type) {
    return PumpUntil([&] {
      const std::vector<WORD> more = NewRequests();
      sent.insert(sent.end(), more.begin(), more.end());
      return Holds(sent, type);
    }, kPatienceMs);
  };
  EXPECT_TRUE(heard(0x0301)) << "no minute request reached the server";
  EXPECT_TRUE(heard(0x0201)) << "no quote request for the right-hand column";

  // The technical-analysis page asks for its bars.
  GetActiveChildFrame()->SendMessage(WM_COMMAND, 30012, 0);
  ASSERT_TRUE(PumpUntil([] { return ActiveChart<CCutTechAnalysis>() != nullptr; }, kPatienceMs))
      << "no technical-analysis page";
  EXPECT_EQ(code, ActiveChart<CCutTechAnalysis>()->GetStockRecord()->GetCode());
  EXPECT_TRUE(PumpUntil([&] { return Holds(NewRequests(), 0x0402); }, kPatienceMs)) << "no K-line request reached the server";

  // Back to the intraday page: its day is asked for again.
  GetActiveChildFrame()->SendMessage(WM_COMMAND, 30013, 0);
  EXPECT_TRUE(PumpUntil([&] { return Holds(NewRequests(), 0x0301); }, kPatienceMs)) << "the intraday page asked for nothing";

  // Escape: the report as it was.
  // A commentary pop-up that shows meanwhile (one a minute) takes the first Escape.
  bool back = false;
  for (int attempt = 0; attempt < 3 && !back; ++attempt) {
    InjectKeyPress(VK_ESCAPE);
    back = PumpUntil([] { return ActiveGrid() != nullptr; }, kPatienceMs / 2);
  }
  ASSERT_TRUE(back) << "Escape did not give the report back";
  const CPtrArray& after = ActiveGrid()->GetRowStocks();
  EXPECT_EQ(rowsBefore, std::vector<void*>(after.GetData(), after.GetData() + after.GetSize()));

  // The program ends without its exit question.
  if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
  PumpFor(200);
  // The framework's exit without ending the test's process.
  g_roadApp.CKPControlApp::ExitInstance();
}

}  // namespace
