/*
 * Runs the other kinds of calculation from end to end on the fixture's five securities: indicator
 * table, direct calculation, technical sort, block report, alerts and system test. Jobs with a
 * worker report to the fake frame, whose hook can read a notice's data and answer it on the
 * frame's own thread. Those tests wait for a telling notice or for the worker's end before they
 * read what was collected. The direct calculation and the system test run within the call and are
 * checked by their result codes and output buffers.
 */
#include "BatchFixture.h"
#include "DatastoreTestUtil.h"
#include "formula/batch/AlertMonitor.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/DirectCalc.h"
#include "formula/batch/DnoExchCalc.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/LocalDataPath.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/ExpValue.h"
#include "platform/win/TimerClock.h"

// The conditions serve as columns, so their op is 255, which never holds as a comparison. Each row
// has one value per condition and the tradable shares after them. The closing row has index 5,
// although only three securities are listed, and takes the place of an end notice.
TEST_F(BatchTest, IndicatorTableSendsARowPerSecurityAndAClosingRow) {
  CSelectResult table;
  AddGroup(table, {Condition("TCLOSE", "X", 255), Condition("TMA", "A", 255)});
  SelectJobRecord job;
  job.flags = JobIndicatorTable;
  job.mainList = &table;
  // The gap in the list shows that a row's index is its position in the list: security 3 arrives
  // as row 2. It has no bars, so its line values are 0, but its shares are still filled in.
  UseStocks({0, 1, 3});
  ASSERT_EQ(1, Start(job));
  ASSERT_TRUE(frame->WaitFor([](const std::vector<Notice>& n) { return !n.empty() && n.back().index == 5; }));
  ASSERT_TRUE(WaitIdle());
  const std::vector<Notice> rows = frame->Notices();
  ASSERT_EQ(4u, rows.size());
  // Last close, the last MA(C,2) and the tradable shares (the finance field in hundreds).
  const std::vector<std::vector<double>> want = {{30, 15.5, 100}, {21, 20.5, 200}, {0, 0, 400}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(CalcNoticeTableRow, rows[i].command);
    EXPECT_EQ(int(i), rows[i].index);
    ASSERT_EQ(3u, rows[i].values.size());
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(want[i][k], rows[i].values[k], 1e-6) << i << " " << k;
  }
  EXPECT_EQ(0, Count(rows, CalcNoticeEnd));
}

TEST_F(BatchTest, DirectCalculationGivesTheLastValueOnTheCallersThread) {
  // The turnover of the built-in catalogue reads the security's tradable shares.
  CExpValue* turnover = nullptr;
  ASSERT_TRUE(GetFormulaCatalogue()->Lookup("HUANSHOULV", FormulaTech, turnover));
  // The calculation looks formulas up in the fixture's map, so the built-in one has to be put
  // there. Copying the expression keeps the catalogue's own value out of that map.
  auto* copy = new CExpression();
  copy->CopyFrom(turnover->GetExpression());
  formulas.SetAt("HUANSHOULV", FormulaTech, new CExpValue(copy));
  const struct {
    const char* formula;
    int stock;
    int result;
    double value;
  } cases[] = {
      {"TCLOSE", 0, 1, 30},   // the same values as the indicator table's rows
      {"TMA", 1, 1, 20.5},
      {"TMA", 3, 0, 0},       // no bars
      {"NOSUCH", 0, 0, 0},    // no formula
      {"HUANSHOULV", 0, 1, 100},  // 100 hands of 100 tradable
      {"HUANSHOULV", 1, 1, 50},   // of 200
  };
  for (const auto& c : cases) {
    SelectParamItem formula = Condition(c.formula, "", 255);
    DirectCalcRequest request;
    request.formula = &formula;
    request.key = market->GetStockAt(c.stock)->m_Key;
    // Starts at a value no case expects, so the 0 of the failing cases proves that the call wrote
    // its result.
    request.value = -1;
    EXPECT_EQ(c.result, RunDirectCalculation(&request)) << c.formula << " " << c.stock;
    EXPECT_NEAR(c.value, request.value, 1e-6) << c.formula << " " << c.stock;
    EXPECT_EQ(c.result == 1, request.barCount > 0) << c.formula << " " << c.stock;
  }
  // A null request gives -1, apart from the 0 of a missing formula or a security without bars.
  EXPECT_EQ(-1, RunDirectCalculation(nullptr));
  EXPECT_TRUE(frame->Notices().empty()) << "nothing goes through the job's frame";
}

// The frame destroys itself while it answers the second item. The job has to notice that, stop
// before the remaining securities and write the reason to the run log.
TEST_F(BatchTest, TechnicalSortStopsWhenItsFrameCloses) {
  std::vector<SelectParamItem*> formulas;
  SelectParamItem close = Condition("TCLOSE", "X", 255);
  formulas.push_back(&close);
  JobOutput output;
  output.formulas = &formulas;
  SelectJobRecord job;
  job.flags = JobTechSort;
  job.output = &output;
  // The sort takes the values of this day and not the newest ones: security 0 gives 12, though its
  // last close is 30.
  job.endDate = 20240110;
  std::vector<double> values;
  frame->hook = [&](WPARAM w, LPARAM l) -> LRESULT {
    if (w == CalcNoticeItem) {
      const auto* p = reinterpret_cast<const TechSortProgress*>(l);
      const FormulaResultSet& set = *p->resultSets->front();
      EXPECT_EQ(1u, set.names.size());
      // A failed EXPECT does not leave the function, so this return keeps the access to the first
      // name from running on an empty list.
      if (set.names.empty()) return 1;
      EXPECT_STREQ("TCLOSE.X", set.names[0].second);
      // A name entry pairs the id under which the set stores the value with the text shown for it.
      const SeriesValue* v = set.GetNumber(set.names[0].first);
      values.push_back(v ? v->value : -1);
      if (values.size() == 2) frame->Destroy();
    }
    return 1;
  };
  ASSERT_EQ(1, Start(job));
  // With the frame gone there is no closing notice to wait for. The job's end is also what makes
  // it right to read the values that the hook wrote on the other thread.
  ASSERT_TRUE(WaitIdle());
  // The closes of the 10th of January.
  EXPECT_EQ((std::vector<double>{12, 9}), values);
  EXPECT_NE(std::string::npos, ReadRunLog().find(Gbk("报表计算问题，窗口已不存在!")));
}

// The second block holds a key that belongs to no security. It is left out before the columns are
// calculated, so the count for that block is 1 and not 2.
TEST_F(BatchTest, BlockReportEvaluatesEachBlockOverItsSecurities) {
  ReportBlock first{"B1", {market->GetStockAt(0)->m_Key, market->GetStockAt(2)->m_Key}};
  StockKey unknown;
  unknown.Set(0x1101, "699999");
  ReportBlock second{"B2", {market->GetStockAt(1)->m_Key, unknown}};
  std::vector<ReportBlock*> blocks = {&first, &second};
  std::vector<CString> descriptions = {"first", "second"};
  // Two columns: the number of securities, and the one with the highest close picked by index.
  FormulaRef count, pick;
  count.id = 7;
  count.name = "COUNT";
  count.entry = [](FormulaRef*, int, const std::vector<StockRecord*>* s, int* code) {
    *code = -10000;
    return double(s->size());
  };
  pick.id = 8;
  pick.name = "PICK";
  pick.entry = [](FormulaRef*, int, const std::vector<StockRecord*>*, int* code) {
    *code = 0;
    return 0.0;
  };
  std::vector<FormulaRef*> refs = {&count, &pick};
  JobOutput output;
  output.references = &refs;
  SelectJobRecord job;
  job.flags = JobBlockReport;
  // The job's flags decide what mainList has to point to: block pointers here, a CSelectResult for
  // the indicator table. Change the two together.
  job.mainList = &blocks;
  job.blockDescriptions = &descriptions;
  job.output = &output;
  std::vector<std::string> seen;
  frame->hook = [&](WPARAM w, LPARAM l) -> LRESULT {
    if (w == CalcNoticeItem) {
      const auto* p = reinterpret_cast<const BlockReportProgress*>(l);
      const FormulaResultSet& set = *p->resultSets->front();
      CString line;
      line.Format("%d %s %g %s", p->index, static_cast<LPCSTR>(*p->description), set.GetNumber(7)->value,
                  static_cast<LPCSTR>(*set.GetText(8)));
      seen.emplace_back(line);
    }
    return 1;
  };
  ASSERT_EQ(1, Start(job));
  ASSERT_TRUE(frame->WaitFor([](const std::vector<Notice>& n) { return Count(n, CalcNoticeEnd) == 1; }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ((std::vector<std::string>{"0 first 2 S0", "1 second 1 S1"}), seen);
  const std::string log = ReadRunLog();
  EXPECT_NE(std::string::npos, log.find(Gbk("不合法数据")));
  EXPECT_NE(std::string::npos, log.find(Gbk("创建计算线程")));
}

// Both groups watch the same securities, of which 0 and 1 close above 10. The first group is
// always answered with 1 and goes on reporting, while the second gets 0 for its first hit and must
// report nothing more.
TEST_F(BatchTest, AlertMonitorReportsHitsAndDisablesAGroupAnsweredWithZero) {
  QScopedFakeClock clock;
  SelectParamItem above = Condition("TCLOSE", "X", 0, "10");
  AlertGroup kept, dropped;
  for (AlertGroup* g : {&kept, &dropped}) {
    g->job.flags = JobSingleCondition;
    g->job.condition = &above;
    g->stocks = {market->GetStockAt(0), market->GetStockAt(2), market->GetStockAt(1)};
    g->interval = 5;
  }
  std::vector<AlertGroup*> list = {&kept, &dropped};
  SetAlertList(&list);
  SetAlertTarget(frame->Handle());
  frame->hook = [](WPARAM w, LPARAM l) -> LRESULT {
    // The closing notice has the same command but no hit record, so the pointer is tested before
    // the group is read.
    return w == CalcNoticeAlertHit && l && reinterpret_cast<const AlertHit*>(l)->group == 1 ? 0 : 1;
  };
  ASSERT_EQ(0, StartAlertWorker());
  // A second start while the worker runs is refused with 1.
  EXPECT_EQ(1, StartAlertWorker());
  // Three rounds of the first group: two hits each (securities 0 and 1).
  ASSERT_TRUE(frame->WaitFor([](const std::vector<Notice>& n) {
    int kept = 0;
    // For an alert notice the selected field holds the group's position in the list, so 0 means
    // the first group.
    for (const Notice& x : n) kept += x.hit && x.selected == 0;
    return kept >= 6;
  }));
  StopAlertWorker();
  ASSERT_TRUE(WaitIdle(GetAlertState()));
  const std::vector<Notice> notices = frame->Notices();
  int droppedHits = 0, ends = 0;
  for (const Notice& n : notices) {
    droppedHits += n.hit && n.selected == 1;
    ends += n.command == CalcNoticeAlertHit && !n.hit;
  }
  // One hit and not two: the group is switched off at once, before its other matching security is
  // reported in the same round.
  EXPECT_EQ(1, droppedHits);
  // Stopping the worker sends a single notice without a hit, and it has to be the last one.
  EXPECT_EQ(1, ends);
  EXPECT_FALSE(notices.back().hit);
  EXPECT_FALSE(dropped.enabled);
  // The list and its groups are locals of the test, so the monitor must let go of them before they
  // disappear, and only once its worker has ended.
  SetAlertList(nullptr);
}

// A selection over every bar leaves the alerts as they were: they test the newest bar only
// (security 4 was above 10 long ago and is at 1 now; security 1 is at 21).
TEST_F(BatchTest, AlertsAfterAnEveryBarSelectionTestTheNewestBarOnly) {
  QScopedFakeClock clock;
  SelectParamItem above = Condition("TCLOSE", "X", 0, "10");
  // Both this job and the alert groups use the same condition object, so a setting that the
  // every-bar run left behind could show in the alerts.
  SelectJobRecord selection = SingleJob(&above, JobRegisterStocks | JobEveryBar);
  UseStocks({4});
  ASSERT_EQ(1, Start(selection));
  ASSERT_TRUE(frame->WaitFor([](const std::vector<Notice>& n) { return Count(n, CalcNoticeEnd) == 1; }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(frame->Notices().front().hit);  // the selection did look at the old bars

  AlertGroup rising, fallen;
  for (AlertGroup* g : {&rising, &fallen}) {
    g->job.flags = JobSingleCondition;
    g->job.condition = &above;
    g->interval = 5;
  }
  rising.stocks = {market->GetStockAt(1)};
  fallen.stocks = {market->GetStockAt(4)};
  std::vector<AlertGroup*> list = {&rising, &fallen};
  SetAlertList(&list);
  SetAlertTarget(frame->Handle());
  ASSERT_EQ(0, StartAlertWorker());
  // Two rounds: the first one has been through both groups.
  ASSERT_TRUE(frame->WaitFor([](const std::vector<Notice>& n) {
    // The first group has one matching security and so gives one hit a round. Its second hit
    // therefore comes after the second group was tested in round one.
    int hits = 0;
    for (const Notice& x : n) hits += x.command == CalcNoticeAlertHit && x.hit && x.selected == 0;
    return hits >= 2;
  }));
  StopAlertWorker();
  ASSERT_TRUE(WaitIdle(GetAlertState()));
  // An absent alert only counts as proof because the wait above made sure that the second group
  // had its turn.
  for (const Notice& n : frame->Notices())
    EXPECT_FALSE(n.command == CalcNoticeAlertHit && n.hit && n.selected == 1) << "an alert on a past bar";
  SetAlertList(nullptr);
}

// The calls share one parameter block and change it step by step, so each result code also shows
// which check comes first. Dates from the 5th to the 10th give six bars, copied from the start of
// each buffer.
TEST_F(BatchTest, SystemTestCopiesTheLinesOfTheRange) {
  CExpValue* value = nullptr;
  ASSERT_TRUE(formulas.Lookup("TMA", FormulaTech, value));
  SeriesValue entry[8], exit[8], tiny[2];
  SystemTestOutput output;
  // A slot holds the buffer, its capacity and the count that the call fills in.
  output.slots[0] = {entry, 8, 0};
  output.slots[1] = {exit, 8, 0};
  SystemTestParams params;
  params.stock = &market->GetStockAt(1)->m_Key;
  params.formula = value->GetExpression();
  params.entryLine = "A";
  params.exitLine = "B";
  params.startDate = 20240105;
  params.endDate = 20240110;
  params.output = &output;
  ASSERT_EQ(0, DnoExchCalc(&params));
  ASSERT_EQ(6, output.slots[0].count);
  EXPECT_EQ(20240105u, params.firstRecord->m_dwTime);
  EXPECT_DOUBLE_EQ(3.5, entry[0].value);  // MA(C,2) on the 5th: (3 + 4) / 2
  EXPECT_DOUBLE_EQ(7.5, exit[5].value);   // MA(C,4) on the 10th: (6 + 7 + 8 + 9) / 4
  output.slots[1] = {tiny, 2, 0};
  // Six bars do not fit into two values, which gives 1.
  EXPECT_EQ(1, DnoExchCalc(&params));
  params.entryLine = "NOSUCH";
  EXPECT_EQ(103, DnoExchCalc(&params));
  params.period = 64;
  // The unknown line name is still set, yet the answer is 101: the period is checked before the
  // lines are looked up.
  EXPECT_EQ(101, DnoExchCalc(&params));
  params.period = 6;
  params.stock = &market->GetStockAt(3)->m_Key;
  // Security 3 has no bars. That is reported ahead of the line name, which is still unknown.
  EXPECT_EQ(100, DnoExchCalc(&params));
  EXPECT_EQ(101, DnoExchCalc(nullptr));
}

// A test to a day without a bar ends at the last bar before it, not at the next one.
TEST_F(BatchTest, SystemTestEndsAtTheLastBarOfItsDates) {
  const StockKey& key = market->GetStockAt(3)->m_Key;
  // The file leaves a gap from the 4th to the 7th. A test ending on the 5th has to stop at the bar
  // of the 3rd, with two bars and a last close of 2, while one ending on the 8th includes that
  // day's bar.
  WriteDayFile(key, {1, 2, 3, 4}, {20240102, 20240103, 20240108, 20240109});
  CExpValue* value = nullptr;
  ASSERT_TRUE(formulas.Lookup("TCLOSE", FormulaTech, value));
  SeriesValue entry[8];
  SystemTestOutput output;
  output.slots[0] = {entry, 8, 0};
  SystemTestParams params;
  params.stock = &key;
  params.formula = value->GetExpression();
  // Only an entry line is asked for, so the second slot can stay without a buffer.
  params.entryLine = "X";
  params.output = &output;
  const struct {
    int start, end, count;
    double last;
  } cases[] = {{20240102, 20240105, 2, 2}, {20240102, 20240108, 3, 3}, {20240103, 20241231, 3, 4}};
  for (const auto& c : cases) {
    params.startDate = c.start;
    params.endDate = c.end;
    ASSERT_EQ(0, DnoExchCalc(&params)) << c.end;
    ASSERT_EQ(c.count, output.slots[0].count) << c.end;
    EXPECT_DOUBLE_EQ(c.last, entry[c.count - 1].value) << c.end;
  }
  params.endDate = 20240101;
  EXPECT_EQ(100, DnoExchCalc(&params)) << "dates before the first bar";
  CString path;
  // Takes the file away again, since other tests count on this security having no bars.
  GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
  DeleteFile(path);
}

TEST_F(BatchTest, SystemTestRequestFindsTheFormulaByNameAndType) {
  SeriesValue entry[32], exit[32];
  SystemTestOutput output;
  output.slots[0] = {entry, 32, 0};
  output.slots[1] = {exit, 32, 0};
  SystemTestRequest request;
  request.formulaName = "TMA";
  request.formulaType = FormulaTech;
  request.params.stock = &market->GetStockAt(1)->m_Key;
  request.params.entryLine = "A";
  request.params.exitLine = "B";
  request.params.startDate = 20240105;
  request.params.endDate = 20240110;
  request.params.output = &output;
  // The request names its formula and leaves params.formula unset. The call finds it in the map by
  // name and type, and runs a copy that lives only as long as the call.
  ASSERT_EQ(0, RunSystemTestRequest(&request, &formulas));
  EXPECT_EQ(6, output.slots[0].count);
  EXPECT_EQ(nullptr, request.params.formula) << "the copy it ran is gone with the call";
  request.formulaType = FormulaSystem;
  EXPECT_EQ(102, RunSystemTestRequest(&request, &formulas)) << "a name of another kind";
  request.formulaName = "NOSUCH";
  EXPECT_EQ(102, RunSystemTestRequest(&request, &formulas));
  // Without a map no formula can be found, so this is 102 like an unknown name. A missing request
  // is a parameter error and gives 101.
  EXPECT_EQ(102, RunSystemTestRequest(&request, nullptr));
  EXPECT_EQ(101, RunSystemTestRequest(nullptr, &formulas));
}
