// The shell's small services: the outside-library loaders against stand-in libraries, the
// chat component's login with the proxy of the settings, the tips file, the client window
// record and the prompt window's thread.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/startup/libraries/ChatDllLoader.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "tools/common/FormulaDllLoader.h"
#include "app/startup/prompts/PromptWindow.h"
#include "controls/periphery/SplitterBarTracker.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "platform/platform.h"
#include "tests/core/Installation.h"
#include "tests/platform_net/PumpUntil.h"

namespace {

// The calls a stand-in library recorded; the test keeps the library loaded to read them.
class StandInLibrary {
 public:
  // A null module handle is kept as it is, so each test that relies on the library has to check
  // m_module first.
  explicit StandInLibrary(const char* name) : m_module(LoadLibrary(name)) {
    // Windows shares one copy of a library within the process, so calls recorded by an earlier
    // user could still be in it; clearing here makes the record start with this object.
    if (m_module) reinterpret_cast<void (*)()>(GetProcAddress(m_module, "StandInClear"))();
  }
  ~StandInLibrary() {
    if (m_module) FreeLibrary(m_module);
  }
  std::string Calls() const {
    // Call this only after a successful load, since the looked-up address is called directly. The
    // std::string copies the text, so the result stays valid after the library clears its record
    // or is unloaded.
    return reinterpret_cast<const char* (*)()>(GetProcAddress(m_module, "StandInCalls"))();
  }
  HMODULE m_module;
};

class ShellServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Starting from an empty folder keeps settings, tips and dates written by one test from
    // reaching the next.
    std::filesystem::remove_all(Installation::Path("Setting"));
    std::filesystem::create_directories(Installation::Path("Setting"));
    app = new CWinApp("TransferTest");
    // MFC allocates this string on the C heap and frees it with the application object, so it is
    // released with free and its replacement has to come from strdup, not from new or a literal.
    free(const_cast<char*>(app->m_pszProfileName));
    app->m_pszProfileName = strdup(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");
  }
  void TearDown() override { delete app; }
  CWinApp* app = nullptr;
};

TEST_F(ShellServicesTest, LoadersBindWhatIsThereAndAnswerNothingWithout) {
  // Loading the library directly first separates a library that cannot be found from a loader that
  // does not work.
  StandInLibrary full("TransferComponent.dll");
  ASSERT_NE(nullptr, full.m_module);
  int record = 0;
  struct Case {
    const char* file;
    BOOL loads;
    int found;  // FindExpression's answer
  };
  // The partial library still counts as loaded, yet FindExpression answers 0 as if there were no
  // library: a call that cannot be bound fails alone and does not undo the load.
  for (const Case& c : {Case{"TransferComponent.dll", TRUE, 7}, Case{"TransferComponentPartial.dll", TRUE, 0},
                        Case{"NoSuchComponent.dll", FALSE, 0}}) {
    SCOPED_TRACE(c.file);
    CFormulaDllLoader loader(c.file);
    // The editor loads the library on its first use.
    EXPECT_EQ(c.loads ? &record : nullptr, loader.OpenExpress(&record, nullptr));
    // This is asked only after OpenExpress, because that call is what triggers the load.
    EXPECT_EQ(c.loads, loader.IsLoaded());
    EXPECT_EQ(c.found, loader.FindExpression(nullptr));
    // The answer is 0 even with the full library, where FindExpression gives 7.
    EXPECT_EQ(0, loader.CloseCompile(nullptr)) << "never bound";
    // There is no result to compare; the call has to return normally in all three cases, including
    // the one without a library.
    loader.SetControlColor(1, nullptr);
  }
}

TEST_F(ShellServicesTest, ChatLoaderReportsWhyItCannotStart) {
  CChatDllLoader absent("NoSuchComponent.dll");
  EXPECT_FALSE(absent.Load());
  // The Chinese text is spelled as GBK bytes, so the comparison does not depend on the encoding of
  // this source file. The file name sits between the two fragments.
  EXPECT_EQ(CString("\xD7\xB0\xD4\xD8\xCA\xA7\xB0\xDC,\xCE\xC4\xBC\xFE") + "NoSuchComponent.dll" +
                "\xB2\xBB\xB4\xE6\xD4\xDA\xBB\xF2\xD5\xDF\xD2\xD1\xCB\xF0\xBB\xB5!   ",
            absent.GetErrorText());  // 装载失败,文件 … 不存在或者已损坏!
  EXPECT_FALSE(absent.Start());

  StandInLibrary partial("TransferComponentPartial.dll");
  CChatDllLoader loader("TransferComponentPartial.dll");
  // Unlike the formula loader, which accepts this same partial library, the chat loader treats it
  // as a failed load and reports IsLoaded as false.
  EXPECT_FALSE(loader.Load());
  EXPECT_FALSE(loader.IsLoaded());
  // Position 0 means that the message begins with this phrase; the file name below may stand
  // anywhere in it.
  EXPECT_EQ(0, loader.GetErrorText().Find("\xBC\xD3\xD4\xD8\xBD\xD3\xBF\xDA"));  // 加载接口
  EXPECT_NE(-1, loader.GetErrorText().Find("TransferComponentPartial.dll"));
}

TEST_F(ShellServicesTest, ChatLoginCarriesTheProxyOfTheSettings) {
  std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini",
                             Installation::Path("Setting/Communication.ini"),
                             std::filesystem::copy_options::overwrite_existing);
  CIniSettings settings;
  ServerRecord record{};
  ASSERT_TRUE(settings.LoadCurrentServer(&record, CONNECTION_QUOTES, nullptr));
  // The expected login is taken from the record the settings return, so the test holds whatever
  // account the copied file contains. The check for an empty user keeps the comparison from
  // passing on blanks.
  const std::string user = record.szUser, password = record.szPassword;
  ASSERT_FALSE(user.empty());
  const CString file = GetPathOfType(PATH_SETTING) + "Communication.ini";
  const char* section = "\xD0\xD0\xC7\xE9\xD5\xBE\xB5\xE3\xD0\xC5\xCF\xA2";  // 行情站点信息
  // Only the address and user are written here. The port 1080 and the empty proxy password
  // expected below come from the copied file or from defaults.
  WritePrivateProfileString(section, "Socket/Http/Https_ProxyAddr", "10.0.0.9", file);
  WritePrivateProfileString(section, "Socket/Http/Https_ProxyUser", "pu", file);

  StandInLibrary lib("TransferComponent.dll");
  struct Case {
    const char* use;
    const char* type;
    int mode;
  };
  // With the proxy switched off the mode is 0. Switched on, types 0 and 1 become modes 1 and 3, so
  // the number is translated, not passed through; type 2 gives 2, and so does the unlisted type 5.
  for (const Case& c : {Case{"0", "0", 0}, Case{"1", "0", 1}, Case{"1", "1", 3}, Case{"1", "2", 2}, Case{"1", "5", 2}}) {
    SCOPED_TRACE(std::string(c.use) + "/" + c.type);
    WritePrivateProfileString(section, "Socket/Http/Https_UseProxy", c.use, file);
    WritePrivateProfileString(section, "Socket/Http/Https_ProxyType", c.type, file);
    // One library object serves all the cases, so without clearing, the calls of the previous case
    // would precede the expected ones.
    reinterpret_cast<void (*)()>(GetProcAddress(lib.m_module, "StandInClear"))();
    {
      // The inner block destroys the loader before the calls are read, because the closing
      // "unregister;" is expected from its destruction. The outer handle keeps the library and its
      // record in memory meanwhile.
      CChatDllLoader loader("TransferComponent.dll");
      ASSERT_TRUE(loader.Load());
      EXPECT_TRUE(loader.Start());
    }
    EXPECT_EQ("login:" + user + "," + password + "," + std::to_string(c.mode) + ",10.0.0.9,1080,pu,;room:1;unregister;",
              lib.Calls());
  }
}

TEST_F(ShellServicesTest, TipsLinesGiveTipHeaderAndFooter) {
  const CString kDidYouKnow = "\xC4\xFA\xCA\xC7\xB7\xF1\xD6\xAA\xB5\xC0...";  // 您是否知道...
  struct Case {
    const char* line;
    const char* tip;
    CString header;
    const char* footer;
  };
  // In the first line the blank before C and the tab before D both disappear, which leaves the
  // footer "CD". An empty second field, as in the second line, counts as no header.
  for (const Case& c : {Case{"A\tB\t C\tD", "A", "B", "CD"}, Case{"A\t\tC", "A", kDidYouKnow, "C"},
                        Case{"A\tB", "A", "B", ""}, Case{"A", "A", kDidYouKnow, ""}}) {
    SCOPED_TRACE(c.line);
    // The header goes in holding the default question, which must come back unchanged when the
    // line supplies none.
    CString tip, header = kDidYouKnow, footer;
    CDlgTip::SplitTipLine(c.line, tip, header, footer);
    EXPECT_EQ(CString(c.tip), tip);
    EXPECT_EQ(c.header, header);
    EXPECT_EQ(CString(c.footer), footer);
  }
}

TEST_F(ShellServicesTest, TipsGoRoundAndStartAgainInANewFile) {
  {
    // SetUp emptied the folder, so there is no tips file yet and the dialog falls back to its
    // error header.
    CDlgTip missing;
    EXPECT_EQ(CString("Oops!"), missing.m_strHeader);
  }
  Installation::Write("Setting/tips.txt", "one\r\ntwo\tH\r\n");
  std::vector<std::string> seen;
  // Three openings over two lines show the wrap: the third starts at the first tip again.
  for (int i = 0; i < 3; ++i) {
    CDlgTip dialog;  // each opening goes on from the stored position
    seen.push_back(static_cast<LPCSTR>(dialog.m_strTip));
  }
  EXPECT_EQ((std::vector<std::string>{"one", "two", "one"}), seen);

  // A newer file starts at its first tip.
  Installation::Write("Setting/tips.txt", "new\r\nsecond\r\n");
  // The time is moved an hour ahead so that the file counts as newer even if both writes fall
  // within one tick of the file clock.
  std::filesystem::last_write_time(Installation::Path("Setting/tips.txt"),
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  // The last opening above left off after the first line, so a position carried over to this file
  // would show "second" here and not "new".
  CDlgTip dialog;
  EXPECT_EQ(CString("new"), dialog.m_strTip);
  dialog.ShowNextTip();
  EXPECT_EQ(CString("second"), dialog.m_strTip);
}

TEST_F(ShellServicesTest, ClientWindowRecord) {
  const char* key = "Software\\KpInfo\\Marvolt\\";
  // RegDeleteKey refuses a key that has subkeys, so the inner key goes before its parent.
  RegDeleteKey(HKEY_CURRENT_USER, key);
  RegDeleteKey(HKEY_CURRENT_USER, "Software\\KpInfo");
  EXPECT_FALSE(PublishClientWindowInfo("T")) << "without the trading client's key nothing is written";

  HKEY hParent = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KpInfo", 0, nullptr, 0, KEY_ALL_ACCESS,
                                          nullptr, &hParent, nullptr));
  RegCloseKey(hParent);
  auto read = [key](const char* name) {
    char value[400] = {};
    DWORD size = sizeof value;
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return std::string("<no key>");
    const LONG result = RegQueryValueEx(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(h);
    // The value may be stored with or without its terminating zero, so strnlen stops at whichever
    // end comes first. The 400-byte buffer is larger than the 260-byte limit, so an overlong title
    // would be seen.
    return result == ERROR_SUCCESS ? std::string(value, strnlen(value, size)) : std::string("<none>");
  };
  // An empty title makes the call answer FALSE, but the handle and name are written all the same;
  // only the title is left out.
  EXPECT_FALSE(PublishClientWindowInfo(""));
  EXPECT_NE("<none>", read("Handle"));
  EXPECT_NE(std::string::npos, read("Name").find("test_frames_transfer"));
  EXPECT_EQ("<none>", read("Title"));

  // 259 ASCII bytes and a two-byte character: the character does not fit in 260 bytes.
  const std::string title = std::string(259, 'x') + "\xD6\xD0";
  EXPECT_TRUE(PublishClientWindowInfo(title.c_str()));
  // One byte was still free, enough for \xD6 alone; the title must end before the character and
  // not keep half of it.
  EXPECT_EQ(std::string(259, 'x'), read("Title"));
  RegDeleteKey(HKEY_CURRENT_USER, key);
  RegDeleteKey(HKEY_CURRENT_USER, "Software\\KpInfo");
}

TEST_F(ShellServicesTest, TwoQuickPromptsShowTheSecond) {
  ShowPromptWindowText("first");
  ShowPromptWindowText("second");
  // The window shows a second after it is made.
  ASSERT_TRUE(PumpUntil([] { return IsPromptWindowVisible(); }, 10000));
  // The second text replaced the first while the window was still waiting to appear.
  EXPECT_EQ(CString("second"), GetPromptWindowText());
  ShowPromptWindowText("third");
  // Once the window exists a new text can be read back at once, without pumping messages.
  EXPECT_EQ(CString("third"), GetPromptWindowText());
  ClosePromptWindow();
  EXPECT_EQ(CString(), GetPromptWindowText());
}

TEST_F(ShellServicesTest, SplitterBarDragTellsTheParentTheDistance) {
  struct Parent : CWnd {
    std::vector<std::pair<WPARAM, LPARAM>> moves;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // The message is recorded and still passed to the base class, so the parent behaves like an
      // ordinary window.
      if (message == WM_SPLITTER_MOVED) moves.emplace_back(wParam, lParam);
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "P", WS_POPUP, CRect(0, 0, 400, 200), nullptr, 0));
  CWnd left, right;
  ASSERT_TRUE(left.Create(nullptr, "L", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 200), &parent, 1));
  // The left window ends at 100 and this one starts at 106; the tracker takes that 6-pixel gap as
  // its bar.
  ASSERT_TRUE(right.Create(nullptr, "R", WS_CHILD | WS_VISIBLE, CRect(106, 0, 400, 200), &parent, 2));
  CSplitterBarTracker tracker;
  tracker.SetParent(&parent);
  tracker.SetFirstWindow(&left);
  tracker.SetSecondWindow(&right);
  tracker.SetOrientation(1);
  CRect bar;
  ASSERT_TRUE(tracker.GetBarRect(bar));
  EXPECT_EQ(CRect(100, 0, 106, 200), bar);

  tracker.OnLButtonDown(0, CPoint(50, 50), &parent);
  EXPECT_FALSE(tracker.IsDragging()) << "outside the bar";
  tracker.OnLButtonDown(0, CPoint(102, 50), &parent);
  ASSERT_TRUE(tracker.IsDragging());
  tracker.OnMouseMove(0, CPoint(140, 60), &parent);
  // Grabbed at 102 and moved to 140, the bar shifts by 38, from 100 to 138. The 10 pixels of
  // vertical movement are ignored.
  EXPECT_EQ(CRect(138, 0, 144, 200), tracker.GetTrackerRect()) << "moves only along the bar's direction";
  EXPECT_EQ(-1, tracker.OnLButtonUp(0, CPoint(900, 60), &parent));
  ASSERT_EQ(1u, parent.moves.size());
  EXPECT_EQ(1u, parent.moves[0].first);
  // The pointer was released at 900, far outside the 400-pixel parent, so it is held at 400 - 12 =
  // 388 and the reported distance is 286.
  EXPECT_EQ(388 - 102, parent.moves[0].second) << "held 2 x 6 pixels inside the parent";

  MoveEdge(&left, 10, 1, TRUE);
  CRect rect;
  left.GetWindowRect(&rect);
  // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
  // compared: only the right edge moved, from 100 to 110.
  parent.ScreenToClient(&rect);
  EXPECT_EQ(CRect(0, 0, 110, 200), rect);
  // Destroying the parent here takes the child windows with it while all the C++ window objects
  // still exist.
  parent.DestroyWindow();
}

}  // namespace
