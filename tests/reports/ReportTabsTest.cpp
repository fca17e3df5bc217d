// Report tabs from the report-tab files: the entry format, the user's file before the
// installation's, market-name keys, menu tabs and the matching of a report to its tab.
#include "ReportsFixture.h"
#include "blocks/res/BlockIds.h"
#include "core/base/RegisteredMessages.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/ModalAnswer.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class ReportTabs : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    RemoveSetting("ReportTabUsr.ini");
    RemoveSetting("ReportTab.ini");
    RemoveSetting("FilterMenu.cfg");
  }
  // The tab texts of a table window created for a Shanghai A report.
  std::vector<std::string> Tabs(CTableBaseWnd* pTable) {
    std::vector<std::string> texts;
    for (int i = 0; i < pTable->GetTabBar().GetItemCount(); ++i)
      texts.push_back(std::string(LPCSTR(pTable->GetTabBar().GetItemText(i))));
    return texts;
  }
};

TEST_F(ReportTabs, EntriesMakeTabRecords) {
  WriteSetting("ReportTab.ini",
               "[1000]\n"
               "A=82;100;1101\n"
               "Pair=82;100;1101,1201\n"
               "Menu=82;100;1101;H;3\n"
               "Short=82;100\n"
               "a=82;100;1102\n");
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  ASSERT_GE(pTable->GetTabRecordCount(), 3);
  ReportTabRecord* a = pTable->GetTabRecordAt(0);
  EXPECT_STREQ("A", a->caption);
  EXPECT_EQ(0x82, a->report.type);
  EXPECT_EQ(0x100, a->report.selector);
  EXPECT_EQ(0x1101, a->report.stock.m_wMarketType);
  EXPECT_STREQ("", a->heading);
  EXPECT_FALSE(a->IsMenuTab());
  ReportTabRecord* pair = pTable->GetTabRecordAt(1);
  EXPECT_EQ(0, pair->report.stock.m_wMarketType);
  EXPECT_EQ(0x1101, WORD(pair->report.tail[0]));
  EXPECT_EQ(0x1201, WORD(pair->report.tail[1]));
  EXPECT_EQ(0, pair->report.tail[2]);
  ReportTabRecord* menu = pTable->GetTabRecordAt(2);
  EXPECT_TRUE(menu->IsMenuTab());
  EXPECT_STREQ("H", menu->heading);
  EXPECT_EQ(0, menu->subRecords.GetSize());
  // "Short" has too few fields and "a" differs from "A" only in case: neither is a tab.
  const std::vector<std::string> tabs = Tabs(pTable);
  EXPECT_EQ(0, std::count(tabs.begin(), tabs.end(), "Short"));
  EXPECT_EQ(0, std::count(tabs.begin(), tabs.end(), "a"));
}

// A tab file holding bytes no text holds (overwritten in part) is named in the run log and
// kept as ".damaged" beside it; its sound entries still make their tabs, and the file itself
// is left as it is.
TEST_F(ReportTabs, ADamagedTabFileIsToldAndKeptBesideItsTabsRead) {
  const std::string damaged = "[1000]\nA=82;100;1101\n\x01\x02\x03\x04\x05\x06\x07\x08\n";
  Installation::Write("Setting/ReportTab.ini", damaged);
  RemoveSetting("ReportTab.ini.damaged");
  const size_t logged = Installation::Read("Setting/runlog.dat").size();
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  ASSERT_GE(pTable->GetTabRecordCount(), 1);
  EXPECT_STREQ("A", pTable->GetTabRecordAt(0)->caption);
  const std::string added = Installation::Read("Setting/runlog.dat").substr(logged);
  EXPECT_NE(std::string::npos, added.find("ReportTab.ini " + G("已损坏"))) << added;
  EXPECT_EQ(damaged, Installation::Read("Setting/ReportTab.ini.damaged"));
  EXPECT_EQ(damaged, Installation::Read("Setting/ReportTab.ini"));
  // Told once, not at every table window that reads the tabs again.
  NewTable(&pp);
  EXPECT_EQ(1u, CountOf(Installation::Read("Setting/runlog.dat").substr(logged), "ReportTab.ini " + G("已损坏")));
  RemoveSetting("ReportTab.ini.damaged");
}

TEST_F(ReportTabs, TheUserSectionHidesTheInstallationsAndMarketNamesNameTabs) {
  WriteSetting("ReportTab.ini", "[1000]\nInstalled=82;100;1101\n[2000]\nHK=82;100;2100\n");
  WriteSetting("ReportTabUsr.ini", "[1000]\n市场名1=82;100;1101\n市场名9=82;100;1109\n[2000]\n");
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  // The market names the sub-type; a sub-type the market has not is dropped.
  EXPECT_EQ(G("上证A股"), std::string(pTable->GetTabRecordAt(0)->caption));
  for (int i = 0; i < pTable->GetTabRecordCount(); ++i)
    EXPECT_STRNE("Installed", pTable->GetTabRecordAt(i)->caption);
  // An empty user section falls back to the installation's.
  PageParams hk = Report(0x82, 0x100, 0x2100);
  pTable->LoadTabs(&hk, 0, "", nullptr, nullptr);
  ASSERT_GE(pTable->GetTabRecordCount(), 1);
  EXPECT_STREQ("HK", pTable->GetTabRecordAt(0)->caption);
  EXPECT_EQ(CString("2000"), pTable->GetTabSection());
}

TEST_F(ReportTabs, MenuTabsReadTheirSubSection) {
  WriteSetting("ReportTab.ini", "[1000]\nA=82;100;1101\nMore=82;100;1101;;100;Sub\n[Sub]\nB=82;100;1102\nX=1\n");
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  ReportTabRecord* more = pTable->GetTabRecordAt(1);
  ASSERT_TRUE(more);
  EXPECT_TRUE(more->IsMenuTab());
  ASSERT_EQ(1, more->subRecords.GetSize());
  EXPECT_EQ(0x1102, static_cast<ReportTabRecord*>(more->subRecords[0])->report.stock.m_wMarketType);
}

TEST_F(ReportTabs, TheTabCommandEditsTheFilesOfTheCategoryOrTheOwnList) {
  WriteSetting("ReportTab.ini", "[1000]\nA=82;100;1101\nB=82;100;1102\n");
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  // The tabs the files define (the bar may hold a scratch tab for the report shown besides).
  auto records = [&] {
    std::vector<std::string> captions;
    for (int i = 0; i < pTable->GetTabRecordCount(); ++i) captions.push_back(LPCSTR(pTable->GetTabRecordAt(i)->caption));
    return captions;
  };
  ASSERT_EQ((std::vector<std::string>{"A", "B"}), records());
  auto listed = [](HWND dialog) {
    std::vector<std::string> texts;
    const int n = int(::SendDlgItemMessage(dialog, IDC_TABMAN_LIST, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[256] = "";
      ::SendDlgItemMessage(dialog, IDC_TABMAN_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      texts.push_back(text);
    }
    return texts;
  };
  // Tabs from the files: the manager opens at the table's category; B moved up and confirmed,
  // the tabs are read again.
  ModalAnswer boxes(0);
  std::string category;
  std::vector<std::string> shown;
  boxes.Next(IDOK, nullptr, [&](HWND dialog) {
    category = ModalAnswer::ItemText(dialog, IDC_TABMAN_CATEGORY);
    shown = listed(dialog);
    ::SendDlgItemMessage(dialog, IDC_TABMAN_LIST, LB_SETCURSEL, 1, 0);
    ModalAnswer::Click(::GetDlgItem(dialog, IDC_TABMAN_UP));
  });
  pTable->GetTabBar().OnTabSetCommand(27881);
  EXPECT_EQ(G("沪深股票"), category);
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), shown);
  EXPECT_EQ((std::vector<std::string>{"B", "A"}), records());
  // The page's own list is edited as a list, without the category box.
  CStringArray own;
  own.Add("E=82;100;1101");
  own.Add("F=82;100;1102");
  pTable->LoadTabs(&pp, 0, "", &own, pTable);
  BOOL bCategoryShown = TRUE;
  boxes.Next(IDOK, nullptr, [&](HWND dialog) {
    bCategoryShown = ::IsWindowVisible(::GetDlgItem(dialog, IDC_TABMAN_CATEGORY));
    shown = listed(dialog);
  });
  pTable->GetTabBar().OnTabSetCommand(27881);
  EXPECT_EQ(2u, boxes.Boxes().size());
  EXPECT_FALSE(bCategoryShown);
  EXPECT_EQ((std::vector<std::string>{"E", "F"}), shown);
}

// The 设置 button's menu on a report's tab bar: the item chosen there runs (it was shown with
// every item greyed and answered nothing, so neither ran).
TEST_F(ReportTabs, TheSetButtonsMenuRunsTheChosenItem) {
  WriteSetting("ReportTab.ini", "[1000]\nA=82;100;1101\n");
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  ModalAnswer boxes(0);
  std::string category;
  boxes.Next(IDCANCEL, nullptr, [&](HWND dialog) { category = ModalAnswer::ItemText(dialog, IDC_TABMAN_CATEGORY); });
  // While the menu is tracked: its first item made current, then Enter; a menu that never comes
  // ready is ended after five seconds.
  pTable->SetTimer(4712, 60, [](HWND hWnd, UINT, UINT_PTR nID, DWORD) {
    CTkPopupMenuWnd* pMenu = TkPopupMenuTrackingState().m_pTopMenu;
    if (!pMenu) return;
    if (pMenu->GetCurrentIndex() == 0) {
      ::KillTimer(hWnd, nID);
      InjectKeyPress(VK_RETURN);
    } else {
      InjectKeyPress(VK_DOWN);
    }
  });
  pTable->SetTimer(4713, 5000, [](HWND hWnd, UINT, UINT_PTR nID, DWORD) {
    ::KillTimer(hWnd, nID);
    CancelPopupMenuTracking();
  });
  pTable->GetTabBar().ShowTabSetMenu(CRect(10, 10, 60, 30));
  pTable->KillTimer(4712);
  pTable->KillTimer(4713);
  EXPECT_EQ(1u, boxes.Boxes().size()) << "设置Tab标签 opened no tab manager";
  EXPECT_EQ(G("沪深股票"), category);
}

// A right click on a tab makes it current and shows its neighbours: the classes of its market,
// or the blocks of its kind; the page frame gets the choice.
TEST_F(ReportTabs, ARightClickOnATabShowsItsMarketOrBlockMenu) {
  WriteSetting("ReportTab.ini", "[1000]\nA=82;100;1101\nB=82;100;1102\nW=82;300;0\n");
  MarketInfo* pMarket = GetMarketInfoOfType(0x1100);
  ASSERT_TRUE(pMarket);
  for (int k = 0; k < pMarket->m_nSubTypeCount; ++k) pMarket->m_nCommandIds[k] = 26300 + k;
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  // The menu's texts while it is tracked; then it is closed.
  static std::vector<std::string> s_items;
  auto rightClick = [&](int nTab) {
    s_items.clear();
    pTable->SetTimer(4714, 60, [](HWND hWnd, UINT, UINT_PTR nID, DWORD) {
      CTkPopupMenuWnd* pMenu = TkPopupMenuTrackingState().m_pTopMenu;
      if (!pMenu) return;
      ::KillTimer(hWnd, nID);
      for (int i = 0; i < pMenu->GetItemCount(); ++i) s_items.push_back(std::string(LPCSTR(pMenu->GetItemText(i))));
      CancelPopupMenuTracking();
    });
    pTable->SetTimer(4715, 5000, [](HWND hWnd, UINT, UINT_PTR nID, DWORD) {
      ::KillTimer(hWnd, nID);
      CancelPopupMenuTracking();
    });
    const int previous = pTable->GetTabBar().GetCurSel();
    pTable->SendMessage(g_nMsgTabRButtonUp, WPARAM(nTab), LPARAM(&previous));
    // The menu is tracked without holding the call: the program's messages run it.
    for (int i = 0; i < 200 && s_items.empty(); ++i) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      ::Sleep(10);
    }
    CancelPopupMenuTracking();
    pTable->KillTimer(4714);
    pTable->KillTimer(4715);
  };
  rightClick(1);
  EXPECT_EQ(1, pTable->GetTabBar().GetCurSel());
  EXPECT_EQ(WORD(0x1102), pTable->GetGrid()->GetPageParams().stock.m_wMarketType);
  EXPECT_EQ((std::vector<std::string>{G("上证指数"), G("上证A股"), G("上证B股")}), s_items);
  rightClick(2);
  EXPECT_EQ(2, pTable->GetTabBar().GetCurSel());
  // The block part alone is shown as its own list: the user's blocks, the watch list first.
  ASSERT_FALSE(s_items.empty());
  EXPECT_EQ(G("自选板块"), s_items[0]);
  // A right click beside every tab shows nothing and keeps the tab.
  s_items.clear();
  const int kOutside = -7;
  pTable->SendMessage(g_nMsgTabRButtonUp, WPARAM(-7), LPARAM(&kOutside));
  EXPECT_EQ(2, pTable->GetTabBar().GetCurSel());
  EXPECT_TRUE(s_items.empty());
}

TEST_F(ReportTabs, ReportsFindTheirTabs) {
  WriteSetting("ReportTab.ini", "[1000]\nA=82;100;1101\nB=82;100;1102\nW=82;300;0\n");
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  int nIndex = -1;
  PageParams b = Report(0x82, 0x100, 0x1102);
  EXPECT_EQ(pTable->GetTabRecordAt(1), pTable->SelectTabOfParams(&b, &nIndex, "B"));
  EXPECT_EQ(1, nIndex);
  // A block of the same kind matches the first block tab whatever its caption.
  PageParams block = Report(0x82, 0x300, 0, "Mine");
  EXPECT_EQ(pTable->GetTabRecordAt(2), pTable->SelectTabOfParams(&block, &nIndex, "Mine"));
  // Kind 0x83 without a matching market falls back to the first tab.
  PageParams market = Report(0x83, 0x100, 0x1109);
  EXPECT_EQ(pTable->GetTabRecord(0), pTable->SelectTabOfParams(&market, &nIndex, ""));
  // A caption no tab has: the scratch tab.
  int nScratch = -1;
  ReportTabRecord* pScratch = pTable->FindOrAddTab("Elsewhere", &pp, &nScratch);
  EXPECT_EQ(&pTable->m_ScratchTab, pScratch);
  EXPECT_EQ(nScratch, pTable->GetTabBar().GetCurSel());
  EXPECT_EQ(nScratch, pTable->GetTabBar().FindItemByData(DWORD_PTR(pScratch)));
}

TEST_F(ReportTabs, CaptionsOfReports) {
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  struct Case {
    int nClass;
    WORD wMarket;
    const char* name;
    const char* caption;
  } cases[] = {
      {0x100, 0x1101, nullptr, "上证A股"}, {0x200, 0, "板块一", "板块一"}, {0x300, 0, "自选板块", "自选板块"},
      {0x700, 0, nullptr, "条件选股"},     {0xA00, 0, nullptr, "股本权息"}, {0xD00, 0, nullptr, "基金周报"},
      {0x900, 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    PageParams report = Report(0x82, c.nClass, c.wMarket, c.name);
    EXPECT_EQ(G(c.caption), std::string(LPCSTR(pTable->TabCaptionOf(&report, nullptr)))) << std::hex << c.nClass;
  }
}

}  // namespace

