// An info item's attachment as a person fetches it: the info service's item shows its text
// with a link for each attachment; a click on a link opens the download window with the file's
// name and leaves the item and its row as they were, and 下载 brings the file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Journey.h"

namespace fs = std::filesystem;

namespace journeys {
namespace {

constexpr uint32_t kLink = 0x0000FF;       // a page's links; also the download window's file name
constexpr uint32_t kChosenRow = 0x0A246A;  // the chosen row of a list

// The first pixel of a colour in a region, scanned row by row; y -1 when there is none.
std::pair<int, int> FirstOf(const Image& img, const Rect& r, uint32_t colour) {
  for (int y = r.y; y < r.Bottom() && !img.Empty(); ++y)
    for (int x = r.x; x < r.Right(); ++x)
      if (img.At(x, y) == colour) return {x, y};
  return {-1, -1};
}

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec)) out.push_back(e.path().filename().string());
  return out;
}

// Whether the desktop has a program that opens documents (xdg-open on the search path).
bool HasOpener() {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    if (!dir.empty() && access((dir + "/xdg-open").c_str(), X_OK) == 0) return true;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

class InfoAttachJourneys : public Journey {
 protected:
  TopWindow Titled(const std::string& part) {
    for (const TopWindow& w : Others())
      if (w.title.find(part) != std::string::npos) return w;
    return {};
  }
  // The market commentary pop-ups closed with their close boxes: they come of their own and
  // would cover the windows this journey clicks in.
  void ClosePopups() {
    for (const TopWindow& w : Others())
      if (IsCommentaryPopup(w)) Screen().Click(w.rect.Right() - 15, w.rect.y + 10);
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (IsCommentaryPopup(w)) return false;
      return true;
    }, kPatience);
  }
};

TEST_F(InfoAttachJourneys, AnAttachmentLinkOpensItsDownloadWindowAndTheFileArrives) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  // Ctrl+F1 shows the info-tree bar, which opens its chosen item, the service's column, in the
  // info browser (a bar left shown by an earlier journey is hidden by the first press, and
  // the second comes once the first has surely been taken).
  TopWindow browser;
  for (int attempt = 0; attempt < 2 && !browser.id; ++attempt) {
    const std::vector<TopWindow> before = Others();
    FocusMain();
    Screen().Key("F1", {"ctrl"});
    WaitFor([&] {
      for (const TopWindow& w : NewSince(before))
        // (the start-up's "请等待..." box is as large, and may show meanwhile on a slow start)
        if (!IsCommentaryPopup(w) && w.title.find("请等待") == std::string::npos && w.rect.w > 200 && w.rect.h > 200)
          browser = w;
      return browser.id != 0;
    }, kRetryPatience);
  }
  ASSERT_NE(browser.id, 0u) << "the info-tree bar opened no info browser";
  // The list and the item's text where the browser stands: it is looked up again while its
  // content comes, as a window that a busy program places after it first showed has moved.
  Rect list, view;
  const auto place = [&] {
    for (const TopWindow& w : Others())
      if (w.id == browser.id) browser.rect = w.rect;
    list = {browser.rect.x + 10, browser.rect.y + 40, browser.rect.w - 40, 80};
    view = {browser.rect.x + 10, browser.rect.y + 175, browser.rect.w - 40, browser.rect.h - 200};
  };
  place();
  auto linkShown = [&] { return FirstOf(Screen().Grab(view), view, kLink).second >= 0; };
  // The reader moves up the list from the item it opened with (a click on its chosen row gives
  // the list the keys) to another one with an attachment: its text shows the attachment's link.
  int chosenRow = -1;
  WaitFor([&] {
    place();
    return linkShown() && (chosenRow = FirstOf(Screen().Grab(list), list, kChosenRow).second) >= 0;
  }, kPatience);
  ASSERT_GE(chosenRow, 0) << "the title list shows no chosen row";
  Screen().Click(list.x + list.w / 2, chosenRow + 8);
  bool chosen = false;
  for (int step = 0; step < 8 && !chosen; ++step) {
    const Image text = Screen().Grab(view);
    Screen().Key("Up");
    if (!WaitFor([&] { return Screen().Grab(view).Changed(text, view) > 100; }, kRetryPatience)) continue;
    chosen = WaitFor(linkShown, 2);
  }
  Shot("info-item-with-attachment");
  ASSERT_TRUE(chosen) << "no item of the service's column shows an attachment link";
  // Everything the reader sees is held still from here on; the browser asks its list again
  // every ten seconds.
  const auto shown = std::chrono::steady_clock::now();
  ClosePopups();
  // The chosen row by its place (its colours change with the focus).
  const int readRow = FirstOf(Screen().Grab(list), list, kChosenRow).second;
  const auto [linkX, linkY] = FirstOf(Screen().Grab(view), view, kLink);
  ASSERT_GE(linkY, 0) << "the attachment link went before it was clicked";
  const std::string tmp = App().OutDir() + "/tmp";
  const std::vector<std::string> filesBefore = FilesIn(tmp);
  NewErrors();
  Screen().Click(linkX + 3, linkY + 4);
  TopWindow download;
  WaitFor([&] { return (download = Titled("下载附件")).id != 0; }, kPatience);
  Shot("attachment-download-window");
  ASSERT_NE(download.id, 0u) << "the attachment link opened no download window";
  // The window names the file in its name field, drawn in the link colour.
  const Rect top{download.rect.x, download.rect.y, download.rect.w, download.rect.h / 3};
  int named = 0;
  WaitFor([&] {
    const Image img = Screen().Grab(top);
    named = 0;
    for (uint32_t c : img.px) named += c == kLink;
    return named > 30;
  }, kPatience);
  EXPECT_GT(named, 30) << "the download window shows no file name";
  EXPECT_TRUE(linkShown()) << "the link's click left the item's text for the page its address leads to";
  // 下载 asks the server for the file; with 自动打开文件 ticked it is saved as a temporary file
  // and handed to the desktop to open, and the window closes.
  ClosePopups();
  Screen().Click(download.rect.Right() - 184, download.rect.Bottom() - 23);
  std::string arrived;
  WaitFor([&] {
    for (const std::string& f : FilesIn(tmp))
      if (f.rfind("attach", 0) == 0 && std::find(filesBefore.begin(), filesBefore.end(), f) == filesBefore.end() &&
          fs::file_size(tmp + "/" + f) > 0)
        arrived = f;
    return !arrived.empty();
  }, kPatience);
  EXPECT_FALSE(arrived.empty()) << "下载 brought no attachment file into " << tmp;
  // The file is written before it is handed to the desktop, and the window closes only after
  // that: the run log is read once the window has gone, else a line the handing over writes
  // on a busy machine comes after this look and is taken for a fault of the journey's end.
  EXPECT_TRUE(WaitFor([&] { return Titled("下载附件").id == 0; }, kPatience))
      << "the download window stays after the file arrived";
  // A desktop without a program to open documents says so in the run log; any other line is a
  // fault.
  const bool opener = HasOpener();
  for (const std::string& e : NewErrors())
    if (opener || e.find("does not open") == std::string::npos) ADD_FAILURE() << "the run log says " << e;
  // The item stays as the reader left it, past the browser's next look at its list: the same
  // row chosen and its text with the link, not a page the link's address would lead to.
  std::this_thread::sleep_until(shown + std::chrono::seconds(11));
  ClosePopups();
  Shot("info-item-after-download");
  EXPECT_EQ(FirstOf(Screen().Grab(list), list, kChosenRow).second, readRow) << "the title list's chosen row moved";
  EXPECT_TRUE(linkShown()) << "the item's text with its attachment link is no longer shown";
  CloseOthers();
  // The info-tree bar goes as it came, so that the next journey finds the page where it was.
  FocusMain();
  Screen().Key("F1", {"ctrl"});
  ExpectNoErrors("attachment download");
}

}  // namespace
}  // namespace journeys
