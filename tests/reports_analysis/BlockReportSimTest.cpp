// The hot-block report against quelbo-sim, as the program runs it: the system blocks come with
// the simulator's block transfer, the report opens from its menu command in the analysis page,
// asks for the members' quotes over the program's quotes connection, runs the block job, saves
// its results and, opened again within the hour, shows them without asking the server.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ReportSimUtil.h"
#include "ReportsFixture.h"
#include "SimQuotesConnection.h"
#include "chartlib/data/RequestBundle.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "formula/batch/CalcWorker.h"
#include "platform/sys/files/PathMap.h"
#include "reports/analysis/BlockReportLists.h"
#include "reports/analysis/GridBlockReport.h"
#include "sim/SimUniverse.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "tools/common/DlgCalcProgress.h"
#include "views/pages/ViewQuote.h"
#include "tests/ModalAnswer.h"

namespace {

constexpr INT32 kBlockSimDate = 20261211;
constexpr WORD kBlockCountColumn = 11373;  // 股票数

// A temporary file name for the simulator's request log.
std::string NewLogPath() {
  char path[] = "/tmp/quelbo-blockreport-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) ::close(fd);
  return path;
}

class BlockReportSim : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    ASSERT_GT(m_connection.Port(), 0);
    ASSERT_TRUE(m_client.LogInAndTakeAnswer("quelbo", "quelbo"));
    for (WORD wMarket : {0x1100, 0x1200}) ListSimMarket(m_universe, wMarket, kBlockSimDate);
    if (!GetMarketInfo(0x1400)) CreateReservedMarkets();
    std::error_code ec;
    std::filesystem::remove_all(QMapPath(GetPathOfType(PATH_BLOCK, 0)), ec);
    std::filesystem::create_directories(QMapPath(GetPathOfType(PATH_BLOCK, 0)), ec);
    RemoveSetting("BlockReport.dat");
    // The page frame's part: every complete answer of the connection, inflated, to the
    // active page frame.
    m_connection.onNotice = [](const CommNotify& n) {
      if (n.kind != COMM_RECEIVED || n.code != COMM_COMPLETE || !n.data) return;
      ByteBuffer record(n.data, n.data + n.total);
      DecompressRecord(record);
      HandSimRecordToFrame(ActiveFrame(), record);
    };
    ASSERT_TRUE(m_connection.Connect());
  }
  void TearDown() override {
    m_connection.onNotice = nullptr;
    BlockStatisticsRunningFlag() = 0;
    ClearBlockLists();
    ClearQuoteMap();
    GetStockRangeList().clear();
    ReportsPage::TearDown();
    RemoveMarketInfo(0x1200);
    AddReportsTestMarkets();
    std::filesystem::remove(m_log);
  }
  // The quote requests that reached the simulator.
  int QuoteRequestsTaken() const {
    std::ifstream log(m_log);
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.rfind("0202 ", 0) == 0;
    return n;
  }
  static CKPChildFrame* ActiveFrame() {
    return DYNAMIC_DOWNCAST(CKPChildFrame, static_cast<CMDIFrameWnd*>(AfxGetMainWnd())->MDIGetActive());
  }
  // Runs the program's messages until `done` holds or `ms` passed (a loaded machine is slow).
  template <class Done>
  static bool RunUntil(Done done, int ms = 60000) {
    return PumpUntil(done, ms);
  }
  // The system blocks of the simulator's block transfer, asked for without a local copy.
  void TakeSystemBlocks() {
    ByteBuffer request(24, 0);
    request[0] = 0x06, request[1] = 0x08;
    request[16] = 1;
    ASSERT_TRUE(m_client.Send(request));
    ByteBuffer answer;
    ASSERT_TRUE(m_client.ReadType(0x0806, answer, 30000));
    // The archive is unpacked here: the program's zip component is an outside module that
    // this test does not load. The simulator stores its files uncompressed.
    ASSERT_GT(answer.size(), 420u);
    const auto files = StoredZipFiles(std::string(answer.begin() + 420, answer.end()));
    for (const auto& [name, bytes] : files)
      std::ofstream(QMapPath(GetPathOfType(PATH_BLOCK, 0) + CString(name)), std::ios::binary) << bytes;
    const size_t nFiles = files.size();
    ASSERT_GT(nFiles, 1u);
    // The program reads its block lists once they are installed.
    ASSERT_TRUE(GetPublicData()->LoadBlocks(TRUE));
  }
  static std::string SavedFile() { return QMapPath(GetPathOfType(PATH_SETTING, 0) + "BlockReport.dat"); }
  // A block's member count as its row shows it; -1 without a value.
  static int MemberCountShown(CGridBlockReport* pGrid, const CString& name) {
    StockRecord* pRow = FindSpecialMarketStock(name, 2);
    const CReportValueMap* pMap = pRow ? pGrid->FindRowValues(pRow) : nullptr;
    const CString text = pMap ? pGrid->GetValueText(pMap, kBlockCountColumn) : CString();
    return text.IsEmpty() ? -1 : std::atoi(text);
  }

  std::string m_log = NewLogPath();
  SimQuotesConnection m_connection{{"--init-date", std::to_string(kBlockSimDate), "--request-log", m_log}};
  // The test's own client fetches the block transfer that the installation starts from.
  SimClient m_client{m_connection.Port()};
  CSimUniverse m_universe{1, kBlockSimDate};
  ModalAnswer m_boxes;  // the boxes shown, each answered OK
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

TEST_F(BlockReportSim, RequestsQuotesRunsTheJobSavesAndReopensWithinTheHourFromTheFile) {
  ASSERT_NO_FATAL_FAILURE(TakeSystemBlocks());
  AddPageTemplate(26024, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewReportAnalysis));
  m_pFrame->SendMessage(WM_COMMAND, CGridBlockReport::BLOCK_REPORT, 0);
  PumpUntilIdle();
  CKPChildFrame* pAnalysis = ActiveFrame();
  ASSERT_TRUE(pAnalysis);
  CViewCutPage* pPage = pAnalysis->GetCurrentCutPage();
  ASSERT_TRUE(pPage && pPage->GetTableWnd());
  auto* pGrid = dynamic_cast<CGridBlockReport*>(pPage->GetTableWnd()->GetTableGrid());
  ASSERT_TRUE(pGrid);

  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(SavedFile()) && !pGrid->IsRunning(); }))
      << "quote requests " << QuoteRequestsTaken() << ", blocks " << GetReportBlockLists().size() << ", loading "
      << BlockStatisticsRunningFlag() << ", running " << pGrid->IsRunning() << ", results " << pGrid->m_rowValues.size()
      << ", messages " << Messages().size() << (Messages().empty() ? "" : Messages().front());
  EXPECT_EQ(1, QuoteRequestsTaken());
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  // Every block of the transfer is a row with its member count.
  const BlockListVector& lists = GetReportBlockLists();
  ASSERT_FALSE(lists.empty());
  std::map<std::string, int> members;
  for (const auto& pList : lists)
    if (pList) members[std::string(pList->name)] = int(pList->stocks.GetSize());
  for (const auto& [name, count] : members) EXPECT_EQ(count, MemberCountShown(pGrid, name.c_str())) << name;
  EXPECT_EQ(members.size() + size_t(pGrid->m_nFixedRows), size_t(pGrid->GetRowStocks().GetSize()));

  // Opened again 59 minutes after the save (or from midnight when that is sooner): the saved
  // results, and no request.
  {
    time_t t = time(nullptr);
    struct tm now, then;
    localtime_r(&t, &now);
    t -= 59 * 60;
    localtime_r(&t, &then);
    if (then.tm_yday != now.tm_yday) then = now, then.tm_hour = then.tm_min = then.tm_sec = 0;
    const INT32 stamp[2] = {(then.tm_year + 1900) * 10000 + (then.tm_mon + 1) * 100 + then.tm_mday,
                            then.tm_hour * 10000 + then.tm_min * 100 + then.tm_sec};
    std::fstream file(SavedFile(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4);  // the date and time after the version
    file.write(reinterpret_cast<const char*>(stamp), sizeof stamp);
    ASSERT_TRUE(file.good());
  }
  auto* pAgain = new CGridBlockReport;
  ASSERT_TRUE(pAgain->Create(CRect(0, 0, 600, 400), m_pView, 3002, 0x50810000));
  pAgain->OnDataBlock(CGridBlockReport::BLOCK_REPORT, -1);
  ASSERT_TRUE(RunUntil([&] { return !BlockStatisticsRunningFlag() && !pAgain->IsRunning(); }, 20000));
  RunUntil([] { return false; }, 500);
  EXPECT_EQ(1, QuoteRequestsTaken());
  for (const auto& [name, count] : members) EXPECT_EQ(count, MemberCountShown(pAgain, name.c_str())) << name;
  pAgain->DestroyWindow();
}

}  // namespace
