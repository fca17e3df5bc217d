// 系统 → 数据下载: the download window lists the markets the server delivers, takes a security
// chosen in the keyboard wizard and downloads its day file into the installation.
#include <filesystem>
#include <string>
#include <vector>

#include "Journey.h"

namespace fs = std::filesystem;

namespace journeys {
namespace {

// Points of the download window, from its top-left corner (the window as the window tree
// gives it, frame included).
constexpr int kAddX = 431, kAddY = 210;      // 添加商品
constexpr int kAllX = 260, kAllY = 68;       // 全部补充
constexpr int kStartX = 305, kStartY = 181;  // 开始
const Rect kProgress{15, 332, 470, 12};      // the progress bar
const Rect kStatus{15, 308, 130, 14};        // the status line, left of a centred pop-up

class DownloadJourneys : public Journey {
 protected:
  // The code of the report's focused row, copied with Ctrl+C. A commentary pop-up that came of
  // its own takes the keys, and the copy gives nothing: it is closed and the copy made again.
  std::string ReportRowCode() {
    std::string code = CopyFocusedCode();
    for (int attempt = 0; attempt < 2 && !IsCode(code); ++attempt) {
      ClosePopups();
      FocusMain();
      code = CopyFocusedCode();
    }
    return code;
  }
  // 系统 → 数据下载 on the report; the window (id 0 when none opened). A menu that a box of the
  // start-up took away is opened once more.
  TopWindow OpenDownload() {
    TopWindow download;
    for (int attempt = 0; attempt < 2 && !download.id; ++attempt) {
      const std::vector<int> titles = MenuTitles();
      if (titles.empty() || OpenMenu(titles[0]).id == 0) continue;
      Screen().Key("l");  // 数据下载(&L)...
      WaitFor([&] {
        for (const TopWindow& w : Others())
          if (w.title.find("下载") != std::string::npos) download = w;
        return download.id != 0;
      }, kPatience);
    }
    // Its clicks are given where it stands once placed.
    return download.id ? Placed(download) : download;
  }

  // The tree (below the "下载内容" label at the window's left) white and inked: the markets
  // are listed.
  bool Listed(const TopWindow& download) {
    const Rect tree{download.rect.x + 16, download.rect.y + 54, 200, 200};
    const Image img = Screen().Grab(tree);
    int white = 0;
    for (uint32_t c : img.px) white += c == 0xFFFFFF;
    return white > tree.w * tree.h / 2 && img.Drawn(tree) > 200;
  }

  // The download window once it lists the markets; id 0, with the journey failed, when it
  // does not open or list them.
  TopWindow OpenListedDownload() {
    const TopWindow download = OpenDownload();
    if (!download.id) {
      ADD_FAILURE() << "数据下载 opened no window";
      return {};
    }
    if (!WaitFor([&] { return Listed(download); }, kPatience)) {
      ADD_FAILURE() << "the download window lists no markets";
      return {};
    }
    return download;
  }

  // A commentary pop-up standing over a point of the screen, or id 0.
  TopWindow PopupOver(int x, int y) {
    for (const TopWindow& w : Others())
      if (IsCommentaryPopup(w) && w.rect.Contains(x, y)) return w;
    return {};
  }

  // The program's front window on the display, commentary pop-ups aside.
  unsigned long Front() {
    unsigned long front = 0;
    for (const TopWindow& w : Screen().Windows(App().Pid()))
      if (w.mapped && !IsCommentaryPopup(w) && w.rect.w > 1 && w.rect.h > 1) front = w.id;
    return front;
  }
  // Before a click in the download window: the window stands in front of the main window, as
  // it came. One that went behind by itself (seen on a loaded machine) is brought to the front
  // as a person brings it, from the window system, so that the click does not land on the
  // report instead.
  void ToFront(const TopWindow& download, const std::string& step) {
    const bool front = Front() == download.id;
    Check("download-window-behind", front, "the download window is still in front " + step);
    if (front) return;
    Screen().Raise(download.id);
    WaitFor([&] { return Front() == download.id; }, kPatience);
  }
  // 添加商品 with the code chosen in the keyboard wizard, then 全部补充 and 开始; false, with the
  // journey failed, when the wizard did not open or did not close.
  bool StartWholeDownload(const TopWindow& download, const std::string& code) {
    const int x = download.rect.x, y = download.rect.y;
    const std::vector<TopWindow> before = Others();
    ToFront(download, "when 添加商品 is clicked");
    Screen().Click(x + kAddX, y + kAddY);
    TopWindow wizard;
    WaitFor([&] {
      for (const TopWindow& w : NewSince(before))
        if (w.title.find("精灵") != std::string::npos) wizard = w;
      return wizard.id != 0;
    }, kPatience);
    if (!wizard.id) {
      ADD_FAILURE() << "添加商品 opened no keyboard wizard";
      return false;
    }
    Screen().Type(code);
    Settle(1);
    Screen().Key("Return");
    // A commentary pop-up that came meanwhile is no window of the wizard's.
    const auto wizardGone = [&] {
      for (const TopWindow& w : NewSince(before))
        if (!IsCommentaryPopup(w)) return false;
      return true;
    };
    if (!WaitFor(wizardGone, kPatience)) {
      ADD_FAILURE() << "Enter left the keyboard wizard open";
      return false;
    }
    ToFront(download, "when 全部补充 and 开始 are clicked");
    Screen().Click(x + kAllX, y + kAllY);
    // The commentary pop-up may come over the button meanwhile: the button's key then presses it.
    if (PopupOver(x + kStartX, y + kStartY).id) Screen().Key("b", {"alt"});
    else Screen().Click(x + kStartX, y + kStartY);
    return true;
  }
  // The download window is closed by its close box: it does not close on Escape, and the keys
  // that answer a box would go to the main window's report behind it.
  void CloseDownload(const TopWindow& download) {
    ToFront(download, "when it is closed");
    // Its close box where the window stands now.
    Rect now = download.rect;
    for (const TopWindow& w : Others())
      if (w.id == download.id) now = w.rect;
    // The window gets the focus with the click, as a click-to-focus window manager gives it.
    Screen().Focus(download.id);
    Screen().Click(now.Right() - 15, now.y + 10);
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (w.id == download.id) return false;
      return true;
    }, kPatience);
    CloseOthers();
  }
};

// The window opens on its own thread with its own connections; the server's markets fill its
// tree (white, with the market names in ink), and the tree stays on the screen while the
// window's other connections come up.
TEST_F(DownloadJourneys, TheDownloadWindowListsTheMarkets) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  const TopWindow download = OpenDownload();
  ASSERT_NE(download.id, 0u) << "数据下载 opened no window";
  Screen().Focus(download.id);
  const bool shown = WaitFor([&] { return Listed(download); }, kPatience);
  Shot("data-download");
  EXPECT_TRUE(shown) << "the download window's tree shows no list of markets";
  // Still there once the other connections have started.
  Settle(3);
  Screen().Focus(download.id);
  EXPECT_TRUE(WaitFor([&] { return Listed(download); }, kPatience)) << "the list went from the screen";
  CloseDownload(download);
  ExpectNoErrors("data download");
}

// 添加商品 opens the keyboard wizard beside the window; the security chosen there joins the
// tree checked, and 开始 with 全部补充 downloads its whole day history: the progress bar fills
// and the security's day file is in the installation's data folder.
TEST_F(DownloadJourneys, AChosenSecurityIsDownloadedIntoItsDayFile) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  const std::string code = ReportRowCode();
  ASSERT_TRUE(IsCode(code)) << "the report's first row gave no code: '" << code << "'";
  NewErrors();
  const std::string dayFile = code + ".day";
  auto downloaded = [&] {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(App().Home() + "/data", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->path().filename() == dayFile && it->path().parent_path().filename() == "day")
        return static_cast<long long>(fs::file_size(it->path(), ec));
    return 0LL;
  };
  ASSERT_EQ(downloaded(), 0) << "the installation has " << dayFile << " before the download";

  const TopWindow download = OpenListedDownload();
  ASSERT_NE(download.id, 0u);
  const int x = download.rect.x, y = download.rect.y;

  ASSERT_TRUE(StartWholeDownload(download, code));
  const Rect bar{x + kProgress.x, y + kProgress.y, kProgress.w, kProgress.h};
  const bool written = WaitFor([&] { return downloaded() > 0; }, kPatience);
  // The bar is drawn once the window takes the progress in, which on a busy program comes
  // after the file.
  const auto filled = [&] {
    int n = 0;
    for (uint32_t c : Screen().Grab(bar).px) n += (c & 0xFF) > 96 && (c >> 8 & 0xFF) < 96 && (c >> 16 & 0xFF) < 96;
    return n;
  };
  const bool progressed = written && WaitFor([&] { return filled() > bar.w * bar.h / 3; }, kPatience);
  Shot("data-download-security");
  EXPECT_TRUE(written) << "开始 wrote no " << dayFile << " into the installation";
  // Read while it is being written, the file may end in a part of a record.
  EXPECT_TRUE(WaitFor([&] { return downloaded() % 40 == 0; }, kPatience))
      << dayFile << " holds no whole K-line records: " << downloaded() << " bytes";
  EXPECT_TRUE(progressed) << "the progress bar shows nothing of the download (" << filled() << " pixels)";
  CloseDownload(download);
  ExpectNoErrors("data download of a security");
}

// With the security's day file downloaded, a person writes a selection formula in the formula
// editor and runs it in the selection window. The editor names its fields and offers the
// formula's kind; a description typed into the parameter field is refused with the reason
// (not kept as a parameter). The formula, saved as a 条件选股 one, selects the downloaded
// security: its row in the result grid shows the security's quotes. Put together with a
// built-in formula in the combined conditions (any one to hold), it selects it again.
TEST_F(DownloadJourneys, AFormulaWrittenInTheEditorSelectsTheDownloadedSecurityWithItsQuotes) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  // The client area of a pop-up of the formula component begins below its caption.
  constexpr int kLeft = 4, kTop = 22;
  const auto clientRect = [&](const TopWindow& w, int l, int t, int r, int b) {
    return Rect{w.rect.x + kLeft + l, w.rect.y + kTop + t, r - l, b - t};
  };
  const auto clickAt = [&](const TopWindow& w, int x, int y) { Screen().Click(w.rect.x + kLeft + x, w.rect.y + kTop + y); };
  const auto gone = [&](const TopWindow& w) {
    return WaitFor([&] {
      for (const TopWindow& o : Others())
        if (o.id == w.id) return false;
      return true;
    }, kPatience);
  };

  // 公式管理 (Ctrl+F), 新建: the editor.
  FocusMain();
  Screen().Key("f", {"ctrl"});
  const TopWindow manager = PlacedWindowTitled("公式管理");
  ASSERT_NE(manager.id, 0u) << "Ctrl+F opened no formula management";
  clickAt(manager, 338, 20);  // 新建
  const TopWindow editor = PlacedWindowTitled("公式编辑器");
  ASSERT_NE(editor.id, 0u) << "新建 opened no formula editor";
  Settle(1);
  const Image face = Screen().Grab(editor.rect);
  // 名称, 类型, 描述, 参数 and 公式 stand beside their fields.
  const Rect labels[] = {clientRect(editor, 8, 11, 62, 29), clientRect(editor, 262, 11, 312, 29),
                         clientRect(editor, 8, 39, 62, 57), clientRect(editor, 8, 67, 62, 85),
                         clientRect(editor, 8, 94, 62, 112)};
  int labelled = 0;
  for (const Rect& r : labels) labelled += face.Drawn(r) > 20;
  Shot("formula-editor");
  Check(nullptr, labelled == 5, "the editor names its five fields: " + std::to_string(labelled) + " labels drawn");
  // The kind: 条件选股, the second of the list.
  clickAt(editor, 380, 19);
  Settle(0.5);
  Screen().Key("Down");
  Screen().Key("Return");
  clickAt(editor, 150, 19);
  Screen().Type("JUPDAY");
  clickAt(editor, 250, 75);
  Screen().Type("rising days");  // a description where the parameters go
  clickAt(editor, 200, 200);
  Screen().Type("X:CLOSE>0;");
  const Rect status = clientRect(editor, 8, 296, 460, 330);
  const Image statusBefore = Screen().Grab(status);
  clickAt(editor, 346, 348);  // 保存
  const bool refused = WaitFor([&] { return Screen().Grab(status).Changed(statusBefore, status) > 40; }, kPatience);
  Shot("formula-editor-bad-parameters");
  Check(nullptr, refused, "a parameter item that is no NAME=number is refused in the status line");
  // The parameters made right (the refused text stands selected in its field), and a
  // description where it belongs: saved, the editor closes.
  Screen().Type("N=3");
  clickAt(editor, 250, 47);
  Screen().Type("rising days");
  clickAt(editor, 346, 348);
  Check(nullptr, gone(editor), "the formula is saved and the editor closes");
  CloseOthers();

  // 工具 → 综合选股: the selection window; the new formula is the last of its tree.
  const std::vector<int> titles = MenuTitles();
  ASSERT_GE(titles.size(), 5u);
  ASSERT_NE(OpenMenu(titles[4]).id, 0u);
  Screen().Key("Down");
  Screen().Key("Return");
  const TopWindow selection = PlacedWindowTitled("条件选股");
  ASSERT_NE(selection.id, 0u) << "综合选股 opened no selection window";
  Settle(1);
  clickAt(selection, 100, 28);  // the first formula
  Screen().Key("End");          // the last: the user's own come after the built-in ones
  const Rect runStatus = clientRect(selection, 312, 240, 704, 264);
  const auto run = [&](const char* shot) {
    const Image before = Screen().Grab(runStatus);
    clickAt(selection, 470, 222);  // 执行选股
    WaitFor([&] { return Screen().Grab(runStatus).Changed(before, runStatus) > 40; }, kPatience);
    Settle(3);  // the rows' quotes come from the server
    Shot(shot);
  };
  run("selection-of-the-formula");
  // The first row's 开盘, 现价, 涨跌 and 总手 cells, right of the name: digits drawn in them.
  const auto quotesShown = [&] {
    const Rect cells = clientRect(selection, 222, 272 + 22, 430, 272 + 40);
    return WaitFor([&] { return Screen().Grab(cells).Drawn(cells) > 150; }, kPatience);
  };
  Check(nullptr, quotesShown(), "the selected security's row shows its quotes (开盘, 现价, 涨跌, 总手)");
  // Combined with the first built-in formula, any one to hold: still selected.
  clickAt(selection, 660, 100);  // 加入条件 (the user's formula)
  clickAt(selection, 100, 28);   // the first built-in formula
  clickAt(selection, 660, 100);
  clickAt(selection, 470, 172);  // 之一成立(或)
  run("selection-combined");
  Check(nullptr, quotesShown(), "the combined selection (any one to hold) selects the security again with its quotes");
  CloseOthers();
  ExpectNoErrors("a formula written in the editor and run in the selection window");
}

// The download window belongs to the main window: a click on the report beside it leaves it
// in front, where it takes the clicks a person gives it: 开始 with nothing checked says so in
// the status line, and the window stays in front.
TEST_F(DownloadJourneys, TheWindowStaysInFrontOfTheMainWindowAndTakesItsClicks) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  const TopWindow download = OpenListedDownload();
  ASSERT_NE(download.id, 0u);
  const int x = download.rect.x, y = download.rect.y;
  const Rect status{x + kStatus.x, y + kStatus.y, kStatus.w, kStatus.h};
  ASSERT_TRUE(WaitFor([&] { return Screen().Grab(status).Drawn(status) < 10; }, kPatience))
      << "the status line is not empty";

  const Rect page = PageArea();
  Screen().Click(page.x + 60, page.y + 200);
  Check("download-window-behind", !WaitFor([&] { return Front() != download.id; }, 2),
        "a click on the report leaves the download window in front of the main window");
  // A pop-up over the button is closed first; one that comes over it between that look and the
  // click takes the click, and is closed for the click to be given again.
  bool answered = false;
  for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
    if (const TopWindow popup = PopupOver(x + kStartX, y + kStartY); popup.id) {
      Screen().Click(popup.rect.Right() - 15, popup.rect.y + 10);
      WaitFor([&] { return !PopupOver(x + kStartX, y + kStartY).id; }, kPatience);
    }
    ASSERT_TRUE(WaitFor([&] { return Front() == download.id; }, kPatience)) << "the download window is not in front";
    Screen().Click(x + kStartX, y + kStartY);
    WaitFor([&] { return (answered = Screen().Grab(status).Drawn(status) > 30) || PopupOver(x + kStartX, y + kStartY).id; },
            kPatience);
  }
  Shot("data-download-in-front");
  EXPECT_TRUE(answered) << "开始 in the download window said nothing";
  EXPECT_EQ(Front(), download.id) << "the click on 开始 put the download window behind the main window";
  CloseDownload(download);
  ExpectNoErrors("download window in front of the main window");
}

}  // namespace
// The server's notice: RTF whose source is one long line (a long font table, then "系统维护",
// a paragraph break and "maintenance"), written without blanks to pass as one argument.
std::string RtfNotice() {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134\\'cb\\'ce\\'cc\\'e5;}";
  for (int i = 1; i < 40; ++i) rtf += "{\\f" + std::to_string(i) + "\\fswiss\\fcharset0Arial;}";
  return rtf + "}\\f0\\'cf\\'b5\\'cd\\'b3\\'ce\\'ac\\'bb\\'a4\\par{}maintenance}";
}

// A server that announces something to the downloading window: its notice comes in the
// program's notice window, over the download window, closed by its 关闭.
class DownloadNoticeJourneys : public DownloadJourneys {
 public:
  static void SetUpTestSuite() {
    Journey::SetUpTestSuite();  // the program of the suite before ends here
    if (s_program) s_program->SetSimOptions("--download-notice " + RtfNotice());
  }
  static void TearDownTestSuite() {
    if (s_program) {
      s_program->Stop();
      s_program->SetSimOptions("");
    }
    Journey::TearDownTestSuite();
  }
};

TEST_F(DownloadNoticeJourneys, TheServersNoticeComesInTheNoticeWindow) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  const std::string code = ReportRowCode();
  ASSERT_TRUE(IsCode(code)) << "the report's first row gave no code: '" << code << "'";
  NewErrors();
  const TopWindow download = OpenListedDownload();
  ASSERT_NE(download.id, 0u);
  const std::vector<TopWindow> before = Others();
  ASSERT_TRUE(StartWholeDownload(download, code));
  TopWindow notice;
  WaitFor([&] {
    for (const TopWindow& w : NewSince(before))
      if (w.title.find("提示") != std::string::npos) notice = w;  // 信息提示
    return notice.id != 0;
  }, kPatience);
  Shot("data-download-notice");
  ASSERT_NE(notice.id, 0u) << "the server's notice came in no notice window";
  const Rect over = download.rect;
  EXPECT_TRUE(over.Contains(notice.rect.x + notice.rect.w / 2, notice.rect.y + notice.rect.h / 2))
      << "the notice stands centred over the download window";
  // Two short lines: the window is as small as a notice gets, not as wide as the RTF's source.
  EXPECT_LT(notice.rect.w, 300) << "the RTF notice is sized to its source's lines, not its text";
  EXPECT_LT(notice.rect.h, 200) << "the RTF notice is taller than its two lines need";
  // Its two lines, in the text box below the caption, not the RTF's markup.
  const Rect lines{notice.rect.x + 6, notice.rect.y + 24, notice.rect.w - 12, 28};
  EXPECT_GT(Screen().Grab(lines).Drawn(lines), 100) << "the notice shows no text";
  // 关闭 is the window's default button.
  Screen().Focus(notice.id);
  Screen().Key("Return");
  EXPECT_TRUE(WaitFor([&] {
    for (const TopWindow& w : Others())
      if (w.id == notice.id) return false;
    return true;
  }, kPatience)) << "关闭 left the notice open";
  CloseDownload(download);
  ExpectNoErrors("a server notice in the download window");
}

}  // namespace journeys
