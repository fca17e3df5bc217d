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
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), Gbk("上证指数 3000 点\n"));
  EXPECT_EQ(host.browser->GetReadyState(), READYSTATE_COMPLETE);
  QSaveWindowImage(host.top, "/tmp/html_first.png");
}

}  // namespace
