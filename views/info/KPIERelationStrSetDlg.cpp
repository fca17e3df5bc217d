/*
 * Edits named address patterns through a combo box for the names and an edit field for the string.
 * Opening stores the caller's pair and fills the list from the profile; choosing a name reads its
 * string back from there. Adding and deleting write to the profile at once, so cancelling the
 * dialog does not undo them. OK hands the pair on screen back to the caller and stores it as well.
 */
#include "views/info/KPIERelationStrSetDlg.h"

#include "core/connections/CommDataManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "views/res/WebBrowserIds.h"

// The header's extern declaration gives this const array external linkage; without it the name
// would stay private to this file.
const char kAssociationSection[] = "\xE4\xAF\xC0\xC0\xC6\xF7\xB9\xD8\xC1\xAA\xB4\xF2\xBF\xAA";  // 浏览器关联打开

namespace {
const char kNoName[] = "\"\xB9\xD8\xC1\xAA\xC3\xFB\xB3\xC6\"\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5!";    // "关联名称"不能为空!
const char kNoString[] = "\"\xB9\xD8\xC1\xAA\xD7\xD6\xB4\xAE\"\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5!";  // "关联字串"不能为空!
const char kAdded[] = "\xBC\xD3\xC8\xEB\xB3\xC9\xB9\xA6!";                                         // 加入成功!

CString AssociationProfile() { return GetProgramProfileFile(); }
}  // namespace

IMPLEMENT_DYNAMIC(CKPIERelationStrSetDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CKPIERelationStrSetDlg, CQevBaseDialog)
  ON_CBN_SELCHANGE(IDC_RELATION_NAMES, OnNameChosen)
  ON_BN_CLICKED(IDC_RELATION_ADD, OnAdd)
  ON_BN_CLICKED(IDC_RELATION_DELETE, OnDelete)
END_MESSAGE_MAP()

CKPIERelationStrSetDlg::CKPIERelationStrSetDlg(CString* pName, CString* pString, CWnd* pParent)
    : CQevBaseDialog(IDD_RELATION_STR, pParent), m_pName(pName), m_pString(pString) {}

void CKPIERelationStrSetDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RELATION_NAMES, m_Names);
  DDX_Control(pDX, IDC_RELATION_TEXT, m_String);
}

BOOL CKPIERelationStrSetDlg::OnInitDialog() {
  // The base call comes first because it runs DoDataExchange, which attaches m_Names and m_String
  // to their windows.
  CQevBaseDialog::OnInitDialog();
  const CString strName = m_pName ? *m_pName : CString(), strString = m_pString ? *m_pString : CString();
  const CString strProfile = AssociationProfile();
  // The caller's pair is kept first, so that the list offers it.
  if (!strName.IsEmpty() && !strString.IsEmpty()) WriteIniString(kAssociationSection, strName, strString, strProfile);
  CStringArray names;
  ReadIniSectionKeys(kAssociationSection, names, strProfile);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) m_Names.AddString(names[i]);
  m_Names.SetWindowText(strName);
  m_String.SetWindowText(strString);
  return TRUE;
}

void CKPIERelationStrSetDlg::OnNameChosen() {
  // At a selection change the combo's edit field still shows the old text, so the name is read
  // from the list by index.
  const int nPicked = m_Names.GetCurSel();
  CString strName;
  if (nPicked >= 0) m_Names.GetLBText(nPicked, strName);
  m_String.SetWindowText(strName.IsEmpty() ? CString()
                                           : GetIniString(kAssociationSection, strName, "", AssociationProfile()));
}

void CKPIERelationStrSetDlg::OnAdd() {
  CString strName, strString;
  m_Names.GetWindowText(strName);
  m_String.GetWindowText(strString);
  if (strName.IsEmpty()) {
    AfxMessageBox(kNoName);
    m_Names.SetFocus();
    return;
  }
  if (strString.IsEmpty()) {
    AfxMessageBox(kNoString);
    m_String.SetFocus();
    return;
  }
  WriteIniString(kAssociationSection, strName, strString, AssociationProfile());
  // Adding a name that is already listed replaces its string in the profile without a second list
  // entry.
  if (m_Names.FindStringExact(-1, strName) < 0) m_Names.AddString(strName);
  AfxMessageBox(kAdded);
}

void CKPIERelationStrSetDlg::OnDelete() {
  const int nPicked = m_Names.GetCurSel();
  if (nPicked >= 0) {
    CString strName;
    // The name is fetched before DeleteString, after which the index no longer stands for this
    // entry.
    m_Names.GetLBText(nPicked, strName);
    WriteIniString(kAssociationSection, strName, nullptr, AssociationProfile());
    m_Names.DeleteString(nPicked);
  }
  m_Names.SetCurSel(-1);
  m_Names.SetWindowText("");
  m_String.SetWindowText("");
}

void CKPIERelationStrSetDlg::OnOK() {
  CString strName, strString;
  m_Names.GetWindowText(strName);
  m_String.GetWindowText(strString);
  // The caller gets the fields as they are, even empty; only the profile write needs both filled.
  if (m_pName) *m_pName = strName;
  if (m_pString) *m_pString = strString;
  if (!strName.IsEmpty() && !strString.IsEmpty())
    WriteIniString(kAssociationSection, strName, strString, AssociationProfile());
  CQevBaseDialog::OnOK();
}
