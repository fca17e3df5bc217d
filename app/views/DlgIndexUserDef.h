// CDlgIndexUserDef: the index strip's settings, in the least form that the status window
// needs until the settings dialogs of the program arrive: the rotation in seconds and the four
// show flags. It writes the show flags into the configuration when confirmed; the rotation
// goes back through the caller's integer.
#pragma once

#include "platform/platform.h"

class IndexTickerConfig;

class CDlgIndexUserDef : public CDialog {
 public:
  CDlgIndexUserDef(IndexTickerConfig* pConfig, int* pnSeconds, CWnd* pParent);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  IndexTickerConfig* m_pConfig;
  int* m_pnSeconds;
};
