/*
 * Shows either a splash picture or a list of module versions; the template id kept by the
 * constructor picks the branch in the handlers. ShowAbout chooses the template by whether the
 * picture file exists, and OnInitDialog then loads the picture or fills the texts and the list. In
 * splash mode OnPaint draws the stored bitmap and either mouse button ends the dialog.
 */
#include "controls/dialogs/VerInfoDlg.h"

#include "controls/res/VerInfoIds.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/files/DibFile.h"
#include "core/files/ModuleIdentification.h"

IMPLEMENT_DYNAMIC(CVerInfoDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CVerInfoDlg, CQevBaseDialog)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {
CString SplashPath() { return GetPathOfType(PATH_SETTING) + "Splash.bmp"; }
}  // namespace

CVerInfoDlg::CVerInfoDlg(UINT nIDTemplate, CWnd* pParent)
    : CQevBaseDialog(nIDTemplate, pParent), m_nTemplateId(nIDTemplate) {}

CVerInfoDlg::~CVerInfoDlg() = default;

INT_PTR CVerInfoDlg::ShowAbout(CWnd* pParent) {
  CVerInfoDlg dialog(PathExists(SplashPath()) ? IDD_SPLASH : IDD_VERINFO, pParent);
  return dialog.DoModal();
}

BOOL CVerInfoDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (m_nTemplateId == IDD_SPLASH) {
    // A missing or unreadable picture leaves an empty window that a click still closes.
    if (LoadBitmapFile(&m_bmpSplash, SplashPath(), nullptr)) {
      BITMAP bm{};
      m_bmpSplash.GetBitmap(&bm);
      // This sets the outer window size, so the picture is shown whole only when the template has
      // no border or caption.
      SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      CenterWindow();
    }
    return TRUE;
  }
  // Each id serves twice: as the string resource to load and as the control that receives it.
  for (UINT id : {IDC_VERINFO_PRODUCT, IDC_VERINFO_CAPTION, IDC_VERINFO_LEGAL}) {
    CString text;
    text.LoadString(id);
    SetDlgItemText(id, text);
  }
  InitVersionList();
  // The negative height asks for a character height of 9 rather than a cell height, and the TRUE
  // is the underline. The font is a member because the controls go on using it after this method
  // returns.
  m_fontLink.CreateFont(-9, 0, 0, 0, FW_BOLD, FALSE, TRUE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "\xCB\xCE\xCC\xE5");  // 宋体
  for (UINT id : {IDC_VERINFO_EMAIL, IDC_VERINFO_WEB}) {
    CString text;
    text.LoadString(id);
    if (CWnd* item = GetDlgItem(id)) {
      item->SetFont(&m_fontLink);
      item->SetWindowText(text);
    }
  }
  CenterWindow();
  return TRUE;
}

void CVerInfoDlg::InitVersionList() {
  if (!m_list.SubclassDlgItem(IDC_VERINFO_LIST, this)) return;
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, "\xB3\xCC\xD0\xF2\xC3\xFB\xB3\xC6", LVCFMT_LEFT, 200);  // 程序名称
  m_list.InsertColumn(1, "\xB0\xE6\xB1\xBE\xBA\xC5", LVCFMT_LEFT, 80);             // 版本号
  CString folder = m_strModuleFolder;
  if (folder.IsEmpty()) {
    char path[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    folder = GetFolderOfPath(path);
  }
  // The search patterns are appended directly, so the folder must end in a separator.
  if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
  // The executables of the folder first, then its libraries.
  CStringArray entries;
  ScanModuleVersions(folder + "*", entries, 1, TRUE);
  ScanModuleVersions(folder + "*.so", entries, 1);
  for (int i = 0; i < entries.GetSize(); ++i) {
    const CString& entry = entries[i];
    // An entry is a name, a tab and a version: "a.exe", tab, "V: 1.2" at index 0 gives the name
    // "1、a.exe" and the version "1.2". Without a tab the whole entry is the name and the version
    // stays empty.
    const int tab = entry.Find('\t');
    CString name;
    name.Format("%i\xA1\xA2", i + 1);  // %i、
    name += tab >= 0 ? entry.Left(tab) : entry;
    // The version texts start with three bytes ("V: ") that the list leaves out.
    const CString version = tab >= 0 ? entry.Mid(tab + 1) : CString();
    const int item = m_list.InsertItem(i, name);
    m_list.SetItemText(item, 1, version.GetLength() > 3 ? version.Mid(3) : CString());
  }
}

HBRUSH CVerInfoDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base runs first so that a text colour it sets cannot replace the blue.
  HBRUSH brush = CQevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Statics and read-only edits (which come as statics) in blue.
  if (nCtlColor == WM_CTLCOLORSTATIC - WM_CTLCOLORMSGBOX) pDC->SetTextColor(RGB(0, 0, 0xFF));
  return brush;
}

void CVerInfoDlg::OnPaint() {
  if (m_nTemplateId != IDD_SPLASH) {
    CQevBaseDialog::OnPaint();
    return;
  }
  // Created before the bitmap check because it validates the update region; without it, WM_PAINT
  // would keep coming when there is no picture.
  CPaintDC dc(this);
  if (!m_bmpSplash.GetSafeHandle()) return;
  BITMAP bm{};
  m_bmpSplash.GetBitmap(&bm);
  CDC mem;
  if (!mem.CreateCompatibleDC(&dc)) return;
  CBitmap* old = mem.SelectObject(&m_bmpSplash);
  dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before that DC is deleted.
  mem.SelectObject(old);
}

void CVerInfoDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CQevBaseDialog::OnLButtonDown(nFlags, point);
  if (m_nTemplateId == IDD_SPLASH) EndDialog(IDCANCEL);
}

void CVerInfoDlg::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_nTemplateId == IDD_SPLASH) EndDialog(IDCANCEL);
  else CQevBaseDialog::OnRButtonDown(nFlags, point);
}
