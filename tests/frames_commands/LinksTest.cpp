// The configured links of the info menus: their lookup, the substitutions, what each kind of
// link opens, the service-tree and info-menu commands, and the frame's own drag codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/display/ProfileHelpers.h"
#include "core/info/InfoProvider.h"
#include "core/base/Folders.h"
#include "datastore/local/LiveComment.h"
#include "frames/DataSide.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/shell/Shell.h"
#include "tests/frames_commands/CommandTestUtil.h"
#include "frames/commands/SystemSetProSheet.h"

namespace {

using namespace cmdtest;

#define GBK_NO_INFO "\xCE\xDE\xB4\xCB\xD0\xC5\xCF\xA2!"                        // 无此信息!
#define GBK_SHENZHEN_INFO "\xC9\xEE\xD6\xA4\xD0\xC5\xCF\xA2"                    // 深证信息
#define GBK_NONE "\xCE\xDE"                                                      // 无

// The programs the shell was asked to start: "path|parameters".
std::vector<std::string>& Started() {
  static std::vector<std::string> started;
  return started;
}
INT_PTR RecordStart(const QShellRequest& request) {
  if (request.kind == QShellRequest::Program) Started().push_back(request.target + "|" + request.parameters);
  return 42;
}
// An executable file of the installation (a path below the program's folder).
std::string MakeProgram(const CString& path) {
  const std::string file = QMapPath(path);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file;
}

class Links : public CommandProgram {
 protected:
  void SetUp() override {
    CommandProgram::SetUp();
    SetPageReadyFlag(1);
    g_pFallbackPageFrame = frame;
    m_shell = QSetShellRunner(RecordStart);
    Started().clear();
    frame->keepDrags = true;
  }
  void TearDown() override {
    QSetShellRunner(m_shell);
    SetPageReadyFlag(0);
    g_pFallbackPageFrame = nullptr;
    for (const char* name : {"InfoTree.ini", "ServiceTree.ini"}) ::DeleteFile(GetPathOfType(PATH_SETTING) + name);
    CommandProgram::TearDown();
  }
  void Write(LPCSTR name, const std::string& text) { WriteProgramFile(GetPathOfType(PATH_SETTING) + name, text); }
  // The types of the requests the frame sent.
  std::vector<WORD> SentTypes() const {
    std::vector<WORD> types;
    for (const auto& s : frame->sent)
      if (s.bytes.size() >= 2) types.push_back(WORD(s.bytes[0] | s.bytes[1] << 8));
    return types;
  }
  QShellRunner m_shell;
};

// Only keys with a value count, across sections in file order; a name finds its key in any
// case; nothing found gives an empty link.
TEST_F(Links, IniLinksCountOnlyKeysWithValues) {
  Write("InfoTree.ini", "[A]\r\na1=x;url\r\nempty=\r\na2=y;url\r\n[B]\r\nb1=z;txt\r\n");
  struct Case {
    int index;
    const char* name;
    const char *key, *section, *value;
  } const cases[] = {
      {0, nullptr, "a1", "A", "x;url"},
      {1, nullptr, "a2", "A", "y;url"},
      {2, nullptr, "b1", "B", "z;txt"},
      {3, nullptr, "", "", ""},
      {0, "B1", "b1", "B", "z;txt"},
      {0, "empty", "", "", ""},
  };
  for (const Case& c : cases) {
    CString key, section;
    EXPECT_EQ(FindIniLink("InfoTree.ini", c.index, key, section, c.name), c.value) << c.index;
    EXPECT_EQ(key, c.key) << c.index;
    EXPECT_EQ(section, c.section) << c.index;
  }
}

TEST_F(Links, SubstitutionsReplaceOncePlaceholdersAndTheCodeAsText) {
  StockRecord stock;
  stock.m_Key.Set(0x1101, "600036");
  struct Case {
    const char *link, *expected;
    const StockRecord* pStock;
  } const cases[] = {
      {"http://h/?u=%%user&v=%%USER", "http://h/?u=me&v=%%USER", &stock},
      {"http://h/?p=%%Password", "http://h/?p=pw", &stock},
      {"http://h/a%2Fb?c=%s&d=%d", "http://h/a%2Fb?c=600036&d=%d", &stock},
      {"http://h/%s/%s", "http://h/600036/%s", &stock},
      {"http://h/%s", "http://h/%s", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(SubstituteLinkText(c.link, "me", "pw", c.pStock), c.expected) << c.link;
  EXPECT_EQ(SubstituteLinkText(CString('x', 400), "", "", nullptr).GetLength(), 255);
}

// Each kind reaches its opener: programs start (none for "无"), pages go to the frame with
// their drag code, text and unknown kinds and links without a kind become info requests.
TEST_F(Links, WebLinksOpenByTheirKind) {
  Write("InfoTree.ini", "[Sec]\r\nKey=info/%s.txt;txt\r\n");
  frame->OpenWebLink("only-a-target", "Sec", "Key");
  EXPECT_EQ(SentTypes(), std::vector<WORD>{0x0502});
  frame->sent.clear();
  frame->OpenWebLink("http://a;url", "Sec", "Key");
  frame->OpenWebLink("http://b;urlIE", "Sec", "Key");
  frame->OpenWebLink("http://c;urlnotBar", "Sec", "Key");
  frame->OpenWebLink("notes.txt;txt", "Sec", "Key");
  const std::vector<std::pair<WPARAM, std::string>> drags = {
      {4115, "http://a"}, {4115, "http://b"}, {4105, "http://c"}, {4105, "notes.txt"}};
  EXPECT_EQ(frame->drags, drags);
  EXPECT_EQ(SentTypes(), std::vector<WORD>{0x0502}) << "a text link also asks for its information";
  frame->sent.clear();
  frame->OpenWebLink("x;nokind", "Sec", "Key");
  EXPECT_EQ(SentTypes(), std::vector<WORD>{0x0502});

  const std::string trade = MakeProgram(GetAppDirectory() + "trade\\t.exe");
  const std::string calc = MakeProgram(GetAppDirectory() + "tools\\calc.exe");
  frame->OpenWebLink("Trade;xiadan;" GBK_NONE ";-p", "Sec", "Key");
  frame->OpenWebLink(GBK_NONE ";xiadan;trade/t.exe;-p", "Sec", "Key");
  EXPECT_TRUE(Started().empty());
  frame->OpenWebLink("Trade;xiadan;trade\\t.exe;-p", "Sec", "Key");
  frame->OpenWebLink("tools\\calc.exe;EXE", "Sec", "Key");
  ASSERT_EQ(Started().size(), 2u);
  EXPECT_EQ(Started()[0], trade + "|-p");
  EXPECT_EQ(Started()[1], calc + "|");
}

TEST_F(Links, ServiceLinksAndTheirMenu) {
  // The first entry stands behind the menu's placeholder id and opens nothing.
  Write("ServiceTree.ini", "[S]\r\nfirst=http://f;url\r\npage=http://s/%s;url\r\nnews=n;other\r\nf=MACD;express;Tech\r\n");
  Command(41122);
  EXPECT_TRUE(frame->drags.empty());
  EXPECT_TRUE(boxes.Boxes().empty());
  Command(41123);  // the page, with the security's code
  Command(41124);  // a request for its section and key
  const std::vector<std::pair<WPARAM, std::string>> drags = {{4105, "http://s/600000"}};
  EXPECT_EQ(frame->drags, drags);
  EXPECT_EQ(SentTypes(), std::vector<WORD>{0x0502});
  boxes.Next(IDOK);
  Command(41130);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GBK_NO_INFO});

  // A formula link on the nameless index placeholder does nothing.
  boxes.Clear();
  page->stock.m_Key.Set(0x1101, "000001");
  Command(41125);
  EXPECT_TRUE(page->Of(WM_COMMAND).empty());
  EXPECT_EQ(frame->drags.size(), 1u);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The placeholder item, the external-program page and the single link keys never look into
// InfoTree.ini; a named info entry that is missing tells the user.
TEST_F(Links, FixedIdsAndNamedEntries) {
  Write("InfoTree.ini", "[A-B]\r\nk1=http://k1;url\r\n");
  ::WritePrivateProfileString("\xB5\xA5\xB6\xC0\xB2\xCB\xB5\xA5\xCF\xEE\xC1\xAC\xBD\xD3", "Url2", nullptr,
                              GetProgramProfilePath());  // 单独菜单项连接
  // The external-program page of the system settings.
  boxes.Next(IDCANCEL, nullptr, DialogOf<CSystemSetProSheet>([](CSystemSetProSheet& sheet) {
    EXPECT_EQ(sheet.GetActivePage(), sheet.FindPageById(10020));
  }));
  Command(28513);
  Command(28579);
  Command(28585);
  EXPECT_TRUE(frame->drags.empty());
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  Command(28514);
  EXPECT_EQ(frame->drags, (std::vector<std::pair<WPARAM, std::string>>{{4115, "http://k1"}}));

  boxes.Clear();
  boxes.Next(IDOK);
  DragData entry;
  entry.SetText("72");  // the keyboard entry of 深证信息
  EXPECT_EQ(frame->OnDragDataCommand(0x1000, reinterpret_cast<LPARAM>(&entry)), 1);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GBK_NO_INFO});
  EXPECT_STREQ(LastKeyboardEntry().text, "72");
  Write("InfoTree.ini", "[X]\r\n" GBK_SHENZHEN_INFO "=http://sz;urlnotBar\r\n");
  frame->OnDragDataCommand(0x1000, reinterpret_cast<LPARAM>(&entry));
  EXPECT_EQ(frame->drags.back(), (std::pair<WPARAM, std::string>{4105, "http://sz"}));
  frame->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_STREQ(LastKeyboardEntry().text, "");
}

// 实时解盘 shows the saved commentary of the commentary servers in the info browser titled
// 实时解盘; with nothing saved it says so.
TEST_F(Links, LiveCommentaryShowsTheSavedItems) {
  // The saved items go with the test, so that a next run's first command finds none again.
  const auto forgetSaved = [] {
    std::error_code gone;
    std::filesystem::remove_all(QMapPath(GetFavoritesPath("Favorites\\\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC")), gone);  // 实时解盘
  };
  forgetSaved();
  Write("serversetting.ini", "[\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC-258]\r\n1=A;a\r\n");  // [实时解盘-258]
  boxes.Next(IDOK);
  Command(28512);
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "nothing saved yet: the user is told";
  std::vector<BYTE> item(76 + 4, 0);
  item[0] = 7;
  item[74] = 4;
  memcpy(item.data() + 76, "text", 4);
  ASSERT_EQ(1, StoreLiveCommentItem(item.data(), int(item.size()), "A"));
  boxes.Clear();
  Command(28512);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().front();
  HWND browser = ::FindWindow(nullptr, "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC");  // 实时解盘
  ASSERT_TRUE(browser != nullptr);
  ::DestroyWindow(browser);
  ::DeleteFile(GetPathOfType(PATH_SETTING) + "serversetting.ini");
  forgetSaved();
}

// The link list of "外部超连接设置" takes the place of an item 28574 that stands for it, never
// of the custom menu's first item, which has the same id.
TEST_F(Links, LinkListLeavesTheFirstCustomItem) {
  const char kLinks[] = "\xCD\xE2\xB2\xBF\xB3\xAC\xC1\xAC\xBD\xD3\xC9\xE8\xD6\xC3";  // 外部超连接设置
  ::WritePrivateProfileString(kLinks, "site", "http://site", GetProgramProfilePath());
  auto update = [&](CMenu& menu) {
    ItemProbe probe;
    probe.m_pMenu = &menu;
    probe.m_nID = 28574;
    probe.m_nIndex = 0;
    probe.m_nIndexMax = menu.GetMenuItemCount();
    frame->OnCmdMsg(28574, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  };
  Write("InfoTree.ini", "[\xCC\xED\xBC\xD3\xD6\xF7\xB2\xCB\xB5\xA5-Mine]\r\nm1=v1;url\r\n");  // 添加主菜单
  CMenu custom;
  custom.CreatePopupMenu();
  custom.AppendMenu(MF_STRING, 28574, "m1");
  update(custom);
  ASSERT_EQ(1u, custom.GetMenuItemCount());
  EXPECT_EQ(28574u, custom.GetMenuItemID(0));

  ::DeleteFile(GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  CMenu links;
  links.CreatePopupMenu();
  links.AppendMenu(MF_STRING, 28574, "links");
  update(links);
  ASSERT_EQ(1u, links.GetMenuItemCount());
  EXPECT_EQ(28575u, links.GetMenuItemID(0));
  ::WritePrivateProfileString(kLinks, nullptr, nullptr, GetProgramProfilePath());
}

TEST_F(Links, DragCodesOfTheFrame) {
  DragData withText;
  withText.SetText("x");
  DragData empty;
  TipDialogRecord noTip{0, "title", ""};
  struct Case {
    WPARAM code;
    LPARAM data;
    LRESULT expected;
  } const cases[] = {
      {0x100C, reinterpret_cast<LPARAM>(&noTip), 0},
      {0x100D, reinterpret_cast<LPARAM>(&empty), -1},
      {0x1010, reinterpret_cast<LPARAM>(&withText), -1},
      {0x1010, reinterpret_cast<LPARAM>(&empty), -1},
      {0x1010, 0, -1},
      {0x1003, reinterpret_cast<LPARAM>(&empty), 0},
      {0x1002, reinterpret_cast<LPARAM>(&empty), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(frame->OnDragDataCommand(c.code, c.data), c.expected) << std::hex << c.code;

  // A security chosen in the keyboard wizard goes to the page with Enter.
  DragData choice;
  choice.stock.Set(0x1201, "000002");
  EXPECT_EQ(frame->OnDragDataCommand(0x1000, reinterpret_cast<LPARAM>(&choice)),
            reinterpret_cast<LRESULT>(frame->GetSafeHwnd()));
  EXPECT_EQ(page->CViewObject::GetPageParams()->stock.GetCode(), "000002");
  ASSERT_EQ(page->Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(page->Of(WM_KEYDOWN)[0].lParam, 0x1000);
}

}  // namespace
