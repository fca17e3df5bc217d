// 系统 → 数据下载: the download window lists the markets the server delivers.
#include <string>

#include "Journey.h"

namespace journeys {
namespace {

class DownloadJourneys : public Journey {};

// The window opens on its own thread with its own connections; the server's markets fill its
// tree (white, with the market names in ink), and the tree stays on the screen while the
// window's other connections come up.
TEST_F(DownloadJourneys, TheDownloadWindowListsTheMarkets) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  const std::vector<int> titles = MenuTitles();
  ASSERT_FALSE(titles.empty());
  ASSERT_NE(OpenMenu(titles[0]).id, 0u) << "系统 opens no menu";
  Screen().Key("l");  // 数据下载(&L)...
  TopWindow download;
  WaitFor([&] {
    for (const TopWindow& w : Others())
      if (w.title.find("下载") != std::string::npos) download = w;
    return download.id != 0;
  }, 10);
  ASSERT_NE(download.id, 0u) << "数据下载 opened no window";
  Screen().Focus(download.id);
  // The tree: below the "下载内容" label at the window's left.
  const Rect tree{download.rect.x + 16, download.rect.y + 54, 200, 200};
  auto listed = [&] {
    const Image img = Screen().Grab(tree);
    int white = 0;
    for (uint32_t c : img.px) white += c == 0xFFFFFF;
    return white > tree.w * tree.h / 2 && img.Drawn(tree) > 200;
  };
  const bool shown = WaitFor(listed, 10);
  Shot("data-download");
  EXPECT_TRUE(shown) << "the download window's tree shows no list of markets";
  // Still there once the other connections have started.
  WaitFor([] { return false; }, 3);
  Screen().Focus(download.id);
  EXPECT_TRUE(WaitFor(listed, 3)) << "the list went from the screen";
  CloseOthers();
  ExpectNoErrors("data download");
}

}  // namespace
}  // namespace journeys
