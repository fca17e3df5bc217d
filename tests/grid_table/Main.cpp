#include <unistd.h>

#include "GridTableTestUtil.h"
#include "chartlib/display/PublicData.h"

// The program's application object: tables read and write its profile.
CWinApp g_gridTableApp("gridtable");

namespace {

// The installation folder is worked out once per process: name it before any test runs; the
// option catalogue gives the grid-line settings.
class TableEnvironment : public GridTableHome {
 public:
  void SetUp() override {
    GridTableHome::SetUp();
    g_gridTableApp.m_pszProfileName = strdup(Path("Setting/ZindleStar.ini").c_str());
    GetPublicData()->LoadOptionCatalogue();
  }
};
testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new TableEnvironment);

}  // namespace
