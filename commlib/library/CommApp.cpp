// The library's application object: start-up when the library is loaded, exit when it is
// unloaded.
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "commlib/CommHandleManager.h"
#include "commlib/CommNoticeWindow.h"
#include "commlib/CommSettings.h"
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
    return true;
  }
  void ExitInstance() {
    CCommHandleManager::Get().ReleaseAllHandles();
    CCommNoticeWindow::Get().Destroy();
  }
};

CCommApp theApp;

__attribute__((constructor)) void CommLibraryStart() { theApp.InitInstance(); }
__attribute__((destructor)) void CommLibraryExit() { theApp.ExitInstance(); }

}  // namespace
