/*
 * Lets the user choose an export file and keeps its extension and the selected tab in agreement.
 * OnInitDialog builds one tab for each offered kind and records the extension at the same index,
 * which links tabs, file names and kinds from then on. Changing the tab or browsing proposes a
 * name, and OnOK checks the final name, moves the tab to match it and completes the path.
 */
#include "datastore/dialogs/DataOutput.h"

#include "controls/dialogs/QevFileDialogBase.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "datastore/res/DataMaintainIds.h"

namespace {

struct OutputKind {
  int nBit;
  const char* pszTab;
  const char* pszExtension;
  const char* pszFilter;
};

// The order here is the order of the tabs. The extensions keep their dot and must differ from one
// another, because KindOfExtension finds a kind by its extension alone.
const OutputKind kKinds[] = {
    {OUTPUT_KIND_TEXT, "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE", ".txt", "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||"},  // 文本文件
    {OUTPUT_KIND_EXCEL, "Excel\xCE\xC4\xBC\xFE", ".xls", "Excel Files(*.xls)|*.xls|All Files(*.*)|*.*||"},       // Excel文件
    {OUTPUT_KIND_PICTURE, "\xCD\xBC\xD0\xCE\xCE\xC4\xBC\xFE", ".bmp",
     "Bitmap Files(*.bmp)|*.bmp|All Files(*.*)|*.*||"},  // 图形文件
};

const OutputKind* KindOfExtension(const CString& strExtension) {
  for (const OutputKind& kind : kKinds)
    if (strExtension.CompareNoCase(kind.pszExtension) == 0) return &kind;
  return nullptr;
}

const char kHint[] = "\xCC\xE1\xCA\xBE";  // 提示

}  // namespace

BEGIN_MESSAGE_MAP(CDataOutput, CQevBaseDialog)
  ON_NOTIFY(TCN_SELCHANGE, IDC_OUTPUT_TABS, OnTabChange)
  ON_BN_CLICKED(IDC_OUTPUT_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDataOutput::CDataOutput(CWnd* pParent, int nKinds) : CQevBaseDialog(IDD_DATA_OUTPUT, pParent), m_nKinds(nKinds) {}

void CDataOutput::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OUTPUT_TABS, m_Tabs);
  DDX_Text(pDX, IDC_OUTPUT_FILE, m_strFileName);
}

BOOL CDataOutput::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // Tabs and extensions are appended together, so they share an index. Offered kinds 5, text and
  // picture, give .txt at tab 0 and .bmp at tab 1.
  m_arrExtensions.RemoveAll();
  for (const OutputKind& kind : kKinds) {
    if (!(m_nKinds & kind.nBit)) continue;
    m_Tabs.InsertItem(int(m_arrExtensions.GetSize()), kind.pszTab);
    m_arrExtensions.Add(kind.pszExtension);
  }
  m_nSelected = 0;
  // If no kind is offered there is no tab 0, and the name is left as it was.
  if (IsValidTab(0)) m_strFileName = DefaultName(0);
  UpdateData(FALSE);
  return TRUE;
}

int CDataOutput::GetTabKind(int nTab) const {
  if (!IsValidTab(nTab)) return 0;
  const OutputKind* pKind = KindOfExtension(m_arrExtensions[nTab]);
  return pKind ? pKind->nBit : 0;
}

// The tab must be valid, since it indexes the extension array directly.
CString CDataOutput::DefaultName(int nTab) const { return GetAppDirectory() + "KP" + m_arrExtensions[nTab]; }

void CDataOutput::LogTabError(int nLine) const {
  // 文件输出TAB选择出错
  WriteRunLog(FormatErrorLine(MODULE_QUELBO, ".\\DataOutput", nLine,
                              "\xCE\xC4\xBC\xFE\xCA\xE4\xB3\xF6TAB\xD1\xA1\xD4\xF1\xB3\xF6\xB4\xED"));
}

void CDataOutput::OnTabChange(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_nSelected = m_Tabs.GetCurSel();
  if (!IsValidTab(m_nSelected)) {
    LogTabError(215);
    return;
  }
  m_strFileName = DefaultName(m_nSelected);
  SetDlgItemText(IDC_OUTPUT_FILE, m_strFileName);
}

void CDataOutput::OnBrowse() {
  if (!IsValidTab(m_nSelected)) {
    LogTabError(248);
    return;
  }
  // This lookup succeeds for a valid tab, because the extensions in the array all come from
  // kKinds.
  const OutputKind* pKind = KindOfExtension(m_arrExtensions[m_nSelected]);
  // The file dialog expects its default extension without the dot, so ".xls" becomes "xls".
  CString strDefExt = m_arrExtensions[m_nSelected].Mid(1);
  CQevFileDialogBase dialog(FALSE, strDefExt, "KP", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, pKind->pszFilter, this);
  if (dialog.DoModal() != IDOK) return;
  m_strFileName = dialog.GetPathName();
  SetDlgItemText(IDC_OUTPUT_FILE, m_strFileName);
}

void CDataOutput::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strFileName.IsEmpty()) {
    ::MessageBox(m_hWnd, "\xC7\xEB\xCA\xE4\xC8\xEB\xCE\xC4\xBC\xFE\xC3\xFB", kHint, MB_OK);  // 请输入文件名
    return;
  }
  int nDot = m_strFileName.ReverseFind('.');
  if (nDot >= 0) {
    // The extension decides the kind: a name that no offered tab writes is refused, so
    // that the caller never writes one kind into a file named for another.
    int nTab = -1;
    CString strExtension = m_strFileName.Mid(nDot);
    for (int i = 0; i < m_arrExtensions.GetSize(); ++i)
      if (strExtension.CompareNoCase(m_arrExtensions[i]) == 0) nTab = i;
    if (nTab < 0) {
      ::MessageBox(m_hWnd, "\xC7\xEB\xCA\xE4\xC8\xEB\xBA\xCF\xB7\xA8\xCE\xC4\xBC\xFE\xC3\xFB", kHint, MB_OK);  // 请输入合法文件名
      return;
    }
    // SetCurSel sends no TCN_SELCHANGE, so OnTabChange does not run and the typed name is kept.
    if (nTab != m_nSelected) {
      m_nSelected = nTab;
      m_Tabs.SetCurSel(nTab);
    }
  } else {
    if (!IsValidTab(m_nSelected)) {
      LogTabError(63);
      return;
    }
    m_strFileName = DefaultName(m_nSelected);
  }
  // Relative names are taken inside the program folder; the system's own paths start at its
  // root folder rather than a drive.
  const bool bAbsolute = m_strFileName.Find(':') >= 0 || m_strFileName[0] == '\\' || m_strFileName[0] == '/';
  // A plain "KP.xls" gets the program folder in front. The name cannot be empty here, so testing
  // its first character is valid.
  if (!bAbsolute) m_strFileName = GetAppDirectory() + m_strFileName;
  // The dialog is ended directly because CDialog::OnOK would call UpdateData again and replace the
  // completed path with the text still in the box.
  EndDialog(IDOK);
}
