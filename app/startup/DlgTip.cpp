/*
 * Shows a tip from a text file with one tip per line and remembers in the application profile
 * where to go on. The constructor opens the file, picks the position and reads the first tip, so
 * the texts are ready before any window exists. DoModal then builds the dialog template in memory
 * and OnInitDialog copies the texts into the controls. The file stays open as long as the object,
 * so the Next button simply reads on.
 */
#include "app/startup/DlgTip.h"

#include <string>
#include <vector>

#include "core/Paths.h"

namespace {

constexpr UINT IDD_TIP = 113;
constexpr int IDC_STARTUP = 2001;
constexpr int IDC_NEXT_TIP = 2002;
constexpr int IDC_MORE = 1266;
constexpr int IDC_FRAME = 2004;
constexpr int IDC_TIP_TEXT = 1003;
constexpr int IDC_HEADER = 1267;
constexpr int IDC_FOOTER = 1264;
constexpr int IDC_PICTURE = 112;
constexpr UINT IDB_TIP = 112;

constexpr char kSection[] = "Tip";
constexpr char kStartupKey[] = "StartUp";
constexpr char kFilePosKey[] = "FilePos";
constexpr char kTimeStampKey[] = "TimeStamp";

constexpr char kCaption[] = "\xC3\xBF\xC8\xD5\xCC\xE1\xCA\xBE";  // 每日提示
constexpr char kShowAtStartup[] = "\xB3\xCC\xD0\xF2\xC6\xF4\xB6\xAF\xCA\xB1\xCF\xD4\xCA\xBE";  // 程序启动时显示
constexpr char kNextText[] = "\xCF\xC2\xD2\xBB\xB8\xF6";  // 下一个
constexpr char kCloseText[] = "\xB9\xD8\xB1\xD5";  // 关闭
constexpr char kMoreText[] = "\xB8\xFC\xB6\xE0...";  // 更多...
constexpr char kMissingTip[] = "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xA1";  // 文件不存在！
constexpr char kDidYouKnow[] = "\xC4\xFA\xCA\xC7\xB7\xF1\xD6\xAA\xB5\xC0...";  // 您是否知道...
constexpr char kReadError[] = "\xB6\xC1\xC8\xA1\xC3\xBF\xC8\xD5\xD2\xBB\xCC\xF9\xCE\xC4\xBC\xFE\xCA\xB1\xB7\xA2\xC9\xFA\xB4\xED\xCE\xF3\xA3\xA1";  // 读取每日一贴文件时发生错误！
constexpr char kErrorCaption[] = "\xB4\xED\xCE\xF3";  // 错误
constexpr char kFontName[] = "\xCB\xCE\xCC\xE5";  // 宋体

CString TipsFilePath() { return GetPathOfType(PATH_SETTING) + "tips.txt"; }

// Without an application object the default is returned, and the write helpers below do nothing.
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

// The dialog's template, made in memory: its layout in dialog units.
class CTemplateBuilder {
 public:
  // The system reads these parts by position: header, menu, class, caption and then, because of
  // DS_SETFONT, point size and face name. The items count must equal the number of Item calls that
  // follow.
  void Dialog(DWORD style, short cx, short cy, LPCSTR caption, WORD items) {
    DLGTEMPLATE head{static_cast<DWORD>(style | DS_SETFONT), 0, items, 0, 0, cx, cy};
    Put(&head, sizeof head);
    Word(0);  // menu
    Word(0);  // class
    Text(caption);
    Word(9);
    Text("MS Shell Dlg");
  }
  // Each item has to start on a DWORD boundary. The buffer holds 16-bit words, so an odd count,
  // say 25, is padded to 26 first.
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, LPCSTR text) {
    while (m_words.size() % 2) m_words.push_back(0);
    DLGITEMTEMPLATE item{static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE), 0, x, y, cx, cy, id};
    Put(&item, sizeof item);
    // 0xFFFF announces that a class atom follows instead of a class name.
    Word(0xFFFF);
    Word(atom);
    Text(text);
    // No creation data follows the item.
    Word(0);
  }
  // The pointer leads into the vector, so call this after the last Item and keep the builder alive
  // while the template is in use.
  LPCDLGTEMPLATE Get() {
    while (m_words.size() % 2) m_words.push_back(0);
    return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data());
  }

 private:
  // n is in bytes and must be even; the 18 bytes of an item header become 9 words.
  void Put(const void* p, size_t n) {
    const auto* w = static_cast<const WORD*>(p);
    m_words.insert(m_words.end(), w, w + n / 2);
  }
  void Word(WORD w) { m_words.push_back(w); }
  // The length -1 makes the conversion include the terminating zero. If it fails, a single zero is
  // written, so the template still holds a valid empty string.
  void Text(LPCSTR text) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::vector<WCHAR> wide(n > 0 ? n : 1, 0);
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    m_words.insert(m_words.end(), wide.begin(), wide.end());
  }
  std::vector<WORD> m_words;
};

constexpr WORD kButton = 0x0080;
constexpr WORD kStatic = 0x0082;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgTip, CQevBaseDialog)
  ON_BN_CLICKED(IDC_NEXT_TIP, OnNextTip)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgTip::CDlgTip(CWnd* pParent) : CQevBaseDialog(IDD_TIP, pParent) {
  // The stored value is inverted: 0 or a missing key means show at start-up. OnOK writes it the
  // same way.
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
  // MFC gives file details only after FindNextFile. Its own result is ignored, as it is FALSE for
  // the last match, which a single file is.
  if (finder.FindFile(TipsFilePath()) && (finder.FindNextFile(), finder.GetLastWriteTime(changed))) {
    const CString stamp = changed.Format("%c");
    // A changed file time makes the old position meaningless, so reading restarts at the top.
    if (stamp != ProfileText(kTimeStampKey)) {
      WriteProfileText(kTimeStampKey, stamp);
      nPosition = 0;
    }
  }
  // Guards against a position beyond the end: 5000 stored for a file of 3000 bytes becomes 0.
  if (nPosition > m_file.GetLength()) nPosition = 0;
  m_file.Seek(static_cast<LONGLONG>(nPosition), CFile::begin);
  ShowNextTip();
}

CDlgTip::~CDlgTip() {
  // Abort closes the file without throwing, unlike Close, which matters in a destructor.
  if (m_bFileOpen) m_file.Abort();
}

// Cuts a line at its tabs into tip, header and footer. "A\tB\tC" gives A, B and C; "A" alone, or
// an empty middle part as in "A\t\tC", leaves the caller's header as it was.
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
  // Further tabs are dropped from the footer, so "C\tD" becomes "CD".
  footer.Remove('\t');
}

void CDlgTip::ShowNextTip() {
  if (!m_bFileOpen || m_file.GetLength() == 0) return;
  CString line;
  // A failed read normally means the end of the file, so the tips start over from the first line.
  if (!m_file.ReadString(line)) {
    try {
      m_file.SeekToBegin();
    } catch (CException* e) {
      e->Delete();
      AfxMessageBox(kReadError, MB_ICONERROR);
      return;
    }
    if (!m_file.ReadString(line)) return;
  }
  // Saved after the read, so the next opening continues with the following tip even if the dialog
  // is closed at once.
  WriteProfileInt(kFilePosKey, static_cast<int>(m_file.GetPosition()));
  // The defaults must be set before the split, which replaces them only where the line has its own
  // parts.
  m_strHeader = kDidYouKnow;
  m_strFooter.Empty();
  SplitTipLine(line, m_strTip, m_strHeader, m_strFooter);
}

INT_PTR CDlgTip::DoModal() {
  CTemplateBuilder t;
  t.Dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 231, 164, kCaption, 9);
  t.Item(SS_BLACKFRAME, 8, 8, 215, 126, IDC_FRAME, kStatic, "");
  t.Item(SS_BITMAP, 14, 14, 20, 20, IDC_PICTURE, kStatic, "");
  t.Item(SS_LEFT, 48, 16, 170, 14, IDC_HEADER, kStatic, "");
  t.Item(SS_LEFT, 48, 36, 170, 80, IDC_TIP_TEXT, kStatic, "");
  t.Item(SS_LEFT, 48, 118, 170, 12, IDC_FOOTER, kStatic, "");
  t.Item(BS_AUTOCHECKBOX | WS_TABSTOP, 8, 144, 90, 12, IDC_STARTUP, kButton, kShowAtStartup);
  t.Item(BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 100, 142, 38, 14, IDC_MORE, kButton, kMoreText);
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 142, 142, 38, 14, IDC_NEXT_TIP, kButton, kNextText);
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 184, 142, 38, 14, IDOK, kButton, kCloseText);
  // The dialog keeps a pointer to the template, so the builder has to live until DoModal returns,
  // as this local does.
  if (!InitModalIndirect(t.Get(), m_pParentWnd)) return -1;
  return CQevBaseDialog::DoModal();
}

BOOL CDlgTip::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CheckDlgButton(IDC_STARTUP, m_bStartup ? BST_CHECKED : BST_UNCHECKED);
  if (!m_bFileOpen)
    if (CWnd* pNext = GetDlgItem(IDC_NEXT_TIP)) pNext->EnableWindow(FALSE);
  // The size is in tenths of a point, so 120 is 12 points. The font is a member because the
  // control uses it without owning it.
  m_headerFont.CreatePointFont(120, kFontName);
  if (CWnd* pHeader = GetDlgItem(IDC_HEADER)) pHeader->SetFont(&m_headerFont);
  m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  ShowTexts();
  return TRUE;
}

void CDlgTip::ShowTexts() {
  SetDlgItemText(IDC_TIP_TEXT, m_strTip);
  SetDlgItemText(IDC_HEADER, m_strHeader);
  SetDlgItemText(IDC_FOOTER, m_strFooter);
}

void CDlgTip::OnNextTip() {
  ShowNextTip();
  ShowTexts();
}

HBRUSH CDlgTip::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const int nId = pWnd ? pWnd->GetDlgCtrlID() : 0;
  // The difference is 6, the number by which MFC names static controls here.
  if (nCtlColor == WM_CTLCOLORSTATIC - WM_CTLCOLORMSGBOX && (nId == IDC_TIP_TEXT || nId == IDC_FOOTER || nId == IDC_HEADER)) {
    // The background colour fills behind the letters and the returned brush fills the rest; both
    // must be white to match the panel from OnPaint.
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_whiteBrush.GetSafeHandle());
  }
  return CQevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgTip::OnPaint() {
  CPaintDC dc(this);
  CWnd* pFrame = GetDlgItem(IDC_FRAME);
  if (!pFrame) return;
  CRect frame;
  pFrame->GetWindowRect(&frame);
  ScreenToClient(&frame);
  frame.DeflateRect(6, 6);
  dc.FillSolidRect(&frame, RGB(255, 255, 255));
  CBitmap bitmap;
  CWnd* pPicture = GetDlgItem(IDC_PICTURE);
  if (!pPicture || !bitmap.LoadBitmap(IDB_TIP)) return;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  // The shadow strip is as wide as the picture and runs the full height of the white panel.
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
  // The background colour was read beforehand because the loop overwrites that very pixel first.
  // The bitmap is loaded anew at each paint, so the recolouring starts from the original picture.
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      if (memDC.GetPixel(x, y) == background) memDC.SetPixel(x, y, ::GetSysColor(COLOR_BTNSHADOW));
  dc.BitBlt(picture.left, picture.top, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}

void CDlgTip::OnOK() {
  WriteProfileInt(kStartupKey, IsDlgButtonChecked(IDC_STARTUP) ? 0 : 1);
  CQevBaseDialog::OnOK();
}

void ShowTipAtStartup() {
  CCommandLineInfo info;
  if (CWinApp* pApp = AfxGetApp()) pApp->ParseCommandLine(info);
  // MFC clears m_bShowSplash when the program is started for embedding or automation, and then no
  // tip appears.
  if (!info.m_bShowSplash || ProfileInt(kStartupKey, 0) != 0) return;
  CDlgTip dialog;
  dialog.DoModal();
}

// Opens the dialog whatever the start-up setting says.
void ShowTipOfTheDay() {
  CDlgTip dialog;
  dialog.DoModal();
}
