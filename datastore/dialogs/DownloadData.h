// The data management sheet "数据管理": builds data files and installs data through its
// two pages. Modal; it has no apply button, OK is hidden and cancel reads "退出". The build
// page computes with the formula batch, which stands above the data store: the caller makes
// it and the sheet owns it.
#pragma once

#include "controls/dialogs/KPPropertySheetBase.h"

class CDataSetupData;
class CPropertyPage;

class CDownloadData : public CKPPropertySheetBase {
 public:
  CDownloadData(LPCSTR pszCaption, CPropertyPage* pBuildPage, CWnd* pParent = nullptr, UINT nStartPage = 0);
  ~CDownloadData() override;

  BOOL OnInitDialog() override;
  CPropertyPage* GetBuildPage() const { return m_pBuild; }
  CDataSetupData* GetSetupPage() const { return m_pSetup; }

 private:
  CPropertyPage* m_pBuild;
  CDataSetupData* m_pSetup;
};

// "QEV_DOWNLOADDATA_MSG" wParam values of the sheet's jobs.
#define DOWNLOAD_DATA_INSTALL 4
#define DOWNLOAD_DATA_BUILD 5
// Sends a job (an InstallJob) to the active page frame, then closes the sheet holding the page.
void SendSheetJob(CWnd* pPage, WPARAM wKind, struct InstallJob* pJob);
