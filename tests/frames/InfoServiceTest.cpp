// The info service's pages: the service table made into leftinfo.htm and the system section
// of InfoTree.ini, escaped server texts, refused counts, the info site's address and requests
// handed to the download component; and the whole exchange against quelbo-sim.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "core/files/BazmotLoader.h"
#include "app/startup/libraries/DownloadDllLoader.h"
#include "chartlib/info/InfoUserRecord.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/comm/InfoService.h"
#include "info/service/InfoServicePage.h"
#include "info/web/MekReplaceText.h"
#include "platform/win/TimerClock.h"
#include "tests/core/Installation.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

namespace frametest {
namespace {

// The section name is spelled as GBK bytes because the ini file is searched byte for byte, so the
// lookup does not depend on the encoding this source is compiled in.
#define GBK_SYSTEM_INFO "_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_"  // _系统信息_

// Columns by name from a list of rows ("name,site,colour,..." as the server sends them).
CTextTableColumns Table(const std::vector<std::vector<const char*>>& rows, bool withVersion = true) {
  // A row lists its values in this order. Values are appended column by column, so a row with
  // fewer than six would leave its last columns short and move the values of later rows up; unused
  // fields are therefore given as "" or "0".
  const char* names[] = {"l_service_no", "vc_service_name", "l_color", "l_title", "vc_service_site", "vc_link"};
  CTextTableColumns table;
  for (const auto& row : rows)
    for (size_t i = 0; i < std::size(names) && i < row.size(); ++i) table[names[i]].push_back(row[i]);
  // The version column gets one entry per row, so it is as long as the others. Any value but the
  // "-1" tried below serves to mark the table as new.
  if (withVersion) table["l_crc_zx"].assign(rows.size(), "7");
  return table;
}

// The cases share the installation's Setting folder and the global grade prefix, which goes in
// front of the page's file name: "T" gives Tleftinfo.htm. SetUp puts both into a known state, and
// TearDown undoes the prefix and removes the generated files, so that no case reads a page or tree
// left by another.
class InfoService : public testing::Test {
 protected:
  void SetUp() override {
    InfoGradePrefix() = "T";
    std::filesystem::create_directories(Installation::Path("Setting/InfoTemplate"));
    // The templates are cut down to their markers, so the whole page can be compared as one exact
    // string, including the order of the fields and the line breaks.
    Installation::Write("Setting/InfoTemplate/Main.txt", "<html>@@@Body@@@</html>");
    Installation::Write("Setting/InfoTemplate/Body.txt", "@@@Body@@@");
    Installation::Write("Setting/InfoTemplate/Item.txt", "[@@@KeyId@@@ @@@Item@@@:@@@SubItem@@@]");
    Installation::Write("Setting/InfoTemplate/SubItem.txt",
                        "(@@@Key@@@ @@@SubItemID@@@ @@@FontColor@@@ @@@LinkURL@@@ @@@ShowTitle@@@)");
    std::filesystem::remove(Installation::Path("Setting/Tleftinfo.htm"));
    std::filesystem::remove(Installation::Path("Setting/InfoTree.ini"));
  }
  void TearDown() override {
    InfoGradePrefix().Empty();
    std::filesystem::remove(Installation::Path("Setting/Tleftinfo.htm"));
    std::filesystem::remove(Installation::Path("Setting/leftinfo.htm"));
    std::filesystem::remove(Installation::Path("Setting/InfoTree.ini"));
  }
  static std::string Page() { return Installation::Read("Setting/Tleftinfo.htm"); }
  static CString SystemEntry(LPCSTR name) {
    // The default is "", so an entry that was never written reads as an empty string.
    return GetIniString(GBK_SYSTEM_INFO, name, "", Installation::Path("Setting/InfoTree.ini").c_str());
  }
};

// The site codes tie the rows together: "A" is a group, and "AB" and "A2" are services under it.
// Group "C" has no service and does not appear in the page, and "Z1" has no group "Z". Colours
// hold red in the low byte: 255 becomes #FF0000 and 65280 (0xFF00) becomes #00FF00. An empty link
// becomes about:blank.
TEST_F(InfoService, ServiceTableMakesThePageAndTheSystemSection) {
  const CTextTableColumns table = Table({
      {"1", "News", "0", "1", "A", ""},
      {"2", "Empty", "0", "1", "C", ""},
      {"11", "Early", "255", "0", "AB", "http://x/\"a\"?q=1&r=2"},
      {"12", "Late<b>", "65280", "1", "A2", ""},
      {"31", "Orphan", "0", "1", "Z1", ""},
  });
  ASSERT_TRUE(BuildInfoServiceTree(table));
  EXPECT_EQ(Page(),
            "<html>[KeyId1 News:(Early 11 #FF0000 http://x/&quot;a&quot;?q=1&amp;r=2 0)\r\n"
            "(Late&lt;b&gt; 12 #00FF00 about:blank 1)]\r\n</html>");
  // The entry's value is built from the service number, here 11, and its key is the service name
  // as the table gives it.
  EXPECT_EQ(SystemEntry("Early"), "11\\11;11\\%s");
  EXPECT_EQ(SystemEntry("Orphan"), "") << "a service whose group the table lacks is left out";

  // "-1" as the version changes nothing, nor does a table without its columns.
  const std::string before = Page();
  // Both rows are a valid group and service, so only the version "-1" can be the reason why
  // nothing is written.
  CTextTableColumns unchanged = Table({{"3", "Other", "0", "1", "A", ""}, {"33", "New", "0", "1", "A1", ""}});
  unchanged["l_crc_zx"] = {"-1", "-1"};
  EXPECT_FALSE(BuildInfoServiceTree(unchanged));
  // Here the version is the usual "7", which leaves the erased site column as the reason for the
  // refusal.
  CTextTableColumns missing = Table({{"3", "Other", "0", "1", "A", ""}});
  missing.erase("vc_service_site");
  EXPECT_FALSE(BuildInfoServiceTree(missing));
  EXPECT_EQ(Page(), before);
}

TEST_F(InfoService, WithoutAGradeThePageSaysSo) {
  // With an empty prefix the file is plain leftinfo.htm. The call still succeeds and writes a
  // page, but the table's groups are kept out of it.
  InfoGradePrefix().Empty();
  ASSERT_TRUE(BuildInfoServiceTree(Table({{"1", "News", "0", "1", "A", ""}})));
  const std::string page = Installation::Read("Setting/leftinfo.htm");
  EXPECT_FALSE(page.empty());
  EXPECT_EQ(page.find("News"), std::string::npos);
}

TEST_F(InfoService, HelpersOfThePage) {
  // The byte 0xB0 is above 0x7F and checks that a signed char is not widened into extra digits
  // such as FFFFFFB0.
  EXPECT_EQ(HexOfText("A&\xB0"), "4126B0");
  EXPECT_EQ(HtmlEscape("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
  // A template that cannot be read gives an empty text rather than an error.
  EXPECT_EQ(FillTemplateFile(Installation::Path("Setting/InfoTemplate/absent.txt").c_str(), "@", "x"), "");
  // Of "QevInfoCommand" just the middle part "Info" reaches the address, followed by "&" so that
  // parameters can be appended.
  EXPECT_EQ(BuildInfoSiteUrl("info/Info.dll?", "QevInfoCommand"), "http://127.0.0.1/info/Info.dll?Info&");
}

// A trading answer whose count reaches beyond what arrived is not forwarded.
TEST_F(InfoService, ForwardedCountsAreCheckedAgainstTheLength) {
  // The answer is forwarded to a window, so a real one stands in for the container; without it a
  // refusal could not be told from a missing target.
  CWnd container;
  ASSERT_TRUE(container.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  const HWND saved = g_hBazmotContainer;
  g_hBazmotContainer = container.GetSafeHwnd();
  // The count is an INT32 at offset 16, so the data starts at 20 and 26 bytes leave 6 for it. A
  // count of 6 just fits and 7 is one too many; -1 and 0x7FFFFFFF would slip through a check that
  // ignores the sign or lets the sum overflow.
  std::vector<BYTE> answer(26, 0);
  answer[0] = 0x04, answer[1] = 0x0D;
  for (INT32 n : {6, 7, -1, 0x7FFFFFFF}) {
    std::memcpy(&answer[16], &n, 4);
    EXPECT_EQ(ForwardTradingAnswer(answer.data(), int(answer.size())), n == 6 ? TRUE : FALSE) << n;
  }
  // The global handle is put back before the window goes, so it never names a destroyed window.
  g_hBazmotContainer = saved;
  container.DestroyWindow();
}

std::vector<std::string> g_jobTitles;
INT32 g_jobKind = 0;
// The loader takes a plain function pointer, which cannot carry state, so the job is noted in
// globals. Titles add up over several calls and must be cleared before each request, while the
// kind is that of the last job. The texts are copied, so they outlast the job record.
int RecordJob(void* p) {
  const auto* job = static_cast<const DownloadJobRecord*>(p);
  g_jobKind = job->kind;
  for (const InfoSiteItem& item : job->items) g_jobTitles.push_back(std::string(item.title));
  return 1;
}

TEST_F(InfoService, RequestsOverTheInfoSiteGoAsItemsByTheirType) {
  CDownloadDllLoader loader("none.dll");
  // Replacing the entry point lets the jobs be seen without a real component being loaded.
  loader.m_pfnOperatorA = RecordJob;
  // Two securities in a keyed request; a count above the keys that arrived reads only those.
  std::vector<BYTE> request(22 + 16, 0);
  request[0] = 0x02, request[1] = 0x01;
  // The count claims 5 keys, but after the 22 bytes in front of them 38 - 22 = 16 bytes remain,
  // which is 2 keys of 8.
  request[20] = 5;
  StockKey a, b;
  a.Set(0x1101, "600000");
  b.Set(0x1201, "000002");
  std::memcpy(&request[22], &a, 8);
  std::memcpy(&request[30], &b, 8);
  g_jobTitles.clear();
  ASSERT_TRUE(SendRequestOverInfoSite(&loader, request.data(), int(request.size())));
  EXPECT_EQ(g_jobTitles, (std::vector<std::string>{"600000", "000002"}));
  EXPECT_EQ(g_jobKind, 0x10000);
  // The same bytes under type 0x0009 become one item with a fixed title; the keys behind the
  // header do not show up as titles.
  request[0] = 0x09, request[1] = 0x00;
  g_jobTitles.clear();
  SendRequestOverInfoSite(&loader, request.data(), int(request.size()));
  EXPECT_EQ(g_jobTitles, std::vector<std::string>{"\xCF\xC2\xD4\xD8\xB9\xAB\xCA\xBD"});  // 下载公式
  EXPECT_FALSE(SendRequestOverInfoSite(&loader, nullptr, 5));
  EXPECT_FALSE(SendRequestOverInfoSite(nullptr, request.data(), int(request.size()))) << "no component";
}

// After the login the simulator greets the info service; the frame asks for the service
// table and writes the left page and the system section from the answer.
class InfoServiceEndToEnd : public PageProgram {
 protected:
  // As a member the clock is in place before SetUp and remains until after TearDown, so the whole
  // life of the program runs on it.
  QScopedFakeClock clock_;
};

TEST_F(InfoServiceEndToEnd, TheServedTableBecomesTheLeftPage) {
  // The simulator's user has grade 1: his page is 1leftinfo.htm.
  InfoGradePrefix().Empty();
  // The wait below looks for a text in this file, so a page from an earlier run would end it at
  // once.
  std::filesystem::remove(Installation::Path("Setting/1leftinfo.htm"));
  std::filesystem::create_directories(Installation::Path("Setting/InfoTemplate"));
  // Other cases leave cut-down templates in the installation. The full ones must replace them, and
  // without overwrite_existing the copy would fail on the files already there.
  for (const char* name : {"Main.txt", "Body.txt", "Item.txt", "SubItem.txt"})
    std::filesystem::copy_file(std::string(QUELBO_SOURCE_DIR "/home/Setting/InfoTemplate/") + name,
                               Installation::Path(std::string("Setting/InfoTemplate/") + name),
                               std::filesystem::copy_options::overwrite_existing);
  SimProcess sim({"--keepalive", "--init-seed", "3", "--text-table-dir", QUELBO_SOURCE_DIR "/sim/tables"});
  ASSERT_GT(sim.Port(), 0);
  std::filesystem::create_directories(Installation::Path("Setting"));
  std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini",
                             Installation::Path("Setting/Communication.ini"),
                             std::filesystem::copy_options::overwrite_existing);
  // This edits the server record in the Communication.ini just copied, so it has to come after the
  // copy and before the frame connects.
  UseSimulatorPort(sim.Port());
  CKPChildFrame* frame = NewFrame();
  frame->StartAutoConnect();
  clock_.Advance(1000);
  const std::string early = "\xD4\xE7\xC5\xCC\xCC\xE1\xCA\xBE";  // 早盘提示
  ASSERT_TRUE(PumpUntil([&] { return Installation::Read("Setting/1leftinfo.htm").find(early) != std::string::npos; },
                        15000));
  // The user answer that the greeting also asks for fills the info user record.
  EXPECT_TRUE(PumpUntil([] { return GetInfoUserRecord().m_bFilled != 0; }, 5000));
  EXPECT_EQ(10000, GetInfoUserRecord().m_nDepartment);
  EXPECT_EQ(InfoGradePrefix(), CString("1")) << "the user's grade names his page";
  const std::string page = Installation::Read("Setting/1leftinfo.htm");
  EXPECT_NE(page.find("color:#FF0000"), std::string::npos);
  EXPECT_EQ(GetIniString(GBK_SYSTEM_INFO, early.c_str(), "", Installation::Path("Setting/InfoTree.ini").c_str()),
            "101\\101;101\\%s");
  // The login has set the global prefix, and the base fixture does not reset it.
  InfoGradePrefix().Empty();
  std::filesystem::remove(Installation::Path("Setting/1leftinfo.htm"));
}

}  // namespace
}  // namespace frametest
