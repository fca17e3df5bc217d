// The page of an edited document kept in step block by block: after any run of edits it must
// lay out and draw exactly as a page built whole from the same document.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/TestDibSection.h"
#include "platform/html/HtmlEdit.h"
#include "platform/html/HtmlEditRendering.h"
#include "platform/html/HtmlPage.h"
#include "platform/html/MsHtml.h"

namespace {

using qhtml::dom::Node;

constexpr int kPageWidth = 360, kPageHeight = 240;

struct SilentHost : qhtml::PageHost {
  void OnPageTitle(const std::string&) override {}
  void OnPageCursor(bool) override {}
  bool LoadSubresource(const std::string&, std::string&, bool) override { return false; }
};

// An edited document with its page, kept up to date as the browser's document window does.
struct EditedPage {
  SilentHost host;
  qhtml::EditDocument* doc = qhtml::EditDocument::Create();
  qhtml::EditRendering rendering;
  std::unique_ptr<qhtml::Page> page;
  int patched = 0, built = 0;

  explicit EditedPage(const std::string& body) {
    doc->changed = [this](Node*) { Follow(); };
    doc->LoadUtf8("<html><head><style>body{font-size:16px}</style></head><body>" + body + "</body></html>",
                  "file:///e.htm");
  }
  ~EditedPage() {
    doc->changed = nullptr;
    doc->Release();
  }
  void Follow() {
    if (page && rendering.Patch(*doc->Root(), *page)) {
      ++patched;
      return;
    }
    ++built;
    page = std::make_unique<qhtml::Page>(host, rendering.Html(*doc->Root()), "file:///e.htm", "utf-8", 2);
    page->Layout(kPageWidth, kPageHeight);
  }
  std::vector<Node*> Texts() {
    std::vector<Node*> out;
    for (Node* n = doc->Root(); n; n = qhtml::dom::NextInOrder(n, doc->Root()))
      if (n->IsText() && rendering.IdOf(n) >= 0) out.push_back(n);
    return out;
  }
};

// The page drawn at a scroll position, in bands of `band` pixels (each its own paint).
std::vector<uint32_t> Pixels(qhtml::Page& page, int sy, int band = kPageHeight) {
  void* bits = nullptr;
  HBITMAP bmp = CreateTestDibSection(kPageWidth, kPageHeight, &bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, kPageWidth, kPageHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (int y = 0; y < kPageHeight; y += band) {
    RECT clip{0, y, kPageWidth, std::min(kPageHeight, y + band)};
    int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);  // as a window's paint is
    page.Draw(dc, 0, sy, clip);
    RestoreDC(dc, saved);
  }
  auto* p = static_cast<uint32_t*>(bits);
  std::vector<uint32_t> px(p, p + kPageWidth * kPageHeight);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return px;
}

// Compares the kept page with one built whole: size, every numbered box, carets at every
// text's ends and the pixels of the whole page.
void ExpectSameAsWhole(EditedPage& e, const std::string& where) {
  qhtml::EditRendering wholeIds;
  qhtml::Page whole(e.host, wholeIds.Html(*e.doc->Root()), "file:///e.htm", "utf-8", 2);
  whole.Layout(kPageWidth, kPageHeight);
  const std::string html = e.doc->HtmlUtf8();
  for (Node* n = e.doc->Root(); n; n = qhtml::dom::NextInOrder(n, e.doc->Root())) {
    int a = e.rendering.IdOf(n), b = wholeIds.IdOf(n);
    ASSERT_EQ(a >= 0, b >= 0) << where << html;
    if (a < 0) continue;
    RECT ra{}, rb{};
    ASSERT_EQ(e.page->ElementBox(a, ra), whole.ElementBox(b, rb)) << where << html;
    EXPECT_TRUE(EqualRect(&ra, &rb)) << where << " <" << n->tag << "> " << ra.left << "," << ra.top << " "
                                     << ra.right << "," << ra.bottom << " against " << rb.left << "," << rb.top
                                     << " " << rb.right << "," << rb.bottom << "\n" << html;
    if (n->IsText()) {
      for (int off : {0, int(n->text.size())}) {
        RECT ca{}, cb{};
        EXPECT_EQ(e.page->CaretAt(a, off, ca), whole.CaretAt(b, off, cb));
        EXPECT_TRUE(EqualRect(&ca, &cb)) << where << html;
      }
    }
  }
  ASSERT_EQ(e.page->Height(), whole.Height()) << where << html;
  ASSERT_EQ(e.page->Width(), whole.Width()) << where << html;
  for (int sy = 0; sy < whole.Height(); sy += kPageHeight)
    ASSERT_EQ(Pixels(*e.page, sy), Pixels(whole, sy)) << where << " at " << sy << "\n" << html;
}

const char* const kMixedBody =
    "<h2>Market close</h2><p>first paragraph of news text that runs over more than one line of the page "
    "for the wrapping</p><p style=\"margin:20px 0 4px\">second <b>bold</b> and <i>italic</i> words</p>"
    "<div><p>inside a division</p><p>and its second</p></div>"
    "<table border=1 cellpadding=2><tr><td>code</td><td>price</td></tr><tr><td>600001</td><td>12.34</td></tr></table>"
    "<ul><li>one item</li><li>two items</li></ul><p></p><pre>pre  text</pre><p>last line</p>";

TEST(EditRendering, RandomEditsKeepThePageAsAWholeBuild) {
  std::mt19937 rng(146);
  int patched = 0;
  for (int round = 0; round < 20; ++round) {
    EditedPage e(kMixedBody);
    for (int step = 0; step < 12; ++step) {
      std::vector<Node*> texts = e.Texts();
      ASSERT_FALSE(texts.empty());
      Node* t = texts[rng() % texts.size()];
      int off = int(rng() % (t->text.size() + 1));
      e.doc->Select({t->Self(), off}, {t->Self(), off});
      const char* op = "";
      switch (rng() % 8) {
        case 0:
        case 1: e.doc->TypeText(u"xy z"), op = "type"; break;
        case 2: e.doc->NewParagraph(), op = "enter"; break;
        case 3: e.doc->LineBreak(), op = "break"; break;
        case 4: e.doc->DeleteBackward(), op = "backspace"; break;
        case 5: e.doc->DeleteForward(), op = "delete"; break;
        case 6:
          e.doc->MoveCharacter(1, true);
          e.doc->MoveCharacter(1, true);
          e.doc->Exec(IDM_BOLD, 0, nullptr, nullptr), op = "bold";
          break;
        default: e.doc->Exec(IDM_UNDO, 0, nullptr, nullptr), op = "undo"; break;
      }
      ExpectSameAsWhole(e, "round " + std::to_string(round) + " step " + std::to_string(step) + " " + op + ": ");
      if (HasFatalFailure()) return;
    }
    patched += e.patched;
  }
  // Most edits stay inside one block: they must not all have fallen back to a whole build.
  EXPECT_GT(patched, 100);
}

// A paint hands the page engine only the blocks that reach into its clip: painted in narrow
// bands, the page looks as painted at once.
TEST(EditRendering, PaintsInBandsMatchOnePaint) {
  EditedPage e(std::string(kMixedBody) + kMixedBody);
  for (int sy : {0, 150, 400})
    for (int band : {7, 40}) EXPECT_EQ(Pixels(*e.page, sy, band), Pixels(*e.page, sy)) << sy << " " << band;
}

// Which edits are laid out block by block, and which pages are always built whole.
TEST(EditRendering, EditsInOneBlockAreLaidOutAlone) {
  struct Case {
    const char* body;
    std::function<void(qhtml::EditDocument&, Node* text)> edit;
    bool patched;
  } cases[] = {
      {"<p>one</p><p>two</p><p>three</p>", [](auto& d, Node*) { d.TypeText(u"abc"); }, true},
      {"<p>one</p><p>two</p><p>three</p>", [](auto& d, Node*) { d.NewParagraph(); }, true},
      {"<p>one</p><p>two</p><p>three</p>", [](auto& d, Node*) { d.DeleteBackward(); }, true},  // joins two
      {"<table border=1><tr><td>one</td><td>two</td></tr></table><p>after</p>",
       [](auto& d, Node*) { d.TypeText(u"x"); }, true},
      {"<h2>one</h2><p>two</p>", [](auto& d, Node*) { d.LineBreak(); }, true},
      // A float reaches over the blocks beside it.
      {"<p><img style=\"float:left\" width=20 height=60>one</p><p>two</p>", [](auto& d, Node*) { d.TypeText(u"x"); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EditedPage e(c.body);
    std::vector<Node*> texts = e.Texts();
    Node* second = texts.size() > 1 ? texts[1] : texts[0];
    e.doc->Select({second->Self(), 0}, {second->Self(), 0});
    int before = e.patched;
    c.edit(*e.doc, second);
    EXPECT_EQ(e.patched > before, c.patched) << e.doc->HtmlUtf8();
    ExpectSameAsWhole(e, "");
  }
}

}  // namespace
