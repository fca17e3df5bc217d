// The page frame's report and block menus: block import from text, the page history, the alarm
// time text, the dynamic block menus and their item messages, and where report commands go.
#include <sys/stat.h>

#include <cstdio>

#include <filesystem>

#include "CommandTestUtil.h"
#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "app/startup/app/KPDocManager.h"
#include "core/securities/MarketType.h"
#include "blocks/DlgSelectStock.h"
#include "blocks/DlgSrvCondition.h"
#include "core/securities/StockManager.h"
#include "frames/PageFrameServices.h"
#include "platform/dialogs/FileDialogApi.h"
#include "tests/core/Installation.h"
#include "tools/common/CatchScreenDlg.h"
#include "toolkit/menus/commands/TkCommandItem.h"
#include "views/pagefiles/PageMenus.h"

namespace cmdtest {
namespace {

// Gives one line per security, with the market type in four hex digits and then the code, so an
// import that found the right code in the wrong market would fail.
std::vector<std::string> BlockCodes(LPCSTR block) {
  CPtrArray stocks;
  GetPublicData()->ReadBlockFile(&stocks, block, FALSE, nullptr, nullptr, nullptr);
  std::vector<std::string> out;
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    const auto* r = static_cast<const StockRecord*>(stocks[i]);
    char text[32];
    std::snprintf(text, sizeof text, "%04X %s", r->m_Key.m_wMarketType, r->GetCode().GetString());
    out.push_back(text);
  }
  return out;
}

std::string WriteTextFile(const char* name, const std::string& bytes) {
  const std::string path = Installation::Path(name);
  // The old file is removed first, since one left read-only by an interrupted run could not be
  // opened for writing. A missing file is no error here, hence the ignored code.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// The import looks codes up in the markets, so the two test markets have to be there before a line
// can match.
class BlockImportTest : public CommandProgram {
 protected:
  void SetUp() override {
    CommandProgram::SetUp();
    AddTwoTestMarkets();
  }
  void TearDown() override {
    FreeAllMarketInfos();
    CommandProgram::TearDown();
  }
};

TEST_F(BlockImportTest, LinesOfMarketAndCodeReplaceTheBlock) {
  // The block starts with one blank key, so the test can tell replacing from adding: the two
  // imported lines must be its whole content.
  GetPublicData()->ReplaceBlockKeys("ImportA", {StockKey{}});
  // The file gives the market type in decimal: 4353 is 0x1101 and 4609 is 0x1201, the hex forms
  // that BlockCodes shows.
  const std::string path = WriteTextFile("import-a.txt", "4353 600000\r\n4609 000001\r\n600000\r\n4353 999999\r\n");
  EXPECT_EQ(ImportBlockTextFile(path.c_str(), "ImportA"), 2);
  EXPECT_EQ(BlockCodes("ImportA"), (std::vector<std::string>{"1101 600000", "1201 000001"}))
      << "a line with only a code and an unknown code are skipped";
}

TEST_F(BlockImportTest, AReadOnlyFileImportsAndAnEmptyOneKeepsTheBlock) {
  // This line has no line break at its end and must count all the same.
  const std::string path = WriteTextFile("import-ro.txt", "4609 000001");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(ImportBlockTextFile(path.c_str(), "ImportB"), 1);
  EXPECT_EQ(BlockCodes("ImportB"), (std::vector<std::string>{"1201 000001"}));
  ::chmod(path.c_str(), 0644);

  const std::string empty = WriteTextFile("import-empty.txt", "");
  // Nothing imported and no file are told apart: an empty file returns 0 and leaves the block with
  // its one security, a missing file returns -1.
  EXPECT_EQ(ImportBlockTextFile(empty.c_str(), "ImportB"), 0);
  EXPECT_EQ(BlockCodes("ImportB").size(), 1u);
  EXPECT_EQ(ImportBlockTextFile(Installation::Path("no-such.txt").c_str(), "ImportB"), -1);
}

TEST_F(BlockImportTest, TheImportCommandWritesTheOwnBlockOrTellsTheUserItFailed) {
  // The user picks the file in the open dialog: its type list offers the text files.
  std::string fileType;
  // The answer is given later, when the dialog opens. The path is therefore captured by value, as
  // the argument may be gone by then, while the type text is written to the local outside.
  const auto choose = [&](const std::string& path) {
    boxes.Next(IDOK, nullptr, [&fileType, path](HWND dialog) {
      fileType = ModalAnswer::ItemText(dialog, IDC_FILEDLG_TYPE);
      ::SetDlgItemText(dialog, IDC_FILEDLG_NAME, path.c_str());
    });
  };
  choose(WriteTextFile("import-c.txt", "4353 600000\r\n"));
  Command(30066);
  EXPECT_EQ(fileType, "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE(*.txt)");  // 文本文件
  EXPECT_EQ(BlockCodes("\xD7\xD4\xD1\xA1\xB9\xC9"), (std::vector<std::string>{"1101 600000"}));  // 自选股
  EXPECT_EQ(boxes.Boxes().size(), 1u) << "no box after a good import";

  boxes.Clear();
  choose(Installation::Path("missing.txt"));
  // Two boxes are expected for a missing file: the open dialog, then the message that the import
  // failed.
  boxes.Next(IDOK);
  Command(30066);
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(boxes.Texts()[1], "\xB5\xBC\xC8\xEB\xB0\xE5\xBF\xE9\xCA\xA7\xB0\xDC, \xC7\xEB\xD6\xD8\xCA\xD4!");  // 导入板块失败, 请重试!
  boxes.Clear();
  boxes.Next(IDCANCEL);
  Command(30066);
  EXPECT_EQ(boxes.Boxes().size(), 1u) << "cancel ends the command";
  // The failed import and the cancelled one must both leave the block as the first import wrote
  // it.
  EXPECT_EQ(BlockCodes("\xD7\xD4\xD1\xA1\xB9\xC9"), (std::vector<std::string>{"1101 600000"}));
}

TEST_F(CommandProgram, PageHistoryKeepsOneOfARepeatAndTheLatestTwentyOne) {
  // The history is shared by the whole program, so the test clears it at its start and again at
  // its end.
  ForgetPageHistory();
  AddPageHistory(nullptr, "none");
  EXPECT_EQ(PageHistory().GetSize(), 0);
  AddPageHistory(frame, "A");
  AddPageHistory(frame, "A");
  ASSERT_EQ(PageHistory().GetSize(), 1);
  // Together with A this makes 22 names for 21 places, so A drops out and P1 moves to the front.
  for (int i = 1; i <= 21; ++i) AddPageHistory(frame, ("P" + std::to_string(i)).c_str());
  ASSERT_EQ(PageHistory().GetSize(), 21);
  EXPECT_EQ(PageHistory()[0], "P1") << "the 22nd name pushed out the oldest";
  EXPECT_EQ(PageHistory()[20], "P21");

  // A frame of the default page also leaves its name in the history text, unless the one-shot
  // switch holds it back once.
  CloseFrameCommands();
  const INT_PTR nTexts = HistoryTexts().GetSize();
  // With a template id set, the name goes into the page history but not into the history texts; -1
  // stands for the default page, whose names go into both.
  frame->SetTemplateId(26201);
  AddPageHistory(frame, "Templated");
  EXPECT_EQ(HistoryTexts().GetSize(), nTexts);
  frame->SetTemplateId(-1);
  // The function returns a reference to the switch. Quiet uses it up, so Loud is recorded again
  // without the test resetting anything.
  SkipPageHistoryTextOnce() = TRUE;
  AddPageHistory(frame, "Quiet");
  EXPECT_EQ(HistoryTexts().GetSize(), nTexts);
  AddPageHistory(frame, "Loud");
  ASSERT_EQ(HistoryTexts().GetSize(), nTexts + 1);
  EXPECT_EQ(HistoryTexts()[HistoryTexts().GetSize() - 1], "Loud");
  ForgetPageHistory();
}

TEST(AlarmTimeText, TwoDigitsForEveryPart) {
  // The stamp packs month, day, hour and minute in two digits each. 3051405 has lost its leading
  // zero: 3, 05, 14, 05 must become 03-05 14:05. The last case has an hour and minute of zero.
  const struct {
    INT32 stamp;
    const char* text;
  } cases[] = {{3051405, "03-05 14:05"}, {12311159, "12-31 11:59"}, {1010000, "01-01 00:00"}};
  for (const auto& c : cases) {
    CString text;
    FormatAlarmTime(&c.stamp, text);
    EXPECT_EQ(text, c.text) << c.stamp;
  }
}

TEST_F(CommandProgram, BlockMenuItemsOpenTheirBlockByText) {
  frame->keepDrags = true;
  const UINT msg = g_nMsgAllMenu;
  TkMenuCommandRecord record;
  record.nCmdID = 41236;
  record.strText = "Banks";
  // Three messages are refused with 0 and start no drag: one whose id is 41236, one with an empty
  // text and one without a record. Id 41240 with a text then returns 1 and starts one.
  EXPECT_EQ(frame->SendMessage(msg, 41236, reinterpret_cast<LPARAM>(&record)), 0);
  record.strText.Empty();
  EXPECT_EQ(frame->SendMessage(msg, 41240, reinterpret_cast<LPARAM>(&record)), 0);
  EXPECT_EQ(frame->SendMessage(msg, 41240, 0), 0);
  EXPECT_TRUE(frame->drags.empty());
  record.strText = "Banks";
  EXPECT_EQ(frame->SendMessage(msg, 41240, reinterpret_cast<LPARAM>(&record)), 1);
  ASSERT_EQ(frame->drags.size(), 1u);
  EXPECT_EQ(frame->drags[0], (std::pair<WPARAM, std::string>{4101, "Banks"}));
}

TEST_F(CommandProgram, TheBlockMenusAreMadeFromTheirCategoryFiles) {
  // Three states of a category file: one with two categories, one empty and one that does not
  // exist.
  WriteProgramFile(GetPathOfType(PATH_BLOCK) + "block.1", "[Sectors]\r\nBanks=\r\nSteel=\r\n[Areas]\r\nNorth=\r\n");
  WriteProgramFile(GetPathOfType(PATH_BLOCK) + "block.2", "");
  std::filesystem::remove(std::string((GetPathOfType(PATH_BLOCK) + "block.3").GetString()));
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 41223, "one");
  menu.AppendMenu(MF_STRING, 41224, "two");
  menu.AppendMenu(MF_STRING, 41225, "three");
  // One placeholder becomes two popups, so the menu grows from three items to four and the other
  // two placeholders move to positions 2 and 3.
  UpdateMenuCommandStates(&menu, frame, TRUE);
  // block.1's two categories replace the first placeholder; the others stay.
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  CString text;
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Sectors");
  CMenu* pSectors = menu.GetSubMenu(0);
  ASSERT_NE(pSectors, nullptr);
  ASSERT_EQ(pSectors->GetMenuItemCount(), 2u);
  pSectors->GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Steel");
  EXPECT_EQ(menu.GetMenuItemID(2), 41224u);
  EXPECT_EQ(menu.GetMenuItemID(3), 41225u);
}

TEST_F(CommandProgram, FrequentBlockZeroAndTheSimpleReportCommands) {
  Command(26257);
  Command(26227);
  // Neither command may open a box or reach the page as a WM_COMMAND.
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(page->Of(WM_COMMAND).empty());
  // The multi-chart page of the data set 74: the security picker comes first.
  PageParams picked{};
  // The parameters are copied while the picker is open, because the dialog object is gone once the
  // command returns. The selector expected is 0x100 | 74, that is 256 + 74 = 330.
  boxes.Next(IDCANCEL, nullptr, DialogOf<CDlgSelectStock>([&](CDlgSelectStock& d) { picked = *d.m_pPageParams; }));
  Command(27331);
  EXPECT_EQ(picked.type, 272);
  EXPECT_EQ(picked.selector, 0x100 | 74);
  boxes.Next(IDCANCEL, nullptr, DialogOf<CCatchScreenDlg>());
  Command(27191);
  // The provider's condition selection stays open beside the page.
  Command(27189);
  ASSERT_NE(SrvConditionSlot(), nullptr);
  EXPECT_TRUE(::IsWindow(SrvConditionSlot()->GetSafeHwnd()));
  EXPECT_EQ(frame->m_nLastReportCommand, 27189u);
  // Destroying the window must also empty the slot, or the next use would find a pointer to a dead
  // dialog.
  SrvConditionSlot()->DestroyWindow();
  EXPECT_EQ(SrvConditionSlot(), nullptr);
}

// A document manager that hands out a report page frame for the report template.
struct ReportPageManager : CKPDocManager {
  std::vector<int> opened;
  CKPChildFrame* report = nullptr;
  // Records the page id asked for and opens nothing itself. Ids other than 26201 get null, so
  // callers also meet a page that could not be opened.
  CKPChildFrame* OpenPageById(int nId, BOOL, void*, void*) override {
    opened.push_back(nId);
    return nId == 26201 ? report : nullptr;
  }
};

TEST_F(CommandProgram, AReportCommandWithoutAPageOpensTheReportPageFirst) {
  auto* bare = new RecordingFrame;
  ASSERT_TRUE(bare->Create(nullptr, "Bare", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main));
  frames.push_back(bare);
  ReportPageManager manager;
  manager.report = frame;
  // The manager is a local object, so the program's pointer to it is taken back before the test
  // ends.
  app->m_pDocManager = &manager;
  bare->SendMessage(WM_COMMAND, 27000, 0);
  app->m_pDocManager = nullptr;
  EXPECT_EQ(manager.opened, (std::vector<int>{26201}));
  // The command is remembered by the frame that received it, not by the report frame that was
  // opened for it.
  EXPECT_EQ(bare->m_nLastReportCommand, 27000u);
}

// The system menu's market items and the futures market's sub-type commands each reach their
// own handler: an item opens its page (the ranking page, or the report page on its market
// group's tab), and every command the futures market numbers its sub-types and special
// classes with reaches the report handler, never an item's page.
TEST_F(CommandProgram, MarketItemsAndFuturesSubTypeCommandsReachTheirOwnHandlers) {
  ReportPageManager manager;
  manager.report = frame;
  app->m_pDocManager = &manager;
  const auto shownGroups = [&] {
    std::vector<WPARAM> groups;
    for (const RecordingPage::Seen& s : page->Of(WM_REPORT_SHOW_MARKET)) groups.push_back(s.wParam);
    return groups;
  };
  const struct {
    UINT id;
    int page;
    WPARAM group;  // the tab the report page shows, 0 for none
  } items[] = {{ID_RANK_SHSZ, 29856, 0},          {ID_MARKET_HK, 26201, 0x2000}, {ID_FUTURES, 26201, 0x4000},
               {ID_WORLD_MARKET, 26201, 0x5000}, {ID_FOREX, 26201, 0x8000}};
  for (const auto& item : items) {
    // The records are emptied before each item, so what is found afterwards comes from this
    // command alone.
    manager.opened.clear();
    page->seen.clear();
    frame->m_nLastReportCommand = 0;
    Command(item.id);
    EXPECT_EQ(manager.opened, (std::vector<int>{item.page})) << item.id;
    // Group 0 in the table means that no message to show a market group may arrive; otherwise
    // exactly one must, with that group.
    EXPECT_EQ(shownGroups(), item.group ? std::vector<WPARAM>{item.group} : std::vector<WPARAM>{}) << item.id;
    EXPECT_EQ(frame->m_nLastReportCommand, 0u) << item.id;
  }
  // The futures market's numbers: its sub-types from the group's base on, then its special classes.
  for (UINT id = UINT(GetGroupCommandBase(0x4000)); id <= 26636; ++id) {
    manager.opened.clear();
    page->seen.clear();
    Command(id);
    // The ids differ from round to round, so the number left by the previous command cannot
    // satisfy this check.
    EXPECT_EQ(frame->m_nLastReportCommand, id);
    EXPECT_TRUE(manager.opened.empty()) << id;
    EXPECT_TRUE(shownGroups().empty()) << id;
  }
  app->m_pDocManager = nullptr;
}

TEST_F(CommandProgram, TheSystemStockPoolIsAskedOfTheServerAndShown) {
  frame->keepDrags = true;
  g_pFallbackPageFrame = frame;
  Command(27190);
  // Cleared before the first ASSERT, which could leave the test early with the global still
  // pointing at this frame.
  g_pFallbackPageFrame = nullptr;
  ASSERT_EQ(frame->sent.size(), 1u);
  const std::vector<BYTE>& r = frame->sent[0].bytes;
  ASSERT_EQ(r.size(), 64u);
  // Two-byte numbers are put together low byte first: 0x08 at offset 0 and 0x04 at offset 1 give
  // 0x0408.
  EXPECT_EQ(r[0] | r[1] << 8, 0x0408);
  INT32 requester = 0;
  // Copied out instead of read through a cast pointer, which avoids depending on the buffer's
  // alignment. The request carries the command number, 27190.
  std::memcpy(&requester, r.data() + 4, 4);
  EXPECT_EQ(requester, 27190);
  EXPECT_EQ(r[16] | r[17] << 8, 64);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 24), "\xCF\xB5\xCD\xB3\xB9\xC9\xC6\xB1\xB3\xD8");
  ASSERT_EQ(frame->drags.size(), 1u);
  // The same drag code that a block menu item uses, so the pool is shown in the way a block is.
  EXPECT_EQ(frame->drags[0].first, 4101u);
}

}  // namespace
}  // namespace cmdtest
