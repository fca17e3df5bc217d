// The page "安装数据" of the data management sheet: a data format and the file or folder to
// install; the job goes to the active page frame's install thread.
#pragma once

#include "controls/dialogs/QevPropertyPage.h"

// Flags of the install record by format, besides INSTALL_JOB_FILE.
#define SETUP_FLAG_OWN_FORMAT 0x0020
#define SETUP_FLAG_OTHER_FOLDER 0x0040

class CDataSetupData : public CQevPropertyPage {
 public:
  CDataSetupData();

  BOOL OnInitDialog() override;

  afx_msg void OnInstall();
  afx_msg void OnBrowse();

 protected:
  afx_msg void OnFormatChange();
  DECLARE_MESSAGE_MAP()
};
