// Navigation of the web browser control: the events and their order, cancelling, errors,
// history and the kinds of content it loads.
#include <gtest/gtest.h>

#include "BrowserTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

std::string Page(const std::string& title, const std::string& body, const char* charset = "gb2312") {
  return std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + charset +
         "\"><title>" + title + "</title></head><body>" + body + "</body></html>";
}

TEST(WebBrowserNavigation, ShowsAGbkPageWithTheEventsInOrder) {
  TempDir dir;
  std::string path = dir.Write("a.htm", Gbk(Page("行情首页", "<p>上证指数 3000 点</p>")));
  BrowserHost host;
  ASSERT_NE(host.browser, nullptr);
  ASSERT_TRUE(host.Go(path));
  std::string url = "file://" + path;
  std::vector<std::string> want = {"Before " + url, "DownloadBegin", "State 1 0", "State 2 0", "Complete " + url,
                                   "Title " + Gbk("行情首页"), "DownloadComplete", "Document " + url};
  EXPECT_EQ(host.log.lines, want);
  EXPECT_EQ(std::string(host.browser->GetLocationURL()), url);
  EXPECT_EQ(std::string(host.browser->GetLocationName()), Gbk("行情首页"));
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), Gbk("上证指数 3000 点"));
  EXPECT_EQ(host.browser->GetReadyState(), READYSTATE_COMPLETE);
}

TEST(WebBrowserNavigation, ACancelledNavigationLeavesThePageAsItWas) {
  TempDir dir;
  std::string a = dir.Write("a.htm", Page("A", "first"));
  std::string b = dir.Write("b.htm", Page("B", "second"));
  BrowserHost host;
  ASSERT_TRUE(host.Go(a));
  host.log.lines.clear();
  host.log.cancelBefore = true;
  host.browser->Navigate(b.c_str());
  PumpUntilIdle();
  EXPECT_EQ(host.log.lines, std::vector<std::string>{"Before file://" + b});
  EXPECT_EQ(std::string(host.browser->GetLocationURL()), "file://" + a);
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), "first");
  EXPECT_FALSE(host.browser->GetBusy());
}

// A file that is not there: NavigateError with the status, then either the error page
// (shown as a document of its own at the address) or, when cancelled, nothing.
TEST(WebBrowserNavigation, AMissingFileGivesNavigateErrorAndTheErrorPage) {
  TempDir dir;
  std::string missing = dir.path + "/none.htm";
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    BrowserHost host;
    host.log.cancelError = cancel;
    ASSERT_TRUE(host.Go(missing));
    std::string url = "file://" + missing;
    ASSERT_GE(host.log.lines.size(), 3u);
    EXPECT_EQ(host.log.lines[2], "Error " + url + " 800C0005");
    if (cancel) {
      EXPECT_EQ(host.log.lines.back(), "DownloadComplete");
      EXPECT_EQ(host.log.documents, 0);
      EXPECT_EQ(std::string(host.browser->GetLocationURL()), "");
    } else {
      EXPECT_EQ(host.log.lines.back(), "Document " + url);
      EXPECT_NE(std::string(host.browser->GetDocumentText()).find(Gbk("无法显示网页")), std::string::npos);
    }
  }
}

TEST(WebBrowserNavigation, BackAndForwardFollowTheHistoryWithTheirCommandStates) {
  TempDir dir;
  std::string a = dir.Write("a.htm", Page("A", "a")), b = dir.Write("b.htm", Page("B", "b")),
              c = dir.Write("c.htm", Page("C", "c"));
  BrowserHost host;
  auto states = [&] {
    std::vector<std::string> s;
    for (auto& l : host.log.lines)
      if (l.rfind("State", 0) == 0) s.push_back(l);
    host.log.lines.clear();
    return s;
  };
  using V = std::vector<std::string>;
  ASSERT_TRUE(host.Go(a));
  EXPECT_EQ(states(), (V{"State 1 0", "State 2 0"}));
  ASSERT_TRUE(host.Go(b));
  EXPECT_EQ(states(), (V{"State 1 0", "State 2 1"}));
  host.browser->GoBack();
  ASSERT_TRUE(host.WaitDocuments(3));
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), "a");
  EXPECT_EQ(host.log.lines.front(), "Before file://" + a);  // history moves are navigations too
  EXPECT_EQ(states(), (V{"State 1 1", "State 2 0"}));
  host.browser->GoBack();  // nothing before the first page
  PumpUntilIdle();
  EXPECT_TRUE(host.log.lines.empty());
  host.browser->GoForward();
  ASSERT_TRUE(host.WaitDocuments(4));
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), "b");
  EXPECT_EQ(states(), (V{"State 1 0", "State 2 1"}));
  // A new page after going back drops the pages ahead.
  host.browser->GoBack();
  ASSERT_TRUE(host.WaitDocuments(5));
  ASSERT_TRUE(host.Go(c));
  EXPECT_EQ(states(), (V{"State 1 1", "State 2 0", "State 1 0", "State 2 1"}));
  host.browser->GoForward();
  PumpUntilIdle();
  EXPECT_TRUE(host.log.lines.empty());
}

TEST(WebBrowserNavigation, LoadsOverHttpWithTheSameEventsAndReportsHttpErrors) {
  HttpFixture server;
  server.Set("/page.htm", {200, "text/html", Gbk(Page("新闻", "<p>沪深两市</p>"))});
  BrowserHost host;
  ASSERT_TRUE(host.Go(server.Url("/page.htm")));
  std::string url = server.Url("/page.htm");
  std::vector<std::string> want = {"Before " + url, "DownloadBegin", "State 1 0", "State 2 0", "Complete " + url,
                                   "Title " + Gbk("新闻"), "DownloadComplete", "Document " + url};
  EXPECT_EQ(host.log.lines, want);
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), Gbk("沪深两市"));

  host.log.lines.clear();
  ASSERT_TRUE(host.Go(server.Url("/missing.htm")));
  ASSERT_GE(host.log.lines.size(), 3u);
  EXPECT_EQ(host.log.lines[2], "Error " + server.Url("/missing.htm") + " 194");  // 404
}

// The charset of a page comes from the server's header first, then from the page's meta
// tag, else the system's code page.
TEST(WebBrowserNavigation, DecodesEachCharsetIntoTheSystemsText) {
  HttpFixture server;
  const std::string taiwan = "\xA5\x78\xC6\x57";  // 台灣 in BIG5
  server.Set("/header.htm", {200, "text/html; charset=big5", "<html><body>" + taiwan + "</body></html>"});
  server.Set("/meta.htm", {200, "text/html", "<html><head><meta charset=\"big5\"></head><body>" + taiwan + "</body></html>"});
  server.Set("/utf8.htm", {200, "text/html; charset=utf-8", "<html><body>台湾</body></html>"});
  server.Set("/plain.htm", {200, "text/html", "<html><body>" + Gbk("台湾") + "</body></html>"});
  BrowserHost host;
  struct Case {
    const char* path;
    const char* text;  // UTF-8
  } cases[] = {{"/header.htm", "台灣"}, {"/meta.htm", "台灣"}, {"/utf8.htm", "台湾"}, {"/plain.htm", "台湾"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(host.Go(server.Url(c.path)));
    EXPECT_EQ(std::string(host.browser->GetDocumentText()), Gbk(c.text));
  }
}

TEST(WebBrowserNavigation, ShowsTextFilesAsTextAndArchivesWithTheirImages) {
  TempDir dir;
  std::string txt = dir.Write("note.txt", Gbk("第一行 <b>\n第二行"));
  BrowserHost host;
  ASSERT_TRUE(host.Go(txt));
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), Gbk("第一行 <b>\n第二行"));

  // A 2x2 red GIF inside a web archive, the page in quoted-printable GBK.
  const std::string gifBase64 = "R0lGODlhAgACAIAAAP8AAAAAACwAAAAAAgACAAACAoRRADs=";
  std::string page = "<html><body><p>" + Gbk("图片") + "</p><img src=\"pic.gif\" width=40 height=30></body></html>";
  std::string qp;
  for (unsigned char ch : page) {
    char hex[4];
    if (ch >= 0x80 || ch == '=') {
      std::snprintf(hex, sizeof hex, "=%02X", ch);
      qp += hex;
    } else {
      qp += static_cast<char>(ch);
    }
  }
  std::string mht =
      "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"XX\"; type=\"text/html\"\r\n\r\n"
      "--XX\r\nContent-Type: text/html; charset=\"gb2312\"\r\nContent-Transfer-Encoding: quoted-printable\r\n"
      "Content-Location: http://example.invalid/news/page.htm\r\n\r\n" +
      qp +
      "\r\n--XX\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Location: http://example.invalid/news/pic.gif\r\n\r\n" +
      gifBase64 + "\r\n--XX--\r\n";
  std::string archive = dir.Write("page.mht", mht);
  ASSERT_TRUE(host.Go(archive));
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), Gbk("图片"));
  PumpUntilIdle();
  // The picture, stretched to 40x30, is drawn below the text.
  RECT rc;
  GetWindowRect(host.Doc(), &rc);
  HDC screen = GetDC(nullptr);
  int red = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 80; ++x)
      if (GetPixel(screen, rc.left + x, rc.top + y) == RGB(255, 0, 0)) ++red;
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(red, 40 * 30);
}

// Archives that are not what they claim end as failed loads, never as a crash.
TEST(WebBrowserNavigation, ABrokenArchiveIsAFailedLoad) {
  TempDir dir;
  const char* cases[] = {
      "",                                                                       // empty
      "Content-Type: multipart/related\r\n\r\n--x\r\n",                         // no boundary
      "Content-Type: multipart/related; boundary=x\r\n\r\n--x\r\nContent-Type", // cut in a part's head
      ("Content-Type: multipart/related; boundary=x\r\n\r\n--x\r\nContent-Type: image/gif\r\n"
       "Content-Transfer-Encoding: base64\r\n\r\n@@@@\r\n--x--"),                 // no page, a bad picture
  };
  BrowserHost host;
  int n = 0;
  for (const char* bytes : cases) {
    SCOPED_TRACE(n);
    std::string path = dir.Write("bad" + std::to_string(n++) + ".mht", bytes);
    host.log.lines.clear();
    ASSERT_TRUE(host.Go(path));
    ASSERT_GE(host.log.lines.size(), 3u);
    EXPECT_EQ(host.log.lines[2], "Error file://" + path + " 800C0008");
    EXPECT_EQ(host.log.lines.back(), "Document file://" + path);
  }
}

TEST(WebBrowserNavigation, AboutBlankResourcesAndStop) {
  BrowserHost host;
  ASSERT_TRUE(host.Go("about:blank"));
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), "");
  // A resource the program does not have is an error like a missing file.
  host.log.lines.clear();
  host.browser->LoadFromResource(54321);
  ASSERT_TRUE(host.WaitDocuments(2));
  ASSERT_GE(host.log.lines.size(), 3u);
  EXPECT_EQ(host.log.lines[2].substr(0, 12), "Error res://");
  EXPECT_EQ(host.log.lines[2].substr(host.log.lines[2].size() - 15), "/54321 800C0005");
  // Stop ends a load before it completes: no document comes.
  host.log.lines.clear();
  HttpFixture server;
  server.Set("/x.htm", {200, "text/html", "<p>x</p>"});
  host.browser->Navigate(server.Url("/x.htm").c_str());
  EXPECT_TRUE(host.browser->GetBusy());
  host.browser->Stop();
  EXPECT_FALSE(host.browser->GetBusy());
  WaitFor([&] { return server.Requests().size() == 1; }, 5000);
  PumpUntilIdle(200);
  EXPECT_EQ(host.log.lines.back(), "DownloadComplete");
  EXPECT_EQ(host.log.documents, 2);
}

// An HTML resource of the program, as the info dialog's tab shows its add-account form:
// res://<program>/<id>, in its own charset; submitting the form without an action goes to
// the resource's own address with the fields.
TEST(WebBrowserNavigation, ShowsTheProgramsHtmlResources) {
  BrowserHost host;
  ASSERT_TRUE(host.browser->LoadFromResource(10045));
  ASSERT_TRUE(host.WaitDocuments(1));
  std::string url = host.browser->GetLocationURL().GetString();
  EXPECT_EQ(url.rfind("res://", 0), 0u);
  EXPECT_EQ(url.substr(url.size() - 6), "/10045");
  EXPECT_EQ(std::string(host.browser->GetLocationName()), Gbk("添加账户"));
  EXPECT_EQ(std::string(host.browser->GetFieldValue("QevAddUsrCommand")), "1");
  host.browser->SetFieldValue("QevAddUsrCommand", "2");
  host.browser->SetFieldValue("user", "u");
  host.log.cancelBefore = true;
  host.browser->SubmitForm("ok");
  EXPECT_EQ(host.log.lines.back(), "Before " + url + "?QevAddUsrCommand=2&user=u&ok=%C8%B7%C8%CF%2F%CC%ED%BC%D3");
}

// A reload fetches the page again without the navigation events; one that asks only for
// expired pages does nothing (nothing is kept that could expire).
TEST(WebBrowserNavigation, RefreshLoadsThePageAgain) {
  TempDir dir;
  std::string path = dir.Write("r.htm", "<html><body>one</body></html>");
  BrowserHost host;
  ASSERT_TRUE(host.Go(path));
  dir.Write("r.htm", "<html><body>two</body></html>");
  host.log.lines.clear();
  host.browser->Refresh2(REFRESH_IFEXPIRED);
  PumpUntilIdle();
  EXPECT_TRUE(host.log.lines.empty());
  host.browser->Refresh();
  ASSERT_TRUE(WaitFor([&] { return !host.browser->GetBusy(); }));
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), "two");
  EXPECT_EQ(host.log.lines,
            (std::vector<std::string>{"DownloadBegin", "State 1 0", "State 2 0", "Title " + ("file://" + path),
                                      "DownloadComplete"}));
  // Script addresses are not followed.
  host.log.lines.clear();
  host.browser->Navigate("javascript:alert(1)");
  PumpUntilIdle();
  EXPECT_TRUE(host.log.lines.empty());
}

// Stop, a new navigation and the control's end give up every load, the page's pictures
// too: their connections close and their worker slots take the next page at once.
TEST(WebBrowserNavigation, StalledPicturesAreGivenUpOnStopNavigationAndDestruction) {
  StallingServer stall;
  HttpFixture http;
  http.Set("/next.htm", {200, "text/html", Page("Next", "the next page")});
  TempDir dir;
  std::string pictures;
  for (int i = 0; i < 6; ++i) pictures += "<img src=\"" + stall.Url("/p" + std::to_string(i) + ".png") + "\">";
  std::string page = dir.Write("stalled.htm", Page("Stalled", pictures));
  {
    BrowserHost host;
    ASSERT_TRUE(host.Go(page));
    ASSERT_TRUE(WaitFor([&] { return stall.Accepted() >= 4; }));  // every worker is waiting
    host.browser->Stop();
    ASSERT_TRUE(WaitFor([&] { return stall.ClosedByClient() >= 4; })) << stall.ClosedByClient();
    // The next page is not held behind them.
    ASSERT_TRUE(host.Go(http.Url("/next.htm")));
    EXPECT_EQ(std::string(host.browser->GetLocationName()), "Next");

    // Leaving a page whose pictures stall gives them up as well.
    const int before = stall.Accepted();
    ASSERT_TRUE(host.Go(page));
    ASSERT_TRUE(WaitFor([&] { return stall.Accepted() >= before + 4; }));
    const int closed = stall.ClosedByClient();
    ASSERT_TRUE(host.Go(http.Url("/next.htm")));
    ASSERT_TRUE(WaitFor([&] { return stall.ClosedByClient() >= closed + 4; }));

    // And a control that goes while they stall waits for its workers, which give up.
    const int last = stall.Accepted();
    ASSERT_TRUE(host.Go(page));
    ASSERT_TRUE(WaitFor([&] { return stall.Accepted() >= last + 4; }));
  }
  // Destroyed: its workers were joined, so their connections are closed by now.
  EXPECT_TRUE(WaitFor([&] { return stall.ClosedByClient() == stall.Accepted(); }, 2000))
      << stall.ClosedByClient() << " of " << stall.Accepted();
}

}  // namespace
