/*
 * Hosts a web view in a pane and turns links clicked in its page into actions of the program. The
 * constructor creates the window, OnInitDialog creates the view at zero size, and the pane paints
 * a loading picture until the registered click message reports the page as loaded. The same
 * message otherwise carries a link text, which OnClickUrl hands to RunLinkText; its fields, split
 * at ampersands, select a page, an address for the active frame, the desktop's browser, a toolbar
 * command or an info column. m_nLoaded decides whether the pane or the view fills the client area.
 * The pane deletes itself once its window is gone.
 */
#include "info/service/HtmlInfoDlg.h"

#include <cstdlib>

#include "core/base/Folders.h"
#include "core/base/RegisteredMessages.h"
#include "core/base/Paths.h"
#include "core/files/DibFile.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "core/info/LinkKind.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/ShellCommands.h"
#include "core/connections/CommDataManager.h"
#include "info/service/InfoPromptList.h"
#include "info/service/InfoTreeServices.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "info/web/KPHtmlView.h"
#include "info/web/res/InfoWebIds.h"
#include "platform/sys/shell/Shell.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {
const char kHtmlInfoSource[] = "HtmlInfoDlg";
// Serves both as the section written to InfoTree.ini and as an argument of the column download, so
// the two stay in step.
const char kSystemInfo[] = "_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_";    // _系统信息_
// This and the next text are compared with the second field of a link as whole strings, so they
// must equal what the pages send.
const char kLeftInfoTree[] = "\xD7\xF3\xB1\xDF\xD7\xCA\xD1\xB6\xCA\xF7";  // 左边资讯树
const char kToolbar[] = "\xB9\xA4\xBE\xDF\xCC\xF5";                  // 工具条
const char kLoading[] = "\xCA\xFD\xBE\xDD\xD7\xB0\xD4\xD8\xD6\xD0...";  // 数据装载中...
const char kLoadingPicture[] = "\xBF\xEC\xBD\xDD\xB2\xCB\xB5\xA5\xCF\xC2\xB0\xEB\xB2\xBF\xB1\xB3\xBE\xB0.bmp";  // 快捷菜单下半部背景.bmp
constexpr int kHtmlPageTemplate = 30121;
constexpr WPARAM kShowAddress = 4105;

// A character that is no hex digit counts as 0; there is no error result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Gives at least one field: "a&&b" yields "a", "" and "b", and an empty text yields one empty
// field.
std::vector<CString> SplitAtAmpersand(const CString& strText) {
  std::vector<CString> fields;
  int nStart = 0;
  for (int n; (n = strText.Find('&', nStart)) >= 0; nStart = n + 1) fields.push_back(strText.Mid(nStart, n - nStart));
  fields.push_back(strText.Mid(nStart));
  return fields;
}

// A web address expanded; a file named by its full path (or a file: address) as it stands;
// any other text is a file of face folder 1.
CString PaneAddress(LPCSTR pszAddress) {
  CString strAddress = pszAddress ? pszAddress : "";
  if (IsWebAddress(strAddress)) return ExpandAddress(strAddress);
  strAddress.Trim();
  // Keeps an empty address empty; otherwise the bare face folder would be returned as an address.
  if (strAddress.IsEmpty()) return strAddress;
  const BOOL bFullPath = strAddress.Left(5).CompareNoCase("file:") == 0 || strAddress.Left(1) == "/" ||
                         strAddress.Left(1) == "\\" || (strAddress.GetLength() > 2 && strAddress[1] == ':');
  // "C:\x.htm" stays as it is because its second character is a colon; "x.htm" becomes a path
  // below Face\1\.
  return bFullPath ? strAddress : GetFaceFolder(1) + strAddress;
}

// Turns the "||" of a link field back into a double slash: "a||b" becomes "a//b".
CString SlashesRestored(CString strText) {
  strText.Replace("||", "//");
  return strText;
}

// The page view of the active page frame, activated: the links act on the page shown.
CPageFrame* ActivateCurrentPage() {
  CPageFrame* pFrame = GetActivePageFrame();
  if (pFrame && pFrame->GetSafeHwnd()) {
    if (CView* pView = pFrame->GetActiveView()) pFrame->SetActiveView(pView);
  }
  return pFrame;
}
}  // namespace

// Replaces every occurrence of the two placeholders, which must be written in lower case; null is
// taken as an empty text.
CString ExpandAddress(LPCSTR pszText) {
  CString strText = pszText ? pszText : "";
  strText.Replace("%username%", GetLoginUserName(nullptr));
  strText.Replace("%password%", GetLoginPassword(nullptr));
  return strText;
}

// Trims its own copy, so leading blanks do not matter and the caller's text stays unchanged. The
// comparison is case-sensitive.
BOOL IsWebAddress(LPCSTR pszText) {
  CString strText = pszText ? pszText : "";
  strText.Trim();
  return strText.Left(7) == "http://" || strText.Left(4) == "www.";
}

// The result ends in a backslash, so callers append a name directly: a program folder "C:\App" and
// n = 1 give "C:\App\Face\1\".
CString GetFaceFolder(int n) {
  CString strFolder = GetAppDirectory();
  if (!strFolder.IsEmpty() && strFolder.Right(1) != "\\") strFolder += "\\";
  CString strFace;
  strFace.Format("%sFace\\%i\\", (LPCSTR)strFolder, n);
  return strFace;
}

CString GetFaceImagePath(LPCSTR pszName, int n) {
  CString strPath;
  strPath.Format("%simages\\%s", (LPCSTR)GetFaceFolder(n), pszName ? pszName : "");
  return strPath;
}

// Returns FALSE without drawing when there is no device context or the file cannot be loaded, so
// the caller can paint something else; OnPaint relies on this.
BOOL DrawFaceImage(CDC* pDC, const CRect& rect, LPCSTR pszName, int n) {
  CBitmap bitmap;
  if (!pDC || !LoadBitmapFile(&bitmap, GetFaceImagePath(pszName, n), nullptr)) return FALSE;
  BITMAP info{};
  bitmap.GetBitmap(&info);
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap* pOld = memory.SelectObject(&bitmap);
  // Stretches the whole picture over the rectangle without keeping its proportions.
  pDC->StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, info.bmWidth, info.bmHeight,
                  SRCCOPY);
  // The bitmap has to leave the memory context before it is destroyed, as GDI does not delete a
  // selected bitmap.
  memory.SelectObject(pOld);
  return TRUE;
}

// Reads two digits per byte; a single digit left at the end becomes a byte of its own. "414" gives
// 0x41, which is 'A', and then a byte of value 4.
CString DecodeLinkHexField(LPCSTR pszHex) {
  const CString strHex = pszHex ? pszHex : "";
  std::string bytes;
  for (int i = 0; i < strHex.GetLength(); i += 2) {
    if (i + 1 < strHex.GetLength()) bytes += char(HexDigit(strHex[i]) * 16 + HexDigit(strHex[i + 1]));
    else bytes += char(HexDigit(strHex[i]));
  }
  // Built from a C string, so a decoded zero byte ends the text.
  return CString(bytes.c_str());
}

std::vector<CString> SplitInfoLinkText(LPCSTR pszText) {
  std::vector<CString> fields = SplitAtAmpersand(pszText ? pszText : "");
  // With exactly two fields the second is hex and may hide further ampersands: "a&622663" decodes
  // to "a&b&c" and yields three fields. Any other number of fields is left as it is.
  if (fields.size() == 2) fields = SplitAtAmpersand(fields[0] + "&" + DecodeLinkHexField(fields[1]));
  return fields;
}

// TRUE means that the address was handed to the shell, not that a browser opened: the result of
// ShellExecute is not looked at.
BOOL OpenLinkInShell(LPCSTR pszAddress) {
  const CString strAddress = pszAddress ? pszAddress : "";
  // A page may name anything here; only web addresses go to the desktop, never a command.
  CString strLower = strAddress;
  // Only the copy used for the test is lowered; the shell gets the address as written, since paths
  // may be case-sensitive.
  strLower.MakeLower();
  if (strLower.Left(7) != "http://" && strLower.Left(8) != "https://") {
    // The text may carry an expanded address: the user's password never reaches the run log.
    CString strShown = strAddress;
    if (const CString strPassword = GetLoginPassword(nullptr); !strPassword.IsEmpty()) strShown.Replace(strPassword, "***");
    WriteQuelboError(kHtmlInfoSource, __LINE__, "a link asked to open what is no web address: " + strShown);
    return FALSE;
  }
  ::ShellExecute(nullptr, nullptr, strAddress, nullptr, nullptr, SW_SHOWNORMAL);
  return TRUE;
}

// ---- The dialog ----

IMPLEMENT_DYNAMIC(CHtmlInfoDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CHtmlInfoDlg, CQevBaseDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnClickUrl)
END_MESSAGE_MAP()

CHtmlInfoDlg::CHtmlInfoDlg(CWnd* pParent, CHtmlInfoDlg** ppOwnerSlot, LPCSTR pszAddress)
    : CQevBaseDialog(IDD_HTML_INFO, pParent), m_ppOwnerSlot(ppOwnerSlot) {
  // Must be set before Create, which runs OnInitDialog while the constructor is still at work, and
  // that reads the address.
  m_strAddress = PaneAddress(pszAddress);
  if (Create(IDD_HTML_INFO, pParent)) ShowWindow(SW_SHOW);
  else WriteQuelboError(kHtmlInfoSource, __LINE__, "cannot create the HTML pane");
}

BOOL CHtmlInfoDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_pView = new CKPHtmlView;
  m_pView->m_bPassFunctionKeys = 1;
  m_pView->m_strOwnUrl = m_strAddress;
  if (!m_pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_HTML_VIEW, nullptr)) {
    WriteQuelboError(kHtmlInfoSource, __LINE__, "cannot create the web view");
    m_pView = nullptr;
    return TRUE;
  }
  m_pView->m_pOwner = this;
  // Called by hand, because no frame window created this view and would do it.
  m_pView->OnInitialUpdate();
  // The view stays at zero size so that the loading picture can be seen; OnClickUrl gives it the
  // client area once the page is loaded.
  m_pView->MoveWindow(0, 0, 0, 0);
  return TRUE;
}

// Stores the address even when there is no view to show it. m_nLoaded is left alone, so after the
// first page the loading picture does not come back.
void CHtmlInfoDlg::SetAddress(LPCSTR pszAddress) {
  const CString strAddress = pszAddress ? pszAddress : "";
  m_strAddress = PaneAddress(strAddress);
  if (!m_pView || !m_pView->GetSafeHwnd() || m_strAddress.IsEmpty()) return;
  // The page's own address: its loading is no link of the page.
  m_pView->m_strOwnUrl = m_strAddress;
  m_pView->Refresh2(REFRESH_IFEXPIRED);
  m_pView->Navigate2(m_strAddress);
}

void CHtmlInfoDlg::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  // Before the page is loaded the view must keep its zero size, or it would cover the loading
  // picture.
  if (m_nLoaded && m_pView && m_pView->GetSafeHwnd()) m_pView->MoveWindow(0, 0, cx, cy);
}

// Nothing is erased, which avoids flicker: OnPaint fills the client area while loading, and the
// view covers it afterwards.
BOOL CHtmlInfoDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CHtmlInfoDlg::OnPaint() {
  // Created before the early return on purpose: it validates the window, and without that WM_PAINT
  // would come again and again.
  CPaintDC dc(this);
  if (m_nLoaded) return;
  CRect client;
  GetClientRect(&client);
  if (!DrawFaceImage(&dc, client, kLoadingPicture, 1)) dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 0, 0));
  dc.DrawText(kLoading, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

BOOL CHtmlInfoDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    // The page shown takes the keys too, so the pane does not swallow the user's typing.
    if (CPageFrame* pFrame = ActivateCurrentPage()) {
      // The key goes to the page's view in addition to the base class's handling below, not
      // instead of it.
      if (CView* pView = pFrame->GetActiveView(); pView && pView->GetSafeHwnd())
        pView->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
    }
  }
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

void CHtmlInfoDlg::OnDestroy() {
  CQevBaseDialog::OnDestroy();
  // The view is destroyed through its window and not with delete, as an MFC view frees itself when
  // its window is gone. The pointer is then cleared for the later checks.
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
  m_pView = nullptr;
}

void CHtmlInfoDlg::PostNcDestroy() {
  // Clears the owner's slot only if it still names this pane, so a newer one stored there is kept.
  // The pane must have been made with new, and nothing may touch it after the delete.
  if (m_ppOwnerSlot && *m_ppOwnerSlot == this) *m_ppOwnerSlot = nullptr;
  delete this;
}

LRESULT CHtmlInfoDlg::OnClickUrl(WPARAM wParam, LPARAM lParam) {
  // Both parameters equal to the message number mean "page loaded". This has to be tested first,
  // because lParam is otherwise read as a pointer to the link text.
  if (wParam == g_nMsgHtmlClickUrl && lParam == LPARAM(g_nMsgHtmlClickUrl)) {
    m_nLoaded = 1;
    if (m_pView && m_pView->GetSafeHwnd()) {
      CRect client;
      GetClientRect(&client);
      m_pView->MoveWindow(client);
    }
    Invalidate();
    return 0;
  }
  if (!DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd())) return 0;
  ActivateCurrentPage();
  return lParam ? RunLinkText(reinterpret_cast<LPCSTR>(lParam)) : 0;
}

// Returns 0 only for fewer than three fields, and 1 for all other links even if nothing could be
// done. The third field is tested before the second, so "page", a known link kind or "URL" wins
// over the toolbar and tree names.
int CHtmlInfoDlg::RunLinkText(LPCSTR pszText) {
  const std::vector<CString> fields = SplitInfoLinkText(pszText);
  if (fields.size() < 3) return 0;
  if (fields[2].CompareNoCase("page") == 0) {
    if (fields.size() < 4) return 1;
    IShellCommands* pShell = GetShellCommands();
    CPageFrame* pFrame = pShell ? pShell->OpenPageByTemplate(kHtmlPageTemplate, TRUE) : nullptr;
    auto* pView = pFrame ? DYNAMIC_DOWNCAST(CKPHtmlView, pFrame->GetActiveView()) : nullptr;
    if (pView) pView->Navigate2(GetPathOfType(PATH_SELF_MENU) + fields[3]);
    return 1;
  }
  if (GetLinkKind(fields[2]) >= 1) {
    CPageFrame* pFrame = GetActivePageFrame();
    if (pFrame && pFrame->GetSafeHwnd() && fields.size() >= 4) {
      DragData drag;
      drag.command = int(kShowAddress);
      drag.SetText(SlashesRestored(fields[3]));
      // Sent and not posted: drag lives on this stack frame, and its address is valid only until
      // the call returns.
      pFrame->SendMessage(g_nMsgCompileDragData, kShowAddress, reinterpret_cast<LPARAM>(&drag));
    }
    return 1;
  }
  if (fields[2].CompareNoCase("URL") == 0) {
    // Without a fourth field the address is empty, which OpenLinkInShell refuses and logs.
    OpenLinkInShell(fields.size() >= 4 ? SlashesRestored(fields[3]) : CString());
    return 1;
  }
  if (fields[1] == kLeftInfoTree) return 1;
  if (fields[1] == kToolbar) {
    RunToolbarCommand(atoi(fields[2]));
    return 1;
  }
  OpenInfoColumn(fields);
  return 1;
}

// Negative numbers listed here act on the main window itself; other numbers are sent on as command
// IDs. A third link field "-101" thus switches between maximised and restored.
void CHtmlInfoDlg::RunToolbarCommand(int nCommand) {
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain || !pMain->GetSafeHwnd()) return;
  switch (nCommand) {
    case -1: return;
    case -100: pMain->SendMessage(WM_CLOSE); return;
    case -101: pMain->ShowWindow(pMain->IsZoomed() ? SW_RESTORE : SW_MAXIMIZE); return;
    case -102: pMain->ShowWindow(SW_MINIMIZE); return;
    case -103: {
      IShellCommands* pShell = GetShellCommands();
      CMenu* pMenu = pShell ? pShell->GetMainMenu() : nullptr;
      if (!pMenu) return;
      CPoint point;
      ::GetCursorPos(&point);
      TrackToolkitPopupMenu(pMain, pMenu->GetSafeHmenu(), point.x, point.y, TPM_LEFTALIGN);
      return;
    }
    default:
      pMain->SendMessage(WM_COMMAND, WPARAM(nCommand), 0);
      // Follows the command, since the command may have changed which page is current.
      ActivateCurrentPage();
      return;
  }
}

// The third field names the column and the fourth gives its number, 0 when missing. The browser is
// opened first because the download dialog takes its pointer.
void CHtmlInfoDlg::OpenInfoColumn(const std::vector<CString>& fields) {
  CDlgKPInfoDataBrowse* pBrowse =
      ShowInfoItemInBrowser(nullptr, "", nullptr, nullptr, nullptr, "", "", "", "", 0, INFOSHOW_CLEAR);
  const int n = fields.size() >= 4 ? atoi(fields[3]) : 0;
  CString strPath;
  // "%%s" leaves a literal %s in the entry: for n = 5 it reads 5\5;5\%s.
  strPath.Format("%d\\%d;%d\\%%s", n, n, n);
  // Written before the download dialog opens with the same name and section.
  WriteIniString(kSystemInfo, fields[2], strPath, GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  ShowColumnDownloadDialog(fields[2], kSystemInfo, pBrowse);
}
