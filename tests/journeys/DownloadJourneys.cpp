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

class DownloadJourneys : public Journey {
 protected:
  // 系统 → 数据下载 on the report; the window (id 0 when none opened).
  TopWindow OpenDownload() {
    const std::vector<int> titles = MenuTitles();
    if (titles.empty() || OpenMenu(titles[0]).id == 0) return {};
    Screen().Key("l");  // 数据下载(&L)...
    TopWindow download;
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (w.title.find("下载") != std::string::npos) download = w;
      return download.id != 0;
    }, 10);
    return download;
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

  // A commentary pop-up standing over a point of the screen, or id 0.
  TopWindow PopupOver(int x, int y) {
    for (const TopWindow& w : Others())
      if (IsCommentaryPopup(w) && w.rect.Contains(x, y)) return w;
    return {};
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
  const bool shown = WaitFor([&] { return Listed(download); }, 10);
  Shot("data-download");
  EXPECT_TRUE(shown) << "the download window's tree shows no list of markets";
  // Still there once the other connections have started.
  WaitFor([] { return false; }, 3);
  Screen().Focus(download.id);
  EXPECT_TRUE(WaitFor([&] { return Listed(download); }, 3)) << "the list went from the screen";
  CloseOthers();
  ExpectNoErrors("data download");
}

// 添加商品 opens the keyboard wizard beside the window; the security chosen there joins the
// tree checked, and 开始 with 全部补充 downloads its whole day history: the progress bar fills
// and the security's day file is in the installation's data folder.
TEST_F(DownloadJourneys, AChosenSecurityIsDownloadedIntoItsDayFile) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  const std::string code = CopyFocusedCode();
  ASSERT_TRUE(IsCode(code)) << "the report's first row gave no code: '" << code << "'";
  CloseOthers();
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

  const TopWindow download = OpenDownload();
  ASSERT_NE(download.id, 0u) << "数据下载 opened no window";
  ASSERT_TRUE(WaitFor([&] { return Listed(download); }, 10)) << "the download window lists no markets";
  const int x = download.rect.x, y = download.rect.y;

  const std::vector<TopWindow> before = Others();
  Screen().Click(x + kAddX, y + kAddY);
  TopWindow wizard;
  WaitFor([&] {
    for (const TopWindow& w : NewSince(before))
      if (w.title.find("精灵") != std::string::npos) wizard = w;
    return wizard.id != 0;
  }, 5);
  ASSERT_NE(wizard.id, 0u) << "添加商品 opened no keyboard wizard";
  Screen().Type(code);
  WaitFor([] { return false; }, 1);
  Screen().Key("Return");
  ASSERT_TRUE(WaitFor([&] { return NewSince(before).empty() || PopupOver(x + kStartX, y + kStartY).id; }, 3))
      << "Enter left the keyboard wizard open";

  Screen().Click(x + kAllX, y + kAllY);
  // The commentary pop-up may come over the button meanwhile: the button's key then presses it.
  if (PopupOver(x + kStartX, y + kStartY).id) Screen().Key("b", {"alt"});
  else Screen().Click(x + kStartX, y + kStartY);
  const Rect bar{x + kProgress.x, y + kProgress.y, kProgress.w, kProgress.h};
  const bool written = WaitFor([&] { return downloaded() > 0; }, 15);
  Shot("data-download-security");
  EXPECT_TRUE(written) << "开始 wrote no " << dayFile << " into the installation";
  EXPECT_EQ(downloaded() % 40, 0) << dayFile << " holds no whole K-line records";
  const Image progress = Screen().Grab(bar);
  int filled = 0;
  for (uint32_t c : progress.px) filled += (c & 0xFF) > 96 && (c >> 8 & 0xFF) < 96 && (c >> 16 & 0xFF) < 96;
  EXPECT_GT(filled, bar.w * bar.h / 3) << "the progress bar shows nothing of the download";
  CloseOthers();
  ExpectNoErrors("data download of a security");
}

}  // namespace
}  // namespace journeys
