/*
 * Runs a modeless dialog that shows web pages below a tab strip and exchanges records with the
 * info service. Selecting a tab leads through OpenCurrentTab and HtmlTabItem::OpenTab to a
 * resource load or to Navigate. Commands from a page become binary records sent to the active page
 * frame; the answer comes back later as a notice to OnDownloadOther, which saves its files and may
 * navigate to the first one. The view deletes itself with its window, so m_pView must be cleared
 * whenever that window goes.
 */
#include "info/web/KPHtmlDlg.h"

#include <algorithm>
#include <cstring>

#include "core/base/Paths.h"
#include "formula/batch/TempFileName.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "info/service/InfoServicePage.h"
#include "info/web/UrlCommands.h"
#include "info/web/res/InfoWebIds.h"

namespace {
const char kHtmlDlgSource[] = "KPHtmlDlg";
// The dialog shows its message boxes after the handler that found them has returned.
constexpr UINT kShowMessage = WM_USER + 301;

// The form's checks, in its order: a field that must not be empty and what the user is told.
struct RequiredField {
  const char* pszName;
  const char* pszMessage;
};
// The order matters, as the first failing row decides the message. The row without a name compares
// the two passwords and stands after both emptiness checks, so two empty passwords are told as
// missing, not as different.
const RequiredField kRequiredFields[] = {
    {"user", "\xC7\xEB\xCA\xE4\xC8\xEB\xD3\xC3\xBB\xA7\xC3\xFB\xB3\xC6\xA3\xA1"},              // 请输入用户名称！
    {"password", "\xC7\xEB\xCA\xE4\xC8\xEB\xC3\xDC\xC2\xEB\xA3\xA1"},                           // 请输入密码！
    {"checkpassword", "\xC7\xEB\xCA\xE4\xC8\xEB\xC8\xB7\xC8\xCF\xC3\xDC\xC2\xEB\xA3\xA1"},       // 请输入确认密码！
    {nullptr, "\xC3\xDC\xC2\xEB\xB2\xBB\xD2\xBB\xD6\xC2\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB"
              "\xC3\xDC\xC2\xEB\xA3\xA1"},                                                   // 密码不一致，请重新输入密码！
    {"limit", "\xC7\xEB\xCA\xE4\xC8\xEB\xCD\xAC\xCA\xB1\xD7\xEE\xB4\xF3\xB5\xC7\xC2\xBC\xCA\xFD\xA3\xA1"},  // 请输入同时最大登录数！
    {"overtime", "\xC7\xEB\xCA\xE4\xC8\xEB\xD7\xEE\xB4\xF3\xB3\xAC\xCA\xB1\xA3\xA8\xB7\xD6\xA3\xA9\xA3\xA1"},  // 请输入最大超时（分）！
};

// A key that is missing and a key without a value both give an empty string, so the form checks
// treat them alike.
CString ParamValue(const CUrlParamList& list, LPCSTR pszKey) {
  const CUrlParamList::Item* pItem = list.Find(pszKey);
  return pItem && pItem->bHasValue ? pItem->strValue : CString();
}

// SendMessage returns after the frame has handled the record, so callers may pass a local buffer.
// Without an active page frame nothing is sent.
BOOL SendToActivePage(const void* pRecord, int nLength) {
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame || !pFrame->GetSafeHwnd()) return FALSE;
  pFrame->SendMessage(g_nMsgZiXunDataRequest, WPARAM(nLength), reinterpret_cast<LPARAM>(pRecord));
  return TRUE;
}

BOOL IsUsableFileName(const CString& strName) {
  return !strName.IsEmpty() && strName.FindOneOf("\\/:*\"<>|") < 0 && strName != "." && strName != "..";
}
}  // namespace

// Returns a reference to the one stored function, so assigning to the result changes how later
// messages are shown.
HtmlDlgMessageFn& HtmlDlgMessageBox() {
  static HtmlDlgMessageFn fn = [](CWnd* pOwner, LPCSTR pszText) {
    ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, pszText, "Quelbo", MB_OK | MB_ICONINFORMATION);
  };
  return fn;
}

// ---- Records and answers ----

IndexDownloadRequest BuildIndexDownloadRequest(LPCSTR pszAddress) {
  // The braces zero the record, which leaves the reserved bytes and the rest of a short address as
  // zeros.
  IndexDownloadRequest record{};
  record.wType = 8;
  record.bySequence = ++UrlRequestSequence();
  // The address fills the field without a terminator when it is 260 characters or longer.
  if (pszAddress) std::memcpy(record.szAddress, pszAddress, strnlen(pszAddress, sizeof record.szAddress));
  return record;
}

CString BuildIndexDownloadAddress(LPCSTR pszValue, BOOL bWithSite) {
  // The record is built first because that advances the counter; the address below must carry the
  // same sequence value as the encoded record.
  const IndexDownloadRequest record = BuildIndexDownloadRequest(pszValue);
  CString strUrl = bWithSite ? BuildInfoSiteUrl("info/Info.dll?", "") : CString();
  strUrl += "QevDownIndexCommand";
  strUrl += char(record.bySequence);
  strUrl += "&";
  strUrl += EncodeMarkedText(reinterpret_cast<const BYTE*>(&record), int(sizeof record));
  return strUrl;
}

// The entries point into the answer and copy no data, so the answer must outlive them.
BOOL ReadAnswerFileEntries(const BYTE* pAnswer, int nLength, std::vector<AnswerFileEntry>& entries) {
  entries.clear();
  if (!pAnswer || nLength < 20) return FALSE;
  INT32 nCount;
  std::memcpy(&nCount, pAnswer + 16, 4);
  if (nCount < 0) return FALSE;
  // The position is 64 bits wide so that adding a large data length cannot overflow before it is
  // compared with the answer's length.
  INT64 nAt = 20;
  for (INT32 i = 0; i < nCount; ++i) {
    if (nAt + 264 > nLength) return FALSE;
    INT32 nData;
    std::memcpy(&nData, pAnswer + nAt + 260, 4);
    // The byte after the data is not required to be there. One entry with 10 data bytes starts at
    // 20 and needs 20 + 264 + 10 = 294 bytes, while the next entry would start at 295.
    if (nData < 0 || nAt + 264 + nData > nLength) return FALSE;
    const char* pszName = reinterpret_cast<const char*>(pAnswer + nAt);
    AnswerFileEntry entry;
    // The name may fill its 260 bytes without a terminator, so its length is bounded here.
    entry.strName = CString(pszName, int(strnlen(pszName, 260)));
    entry.pData = pAnswer + nAt + 264;
    entry.nLength = nData;
    entries.push_back(entry);
    nAt += 265 + INT64(nData);
  }
  return TRUE;
}

CString SaveAnswerFile(LPCSTR pszFolder, const AnswerFileEntry& entry) {
  CString strFolder = pszFolder ? pszFolder : "";
  if (!strFolder.IsEmpty() && strFolder.Right(1) != "\\") strFolder += "\\";
  // A name from the server must not reach outside the folder: no folder parts, no "..".
  const CString strName = IsUsableFileName(entry.strName) ? entry.strName : CString();
  CString strBase, strExtension;
  SplitTempName(strName, strBase, strExtension);
  CString strPath = strFolder + (strName.IsEmpty() ? strBase + "." + strExtension : strName);
  // An existing file is never overwritten: a number is put between base and extension until the
  // path is free. With base "page" and extension "htm" the tries after the first are page1.htm,
  // page2.htm and so on.
  for (int i = 1; GetFileAttributes(strPath) != INVALID_FILE_ATTRIBUTES; ++i)
    strPath.Format("%s%s%i.%s", (LPCSTR)strFolder, (LPCSTR)strBase, i, (LPCSTR)strExtension);
  CFile file;
  if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite)) {
    WriteQuelboError(kHtmlDlgSource, __LINE__, "cannot write " + strPath);
    return CString();
  }
  if (entry.nLength > 0) file.Write(entry.pData, UINT(entry.nLength));
  file.Close();
  return strPath;
}

// ---- Tabs ----

int HtmlTabItem::OpenTab(CKPHtmlDlg* pDialog, LPCSTR pszAddress) const {
  if (!pDialog) return 0;
  const CString strAddress = pszAddress ? pszAddress : "";
  if ((wFlags & HTMLTAB_NOT_URL) && (wFlags & HTMLTAB_RESOURCE)) {
    if (CKPHtmlView* pView = pDialog->GetView()) pView->LoadFromResource(UINT(atoi(strValue)));
  } else if (wFlags & HTMLTAB_NOT_URL) {
    pDialog->Navigate(strAddress);
  } else if (wFlags & HTMLTAB_INDEX) {
    pDialog->Navigate(BuildIndexDownloadAddress(strValue, GetActivePageFrame() != nullptr));
  } else {
    pDialog->Navigate(strAddress.IsEmpty() ? strValue : strAddress);
  }
  return 0;
}

void CKPHtmlDlg::CTabStrip::OnSelChange(NMHDR* pNMHDR, LRESULT* pResult) {
  // The base class handles the change first; the dialog then opens whichever tab is current.
  CQevDrawTabCtrl::OnSelChange(pNMHDR, pResult);
  if (auto* pDialog = dynamic_cast<CKPHtmlDlg*>(GetParent())) pDialog->OpenCurrentTab();
}

// ---- The dialog ----

IMPLEMENT_DYNAMIC(CKPHtmlDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CKPHtmlDlg, CQevBaseDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgDownloadDataOther, OnDownloadOther)
END_MESSAGE_MAP()

CKPHtmlDlg*& CKPHtmlDlg::Instance() {
  static CKPHtmlDlg* pDialog = nullptr;
  return pDialog;
}

CKPHtmlDlg::CKPHtmlDlg(CWnd* pParent) : CQevBaseDialog(IDD_KP_HTML, pParent) {}

CKPHtmlDlg::~CKPHtmlDlg() {
  // The tabs of the strip hold these same pointers in their lParam, so the items must live as long
  // as tabs can be opened.
  for (HtmlTabItem* pItem : m_TabItems) delete pItem;
}

void CKPHtmlDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_HTML_VIEW, m_Tabs);
}

BOOL CKPHtmlDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  auto* pItem = new HtmlTabItem;
  pItem->wFlags = HTMLTAB_NOT_URL | HTMLTAB_RESOURCE;
  pItem->strText = "\xCC\xED\xBC\xD3\xD5\xCB\xBB\xA7";  // 添加账户
  pItem->strValue.Format("%i", IDR_HTML_ADD_ACCOUNT);
  m_TabItems.push_back(pItem);
  TCITEM tab{};
  tab.mask = TCIF_TEXT | TCIF_PARAM;
  tab.pszText = const_cast<LPSTR>(LPCSTR(pItem->strText));
  tab.lParam = reinterpret_cast<LPARAM>(pItem);
  m_Tabs.InsertItem(0, &tab);
  m_Tabs.SetCurSel(0);

  // The view gets the control id that the tab strip was already bound to by DoDataExchange, so it
  // has to be created after the base OnInitDialog.
  m_pView = new CKPHtmlView;
  if (!m_pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_HTML_VIEW, nullptr)) {
    WriteQuelboError(kHtmlDlgSource, __LINE__, "cannot create the web view");
    m_pView = nullptr;  // a view whose window failed deletes itself
    return TRUE;
  }
  m_pView->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  m_pView->m_pOwner = this;
  m_pView->MoveWindow(GetPageArea());
  m_pView->OnInitialUpdate();
  // Opening the tab needs a finished view, as OpenTab and Navigate skip their work when m_pView is
  // null.
  OpenCurrentTab();
  CRect client;
  GetClientRect(&client);
  // Remembering the size lets OnSize ignore a later message that reports no change.
  m_LastSize = client.Size();
  return TRUE;
}

CRect CKPHtmlDlg::GetPageArea() {
  CRect area;
  if (!m_Tabs.GetSafeHwnd()) return area;
  m_Tabs.GetWindowRect(&area);
  ScreenToClient(&area);
  CRect first;
  // The page starts 2 pixels below the first tab: a strip at y = 0 with tabs 20 high gives a top
  // of 22.
  if (m_Tabs.GetItemRect(0, &first)) area.top += first.Height() + 2;
  return area;
}

void CKPHtmlDlg::OpenCurrentTab() {
  const int nTab = m_Tabs.GetCurSel();
  if (nTab < 0) return;
  TCITEM tab{};
  tab.mask = TCIF_PARAM;
  if (!m_Tabs.GetItem(nTab, &tab) || !tab.lParam) return;
  reinterpret_cast<const HtmlTabItem*>(tab.lParam)->OpenTab(this, "");
}

void CKPHtmlDlg::Navigate(LPCSTR pszAddress) {
  if (m_pView && pszAddress && *pszAddress) m_pView->Navigate2(pszAddress);
}

BOOL CKPHtmlDlg::PreTranslateMessage(MSG* pMsg) {
  // Keys take the ordinary dialog translation, so the page's fields get their own keys.
  return CDialog::PreTranslateMessage(pMsg);
}

void CKPHtmlDlg::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  if (cx == m_LastSize.cx && cy == m_LastSize.cy) return;
  m_LastSize = CSize(cx, cy);
  // A size message can arrive before the tab strip is bound, and then there is nothing to lay out.
  if (!m_Tabs.GetSafeHwnd()) return;
  CRect tabs;
  m_Tabs.GetWindowRect(&tabs);
  ScreenToClient(&tabs);
  m_Tabs.MoveWindow(tabs.left, tabs.top, cx, cy);
  if (m_pView && m_pView->GetSafeHwnd()) {
    m_pView->MoveWindow(GetPageArea());
    m_pView->Invalidate();
  }
}

void CKPHtmlDlg::OnDestroy() {
  // The view goes first, while the dialog's window still exists. Clearing the pointer makes later
  // calls to Navigate do nothing.
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
  m_pView = nullptr;
  CQevBaseDialog::OnDestroy();
}

void CKPHtmlDlg::RunExpressCommand(LPCSTR pszArgument) {
  if (!pszArgument || !*pszArgument) return;
  const std::vector<BYTE> record = BuildExpressRequest(pszArgument);
  SendToActivePage(record.data(), int(record.size()));
}

void CKPHtmlDlg::RunAddUserCommand(LPCSTR pszArgument) {
  if (!pszArgument || !*pszArgument) return;
  // The form's own script would refuse these; the page runs no scripts, so the dialog checks.
  const CUrlParamList list(pszArgument);
  // The first refused field ends the command before any record is built. With user "a", password
  // "b" and checkpassword "c", the first three rows pass, the fourth refuses, and both password
  // fields of the page are cleared.
  for (const RequiredField& field : kRequiredFields) {
    BOOL bRefused;
    if (field.pszName) {
      bRefused = ParamValue(list, field.pszName).IsEmpty();
    } else {
      bRefused = ParamValue(list, "password") != ParamValue(list, "checkpassword");
      if (bRefused && m_pView && m_pView->GetApplication()) {
        m_pView->GetApplication()->SetFieldValue("password", "");
        m_pView->GetApplication()->SetFieldValue("checkpassword", "");
      }
    }
    if (bRefused) {
      // The message is posted, not shown here, so the pointer must outlast this call; the texts
      // are string literals and do.
      PostMessage(kShowMessage, 0, reinterpret_cast<LPARAM>(field.pszMessage));
      return;
    }
  }
  const AddUserRequest record = BuildAddUserRequest(pszArgument);
  SendToActivePage(&record, int(sizeof record));
}

LRESULT CKPHtmlDlg::OnDownloadOther(WPARAM, LPARAM lParam) {
  const auto* pNotice = reinterpret_cast<const DownloadOtherNotice*>(lParam);
  if (!pNotice || pNotice->nKind != 0x400 || !pNotice->pAnswer) return 0;
  if (pNotice->nLength < 2) return 0;
  WORD wType;
  std::memcpy(&wType, pNotice->pAnswer, 2);
  // The low four bits select the answer type, so 0x18 counts as 8. Other types return 0 and leave
  // the saved list untouched.
  if ((wType & 0xF) != 8 && (wType & 0xF) != 9) return 0;
  std::vector<AnswerFileEntry> entries;
  // A malformed answer is logged but not dropped: the entries read before the bad one are still
  // saved below.
  if (!ReadAnswerFileEntries(pNotice->pAnswer, pNotice->nLength, entries))
    WriteQuelboError(kHtmlDlgSource, __LINE__, "an answer's file entries reach beyond the answer");
  // Every answer's files go to the temporary folder, whatever path the server names.
  const CString strFolder = GetPathOfType(PATH_SELF_TEMP);
  m_SavedFiles.clear();
  for (const AnswerFileEntry& entry : entries) {
    const CString strPath = SaveAnswerFile(strFolder, entry);
    if (!strPath.IsEmpty()) m_SavedFiles.push_back(strPath);
  }
  // An index page is shown from where it was saved.
  if ((wType & 0xF) == 8 && !m_SavedFiles.empty()) Navigate(m_SavedFiles.front());
  return 1;
}

LRESULT CKPHtmlDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handles the message posted by RunAddUserCommand; an emptied message function shows nothing.
  if (message == kShowMessage) {
    if (HtmlDlgMessageBox()) HtmlDlgMessageBox()(this, reinterpret_cast<LPCSTR>(lParam));
    return 0;
  }
  return CQevBaseDialog::WindowProc(message, wParam, lParam);
}

CKPHtmlDlg* ShowHtmlDialog(int nCmdShow) {
  CKPHtmlDlg*& pDialog = CKPHtmlDlg::Instance();
  if (pDialog && ::IsWindow(pDialog->GetSafeHwnd())) {
    pDialog->AnimateShowWindow(nCmdShow);
    return pDialog;
  }
  pDialog = new CKPHtmlDlg(AfxGetMainWnd());
  // The slot is a static variable, so its address stays valid for the dialog's whole life. The
  // copy in pNew allows a comparison with the slot after a failed Create without touching an
  // object that may be gone.
  pDialog->SetOwnerReference(&pDialog);
  CKPHtmlDlg* pNew = pDialog;
  if (!pNew->Create(IDD_KP_HTML, AfxGetMainWnd())) {
    WriteQuelboError(kHtmlDlgSource, __LINE__, "cannot create the info-index dialog");
    // A window that was made and failed has deleted its object already and cleared the slot.
    if (pDialog == pNew) {
      pDialog = nullptr;
      delete pNew;
    }
    return nullptr;
  }
  return pNew;
}
