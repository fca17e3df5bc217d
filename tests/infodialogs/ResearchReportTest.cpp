// The research reports: list answers made into table rows (quoted commas, titles that end
// their line, held lines, empty titles, unknown attachment types, escaping), the template
// sections, the download against quelbo-sim's web port (redirects, chunked answers, progress,
// the copy file), a whole fetch into a page, the securities' limit and the dialog registry.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "InfoDialogsProgram.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/info/InfoUserRecord.h"
#include "core/securities/StockRecord.h"
#include "info/service/MekStockYjbg.h"
#include "info/web/MekReplaceText.h"
#include "tests/ScriptedHttpServer.h"
#include "tests/sim/SimProcess.h"

namespace {

// Templates that show the structure plainly.
const char kStyle[] =
    "[HTML_BODY]<page title=@@@TITLE@@@>@@@CODE@@@</page>[END]\r\n"
    "[BODY_TABLE]<table>@@@CODE@@@</table>[END]\r\n"
    "[TABLE_TR]<tr @@@CLASS@@@>@@@CODE@@@</tr>[END]\r\n"
    "[TABLE_TITLETD]<th>@@@CODE@@@</th>[END]\r\n"
    "[TABLE_CODETD]<td>@@@CODE@@@</td>[END]\r\n"
    "[TABLE_HREFTD]<a @@@HREFADDRESS@@@>@@@CODE@@@</a>[END]\r\n";

// Runs BuildReportRows on literal answers, with no window or server. The row counter and the
// status texts are kept in members so that a test can check them after the call.
class ReportRows : public ::testing::Test {
 protected:
  void SetUp() override { Installation::Write("Setting/Style_HTML.dat", kStyle); }
  // [WJ] in the address stands for the report's id from the answer. With the default empty
  // attachment address no attachment links are made.
  CString Rows(const char* answer, int nKind = 1, const char* attach = "") {
    return BuildReportRows(answer, "R?wj=[WJ]", attach, nKind, m_nRows,
                           [this](const CString& text) { m_status.push_back(text.GetString()); });
  }
  int m_nRows = 0;
  std::vector<std::string> m_status;
};

TEST_F(ReportRows, CsvLinesBecomeRowsOfCells) {
  const CString rows = Rows(
      "WJ,BBRQ,BT,CC,ZZ\r\n"
      "f1,20260105,\"Bank, results, 2025\",Src,Ann\r\n"
      "f2,20260106,Plain title,Src,Bob\r\n"
      "f3,20260107,Tail,Src,\"quoted, author\"\r\n");
  // The counter runs one ahead of the report rows: 4 for three reports here, 3 for two in the next
  // test.
  EXPECT_EQ(4, m_nRows) << "three rows";
  const std::string text = rows.GetString();
  EXPECT_NE(std::string::npos, text.find("<th>" + Gbk("日期") + "</th>")) << text;
  // WJ serves to build the links and gets no column of its own.
  EXPECT_EQ(std::string::npos, text.find("<th>WJ</th>"));
  // A quoted title keeps its commas, loses its quotes and links to its report.
  EXPECT_NE(std::string::npos, text.find("<a R?wj=f1&amp;KPINFOKPURL&amp;f1&amp;0>Bank, results, 2025</a>")) << text;
  EXPECT_NE(std::string::npos, text.find("<td>quoted, author</td>")) << "a quoted field at the line's end";
  EXPECT_NE(std::string::npos, text.find("<tr lb5>")) << text;
  EXPECT_NE(std::string::npos, text.find("<tr lb6>"));
  EXPECT_LT(text.find("<tr lb5>"), text.find("<tr lb6>")) << "rows alternate from lb5";
  EXPECT_EQ(Gbk("获取标题数据25%..."), m_status[1]) << "line 1 of 4";
}

TEST_F(ReportRows, BrokenLinesAreJoinedAndBadLinesSkipped) {
  const CString rows = Rows(
      "WJ,BBRQ,BT,CC,ZZ\r\n"
      "f1,20260105,\r\n"            // broken after the date: held
      "Joined title,Src,Ann\r\n"  // and joined
      "f2,20260106,,Src,Ann\r\n"  // an empty title gives no row
      "f3,20260107,Third,Src,Ann\r\n");
  // The joined f1 and f3 make two rows, plus one. The f2 line is complete but its title is empty,
  // so it is not counted.
  EXPECT_EQ(3, m_nRows);
  EXPECT_NE(std::string::npos, std::string(rows.GetString()).find(">Joined title</a>"));
  EXPECT_EQ(std::string::npos, std::string(rows.GetString()).find("f2"));
}

TEST_F(ReportRows, CellsAreEscapedAndIdsEncoded) {
  const CString rows = Rows(
      "WJ,BBRQ,BT,CC\r\n"
      "a&b c,20260105,<script>alert(1)</script>,\"<b>x</b>\"\r\n");
  const std::string text = rows.GetString();
  EXPECT_EQ(std::string::npos, text.find("<script>")) << text;
  EXPECT_NE(std::string::npos, text.find("&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_NE(std::string::npos, text.find("<td>&lt;b&gt;x&lt;/b&gt;</td>"));
  // The id "a&b c" is percent-encoded to a%26b%20c, so its own ampersand cannot split the address.
  // The ampersands between the parts are then written as &amp; for the HTML attribute. The id
  // appears twice, in the address and after the KPINFOKPURL mark.
  EXPECT_NE(std::string::npos, text.find("R?wj=a%26b%20c&amp;KPINFOKPURL&amp;a%26b%20c&amp;0")) << text;
}

// Types 0 to 4 have their own icons. An unknown type such as 7 gets the PDF icon but keeps its 7
// in the address, while an empty type gets the TXT icon and is sent as 0.
TEST_F(ReportRows, AttachmentsShowTheirTypesIcon) {
  const struct {
    const char* type;
    const char* icon;
  } cases[] = {{"0", "TXT"}, {"1", "HTM"}, {"2", "PDF"}, {"3", "DOC"}, {"4", "XLS"}, {"7", "PDF"}, {"", "TXT"}};
  for (const auto& c : cases) {
    const std::string answer = std::string("WJ,BBRQ,BT,WZWJ,LX\r\nf1,20260105,T,att1,") + c.type + "\r\n";
    const std::string text = Rows(answer.c_str(), 2, "A?wj=[WZWJ]&lx=[LX]").GetString();
    EXPECT_NE(std::string::npos, text.find(Gbk("图标") + c.icon + ".bmp")) << c.type << text;
    EXPECT_NE(std::string::npos, text.find(std::string("A?wj=att1&amp;lx=") + (*c.type ? c.type : "0"))) << c.type;
  }
  // Without an attachment address the column is an empty cell.
  const std::string text = Rows("WJ,BBRQ,BT,WZWJ,LX\r\nf1,20260105,T,att1,1\r\n", 1).GetString();
  EXPECT_NE(std::string::npos, text.find("<td></td>")) << text;
}

TEST_F(ReportRows, AnswersWithoutATableGiveNoRows) {
  // The four answers are nothing at all, a heading without rows, a table without WJ and a table
  // without BBRQ. The last two have a data line, so a missing column alone is enough to give no
  // rows.
  for (const char* answer : {"", "WJ,BBRQ,BT,CC\r\n", "BBRQ,BT,CC,ZZ\r\nd,t,c,z\r\n", "WJ,BT,CC\r\nf,t,c\r\n"}) {
    // The status list grows with each call, so it is cleared to keep the previous answer's text
    // from satisfying the check.
    m_status.clear();
    EXPECT_TRUE(Rows(answer).IsEmpty()) << answer;
    EXPECT_EQ(Gbk("没有相应的标题数据！"), m_status.back()) << answer;
  }
}

TEST_F(ReportRows, TemplateSectionsNeedTheirEnd) {
  Installation::Write("Setting/Style_HTML.dat", "[A]one[END][B]two");
  EXPECT_EQ(CString("one"), LoadTemplateSection("[A]"));
  // [B] is present but has no [END], and [C] is not there; both read as an empty string.
  EXPECT_EQ(CString(), LoadTemplateSection("[B]"));
  EXPECT_EQ(CString(), LoadTemplateSection("[C]"));
  EXPECT_EQ(CString("ab"), ReplaceToken("a@@@X@@@b", "@@@X@@@", ""));
  CStringArray parts;
  // An empty part between two delimiters is kept and counted. A text without the delimiter gives 0
  // parts and not 1, so a caller cannot take 0 to mean an empty text.
  EXPECT_EQ(3, SplitByDelimiter("a,,b", ",", parts));
  EXPECT_EQ(CString(""), parts[1]);
  EXPECT_EQ(0, SplitByDelimiter(",", ",", parts));
  EXPECT_EQ(0, SplitByDelimiter("abc", ",", parts));
}

// ---- Against hostile servers ----

class WebFetch : public InfoDialogsProgram {
 protected:
  std::string RunLog() { return Installation::Read("Setting/runlog.dat"); }
};

TEST_F(WebFetch, AnAnswerLongerThanItsReaderCanUseIsCutAtTheLimitAndLogged) {
  const std::string chunk(65536, 'x');
  char hex[16];
  // A chunk begins with its length in hexadecimal: 65536 bytes are announced as "10000" and a line
  // break.
  std::snprintf(hex, sizeof hex, "%zx\r\n", chunk.size());
  // The three answers cover the ways a body's length can be told: by chunks, by a stated length
  // and by closing the connection. 3000000000 is above 2147483647, the largest signed 32-bit
  // number.
  const struct {
    const char* name;
    ScriptedHttpServer::Answer answer;
  } cases[] = {
      {"chunked without end",
       ScriptedHttpServer::Endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", hex + chunk + "\r\n")},
      {"three gigabytes said", ScriptedHttpServer::Endless("HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n", chunk)},
      {"no length, no end", ScriptedHttpServer::Endless("HTTP/1.0 200 OK\r\n\r\n", chunk)},
  };
  const CString copy = GetPathOfType(PATH_SETTING) + "cut.txt";
  for (const auto& c : cases) {
    ScriptedHttpServer server(c.answer);
    WebFetchLimits limits;
    // The limit falls inside the second piece of 65536 bytes, so the cut has to be made within a
    // block and not at its end.
    limits.m_nMaxBytes = 100000;
    const CString text = CMekReplaceText::GetFromWeb(server.Url("/big").c_str(), copy, FALSE, nullptr, TRUE, &limits);
    EXPECT_EQ(100000, text.GetLength()) << c.name;
    EXPECT_TRUE(limits.m_bCut) << c.name;
    // The copy file is held to the same limit as the returned text.
    EXPECT_EQ(100000u, Installation::Read("Setting/cut.txt").size()) << c.name;
    EXPECT_NE(std::string::npos, RunLog().find(Gbk("网页应答超过100000字节，其后部分未下载：") + server.Url("/big")))
        << c.name << RunLog();
  }
  // An answer of just the limit is whole.
  ScriptedHttpServer exact([](ScriptedHttpServer& s, int fd) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde");
  });
  WebFetchLimits limits;
  // Here the limit equals the body's 5 bytes, so reaching the limit must not by itself count as a
  // cut.
  limits.m_nMaxBytes = 5;
  EXPECT_EQ(CString("abcde"), CMekReplaceText::GetFromWeb(exact.Url("/five").c_str(), nullptr, FALSE, nullptr, TRUE, &limits));
  EXPECT_FALSE(limits.m_bCut);
}

TEST_F(WebFetch, ATricklingServerIsGivenUpAtTheTimeLimitAndAStoppedFetchQuietly) {
  // Data keeps arriving, so a timeout that starts again with each piece would never end this
  // fetch; the limit has to cover the whole time. Unlike at the byte limit, what was received is
  // dropped and the result is empty.
  ScriptedHttpServer server(
      ScriptedHttpServer::Trickle("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n", "ab", 500));
  WebFetchLimits limits;
  limits.m_dwMaxTimeMs = 1500;
  EXPECT_EQ(CString(), CMekReplaceText::GetFromWeb(server.Url("/slow").c_str(), nullptr, FALSE, nullptr, TRUE, &limits));
  EXPECT_NE(std::string::npos, RunLog().find("GetFromWeb other Exception: The operation timed out.")) << RunLog();
  // Headers that never end are bounded the same way.
  ScriptedHttpServer headers(ScriptedHttpServer::Trickle("HTTP/1.1 200 OK\r\n", "X-A: b\r\n", 200));
  EXPECT_EQ(CString(), CMekReplaceText::GetFromWeb(headers.Url("/h").c_str(), nullptr, FALSE, nullptr, TRUE, &limits));

  // A fetch its owner stops ends without waiting for the time limit and writes no error.
  const size_t nLogged = RunLog().size();
  std::atomic<bool> stop{false};
  WebFetchLimits stopped;
  // The fetch asks this function whether to give up. The flag is atomic because another thread
  // sets it.
  stopped.m_stopped = [&stop] { return stop.load(); };
  // The pause lets the fetch get under way, so that it is stopped in the middle and not before it
  // begins.
  std::thread stopper([&stop] {
    ::Sleep(300);
    stop = true;
  });
  EXPECT_EQ(CString(), CMekReplaceText::GetFromWeb(server.Url("/slow").c_str(), nullptr, FALSE, nullptr, TRUE, &stopped));
  // The thread uses stop by reference and must be joined before either goes out of scope;
  // destroying a joinable thread ends the program.
  stopper.join();
  EXPECT_EQ(nLogged, RunLog().size()) << RunLog().substr(nLogged);
}

TEST_F(WebFetch, AResearchListCutAtTheLimitEndsWithItsLastWholeRowAndSaysSo) {
  Installation::Write("Setting/Style_HTML.dat", kStyle);
  ScriptedHttpServer server([](ScriptedHttpServer& s, int fd) {
    if (!s.Send(fd, "HTTP/1.0 200 OK\r\n\r\nWJ,BBRQ,BT,CC,ZZ\r\n")) return;
    // The loop has no count. It ends when Send fails, once the fetch has closed its side at the
    // limit.
    for (int i = 0; s.Send(fd, "f" + std::to_string(i) + ",20260105,Title " + std::to_string(i) + ",Src,Ann\r\n"); ++i) {
    }
  });
  GetInfoUserRecord().m_strWebHost = server.Host().c_str();
  ReportFetchJob job;
  job.m_Settings = ReadReportFetchSettings(3);
  job.m_strCodes = "600000,";
  const std::string page = FetchResearchReports(job).GetString();
  // The host is in a record shared by the whole program, so it is reset before the assertions,
  // which may leave the test early.
  GetInfoUserRecord().Reset();
  ASSERT_FALSE(page.empty()) << job.m_strStatus.GetString();
  const size_t nNote = page.find(Gbk("（列表已截断：应答超过4096 KB，其余部分未下载）"));
  ASSERT_NE(std::string::npos, nNote);
  // The last row of the whole page must also be the last row starting before the note, so no row
  // follows it.
  EXPECT_EQ(page.rfind("<tr "), page.rfind("<tr ", nNote)) << "the note is the last row";
  // The rows before it are whole: each title has its source cell after it.
  const size_t nLastTitle = page.rfind(">Title ");
  EXPECT_NE(std::string::npos, page.find("<td>Src</td>", nLastTitle));
  // A line takes at most 39 bytes while its number has six digits, so 4096 KB hold over 100000
  // rows; 1000 is a loose lower bound.
  EXPECT_GT(job.m_nRowCounter, 1000);
}

// ---- Against quelbo-sim ----

int FreeLoopbackPort() {
  // The port in the zeroed address is 0, which makes bind choose a free one. getsockname then
  // tells which it was, and the socket is closed so that the simulator can listen there.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Collects the progress notices of a download. Each record is copied, because lParam only points
// to the sender's, and the message still goes on to CWnd.
class ProgressWindow : public CWnd {
 public:
  std::vector<WebProgressRecord> records;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCommData && wParam == WEB_PROGRESS_NOTICE)
      records.push_back(*reinterpret_cast<const WebProgressRecord*>(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Starts a simulator for each test and points the shared user record at its web port. Two security
// codes are read from the simulator's own index, so the tests do not depend on fixed codes.
class ReportService : public InfoDialogsProgram {
 protected:
  void SetUp() override {
    InfoDialogsProgram::SetUp();
    Installation::Write("Setting/Style_HTML.dat", kStyle);
    m_nHttp = FreeLoopbackPort();
    m_pSim = std::make_unique<SimProcess>(std::vector<std::string>{"--http-port", std::to_string(m_nHttp)});
    // A port above 0 shows that the simulator is up, which the web requests below need.
    ASSERT_GT(m_pSim->Port(), 0);
    m_strHost.Format("http://127.0.0.1:%d", m_nHttp);
    GetInfoUserRecord().m_strWebHost = m_strHost;
    // The shares the simulator's market has: its profile index lists them.
    const std::string index = CMekReplaceText::GetFromWeb(m_strHost + "/f10/index.htm", nullptr, FALSE, nullptr, TRUE).GetString();
    // In "/f10/600001.htm" the code's six characters start 5 after the match and ".htm" follows at
    // 11. A link to "/f10/index.htm" has "htm" at 11 and is passed over.
    for (size_t at = 0; (at = index.find("/f10/", at)) != std::string::npos && m_codes.size() < 2; at += 5)
      if (index.compare(at + 11, 4, ".htm") == 0) m_codes.push_back(index.substr(at + 5, 6));
    ASSERT_EQ(2u, m_codes.size()) << index;
  }
  void TearDown() override {
    GetInfoUserRecord().Reset();
    while (CMekStockYjbg* p = GetResearchReportDialog(nullptr, FALSE)) p->DestroyWindow();
    // The simulator goes after the dialogs, so a dialog's fetch does not lose its server while the
    // dialog is still open.
    m_pSim.reset();
    InfoDialogsProgram::TearDown();
  }
  int m_nHttp = 0;
  CString m_strHost;
  std::unique_ptr<SimProcess> m_pSim;
  std::vector<std::string> m_codes;
};

TEST_F(ReportService, DownloadsFollowNoRedirectsAndReadChunkedAnswersToTheirEnd) {
  // A list without codes is sent elsewhere: no answer.
  EXPECT_EQ(CString(), CMekReplaceText::GetFromWeb(m_strHost + "/YCPJ/YJBGByCodes.aspx?codes=", nullptr, FALSE,
                                                   nullptr, TRUE));
  // "URL: " and its blank go; a report text comes in chunks, without a length.
  ProgressWindow progress;
  // The window is created without WS_VISIBLE; it is needed only as a target for the progress
  // messages.
  ASSERT_TRUE(progress.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  const CString copy = GetPathOfType(PATH_SETTING) + "report.txt";
  const CString text = CMekReplaceText::GetFromWeb("URL: " + m_strHost + "/YCPJ/YCPJYW.aspx?wjs=" + m_codes[0].c_str() + "-R0", copy,
                                                   FALSE, &progress, TRUE);
  ASSERT_GT(text.GetLength(), 1023) << "all the chunks, more than one block";
  EXPECT_EQ(std::string(text.GetString()), Installation::Read("Setting/report.txt"));
  ASSERT_GE(progress.records.size(), 3u);
  EXPECT_EQ(-1, progress.records.front().m_lTotal) << "no length said";
  // m_lReceived is a running total, so the last notice must equal the length of the whole text.
  EXPECT_EQ(text.GetLength(), progress.records.back().m_lReceived);
  // With FALSE as the last argument the result is "1" in place of the text. "url:" has no blank
  // after it here, so a fixed cut of five characters would also take the "h" of the address.
  EXPECT_EQ(CString("1"), CMekReplaceText::GetFromWeb("url:" + m_strHost + "/YCPJ/YCPJYW.aspx?wjs=" + m_codes[0].c_str() + "-R0", nullptr,
                                                      FALSE, nullptr, FALSE))
      << "the address keeps its first letter";
  // An address of another scheme gives an empty result.
  EXPECT_EQ(CString(), CMekReplaceText::GetFromWeb("ftp://x/y", nullptr, FALSE, nullptr, TRUE));
  progress.DestroyWindow();
}

TEST_F(ReportService, AFetchWritesThePageOfTheSecuritiesReports) {
  ReportFetchJob job;
  job.m_Settings = ReadReportFetchSettings(3);
  job.m_strCodes = (m_codes[0] + "," + m_codes[1] + ",").c_str();
  const CString page = FetchResearchReports(job);
  ASSERT_FALSE(page.IsEmpty()) << job.m_strStatus.GetString();
  const std::string text = page.GetString();
  EXPECT_EQ(0u, text.find("<page title=" + Gbk("研报检索") + ">"));
  // 2 securities with 3 reports each make 6 rows, and the counter is one ahead.
  EXPECT_EQ(7, job.m_nRowCounter) << "three reports for each, the broken line joined";
  EXPECT_EQ(text, Installation::Read("Setting/SearChHtml.html"));
  // The templates in kStyle contain no quotes, so a quote on the page could only come from the
  // answer.
  EXPECT_EQ(std::string::npos, text.find('"')) << "titles lose their quotes";

  job.m_strCodes.Empty();
  EXPECT_TRUE(FetchResearchReports(job).IsEmpty());
  EXPECT_EQ(CString(Gbk("获取股票列表失败！").c_str()), job.m_strStatus);
  job.m_strCodes = m_codes[0].c_str();
  // The codes are valid again here, so the empty page is due to the stop state and not to a
  // missing list.
  job.m_nState = REPORT_STOP;
  EXPECT_TRUE(FetchResearchReports(job).IsEmpty()) << "a stopped fetch makes no page";
}

TEST_F(ReportService, TheDialogTakesTheLimitOfSecuritiesAndRunsTheFetch) {
  GetInfoUserRecord().m_nReportSearchLimit = 30;
  // The array holds plain pointers, so owned has to keep the records alive for as long as the
  // dialog may use them.
  std::vector<std::unique_ptr<StockRecord>> owned;
  CArray<StockRecord*, StockRecord*> stocks;
  for (int i = 0; i < 50; ++i) {
    owned.push_back(std::make_unique<StockRecord>());
    CString code;
    // The codes run from 600000 to 600049. Each takes 7 characters with its comma, so the limit of
    // 30 gives 210.
    code.Format("6%05d", i);
    owned.back()->m_Key.Set(0x1101, code);
    stocks.Add(owned.back().get());
  }
  CMekStockYjbg* dialog = GetResearchReportDialog(nullptr, TRUE);
  ASSERT_NE(nullptr, dialog);
  // The kind is set before the securities are handed over, since that call starts the fetch.
  dialog->m_nKind = 3;
  dialog->SetReportStocks(&stocks);
  EXPECT_EQ(30 * 7, dialog->GetCodes().GetLength()) << "the first thirty codes";
  EXPECT_EQ(0, dialog->GetCodes().Find("600000,"));
  const HWND hDialog = dialog->GetSafeHwnd();
  // The dialog may close itself or stay open and go idle; either way the fetch is over. The window
  // is tested first, so a destroyed dialog is not asked for its state.
  EXPECT_TRUE(PumpFor([&] { return !::IsWindow(hDialog) || dialog->GetState() == REPORT_IDLE; }));

  // Ten dialogs open: the next one closes them all first.
  while (CMekStockYjbg* p = GetResearchReportDialog(nullptr, FALSE)) p->DestroyWindow();
  for (int i = 0; i < 10; ++i) GetResearchReportDialog(nullptr, TRUE);
  EXPECT_EQ(10, GetResearchReportDialogCount());
  // The eleventh request closes the ten open dialogs and then makes its own, which leaves 1.
  GetResearchReportDialog(nullptr, TRUE);
  EXPECT_EQ(1, GetResearchReportDialogCount());
}

}  // namespace
