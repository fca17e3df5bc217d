/*
 * Assembles the two-page data management sheet and carries a page's finished job to the active
 * page frame. The sheet owns both pages, the one handed in and the one it creates.
 */
#include "datastore/dialogs/DownloadData.h"

#include "datastore/dialogs/ActivePageFrame.h"
#include "datastore/dialogs/DataSetupData.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/download/InstallProgress.h"

CDownloadData::CDownloadData(LPCSTR pszCaption, CPropertyPage* pBuildPage, CWnd* pParent, UINT nStartPage)
    : CKPPropertySheetBase(pszCaption, pParent, nStartPage), m_pBuild(pBuildPage), m_pSetup(new CDataSetupData) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(m_pBuild);
  AddPage(m_pSetup);
}

CDownloadData::~CDownloadData() {
  // AddPage only records the pointers, so the pages have to be freed here.
  delete m_pBuild;
  delete m_pSetup;
}

BOOL CDownloadData::OnInitDialog() {
  BOOL bResult = CKPPropertySheetBase::OnInitDialog();
  if (CWnd* pOk = GetDlgItem(IDOK)) pOk->ShowWindow(SW_HIDE);
  SetDlgItemText(IDCANCEL, "\xCD\xCB\xB3\xF6");  // 退出
  return bResult;
}

void SendSheetJob(CWnd* pPage, WPARAM wKind, InstallJob* pJob) {
  // The job lives on the caller's stack: the frame copies what it keeps during the call.
  if (CWnd* pFrame = GetActivePageFrameWnd())
    pFrame->SendMessage(GetDownloadDataMessage(), wKind, reinterpret_cast<LPARAM>(pJob));
  // The sheet closes even when there is no page frame to take the job.
  if (CWnd* pSheet = pPage->GetParent()) pSheet->SendMessage(WM_CLOSE);
}
