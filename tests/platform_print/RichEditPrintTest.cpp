// A rich edit view printed: its text laid out for the printer across pages, between the
// margins, every paragraph once and in order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/afx/AfxRes.h"
#include "platform/afx/docview/PreviewView.h"
#include "platform/afx/controls/RichEditCtrl.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/base/MulDiv.h"
#include "tests/platform_print/PrintTestUtil.h"

namespace {

class CNotesView : public CRichEditView {
 public:
  void OnDraw(CDC*) override {}

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotesView, CRichEditView)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

// The words of a PDF page with their boxes, from pdftotext's bounding-box listing.
struct PdfWord {
  double xMin, yMin, xMax, yMax;
  std::string text;
};
std::vector<PdfWord> WordsOf(const std::string& pdf, int page) {
  std::string html = CommandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
                            "' - 2>/dev/null");
  std::vector<PdfWord> words;
  std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return words;
}

class RichEditPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::testing::TempDir() + "richedit_print_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    QSetPrintFolder(folder.c_str());
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Notes", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    view = new CNotesView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST,
                             nullptr));
    frame->SetActiveView(view);
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    QSetPrintFolder(nullptr);
  }
  std::string folder;
  CFrameWnd* frame = nullptr;
  CNotesView* view = nullptr;
};

TEST_F(RichEditPrint, TextRunsAcrossPagesBetweenTheMargins) {
  // Sixty numbered paragraphs, each long enough to wrap on the page.
  std::string text;
  for (int i = 1; i <= 60; ++i) {
    char para[300];
    snprintf(para, sizeof para,
             "P%02d \xB5\xDA%d\xB6\xCE the quick brown fox jumps over the lazy dog and keeps running far away, "
             "over the hills and through the woods until the evening comes P%02dend",
             i, i, i);  // 第N段
    text += para;
    if (i < 60) text += "\r\n";
  }
  view->GetRichEditCtrl().SetWindowText(text.c_str());
  view->SetMargins(CRect(1440, 2160, 1440, 1440));  // one inch, the top one and a half
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  const std::string pdf = QLastPrintFile();
  ASSERT_EQ(pdf, folder + "/Notes.pdf");

  int pages = 0;
  {
    std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    pages = std::stoi(info.substr(at + 6));
  }
  ASSERT_GE(pages, 2);
  EXPECT_LE(pages, 6);
  // Each paragraph's first and last word come once, in order, on a page; a paragraph may
  // start on one page and end on the next, never the other way round.
  std::vector<std::pair<int, int>> starts, ends;  // (page, paragraph)
  const double pageH = 841.92, pageW = 595.32;    // A4 in points
  for (int page = 1; page <= pages; ++page) {
    std::vector<PdfWord> words = WordsOf(pdf, page);
    ASSERT_FALSE(words.empty()) << "page " << page << " is blank";
    for (const PdfWord& w : words) {
      // Margins in points: 72 at the sides and bottom, 108 at the top (and some room for
      // the renderer's rounding of glyph boxes).
      EXPECT_GE(w.xMin, 72 - 1) << w.text << " on page " << page;
      EXPECT_LE(w.xMax, pageW - 72 + 1) << w.text << " on page " << page;
      EXPECT_GE(w.yMin, 108 - 1) << w.text << " on page " << page;
      EXPECT_LE(w.yMax, pageH - 72 + 1) << w.text << " on page " << page;
      int n = 0;
      if (sscanf(w.text.c_str(), "P%02d", &n) == 1 && w.text.size() == 3) starts.emplace_back(page, n);
      if (w.text.size() == 6 && sscanf(w.text.c_str(), "P%02dend", &n) == 1) ends.emplace_back(page, n);
    }
  }
  ASSERT_EQ(starts.size(), 60u);
  ASSERT_EQ(ends.size(), 60u);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(starts[size_t(i)].second, i + 1);
    EXPECT_EQ(ends[size_t(i)].second, i + 1);
    EXPECT_LE(starts[size_t(i)].first, ends[size_t(i)].first);
    EXPECT_LE(ends[size_t(i)].first, starts[size_t(i)].first + 1);
  }
  EXPECT_EQ(starts.front().first, 1);
  EXPECT_EQ(ends.back().first, pages);
  // The Chinese text prints as text too.
  EXPECT_NE(CommandOutput("pdftotext '" + pdf + "' - 2>/dev/null").find("\xE7\xAC\xAC" "60\xE6\xAE\xB5"), std::string::npos);
}

// The layout messages themselves: a measure-only pass gives where the next page starts and
// draws nothing; the band of that pass can be drawn after.
TEST_F(RichEditPrint, FormatRangeMeasuresAndDisplayBandDraws) {
  CRichEditCtrl& edit = view->GetRichEditCtrl();
  edit.SetWindowText("one\r\ntwo\r\nthree");
  HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  FORMATRANGE fr{};
  fr.hdc = fr.hdcTarget = printer;
  fr.rc = {1440, 1440, 1440 * 7, 1440 * 10};
  fr.rcPage = {0, 0, 11906, 16838};
  fr.chrg = {0, -1};
  EXPECT_EQ(edit.SendMessage(EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&fr)), 13);  // all of it
  fr.chrg = {4, 7};
  EXPECT_EQ(edit.SendMessage(EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&fr)), 7);  // "two"
  // An area one line high takes one line.
  fr.chrg = {0, -1};
  fr.rc.bottom = fr.rc.top + 300;
  EXPECT_EQ(edit.SendMessage(EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&fr)), 4);
  RECT band{600, 600, 4000, 1000};
  EXPECT_TRUE(edit.SendMessage(EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&band)));
  EXPECT_EQ(edit.SendMessage(EM_FORMATRANGE, FALSE, 0), 0);  // drops the layout
  EXPECT_FALSE(edit.SendMessage(EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&band)));
  DeleteDC(printer);
}

// The preview shows the printed page: the text stands inside the margins on the screen page.
TEST_F(RichEditPrint, PreviewShowsTheTextInsideTheMargins) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "\xA1\xF6\xA1\xF6\xA1\xF6\xA1\xF6 preview text\r\n";  // ■■■■
  view->GetRichEditCtrl().SetWindowText(text.c_str());
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  PumpUntilIdle();
  CView* active = frame->GetActiveView();
  ASSERT_TRUE(active && active->IsKindOf(RUNTIME_CLASS(CPreviewView)));
  auto* preview = static_cast<CPreviewView*>(active);
  preview->UpdateWindow();
  const CRect page = preview->GetPageRect(0);
  ASSERT_GT(page.Width(), 0);
  CClientDC dc(preview);
  // Dark pixels: none in the left margin, some just inside it, on the first line.
  const CSize paper = view->GetPaperSize();
  auto x = [&](int twips) { return page.left + MulDiv(twips, page.Width(), paper.cx); };
  auto y = [&](int twips) { return page.top + MulDiv(twips, page.Height(), paper.cy); };
  int inside = 0, margin = 0;
  for (int yy = y(1440); yy < y(1440 + 400); ++yy) {
    for (int xx = x(1800); xx < x(1800 + 1500); ++xx) inside += dc.GetPixel(xx, yy) == RGB(0, 0, 0);
    for (int xx = x(200); xx < x(1800) - 1; ++xx) margin += dc.GetPixel(xx, yy) == RGB(0, 0, 0);
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(margin, 0);
  frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  PumpUntilIdle();
  EXPECT_EQ(frame->GetActiveView(), view);
}

}  // namespace
