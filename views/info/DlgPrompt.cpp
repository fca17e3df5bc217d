/*
 * Shows messages in a dialog, either as text in a rich edit or as a page in an embedded browser,
 * and shows the stored notice file in a second window that exists once at most through
 * ShowLatestNoticeWindow. Content comes in through the constructor or SetContent, is sorted by
 * ClassifyContent and ends in ShowPlainText or ShowBrowser, which swap the visible children and
 * call Layout. Constructors create the windows, so OnInitDialog and the first content run before
 * they return. Both windows use the same notice file, so HTML given to the first replaces what the
 * second opens next. Lifetime ends in PostNcDestroy, the last call on a window that deletes
 * itself.
 */
#include "views/info/DlgPrompt.h"

#include <algorithm>

#include "core/base/Folders.h"
#include "controls/dialogs/QevFileDialogBase.h"
#include "core/base/GlobalGdi.h"
#include "core/base/Paths.h"
#include "views/info/KPHtmlManView.h"
#include "views/info/KPIEView.h"
#include "views/res/WebBrowserIds.h"

namespace {
const char kNoticePromptCaption[] = "\xCC\xE1\xCA\xBE";  // 提示
const char kPlainCaption[] = "\xD0\xC5\xCF\xA2\xCC\xE1\xCA\xBE";  // 信息提示
const char kLatestTitle[] = "\xD7\xEE\xD0\xC2\xB9\xAB\xB8\xE6";  // 最新公告
const char kSaveTitle[] = "\xB1\xA3\xB4\xE6\xCA\xFD\xBE\xDD";  // 保存数据
const char kSaveFilter[] = "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE (*.txt)|*.txt|\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*.*)|*.*||";  // 文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||
const char kNoticeFile[] = "Notice.cfg";

// The public text font of the program's windows.
CFont* NoticeTextFont() {
  // The handle stays owned by the global GDI object. FromHandle may return a temporary wrapper, so
  // use the result at once and do not keep it; null means the control keeps its own font.
  HFONT hFont = GetGlobalGdi().m_hFont;
  return hFont ? CFont::FromHandle(hFont) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The notice window

BEGIN_MESSAGE_MAP(CDlgPrompt, CQevBaseDialog)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_REGISTERED_MESSAGE(g_nMsgOnTitleChange, OnTitleChange)
  ON_BN_CLICKED(IDC_NOTICE_SAVE, OnSave)
  ON_NOTIFY(EN_REQUESTRESIZE, IDC_NOTICE_TEXT, OnRequestResize)
END_MESSAGE_MAP()

CDlgPrompt::CDlgPrompt(CWnd* pParent, LPCSTR pszText, CDlgPrompt** ppOwner)
    : CQevBaseDialog(IDD_NOTICE_PROMPT, pParent), m_strText(pszText ? pszText : ""), m_ppOwner(ppOwner),
      m_pParent(pParent) {
  // Sends WM_INITDIALOG before it returns, so OnInitDialog reads m_strText here; the initialisers
  // above must have set it. The call is qualified because the Create() without arguments hides the
  // base one.
  CQevBaseDialog::Create(IDD_NOTICE_PROMPT, pParent);
}

CDlgPrompt::~CDlgPrompt() = default;

BOOL CDlgPrompt::Create() { return GetSafeHwnd() != nullptr; }

// The address test comes first and looks only at the start, so an address that contains "html" is
// still an address. HTML needs the word and both angle brackets, in any order: "<html>hi</html>"
// is HTML, "html guide" is plain.
int CDlgPrompt::ClassifyContent(const CString& strText) {
  CString lower = strText;
  lower.MakeLower();
  if (lower.Left(5) == "http:" || lower.Left(3) == "www") return NOTICE_ADDRESS;
  if (lower.Find("html") >= 0 && lower.Find('<') >= 0 && lower.Find('>') >= 0) return NOTICE_HTML;
  return NOTICE_PLAIN;
}

// A size counts only when at least three parts are there. "page;640;480;News" gives page, 640, 480
// and News; "page;640" has two parts, so the whole string stays the address and both sizes stay
// -1.
void CDlgPrompt::SplitAddressContent(const CString& strText, CString& strAddress, int& nWidth, int& nHeight,
                                     CString& strCaption) {
  strAddress = strText;
  strAddress.Trim();
  nWidth = nHeight = -1;
  strCaption.Empty();
  CStringArray parts;
  SplitString(strAddress, ";", parts);
  if (parts.GetSize() > 2) {
    strAddress = parts[0];
    nWidth = atoi(parts[1]);
    nHeight = atoi(parts[2]);
  }
  if (parts.GetSize() > 3) strCaption = parts[3];
}

CString CDlgPrompt::GetNoticeFilePath() { return GetPathOfType(PATH_SETTING) + kNoticeFile; }

void CDlgPrompt::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NOTICE_SAVE, m_SaveButton);
  DDX_Control(pDX, IDC_NOTICE_TEXT, m_TextBox);
  if (!pDX->m_bSaveAndValidate) {
    m_TextBox.SetAutoURLDetect(TRUE);
    // Adds to the mask the control already has. Without ENM_REQUESTRESIZE the box would not report
    // its text height and FitToText could not set the window's height.
    m_TextBox.SetEventMask(m_TextBox.GetEventMask() | ENM_LINK | ENM_REQUESTRESIZE);
    // A notice is read, never logged: no time stamps before its lines.
    m_TextBox.m_bTimeStamps = false;
  }
}

BOOL CDlgPrompt::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the text box and the save button; SetContent
  // needs them attached, so it must follow.
  CQevBaseDialog::OnInitDialog();
  SetContent(m_strText);
  // FALSE keeps the focus that ShowPlainText gave to the close button; TRUE would let the dialog
  // manager choose the first control.
  return FALSE;
}

BOOL CDlgPrompt::ShowWindow(int nCmdShow) {
  // Hiding and minimising skip the content check, so an empty window can still be put away.
  if (nCmdShow == SW_HIDE || nCmdShow == SW_MINIMIZE) return CWnd::ShowWindow(nCmdShow);
  if (!GetSafeHwnd()) return FALSE;
  // Refused only when both the stored text and the box are empty; text put straight into the box
  // is enough to show the window.
  if (m_strText.IsEmpty() && m_TextBox.GetSafeHwnd() && m_TextBox.GetTextLength() == 0) return FALSE;
  if (nCmdShow == SW_SHOWNOACTIVATE || nCmdShow == SW_SHOWNA)
    CWnd::ShowWindow(nCmdShow);
  else
    AnimateShowWindow(nCmdShow);
  // Reports whether the window is visible now, unlike CWnd::ShowWindow, which reports whether it
  // was visible before.
  return IsWindowVisible();
}

// Null counts as empty text and so as plain. Without a window the content is only remembered in
// m_strText, which OnInitDialog passes in again.
void CDlgPrompt::SetContent(LPCSTR pszText) {
  const CString strText = pszText ? pszText : "";
  const int nKind = ClassifyContent(strText);
  if (nKind == NOTICE_PLAIN) {
    m_strText = strText;
    if (GetSafeHwnd()) ShowPlainText(strText);
    return;
  }
  CString strAddress, strCaption;
  int nWidth = -1, nHeight = -1;
  if (nKind == NOTICE_ADDRESS) {
    SplitAddressContent(strText, strAddress, nWidth, nHeight, strCaption);
  } else {
    strAddress = GetNoticeFilePath();
    CFile file;
    if (!file.Open(strAddress, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone)) {
      WriteQuelboError("DlgPrompt", __LINE__, "cannot write " + strAddress);
      return;  // the window stays as it was
    }
    try {
      file.Write(strText.GetString(), UINT(strText.GetLength()));
    } catch (CException* e) {
      e->Delete();
    }
    // Closed before ShowBrowser navigates, so that the page is read from a complete file.
    file.Close();
  }
  // Stored only after the notice file could be opened; on the early return above, text and display
  // still belong together.
  m_strText = strText;
  if (GetSafeHwnd()) ShowBrowser(strAddress, nWidth, nHeight, strCaption);
}

void CDlgPrompt::ShowBrowser(const CString& strAddress, int nWidth, int nHeight, const CString& strCaption) {
  // One browser child serves all later pages; it is made on first use and lives until plain text
  // or the end of the window removes it.
  if (!m_pBrowser) {
    CRect rcClient;
    GetClientRect(&rcClient);
    m_pBrowser = new CKPHtmlManView;
    if (!m_pBrowser->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rcClient, this, IDC_NOTICE_BROWSER, nullptr)) {
      // The child deletes itself when its window goes; one never made is ours to free.
      delete m_pBrowser;
      m_pBrowser = nullptr;
      return;
    }
  }
  m_pBrowser->SetEmbeddedMode(0);
  m_pBrowser->Navigate(strAddress);
  // The caption is the given one, else the active page's title, else the default. OnTitleChange
  // can replace it later.
  CString caption = strCaption;
  if (caption.IsEmpty())
    if (CKPIEView* pPage = m_pBrowser->GetActivePage()) caption = pPage->GetTitle();
  if (caption.IsEmpty()) caption = kNoticePromptCaption;
  SetWindowText(caption);
  for (CWnd* pItem : {static_cast<CWnd*>(&m_TextBox), GetDlgItem(IDOK), static_cast<CWnd*>(&m_SaveButton)})
    if (pItem && pItem->GetSafeHwnd()) {
      // Disabled as well as hidden, so that the keyboard cannot reach controls behind the page.
      pItem->EnableWindow(FALSE);
      pItem->ShowWindow(SW_HIDE);
    }
  // Either size being -1 leaves the window as large as it was.
  if (nWidth != -1 && nHeight != -1)
    SetWindowPos(nullptr, 0, 0, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // Needed even without a new size: no WM_SIZE comes then, and a reused browser must still fill
  // the client area.
  Layout();
}

void CDlgPrompt::DestroyBrowser() {
  if (!m_pBrowser) return;
  CKPHtmlManView* pBrowser = m_pBrowser;
  // Cleared before the window is destroyed, so that messages arriving meanwhile find no browser in
  // Layout or OnEraseBkgnd. The child frees itself, so there is no delete.
  m_pBrowser = nullptr;
  if (::IsWindow(pBrowser->GetSafeHwnd())) pBrowser->DestroyWindow();
}

void CDlgPrompt::ShowPlainText(const CString& strText) {
  // A plain text after a page takes the window back from the browser: it would otherwise go
  // to the hidden text box and never be seen.
  DestroyBrowser();
  for (CWnd* pItem : {static_cast<CWnd*>(&m_TextBox), GetDlgItem(IDOK), static_cast<CWnd*>(&m_SaveButton)})
    if (pItem && pItem->GetSafeHwnd()) {
      pItem->EnableWindow(TRUE);
      pItem->ShowWindow(SW_SHOW);
    }
  CFont* pFont = NoticeTextFont();
  SetWindowText(kPlainCaption);
  if (m_TextBox.GetSafeHwnd()) {
    m_TextBox.SetWindowText("");
    m_TextBox.SetReadOnly(TRUE);
    // The font is set before the text goes in and before FitToText measures it.
    if (pFont) m_TextBox.SetFont(pFont);
    m_TextBox.SetBackgroundColor(FALSE, RGB(255, 255, 255));
    m_TextBox.SetWindowText(strText);
    m_TextBox.SetSel(0, 0);
    FitToText();
  }
  // FitToText returns at once for an empty text, so the controls are placed here in any case.
  Layout();
  if (CWnd* pClose = GetDlgItem(IDOK)) pClose->SetFocus();
}

namespace {
// The widest line of a text as the rich edit lays it out without wrapping: an RTF text's own
// lines, in its own fonts, not the lines of its source.
int WidestTextLine(CRichEditCtrl& box) {
  // A line width of 1 without a device turns wrapping off; the 0 below turns wrapping at the
  // window's edge on again, which the height measurement in FitToText relies on.
  box.SetTargetDevice(nullptr, 1);
  int nWidest = 0;
  for (int i = 0, n = box.GetLineCount(); i < n; ++i) {
    const int nStart = box.LineIndex(i);
    // LineLength takes a character index, not a line number, hence nStart.
    const int nEnd = nStart + box.LineLength(nStart);
    // Taking the difference cancels the margin and any scrolling: a line from x = 4 to x = 204 is
    // 200 wide.
    nWidest = std::max(nWidest, int(box.GetCharPos(nEnd).x - box.GetCharPos(nStart).x));
  }
  box.SetTargetDevice(nullptr, 0);
  return nWidest;
}
}  // namespace

void CDlgPrompt::FitToText() {
  if (m_TextBox.GetTextLength() == 0) return;
  // No larger than the main window, nor than the screen, leaving room around it.
  CRect rcBound;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcBound, 0);
  // The main window may be this dialog itself, whose present size must not limit the new one.
  if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != this && ::IsWindow(pMain->GetSafeHwnd())) {
    CRect rcMain;
    pMain->GetWindowRect(&rcMain);
    if (rcMain.Width() > 0 && rcMain.Height() > 0) rcBound &= rcMain;
  }
  // The lower bounds keep std::clamp valid, which needs its minimum not above its maximum. If the
  // main window lies outside the work area the intersection is empty, and 0 - 40 = -40 becomes
  // 200.
  const int nMostX = std::max(200, int(rcBound.Width() - 40)), nMostY = std::max(100, int(rcBound.Height() - 40));
  // As wide as the widest line (with room for a scroll bar, in case the text is taller than
  // the window can be), then as tall as the text laid out at that width.
  CRect rcWindow, rcBox, rcBoxClient;
  GetWindowRect(&rcWindow);
  m_TextBox.GetWindowRect(&rcBox);
  m_TextBox.GetClientRect(&rcBoxClient);
  // All the width that is not text. With a window of 420, a box client of 400 and a scroll bar of
  // 17 this is 20 + 2 + 17 = 39, so a widest line of 500 asks for 539.
  const int nAroundX = rcWindow.Width() - rcBoxClient.Width() + 2 + ::GetSystemMetrics(SM_CXVSCROLL);
  const int cx = std::clamp(WidestTextLine(m_TextBox) + nAroundX, 200, nMostX);
  // The width is fixed first, at the old height, because wrapping and so the text height depend on
  // it.
  SetWindowPos(nullptr, 0, 0, cx, rcWindow.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Twice: the box's scroll bar, shown while the window was too short, narrows the first layout.
  for (int nPass = 0; nPass < 2; ++nPass) {
    Layout();
    // Marks "no answer yet". RequestResize makes the box notify its parent before it returns, so
    // OnRequestResize has filled the height by the next line; if it has not, the present height
    // stays.
    m_nTextHeight = -1;
    m_TextBox.RequestResize();
    if (m_nTextHeight < 0) break;
    GetWindowRect(&rcWindow);
    m_TextBox.GetWindowRect(&rcBox);
    // Adds what surrounds the box: with a window of 300, a box of 230 and a text of 150, this is
    // 150 + 70 = 220.
    const int cy = std::clamp(m_nTextHeight + int(rcWindow.Height() - rcBox.Height()), 100, nMostY);
    SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CenterWindow();
}

// The box also sends this when its text changes, so the handler only records the height and leaves
// the sizing to FitToText.
void CDlgPrompt::OnRequestResize(NMHDR* pNMHDR, LRESULT* pResult) {
  const RECT& rc = reinterpret_cast<const REQRESIZE*>(pNMHDR)->rc;
  m_nTextHeight = int(rc.bottom - rc.top);
  *pResult = 0;
}

void CDlgPrompt::Layout() {
  if (!GetSafeHwnd()) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  if (m_pBrowser && ::IsWindow(m_pBrowser->GetSafeHwnd())) {
    m_pBrowser->MoveWindow(rcClient);
    return;
  }
  CWnd* pClose = GetDlgItem(IDOK);
  // WM_SIZE can arrive while the dialog is still being created, before the controls are attached.
  if (!pClose || !m_TextBox.GetSafeHwnd() || !m_SaveButton.GetSafeHwnd()) return;
  CRect rcClose, rcSave;
  pClose->GetWindowRect(&rcClose);
  m_SaveButton.GetWindowRect(&rcSave);
  const int nButtonHeight = rcClose.Height();
  // Leaves the button height and 5 pixels above and below it. In a client area of 400 x 300 with
  // buttons of 75 x 25 the text gets 400 x 265, the buttons start at 270, close at x = 320 and
  // save at x = 235.
  CRect rcText(0, 0, rcClient.right, std::max(0, int(rcClient.bottom - nButtonHeight - 10)));
  m_TextBox.MoveWindow(rcText);
  const int nTop = rcText.bottom + 5;
  const int nCloseLeft = rcText.right - rcSave.Width() - 5;
  pClose->MoveWindow(nCloseLeft, nTop, rcClose.Width(), nButtonHeight);
  m_SaveButton.MoveWindow(nCloseLeft - 10 - rcSave.Width(), nTop, rcSave.Width(), rcSave.Height());
}

void CDlgPrompt::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  Layout();
}

BOOL CDlgPrompt::OnEraseBkgnd(CDC* pDC) {
  // The browser covers the whole client area; erasing beneath it would only flicker.
  if (m_pBrowser) return TRUE;
  return CQevBaseDialog::OnEraseBkgnd(pDC);
}

LRESULT CDlgPrompt::OnTitleChange(WPARAM, LPARAM lParam) {
  const CString strTitle = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
  // The browser names the notice file or the fallback page as its title: not worth a caption.
  CString strResource;
  strResource.Format("res://%s.exe/%d", LPCSTR(CQevBaseDialog::GetModuleShortName()), 131);
  // Dropping these titles keeps the caption that ShowBrowser chose. Case is ignored, and the
  // notice file is recognised by full path or by bare name.
  if (strTitle.CompareNoCase(GetNoticeFilePath()) == 0 || strTitle.CompareNoCase(kNoticeFile) == 0 ||
      strTitle.CompareNoCase(strResource) == 0)
    return 0;
  SetWindowText(strTitle);
  return 0;
}

void CDlgPrompt::OnSave() {
  CQevFileDialogBase dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSaveFilter, this);
  dialog.m_ofn.lpstrTitle = kSaveTitle;
  if (dialog.DoModal() != IDOK) return;
  CString strText;
  // Gives the text without its formatting, so an RTF notice is saved as plain text.
  m_TextBox.GetWindowText(strText);
  CStdioFile file;
  if (!file.Open(dialog.GetPathName(), CFile::modeCreate | CFile::modeWrite | CFile::typeText)) {
    WriteQuelboError("DlgPrompt", __LINE__, "cannot write " + dialog.GetPathName());
    return;
  }
  file.WriteString(strText);
  file.Close();
}

// Sends the close box down the same path as Esc.
void CDlgPrompt::OnClose() { OnCancel(); }

void CDlgPrompt::OnOK() {
  // DestroyWindow ends in PostNcDestroy, which deletes this object, so no member may be touched
  // after it.
  if (m_ppOwner) {
    DestroyWindow();
    return;
  }
  // Only a running DoModal loop can be ended by the base class. A modeless window without an owner
  // pointer is just hidden and can be shown again.
  if (m_nFlags & WF_MODALLOOP)
    CDialog::OnOK();
  else
    CWnd::ShowWindow(SW_HIDE);
}

void CDlgPrompt::OnCancel() {
  if (m_ppOwner) {
    DestroyWindow();
    return;
  }
  if (m_nFlags & WF_MODALLOOP)
    CDialog::OnCancel();
  else
    CWnd::ShowWindow(SW_HIDE);
}

void CDlgPrompt::ClearOwnerPointer() {
  // The owner may already hold a newer window; its pointer is cleared only while it still names
  // this one.
  if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
}

void CDlgPrompt::PostNcDestroy() {
  m_pBrowser = nullptr;  // a child: gone with the window
  if (!m_ppOwner) {
    CDialog::PostNcDestroy();
    return;
  }
  // Done here and not in the destructor, so that an override in a derived class still runs.
  // Without an owner pointer the object is left to whoever made it.
  ClearOwnerPointer();
  delete this;
}

// ---------------------------------------------------------------------------------------------
// The latest notice

CDlgHtmlNews* CDlgHtmlNews::s_pWindow = nullptr;

BEGIN_MESSAGE_MAP(CDlgHtmlNews, CQevBaseDialog)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDlgHtmlNews::CDlgHtmlNews(CWnd* pParent)
    : CQevBaseDialog(IDD_LATEST_NOTICE, pParent), m_strTitle(kLatestTitle),
      m_strAddress(CDlgPrompt::GetNoticeFilePath()) {
  // Set before Create, so that the pointer is already valid while OnInitDialog runs.
  s_pWindow = this;
  if (!Create(IDD_LATEST_NOTICE, pParent) && s_pWindow == this) s_pWindow = nullptr;
}

CDlgHtmlNews::~CDlgHtmlNews() {
  if (s_pWindow == this) s_pWindow = nullptr;
}

BOOL CDlgHtmlNews::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  SetWindowText(m_strTitle);
  if (m_strAddress.IsEmpty()) {
    // Posted, not destroyed on the spot: the window is still being created, and the message is
    // handled once that is over.
    PostMessage(WM_CLOSE);
    return FALSE;
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  m_pBrowser = new CKPHtmlManView;
  if (!m_pBrowser->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rcClient, this, IDC_LATEST_BROWSER, nullptr)) {
    // The window stays open without a browser, so GetBrowser can return null and callers must test
    // it.
    delete m_pBrowser;
    m_pBrowser = nullptr;
  } else {
    m_pBrowser->SetEmbeddedMode(0);
    m_pBrowser->Navigate(m_strAddress);
  }
  SetFocus();
  return TRUE;
}

// The base OnOK would only end a dialog loop and hide this modeless window, leaving the object
// alive.
void CDlgHtmlNews::OnOK() { OnCancel(); }

void CDlgHtmlNews::OnCancel() {
  // The browser goes before the window that holds it.
  if (m_pBrowser && ::IsWindow(m_pBrowser->GetSafeHwnd())) m_pBrowser->DestroyWindow();
  m_pBrowser = nullptr;
  DestroyWindow();
}

void CDlgHtmlNews::PostNcDestroy() {
  CDialog::PostNcDestroy();
  // Requires an object made with new, and nothing may use it afterwards.
  delete this;
}

CDlgHtmlNews* ShowLatestNoticeWindow(CWnd* pParent, const char* pText, int nLength) {
  // The length decides how much is written, not a terminating null. With no text the file stays as
  // it is and the last stored notice is shown; a file that cannot be opened is logged and the
  // window still appears.
  if (pText && nLength > 0) {
    CFile file;
    if (file.Open(CDlgPrompt::GetNoticeFilePath(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) {
      try {
        file.Write(pText, UINT(nLength));
      } catch (CException* e) {
        e->Delete();
      }
      file.Close();
    } else {
      WriteQuelboError("DlgPrompt", __LINE__, "cannot write " + CDlgPrompt::GetNoticeFilePath());
    }
  }
  if (CDlgHtmlNews* pShown = CDlgHtmlNews::s_pWindow) {
    if (CKPHtmlManView* pBrowser = pShown->GetBrowser()) {
      // The address is the same for each notice, so an open page must be refreshed to read the new
      // file; without a page the browser navigates there.
      if (CKPIEView* pPage = pBrowser->GetActivePage()) pPage->Refresh();
      else pBrowser->Navigate(pShown->GetAddress());
    }
    pShown->ShowWindow(SW_SHOW);
    return pShown;
  }
  (void)pParent;  // the latest notice stands on its own, like the program's other notices
  auto* pWindow = new CDlgHtmlNews(nullptr);
  // Creation happened in the constructor, so a missing window handle is the sign of failure.
  if (!pWindow->GetSafeHwnd()) {
    delete pWindow;
    return nullptr;
  }
  pWindow->CenterWindow();
  pWindow->AnimateShowWindow(SW_SHOW);
  return pWindow;
}

void CloseNoticeWindows() {
  // The window deletes itself when destroyed, which clears the pointer.
  if (CDlgHtmlNews* pWindow = CDlgHtmlNews::s_pWindow) pWindow->SendMessage(WM_COMMAND, IDCANCEL);
}
