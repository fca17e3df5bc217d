/*
 * Shows one line of the tips file at a time and remembers in the program's profile where the next
 * one starts. The constructor opens the file, settles the start position and reads the first tip,
 * so the texts are ready before the dialog's window exists. OnInitDialog and the button handler
 * then copy them into the controls through ShowTexts. The panel behind the texts is painted by
 * hand, and OnCtlColor gives the text controls the same white.
 */
#include "app/startup/prompts/DlgTip.h"

#include "app/res/resource.h"
#include "core/base/Paths.h"

namespace {

constexpr char kSection[] = "Tip";
constexpr char kStartupKey[] = "StartUp";
constexpr char kFilePosKey[] = "FilePos";
constexpr char kTimeStampKey[] = "TimeStamp";

constexpr char kMissingTip[] = "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xA1";  // 文件不存在！
constexpr char kDidYouKnow[] = "\xC4\xFA\xCA\xC7\xB7\xF1\xD6\xAA\xB5\xC0...";  // 您是否知道...
constexpr char kReadError[] = "\xB6\xC1\xC8\xA1\xC3\xBF\xC8\xD5\xD2\xBB\xCC\xF9\xCE\xC4\xBC\xFE\xCA\xB1\xB7\xA2\xC9\xFA\xB4\xED\xCE\xF3\xA3\xA1";  // 读取每日一贴文件时发生错误！
constexpr char kFontName[] = "\xCB\xCE\xCC\xE5";  // 宋体

CString TipsFilePath() { return GetPathOfType(PATH_SETTING) + "tips.txt"; }

// Without an application object the default is returned, and the write functions below do nothing.
int ProfileInt(LPCSTR key, int nDefault) {
  CWinApp* pApp = AfxGetApp();
  return pApp ? static_cast<int>(pApp->GetProfileInt(kSection, key, nDefault)) : nDefault;
}
CString ProfileText(LPCSTR key) {
  CWinApp* pApp = AfxGetApp();
  return pApp ? pApp->GetProfileString(kSection, key, "") : CString();
}
void WriteProfileInt(LPCSTR key, int n) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileInt(kSection, key, n);
}
void WriteProfileText(LPCSTR key, LPCSTR text) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileString(kSection, key, text);
}


}  // namespace

BEGIN_MESSAGE_MAP(CDlgTip, CQevBaseDialog)
  ON_BN_CLICKED(IDC_TIP_NEXT, OnNextTip)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgTip::CDlgTip(CWnd* pParent) : CQevBaseDialog(IDD_TIP, pParent) {
  // The profile stores the opposite of the check box: 0, also the value when nothing is stored,
  // means that tips are shown.
  m_bStartup = ProfileInt(kStartupKey, 0) == 0;
  ULONGLONG nPosition = static_cast<ULONGLONG>(ProfileInt(kFilePosKey, 0));
  m_bFileOpen = m_file.Open(TipsFilePath(), CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeText);
  if (!m_bFileOpen) {
    m_strHeader = "Oops!";
    m_strTip = kMissingTip;
    return;
  }
  CFileFind finder;
  CTime changed;
  // CFileFind delivers the file's details only after FindNextFile. Its result is ignored, because
  // it is already zero for the last match.
  if (finder.FindFile(TipsFilePath()) && (finder.FindNextFile(), finder.GetLastWriteTime(changed))) {
    const CString stamp = changed.Format("%c");
    // A stored position belongs to the old text and could fall inside a line of the new one. On
    // the first run the stored stamp is empty, so reading starts at 0 too.
    if (stamp != ProfileText(kTimeStampKey)) {
      WriteProfileText(kTimeStampKey, stamp);
      nPosition = 0;
    }
  }
  // Covers a file that has become shorter. A negative stored value has turned into a huge unsigned
  // number and is caught here as well.
  if (nPosition > m_file.GetLength()) nPosition = 0;
  m_file.Seek(static_cast<LONGLONG>(nPosition), CFile::begin);
  ShowNextTip();
}

CDlgTip::~CDlgTip() {
  // Abort closes the file without throwing, which matters in a destructor.
  if (m_bFileOpen) m_file.Abort();
}

// "A", tab, "B", tab, "C" gives tip A, header B and footer C. With two tabs in a row the header
// keeps the caller's value. Tabs inside the footer are removed.
void CDlgTip::SplitTipLine(const CString& line, CString& tip, CString& header, CString& footer) {
  const int nTab = line.Find('\t');
  if (nTab < 0) {
    tip = line;
    return;
  }
  tip = line.Left(nTab);
  const CString rest = line.Mid(nTab + 1);
  const int nSecond = rest.Find('\t');
  if (nSecond < 0) {
    header = rest;
    return;
  }
  if (nSecond > 0) header = rest.Left(nSecond);
  footer = rest.Mid(nSecond + 1);
  footer.Trim();
  footer.Remove('\t');
}

// Reads one line and goes back to the start after the last, so the tips repeat endlessly. An empty
// or unopened file leaves the texts as they were.
void CDlgTip::ShowNextTip() {
  if (!m_bFileOpen || m_file.GetLength() == 0) return;
  CString line;
  if (!m_file.ReadString(line)) {
    try {
      m_file.SeekToBegin();
    } catch (CException* e) {
      e->Delete();
      AfxMessageBox(kReadError, MB_ICONERROR);
      return;
    }
    // A second failure right after the rewind ends the attempt, so there is no endless loop.
    if (!m_file.ReadString(line)) return;
  }
  // The position after the line just read is saved at once, so the next dialog goes on with the
  // following tip however this one is closed.
  WriteProfileInt(kFilePosKey, static_cast<int>(m_file.GetPosition()));
  // Set before the split, which leaves the header alone when the line has no tab.
  m_strHeader = kDidYouKnow;
  m_strFooter.Empty();
  SplitTipLine(line, m_strTip, m_strHeader, m_strFooter);
}

BOOL CDlgTip::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CheckDlgButton(IDC_TIP_STARTUP, m_bStartup ? BST_CHECKED : BST_UNCHECKED);
  if (!m_bFileOpen)
    if (CWnd* pNext = GetDlgItem(IDC_TIP_NEXT)) pNext->EnableWindow(FALSE);
  // The size is in tenths of a point, so 120 is 12 points. The control does not copy the font,
  // which is why it is a member that lasts as long as the dialog.
  m_headerFont.CreatePointFont(120, kFontName);
  if (CWnd* pHeader = GetDlgItem(IDC_TIP_HEADER)) pHeader->SetFont(&m_headerFont);
  m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  ShowTexts();
  return TRUE;
}

void CDlgTip::ShowTexts() {
  SetDlgItemText(IDC_TIP_TEXT, m_strTip);
  SetDlgItemText(IDC_TIP_HEADER, m_strHeader);
  SetDlgItemText(IDC_TIP_FOOTER, m_strFooter);
}

void CDlgTip::OnNextTip() {
  ShowNextTip();
  ShowTexts();
}

// SetBkColor colours the cells behind the letters and the returned brush the rest of the control;
// both must be white to match the panel. The dialog keeps ownership of the brush.
HBRUSH CDlgTip::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const int nId = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (nCtlColor == WM_CTLCOLORSTATIC - WM_CTLCOLORMSGBOX && (nId == IDC_TIP_TEXT || nId == IDC_TIP_FOOTER || nId == IDC_TIP_HEADER)) {
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_whiteBrush.GetSafeHandle());
  }
  return CQevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgTip::OnPaint() {
  // Has to be made before any early return: it validates the window, and without that the paint
  // message would keep coming.
  CPaintDC dc(this);
  CWnd* pFrame = GetDlgItem(IDC_TIP_FRAME);
  if (!pFrame) return;
  CRect frame;
  pFrame->GetWindowRect(&frame);
  ScreenToClient(&frame);
  frame.DeflateRect(6, 6);
  dc.FillSolidRect(&frame, RGB(255, 255, 255));
  CBitmap bitmap;
  CWnd* pPicture = GetDlgItem(IDC_TIP_PICTURE);
  // Without the picture the white panel is all that is drawn.
  if (!pPicture || !bitmap.LoadBitmap(IDB_TIP)) return;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  CRect strip(frame.left, frame.top, frame.left + bm.bmWidth, frame.bottom);
  dc.FillSolidRect(&strip, ::GetSysColor(COLOR_BTNSHADOW));
  CRect picture;
  pPicture->GetWindowRect(&picture);
  ScreenToClient(&picture);
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  // The picture's white background (its top-left pixel) takes the strip's colour.
  const COLORREF background = memDC.GetPixel(0, 0);
  // Recolours the bitmap loaded for this paint only, so a changed system colour takes effect at
  // the next paint.
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      if (memDC.GetPixel(x, y) == background) memDC.SetPixel(x, y, ::GetSysColor(COLOR_BTNSHADOW));
  dc.BitBlt(picture.left, picture.top, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}

// The choice is saved only here; closing the dialog by Cancel keeps the earlier setting.
void CDlgTip::OnOK() {
  WriteProfileInt(kStartupKey, IsDlgButtonChecked(IDC_TIP_STARTUP) ? 0 : 1);
  CQevBaseDialog::OnOK();
}

void ShowTipAtStartup() {
  CCommandLineInfo info;
  if (CWinApp* pApp = AfxGetApp()) pApp->ParseCommandLine(info);
  // The stored choice is tested before the dialog is made, because its constructor already moves
  // on to the next tip.
  if (!info.m_bShowSplash || ProfileInt(kStartupKey, 0) != 0) return;
  CDlgTip dialog;
  dialog.DoModal();
}

void ShowTipOfTheDay() {
  CDlgTip dialog;
  dialog.DoModal();
}
