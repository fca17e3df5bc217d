// The page frame's second command handler and its item states: external programs by their
// own key, the font zoom steps, the colour templates, the period popup, the Hong Kong index
// list, the market index shortcuts' run-log lines and the indicator list popup.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "CommandTestUtil.h"
#include "app/mainframe/MainFrame.h"
#include "views/info/KPSplitViewBase.h"
#include "info/service/ZiXunUserGrade.h"
#include "core/settings/IniSettings.h"
#include "frames/PageFrameServices.h"
#include "reports/quote/GridTableReport.h"
#include "chartlib/display/ProfileHelpers.h"
#include "core/base/Folders.h"
#include "core/securities/StockManager.h"
#include "frames/FrameUtilities.h"
#include "platform/sys/shell/Shell.h"
#include "tests/ScriptedOwner.h"
#include "tests/core/Installation.h"
#include "tools/common/res/CommonIds.h"

namespace cmdtest {
namespace {

// A frame whose popups answer a chosen item and keep the texts they showed.
class PopupFrame : public RecordingFrame {
 public:
  UINT answer = 0;
  std::vector<CString> shown;
  std::vector<UINT> ids;

 protected:
  UINT TrackFramePopup(CMenu& menu, CPoint, UINT) override {
    shown.clear();
    ids.clear();
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      CString text;
      menu.GetMenuString(i, text, MF_BYPOSITION);
      shown.push_back(text);
      ids.push_back(menu.GetMenuItemID(int(i)));
    }
    return answer;
  }
};

// What the program hands to the desktop while it lives.
struct ShellRecorder {
  std::vector<QShellRequest> shell;
  QShellRunner previous;
  ShellRecorder() {
    previous = QSetShellRunner([this](const QShellRequest& r) -> INT_PTR {
      shell.push_back(r);
      return 42;
    });
  }
  ~ShellRecorder() { QSetShellRunner(previous); }
};

class FrameCommandTest : public CommandProgram {
 protected:
  void TearDown() override {
    for (WORD type : added) RemoveMarketInfo(type);
    CommandProgram::TearDown();
  }
  // The update of a placeholder that follows one item of a popup, as the menu walk makes it.
  void UpdatePlaceholder(CMenu& menu, UINT first, UINT placeholder, ItemProbe& probe) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, first, "first");
    menu.AppendMenu(MF_STRING, placeholder, "placeholder");
    probe.m_pMenu = &menu;
    probe.m_nID = placeholder;
    probe.m_nIndex = 1;
    probe.m_nIndexMax = 2;
    frame->OnCmdMsg(placeholder, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  }
  int Update(UINT id) {
    ItemProbe probe;
    probe.m_nID = id;
    frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
  }
  std::vector<WORD> added;
};

// Command 28902 + n starts the n-th program of the section.
TEST_F(FrameCommandTest, ExternalProgramByItsPlaceInTheSection) {
  Installation::Write("first.exe", "1");
  Installation::Write("fifth.exe", "5");
  const CString profile = GetProgramProfilePath();
  const char* section = "\xCD\xE2\xB2\xBF\xB3\xCC\xD0\xF2";  // 外部程序
  ::WritePrivateProfileString(section, "First", "First;" + GetAppDirectory() + "first.exe;\xCE\xDE;\xCE\xDE;\xCE\xDE;48", profile);
  ::WritePrivateProfileString(section, "Fifth", "Fifth;" + GetAppDirectory() + "fifth.exe;-x;\xCE\xDE;\xCE\xDE;48", profile);
  std::vector<QShellRequest> shell;
  {
    ShellRecorder recorder;
    Command(28903);
    Command(28904);  // no entry
    shell = recorder.shell;
  }
  ::WritePrivateProfileString(section, nullptr, nullptr, profile);
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_NE(shell[0].target.find("fifth.exe"), std::string::npos);
  EXPECT_EQ(shell[0].parameters, "-x");
}

TEST_F(FrameCommandTest, FontZoomStepsAtTheirLimits) {
  CPublicData* data = GetPublicData();
  data->StepZoom(0);
  EXPECT_EQ(Update(28773), 1);
  EXPECT_EQ(Update(28774), 1);
  data->StepZoom(-3);
  EXPECT_EQ(Update(28773), 0) << "0.7 cannot step down";
  EXPECT_EQ(Update(28774), 1);
  data->StepZoom(6);
  EXPECT_EQ(Update(28773), 1);
  EXPECT_EQ(Update(28774), 0) << "1.3 cannot step up";
  data->StepZoom(0);
}

TEST_F(FrameCommandTest, TheCurrentColourTemplateChangesNothing) {
  const CString folder = GetPathOfType(PATH_SETTING);
  WriteProgramFile(folder + "ColorTempl.cfg", "[Dark]\r\nk=1\r\n[Light]\r\nk=2\r\n");
  CPublicData* data = GetPublicData();
  const CString savedName = data->m_PageStyle.name;
  data->m_PageStyle.name = "Style";
  data->SaveTemplateChoice("dark", "Font", "");
  main->ShowWindow(SW_HIDE);
  Command(28880);
  CString colour, font, key;
  data->LoadTemplateChoice(colour, font, key);
  EXPECT_EQ(colour, "dark");
  EXPECT_FALSE(main->IsWindowVisible()) << "the main window was not hidden and shown";
  Command(28881);
  data->LoadTemplateChoice(colour, font, key);
  EXPECT_EQ(colour, "Light");
  EXPECT_TRUE(main->IsWindowVisible()) << "the bars repaint through a hide and show";
  Command(28889);  // past the list
  data->LoadTemplateChoice(colour, font, key);
  EXPECT_EQ(colour, "Light");
  data->m_PageStyle.name = savedName;
  ::DeleteFile(folder + "ColorTempl.cfg");
}

TEST_F(FrameCommandTest, HongKongIndexIdsFollowTheListedSecurities) {
  auto* market = new MarketInfo(0x2300);
  market->m_nSubTypeCount = 1;
  market->m_SubTypes[0].m_wType = 0x2300;
  market->m_SubTypes[0].m_nFirstIndex = 1;
  market->m_SubTypes[0].m_nStockCount = 4;
  market->ResizeStockArray(5);
  const char* codes[] = {"OTHER", "HSI", nullptr, "HSCEI", "HSCCI"};
  for (int i = 0; i < 5; ++i)
    if (codes[i]) {
      market->GetStockAt(i)->m_Key.Set(0x2300, codes[i]);
      std::strcpy(market->GetStockAt(i)->m_szName, codes[i]);
    }
  ASSERT_TRUE(AddMarketInfo(market));
  added.push_back(0x2300);
  // The menu lists three, skipping the empty slot.
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 40822, "none");
  ItemProbe walk;
  walk.m_pMenu = &menu;
  walk.m_nID = 40822;
  walk.m_nIndexMax = 1;
  frame->OnCmdMsg(40822, CN_UPDATE_COMMAND_UI, &walk, nullptr);
  ASSERT_EQ(menu.GetMenuItemCount(), 3u);
  EXPECT_EQ(menu.GetMenuItemID(1), 40832u);
  // Each item opens the security it shows; ids past the list open nothing.
  frame->keepDrags = true;
  Command(40832);
  Command(40833);
  Command(40834);
  ASSERT_EQ(frame->drags.size(), 2u);
  EXPECT_EQ(frame->drags[0], (std::pair<WPARAM, std::string>{4096, "HSCEI "}));
  EXPECT_EQ(frame->drags[1].second, "HSCCI ");
}

// The star map's axis menus list the columns of the profile's keys by their catalogue names,
// the current one marked, whether or not a report page has been opened before.
TEST_F(FrameCommandTest, StarMapAxisMenusNameTheProfilesColumns) {
  const CString profile = GetProgramProfilePath();
  const char* section = "\xD0\xC7\xBF\xD5\xCD\xBCX";  // 星空图X
  ::WritePrivateProfileString(section, "29190", "11151", profile);
  ::WritePrivateProfileString(section, "29191", "0", profile);
  ::WritePrivateProfileString(section, "29192", "10055", profile);
  ::WritePrivateProfileString(section, "Current", "10055", profile);
  CMenu menu;
  ItemProbe probe;
  UpdatePlaceholder(menu, 29179, 29190, probe);
  ::WritePrivateProfileString(section, nullptr, nullptr, profile);
  ASSERT_EQ(menu.GetMenuItemCount(), 3u);
  EXPECT_EQ(menu.GetMenuItemID(1), 29190u);
  EXPECT_EQ(menu.GetMenuItemID(2), 29192u);
  CString text;
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(text)), "\xD7\xDC\xB9\xC9\xB1\xBE(\xCD\xF2)");  // 总股本(万)
  menu.GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(text)), "\xC2\xF2\xC8\xEB");  // 买入
  EXPECT_FALSE(menu.GetMenuState(29190, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(menu.GetMenuState(29192, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(FrameCommandTest, MarketIndexShortcutsWriteTheirRunLogLines) {
  const CString log = GetPathOfType(PATH_SETTING) + "runlog.dat";
  ::DeleteFile(log);
  // A disabled item's command does not come through the menu; called as it is.
  frame->OnFrameCommand(28769);  // no Hong Kong market at all
  auto* market = new MarketInfo(0x8100);
  market->m_nSubTypeCount = 0;
  ASSERT_TRUE(AddMarketInfo(market));
  added.push_back(0x8100);
  Command(28772);  // too few sub-types
  const std::string text = ReadProgramFile(log);
  EXPECT_NE(text.find("5768"), std::string::npos) << text;
  EXPECT_NE(text.find("5914"), std::string::npos);
  EXPECT_EQ(text.find("5920"), std::string::npos);
  EXPECT_EQ(Update(28772), 1);
  EXPECT_EQ(Update(28769), 0) << "no Hong Kong market";
}

// 28790 opens the report of the stock-index futures, sub-type 1 of 0x4500, by whatever report
// command the markets gave it. Without the market nothing opens.
TEST_F(FrameCommandTest, StockIndexFuturesOpenTheReportOfTheirSubType) {
  Command(28790);
  EXPECT_EQ(frame->m_nLastReportCommand, 0u);
  auto* market = new MarketInfo(0x4500);
  market->m_nSubTypeCount = 2;
  market->m_SubTypes[0].m_wType = 0x4500;
  market->m_SubTypes[1].m_wType = 0x4501;
  market->m_nCommandIds[1] = 26580;
  ASSERT_TRUE(AddMarketInfo(market));
  added.push_back(0x4500);
  Command(28790);
  EXPECT_EQ(frame->m_nLastReportCommand, 26580u);
}

TEST_F(FrameCommandTest, IndicatorListShowsKeysWithTheirFormulas) {
  WriteProgramFile(GetPathOfType(PATH_SETTING) + "TechList.ini",
                   "[\xC7\xF7\xCA\xC6\xD6\xB8\xB1\xEA]\r\nMACD line=MACD\r\nempty=\r\nKDJ=KDJ\r\n");  // [趋势指标]
  auto* popup = new PopupFrame;
  ASSERT_TRUE(popup->Create(nullptr, "Popup", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), main));
  frames.push_back(popup);
  popup->answer = 2;
  popup->SendMessage(WM_COMMAND, 28775, 0);
  EXPECT_EQ(popup->shown, (std::vector<CString>{"MACD line\tMACD", "KDJ\tKDJ"}));
  // A formula that the public data does not know opens nothing.
  EXPECT_TRUE(popup->drags.empty());
}

// A list overwritten in part still offers its sound indicators; it is told once in the run
// log, however often the popup opens, and kept aside as it is.
TEST_F(FrameCommandTest, ADamagedIndicatorListOffersItsSoundEntriesAndIsToldOnce) {
  const CString file = GetPathOfType(PATH_SETTING) + "TechList.ini";
  const std::string damaged = std::string("[\xC7\xF7\xCA\xC6\xD6\xB8\xB1\xEA]\r\nMACD line=MACD\r\n") +  // [趋势指标]
                              std::string(12, '\0') + "\r\nKDJ=KDJ\r\n";
  WriteProgramFile(file, damaged);
  const size_t logged = ReadProgramFile(GetRunLogPath()).size();
  auto* popup = new PopupFrame;
  ASSERT_TRUE(popup->Create(nullptr, "Popup", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), main));
  frames.push_back(popup);
  for (int open = 0; open < 2; ++open) {
    popup->shown.clear();
    popup->SendMessage(WM_COMMAND, 28775, 0);
    EXPECT_EQ(popup->shown, (std::vector<CString>{"MACD line\tMACD", "KDJ\tKDJ"}));
  }
  const std::string added = ReadProgramFile(GetRunLogPath()).substr(logged);
  const std::string told = "TechList.ini \xD2\xD1\xCB\xF0\xBB\xB5";  // 已损坏
  EXPECT_NE(std::string::npos, added.find(told)) << added;
  EXPECT_EQ(std::string::npos, added.find(told, added.find(told) + 1)) << added;
  EXPECT_EQ(damaged, ReadProgramFile(file + ".damaged"));
  EXPECT_EQ(damaged, ReadProgramFile(file));
  ::DeleteFile(file + ".damaged");
}

TEST_F(FrameCommandTest, UpdatePromptCountsDownBeforeTheInfoGrade) {
  const UINT getMain = g_nMsgGetQevMain;
  const CString profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  ::WritePrivateProfileString("GradeYendroPrompt", "YendroPrompt", "0", profile);
  // The prompt runs over the main window, here a scripted one; the steps it ran.
  auto prompt = [&](std::vector<ScriptedOwner::Step> steps) {
    ScriptedOwner owner(std::move(steps));
    CWinApp* pApp = AfxGetApp();
    CWnd* pMain = pApp->m_pMainWnd;
    pApp->m_pMainWnd = CWnd::FromHandle(owner.hwnd());
    frame->SendMessage(getMain, getMain + 109, reinterpret_cast<LPARAM>(NewGetMainTextRecord("new version ")));
    pApp->m_pMainWnd = pMain;
    return owner.stepsRun();
  };
  auto Press = [](HWND dialog, int id) {
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  };
  char shown[128] = "";
  EXPECT_EQ(1u, prompt({[&](HWND dialog) {
    ::GetDlgItemText(dialog, IDC_CLOSE_PROMPT_TEXT, shown, sizeof shown);
    Press(dialog, IDCANCEL);
  }}));
  EXPECT_EQ(std::string(shown), "new version \xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4: 1000 \xC3\xEB");  // 等待时间: 1000 秒
  EXPECT_TRUE(boxes.Boxes().empty()) << "cancelled";
  // The info grade application comes up when the user agrees; left, it asks to be sure.
  const auto leaveGrade = [&] {
    boxes.Next(IDCANCEL, nullptr, DialogOf<CZiXunUserGrade>());
    boxes.Next(IDYES);
  };
  leaveGrade();
  prompt({[&](HWND dialog) {
    for (int i = 0; i < 1000; ++i) ::SendMessage(dialog, WM_TIMER, 1, 0);
  }});
  EXPECT_EQ(boxes.Boxes().size(), 2u) << "the countdown's end agrees";
  boxes.Clear();
  prompt({[&](HWND dialog) {
    ::SendMessage(::GetDlgItem(dialog, IDC_CLOSE_PROMPT_NO_REPEAT), BM_CLICK, 0, 0);
    Press(dialog, IDCANCEL);
  }});
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(1u, ::GetPrivateProfileInt("GradeYendroPrompt", "YendroPrompt", 0, profile)) << "the switch is kept";
  EXPECT_EQ(0u, prompt({[&](HWND dialog) { Press(dialog, IDOK); }})) << "switched off, no prompt";
  EXPECT_TRUE(boxes.Boxes().empty());
  leaveGrade();
  frame->SendMessage(getMain, getMain + 109, 0);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  ::WritePrivateProfileString("GradeYendroPrompt", nullptr, nullptr, profile);
}

TEST_F(FrameCommandTest, PeriodPopupKeeps180MinutesForForeignExchangeOnly) {
  auto* popup = new PopupFrame;
  ASSERT_TRUE(popup->Create(nullptr, "Popup", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), main));
  frames.push_back(popup);
  auto* view = new RecordingPage;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), popup, 1));
  popup->SetActiveView(view, FALSE);
  view->stock.m_Key.Set(0x8100, "USDJPY");
  popup->SendMessage(WM_COMMAND, 29252, 0);
  const auto has180 = [&] { return std::count(popup->ids.begin(), popup->ids.end(), 29853u) == 1; };
  ASSERT_FALSE(popup->ids.empty());
  EXPECT_TRUE(has180());
  view->stock.m_Key.Set(0x1101, "600000");
  popup->SendMessage(WM_COMMAND, 29252, 0);
  ASSERT_FALSE(popup->ids.empty());
  EXPECT_FALSE(has180());
}

TEST_F(FrameCommandTest, RankingPlaceholdersTakeTheReportsItems) {
  // The ranking items live in the application's profile, which the program points at its own.
  const CString profile = GetProgramProfilePath();
  LPCSTR previousProfile = AfxGetApp()->m_pszProfileName;
  AfxGetApp()->m_pszProfileName = profile;
  RankingMenuItem item{};
  item.columnId = 10057;
  item.firstCommand = 27222;
  item.secondCommand = 27223;
  std::strcpy(item.firstText, "Up");
  std::strcpy(item.secondText, "Down");
  WriteIniBinary(kRankingSection, "10057", &item, sizeof item, profile);
  CMenu menu;
  ItemProbe probe;
  UpdatePlaceholder(menu, 1, 30048, probe);
  ::WritePrivateProfileString(kRankingSection, nullptr, nullptr, profile);
  AfxGetApp()->m_pszProfileName = previousProfile;
  std::vector<UINT> ids;
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(int(i)));
  EXPECT_EQ(ids, (std::vector<UINT>{1, 27222, 27223, 0})) << "both directions and a separator in place of the placeholder";
  EXPECT_EQ(probe.m_nIndexMax, 4u);
  EXPECT_EQ(probe.m_nIndex, 3u);
}

TEST_F(FrameCommandTest, HongKongRankingPopupListsBothBoards) {
  auto* popup = new PopupFrame;
  ASSERT_TRUE(popup->Create(nullptr, "Popup", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), main));
  frames.push_back(popup);
  // Without the markets no popup: a run-log line says why.
  const std::string before = ReadProgramFile(GetRunLogPath());
  popup->SendMessage(WM_COMMAND, 30049, 0);
  EXPECT_TRUE(popup->shown.empty());
  EXPECT_GT(ReadProgramFile(GetRunLogPath()).size(), before.size());
  for (auto [type, sub, name, command] : {std::tuple{WORD(0x2100), WORD(0x2101), "Main", 26700},
                                          std::tuple{WORD(0x2200), WORD(0x2201), "Growth", 26701}}) {
    auto* market = new MarketInfo(type);
    market->m_nSubTypeCount = 1;
    market->m_SubTypes[0].m_wType = sub;
    market->m_SubTypes[0].m_nStockCount = 2;
    std::strcpy(market->m_SubTypes[0].m_szName, name);
    std::strcpy(market->m_szDisplayNames[0], name);
    market->m_nCommandIds[0] = command;
    ASSERT_TRUE(AddMarketInfo(market));
    added.push_back(type);
  }
  popup->SendMessage(WM_COMMAND, 30049, 0);
  EXPECT_EQ(popup->shown, (std::vector<CString>{"Main", "Growth"}));
  EXPECT_EQ(popup->ids, (std::vector<UINT>{26700, 26701})) << "each the report command of its sub-type";
}

TEST_F(FrameCommandTest, UnitSwitchesAreCheckedOnTheSplitView) {
  auto* split = new CKPSplitViewBase;
  ASSERT_TRUE(split->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 2));
  frame->SetActiveView(split, FALSE);
  auto checked = [&](UINT id) {
    ItemProbe probe;
    probe.m_nID = id;
    frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.checked;
  };
  for (UINT id : {40510u, 40511u, 40512u, 40513u}) EXPECT_EQ(checked(id), 0) << id;
  g_pFallbackPageFrame = frame;  // the split commands go to the active page's split view
  Command(40511);
  Command(40513);
  EXPECT_EQ(checked(40510), 0);
  EXPECT_EQ(checked(40511), 1);
  EXPECT_EQ(checked(40512), 0);
  EXPECT_EQ(checked(40513), 1);
  Command(40511);
  g_pFallbackPageFrame = nullptr;
  EXPECT_EQ(checked(40511), 0) << "the second command unlocks";
  // Without a split view the items keep their state.
  frame->SetActiveView(page, FALSE);
  EXPECT_EQ(checked(40513), -1);
}

TEST_F(FrameCommandTest, MovingAverageGroupsFillTheirMenu) {
  CMenu menu;
  ItemProbe probe;
  UpdatePlaceholder(menu, 29234, 29233, probe);
  // No "ma" formula here: the one item says so.
  ASSERT_EQ(menu.GetMenuItemCount(), 2u);
  EXPECT_EQ(menu.GetMenuItemID(0), 29234u);
  EXPECT_EQ(menu.GetMenuItemID(1), 29244u);
  EXPECT_EQ(probe.m_nIndexMax, 2u);
  // Not the last item: the menu is not the group list.
  probe.m_nIndex = 0;
  probe.m_nID = 29234;
  frame->OnCmdMsg(29234, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(menu.GetMenuItemCount(), 2u);
}

// A popup headed by 28826 shows the page's common indicators, filled afresh at every opening.
TEST_F(FrameCommandTest, CommonIndicatorsFillTheirPopupOnceEachOpening) {
  page->commonIndicators = {"MACD", "KDJ"};
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 28826, "set");
  auto open = [&] {
    ItemProbe probe;
    probe.m_pMenu = &menu;
    probe.m_nID = 28826;
    probe.m_nIndex = 0;
    probe.m_nIndexMax = menu.GetMenuItemCount();
    frame->OnCmdMsg(28826, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.m_nIndexMax;
  };
  auto items = [&] {
    std::vector<UINT> ids;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(int(i)));
    return ids;
  };
  const std::vector<UINT> listed = {28826, 0, 28827, 28828};
  EXPECT_EQ(4u, open()) << "the walk goes on over the new items";
  EXPECT_EQ(listed, items());
  EXPECT_EQ(4u, open());
  EXPECT_EQ(listed, items()) << "a second opening lists them once, under one separator";
  page->commonIndicators = {"RSI"};
  open();
  EXPECT_EQ((std::vector<UINT>{28826, 0, 28827}), items());
  CString text;
  menu.GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(CString("RSI"), text);
}

// The information-grade window hears of the user's grade request while it is open.
TEST_F(FrameCommandTest, GradeNoticeReachesTheOpenGradeWindow) {
  struct GradeWindow : CWnd {
    std::vector<int> record;
    WPARAM code = 0;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
      if (message == ::RegisterWindowMessage("QEV MEK HqjyData")) {
        code = w;
        const int* p = reinterpret_cast<const int*>(l);
        record.assign(p, p + 4);
        return 0;
      }
      return CWnd::WindowProc(message, w, l);
    }
  } grade;
  const UINT getMain = g_nMsgGetQevMain;
  frame->SendMessage(getMain, getMain + 110, 0);  // no window: nothing
  ASSERT_TRUE(grade.CreateEx(0, AfxRegisterWndClass(0), "grade", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  InfoGradeWindow() = &grade;
  frame->SendMessage(getMain, getMain + 110, 0);
  InfoGradeWindow() = nullptr;
  grade.DestroyWindow();
  EXPECT_EQ(grade.code, 2u);
  EXPECT_EQ(grade.record, (std::vector<int>{16, 0, 39, 0}));
}

// A news item opens the link the news menu shows under its id: a web page goes to the active
// page frame for the information page, a program link starts the program.
TEST_F(FrameCommandTest, NewsItemsOpenTheirLinks) {
  Installation::Write("tools/news.exe", "1");
  WriteProgramFile(GetPathOfType(PATH_SETTING) + "InfoTree.ini",
                   "[A-B]\r\nweb=info/a.htm;urlie\r\nprogram=tools/news.exe;EXE\r\nplain=notes\r\n");
  g_pFallbackPageFrame = frame;
  frame->keepDrags = true;
  std::vector<QShellRequest> shell;
  {
    ShellRecorder recorder;
    Command(28514);
    Command(28515);
    Command(28530);  // no such item
    shell = recorder.shell;
  }
  g_pFallbackPageFrame = nullptr;
  ::DeleteFile(GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  ASSERT_EQ(frame->drags.size(), 1u);
  EXPECT_EQ(frame->drags[0], (std::pair<WPARAM, std::string>{4115, "info/a.htm"}));
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_NE(shell[0].target.find("news.exe"), std::string::npos);
}

}  // namespace
}  // namespace cmdtest
