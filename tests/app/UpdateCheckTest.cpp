// The update check against a version file served on the loopback interface, with the shell
// recording what would start: versions compared with the major number by value, the address's
// placeholders, the new-version question and the updater, the silent automatic check that
// lets the configuration updater run, the user's check that says the version is current, and
// failures that change nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/process/UpdateCheck.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "frames/commands/FrameCommands.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/afx/AfxRes.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/shell/Shell.h"

namespace {

// Serves one answer to every request and keeps the request lines.
class VersionServer {
 public:
  VersionServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The port was left 0, so the system picked a free one in bind; getsockname reads it back, in
    // network byte order, for port().
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 4);
    // The thread is the last thing the constructor starts: the socket already listens and the
    // members declared after thread_, such as the mutex, are already built. Connections are served
    // one at a time until accept fails.
    thread_ = std::thread([this] {
      for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; close(c)) {
        std::string in;
        char buf[2048];
        // A request can arrive in pieces, so reading goes on to the blank line that ends its
        // headers. A closed or failed connection ends it with what has come.
        while (in.find("\r\n\r\n") == std::string::npos) {
          const ssize_t n = read(c, buf, sizeof buf);
          if (n <= 0) break;
          in.append(buf, size_t(n));
        }
        std::string reply;
        {
          // One lock covers noting the request and building the reply, so an Answer from the
          // test's thread cannot pair one answer's status with another's body.
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back(in.substr(0, in.find("\r\n")));
          reply = "HTTP/1.1 " + status_ + "\r\nContent-Length: " + std::to_string(body_.size()) +
                  "\r\nConnection: close\r\n\r\n" + body_;
        }
        (void)!write(c, reply.data(), reply.size());
      }
    });
  }
  // The shutdown makes the waiting accept return with an error, which ends the thread's loop. Only
  // then can join return, and a thread destroyed without join would end the whole test program.
  ~VersionServer() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  void Answer(const std::string& status, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    body_ = body;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  int port() const { return port_; }

 private:
  int fd_ = -1, port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string status_ = "200 OK", body_;
  std::vector<std::string> lines_;
};

// Global, as is the answer below, because the hook's lambda must convert to a plain function
// pointer and so can capture nothing.
std::vector<std::string> g_boxes;
// The command posted to the next box. SetUp does not reset it, so a test whose outcome depends on
// the answer sets it first.
int g_answer = IDOK;

class UpdateCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    // The hook sees messages sent to this thread's windows. It notes the text of a dialog about to
    // show and posts the answer to it, which the box's own message loop then handles, so no box
    // waits for a user.
    hook_ = ::SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
          const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
          char cls[16] = "";
          // A box's text is there once it shows.
          if (code == HC_ACTION && cwp->message == WM_SHOWWINDOW && cwp->wParam &&
              ::GetClassName(cwp->hwnd, cls, sizeof cls) && strcmp(cls, "#32770") == 0) {
            char text[256] = "";
            ::GetDlgItemText(cwp->hwnd, 0xFFFF, text, sizeof text);
            g_boxes.push_back(text);
            ::PostMessage(cwp->hwnd, WM_COMMAND, g_answer, 0);
          }
          return ::CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, ::GetCurrentThreadId());
    // ShellExecute reports success by a value above 32, so 42 makes each recorded start look
    // successful although nothing runs.
    previous_ = QSetShellRunner([this](const QShellRequest& r) {
      started_.push_back(r);
      return INT_PTR(42);
    });
    const CString strFilter = GetPathOfType(PATH_SETTING) + "FilterMenu.cfg";
    url_ = "http://127.0.0.1:" + std::to_string(server_.port()) + "/ver/#LocVersion#/x#LocVersion#";
    ::WritePrivateProfileString("VersionInfo", "VerURL", url_.c_str(), strFilter);
    // The window given to the check as its owner; the exit command is looked for in its messages.
    // It is created without being shown.
    window_ = ::CreateWindow("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The flag outlives a test. Left TRUE, it would make the next test's first check the user's
    // kind, which shows a box, and not the silent automatic one.
    UpdateCheckStarted() = FALSE;
    // The outside programs lie beside the program; the shell only records their start.
    for (const char* name : {"Yendro.exe", "Cobrix.exe"}) std::ofstream(ProgramFolder() + name) << "x";
    // The display options as the program starts with them: the exit question's switch is one.
    GetPublicData()->LoadOptionCatalogue();
    // Starting from "1" lets a test tell whether the check switched the exit question off.
    if (OptionItem* pItem = GetPublicData()->FindCommandEntry(26211)) pItem->defaultValue = "1";
  }
  void TearDown() override {
    // A test may already have removed one of the files, so the result of remove is ignored.
    for (const char* name : {"Yendro.exe", "Cobrix.exe"}) std::remove((ProgramFolder() + name).c_str());
    ::UnhookWindowsHookEx(hook_);
    // The runner set in SetUp holds this fixture's pointer and must not outlive it.
    QSetShellRunner(previous_);
    ::DestroyWindow(window_);
    ::WritePrivateProfileString("VersionInfo", nullptr, nullptr, GetPathOfType(PATH_SETTING) + "FilterMenu.cfg");
    UpdateCheckStarted() = FALSE;
  }
  static std::string ProgramFolder() {
    // The module's path is mapped to one of the host's before it is cut after the last slash, so a
    // file name can be appended directly: "/a/b/prog" gives "/a/b/".
    char path[MAX_PATH] = "";
    ::GetModuleFileName(nullptr, path, sizeof path);
    const std::string program = QMapPath(path);
    return program.substr(0, program.rfind('/') + 1);
  }
  // Whether the exit command reached the window.
  bool ExitPosted() {
    // The loop takes out every waiting message of the window, not just up to the first match, so a
    // second call reports only what was posted since.
    MSG msg;
    bool posted = false;
    while (::PeekMessage(&msg, window_, 0, 0, PM_REMOVE))
      posted |= msg.message == WM_COMMAND && LOWORD(msg.wParam) == ID_APP_EXIT;
    return posted;
  }

  VersionServer server_;
  HHOOK hook_ = nullptr;
  QShellRunner previous_;
  std::vector<QShellRequest> started_;
  std::string url_;
  HWND window_ = nullptr;
};

TEST(UpdateVersions, TheMajorNumberComparesByValueTheRestAsText) {
  struct Case {
    const char *local, *remote;
    bool before;
  } cases[] = {
      {"7.05.10.50", "7.05.10.51", true}, {"7.05.10.50", "7.1", true},   {"7.05.10.50", "7.05.10.50", false},
      {"7.05.10.50", "10.0", true},       {"10.0", "7.05.10.50", false}, {"7.05.10.50", "", false},
      {"7.05.10.50", "7.05.10.5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsVersionBefore(c.local, c.remote) != FALSE, c.before) << c.local << " " << c.remote;
}

TEST_F(UpdateCheckTest, AnEqualVersionStartsTheConfigurationUpdaterOnceThenSaysItIsCurrent) {
  server_.Answer("200 OK", "[UPDATE]\r\nVersion=7.05.10.50\r\n[FileConfig]\r\nZindleStar.ini=1\r\n");
  EXPECT_TRUE(RunUpdateCheck(window_));
  ASSERT_EQ(server_.Lines().size(), 1u);
  EXPECT_EQ(server_.Lines()[0], "GET /ver/7.05.10.50/x7.05.10.50 HTTP/1.1") << "both placeholders replaced";
  EXPECT_TRUE(g_boxes.empty()) << "the automatic check is silent";
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_NE(started_[0].target.find("Cobrix.exe"), std::string::npos);
  EXPECT_TRUE(UpdateCheckStarted());
  // Every later check says so and starts nothing.
  started_.clear();
  EXPECT_TRUE(RunUpdateCheck(window_));
  EXPECT_EQ(g_boxes, std::vector<std::string>{"\xB5\xB1\xC7\xB0\xB0\xE6\xB1\xBE\xCA\xC7\xD7\xEE\xD0\xC2\xB0\xE6\xB1\xBE\xA3\xA1"});
  EXPECT_TRUE(started_.empty());
  EXPECT_FALSE(ExitPosted());
}

TEST_F(UpdateCheckTest, ANewerMajorVersionIsOfferedAndTakenThroughTheUpdater) {
  server_.Answer("200 OK", "[UPDATE]\r\nVersion=10.0\r\n");
  // Cancel comes first, against the same answer of the server, and leaves the program as it was.
  // The second check can therefore still expect exactly one start.
  g_answer = IDCANCEL;
  EXPECT_TRUE(RunUpdateCheck(window_));
  EXPECT_EQ(g_boxes.size(), 1u);
  EXPECT_TRUE(started_.empty());
  EXPECT_FALSE(ExitPosted());

  g_answer = IDOK;
  EXPECT_TRUE(RunUpdateCheck(window_));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_NE(started_[0].target.find("Yendro.exe"), std::string::npos);
  EXPECT_NE(started_[0].parameters.find("/7.05.10.50"), std::string::npos) << started_[0].parameters;
  EXPECT_EQ(started_[0].parameters[0], '/');
  EXPECT_EQ(GetPublicData()->FindCommandEntry(26211)->defaultValue, "0") << "the exit asks nothing";
  EXPECT_TRUE(ExitPosted());
}

TEST_F(UpdateCheckTest, AFailedUpdaterOrDownloadChangesNothing) {
  server_.Answer("200 OK", "[UPDATE]\r\nVersion=7.06\r\n");
  g_answer = IDOK;
  // The recorder would accept any start, so an empty started_ shows that the missing file is
  // noticed before the runner is reached.
  std::remove((ProgramFolder() + "Yendro.exe").c_str());  // the updater is not there
  EXPECT_TRUE(RunUpdateCheck(window_));
  EXPECT_TRUE(started_.empty());
  EXPECT_FALSE(ExitPosted()) << "the program stays when its updater cannot start";
  EXPECT_EQ(GetPublicData()->FindCommandEntry(26211)->defaultValue, "1");

  g_boxes.clear();
  server_.Answer("404 Not Found", "");
  // A failed download returns FALSE and leaves the flag unset, so the next check is still the
  // automatic one.
  EXPECT_FALSE(RunUpdateCheck(window_));
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_FALSE(UpdateCheckStarted());
}

}  // namespace
