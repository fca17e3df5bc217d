// The SDL2 backend shows what the window system draws: an MDI frame with a docked and a
// floating bar, its menu opened by keys (which come in as SDL key events) and a dialog are
// shown through SDL's display-less driver, and each window's picture on the SDL side must
// equal the layer's own image and the picture the headless backend draws of the same scene
// in a separate run.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/frames/DialogBar.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/gdi/Surface.h"
#include "platform/platform.h"
#include "res/ids.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Set in the headless run that draws the reference pictures: where it leaves them.
const char* ReferenceDir() {
  const char* dir = getenv("QUELBO_SDL_REFERENCE_DIR");
  return dir && *dir ? dir : nullptr;
}

// Picks the backend before any window exists: SDL with its dummy driver (never a real
// display, whatever DISPLAY says), or headless for the reference run.
class BackendChoice : public ::testing::Environment {
 public:
  void SetUp() override {
    if (ReferenceDir()) {
      setenv("QUELBO_BACKEND", "headless", 1);
    } else {
      setenv("QUELBO_BACKEND", "sdl", 1);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
  }
};
[[maybe_unused]] ::testing::Environment* const g_backendChoice =
    ::testing::AddGlobalTestEnvironment(new BackendChoice);

bool UsingSdl() { return std::strcmp(QGetBackend().Name(), "sdl") == 0; }

// A key pressed or let go: through SDL's event queue when SDL runs, so that the backend's
// own key handling is part of what is tested.
void Key(UINT vk, bool down) {
  if (!UsingSdl()) {
    InjectKey(vk, down);
    return;
  }
  SDL_Keycode sym = vk == VK_MENU ? SDLK_LALT : vk == VK_ESCAPE ? SDLK_ESCAPE : SDL_Keycode(SDLK_a + (vk - 'A'));
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// ---- The scene ----

// The frame runs a step when its menu loop goes idle (the popup is open then).
class CPictureFrame : public CMDIFrameWnd {
 public:
  std::function<void()> onMenuIdle;

 protected:
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho) {
    CMDIFrameWnd::OnEnterIdle(nWhy, pWho);
    if (nWhy == MSGF_MENU && onMenuIdle) std::exchange(onMenuIdle, nullptr)();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPictureFrame, CMDIFrameWnd)
  ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

// The dialog keeps the focus on its default button: a blinking caret would make the
// pictures depend on when they are taken.
class CSampleDialog : public CDialog {
 public:
  CSampleDialog() : CDialog(IDD_SAMPLE) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(IDOK));
    return FALSE;
  }
};

class SdlPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (ReferenceDir() || !UsingSdl()) return;
    // The headless run of the same scene on a screen of the same size draws the references.
    s_refDir = fs::temp_directory_path() / ("quelbo-sdl-refs-" + std::to_string(getpid()));
    fs::create_directories(s_refDir);
    SIZE screen = QGetBackend().ScreenSize();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("QUELBO_BACKEND=", 0) == 0 || v.rfind("QUELBO_SCREEN=", 0) == 0 ||
          v.rfind("QUELBO_SDL_REFERENCE_DIR=", 0) == 0 || v.rfind("GTEST_", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("QUELBO_BACKEND=headless");
    env.push_back("QUELBO_SCREEN=" + std::to_string(screen.cx) + "x" + std::to_string(screen.cy));
    env.push_back("QUELBO_SDL_REFERENCE_DIR=" + s_refDir.string());
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=SdlPictures.*";
    std::string log = (s_refDir / "reference-run.log").string();
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&output, 1, 2);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, exe.c_str(), &output, nullptr, argv, envp.data()) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&output);
    s_refStatus = status;
  }
  static void TearDownTestSuite() {
    if (!s_refDir.empty()) {
      std::error_code ec;
      fs::remove_all(s_refDir, ec);
    }
  }

  void SetUp() override {
    if (!ReferenceDir()) {
      ASSERT_TRUE(UsingSdl()) << "the SDL backend did not start (SDL_VIDEODRIVER=dummy)";
      ASSERT_TRUE(WIFEXITED(s_refStatus) && WEXITSTATUS(s_refStatus) == 0)
          << "the headless reference run failed; its output is in " << (s_refDir / "reference-run.log");
    }
  }

  // The windows' pictures at one moment of the scene. The reference run writes them; the SDL
  // run compares what SDL shows with the layer's own image and with the reference.
  void Check(const std::string& moment, const std::vector<std::pair<std::string, HWND>>& windows) {
    for (const auto& [name, hwnd] : windows) {
      ASSERT_TRUE(::IsWindowVisible(hwnd)) << moment << " " << name;
      std::string file = moment + "-" + name + ".png";
      if (const char* dir = ReferenceDir()) {
        ASSERT_TRUE(QSaveWindowImage(hwnd, (fs::path(dir) / file).c_str())) << file;
        continue;
      }
      QSurface shown;
      ASSERT_TRUE(QShownImage(hwnd, &shown)) << "SDL shows nothing of " << file;
      std::string ownPath = (s_refDir / ("own-" + file)).string();
      QSurface own, reference;
      ASSERT_TRUE(QSaveWindowImage(hwnd, ownPath.c_str()));
      ASSERT_TRUE(QLoadPng(ownPath.c_str(), &own));
      ASSERT_TRUE(QLoadPng((s_refDir / file).c_str(), &reference)) << "no reference picture " << file;
      int colours = 0;
      uint32_t first = shown.bits[0];
      for (int i = 0; i < shown.width * shown.height && colours < 2; ++i)
        if (shown.bits[i] != first) colours = 2;
      EXPECT_EQ(colours, 2) << file << ": a blank picture";
      Compare(shown, own, file + " against the layer's image");
      Compare(shown, reference, file + " against the headless picture");
      if (HasFailure()) {
        fs::path out = fs::path(QUELBO_BINARY_DIR) / "test-output";
        fs::create_directories(out);
        QSavePng(shown, (out / ("sdl-" + file)).c_str());
        QSavePng(reference, (out / ("headless-" + file)).c_str());
      }
      QFreeSurface(&shown);
      QFreeSurface(&own);
      QFreeSurface(&reference);
    }
  }

  static void Compare(const QSurface& a, const QSurface& b, const std::string& what) {
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if ((a.bits[y * a.stride + x] & 0xFFFFFF) != (b.bits[y * b.stride + x] & 0xFFFFFF) && differ++ == 0)
          firstX = x, firstY = y;
    EXPECT_EQ(differ, 0) << what << ": first at " << firstX << "," << firstY;
  }

  static fs::path s_refDir;
  static int s_refStatus;
};
fs::path SdlPictures::s_refDir;
int SdlPictures::s_refStatus = -1;

TEST_F(SdlPictures, FrameBarsMenuAndDialogLookAsHeadless) {
  auto* frame = new CPictureFrame;  // deletes itself with its window
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
  frame->MoveWindow(40, 30, 640, 440);
  frame->EnableDocking(CBRS_ALIGN_ANY);
  CDialogBar tools, palette;
  ASSERT_TRUE(tools.Create(frame, IDD_TOOLS_BAR, CBRS_TOP, ID_TOOLS_BAR));
  ASSERT_TRUE(palette.Create(frame, IDD_PALETTE_BAR, CBRS_LEFT, ID_PALETTE_BAR));
  tools.EnableDocking(CBRS_ALIGN_ANY);
  palette.EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&tools);
  frame->FloatControlBar(&palette, CPoint(720, 90));
  auto* child = new CMDIChildWnd;
  ASSERT_TRUE(child->Create(nullptr, "Chart", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(10, 10, 330, 210), frame));
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  frame->RecalcLayout();
  PumpUntilIdle();
  HWND floating = palette.GetParentFrame()->m_hWnd;
  ASSERT_NE(floating, frame->m_hWnd) << "the palette did not float";
  Check("bars", {{"frame", frame->m_hWnd}, {"floating", floating}});

  // Alt+F opens the File menu; its picture is taken while the menu loop waits for keys, then
  // Escape twice leaves the popup and the menu bar.
  bool menuSeen = false;
  frame->SetTimer(999, 10000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });  // a stuck menu ends
  frame->onMenuIdle = [&] {
    HWND popup = ::FindWindow(QMENU_CLASS, nullptr);
    menuSeen = popup != nullptr;
    if (popup) Check("menu", {{"frame", frame->m_hWnd}, {"popup", popup}});
    Key(VK_ESCAPE, true), Key(VK_ESCAPE, false), Key(VK_ESCAPE, true), Key(VK_ESCAPE, false);
  };
  Key(VK_MENU, true), Key('F', true), Key('F', false), Key(VK_MENU, false);
  // The keys wait in SDL's queue until the loop polls: pump until the menu came and went.
  for (int i = 0; i < 200 && (frame->onMenuIdle || ::FindWindow(QMENU_CLASS, nullptr)); ++i) {
    PumpUntilIdle(2000);
    if (UsingSdl()) SDL_Delay(5);
  }
  frame->KillTimer(999);
  EXPECT_TRUE(menuSeen) << "Alt+F opened no menu";
  PumpUntilIdle();

  CSampleDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_SAMPLE, frame));
  dialog.SetWindowPos(nullptr, 200, 160, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  PumpUntilIdle();
  Check("dialog", {{"frame", frame->m_hWnd}, {"dialog", dialog.m_hWnd}});
  dialog.DestroyWindow();
  frame->DestroyWindow();
  PumpUntilIdle();
}

}  // namespace
