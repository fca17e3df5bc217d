// The server speed test through the loaded library against simulators that answer the login
// at once, after three seconds, and a closed port: classes, ranking, the rewritten settings
// file with two servers of one name kept, list-file mode with its combo box, stop and the one
// window per process.
#include <gtest/gtest.h>

#include <thread>

#include "CommoraLibrary.h"
#include "ModalScript.h"
#include "SettingsHome.h"
#include "commlib/res/CommWindowIds.h"
#include "tests/sim/SimProcess.h"

namespace {

const char* kCaption = "\xd3\xc5\xd1\xa1\xa3\xba\xb9\xc9\xc6\xb1\xb7\xfe\xce\xf1\xc6\xf7";  // 优选：股票服务器
// Class texts as they appear in the state column. The simulator that delays its login by 3000 ms
// belongs in the second class, since three lies above 0 and within 5.
const char* kFastest = "\xd7\xee\xbf\xec (<=0)";
const char* kFaster = "\xbd\xcf\xbf\xec (>0 <=5)";
const char* kStopped = "\xd6\xd5\xd6\xb9\xb2\xe2\xca\xd4";  // 终止测试
const char* kTest = "\xb2\xe2\xca\xd4";                     // 测试
const char* kListSection = "\xd0\xd0\xc7\xe9\xb7\xfe\xce\xf1\xb5\xd8\xd6\xb7";  // 行情服务地址

class SpeedTest : public SettingsHome {
 protected:
  // The base fixture deletes the settings files, so the site block has to be stored after it has
  // run. The block starts zeroed: szServerName[0] is empty, and a name found there later was put
  // there by the speed test.
  void SetUp() override {
    SettingsHome::SetUp();
    ASSERT_NE(CommoraLibrary::Get().srvTest, nullptr);
    SiteBlock site{};
    site.bMainMarket[0] = 1;
    std::strcpy(site.szCommonUser, "quelbo");
    std::strcpy(site.szCommonPassword, "quelbo");
    StoreSite(site);
  }
  // The rows as "name|state".
  static std::vector<std::string> RowsOf(HWND w) {
    std::vector<std::string> rows;
    for (int i = 0; i < Rows(w); ++i) rows.push_back(Cell(w, i, 0) + "|" + Cell(w, i, 3));
    return rows;
  }
  // Steps: wait for the window, then for the end of its test (button 1 reads 测试 again).
  static ModalScript::Step WaitForEnd(ModalScript& script, HWND& window) {
    // The step keeps references, so script and window must outlive the modal call. That also
    // allows it to be built inside script's own initializer, where nothing of script is used yet.
    return [&script, &window](HWND) {
      window = WindowNamed(kCaption);
      // The idle label alone does not prove that a test has run, so the first row must have a
      // state too. Until all three conditions hold, the step asks to be run again.
      if (!window || ItemText(window, IDOK) != kTest || Cell(window, 0, 3).empty()) script.Again();
    };
  }
  // Section names of kind 1 in the order ListServers gives them, which is how the tests see the
  // ranking in the rewritten file.
  static std::vector<std::string> KindSections() {
    CStringArray names;
    CIniSettings s;
    s.ListServers(names, 1, File().c_str());
    std::vector<std::string> out;
    for (int i = 0; i < names.GetSize(); ++i) out.push_back(std::string(names[i]));
    return out;
  }
};

// The servers are stored with the slow and the closed one first, so the expected ranking cannot
// come from the order in the file.
TEST_F(SpeedTest, RanksByLoginTimeAndRewritesTheStoredList) {
  SimProcess fast({}), slow({"--login-delay", "3000"});
  AddServer(Record(1, "Slow", "127.0.0.1", slow.Port()));
  AddServer(Record(1, "Closed", "127.0.0.1", 1));
  AddServer(Record(1, "Fast", "127.0.0.1", fast.Port()));
  // Two sections whose servers show the same name.
  ServerRecord twin = Record(1, "Twin", "127.0.0.1", fast.Port());
  CIniSettings settings;
  // AddServer files a record under its own szName, so a second twin would overwrite the first.
  // Writing the sections directly gives two of them, Twin1 and Twin2, that both show as "Twin".
  settings.WriteServerRecord(GBK_QUOTES "-Twin1", &twin, File().c_str());
  settings.WriteServerRecord(GBK_QUOTES "-Twin2", &twin, File().c_str());
  HWND window = nullptr;
  std::vector<std::string> rows;
  ModalScript script({WaitForEnd(script, window), [&](HWND) {
                        rows = RowsOf(window);
                        PostMessage(window, WM_COMMAND, IDCANCEL, 0);  // 登录: write back and close
                      }});
  QevConnectBlock block{};
  EXPECT_EQ(CommoraLibrary::Get().options(nullptr, "", reinterpret_cast<HWND>(1), 0x8, &block), 1);
  EXPECT_EQ(WindowNamed(kCaption), nullptr);
  ASSERT_EQ(rows.size(), 5u);
  // Fast and the two twins share one simulator and may finish in any order, so only their class is
  // checked, not which row each one takes.
  for (int i = 0; i < 3; ++i) EXPECT_NE(rows[i].find(kFastest), std::string::npos) << rows[i];
  EXPECT_EQ(rows[3], std::string("Slow|") + kFaster);
  // Seven characters cover "Closed|"; the state text of a failed server is left open.
  EXPECT_EQ(rows[4].substr(0, 7), "Closed|");
  std::vector<std::string> sections = KindSections();
  ASSERT_EQ(sections.size(), 5u);
  EXPECT_EQ(sections[3], GBK_QUOTES "-Slow");
  EXPECT_EQ(sections[4], GBK_QUOTES "-Closed");
  EXPECT_TRUE(HasServer(GBK_QUOTES "-Twin1"));
  EXPECT_TRUE(HasServer(GBK_QUOTES "-Twin2"));
  // Any of the three fast servers may be first, so the expected current server is taken from the
  // name before the bar in row 0.
  std::string first = rows[0].substr(0, rows[0].find('|'));
  EXPECT_EQ(Field(StoredSite().szServerName[0], 128), GBK_QUOTES "-" + first);
}

TEST_F(SpeedTest, ListFileModeFillsTheComboBox) {
  SimProcess fast({});
  std::string list = Setting("servers.ini");
  // The fixture's SetUp does not delete this file, so entries left by an earlier run have to go
  // first.
  DeleteFile(list.c_str());
  WriteIniString(kListSection, "Fast", ("127.0.0.1:" + std::to_string(fast.Port())).c_str(), list.c_str());
  // An address without a port is tested on 9999, and the completed form is written back to the
  // list file, as the last check reads it.
  WriteIniString(kListSection, "NoPort", "127.0.0.1", list.c_str());
  WriteIniString(kListSection, "Empty", "::", list.c_str());
  HWND combo = CreateWindowEx(0, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  HWND window = nullptr;
  std::vector<std::string> rows;
  std::string noPortPort;
  ModalScript script({WaitForEnd(script, window), [&](HWND) {
                        rows = RowsOf(window);
                        // The cell is read while the window still exists. NoPort is expected in
                        // row 1, behind the server that answers.
                        noPortPort = Cell(window, 1, 2);
                        PostMessage(window, WM_COMMAND, IDCANCEL, 0);
                      }});
  // The combo box is passed by the address of its handle. After the call it must hold both tested
  // servers with the first one selected.
  EXPECT_EQ(CommoraLibrary::Get().srvTest(list.c_str(), 0, &combo, 1), 1);
  ASSERT_EQ(rows.size(), 2u);  // "::" has no pieces
  EXPECT_EQ(rows[0], std::string("Fast|") + kFastest);
  EXPECT_EQ(noPortPort, "9999");
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  char text[64] = "";
  GetPrivateProfileString(kListSection, "NoPort", "", text, sizeof text, list.c_str());
  EXPECT_STREQ(text, "127.0.0.1:9999");
  DestroyWindow(combo);
}

TEST_F(SpeedTest, StopFinishesAtOnceAndASecondCallShowsTheWindow) {
  SimProcess slow({"--login-delay", "3000"});
  AddServer(Record(1, "Slow", "127.0.0.1", slow.Port()));
  HWND window = nullptr;
  std::vector<std::string> rows;
  int again = -1;
  ModalScript script({[&](HWND) {
                        window = WindowNamed(kCaption);
                        // The reverse of WaitForEnd: the step repeats until the button no longer
                        // shows its idle label, which means the test is running.
                        if (!window || ItemText(window, IDOK) == kTest) return script.Again();
                        // This call is made while the outer srvTest has not yet returned. It must
                        // return 1 at once instead of running a test of its own.
                        again = CommoraLibrary::Get().srvTest(nullptr, 0, nullptr, 1);  // already open
                        Click(window, IDOK);                                             // 停止
                        // The rows are read right after the click without waiting, so stopping has
                        // to mark unfinished servers immediately.
                        rows = RowsOf(window);
                        Click(window, IDC_AUTO_CLOSE);
                        PostMessage(window, WM_COMMAND, IDCANCEL, 0);
                      }});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CommoraLibrary::Get().srvTest(nullptr, 0, nullptr, 1), 1);
  // The limit lies below the simulator's delay of 3000 ms, so the call can only pass if it does
  // not wait for the pending login.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_EQ(again, 1);
  EXPECT_EQ(rows, std::vector<std::string>{std::string("Slow|") + kStopped});
  EXPECT_EQ(Field(StoredSite().szServerName[0], 128), GBK_QUOTES "-Slow");
  // Any non-null slot will do here, as the call is refused for its missing list file.
  EXPECT_EQ(CommoraLibrary::Get().srvTest(nullptr, 0, &window, 1), 0);  // a combo slot needs a list file
}

// Nothing posts IDCANCEL here, so the rewritten order and the new current server can only come
// from the window closing by itself. A is stored first but its port is closed, so B must move
// ahead of it.
TEST_F(SpeedTest, AutoCloseWritesBackWhenTheLastServerHasFinished) {
  SimProcess fast({});
  AddServer(Record(1, "A", "127.0.0.1", 1));
  AddServer(Record(1, "B", "127.0.0.1", fast.Port()));
  ModalScript script({[&](HWND) {
                        HWND window = WindowNamed(kCaption);
                        if (!window) return script.Again();
                        Click(window, IDC_AUTO_CLOSE);
                      },
                      [&](HWND) {
                        if (WindowNamed(kCaption)) script.Again();  // until it closes by itself
                      }});
  EXPECT_EQ(CommoraLibrary::Get().srvTest(nullptr, 0, nullptr, 1), 1);
  EXPECT_EQ(WindowNamed(kCaption), nullptr);
  EXPECT_EQ(KindSections(), (std::vector<std::string>{GBK_QUOTES "-B", GBK_QUOTES "-A"}));
  EXPECT_EQ(Field(StoredSite().szServerName[0], 128), GBK_QUOTES "-B");
}

}  // namespace
