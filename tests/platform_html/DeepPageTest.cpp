// Documents nested far deeper than the layout engine's recursion can take: the page is
// flattened below the depth bound before layout, keeps its text, and says so once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/html/HtmlDepth.h"
#include "platform/html/HtmlPage.h"

namespace {

// LoadSubresource refuses each request, so the pages here are built from their own markup alone
// and no notice can stem from a loaded file.
struct QuietHost : qhtml::PageHost {
  void OnPageTitle(const std::string&) override {}
  void OnPageCursor(bool) override {}
  bool LoadSubresource(const std::string&, std::string&, bool) override { return false; }
};

// Global because the receiver lambda captures nothing and has no other way to reach a list.
std::vector<std::string> g_notices;

// Clears the list on construction, so the count belongs to one case, and unhooks the receiver on
// destruction. It must stand before the Page, since the constructor alone may already send the
// notice.
struct NoticeCatcher {
  NoticeCatcher() {
    g_notices.clear();
    qhtml::SetNoticeReceiver([](const char* text) { g_notices.push_back(text); });
  }
  ~NoticeCatcher() { qhtml::SetNoticeReceiver(nullptr); }
};

// The opened elements are never closed: Nested("<div>", 2, "x") gives
// <html><body><div><div>x</body></html>. The parser has to close them at the end.
std::string Nested(const std::string& open, int levels, const std::string& inside) {
  std::string html = "<html><body>";
  for (int i = 0; i < levels; ++i) html += open;
  return html + inside + "</body></html>";
}

TEST(DeepPage, DeepDocumentsAreFlattenedAndKeepTheirText) {
  struct Case {
    const char* what;
    std::string html;
  } cases[] = {
      {"nested divisions", Nested("<div>", 20000, "bottom<b>bold</b><br>line<script>var hidden=1;</script>")},
      {"nested tables", Nested("<table><tr><td>", 3000, "cell")},
      // Few elements, but layout work that grows by a multiple with every table inside a table.
      {"a few dozen nested tables", Nested("<table><tr><td>", 40, "cell")},
      {"open inline elements", Nested("<span title=\"a&quot;b\">", 20000, "inline")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoticeCatcher notices;
    QuietHost host;
    qhtml::Page page(host, c.html, "http://deep.invalid/", "utf-8", 2);
    page.Layout(400, 300);
    std::string text = page.Text();
    for (const char* kept : {"bottom", "bold", "line", "cell", "inline"}) {
      if (c.html.find(kept) != std::string::npos) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
      }
    }
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    // An assertion that stops the test, since the next line reads g_notices[0].
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_NE(g_notices[0].find("http://deep.invalid/"), std::string::npos);
  }
}

TEST(DeepPage, PagesWithinTheBoundAreLeftAsTheyAre) {
  int deepest = -1, deepestTable = -1;
  const std::string html =
      Nested("<div>", qhtml::kMaxElementDepth - 8 - 4 * qhtml::kMaxTableDepth, Nested("<table><tr><td>", qhtml::kMaxTableDepth, "x"));
  // An empty result means that nothing had to be flattened; the depths are still reported.
  EXPECT_EQ(qhtml::FlattenDeepDocument(html, deepest, deepestTable), "");
  EXPECT_LE(deepest, qhtml::kMaxElementDepth);
  EXPECT_EQ(deepestTable, qhtml::kMaxTableDepth);
  NoticeCatcher notices;
  QuietHost host;
  qhtml::Page page(host, html, "http://flat.invalid/", "utf-8", 2);
  EXPECT_TRUE(g_notices.empty());
}

TEST(DeepPage, FlattenedDocumentStaysWithinTheBound) {
  int deepest = 0, deepestTable = 0;
  const std::string flat = qhtml::FlattenDeepDocument(Nested("<div><p><i><table><tr><td>", 2000, "end"), deepest, deepestTable);
  EXPECT_GT(deepest, qhtml::kMaxElementDepth);
  // Each of the 2000 repeats opens one table, so this is the depth of the input, not of the
  // flattened text.
  EXPECT_EQ(deepestTable, 2000);
  ASSERT_FALSE(flat.empty());
  int again = 0, againTable = 0;
  // Flattening its own output must find nothing left to do.
  EXPECT_EQ(qhtml::FlattenDeepDocument(flat, again, againTable), "");
  EXPECT_LE(again, qhtml::kMaxElementDepth + 1);
  EXPECT_LE(againTable, qhtml::kMaxTableDepth);
  EXPECT_NE(flat.find("end"), std::string::npos);
}

}  // namespace
