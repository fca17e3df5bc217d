// The main command switch: each command reaches its work (page, option, window, request), and
// the menu items show the state the commands leave.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "CommandTestUtil.h"
#include "core/base/Folders.h"
#include "core/connections/RequestHeader.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "tools/common/FormulaDllLoader.h"
#include "blocks/BlockMessages.h"
#include "blocks/DlgAddToBlock.h"
#include "chartlib/display/WatchListCodes.h"
#include "blocks/DlgSelectStock.h"
#include "core/settings/IniSettings.h"
#include "datastore/download/DataDownload.h"
#include "frames/PageFrameServices.h"
#include "frames/commands/SystemSetProSheet.h"
#include "tests/platform_net/PumpUntil.h"
#include "tools/calculators/DlgInvestCalc.h"
#include "tools/common/DlgChangePassword.h"
#include "tools/common/InputMultiPeriod.h"
#include "tools/common/res/CommonIds.h"
#include "views/pages/ViewMulti.h"

namespace cmdtest {

// A file that can't be opened and an empty file both come back as "", so a caller can't tell them
// apart; the watch-list test below treats both as "there was no file" when it restores.
std::string ReadProgramFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead)) return "";
  std::string bytes(size_t(file.GetLength()), '\0');
  if (!bytes.empty()) file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

// Replaces the whole file; empty bytes leave a file of length zero. The ASSERT_TRUE ends only this
// helper when the open fails, so the calling test is marked failed but runs on.
void WriteProgramFile(const CString& path, const std::string& bytes) {
  CFile file;
  ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
  if (!bytes.empty()) file.Write(bytes.data(), UINT(bytes.size()));
}

namespace {

class MainCommandTest : public CommandProgram {};

TEST_F(MainCommandTest, MenuPageTextThenTheSameCommandToThePage) {
  // The menu page asks for its security first: the picker shows the page kind and data set.
  const struct {
    UINT id;
    int type, selector;
  } cases[] = {{29887, 130, 0x8000 | 768}, {29888, 130, 0x8000 | 256}, {29889, 130, 0x8000 | 512},
               {29891, 96, 48},            {29892, 96, 49},            {29893, 96, 50}};
  for (const auto& c : cases) {
    page->seen.clear();
    PageParams picked{};
    // The parameters are copied while the picker is still open, as the dialog is gone once Command
    // returns. The answer is Cancel, yet the page must still get the command afterwards, exactly
    // once.
    boxes.Next(IDCANCEL, nullptr, DialogOf<CDlgSelectStock>([&](CDlgSelectStock& d) { picked = *d.m_pPageParams; }));
    Command(c.id);
    EXPECT_EQ(picked.type, c.type) << c.id;
    EXPECT_EQ(picked.selector, c.selector) << c.id;
    ASSERT_EQ(page->Of(WM_COMMAND).size(), 1u) << c.id;
    EXPECT_EQ(page->Of(WM_COMMAND)[0].wParam, c.id);
  }
}

// The star field of the quotes menu is the page's own switch of its page kind: the page view
// takes the command first, and what reaches the frame goes on to the page.
TEST_F(MainCommandTest, TheStarFieldGoesToThePage) {
  page->seen.clear();
  // Called on the frame directly rather than through Command, so that the frame's own switch is
  // what passes the id on to the page.
  frame->OnMainCommand(30024);
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_EQ(page->Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(page->Of(WM_COMMAND)[0].wParam, 30024u);
}

TEST_F(MainCommandTest, ExRightsForwardTwiceSwitchesOffAndTheCycleGoesRound) {
  Command(29925);
  // The mask covers two option bits: 0x40000 alone is forward, both together (0xC0000) are
  // backward, none is off. The view flags use other values for the same states: 0x20000 is forward
  // and 0x40000 backward, so a value must not be carried from one set to the other.
  EXPECT_EQ(Options() & 0xC0000, 0x40000u);
  EXPECT_EQ(ViewFlags(), 0x20000u);
  Command(29925);
  EXPECT_EQ(Options() & 0xC0000, 0u) << "a second forward switches adjustment off";
  EXPECT_EQ(ViewFlags(), 0u);

  // The cycle: forward, backward, off.
  const DWORD expected[][2] = {{0x40000, 0x20000}, {0xC0000, 0x40000}, {0, 0}};
  // The loop relies on adjustment being off, as the second 29925 left it. Three steps then pass
  // through forward and backward and end at off again.
  for (const auto& e : expected) {
    Command(29929);
    EXPECT_EQ(Options() & 0xC0000, e[0]);
    EXPECT_EQ(ViewFlags(), e[1]);
  }
}

TEST_F(MainCommandTest, ExRightsOnAMultiChartPageGoToEveryChart) {
  // A page of two securities' charts.
  AddTwoTestMarkets();
  auto* multi = new CViewMulti;
  // The multi-chart page is a second child of the same frame, beside the fixture's page, which
  // stays alive and is made the active view again at the end.
  ASSERT_TRUE(multi->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, 2));
  CPtrArray stocks;
  const std::pair<WORD, const char*> keys[] = {{0x1101, "600000"}, {0x1201, "000001"}};
  for (const auto& [market, code] : keys) {
    StockKey key{};
    key.Set(market, code);
    // The array keeps bare pointers to the securities found in the markets added above, so those
    // markets must stay loaded for as long as the charts use them.
    stocks.Add(FindStockByCode(&key, FALSE));
  }
  ASSERT_NE(multi->SetUpChartPanes(29856, nullptr, &stocks), 0);
  ASSERT_EQ(multi->GetMultiStyle(), MULTI_STYLE_STOCKS);
  frame->SetActiveView(multi, FALSE);
  ASSERT_EQ(multi, frame->GetCurrentCutPage());
  Command(29925);
  EXPECT_EQ(Options() & 0xC0000, 0x40000u);
  EXPECT_EQ(ViewFlags(), 0u) << "the single chart's view flags stay";
  Command(29925);
  EXPECT_EQ(Options() & 0xC0000, 0u) << "forward already on: off for every chart";
  // The order matters: the frame gets its old view back before the multi-chart page is destroyed,
  // so it never keeps a destroyed window as its active view, and the markets are freed only when
  // no chart is left to use them.
  frame->SetActiveView(page, FALSE);
  multi->DestroyWindow();
  FreeAllMarketInfos();
}

TEST_F(MainCommandTest, PeriodKeysCarryThePeriodAndTheTag) {
  // The tag travels in the low word of the key message's lParam and the period in the high word.
  // With tag 7, period 9 gives 0x90007 and period 6 gives 0x60007.
  PeriodKeyTag() = 7;
  page->chartPage = 1;  // the chart takes the period itself
  // The multi-day period is asked for first.
  const int prompting = MultiPeriodPromptFlag();
  MultiPeriodPromptFlag() = 1;
  boxes.Next(IDCANCEL, nullptr, DialogOf<CInputMultiPeriod>());
  Command(29852);
  EXPECT_TRUE(page->Of(WM_KEYDOWN).empty()) << "the cancelled prompt changes nothing";
  boxes.Next(IDOK, nullptr, DialogOf<CInputMultiPeriod>());
  Command(29852);
  MultiPeriodPromptFlag() = prompting;
  ASSERT_EQ(page->Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].wParam, WPARAM(VK_F8));
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].lParam, LPARAM((9 << 16) | 7));

  page->seen.clear();
  Command(29849);  // day, without a prompt
  ASSERT_EQ(page->Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].lParam, LPARAM((6 << 16) | 7));

  // The record of messages adds up until it is cleared, and the counts below are meant for one
  // command each.
  page->seen.clear();
  page->params.type = 16;
  Command(29843);
  EXPECT_TRUE(page->seen.empty()) << "29843 acts only on page kind 105";
  page->params.type = 105;
  Command(29843);
  ASSERT_EQ(page->Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].wParam, WPARAM(VK_F5));
  // Here the high word holds the command id itself instead of a period, and the key is F5 instead
  // of F8: 29843 is 0x7493, so the lParam is 0x74930007.
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].lParam, LPARAM((29843u << 16) | 7));
}

TEST_F(MainCommandTest, FullScreenAndBackWithOneNotice) {
  // Starting maximised lets the end of the test show that leaving full screen brings back a
  // maximised window, not just a framed one.
  main->ShowWindow(SW_SHOWMAXIMIZED);
  boxes.Next(IDOK);
  Command(29996);
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "the notice how to come back";
  EXPECT_EQ(boxes.Boxes()[0].caption, "\xCC\xE1\xCA\xBE");  // 提示
  EXPECT_TRUE(Options() & 0x100);
  const DWORD shown = WS_VISIBLE | WS_MAXIMIZE;
  // Only the high word is compared, without the visible and maximised bits. What remains,
  // 0x80880000, is WS_POPUP, WS_BORDER and WS_SYSMENU: no full caption, no sizing frame and no
  // minimise or maximise box.
  EXPECT_EQ(main->GetStyle() & 0xFFFF0000 & ~shown, 0x80880000u);
  Command(29996);
  EXPECT_EQ(boxes.Boxes().size(), 1u) << "the notice belongs to switching into full screen only";
  EXPECT_FALSE(Options() & 0x100);
  EXPECT_EQ(main->GetStyle() & WS_OVERLAPPEDWINDOW, DWORD(WS_OVERLAPPEDWINDOW));
  EXPECT_FALSE(main->GetStyle() & WS_POPUP);
  EXPECT_TRUE(main->IsZoomed());
  EXPECT_TRUE(main->IsWindowVisible());
}

TEST_F(MainCommandTest, WatchListToggleRemovesThenAppendsKeepingUnknownEntries) {
  CPublicData* data = GetPublicData();
  const CString savedName = data->m_strOwnBlockName;
  // The toggle works on the block named here, so a block of the test's own keeps the real one
  // untouched. The name is shared program state and is put back at the end.
  data->m_strOwnBlockName = "CommandsTestBlock";
  const CString path = GetPathOfType(PATH_BLOCK) + "CommandsTestBlock.blk";
  StockKey unknown{}, other{};
  unknown.Set(0x1201, "999999");
  other.Set(0x1101, "600001");
  // Builds a block file's bytes: the 4-byte number 888, then the raw StockKey records one after
  // another, with no count stored. An empty list gives just the four bytes.
  auto fileOf = [](std::initializer_list<StockKey> keys) {
    std::string bytes(4, '\0');
    const INT32 magic = 888;
    std::memcpy(bytes.data(), &magic, 4);
    for (const StockKey& k : keys) bytes.append(reinterpret_cast<const char*>(&k), sizeof k);
    return bytes;
  };
  WriteProgramFile(path, fileOf({unknown, page->stock.m_Key, other}));
  // The watch list's codes (of "自选板块") are read again after each toggle: a security the
  // watch list's file gained meanwhile is known as watched.
  AddTwoTestMarkets();
  const CString watchList = GetPathOfType(PATH_BLOCK) + BLOCK_TEXT_OWN ".blk";
  // Kept so that the real watch list can be written back at the end; an empty result means the
  // file made here is deleted instead.
  const std::string savedWatchList = ReadProgramFile(watchList);
  StockKey shenzhen{};
  shenzhen.Set(0x1201, "000001");
  WriteProgramFile(watchList, fileOf({shenzhen}));
  // The file already holds this key, but the lookup still answers no, as it works from codes read
  // earlier. Only this makes the later "yes" proof that the toggle read the file again.
  EXPECT_FALSE(IsWatchListStock(shenzhen));
  Command(29997);
  EXPECT_EQ(ReadProgramFile(path), fileOf({unknown, other}));
  EXPECT_TRUE(IsWatchListStock(shenzhen)) << "read again";
  // The key is taken out of the file behind the program's back, so the second toggle has to drop
  // it from the codes in memory too.
  WriteProgramFile(watchList, fileOf({}));
  Command(29997);
  // The page's security stood between the other two at the start. Removing and adding it moves it
  // to the end, while the others keep their order.
  EXPECT_EQ(ReadProgramFile(path), fileOf({unknown, other, page->stock.m_Key})) << "added back at the end";
  EXPECT_FALSE(IsWatchListStock(shenzhen)) << "read again";
  data->m_strOwnBlockName = savedName;
  DeleteFile(path);
  if (savedWatchList.empty())
    DeleteFile(watchList);
  else
    WriteProgramFile(watchList, savedWatchList);
  FreeAllMarketInfos();
}

TEST_F(MainCommandTest, ReinitialiseOfflineKeepsTheDataAndSaysWhy) {
  const CString marker = GetPathOfType(PATH_INIT_DAT) + "keep.dat";
  WriteProgramFile(marker, "data");
  // The log may already hold lines from earlier work, so the test compares its size before and
  // after instead of looking for a file that is not empty.
  const std::string logBefore = ReadProgramFile(GetRunLogPath());
  Command(29894);
  EXPECT_EQ(ReadProgramFile(marker), "data");
  const std::string log = ReadProgramFile(GetRunLogPath());
  EXPECT_GT(log.size(), logBefore.size()) << "an error line says why nothing happened";
  DeleteFile(marker);
}

TEST_F(MainCommandTest, InertCommandsChangeNothing) {
  for (UINT id = 30112; id <= 30122; ++id) {
    if (id == 30121) continue;
    Command(id);
  }
  // These checks count on the fixture starting with no messages seen, no boxes shown and all
  // option bits zero, since nothing is cleared first.
  EXPECT_TRUE(page->seen.empty());
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Options(), 0u);
}

TEST_F(MainCommandTest, ChangePasswordSendsTheRecordOnlyOnOk) {
  boxes.Next(IDCANCEL, nullptr, DialogOf<CDlgChangePassword>());
  Command(30057);
  EXPECT_TRUE(frame->sent.empty()) << "cancelled: nothing goes out";
  boxes.Next(IDOK, nullptr, [](HWND dialog) {
    ::SetDlgItemText(dialog, IDC_PASSWORD_USER, "trader");
    ::SetDlgItemText(dialog, IDC_PASSWORD_OLD, "old1");
    ::SetDlgItemText(dialog, IDC_PASSWORD_NEW, "new2");
    ::SetDlgItemText(dialog, IDC_PASSWORD_CONFIRM, "new2");
  });
  Command(30057);
  ASSERT_EQ(frame->sent.size(), 1u);
  const auto& s = frame->sent[0];
  // The three text fields take 64 bytes each from offset 20, so they start at 20, 84 and 148 and
  // end at 212; the record runs 16 bytes further. The confirmation text is not one of the fields.
  ASSERT_EQ(s.bytes.size(), 228u);
  RequestHeader header;
  std::memcpy(&header, s.bytes.data(), sizeof header);
  EXPECT_EQ(header.m_wType, 0x010C);
  EXPECT_EQ(header.m_nCount, 25);
  // The three fields of the dialog, each ended by zeros.
  const auto field = [&](int n) { return std::string(reinterpret_cast<const char*>(s.bytes.data()) + 20 + 64 * n); };
  EXPECT_EQ(field(0), "trader");
  // The user name is stored as typed, but both passwords are stored encoded, so they must be
  // decoded before they are compared.
  EXPECT_EQ(DecodeSavedPassword(field(1).c_str()), "old1");
  EXPECT_EQ(DecodeSavedPassword(field(2).c_str()), "new2");
  EXPECT_EQ(s.flags, 2);
  EXPECT_EQ(s.kind, 1);
}

TEST_F(MainCommandTest, RestoreDefaultsReportsAMissingBackup) {
  const CString folder = GetPathOfType(PATH_SETTING);
  WriteProgramFile(folder + "ColorTempl.cfg.bak", "colours");
  // One backup is present and one is missing, which shows that the missing one makes the whole
  // command report failure without stopping the other copy.
  DeleteFile(folder + "FontTempl.cfg.bak");
  boxes.Next(IDOK);
  Command(30063);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"\xBB\xD6\xB8\xB4\xC4\xAC\xC8\xCF\xC9\xE8\xD6\xC3\xCA\xA7\xB0\xDC."});  // 恢复默认设置失败.
  EXPECT_EQ(ReadProgramFile(folder + "ColorTempl.cfg"), "colours") << "the copy that can be made is made";
  WriteProgramFile(folder + "FontTempl.cfg.bak", "fonts");
  // Drops the failure text of the first run, so that the count of one below is for the second run
  // alone.
  boxes.Clear();
  boxes.Next(IDOK);
  Command(30063);
  EXPECT_EQ(ReadProgramFile(folder + "FontTempl.cfg"), "fonts");
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_NE(boxes.Texts()[0].find("\xB3\xC9\xB9\xA6"), std::string::npos);  // 成功
}

// The formula component's windows open with the command's prompt as their title.
TEST_F(MainCommandTest, FormulaWindowsWithTheirPrompts) {
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  ASSERT_TRUE(loader.Load()) << "the formula component's library";
  ASSERT_EQ(1, loader.OpenCompile(main->GetSafeHwnd(), nullptr, reinterpret_cast<void*>(2)));
  const struct {
    UINT id;
    const char* title;
  } cases[] = {
      {29862, "\xC7\xEB\xD1\xA1\xD4\xF1\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA"},  // 请选择技术指标
      {29898, "\xC7\xEB\xD1\xA1\xD4\xF1\xB2\xC6\xCE\xF1\xD6\xB8\xB1\xEA"},  // 请选择财务指标
      {29866, "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9"},                          // 条件选股
      {29886, "\xB9\xAB\xCA\xBD\xB2\xE9\xD5\xD2"},                          // 公式查找
      {30006, "\xB9\xAB\xCA\xBD\xB9\xDC\xC0\xED"},                          // 公式管理
  };
  for (const auto& c : cases) {
    // No window may carry the title beforehand, or finding it afterwards would prove nothing. The
    // titles all differ, so windows left open by earlier rounds don't disturb later ones.
    ASSERT_EQ(::FindWindow(nullptr, c.title), nullptr) << c.id;
    // Straight to the switch: a page view may take some of these before its frame.
    frame->OnMainCommand(c.id);
    EXPECT_NE(::FindWindow(nullptr, c.title), nullptr) << c.id;
  }
  loader.CloseCompile(nullptr);
}

TEST_F(MainCommandTest, DialogsAndTheSettingsPagesByCommand) {
  // The stock calculator stays open beside the page.
  frame->OnMainCommand(29815);
  ASSERT_NE(InvestCalcWindow(), nullptr);
  EXPECT_TRUE(::IsWindow(InvestCalcWindow()->GetSafeHwnd()));
  // The calculator is not modal and outlives the command that opened it, so the test has to close
  // it itself.
  InvestCalcWindow()->DestroyWindow();

  boxes.Next(IDCANCEL, nullptr, DialogOf<CDlgAddToBlock>());
  frame->OnMainCommand(29998);
  // The system settings open at the command's page.
  const struct {
    UINT id;
    int page;
  } settings[] = {{30000, 130}, {29883, 10091}, {29993, 30853}};
  for (const auto& c : settings) {
    // The active page is checked inside the callback, while the sheet is open; after Cancel there
    // would be no sheet to ask.
    boxes.Next(IDCANCEL, nullptr, DialogOf<CSystemSetProSheet>([&c](CSystemSetProSheet& sheet) {
      EXPECT_EQ(sheet.GetActivePage(), sheet.FindPageById(c.page)) << c.id;
    }));
    frame->OnMainCommand(c.id);
  }
  // One add-to-block dialog and three settings sheets make four; the calculator, which needs no
  // answer, is not among them.
  EXPECT_EQ(boxes.Boxes().size(), 4u);
}

// The data download opens its window on a thread of its own; the update check asks the
// version server named in the settings.
TEST_F(MainCommandTest, DataDownloadAndUpdateCheckRunOnTheirThreads) {
  ASSERT_EQ(CDataDownload::GetOpenCount(), 0);
  frame->OnMainCommand(30025);
  HWND download = nullptr;
  // The window is made on another thread, so it need not exist when the command returns; the test
  // pumps messages until it turns up.
  ASSERT_TRUE(PumpUntil([&] {
    download = FindTopWindow("\xCF\xC2\xD4\xD8");  // 下载
    return download != nullptr;
  }));
  ::PostMessage(download, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([] { return CDataDownload::GetOpenCount() == 0; })) << "closed, the download ends";

  VersionServer server;
  const CString settings = GetPathOfType(PATH_SETTING) + "FilterMenu.cfg";
  ::WritePrivateProfileString("VersionInfo", "VerURL", server.Url("/version").c_str(), settings);
  frame->OnMainCommand(30021);
  EXPECT_TRUE(UpdateCheckStarted());
  // The request also comes from another thread. Waiting for it here keeps the server, a local of
  // this test, alive until it has been asked.
  EXPECT_TRUE(PumpUntil([&] { return !server.Paths().empty(); }));
  EXPECT_EQ(server.Paths(), std::vector<std::string>{"/version"});
  // The flag outlasts the test, so it is cleared again for whatever runs next.
  UpdateCheckStarted() = FALSE;
  ::DeleteFile(settings);
}

TEST_F(MainCommandTest, ItemStatesFollowTheOptions) {
  // Asks for an item's state the way MFC does before showing a menu, through OnCmdMsg with
  // CN_UPDATE_COMMAND_UI. Each call uses a fresh probe, so no state is carried over from the item
  // asked before.
  auto probe = [&](UINT id) {
    auto p = std::make_unique<ItemProbe>();
    p->m_nID = id;
    frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, p.get(), nullptr);
    return p;
  };
  EXPECT_EQ(probe(29996)->text, "\xC8\xAB\xC6\xC1\xCF\xD4\xCA\xBE\tALT+ENTER");  // 全屏显示
  GetPublicData()->SetOptionBits(0x100 | 0x40000, 0);
  EXPECT_EQ(probe(29996)->text, "\xB9\xD8\xB1\xD5\xC8\xAB\xC6\xC1\xCF\xD4\xCA\xBE\tALT+ENTER");  // 关闭全屏显示
  EXPECT_EQ(probe(29925)->checked, 1);
  EXPECT_EQ(probe(29926)->checked, 0);
  EXPECT_EQ(probe(29928)->checked, 0);
  EXPECT_EQ(probe(29974)->text, "\xCF\xD4\xCA\xBE\xD3\xD2\xB1\xDF\xD0\xC5\xCF\xA2\xC0\xB8");  // 显示右边信息栏
  GetPublicData()->SetOptionBits(0x80, 0);
  EXPECT_EQ(probe(29974)->text, "\xD2\xFE\xB2\xD8\xD3\xD2\xB1\xDF\xD0\xC5\xCF\xA2\xC0\xB8");  // 隐藏右边信息栏
  // Period 6 is the day period, the same number that 29849 sends in its key message, so that item
  // gets the radio mark and its neighbour 29848 does not.
  page->period = 6;
  EXPECT_EQ(probe(29849)->radio, 1);
  EXPECT_EQ(probe(29848)->radio, 0);
  // The crosshair only on a technical chart.
  EXPECT_EQ(probe(29801)->enabled, 0);
  page->pageKind = 4;
  EXPECT_EQ(probe(29801)->enabled, 1);
  page->params.type = 144;
  EXPECT_EQ(probe(30014)->enabled, 0);
  page->params.type = 105;
  // The market word 0x1100 differs from the 0x1101 used next only in its low byte, and that is
  // enough to turn both items from greyed to enabled.
  page->stock.m_Key.Set(0x1100, "000001");
  EXPECT_EQ(probe(30014)->enabled, 0) << "an index of the share markets has no profile page";
  EXPECT_EQ(probe(30024)->enabled, 0) << "nor a star field";
  page->stock.m_Key.Set(0x1101, "600000");
  EXPECT_EQ(probe(30014)->enabled, 1);
  EXPECT_EQ(probe(30024)->enabled, 1);
  page->stock.m_Key.Set(0x2001, "00005");
  EXPECT_EQ(probe(30024)->enabled, 0) << "a security outside the share markets";
  page->stock.m_Key.Set(0x1101, "600000");
  EXPECT_EQ(probe(30040)->enabled, 1);
  // The security stays the same as in the check before; only the page type changes, so it alone
  // greys the item.
  page->params.type = 50;
  EXPECT_EQ(probe(30040)->enabled, 0);
}

// The automatic page turn pages a chart: a page without a page object (a report) offers it
// greyed, as choosing it there would start nothing.
TEST_F(MainCommandTest, AutoPageTurnIsOfferedOnlyWithAPageObject) {
  const auto enabled = [&] {
    ItemProbe p;
    p.m_nID = 29803;
    frame->OnCmdMsg(29803, CN_UPDATE_COMMAND_UI, &p, nullptr);
    return p.enabled;
  };
  EXPECT_EQ(enabled(), 0);
  CKPBase chart;
  page->SetCurrentPage(&chart);
  EXPECT_EQ(enabled(), 1);
  Command(29803);
  EXPECT_EQ(page->m_bAutoPageTurn, 1) << "offered, it turns";
  Command(29803);
  EXPECT_EQ(page->m_bAutoPageTurn, 0) << "and stops when asked again";
  // The chart is a local object and the page holds just its address, so the page must let go of it
  // before the test ends.
  page->SetCurrentPage(nullptr);
}

TEST_F(MainCommandTest, WithoutAPageOnlyTheGeneralItemsAreOffered) {
  // The view is taken from the frame before its window is destroyed, so the frame doesn't route
  // commands to a dead page. Nothing after this may use page.
  frame->SetActiveView(nullptr, FALSE);
  page->DestroyWindow();
  for (UINT id : {29894u, 29925u, 30009u, 30045u}) {
    ItemProbe p;
    p.m_nID = id;
    frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &p, nullptr);
    EXPECT_EQ(p.enabled, 1) << id;
  }
  // Commands for a page do nothing without one.
  Command(29863);
  // With a page this command can ask for the multi-day period first. No answer is queued here, and
  // the check below wants no box at all.
  Command(29852);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
}  // namespace cmdtest
