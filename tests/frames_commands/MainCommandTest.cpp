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

void frametest::RecordingServices::OpenExpress(int nType, void*) { Add("express:" + std::to_string(nType)); }

namespace cmdtest {

std::string ReadProgramFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead)) return "";
  std::string bytes(size_t(file.GetLength()), '\0');
  if (!bytes.empty()) file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

void WriteProgramFile(const CString& path, const std::string& bytes) {
  CFile file;
  ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
  if (!bytes.empty()) file.Write(bytes.data(), UINT(bytes.size()));
}

namespace {

class MainCommandTest : public CommandProgram {};

TEST_F(MainCommandTest, MenuPageTextThenTheSameCommandToThePage) {
  const struct {
    UINT id;
    const char* text;
  } cases[] = {{29887, "130;768"}, {29888, "130;256"}, {29889, "130;512"},
               {29891, "96;48"},   {29892, "96;49"},   {29893, "96;50"}};
  for (const auto& c : cases) {
    commands.calls.clear();
    page->seen.clear();
    Command(c.id);
    EXPECT_EQ(commands.calls, std::vector<std::string>{std::string("menu page ") + c.text}) << c.id;
    ASSERT_EQ(page->Of(WM_COMMAND).size(), 1u) << c.id;
    EXPECT_EQ(page->Of(WM_COMMAND)[0].wParam, c.id);
  }
}

// The star field of the quotes menu is the page's own switch of its page kind: the page view
// takes the command first, and what reaches the frame goes on to the page.
TEST_F(MainCommandTest, TheStarFieldGoesToThePage) {
  commands.calls.clear();
  page->seen.clear();
  frame->OnMainCommand(30024);
  EXPECT_TRUE(commands.calls.empty());
  ASSERT_EQ(page->Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(page->Of(WM_COMMAND)[0].wParam, 30024u);
}

TEST_F(MainCommandTest, ExRightsForwardTwiceSwitchesOffAndTheCycleGoesRound) {
  Command(29925);
  EXPECT_EQ(Options() & 0xC0000, 0x40000u);
  EXPECT_EQ(ViewFlags(), 0x20000u);
  Command(29925);
  EXPECT_EQ(Options() & 0xC0000, 0u) << "a second forward switches adjustment off";
  EXPECT_EQ(ViewFlags(), 0u);

  // The cycle: forward, backward, off.
  const DWORD expected[][2] = {{0x40000, 0x20000}, {0xC0000, 0x40000}, {0, 0}};
  for (const auto& e : expected) {
    Command(29929);
    EXPECT_EQ(Options() & 0xC0000, e[0]);
    EXPECT_EQ(ViewFlags(), e[1]);
  }
}

TEST_F(MainCommandTest, ExRightsOnAMultiChartPageGoToEveryChart) {
  commands.multiChart = 1;
  Command(29925);
  EXPECT_EQ(commands.calls, std::vector<std::string>{"multi chart 29925"});
  EXPECT_EQ(Options() & 0xC0000, 0x40000u);
  EXPECT_EQ(ViewFlags(), 0u) << "the single chart's view flags stay";
  Command(29925);
  EXPECT_EQ(Options() & 0xC0000, 0u) << "forward already on: off for every chart";
}

TEST_F(MainCommandTest, PeriodKeysCarryThePeriodAndTheTag) {
  PeriodKeyTag() = 7;
  commands.multiDayAnswer = IDCANCEL;
  Command(29852);
  EXPECT_TRUE(page->Of(WM_KEYDOWN).empty()) << "the cancelled prompt changes nothing";
  commands.multiDayAnswer = IDOK;
  Command(29852);
  ASSERT_EQ(page->Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].wParam, WPARAM(VK_F8));
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].lParam, LPARAM((9 << 16) | 7));

  page->seen.clear();
  Command(29849);  // day, without a prompt
  ASSERT_EQ(page->Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].lParam, LPARAM((6 << 16) | 7));

  page->seen.clear();
  page->params.type = 16;
  Command(29843);
  EXPECT_TRUE(page->seen.empty()) << "29843 acts only on page kind 105";
  page->params.type = 105;
  Command(29843);
  ASSERT_EQ(page->Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].wParam, WPARAM(VK_F5));
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].lParam, LPARAM((29843u << 16) | 7));
}

TEST_F(MainCommandTest, FullScreenAndBackWithOneNotice) {
  main->ShowWindow(SW_SHOWMAXIMIZED);
  Command(29996);
  EXPECT_EQ(commands.notices, 1);
  EXPECT_TRUE(Options() & 0x100);
  const DWORD shown = WS_VISIBLE | WS_MAXIMIZE;
  EXPECT_EQ(main->GetStyle() & 0xFFFF0000 & ~shown, 0x80880000u);
  Command(29996);
  EXPECT_EQ(commands.notices, 1) << "the notice belongs to switching into full screen only";
  EXPECT_FALSE(Options() & 0x100);
  EXPECT_EQ(main->GetStyle() & WS_OVERLAPPEDWINDOW, DWORD(WS_OVERLAPPEDWINDOW));
  EXPECT_FALSE(main->GetStyle() & WS_POPUP);
  EXPECT_TRUE(main->IsZoomed());
  EXPECT_TRUE(main->IsWindowVisible());
}

TEST_F(MainCommandTest, WatchListToggleRemovesThenAppendsKeepingUnknownEntries) {
  CPublicData* data = GetPublicData();
  const CString savedName = data->m_strOwnBlockName;
  data->m_strOwnBlockName = "CommandsTestBlock";
  const CString path = GetPathOfType(PATH_BLOCK) + "CommandsTestBlock.blk";
  StockKey unknown{}, other{};
  unknown.Set(0x1201, "999999");
  other.Set(0x1101, "600001");
  auto fileOf = [](std::initializer_list<StockKey> keys) {
    std::string bytes(4, '\0');
    const INT32 magic = 888;
    std::memcpy(bytes.data(), &magic, 4);
    for (const StockKey& k : keys) bytes.append(reinterpret_cast<const char*>(&k), sizeof k);
    return bytes;
  };
  WriteProgramFile(path, fileOf({unknown, page->stock.m_Key, other}));
  Command(29997);
  EXPECT_EQ(ReadProgramFile(path), fileOf({unknown, other}));
  EXPECT_TRUE(services.Called("watch list"));
  Command(29997);
  EXPECT_EQ(ReadProgramFile(path), fileOf({unknown, other, page->stock.m_Key})) << "added back at the end";
  data->m_strOwnBlockName = savedName;
  DeleteFile(path);
}

TEST_F(MainCommandTest, ReinitialiseOfflineKeepsTheDataAndSaysWhy) {
  const CString marker = GetPathOfType(PATH_INIT_DAT) + "keep.dat";
  WriteProgramFile(marker, "data");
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
  EXPECT_TRUE(page->seen.empty());
  EXPECT_TRUE(commands.calls.empty());
  EXPECT_EQ(Options(), 0u);
}

TEST_F(MainCommandTest, ChangePasswordSendsTheRecordOnlyOnOk) {
  Command(30057);
  EXPECT_TRUE(frame->sent.empty()) << "cancelled: nothing goes out";
  commands.passwordAnswer = IDOK;
  Command(30057);
  ASSERT_EQ(frame->sent.size(), 1u);
  const auto& s = frame->sent[0];
  ASSERT_EQ(s.bytes.size(), 228u);
  RequestHeader header;
  std::memcpy(&header, s.bytes.data(), sizeof header);
  EXPECT_EQ(header.m_wType, 0x010C);
  EXPECT_EQ(header.m_nCount, 25);
  EXPECT_EQ(s.bytes[20], 'a');
  EXPECT_EQ(s.bytes[20 + 64], 'b');
  EXPECT_EQ(s.bytes[20 + 191], 'c');
  EXPECT_EQ(s.flags, 2);
  EXPECT_EQ(s.kind, 1);
}

TEST_F(MainCommandTest, RestoreDefaultsReportsAMissingBackup) {
  const CString folder = GetPathOfType(PATH_SETTING);
  WriteProgramFile(folder + "ColorTempl.cfg.bak", "colours");
  DeleteFile(folder + "FontTempl.cfg.bak");
  Command(30063);
  ASSERT_EQ(commands.calls.size(), 1u);
  EXPECT_EQ(commands.calls[0], "message \xBB\xD6\xB8\xB4\xC4\xAC\xC8\xCF\xC9\xE8\xD6\xC3\xCA\xA7\xB0\xDC.");  // 恢复默认设置失败.
  EXPECT_EQ(ReadProgramFile(folder + "ColorTempl.cfg"), "colours") << "the copy that can be made is made";
  WriteProgramFile(folder + "FontTempl.cfg.bak", "fonts");
  commands.calls.clear();
  Command(30063);
  EXPECT_EQ(ReadProgramFile(folder + "FontTempl.cfg"), "fonts");
  ASSERT_EQ(commands.calls.size(), 1u);
  EXPECT_NE(commands.calls[0].find("\xB3\xC9\xB9\xA6"), std::string::npos);  // 成功
}

TEST_F(MainCommandTest, FormulaWindowsWithTheirPromptsAndDialogsByCommand) {
  const struct {
    UINT id;
    const char* call;
  } cases[] = {
      {29862, "formula 701 0 \xC7\xEB\xD1\xA1\xD4\xF1\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA"},  // 请选择技术指标
      {29898, "formula 711 0 \xC7\xEB\xD1\xA1\xD4\xF1\xB2\xC6\xCE\xF1\xD6\xB8\xB1\xEA"},  // 请选择财务指标
      {29866, "formula 900 0 -"},
      {29886, "formula D00 0 -"},
      {30006, "formula management"},
      {29815, "window 29815 CDlgInvestCalc"},
      {29998, "window 29998 CDlgAddToBlock"},
      {30000, "settings 130"},
      {29883, "settings 10091"},
      {29993, "settings 30853"},
      {30025, "data download"},
      {30021, "update check"},
  };
  // The component opens each formula window asked for.
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  commands.formulaWindow = &window;
  for (const auto& c : cases) {
    commands.calls.clear();
    // Straight to the switch: a page view may take some of these before its frame.
    frame->OnMainCommand(c.id);
    EXPECT_EQ(commands.calls, std::vector<std::string>{c.call}) << c.id;
  }
  commands.formulaWindow = nullptr;
  window.DestroyWindow();
}

TEST_F(MainCommandTest, ItemStatesFollowTheOptions) {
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
  page->period = 6;
  EXPECT_EQ(probe(29849)->radio, 1);
  EXPECT_EQ(probe(29848)->radio, 0);
  // The crosshair only on a technical chart.
  EXPECT_EQ(probe(29801)->enabled, 0);
  commands.chartKind = 4;
  EXPECT_EQ(probe(29801)->enabled, 1);
  page->params.type = 144;
  EXPECT_EQ(probe(30014)->enabled, 0);
  page->params.type = 105;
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
  commands.calls.clear();
  Command(29803);
  EXPECT_EQ(commands.calls, std::vector<std::string>{"auto turn on 29803"}) << "offered, it turns";
  page->SetCurrentPage(nullptr);
}

TEST_F(MainCommandTest, WithoutAPageOnlyTheGeneralItemsAreOffered) {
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
  Command(29852);
  EXPECT_TRUE(commands.calls.empty());
}

}  // namespace
}  // namespace cmdtest
