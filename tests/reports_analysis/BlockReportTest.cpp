// The hot-block report with block-file fixtures: the loading thread and its hand-over, the
// choice between stored results and a quote request, the request and answer bytes, the
// results' file, and the category fallback.
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>

#include "ReportsFixture.h"
#include "SimQuotesConnection.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "formula/batch/CalcWorker.h"
#include "platform/sys/files/PathMap.h"
#include "core/securities/StockManager.h"
#include "core/tables/FinanceData.h"
#include "reports/analysis/GridBlockReport.h"
#include "reports/quote/ReportFormulaColumns.h"
#include "tools/common/DlgCalcProgress.h"
#include "tests/ModalAnswer.h"

namespace {

namespace fs = std::filesystem;

// The trailing slash is added only when it is missing, so callers can append a file name directly.
// An empty path becomes "/".
std::string BlockFolder() {
  std::string folder = QMapPath(GetPathOfType(PATH_BLOCK, 0));
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
std::string SettingFile(const char* name) { return QMapPath(GetPathOfType(PATH_SETTING, 0) + name); }
// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before the caller goes on. An existing file is cut to the new contents.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
// Reads the whole file without translating line ends. A file that cannot be opened gives an empty
// string, so a comparison with expected bytes then fails.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Builds the bytes of a block file: the 4-byte number 888, then one raw StockKey per code, with no
// count and no terminator. No codes gives the four leading bytes alone.
std::string BlockFile(std::initializer_list<const char*> codes) {
  const INT32 magic = 888;
  std::string bytes(reinterpret_cast<const char*>(&magic), 4);
  for (const char* code : codes) {
    // The key is zeroed first, so bytes that Set leaves untouched go into the file as zeros and
    // not as stack contents.
    StockKey key{};
    key.Set(0x1101, code);
    bytes.append(reinterpret_cast<const char*>(&key), sizeof key);
  }
  return bytes;
}

// The local date (yyyymmdd) and time (hhmmss) `secondsAgo` before now.
std::pair<int, int> LocalStamp(time_t secondsAgo = 0) {
  // The seconds come off before the split into date and time, so a stamp that crosses midnight
  // changes its date too: 00:30:00 less 3600 seconds is 23:30:00 of the day before.
  const time_t t = time(nullptr) - secondsAgo;
  struct tm r;
  localtime_r(&t, &r);
  // tm_year counts from 1900 and tm_mon from 0. 5 January 2024, 10:20:00 becomes 20240105 and
  // 102000.
  return {(r.tm_year + 1900) * 10000 + (r.tm_mon + 1) * 100 + r.tm_mday, r.tm_hour * 10000 + r.tm_min * 100 + r.tm_sec};
}

// Sets up block files, a category file and no stored results before each test, then lets the tests
// drive a real grid window. Block lists, the quote map, the stock range and the running flag are
// shared by the whole process, so TearDown resets them. A test usually calls NewGrid, then Load,
// then puts the grid into the state it needs, and ends with DestroyWindow.
class BlockReport : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    std::error_code ec;
    // The error code overload keeps a folder that does not exist yet from throwing.
    fs::remove_all(BlockFolder(), ec);
    fs::create_directories(BlockFolder());
    // 600001 is in both blocks, which lets the request test see whether a shared member is listed
    // twice.
    WriteBytes(BlockFolder() + "bank.blk", BlockFile({"600000", "600001"}));
    WriteBytes(BlockFolder() + "tech.blk", BlockFile({"601000", "600001"}));
    // Two bytes are fewer than the 4-byte number a block file starts with, so this block is known
    // by name but cannot be read.
    WriteBytes(BlockFolder() + "bad.blk", "xx");
    // The second category also names a block "none", for which no .blk file is written.
    WriteBytes(BlockFolder() + "UsrDefblock.def", G("[金融]\r\nbank=\r\n[科技]\r\ntech=\r\nnone=\r\n"));
    if (!GetMarketInfo(0x1400)) CreateReservedMarkets();
    // The definitions are read after the files are written. Loading earlier would miss this test's
    // blocks.
    ASSERT_TRUE(GetPublicData()->LoadBlocks(TRUE));
    // A results file left by an earlier test could be taken as fresh and change which path the
    // grid chooses.
    RemoveSetting("BlockReport.dat");
  }
  void TearDown() override {
    m_connection.reset();
    // Reset here as well, because a test that stops at a failed assertion may leave the flag set,
    // and the next test's waiting loop depends on it.
    BlockStatisticsRunningFlag() = 0;
    ClearBlockLists();
    ClearQuoteMap();
    GetStockRangeList().clear();
    ReportsPage::TearDown();
  }
  CGridBlockReport* NewGrid() {
    auto* pGrid = new CGridBlockReport;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(pGrid->Create(CRect(0, 0, 600, 400), m_pView, 3001, 0x50810000));
    return pGrid;
  }
  // Starts the report and takes the thread's messages until it has ended.
  static void Load(CGridBlockReport* pGrid) {
    pGrid->OnDataBlock(CGridBlockReport::BLOCK_REPORT, -1);
    // The thread reports through window messages, so waiting without pumping would never see it
    // end. The 500 rounds bound the wait: a thread that hangs makes the test fail later instead of
    // blocking the run.
    for (int i = 0; i < 500 && BlockStatisticsRunningFlag(); ++i) {
      PumpUntilIdle(20);
      Sleep(2);
    }
    PumpUntilIdle();
  }
  static std::vector<std::string> RowNames(CGridBlockReport* pGrid) {
    std::vector<std::string> names;
    const CPtrArray& rows = pGrid->GetRowStocks();
    // The fixed rows at the top hold headings and not blocks, so the names start after them.
    for (INT_PTR i = pGrid->m_nFixedRows; i < rows.GetSize(); ++i)
      names.emplace_back(static_cast<StockRecord*>(rows[i])->GetName());
    return names;
  }
  static StockRecord* Block(const char* name) { return FindSpecialMarketStock(name, 2); }
  static StockRecord* Stock(const char* code) { return FindStock(code, 0x1101, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE); }

  // Online: the program's quotes connection logged in to a simulator; offline: cut.
  void SetOnline(bool bOnline) {
    // The simulator is made at the first online request and kept, so a test can go offline and
    // online again with the same object. Going offline without one needs no action.
    if (bOnline && !m_connection) m_connection = std::make_unique<SimQuotesConnection>();
    if (bOnline) {
      ASSERT_TRUE(m_connection->Connect());
    } else if (m_connection) {
      m_connection->Disconnect();
    }
    // A fatal failure here returns from this helper only. Callers therefore wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    ASSERT_EQ(bOnline, GetConnectedConnectionCount() > 0);
  }

  std::unique_ptr<SimQuotesConnection> m_connection;
  ModalAnswer m_boxes;  // the boxes shown, each answered OK
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

TEST_F(BlockReport, TheLoadingThreadHandsItsListsOverWithItsLastMessage) {
  auto* pGrid = NewGrid();
  // Load is not used here, because it pumps until the end and would hide the state between the
  // start and the last message.
  pGrid->OnDataBlock(CGridBlockReport::BLOCK_REPORT, -1);
  ASSERT_TRUE(BlockStatisticsRunningFlag());
  // The pointer is kept to compare after the second start: a new progress window would show that a
  // second job had begun.
  CDlgCalcProgress* pProgress = pGrid->GetProgress();
  ASSERT_TRUE(pProgress);
  EXPECT_TRUE(GetReportBlockLists().empty()) << "nothing changes before the thread's last message";
  pGrid->StartBlockThread();
  EXPECT_EQ(pProgress, pGrid->GetProgress()) << "a second start while loading does nothing";
  for (int i = 0; i < 500 && BlockStatisticsRunningFlag(); ++i) {
    PumpUntilIdle(20);
    Sleep(2);
  }
  PumpUntilIdle();
  EXPECT_FALSE(BlockStatisticsRunningFlag());
  EXPECT_EQ(nullptr, pGrid->GetProgress());
  // The file is bank.blk and the search uses capitals.
  const int nBank = FindBlockIndex("BANK");
  const int nBad = FindBlockIndex("bad");
  ASSERT_GE(nBank, 0) << "found whatever the case";
  ASSERT_GE(nBad, 0);
  EXPECT_EQ(2, GetReportBlockLists()[size_t(nBank)]->stocks.GetSize());
  EXPECT_EQ(0, GetReportBlockLists()[size_t(nBad)]->stocks.GetSize()) << "an unreadable block has no members";
  std::vector<std::string> categories;
  for (const BlockCategory& c : pGrid->m_categories) categories.emplace_back(c.name);
  ASSERT_GE(categories.size(), 3u);
  EXPECT_EQ(G("全部系统板块"), categories[0]);
  EXPECT_NE(std::find(categories.begin(), categories.end(), G("金融")), categories.end());
  EXPECT_NE(std::find(categories.begin(), categories.end(), G("科技")), categories.end());
  // Offline without a file: the rows of every system block, no request.
  EXPECT_EQ(0, pGrid->m_awaitingQuotes);
  const std::vector<std::string> rows = RowNames(pGrid);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "bank"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "tech"), rows.end());
  // A category without known blocks shows no rows.
  pGrid->m_category = G("科技").c_str();
  // A default style is enough here: applying it rebuilds the rows from m_category. Of the two
  // blocks the category names, only tech has a file, so one row is left.
  CGridStyleInfo info;
  pGrid->ApplyStyleInfo(&info);
  EXPECT_EQ((std::vector<std::string>{"tech"}), RowNames(pGrid));
  pGrid->DestroyWindow();
}

TEST_F(BlockReport, WithoutBlocksTheUiThreadSaysSo) {
  fs::remove_all(BlockFolder());
  fs::create_directories(BlockFolder());
  // The definitions read in SetUp are still in memory, so they have to be loaded again from the
  // empty folder before the grid starts its thread.
  GetPublicData()->LoadBlocks(TRUE);
  auto* pGrid = NewGrid();
  Load(pGrid);
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ(G("对不起，没有板块定义文件。\n请用数据下载功能更新板块数据后再执行本功能！"), Messages()[0]);
  EXPECT_EQ(m_boxes.LastThread(), ::GetCurrentThreadId()) << "the box comes up on the window thread";
  EXPECT_FALSE(BlockStatisticsRunningFlag());
  EXPECT_EQ(nullptr, pGrid->GetProgress());
  pGrid->DestroyWindow();
}

TEST_F(BlockReport, StoredResultsAreFreshForLessThanAnHourOfToday) {
  BlockReportData data;
  data.saveDate = 20240105;
  // Saved at 10:20:00, the results hold up to 11:19:59 and are stale at exactly 11:20:00. The
  // third case fails by its date and the last by version 1000 alone, since its time is the moment
  // of saving.
  data.saveTime = 102000;
  BlockRowRecord row;
  data.blocks["BK0001"] = row;
  struct Case {
    int today, now, version;
    BOOL valid;
  } cases[] = {
      {20240105, 111959, 1001, TRUE},  {20240105, 112000, 1001, FALSE}, {20240106, 90000, 1001, FALSE},
      {20240105, 102000, 1000, FALSE},
  };
  for (const Case& c : cases) {
    data.version = c.version;
    EXPECT_EQ(c.valid, data.IsValid(c.today, c.now)) << c.today << " " << c.now << " " << c.version;
  }
  data.version = 1001;
  // Date, time and version are all good at this point, so the empty map is the only reason left
  // for the refusal.
  data.blocks.clear();
  EXPECT_FALSE(data.IsValid(20240105, 102000)) << "no block stored";
}

TEST_F(BlockReport, StoredResultsOrAQuoteRequestByFileAndConnection) {
  auto* pGrid = NewGrid();
  Load(pGrid);
  ASSERT_GE(FindBlockIndex("bank"), 0);
  // Files with one value for the bank block: saved now, and saved an hour ago.
  CReportValueMap* pValues = pGrid->GetOrCreateRowValues(Block("bank"));
  SetValue(pValues, 11364, "+1.50", "", 0);
  pGrid->m_data.AddBlockRow(Block("bank"), pValues);
  const std::string path = SettingFile("BlockReport.dat");
  // Date and time are taken together. Shortly after midnight the stamp falls on the day before,
  // which is stale as well, so the case holds at any time of day.
  const auto [nHourAgoDate, nHourAgoTime] = LocalStamp(3600);
  ASSERT_TRUE(pGrid->m_data.SaveAs(path.c_str(), nHourAgoDate, nHourAgoTime));
  // Both versions of the file are kept in memory, because the second save overwrites the first and
  // the cases below write them back in turn.
  const std::string stale = ReadBytes(path);
  ASSERT_TRUE(pGrid->SaveAs());
  const std::string fresh = ReadBytes(path);
  struct Case {
    const char* what;
    bool online;
    const std::string* file;
    bool oldVersion, request;
  } cases[] = {
      {"online, fresh", true, &fresh, false, false},       {"online, stale", true, &stale, false, true},
      {"online, no file", true, nullptr, false, true},     {"online, version 1000", true, &fresh, true, true},
      {"offline, stale", false, &stale, false, false},     {"offline, no file", false, nullptr, false, false},
  };
  for (const Case& c : cases) {
    if (c.file) {
      std::string bytes = *c.file;
      // The version is the first value of the file, low byte first: 0xE8 + 0x03 * 256 = 232 + 768
      // = 1000. The rest of the file stays as saved, so the version alone causes the request.
      if (c.oldVersion) bytes[0] = char(0xE8), bytes[1] = 0x03;  // 1000
      WriteBytes(path, bytes);
    } else {
      RemoveSetting("BlockReport.dat");
    }
    ASSERT_NO_FATAL_FAILURE(SetOnline(c.online));
    // The timer's id is the grid's own address. It is stopped, and the waiting and loaded marks
    // are cleared, so that each case decides afresh and a request from the case before cannot
    // reach into it.
    pGrid->KillTimer(reinterpret_cast<UINT_PTR>(pGrid));
    pGrid->m_awaitingQuotes = 0;
    pGrid->m_loaded = 0;
    pGrid->SetReportCommand(CGridBlockReport::BLOCK_REPORT);
    pGrid->ResetGrid();
    EXPECT_EQ(c.request, pGrid->m_awaitingQuotes == 1) << c.what;
    // The stored value must show in the offline case too, although the file is an hour old: age
    // matters only when a new request is possible.
    if (!c.request && c.file) {
      const CReportValueMap* pShown = pGrid->FindRowValues(Block("bank"));
      ASSERT_TRUE(pShown) << c.what;
      EXPECT_EQ(std::string("+1.50"), std::string(pGrid->GetValueText(pShown, 11364))) << c.what;
    }
  }
  pGrid->KillTimer(reinterpret_cast<UINT_PTR>(pGrid));
  pGrid->DestroyWindow();
}

TEST_F(BlockReport, RecalculatingOfflineSaysSoAndShowsTheRows) {
  auto* pGrid = NewGrid();
  Load(pGrid);
  // Boxes that came up during loading are dropped, so the count below is that of the recalculation
  // alone.
  m_boxes.Clear();
  pGrid->SetReportCommand(CGridBlockReport::RECALCULATE);
  pGrid->ResetGrid();
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ(G("对不起，只有在线的情况下才能运行此功能！"), Messages()[0]);
  EXPECT_EQ(0, pGrid->m_awaitingQuotes);
  EXPECT_FALSE(RowNames(pGrid).empty());
  pGrid->DestroyWindow();
}

TEST_F(BlockReport, AVanishedCategoryFallsBackToAllSystemBlocksOnline) {
  auto* pGrid = NewGrid();
  Load(pGrid);
  // The grid goes online only after loading, so the load itself takes the offline path and leaves
  // no request waiting.
  ASSERT_NO_FATAL_FAILURE(SetOnline(true));
  pGrid->m_category = "gone";
  CGridStyleInfo info;
  pGrid->ApplyStyleInfo(&info);
  EXPECT_EQ(G("全部系统板块"), std::string(pGrid->m_category));
  EXPECT_FALSE(RowNames(pGrid).empty());
  MSG msg;
  // The range holds WM_COMMAND only and nothing is removed, so the check looks for a posted
  // command without disturbing the queue.
  EXPECT_FALSE(::PeekMessage(&msg, m_pFrame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_NOREMOVE))
      << "no recalculation that would come back here";
  pGrid->DestroyWindow();
}

TEST_F(BlockReport, TheQuoteRequestListsEveryMemberOnce) {
  auto* pGrid = NewGrid();
  Load(pGrid);
  // Starts at -1, so the 0 below proves that the refused call wrote the length.
  int nLength = -1;
  EXPECT_EQ(nullptr, pGrid->GetRequestData(nullptr, 7, &nLength)) << "only while a request is built";
  EXPECT_EQ(0, nLength);
  // GetRequestData answers only while this mark is set, and it is cleared again right after the
  // call.
  pGrid->m_buildingRequest = 1;
  BYTE* p = pGrid->GetRequestData(nullptr, 7, &nLength);
  pGrid->m_buildingRequest = 0;
  ASSERT_TRUE(p);
  const int n = 3;  // 600000, 600001 (in two blocks) and 601000
  // With three members this is 20 + 8 * 5 = 60 bytes: a 20-byte header, 12 bytes up to offset 32,
  // three 8-byte keys up to 56, and a closing 4-byte zero. Listing 600001 twice would make it 68.
  ASSERT_EQ(20 + 8 * (n + 2), nLength);
  // The values are copied out with memcpy, so the reads do not depend on the alignment of the byte
  // buffer.
  auto u16 = [p](int at) { WORD v; std::memcpy(&v, p + at, 2); return int(v); };
  auto i32 = [p](int at) { INT32 v; std::memcpy(&v, p + at, 4); return v; };
  EXPECT_EQ(0x0202, u16(0));
  EXPECT_EQ(7, p[2]);
  EXPECT_EQ(pGrid->GetRequesterKey(), i32(4));
  EXPECT_EQ(n + 2, u16(16));
  EXPECT_EQ(57, i32(20));
  EXPECT_EQ(0x0800, u16(28));
  EXPECT_EQ(n, u16(30));
  EXPECT_EQ(0, std::memcmp(p + 8, p + 32, 8)) << "the first key again in the header";
  EXPECT_EQ(0, i32(32 + 8 * n));
  // The packet belongs to the caller and goes back through its own release function.
  FreeRequestPacket(p);
}

// The answer of two quotes and five stray bytes.
std::string QuoteAnswer(INT32 lRequester) {
  // A 28-byte header with the type at 0, the requester at 4 and the body length at 24, followed by
  // 24-byte entries. With two entries and the tail the answer has 28 + 48 + 5 = 81 bytes.
  std::string a(28, '\0');
  const WORD type = 0x0202;
  std::memcpy(a.data(), &type, 2);
  std::memcpy(a.data() + 4, &lRequester, 4);
  // The stated length counts the stray bytes too, 53 in all, so the reader has to work out the
  // whole entries itself: 53 / 24 gives 2 and leaves 5.
  const UINT32 bytes = 2 * 24 + 5;
  std::memcpy(a.data() + 24, &bytes, 4);
  const char* codes[] = {"600000", "601000"};
  for (int i = 0; i < 2; ++i) {
    std::string e(24, '\0');
    StockKey key{};
    key.Set(0x1101, codes[i]);
    std::memcpy(e.data(), &key, 8);
    // The values differ between the entries, so a reader that mixes up offsets or entries is
    // noticed. The second has open 1001, latest 1101, volume 1000 and amount 25.
    const INT32 open = 1000 + i, latest = 1100 + i;
    const UINT32 volume = 500u * (i + 1);
    const float amount = 12.5f * float(i + 1);
    std::memcpy(e.data() + 8, &open, 4);
    std::memcpy(e.data() + 12, &latest, 4);
    std::memcpy(e.data() + 16, &volume, 4);
    std::memcpy(e.data() + 20, &amount, 4);
    a += e;
  }
  return a + "abcde";
}

TEST_F(BlockReport, TheAnswerFillsTheQuotesAndLogsThem) {
  auto* pGrid = NewGrid();
  Load(pGrid);
  const std::string answer = QuoteAnswer(pGrid->GetRequesterKey());
  CommNotify notify{};
  notify.kind = COMM_RECEIVED;
  notify.code = COMM_PROGRESS;
  notify.data = reinterpret_cast<const BYTE*>(answer.data());
  notify.done = DWORD(answer.size());
  // The total is twice what has arrived, so this notice stands for an answer that is half
  // received.
  notify.total = DWORD(answer.size() * 2);
  pGrid->m_awaitingQuotes = 1;
  EXPECT_EQ(0, pGrid->OnCommData(0, reinterpret_cast<LPARAM>(&notify)));
  EXPECT_EQ(1, pGrid->m_awaitingQuotes) << "a partial answer keeps waiting";
  EXPECT_TRUE(GetCurrentQuoteMap().empty());
  // Only the code changes. The sizes still say half, so it is the code that decides whether the
  // answer is taken.
  notify.code = COMM_COMPLETE;
  EXPECT_EQ(1, pGrid->OnCommData(0, reinterpret_cast<LPARAM>(&notify)));
  EXPECT_EQ(0, pGrid->m_awaitingQuotes);
  EXPECT_TRUE(pGrid->IsRunning());
  ASSERT_EQ(2u, GetCurrentQuoteMap().size()) << "the stray bytes are no entry";
  const CurrentQuote* q = FindCurrentQuote(Stock("601000"));
  ASSERT_TRUE(q);
  EXPECT_EQ(1001, q->open);
  EXPECT_EQ(1101, q->latest);
  EXPECT_EQ(1000u, q->volume);
  EXPECT_FLOAT_EQ(25.0f, q->amount);
  // The log has one line per entry in the order of the answer, with the prices as the raw integers
  // received.
  EXPECT_EQ(G("代码:600000 \t最新价: 1100 \t开盘价: 1000 \t金额: 12.500 \t总手: 500\r\n"
              "代码:601000 \t最新价: 1101 \t开盘价: 1001 \t金额: 25.000 \t总手: 1000\r\n"),
            ReadBytes(SettingFile("TextHq.dat")));
  // Another grid's answer is not taken.
  const std::string other = QuoteAnswer(pGrid->GetRequesterKey() + 1);
  // The same length and the same code as before, so the requester key is the only difference that
  // can make the grid refuse it.
  notify.data = reinterpret_cast<const BYTE*>(other.data());
  pGrid->m_awaitingQuotes = 1;
  EXPECT_EQ(0, pGrid->OnCommData(0, reinterpret_cast<LPARAM>(&notify)));
  EXPECT_EQ(1, pGrid->m_awaitingQuotes);
  // The accepted answer left the grid running, so that state is ended before the window goes.
  pGrid->ClearRunning();
  pGrid->m_awaitingQuotes = 0;
  pGrid->DestroyWindow();
}

// A grid whose request cannot be built.
class CNoRequestGrid : public CGridBlockReport {
 public:
  BYTE* GetRequestData(CPtrArray*, BYTE, int* pLength) override {
    if (pLength) *pLength = 0;
    return nullptr;
  }
};

TEST_F(BlockReport, ARequestThatCannotBeBuiltEndsAtOnce) {
  auto* pGrid = new CNoRequestGrid;
  ASSERT_TRUE(pGrid->Create(CRect(0, 0, 600, 400), m_pView, 3001, 0x50810000));
  Load(pGrid);
  ASSERT_NO_FATAL_FAILURE(SetOnline(true));
  // Puts the grid by hand into the state of a request under way: progress window open, running
  // flag set, quotes awaited. Each of the three must be undone by SendRequest itself.
  pGrid->OpenProgress();
  BlockStatisticsRunningFlag() = 1;
  pGrid->m_awaitingQuotes = 1;
  CPtrArray stocks;
  EXPECT_EQ(0, pGrid->SendRequest(&stocks));
  EXPECT_EQ(0, pGrid->m_awaitingQuotes);
  EXPECT_EQ(nullptr, pGrid->GetProgress()) << "ended now, not after a network time-out";
  EXPECT_FALSE(BlockStatisticsRunningFlag());
  EXPECT_TRUE(Messages().empty());
  pGrid->DestroyWindow();
}

TEST_F(BlockReport, TheResultsFileRoundTripsAndADamagedOneLoadsNothing) {
  auto* pGrid = NewGrid();
  Load(pGrid);
  CReportValueMap* pBank = pGrid->GetOrCreateRowValues(Block("bank"));
  // Three forms of value: a plain text, a number with a unit and one with a last argument of 1.
  // Number and unit are read back joined.
  SetValue(pBank, 11364, "+1.50", "", 0);
  SetValue(pBank, 11366, "3.20", "\xCD\xF2", 0);  // 万
  SetValue(pBank, 11371, "600000", "", 1);
  pGrid->m_data.AddBlockRow(Block("bank"), pBank);
  // The tech row has no values, and the count of two after reading shows that an empty row is
  // stored as well.
  pGrid->m_data.AddBlockRow(Block("tech"), pGrid->GetOrCreateRowValues(Block("tech")));
  const std::string path = SettingFile("BlockReport.dat");
  // The two stamps enclose the save. Pairs compare by date first and then by time, so the check
  // also holds across midnight.
  const auto before = LocalStamp();
  ASSERT_TRUE(pGrid->SaveAs());
  const auto after = LocalStamp();
  EXPECT_EQ(1, pGrid->m_loaded);

  // A second grid reads the file, so the values found there cannot be left over in the memory of
  // the one that saved.
  auto* pOther = NewGrid();
  ASSERT_TRUE(pOther->OpenFrom());
  EXPECT_EQ(1001, pOther->m_data.version);
  const std::pair<int, int> saved{pOther->m_data.saveDate, pOther->m_data.saveTime};
  EXPECT_TRUE(before <= saved && saved <= after) << "dated when saved: " << saved.first << " " << saved.second;
  ASSERT_EQ(2u, pOther->m_data.blocks.size());
  const CReportValueMap* pRead = pOther->FindRowValues(Block("bank"));
  ASSERT_TRUE(pRead);
  EXPECT_EQ(std::string("+1.50"), std::string(pOther->GetValueText(pRead, 11364)));
  EXPECT_EQ(std::string("3.20\xCD\xF2"), std::string(pOther->GetValueText(pRead, 11366)));
  EXPECT_EQ(std::string("600000"), std::string(pOther->GetValueText(pRead, 11371)));
  EXPECT_EQ(std::string("bank"), std::string(pOther->m_data.blocks.at(std::string(Block("bank")->GetCode())).GetName()));

  // Saved over a longer file, the file holds the new contents only.
  const std::string bytes = ReadBytes(path);
  WriteBytes(path, bytes + std::string(4096, 'x'));
  ASSERT_TRUE(pGrid->SaveAs());
  EXPECT_EQ(bytes, ReadBytes(path));

  // Cut anywhere inside, the file loads nothing.
  for (size_t cut : {size_t(10), bytes.size() / 2, bytes.size() - 1}) {
    WriteBytes(path, bytes.substr(0, cut));
    auto* pThird = NewGrid();
    EXPECT_FALSE(pThird->OpenFrom()) << cut;
    EXPECT_TRUE(pThird->m_data.blocks.empty()) << cut;
    EXPECT_EQ(nullptr, pThird->FindRowValues(Block("bank"))) << cut;
    pThird->DestroyWindow();
  }
  // Online, a damaged file leads to a new request.
  ASSERT_NO_FATAL_FAILURE(SetOnline(true));
  // The loop leaves the file one byte short. Clearing the mark makes the grid go back to that
  // file, although it still holds rows from its earlier read.
  pOther->m_loaded = 0;
  pOther->ResetGrid();
  EXPECT_EQ(1, pOther->m_awaitingQuotes);
  pOther->KillTimer(reinterpret_cast<UINT_PTR>(pOther));
  pOther->m_awaitingQuotes = 0;
  pOther->DestroyWindow();
  pGrid->DestroyWindow();
}

TEST_F(BlockReport, AnEmptyLeaderCellOpensNothing) {
  auto* pGrid = NewGrid();
  Load(pGrid);
  m_boxes.Clear();
  // No results were calculated, so neither cell holds a code. Both commands still return 1 and
  // bring up no box.
  EXPECT_EQ(1, pGrid->OnAnalysisCommand(0, CGridBlockReport::CMD_OPEN_LEADER));
  EXPECT_EQ(1, pGrid->OnAnalysisCommand(0, CGridBlockReport::CMD_OPEN_LAGGARD));
  EXPECT_TRUE(Messages().empty());
  pGrid->DestroyWindow();
}

TEST_F(BlockReport, TurnoverAndPriceEarningsOfABlockComeFromItsMembersFinanceFigures) {
  // Figures as the finance transfer stores them: shares in 10,000, earnings per share.
  auto figures = [](const char* code, float total, float tradable, float eps) {
    FinanceRecord record{};
    record.m_nFlag = 1;
    // The record keeps fields 11151-11159 from its third value and 11172-11199 after them.
    record.m_fValues[FINANCE_TOTAL_SHARES - 11149] = total;
    // The two ranges adjoin in the array: 11159 - 11149 = 10 is the last index of the first, and
    // 11172 - 11161 = 11 the first of the second. Using one offset for both would miss the slot.
    record.m_fValues[FINANCE_TRADABLE_A_SHARES - 11149] = tradable;
    record.m_fValues[FINANCE_EARNINGS_PER_SHARE - 11161] = eps;
    SetFinanceData(&Stock(code)->m_Key, record);
  };
  auto quote = [](const char* code, INT32 latest, UINT32 volume) {
    CurrentQuote q;
    q.key = Stock(code)->m_Key;
    q.latest = latest;
    q.volume = volume;
    GetCurrentQuoteMap()[code] = q;
  };
  // Quotes hold prices as integers, so 11 * unit stands for 11.00 whatever the unit of this
  // security is.
  const INT32 unit = GetPriceUnit(Stock("600000"));
  // 5,000 times 10,000 shares is 50,000,000, and at 100 shares a hand that makes 500,000 hands.
  figures("600000", 10000, 5000, 0.5f);   // 500,000 hands
  figures("601000", 20000, 10000, 0.2f);  // 1,000,000 hands
  figures("600001", 10000, 0, -0.1f);     // no tradable shares and a loss: left out of both
  quote("600000", 11 * unit, 500);  // 11.00
  quote("601000", 22 * unit, 1000);
  quote("600001", 30 * unit, 9000);
  // 603000 has neither figures nor a quote and must add nothing to either sum.
  const std::vector<StockRecord*> members = {Stock("600000"), Stock("601000"), Stock("600001"), Stock("603000")};
  ReportFormulaColumns columns;
  ASSERT_TRUE(columns.AddBlockMeasure(11369, "turnover", "BK_HuanShouLv"));
  ASSERT_TRUE(columns.AddBlockMeasure(11370, "pe", "BK_ShiYing"));
  int code = 1;
  FormulaRef* turnover = columns.References()[0];
  // (500 + 1,000) / (500,000 + 1,000,000) is 0.001, given as 0.1 percent. The 9,000 hands of
  // 600001 would raise it to 0.7 if they were counted.
  EXPECT_NEAR(0.1, turnover->entry(turnover, 0, &members, &code), 1e-9) << "1,500 of 1,500,000 hands";
  FormulaRef* pe = columns.References()[1];
  // Value is 10,000 * 11 + 20,000 * 22 = 550,000 and earnings are 10,000 * 0.5 + 20,000 * 0.2 =
  // 9,000, about 61.11. It is a ratio of sums and not a mean of the members' ratios.
  EXPECT_NEAR(550000.0 / 9000.0, pe->entry(pe, 0, &members, &code), 1e-6) << "value 550,000 over earnings 9,000";
  // No figures at all: no value, not a division by zero.
  const std::vector<StockRecord*> bare = {Stock("603000")};
  EXPECT_EQ(MissingValue, turnover->entry(turnover, 0, &bare, &code));
  EXPECT_EQ(MissingValue, pe->entry(pe, 0, &bare, &code));
  // The finance figures are shared beyond this test, so they are released here and cannot reach
  // the next one.
  FreeFinanceData(FALSE);
}

}  // namespace
