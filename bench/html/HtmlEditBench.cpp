// Typing one character in the middle of a 200 KB document of news paragraphs and tables in
// the HTML editing component: the edit, the changed block drawn and laid out again, and the
// paint of the visible part; beside it a plain parse and layout of the same text by the page
// engine. "edit_ms" is what a keystroke costs (one 60 Hz frame is 16.7 ms); "ratio" is the
// edit's time over the plain layout's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "platform/html/HtmlDom.h"
#include "platform/html/HtmlEdit.h"
#include "platform/html/HtmlEditCore.h"
#include "platform/html/HtmlEditRendering.h"
#include "platform/html/HtmlPage.h"

namespace {

using EditClock = std::chrono::steady_clock;
constexpr int kEditWidth = 1024, kEditHeight = 768;

struct QuietHost : qhtml::PageHost {
  void OnPageTitle(const std::string&) override {}
  void OnPageCursor(bool) override {}
  bool LoadSubresource(const std::string&, std::string&, bool) override { return false; }
};

std::string NewsDocument() {
  std::string html = "<html><head><style>body{font-size:16px}</style></head><body>";
  for (int i = 0; html.size() < 200 * 1024; ++i) {
    html += "<p>\xE6\xB2\xAA\xE6\xB7\xB1\xE4\xB8\xA4\xE5\xB8\x82 " + std::to_string(i) +  // 沪深两市
            " market news paragraph with <b>bold</b> words and a <a href=\"n.htm\">link</a>, closing at the bell.</p>";
    if (i % 10 == 0) {
      html += "<table border=1 cellpadding=2><tr><td>code</td><td>price</td><td>change</td></tr>";
      for (int r = 0; r < 5; ++r) html += "<tr><td>60000" + std::to_string(r) + "</td><td>12.34</td><td>+0.5%</td></tr>";
      html += "</table>";
    }
  }
  return html + "</body></html>";
}

struct EditSurface {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(kEditWidth, kEditHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ~EditSurface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void BM_TypeOneCharacter(benchmark::State& state) {
  const std::string html = NewsDocument();
  QuietHost host;
  EditSurface surface;
  RECT clip{0, 0, kEditWidth, kEditHeight};
  qhtml::EditDocument* doc = qhtml::EditDocument::Create();
  doc->LoadUtf8(html, "file:///news.htm");
  BSTR on = SysAllocStringA("On");
  doc->Document()->put_designMode(on);
  SysFreeString(on);
  std::unique_ptr<qhtml::Page> page;
  qhtml::EditRendering rendering;
  // What the document window does after every change: the changed blocks laid out again, or
  // the page built whole when that cannot be done.
  doc->changed = [&](qhtml::dom::Node*) {
    if (page && rendering.Patch(*doc->Root(), *page)) return;
    page = std::make_unique<qhtml::Page>(host, rendering.Html(*doc->Root()), "file:///news.htm", "utf-8", 2);
    page->Layout(kEditWidth, kEditHeight);
  };
  doc->changed(nullptr);
  std::vector<qhtml::dom::NodeP> paragraphs;
  qhtml::dom::Collect(doc->Root(), "P", paragraphs);
  qhtml::dom::Node* middle = paragraphs[paragraphs.size() / 2]->children.front().get();
  double editSeconds = 0;
  for (auto _ : state) {
    doc->Select({middle->Self(), 3}, {middle->Self(), 3});
    const auto t0 = EditClock::now();
    doc->TypeText(u"x");
    // The window shows the part of the page around the caret.
    int sy = 0;
    RECT r;
    if (page->ElementBox(rendering.IdOf(middle), r)) sy = std::max(0, int(r.top) - kEditHeight / 2);
    page->Draw(surface.dc, 0, sy, clip);
    editSeconds += std::chrono::duration<double>(EditClock::now() - t0).count();
  }
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 20));
  const auto t0 = EditClock::now();
  for (int64_t i = 0; i < reps; ++i) {
    qhtml::Page plain(host, html, "file:///news.htm", "utf-8", 2);
    plain.Layout(kEditWidth, kEditHeight);
  }
  const double plainSeconds = std::chrono::duration<double>(EditClock::now() - t0).count() / double(reps);
  doc->changed = nullptr;
  doc->Release();
  const double perEdit = editSeconds / double(state.iterations());
  state.counters["edit_ms"] = perEdit * 1e3;
  state.counters["layout_ms"] = plainSeconds * 1e3;
  state.counters["ratio"] = perEdit / plainSeconds;
}
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMillisecond);

// The editor's clean-up dissolves every child of an element n children wide, from the last to
// the first, joining the texts that meet, as removeNode does; beside it the parse of the same
// document, which costs its length. "ratio" is the dissolving's time over the parse's: when a
// step costs the element's width it grows fourfold from 10,000 to 40,000 children; what is left
// of its growth is the move of the joined text as each new piece joins it at the front.
void BM_DissolveWideElement(benchmark::State& state) {
  const int n = int(state.range(0));
  std::string html = "<body>";
  for (int i = 0; i < n; ++i) html += "<center>x</center>";
  double dissolveSeconds = 0, parseSeconds = 0;
  for (auto _ : state) {
    auto t0 = EditClock::now();
    qhtml::dom::NodeP doc = qhtml::dom::ParseDocument(html);
    parseSeconds += std::chrono::duration<double>(EditClock::now() - t0).count();
    qhtml::dom::Node* body = qhtml::dom::Body(doc.get());
    t0 = EditClock::now();
    for (size_t i = body->children.size(); i-- > 0;) {
      if (i >= body->children.size() || !body->children[i]->IsElement()) continue;
      qhtml::dom::Node* child = body->children[i].get();
      const size_t at = size_t(child->Index());
      const size_t last = at + child->children.size();
      qhtml::dom::Unwrap(child);
      qhtml::edit::MergeTexts(body, at ? at - 1 : 0, last);
    }
    dissolveSeconds += std::chrono::duration<double>(EditClock::now() - t0).count();
    if (body->children.size() != 1) state.SkipWithError("the texts did not join");
  }
  const double runs = double(std::max<int64_t>(1, state.iterations()));
  state.counters["dissolve_ms"] = dissolveSeconds / runs * 1e3;
  state.counters["parse_ms"] = parseSeconds / runs * 1e3;
  state.counters["ratio"] = dissolveSeconds / parseSeconds;
}
BENCHMARK(BM_DissolveWideElement)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
