// The program's application object until its application shell exists: it writes the start-up
// run log and shows the demo frame; with a screenshot file it saves a picture once start-up
// has settled and ends.
#pragma once

#include "platform/platform.h"

class CDemoApp : public CWinApp {
 public:
  CDemoApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  CString m_strScreenshot;  // where --screenshot asked for the picture
  int m_nExitCode = 0;
};
