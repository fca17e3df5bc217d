// The library's application object: start-up when the library is loaded, exit when it is
// unloaded or when the process ends, whichever comes first.
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "commlib/session/CommHandleManager.h"
#include "commlib/session/CommNoticeWindow.h"
#include "commlib/session/CommSettings.h"
#include "platform/net/net.h"

namespace {

class CCommApp {
 public:
  bool InitInstance() {
    if (!AfxSocketInit()) return false;
    // Local times of the dump are China's when the system names no time zone at all.
    if (!std::getenv("TZ") && access("/etc/localtime", F_OK) != 0) {
      setenv("TZ", "CST-8", 0);
      tzset();
    }
    CommReadProfileSwitches();
    CCommHandleManager::Get().ReadSiteBlock();
    // A library still loaded when the process ends is unloaded only after every exit handler
    // of the process has run, the window system's own among them: its connections, which
    // close through the notice window, would outlive the window system. An exit handler
    // registered now runs before the window system that stood when the library was loaded
    // goes away (every connection needs an owner window, so it stands by then); when the
    // library is unloaded earlier, the handler runs with that unload.
    std::atexit(CommLibraryProcessExit);
    return true;
  }
  void ExitInstance() {
    if (m_bExited) return;
    m_bExited = true;
    CCommHandleManager::Get().ReleaseAllHandles();
    CCommNoticeWindow::Get().Destroy();
  }

 private:
  static void CommLibraryProcessExit();
  bool m_bExited = false;
};

CCommApp theApp;

void CCommApp::CommLibraryProcessExit() { theApp.ExitInstance(); }

__attribute__((constructor)) void CommLibraryStart() { theApp.InitInstance(); }
__attribute__((destructor)) void CommLibraryExit() { theApp.ExitInstance(); }

}  // namespace
