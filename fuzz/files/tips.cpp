// The tips file (Setting\tips.txt, which the servers may send like any settings file): the
// first four bytes are the stored position of the next tip, the fifth how many tips are read;
// the rest is the file.
#include <cstdint>
#include <cstring>

#include "app/startup/prompts/DlgTip.h"
#include "core/base/Paths.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

QUELBO_FUZZ_TARGET(tips)(const uint8_t* data, size_t size) {
  static CWinApp* pApp = [] {
    fuzz::Home();
    auto* app = new CWinApp("TipsFuzz");
    app->m_pszProfileName = strdup(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");  // the application frees it
    return app;
  }();
  fuzz::Input in{data, size};
  INT32 nPosition = 0;
  for (int i = 0; i < 4; ++i) nPosition = INT32(UINT32(nPosition) << 8 | in.Byte());
  const int nTips = in.Byte() % 8;
  pApp->WriteProfileInt("Tip", "FilePos", nPosition);
  fuzz::WriteFile("Setting/tips.txt", in.data, in.size);
  CDlgTip tip;
  for (int i = 0; i < nTips; ++i) tip.ShowNextTip();
  return 0;
}
