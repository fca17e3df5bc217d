// The row feed: formula columns from the output lines, rows per security and value, the
// progress messages and the host's cancel, and a threaded feed that leaves the grid to the
// thread that owns it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "GridTableTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/StockRecord.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/FormulaLineData.h"
#include "grid/ColumnCatalogue.h"
#include "grid/KPGridTable.h"
#include "chartlib/display/PublicData.h"
#include "grid/RowFeed.h"

namespace {

// A formula of the given lines; every line of a row gives `values` numbers, 100 x the row's
// place in the code ("60000N") plus the value's index.
class CFakeFormulas : public CRowFeedFormulas {
 public:
  RowFeedFormulaDef def;
  // Numbers given per line, which is also the number of rows a security adds: 5 values for 3
  // securities make 15 rows.
  int values = 5;
  // Guards fillThreads, because a threaded feed calls FillLine from its own thread.
  std::mutex lock;
  std::set<DWORD> fillThreads;

  BOOL FindFormula(const CString& name, int kind, RowFeedFormulaDef* pDef) override {
    if (name != def.name || kind != 1) return FALSE;
    *pDef = def;
    return TRUE;
  }
  void FillLine(const CString&, int, int, const PageParams& row, CKPDataSource*, FormulaLineData* pLine) override {
    {
      std::lock_guard<std::mutex> guard(lock);
      fillThreads.insert(::GetCurrentThreadId());
    }
    pLine->Resize(values, 0);
    if (!pLine->values) return;
    // Reads the sixth character of the code, so that a cell's number tells which security and
    // value it came from: "600002" with k = 4 gives 204.
    const int base = row.stock.m_szCode[5] - '0';
    for (int k = 0; k < values; ++k) pLine->values[k].value = base * 100 + k;
  }
};

// The owner: answers the start message with its running flag, records the progress and
// clears the flag after `cancelAfter` progress messages.
class COwnerWnd : public CWnd {
 public:
  // Nothing in this class sets the flag to nonzero; a nonzero value has to come through the
  // address returned for the start message. Clearing it is how the host cancels.
  INT32 running = 0;
  // Counts down to zero on step messages. Starting at -1 it moves away from zero, so by default
  // nothing is cancelled.
  int cancelAfter = -1;
  std::vector<std::pair<int, int>> progress;  // kind, index
  std::atomic<bool> finished{false};
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != g_nMsgDownloadData || wParam != 2) return CWnd::WindowProc(message, wParam, lParam);
    auto* record = reinterpret_cast<RowFeedProgress*>(lParam);
    // Kind and index are copied out here, so the record need not outlive the message.
    progress.emplace_back(record->kind, record->index);
    // The reply is an address, not a status, so the owner has to stay alive until the feed has
    // ended.
    if (record->kind == FEED_PROGRESS_START) return reinterpret_cast<LRESULT>(&running);
    if (record->kind == FEED_PROGRESS_STEP && --cancelAfter == 0) running = 0;
    if (record->kind == FEED_PROGRESS_FINISHED) finished = true;
    return 0;
  }
};

// Records the steps and the threads the grid is reached on.
class CFeedTable : public CKPGridTable {
 public:
  // The fixture's unique_ptr owns the table; a table that also deleted itself with its window
  // would be freed twice.
  CFeedTable() { m_bAutoDelete = 0; }
  std::vector<UINT> steps;
  std::set<DWORD> gridThreads;
  void FeedOneRow(int nIndex, PageParams* pRow, UINT step) override {
    // Noted before the base call, so a step counts even if the base adds no row.
    steps.push_back(step);
    CKPGridTable::FeedOneRow(nIndex, pRow, step);
  }
  // This and the two overrides below note the calling thread before passing the call on, which
  // lets the threaded test prove where the grid was touched.
  int FillColumnFromList(int nOutput, FormulaLineData* pLine, PageParams* pRow, int* pState, int nHint,
                         UINT flags) override {
    gridThreads.insert(::GetCurrentThreadId());
    return CKPGridTable::FillColumnFromList(nOutput, pLine, pRow, pState, nHint, flags);
  }
  void SetLineColumns(const CPtrArray* pLines) override {
    gridThreads.insert(::GetCurrentThreadId());
    CKPGridTable::SetLineColumns(pLines);
  }
  void RedrawFeed(int nOutput, FormulaLineData* pLine, PageParams* pRow, int* pState, UINT flags) override {
    gridThreads.insert(::GetCurrentThreadId());
    CKPGridTable::RedrawFeed(nOutput, pLine, pRow, pState, flags);
  }
};

// An output line drawn in red by default. The second drawing value is the colour; tests overwrite
// the style or the drawing to reach the other cases.
RowFeedLineDef Line(LPCSTR name) {
  RowFeedLineDef line;
  line.name = name;
  line.style = FEED_LINE_OUTPUT;
  line.drawing = {0, double(RGB(255, 0, 0)), 1};
  return line;
}

class RowFeedTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultAllocHooks();  // the program's line values come from them
    BuildColumnCatalogue();
    // The owner must be visible, since IsWindowVisible on a child window is also false when its
    // parent is hidden, and several tests check the table that way.
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800,
                               400, nullptr, nullptr));
    table = std::make_unique<CFeedTable>();
    ASSERT_NE(table->Create(CRect(0, 0, 800, 400), &owner, 0), 0);
    for (WORD id : {10058, 10047}) table->AddCatalogueColumns(id);
    CGridStyleInfo info;
    info.flags = GSI_REBUILD_COLUMNS;
    // One row, and that one fixed, leaves just the heading, so DataRows starts at 0.
    info.rowCount = 1;
    info.fixedRowCount = 1;
    table->ApplyStyleInfo(&info);
    formulas.def.name = "MACD";
    formulas.def.type = 1;
    formulas.def.lines = {Line("DIF")};
    table->m_feed.m_pFormulas = &formulas;
    table->m_feed.m_hOwner = owner.GetSafeHwnd();
    table->m_feed.m_link.name = "MACD";
    table->m_feed.m_link.kind = 1;
    // Several tests feed without calling PrepareFormula and still expect the formula's column, so
    // the link starts out marked as changed.
    table->m_feed.m_link.flags = FEED_LINK_CHANGED;
    // Codes run from 600000 to 600005. The last digit equals the index in stocks, which FillLine
    // relies on for its numbers.
    for (int i = 0; i < 6; ++i) stocks[i].m_Key.Set(0x1101, CString("60000") + char('0' + i));
    Pump();
  }
  void TearDown() override {
    // The feed goes first: a running job still uses the table, the formulas and the stocks, and
    // sends messages to the owner.
    table->StopFeed();
    if (::IsWindow(table->m_hWnd)) table->DestroyWindow();
    table.reset();
    if (::IsWindow(owner.m_hWnd)) owner.DestroyWindow();
    Pump();
  }
  void List(CPtrArray& list, int n) {
    // The list holds pointers into the fixture's array, so n may not exceed 6.
    for (int i = 0; i < n; ++i) list.Add(&stocks[i]);
  }
  int DataRows() { return table->GetRowCount() - table->GetFixedRowCount(); }
  CString Cell(int row, WORD id) {
    CGridCell* cell = table->GetCell(row, table->ColumnIndexOfId(id));
    // A missing cell gives a text of its own, so it can't pass for an empty one.
    return cell ? cell->text : CString("<none>");
  }

  COwnerWnd owner;
  std::unique_ptr<CFeedTable> table;
  CFakeFormulas formulas;
  StockRecord stocks[6];
};

TEST_F(RowFeedTest, OutputLinesBecomeUserColumnsButNotAReferenceLine) {
  RowFeedLineDef hidden = Line("VAR");
  hidden.style = 0;
  struct Case {
    std::vector<RowFeedLineDef> lines;
    std::vector<WORD> shown, absent;
  };
  const WORD a = kFirstFeedColumn, b = kFirstFeedColumn + 1;
  // A column id follows the line's place in the formula, not its place among the shown lines: with
  // the hidden line first, DIF still gets the second id.
  const Case cases[] = {{{Line("DIF"), Line("DEA")}, {a, b}, {}},
                        {{Line("DIF"), Line("REFLINE")}, {a}, {b}},
                        {{hidden, Line("DIF")}, {b}, {a}}};
  for (const Case& c : cases) {
    formulas.def.lines = c.lines;
    // Whole and fractional values together show that the text carries no padding zeros.
    formulas.def.params = {12, 26.5, 0.125};
    table->PrepareFormula("MACD", 1);
    for (WORD id : c.shown) EXPECT_GE(table->ColumnIndexOfId(id), 0) << id;
    for (WORD id : c.absent) EXPECT_LT(table->ColumnIndexOfId(id), 0) << id;
    EXPECT_GE(table->ColumnIndexOfId(10047), 0);
    EXPECT_EQ(table->m_feed.m_link.params, "(12,26.5,0.125)");
  }
  // Kinds other than 1, 2, 4 and 8 leave the columns alone.
  table->PrepareFormula("MACD", 3);
  // The last case above left the second column without the first, and that state has to survive
  // the refused kind.
  EXPECT_GE(table->ColumnIndexOfId(kFirstFeedColumn + 1), 0);
  EXPECT_LT(table->ColumnIndexOfId(kFirstFeedColumn), 0);
  // Drawing parameters out of range are held to their bounds; a negative colour, or none, takes
  // the next of the public indicator colours, and lines past them still get a colour.
  CPublicData* data = GetPublicData();
  if (!data->GetEntryAt(0)) data->LoadOptionCatalogue();
  int listed = 0;
  while (data->GetEntryAt(listed)) ++listed;
  ASSERT_GT(listed, 1);
  RowFeedLineDef wild = Line("W");
  wild.drawing = {1e300, -1, 99, std::nan("")};
  RowFeedLineDef plain = Line("P");
  plain.drawing = {0};
  // A line with its own colour uses up no list entry: the first line takes entry 0, DIF keeps red,
  // and the third takes entry 1.
  formulas.def.lines = {wild, Line("DIF"), plain};
  // Together with the first and third lines, this asks for two more colours than the list holds.
  for (int i = 0; i < listed; ++i) formulas.def.lines.push_back(plain);
  table->PrepareFormula("MACD", 1);
  ASSERT_EQ(listed + 3, table->m_feed.m_lines.GetSize());
  auto colour = [&](int i) { return static_cast<FormulaLineData*>(table->m_feed.m_lines[i])->pen.colour; };
  auto* line = static_cast<FormulaLineData*>(table->m_feed.m_lines[0]);
  EXPECT_EQ(data->GetEntryAt(0)->colour, colour(0));
  EXPECT_EQ(COLORREF(RGB(255, 0, 0)), colour(1)) << "a given colour is kept";
  EXPECT_EQ(data->GetEntryAt(1)->colour, colour(2));
  EXPECT_EQ(5, line->pen.penWidth);
  EXPECT_EQ(0, line->lineType);
  EXPECT_GE(table->ColumnIndexOfId(WORD(kFirstFeedColumn + listed + 2)), 0) << "a line past the list has its column";
}

TEST_F(RowFeedTest, EverySecurityAddsARowPerValueWithItsCode) {
  CPtrArray list;
  List(list, 3);
  list.InsertAt(1, static_cast<void*>(nullptr));  // skipped: no step, no progress
  table->FeedSecurities(list, nullptr);
  EXPECT_EQ(DataRows(), 15);
  const int fixed = table->GetFixedRowCount();
  EXPECT_EQ(Cell(fixed + 5, 10058), "600001");
  // Compares the leading digits, leaving the number of decimals open. Row 5 is the first of the
  // second security, so its value is 1 x 100 + 0.
  EXPECT_EQ(Cell(fixed + 5, kFirstFeedColumn).Left(3), "100");
  EXPECT_EQ(Cell(fixed + 14, kFirstFeedColumn).Left(3), "204");
  // One step per security: 18 for the first, 16 in between and 20 for the last.
  EXPECT_EQ(table->steps, (std::vector<UINT>{18, 16, 20}));
  // Indexes are places in the list, so the null entry leaves a gap: steps 0, 2 and 3, then the
  // finish with 3.
  const std::vector<std::pair<int, int>> expected{{0, 0}, {5, 0}, {5, 2}, {5, 3}, {2, 3}};
  EXPECT_EQ(owner.progress, expected);
  EXPECT_TRUE(table->IsWindowVisible());
}

TEST_F(RowFeedTest, TheMarkerColumnGivesWayAndRebuiltColumnsKeepTheRows) {
  table->AddCatalogueColumns(10076);
  formulas.values = 2;
  table->PrepareFormula("MACD", 1);
  EXPECT_LT(table->ColumnIndexOfId(10076), 0);
  ASSERT_GE(table->ColumnIndexOfId(10047), 0);
  // Fixed columns run from the left through the first line's column, hence its zero-based index
  // plus one.
  EXPECT_EQ(table->GetFixedColumnCount(), table->ColumnIndexOfId(kFirstFeedColumn) + 1) << "the first line's column is fixed";
  CPtrArray list;
  List(list, 2);
  table->FeedSecurities(list, nullptr);
  const int fixed = table->GetFixedRowCount();
  ASSERT_EQ(DataRows(), 4);
  EXPECT_EQ(Cell(fixed, 10058), "600000") << "the first row sits right under the heading";
  EXPECT_EQ(Cell(fixed, kFirstFeedColumn).Left(1), "0");
  // Building the columns again lays out the rows the grid holds, code and values kept.
  table->SetLineColumns(&table->m_feed.m_lines);
  ASSERT_EQ(DataRows(), 4);
  EXPECT_EQ(Cell(fixed, 10058), "600000");
  EXPECT_EQ(Cell(fixed + 3, 10058), "600001");
  // With 2 values per security, row 3 is the second value of the second one: 1 x 100 + 1.
  EXPECT_EQ(Cell(fixed + 3, kFirstFeedColumn).Left(3), "101");
}

TEST_F(RowFeedTest, OneSecurityTakesOnlyTheFirstStepAndTheGridShowsAgain) {
  CPtrArray list;
  List(list, 1);
  table->FeedSecurities(list, nullptr);
  // The first step is also the last here, and no 20 follows, so showing the grid again can't
  // depend on that step.
  EXPECT_EQ(table->steps, (std::vector<UINT>{18}));
  EXPECT_EQ(DataRows(), 5);
  // Start, one step and finish.
  EXPECT_EQ(owner.progress.size(), 3u);
  EXPECT_TRUE(table->IsWindowVisible());
}

TEST_F(RowFeedTest, AHostThatCancelsStopsTheFeedAfterTheThirdStep) {
  formulas.values = 1;
  owner.cancelAfter = 3;
  CPtrArray list;
  List(list, 6);
  table->FeedSecurities(list, nullptr);
  EXPECT_EQ(table->steps.size(), 3u);
  // The third step's rows are already in when its message clears the flag, so they stay.
  EXPECT_EQ(DataRows(), 3);
  ASSERT_FALSE(owner.progress.empty());
  // A cancelled feed still reports its finish, with the index of the last step taken.
  EXPECT_EQ(owner.progress.back(), std::make_pair(2, 2));
  EXPECT_TRUE(table->IsWindowVisible());
}

TEST_F(RowFeedTest, NamesFeedTheirTextAndCountStepsPerLine) {
  formulas.def.lines = {Line("A"), Line("B")};
  table->PrepareFormula("MACD", 1);
  CStringArray names;
  names.Add("ONE");
  names.Add("");
  names.Add("TWO");
  PageParams page{};
  page.type = 162;
  page.selector = 30789;
  table->FeedFormulas(names, &page);
  // Two names of 5 values each. The blank name adds no rows, and the second line fills a column
  // rather than more rows, so TWO starts at row 5.
  EXPECT_EQ(DataRows(), 10);
  EXPECT_EQ(Cell(table->GetFixedRowCount() + 5, 10047), "TWO");
  EXPECT_EQ(owner.progress.back(), std::make_pair(2, 2));
}

TEST_F(RowFeedTest, AThreadedFeedReachesTheGridOnlyOnItsOwnThread) {
  CPtrArray list;
  List(list, 4);
  // The job captures the list by reference, so the list must outlive it.
  ASSERT_TRUE(table->m_feed.StartJob([&] { table->FeedSecurities(list, nullptr); }));
  const DWORD deadline = GetTickCount() + 10000;
  // Messages have to be pumped here because the worker hands its grid work to this thread; the
  // deadline keeps a stuck feed from hanging the test run.
  while (!owner.finished && GetTickCount() < deadline) {
    Pump();
    Sleep(1);
  }
  ASSERT_TRUE(owner.finished);
  // Ends the job before the thread sets are read, as the reads below take no lock.
  table->StopFeed();
  EXPECT_EQ(DataRows(), 20);
  EXPECT_EQ(table->gridThreads, std::set<DWORD>{::GetCurrentThreadId()});
  EXPECT_EQ(formulas.fillThreads.count(::GetCurrentThreadId()), 0u);
  EXPECT_EQ(formulas.fillThreads.size(), 1u);
}

TEST_F(RowFeedTest, StoppingAThreadedFeedWhileItHandsOverDoesNotHang) {
  formulas.values = 1;
  CPtrArray list;
  List(list, 6);
  ASSERT_TRUE(table->m_feed.StartJob([&] {
    // Fifty passes over 6 securities make 300 steps, enough for the job to be likely still at work
    // when the stop comes.
    for (int pass = 0; pass < 50; ++pass) table->FeedSecurities(list, nullptr);
  }));
  // No messages are pumped during this wait, so the worker may be blocked on a hand-over to this
  // very thread when StopFeed is called. A stop that simply waited for the worker would then never
  // return.
  Sleep(20);
  EXPECT_TRUE(table->StopFeed());
  EXPECT_FALSE(table->m_feed.IsRunning());
}

}  // namespace
