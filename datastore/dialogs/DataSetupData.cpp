/*
 * Collects a data format and a path and sends them as an install job through the sheet. The index
 * of the selected format drives the whole page: it sets the button text, the kind of browse dialog
 * and the flag put into the job.
 */
#include "datastore/dialogs/DataSetupData.h"

#include "controls/dialogs/BrowseFolderDialog.h"
#include "controls/dialogs/QevFileDialogBase.h"
#include "datastore/dialogs/DownloadData.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/res/DataMaintainIds.h"

namespace {

enum { FORMAT_OWN = 0, FORMAT_OTHER_FOLDER = 1, FORMAT_FINANCE = 2 };

// The order must match the FORMAT_ values and the flag table in OnInstall, since the list index is
// used for both.
const char* const kFormats[] = {
    "Brenno\xB8\xF1\xCA\xBD\xCA\xFD\xBE\xDD",                              // Brenno格式数据
    "\xC6\xE4\xCB\xFB\xC8\xED\xBC\xFE\xCA\xFD\xBE\xDD\xC2\xB7\xBE\xB6",  // 其他软件数据路径
    "Brenno\xB2\xC6\xCE\xF1\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6\xCA\xFD\xBE\xDD",  // Brenno财务报表分析数据
};

}  // namespace

BEGIN_MESSAGE_MAP(CDataSetupData, CQevPropertyPage)
  ON_BN_CLICKED(IDC_SETUP_RUN, OnInstall)
  ON_BN_CLICKED(IDC_SETUP_BROWSE, OnBrowse)
  ON_CBN_SELCHANGE(IDC_SETUP_FORMAT, OnFormatChange)
END_MESSAGE_MAP()

CDataSetupData::CDataSetupData() : CQevPropertyPage(IDD_DATA_SETUP) {}

BOOL CDataSetupData::OnInitDialog() {
  CQevPropertyPage::OnInitDialog();
  for (const char* pszFormat : kFormats) SendDlgItemMessage(IDC_SETUP_FORMAT, CB_ADDSTRING, 0, LPARAM(pszFormat));
  SendDlgItemMessage(IDC_SETUP_FORMAT, CB_SETCURSEL, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is called here to set the button text for
  // the first format.
  OnFormatChange();
  return TRUE;
}

// The path is cleared on each change, because one format takes a folder and the others take a
// file.
void CDataSetupData::OnFormatChange() {
  SetDlgItemText(IDC_SETUP_PATH, "");
  const int nFormat = int(SendDlgItemMessage(IDC_SETUP_FORMAT, CB_GETCURSEL));
  // 查找路径... / 查找文件...
  SetDlgItemText(IDC_SETUP_BROWSE, nFormat == FORMAT_OTHER_FOLDER ? "\xB2\xE9\xD5\xD2\xC2\xB7\xBE\xB6..."
                                                                  : "\xB2\xE9\xD5\xD2\xCE\xC4\xBC\xFE...");
}

void CDataSetupData::OnBrowse() {
  const int nFormat = int(SendDlgItemMessage(IDC_SETUP_FORMAT, CB_GETCURSEL));
  // CB_GETCURSEL gives -1 when nothing is selected.
  if (nFormat < 0) return;
  CString strPath;
  GetDlgItemText(IDC_SETUP_PATH, strPath);
  if (nFormat == FORMAT_OTHER_FOLDER) {
    CString strFolder = strPath;
    // The dialog works on the local copy, so cancelling leaves the box unchanged.
    CBrowseFolderDialog dialog(this, &strFolder);
    if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_SETUP_PATH, strFolder);
    return;
  }
  // Brenno格式数据 (*.vkr,*.day,*.nmn,*.dat,*.dad,*.zip) / Brenno财务报表分析数据 (*.dat), then 所有文件 (*.*)
  const char* pszFilter =
      nFormat == FORMAT_OWN
          ? "Brenno\xB8\xF1\xCA\xBD\xCA\xFD\xBE\xDD (*.vkr,*.day,*.nmn,*.dat,*.dad,*.zip)|*.vkr;*.day;*.nmn;*.dat;*.dad;"
            "*.zip|\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*.*)|*.*||"
          : "Brenno\xB2\xC6\xCE\xF1\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6\xCA\xFD\xBE\xDD (*.dat)|*.dat|"
            "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*.*)|*.*||";
  CQevFileDialogBase dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, pszFilter, this);
  dialog.m_ofn.lpstrTitle = "\xB4\xF2\xBF\xAA\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE";  // 打开数据文件
  if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_SETUP_PATH, dialog.GetPathName());
}

void CDataSetupData::OnInstall() {
  CString strPath;
  GetDlgItemText(IDC_SETUP_PATH, strPath);
  // Without a path the button opens the browse dialog and stops there. The user has to press it
  // again to start the installation.
  if (strPath.IsEmpty()) {
    OnBrowse();
    return;
  }
  const int nFormat = int(SendDlgItemMessage(IDC_SETUP_FORMAT, CB_GETCURSEL));
  if (nFormat < 0) return;
  InstallJob job;
  const WORD kFlags[] = {SETUP_FLAG_OWN_FORMAT, SETUP_FLAG_OTHER_FOLDER, INSTALL_JOB_FINANCE};
  // Format 1, for example, gives INSTALL_JOB_FILE combined with 0x0040. The index stays within the
  // table as long as the list offers exactly these three formats.
  job.m_wFlags = WORD(INSTALL_JOB_FILE | kFlags[nFormat]);
  job.m_strPath = strPath;
  SendSheetJob(this, DOWNLOAD_DATA_INSTALL, &job);
}
