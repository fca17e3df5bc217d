// The interval days dialog, the strength report's columns, job and sort, and the interval
// report's dates, ranking layout and sort.
#include <string>
#include <vector>

#include "ReportsFixture.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Folders.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/KLineRequest.h"
#include "formula/batch/CalcWorker.h"
#include "formula/values/ColorItem.h"
#include "grid/ColumnCatalogue.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "reports/quote/GridIntensityReport.h"
#include "reports/quote/GridPhaseReport.h"
#include "reports/tables/TableParamSetting.h"
#include "tests/ScriptedOwner.h"
#include "tests/ModalAnswer.h"

void AddLibraryCatalogue(CExpressionMap& catalogue);

namespace {

void SetField(HWND dialog, int nId, const char* text) { ::SetWindowText(::GetDlgItem(dialog, nId), text); }
// SendMessage returns only after the dialog has handled the click, so a script's next line sees
// the result.
void Press(HWND dialog, int nId) {
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, nId)));
}
// Copies the array into a vector, which the test macros can compare as a whole.
std::vector<DWORD> Values(const CDWordArray& a) { return std::vector<DWORD>(a.GetData(), a.GetData() + a.GetSize()); }

// Gives each test a formula catalogue of its own and grids whose columns are defined but whose
// results the test enters itself. Announce gives those columns ids, so it has to come before any
// FindColumnId or SetValue on a result column. No calculation thread is needed: the job is looked
// at, not run.
class IntervalReports : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    // The catalogue is filled before it becomes the current one, so nothing can look up a formula
    // in an empty catalogue.
    AddLibraryCatalogue(m_catalogue);
    SetFormulaCatalogue(&m_catalogue);
  }
  void TearDown() override {
    // The catalogue is a member and is destroyed after TearDown, so the global pointer to it has
    // to be cleared first.
    SetFormulaCatalogue(nullptr);
    GetStockRangeList().clear();
    ReportsPage::TearDown();
  }
  template <class T>
  T* NewGrid() {
    auto* pGrid = new T;
    EXPECT_TRUE(pGrid->Create(CRect(0, 0, 600, 400), m_pView, 3001, 0x50810000));
    // The qualified name calls the base class's ResetGrid directly and passes by any override in
    // T.
    pGrid->CGridReportAnalysisBase::ResetGrid();
    return pGrid;
  }
  // Position 0 of this market is the composite index, so the tests take their securities from 1
  // on.
  static StockRecord* Stock(int nIndex) { return GetMarketInfo(0x1100)->GetStockAt(nIndex); }
  static std::vector<std::string> Titles(const std::vector<ReportColumnSpec*>& specs) {
    std::vector<std::string> out;
    for (const ReportColumnSpec* p : specs) out.emplace_back(p->title);
    return out;
  }
  // Announces the specs' titles as result columns from 11400 on, as the calculation does.
  static void Announce(CGridReportAnalysisBase* pGrid) {
    std::vector<ReportColumnSpec> specs;
    // Ids follow the order of the columns: the first title gets 11400, the second 11401 and so on.
    int nId = 11400;
    for (ReportColumnSpec* p : pGrid->m_columnSpecs) {
      // Works on a copy, so the grid's own specs keep their ids.
      ReportColumnSpec spec = *p;
      spec.id = nId++;
      specs.push_back(spec);
    }
    pGrid->ApplyColumnTitles(&specs);
  }
  ModalAnswer m_boxes;  // the boxes shown, each answered OK
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
  CExpressionMap m_catalogue;
};

TEST_F(IntervalReports, TheDialogRefusesValuesOutOfRangeAndEndsUnchangedAsCancel) {
  CDWordArray list;
  for (DWORD n : {3u, 5u, 10u, 20u, 60u}) list.Add(n);
  {
    // Each function is one step of the script. A refused OK leaves the dialog open, so the next
    // step goes on with the fields as the last one left them.
    ScriptedOwner owner({[](HWND d) {
                           SetField(d, 10038, "0");
                           Press(d, IDOK);
                         },
                         [](HWND d) {
                           SetField(d, 10038, "");
                           Press(d, IDOK);
                         },
                         [](HWND d) {
                           // Interval 1 is now good, so the refusal that follows can only come
                           // from interval 4, one above its limit of 180.
                           SetField(d, 10038, "4");
                           SetField(d, 10040, "181");
                           Press(d, IDOK);
                         },
                         [](HWND d) {
                           SetField(d, 10040, "180");
                           Press(d, IDOK);
                         }});
    CTableParamSetting dialog(CWnd::FromHandle(owner.hwnd()), &list);
    EXPECT_EQ(IDOK, dialog.DoModal());
  }
  ASSERT_EQ(3u, Messages().size());
  EXPECT_EQ(G("区间1设置错误，只能设置1~20之间的值!"), Messages()[0]) << "0 is refused";
  EXPECT_EQ(Messages()[0], Messages()[1]) << "an empty field is refused";
  EXPECT_EQ(G("区间4设置错误，只能设置1~180之间的值!"), Messages()[2]) << "the spin goes to 240, OK takes 180";
  // Only the two edited positions differ. The refused values 0 and 181 never reached the list.
  EXPECT_EQ((std::vector<DWORD>{4, 5, 10, 180, 60}), Values(list));

  // Unchanged, or set to the defaults it already holds: cancel, so nothing is recalculated.
  CDWordArray defaults;
  for (DWORD n : {3u, 5u, 10u, 20u, 60u}) defaults.Add(n);
  // Step 0 presses OK alone, and step 1 presses the defaults button first. The list already holds
  // those numbers, so neither is a change.
  for (int nStep = 0; nStep < 2; ++nStep) {
    ScriptedOwner owner({[nStep](HWND d) {
      if (nStep == 1) Press(d, CTableParamSetting::IDC_DEFAULTS);
      Press(d, IDOK);
    }});
    CTableParamSetting dialog(CWnd::FromHandle(owner.hwnd()), &defaults);
    EXPECT_EQ(IDCANCEL, dialog.DoModal()) << nStep;
  }
  // 缺省 brings back the defaults over changed fields.
  {
    ScriptedOwner owner({[](HWND d) {
      Press(d, CTableParamSetting::IDC_DEFAULTS);
      Press(d, IDOK);
    }});
    CTableParamSetting dialog(CWnd::FromHandle(owner.hwnd()), &list);
    // The list still holds 4 and 180 from the first dialog, so going back to the defaults is a
    // real change and ends with IDOK.
    EXPECT_EQ(IDOK, dialog.DoModal());
  }
  EXPECT_EQ((std::vector<DWORD>{3, 5, 10, 20, 60}), Values(list));
}

TEST_F(IntervalReports, StrengthColumnsFollowTheIntervalsAndAZeroTakesItsPositionsDefault) {
  auto* pGrid = NewGrid<CGridIntensityReport>();
  // Five strengths, then change and turnover of the day, then the same pair for each interval: 5 +
  // 2 + 5 * 2 = 17 columns.
  const std::vector<std::string> expected = {
      G("3日强度(%)"),  G("5日强度(%)"),  G("10日强度(%)"), G("20日强度(%)"), G("60日强度(%)"),  G("当日涨跌(%)"),
      G("当日换手(%)"), G("3日涨跌(%)"),  G("3日换手(%)"),  G("5日涨跌(%)"),  G("5日换手(%)"),   G("10日涨跌(%)"),
      G("10日换手(%)"), G("20日涨跌(%)"), G("20日换手(%)"), G("60日涨跌(%)"), G("60日换手(%)")};
  EXPECT_EQ(expected, Titles(pGrid->m_columnSpecs));
  EXPECT_EQ(std::string("QIANGDU"), std::string(pGrid->m_columnSpecs[0]->formulaName));
  // The parameter is the number of days: 60 for the fifth strength and 1 for the column of the day
  // itself.
  EXPECT_EQ(60.0, pGrid->m_columnSpecs[4]->parameter);
  EXPECT_EQ(1.0, pGrid->m_columnSpecs[5]->parameter);
  // Each zero takes the default of its own place, so position 0 becomes 3 and position 2 becomes
  // 10. One common default would give two columns the same title.
  pGrid->m_intervals[0] = 0;
  pGrid->m_intervals[2] = 0;
  pGrid->DefineColumns();
  EXPECT_EQ(G("3日强度(%)"), std::string(pGrid->m_columnSpecs[0]->title));
  EXPECT_EQ(G("10日强度(%)"), std::string(pGrid->m_columnSpecs[2]->title));

  // The job: a technical sort over the range with one reference per defined formula.
  const LRESULT job = pGrid->OnDataBlock(29897, 0);
  ASSERT_EQ(reinterpret_cast<LRESULT>(&pGrid->Job()), job);
  EXPECT_TRUE(pGrid->IsRunning());
  // The read flag is masked out, so the comparison holds whether or not it is set.
  EXPECT_EQ(JobTechSort, pGrid->Job().flags & ~JobReadFlag);
  const auto* pOutput = static_cast<const JobOutput*>(pGrid->Job().output);
  ASSERT_TRUE(pOutput && pOutput->references && pOutput->formulas);
  EXPECT_EQ(1u, pOutput->formulas->size()) << "the item that reads the day bars";
  EXPECT_EQ(17u, pOutput->references->size()) << "every column has its formula, the turnover too";
  EXPECT_EQ(expected[0], std::string(pOutput->references->front()->name));

  // While running the interval command warns and changes nothing.
  EXPECT_EQ(-1, pGrid->OnAnalysisCommand(0, 29921));
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ(G("对不起，只有在停止当前运行的计算才可更改设置！"), Messages()[0]);
  // The job was set up but never carried out, so nothing else would end the running state.
  pGrid->ClearRunning();
  pGrid->DestroyWindow();
}

TEST_F(IntervalReports, StrengthRowsSortByResultTextsWithMissingAsZero) {
  auto* pGrid = NewGrid<CGridIntensityReport>();
  Announce(pGrid);
  const int nId = pGrid->FindColumnId(G("5日强度(%)").c_str());
  ASSERT_GE(nId, 0);
  SetValue(pGrid->GetOrCreateRowValues(Stock(1)), nId, "+5.00", "", 0);
  // The row gets a map but no entry for the column, which differs from an entry with the text "0".
  pGrid->GetOrCreateRowValues(Stock(2));  // no value
  SetValue(pGrid->GetOrCreateRowValues(Stock(3)), nId, "-2.00", "", 0);
  pGrid->SetSortAscending(TRUE);
  pGrid->SortByColumn(nId);
  const CPtrArray& rows = pGrid->GetRowStocks();
  // One heading row and three securities. Ascending order is -2.00, the missing value as 0, then
  // +5.00.
  ASSERT_EQ(4, rows.GetSize());
  EXPECT_EQ(Stock(3), rows[1]);
  EXPECT_EQ(Stock(2), rows[2]) << "missing sorts as 0";
  EXPECT_EQ(Stock(1), rows[3]);
  EXPECT_FALSE(pGrid->CanSortColumn(0, 0)) << "the first column does not sort";
  EXPECT_TRUE(pGrid->CanSortColumn(0, 1));
  pGrid->DestroyWindow();
}

// A result column named after a report column is drawn in the colour listed under that
// column's digits value, not in the colour of its own result id.
TEST_F(IntervalReports, AResultColumnTakesTheColourOfItsTitlesDigits) {
  CPublicData* pData = GetPublicData();
  ASSERT_NE(nullptr, pData);
  CColumnDef* pOpen = LookupColumnDef(10048);  // 开盘价, the first title of the phase report
  ASSERT_NE(nullptr, pOpen);
  // A listed colour under an id no result column has.
  auto* pEntry = new ColorItem(short(pData->GetColorList()->GetSize()), 0x123456, "digits", 0, 1);
  pData->GetColorList()->Add(pEntry);
  // Makes sure that the lookup by id finds this very entry. Another one under the same id would
  // make the pointer comparison below meaningless.
  ASSERT_EQ(pEntry, pData->FindFieldEntry(pEntry->id));
  // The column definition is shared by all reports, so its old value is kept and put back at the
  // end.
  const int nOldDigits = pOpen->digits;
  pOpen->digits = pEntry->id;
  auto* pGrid = NewGrid<CGridPhaseReport>();
  Announce(pGrid);
  ASSERT_EQ(std::string(G("开盘价")), std::string(pGrid->m_columnSpecs[0]->title));
  CGridColumn* pColumn = pGrid->FindColumnById(11400, nullptr);
  ASSERT_NE(nullptr, pColumn);
  // The addresses are compared, not the colour values: the column points into the list entry, and
  // so the entry has to outlive the grid.
  EXPECT_EQ(&pEntry->colour, pColumn->textColour);
  // A title whose report column has no digits value keeps the colour it had.
  CGridColumn* pDates = pGrid->FindColumnById(pGrid->FindColumnId(G("开始日期").c_str()), nullptr);
  ASSERT_NE(nullptr, pDates);
  EXPECT_NE(&pEntry->colour, pDates->textColour);
  pOpen->digits = nOldDigits;
  pGrid->DestroyWindow();
  // The grid goes first, then the list gives up the entry, and only then is it deleted. Any other
  // order would leave a pointer to freed memory.
  pData->GetColorList()->RemoveAt(pData->GetColorList()->GetSize() - 1);
  delete pEntry;
}

TEST_F(IntervalReports, AnIntervalCovers30DaysBackAcrossAMonthEnd) {
  // 30 days are counted on the calendar. From 1 March 2024, one day back is 29 February and 29
  // more reach 31 January, while in 2023 February has only 28 days. The third case crosses the
  // year.
  EXPECT_EQ(20240131, CGridPhaseReport::StartOfInterval(20240301));
  EXPECT_EQ(20230208, CGridPhaseReport::StartOfInterval(20230310));
  EXPECT_EQ(20231202, CGridPhaseReport::StartOfInterval(20240101));
  auto* pGrid = NewGrid<CGridPhaseReport>();
  // A new grid already has an interval, and its start follows from its end by the same rule.
  EXPECT_EQ(CGridPhaseReport::StartOfInterval(pGrid->Job().endDate), pGrid->Job().startDate);
  pGrid->DestroyWindow();
}

TEST_F(IntervalReports, ARankingPutsItsColumnFirstAndSortsByIt) {
  auto* pGrid = NewGrid<CGridPhaseReport>();
  Announce(pGrid);
  const int nChange = pGrid->FindColumnId(G("涨跌(%)").c_str());
  const int nStart = pGrid->FindColumnId(G("开始日期").c_str());
  ASSERT_GE(nChange, 0);
  // As plain texts "+12.00" would come before "+4.00". Descending by number gives 12, 4, -3, that
  // is securities 2, 3 and 1.
  const char* changes[] = {"-3.00", "+12.00", "+4.00"};
  const char* starts[] = {"20240105", "20240103", "20240104"};
  for (int i = 0; i < 3; ++i) {
    CReportValueMap* pMap = pGrid->GetOrCreateRowValues(Stock(1 + i));
    SetValue(pMap, nChange, changes[i], "", 0);
    SetValue(pMap, nStart, starts[i], "", 0);
  }
  pGrid->SetSortAscending(FALSE);
  pGrid->OnDataBlock(29913, -2);
  // The ranked column is moved to the first place after the leading ones, so its position is their
  // count.
  const int nFirst = pGrid->LeadingColumnCount();
  EXPECT_EQ(4, nFirst);
  ASSERT_TRUE(pGrid->GetColumnDefAt(nFirst));
  EXPECT_EQ(nChange, pGrid->GetColumnDefAt(nFirst)->id) << "涨跌(%) right after the fixed columns";
  EXPECT_EQ(nFirst, pGrid->GetSortColumn());
  // This is a reference to the grid's own array, so the checks after each later sort see the new
  // order without fetching it again.
  const CPtrArray& rows = pGrid->GetRowStocks();
  EXPECT_EQ(Stock(2), rows[1]);
  EXPECT_EQ(Stock(3), rows[2]);
  EXPECT_EQ(Stock(1), rows[3]) << "numbers keep their sign";
  // Dates compare as texts; 序 does not reorder.
  pGrid->SetSortAscending(TRUE);
  // In yyyymmdd form the order of the texts is the order of the days: 20240103, 20240104, 20240105
  // for securities 2, 3 and 1.
  pGrid->SortByColumn(nStart);
  EXPECT_EQ(Stock(2), rows[1]);
  EXPECT_EQ(Stock(1), rows[3]);
  pGrid->SortByColumn(10073);
  EXPECT_EQ(Stock(2), rows[1]);
  // 29916 ranks by 震荡幅度(%).
  pGrid->OnDataBlock(29916, -2);
  EXPECT_EQ(pGrid->FindColumnId(G("震荡幅度(%)").c_str()), pGrid->GetColumnDefAt(nFirst)->id);
  pGrid->DestroyWindow();
}

// A security's market share is its part of its whole exchange's turnover over the interval:
// that of the exchange's composite index (上证指数) on the interval's days, whatever else the
// report holds; an exchange whose index has no local K-lines gives no shares.
TEST_F(IntervalReports, AMarketShareIsThePartOfItsWholeExchangesTurnover) {
  auto* pGrid = NewGrid<CGridPhaseReport>();
  Announce(pGrid);
  const int nAmount = pGrid->FindColumnId(G("成交额").c_str());
  const int nShare = pGrid->FindColumnId(G("市场比例(%)").c_str());
  ASSERT_GE(nAmount, 0);
  ASSERT_GE(nShare, 0);
  const StockRecord* pIndex = GetMarketInfo(0x1100)->GetStockAt(0);
  ASSERT_EQ(std::string("1A0001"), std::string(pIndex->GetCode()));
  // The index's day file: 4 亿 on the interval's three days, more before and after it.
  const std::vector<std::pair<DWORD, INT32>> days = {
      {20240102, 900000000}, {20240103, 100000000}, {20240104, 150000000}, {20240105, 150000000}, {20240108, 700000000}};
  std::vector<KLineRecord> records;
  for (const auto& [date, amount] : days) records.push_back(KLineRecord{date, 10, 11, 9, 10, amount, 1000, 0, 0, 0, 0});
  CString path;
  const WORD period = 1;
  GetDataFilePath(path, &pIndex->m_Key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), &period);
  // The folder part is kept up to and including the last backslash. It has to exist before the
  // file is opened, since creating a file does not create its folders.
  CreatePathFolders(path.Left(path.ReverseFind('\\') + 1), TRUE);
  {
    // The inner scope closes the file, so its contents are complete before the report reads them.
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    file.Write(records.data(), UINT(records.size() * sizeof(KLineRecord)));
  }
  pGrid->m_job.startDate = 20240103;
  pGrid->m_job.endDate = 20240105;
  // A security of another exchange, for whose index this test writes no day file.
  StockRecord shenzhen;
  shenzhen.m_Key.Set(0x1201, "000001");
  struct Case {
    StockRecord* stock;
    const char* number;
    std::string unit;
    const char* share;  // null: no value
  };
  // 1.00 of 4 is 25 percent and 2.00 of 4 is 50 percent. The two do not make up 100, so dividing
  // by the sum of the rows would give other numbers. The third has no turnover of its own, and the
  // last has one but no index to divide by.
  const Case cases[] = {{Stock(1), "1.00", G("亿"), "25.00"},
                        {Stock(2), "2.00", G("亿"), "50.00"},
                        {Stock(3), nullptr, "", nullptr},
                        {&shenzhen, "2.00", G("万"), nullptr}};
  for (const Case& c : cases) {
    CReportValueMap* pMap = pGrid->GetOrCreateRowValues(c.stock);
    if (c.number) SetValue(pMap, nAmount, c.number, c.unit.c_str(), 0);
  }
  // The shares are worked out when the calculation reports its end, so the amounts have to be
  // entered before this call.
  pGrid->OnDataBlock(ANALYSIS_FINISHED, 0);
  for (const Case& c : cases) {
    const CString text = pGrid->GetValueText(pGrid->FindRowValues(c.stock), nShare);
    EXPECT_EQ(std::string(c.share ? c.share : ""), std::string(text)) << c.stock->GetCode();
  }
  ::DeleteFile(path);
  pGrid->DestroyWindow();
}

}  // namespace
