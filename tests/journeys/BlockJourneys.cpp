// Blocks as a person keeps them: a block named with a character the block catalogues cannot
// hold is refused with a message, and a list of common blocks that was emptied is still empty
// after the program is started again.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {
namespace {

namespace fs = std::filesystem;


class BlockJourneys : public Journey {
 protected:
  // The program's window whose title holds `title` (or is it), once it is mapped (id 0 when
  // none comes).
  TopWindow WaitWindow(const std::string& title, double seconds, bool exact = false) {
    TopWindow found;
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (exact ? w.title == title : Has(w.title, title)) found = w;
      return found.id != 0;
    }, seconds);
    // Its points are clicked and read where it stands once placed.
    return found.id ? Placed(found) : found;
  }
  // Clicks a point of a dialog given in the units of its template (width by height): the
  // window is the template scaled, with its caption above.
  void ClickDialog(const TopWindow& w, int templateW, int templateH, int x, int y) {
    const double scale = double(w.rect.w) / templateW;
    const int caption = w.rect.h - int(templateH * scale);
    Screen().Click(w.rect.x + int(x * scale), w.rect.y + caption + int(y * scale));
  }
  // Whether a row of the common-block list shows a tick: dark pixels inside its box (an
  // unticked box and a row without an item are white there).
  bool TickedRow(const TopWindow& dialog, int row) {
    const Rect inside{dialog.rect.x + 14, dialog.rect.y + 33 + 17 * row, 8, 7};
    const Image img = Screen().Grab(inside);
    for (uint32_t c : img.px)
      if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300) return true;
    return false;
  }
  bool AnyTicked(const TopWindow& dialog) {
    for (int row = 0; row < 8; ++row)
      if (TickedRow(dialog, row)) return true;
    return false;
  }
  // The window that `open` brings up; tried twice, as a pop-up that comes of its own (a market
  // commentary) may take the menu or the keys away in between. `open` tells whether it gave
  // what opens the window.
  TopWindow OpenWith(const std::function<bool()>& open, const std::string& title) {
    TopWindow w;
    for (int attempt = 0; attempt < 2 && !w.id; ++attempt) {
      CloseOthers();
      if (open()) w = WaitWindow(title, kPatience);
    }
    return w;
  }
  // The common blocks' dialog, as a person opens it: 工具 > 常用板块设置..., its row clicked once
  // the menu shows it (the menu found by its face: a click given on a page still filling in
  // after a start would open nothing).
  TopWindow OpenCommonBlocks() {
    return OpenWith([&] { return ChooseMenuItem(4, "常用板块设置..."); }, "选择范围");
  }
  // A program just started, with the boxes of its start closed and the report shown.
  bool StartedAgain() { return StartAgain() && StartedToReport(true); }
};

// A block named "A=B" would be listed as "A" and its securities lost: the name is refused with
// a message and no block file of that name is made.
TEST_F(BlockJourneys, ABlockNamedWithEqualsIsRefusedWithAMessage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  App().Mark();
  // A pop-up of the start (the market commentary) may take the keys on the way: the person
  // then starts again.
  TopWindow message;
  for (int attempt = 0; attempt < 2 && !message.id; ++attempt) {
    const TopWindow blocks = OpenWith([&] { Screen().Key("z", {"ctrl"}); return true; }, "添加到板块");
    ASSERT_NE(blocks.id, 0u) << "Ctrl+Z opens no block dialog";
    ClickDialog(blocks, 330, 210, 240, 43);  // 新建板块
    const TopWindow name = WaitWindow("新建板块", kPatience);
    if (!name.id) continue;
    // The name is typed once the box has the keys (its edit takes them a moment after).
    Screen().Focus(name.id);
    WaitFor([&] { return Screen().FocusedWindow() == name.id; }, kPatience);
    Settle(0.5);
    Screen().Type("A=B");
    Screen().Key("Return");
    message = WaitWindow("提示", kPatience, true);
  }
  EXPECT_NE(message.id, 0u) << "a block named A=B is refused with a message";
  Shot("block-name-refused");
  const bool logged = WaitFor([&] {
    for (const std::string& line : App().LogSinceMark())
      if (Has(line, "forbidden character refused: ") && Has(line, "=B")) return true;
    return false;
  }, kPatience);
  EXPECT_TRUE(logged) << "the refusal leaves a line in the run log";
  EXPECT_FALSE(fs::exists(App().Home() + "/Block/A=B.blk")) << "no block file of the refused name";
  if (message.id) {
    Screen().Focus(message.id);
    Screen().Key("Return");
  }
  EXPECT_TRUE(CloseOthers());
}

// A block made in the block dialog is one of the hot blocks at once: its name typed on the
// report lists it in the keyboard wizard under that name, and Enter on that row takes it.
TEST_F(BlockJourneys, ANewBlockIsListedByTheKeyboardWizardUnderItsName) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  bool made = false;
  for (int attempt = 0; attempt < 2 && !made; ++attempt) {
    const TopWindow blocks = OpenWith([&] { Screen().Key("z", {"ctrl"}); return true; }, "添加到板块");
    ASSERT_NE(blocks.id, 0u) << "Ctrl+Z opens no block dialog";
    ClickDialog(blocks, 330, 210, 240, 43);  // 新建板块
    const TopWindow name = WaitWindow("新建板块", kPatience);
    if (!name.id) continue;
    Screen().Focus(name.id);
    WaitFor([&] { return Screen().FocusedWindow() == name.id; }, kPatience);
    Settle(0.5);
    Screen().Type("qkbx");
    Screen().Key("Return");
    made = WaitFor([&] { return fs::exists(App().Home() + "/Block/qkbx.blk"); }, kPatience);
  }
  ASSERT_TRUE(made) << "the new block's file is made";
  ASSERT_TRUE(CloseOthers());
  ASSERT_TRUE(BackToReport());
  App().Mark();
  const std::vector<TopWindow> before = Others();
  Screen().Type("qkbx");
  TopWindow wizard;
  WaitFor([&] {
    for (const TopWindow& w : NewSince(before))
      if (Has(w.title, "精灵")) wizard = w;
    return wizard.id != 0;
  }, kPatience);
  ASSERT_NE(wizard.id, 0u) << "typing qkbx on the report opens the keyboard wizard";
  Settle(0.5);
  Shot("wizard-new-block");
  Screen().Key("Return");
  const bool taken = WaitFor([&] {
    for (const std::string& line : App().LogSinceMark())
      if (Has(line, "键盘精灵: 1401 BK") && Has(line, " qkbx")) return true;
    return false;
  }, kPatience);
  EXPECT_TRUE(taken) << "the wizard's first row for qkbx is the new block, named";
  EXPECT_TRUE(WaitFor([&] { return !IsReport(); }, kPatience)) << "Enter shows the block's report";
  Shot("new-block-report");
  // The journeys after this one count the block files as the provider's blocks.
  fs::remove(App().Home() + "/Block/qkbx.blk");
}

// The user ticks every block as a common block, then unticks them all: after a new start of the
// program the list is still empty (an emptied list must not fall back to the provider's).
TEST_F(BlockJourneys, AnEmptiedCommonBlockListStaysEmptyAfterARestart) {
  App().Stop();
  // A new installation: no block list of the user's yet, whatever ran before.
  ASSERT_TRUE(App().Install());
  ASSERT_TRUE(StartedAgain());
  // Chooses in the dialog with a key of its list (Ctrl+A all, Shift+A none), then OK.
  auto choose = [&](const TopWindow& dialog, const char* key, const std::vector<std::string>& mods, bool ticked) {
    Screen().Click(dialog.rect.x + dialog.rect.w / 2, dialog.rect.y + dialog.rect.h / 2);
    Screen().Key(key, mods);
    const bool done = WaitFor([&] { return AnyTicked(dialog) == ticked; }, kPatience);
    Screen().Key("Return");
    WaitFor([&] {
      const std::vector<TopWindow> open = Others();
      return open.empty() || !Has(open.back().title, "选择范围");
    }, kPatience);
    return done;
  };
  TopWindow dialog = OpenCommonBlocks();
  ASSERT_NE(dialog.id, 0u) << "工具 > 常用板块设置... opens no dialog";
  ASSERT_TRUE(choose(dialog, "a", {"ctrl"}, true)) << "Ctrl+A ticks the blocks";
  ASSERT_TRUE(StartedAgain());
  dialog = OpenCommonBlocks();
  ASSERT_NE(dialog.id, 0u) << "工具 > 常用板块设置... opens no dialog after a restart";
  EXPECT_TRUE(WaitFor([&] { return AnyTicked(dialog); }, kPatience)) << "the chosen common blocks are kept over a restart";
  ASSERT_TRUE(choose(dialog, "a", {"shift"}, false)) << "Shift+A unticks every block";

  ASSERT_TRUE(StartedAgain());
  dialog = OpenCommonBlocks();
  ASSERT_NE(dialog.id, 0u) << "工具 > 常用板块设置... opens no dialog after the restart";
  // A list not yet drawn shows no tick either: it is given the time a tick took to show above.
  Settle(2);
  Shot("common-blocks-after-restart");
  EXPECT_FALSE(AnyTicked(dialog)) << "the emptied list of common blocks is empty after the restart";
  CloseOthers();
}

// Whether a block file holds a security's code among its keys (8 bytes each after the magic:
// the market type, then the code).
bool BlockHolds(const std::string& path, const std::string& code) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 4; at + 8 <= bytes.size(); at += 8)
    if (bytes.compare(at + 2, 6, code.substr(0, 6)) == 0) return true;
  return false;
}

// Insert on a report row adds its security to the watch list, as the row's menu says
// ("加入到自选板块 Ins"), and Insert again takes it out. Opening the watch-list dialog first (工具 >
// 设置自选) leaves an empty watch-list file, which is an empty block like any other.
TEST_F(BlockJourneys, InsertOnAReportRowKeepsItsSecurityInTheWatchList) {
  App().Stop();
  ASSERT_TRUE(App().Install());
  ASSERT_TRUE(StartedAgain());
  const std::string watchList = App().Home() + "/Block/自选板块.blk";
  TopWindow dialog = OpenWith([&] { return ChooseMenuItem(4, "设置自选(B)..."); }, "自定义板块");
  ASSERT_NE(dialog.id, 0u) << "工具 > 设置自选... opens no dialog";
  Shot("watch-list-dialog");
  ASSERT_TRUE(CloseOthers()) << "Escape closes the watch-list dialog";
  EXPECT_TRUE(!fs::exists(watchList) || fs::file_size(watchList) == 0) << "the dialog, opened and closed, wrote no keys";
  App().Mark();
  ASSERT_TRUE(BackToReport());
  const std::string code = CopyFocusedCode();
  ASSERT_TRUE(IsCode(code)) << "no code copied from the report's row";
  Screen().Key("Insert");
  EXPECT_TRUE(WaitFor([&] { return BlockHolds(watchList, code); }, kPatience))
      << "Insert on the row of " << code << " adds it to the watch list";
  Shot("watch-list-after-insert");
  Screen().Key("Insert");
  EXPECT_TRUE(WaitFor([&] { return fs::exists(watchList) && !BlockHolds(watchList, code); }, kPatience))
      << "Insert again on the row of " << code << " takes it out of the watch list";
  ExpectNoErrors("Insert on a report row");
}

// A damaged watch-list file is left as it is, and the run log names it: Insert writes nothing
// over it.
TEST_F(BlockJourneys, InsertLeavesADamagedWatchListAsItIsWithALineInTheRunLog) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  const std::string watchList = App().Home() + "/Block/自选板块.blk";
  const std::string damaged = "not a block file at all";
  {
    std::ofstream out(watchList, std::ios::binary | std::ios::trunc);
    out << damaged;
  }
  ASSERT_TRUE(BackToReport());
  App().Mark();
  Screen().Key("Insert");
  const bool logged = WaitFor([&] {
    for (const std::string& line : App().LogSinceMark())
      if (Has(line, "damaged") && Has(line, "自选板块.blk")) return true;
    return false;
  }, kPatience);
  EXPECT_TRUE(logged) << "Insert over a damaged watch list leaves a line in the run log that names the file";
  std::ifstream in(watchList, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, damaged) << "the damaged file is left as it was";
  NewErrors();
  fs::remove(watchList);
}

// A damaged block file and a damaged user catalogue are named in the run log, with what was
// done with them, once the program reads them (at its start, and when 所属板块 reads every
// block); the program carries on.
TEST_F(BlockJourneys, DamagedBlockFilesAreNamedInTheRunLog) {
  App().Stop();
  ASSERT_TRUE(App().Install());
  const fs::path folder = fs::path(App().Home()) / "Block";
  fs::create_directories(folder);
  std::ofstream(folder / "坏板块.blk", std::ios::binary) << "xy";
  std::ofstream(folder / "UsrDefblock.def", std::ios::binary)
      << "[\xD7\xD4\xB6\xA8\xD2\xE5\xB0\xE5\xBF\xE9]\r\n"  // [自定义板块] in the file's own code page
      << std::string("\x01\x02\xFF\0garbage\r\n", 12) << "[cut off\r\n";
  ASSERT_TRUE(StartedAgain());
  App().Mark();
  ASSERT_TRUE(BackToReport());
  const TopWindow blocks = OpenWith([&] { Screen().Key("r", {"ctrl"}); return true; }, "所属板块");
  EXPECT_NE(blocks.id, 0u) << "Ctrl+R opens no list of the row's blocks";
  const auto logged = [&](const std::string& name, const std::string& what) {
    return WaitFor([&] {
      // The start's lines too: the catalogue is read as the first page opens.
      std::istringstream log(App().RunLogText());
      for (std::string line; std::getline(log, line);)
        if (Has(line, name) && Has(line, what)) return true;
      return false;
    }, kPatience);
  };
  EXPECT_TRUE(logged("坏板块.blk", "按空板块读")) << "the damaged block file is named in the run log";
  EXPECT_TRUE(logged("UsrDefblock.def", "2行无法识别")) << "the damaged user catalogue is named in the run log";
  Shot("damaged-blocks");
  CloseOthers();
  NewErrors();
  // The suites after this one take a sound installation.
  App().Stop();
  EXPECT_TRUE(App().Install());
}

}  // namespace
}  // namespace journeys
