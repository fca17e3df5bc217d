/*
 * Shows a list of info titles with the chosen title's text below it, as one top-level window or
 * embedded in a page. ShowInfo fills the list from favourites, a title array or date groups, and
 * the rows point to private record copies that m_Rows owns until FreeRows. The list control's
 * report reaches ActivateRow, and RequestText sends a request through the page frame. OnCommData
 * matches the answer by sequence and requester, and OnTextAnswer displays it. News lists take
 * another path: a worker thread fetches the text and posts it to the dialog, which parses it and
 * keeps the bodies in memory.
 */
#include "info/web/DlgKPInfoDataBrowse.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/info/InfoItemDisplay.h"
#include "chartlib/info/InfoUserRecord.h"
#include "core/connections/QevComm.h"
#include "controls/dialogs/QevFileDialogBase.h"
#include "core/base/DateHelpers.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/securities/StockRecord.h"
#include "datastore/files/RecordSort.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ShellCommands.h"
#include "core/connections/DataWindowRegistry.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/DlgWqZiXunInfo.h"
#include "info/service/InfoItemContent.h"
#include "info/service/InfoRecords.h"
#include "info/service/InfoTreeServices.h"
#include "info/web/MekReplaceText.h"
#include "info/web/InfoPageView.h"
#include "info/web/res/InfoBrowseIds.h"

namespace {

// The text pane's control id: the info page view's own id for its text window.
constexpr UINT kTextPaneId = 256;
const char kBrowseSource[] = ".\\DlgKPInfoDataBrowse";
const char kPlacementSection[] = "\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7";  // 信息地雷
// The order is shared with m_Placement and with the values OnDestroy writes: window left, top,
// width and height, then the list's width and height, then the text view's. An entry moved in one
// place has to move in all.
const char* const kPlacementKeys[8] = {"PosInfoMineTopLeftX", "PosInfoMineTopLeftY", "sizeInfoMineCX",
                                       "sizeInfoMineCY",      "sizeTopCtrlCX",       "sizeTopCtrlCY",
                                       "sizeBottomCtrlCX",    "sizeBottomCtrlCY"};
const char kTitleColumn[] = "\xB1\xEA\xCC\xE2\xC1\xD0\xB1\xED";  // 标题列表
const char kAuthorColumn[] = "\xD7\xF7\xD5\xDF";                 // 作者
const char kSourceColumn[] = "\xC0\xB4\xD4\xB4";                 // 来源
const char kGradeColumn[] = "\xD0\xC7\xBC\xB6";                  // 星级
const char kMineCaption[] = "%s-\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7";  // %s-信息地雷
const char kFeaturedKey[] = "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s特色资讯路径
const char kRecentFavourites[] = "\xD7\xEE\xBD\xFC\xCA\xD5\xB2\xD8.fav";             // 最近收藏.fav
const char kMyFavourites[] = "\xCE\xD2\xB5\xC4\xCA\xD5\xB2\xD8";                     // 我的收藏
const char kNewsEnd[] = "<!--NewsEnd-->";
const char kUpgradeLink[] =
    "<DIV><STRONG><a href=\"KavHTML_Replace_Info_Href\"><font color=\"red\">KavHTML_Replace_Info</font></a><STRONG></DIV>";
const char kNameList[] = "<DIV>KavHTML_Replace_Name_List</DIV>";
const char kNoRights[] =
    "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xC4\xBF\xC7\xB0\xC4\xFA\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xB2\xE9\xBF\xB4\xB8\xC3"
    "\xD0\xC5\xCF\xA2\xA1\xA3\r\n\xBF\xC9\xD2\xD4\xCD\xA8\xB9\xFD\xCC\xE1\xC9\xFD\xBB\xE1\xD4\xB1\xB5\xC8\xBC\xB6\xBB\xF1"
    "\xB5\xC3\xCF\xE0\xD3\xA6\xC8\xA8\xCF\xDE\xA1\xA3\r\n";  // 对不起，目前您没有权限查看该信息。 可以通过提升会员等级获得相应权限。
const char kUpgradeNow[] = "\xC2\xED\xC9\xCF\xC9\xFD\xBC\xB6";  // 马上升级
const char kPromptCaption[] = "\xCC\xE1\xCA\xBE";             // 提示

constexpr int kToolBarWidth = 112;
constexpr UINT kNewsTextMessage = WM_APP + 0x127;

// g_pTopBrowse is the single top-level browser that ShowInfoItem reuses; g_pPageBrowse is the
// embedded browser created last. Both are cleared when their window goes.
CDlgKPInfoDataBrowse* g_pTopBrowse = nullptr;
CDlgKPInfoDataBrowse* g_pPageBrowse = nullptr;
// An index into the next title array given to FillTitles, which uses it once and sets it back to
// -1.
int g_nPreselect = -1;
int g_nHtmlCounter = 0;
// The address of the running news fetch; empty while none runs.
CString g_strPendingAddress;
// Guards the address above, which the dialog's thread sets and the fetch thread clears.
std::mutex g_PendingLock;

// Gives the day as yyyymmdd, for instance 20240305, the form in which record dates are compared
// with it.
int TodayDate() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

CString ProfileFile() { return GetProgramProfileFile(); }

// A zeroed 256-byte copy of a title record.
BYTE* CopyTitleRecord(const void* pRecord, int nSize) {
  // Favourites use this with the larger size of their own record. The caller owns the result and
  // must free it with delete[] through a BYTE pointer, as FreeRows does.
  auto* pCopy = new BYTE[nSize]();
  std::memcpy(pCopy, pRecord, size_t(nSize));
  return pCopy;
}

// With the rights switch off, or for an item not of the service, everything passes. Otherwise a
// department of -1 is open to all, and any other needs status 1 and has to be the user's own.
// pFirstWithDepartment may be null.
BOOL PassesRightsFilter(const BYTE* pRecord, BOOL* pFirstWithDepartment) {
  const InfoUserRecord& user = GetInfoUserRecord();
  if (!user.m_cRightsSwitch || !IsServiceInfoItem(pRecord)) return TRUE;
  const INT32 lDepartment = InfoRecordInt(pRecord, INFOREC_DEPARTMENT);
  if (pFirstWithDepartment) *pFirstWithDepartment = lDepartment != -1;
  if (lDepartment == -1) return TRUE;
  return InfoRecordInt(pRecord, INFOREC_STATUS) == 1 && user.IsOwnDepartment(lDepartment);
}

void NewsFetchWorker(HWND hDialog, CString strAddress) {
  // Stays null unless the server answered 200. Ownership passes to OnNewsText with the posted
  // message; when the window is gone or the post fails, the text is freed here.
  CString* pText = nullptr;
  try {
    CInternetSession session("HttpClient");
    session.m_totalTimeout = WEB_FETCH_TIME_LIMIT;
    if (CHttpFile* pFile = session.OpenURL(strAddress, 1, 0x84000001)) {
      DWORD dwStatus = 0;
      if (pFile->QueryInfoStatusCode(dwStatus) && dwStatus == 200) {
        // A news list is a text: what lies past the text limit is not fetched.
        std::string body;
        char buffer[4096];
        // The last block is clipped to the room left, so the body ends exactly at the limit at
        // most.
        for (UINT n; body.size() < WEB_TEXT_LIMIT && (n = pFile->Read(buffer, sizeof buffer)) > 0;)
          body.append(buffer, std::min<size_t>(n, WEB_TEXT_LIMIT - body.size()));
        if (body.size() >= WEB_TEXT_LIMIT)
          WriteQuelboError("DlgKPInfoDataBrowse", __LINE__, "news list cut at the text limit: " + strAddress);
        pText = new CString(body.c_str(), int(body.size()));
      }
      pFile->Close();
      delete pFile;
    }
    session.Close();
  } catch (CException* e) {
    e->Delete();  // a failed fetch leaves the list as it is
  }
  // The dialog's windows belong to its thread: the text goes there.
  if (pText && !(::IsWindow(hDialog) && ::PostMessage(hDialog, kNewsTextMessage, 0, reinterpret_cast<LPARAM>(pText))))
    delete pText;
  // Reached after a failed fetch too, because CException is caught above. Until the address is
  // empty, ShowInfo turns down further news fetches.
  std::lock_guard<std::mutex> lock(g_PendingLock);
  g_strPendingAddress.Empty();
}

// Wraps the entry in an array of one and also passes it as the current item, so it is listed alone
// and selected. The array may live on this stack because the browser copies the records it lists.
BOOL ShowEntryOfChart(const InfoListEntry* pEntry, LPCSTR pszKeyFormat, LPCSTR pszPathFile) {
  CPageFrame* pFrame = GetActivePageFrame();
  StockRecord* pStock = pFrame ? pFrame->GetCurrentStock() : nullptr;
  CPtrArray items;
  items.Add(const_cast<InfoListEntry*>(pEntry));
  return ShowInfoItem(pFrame, pszKeyFormat, pEntry, pStock ? &pStock->m_Key : nullptr, nullptr, &items, "", "", "",
                      pszPathFile, nullptr, 0, INFOSHOW_FOCUS, 0) != nullptr;
}
}  // namespace

UINT GetInfoModuleOperateMessage() {
  static const UINT nMessage = RegisterWindowMessage("Info Module Operate Message");
  return nMessage;
}

void SetInfoBrowsePreselect(int nIndex) { g_nPreselect = nIndex; }
int GetInfoBrowsePreselect() { return g_nPreselect; }
void InstallInfoItemDisplay() { SetInfoItemDisplay(ShowEntryOfChart); }

// ---- Read marks ----

namespace {
// An empty folder name stands for the logged-in user, so marks are kept per user and number, in
// "<folder>\<number>.dat". An empty answer means no folder could be made: readers take it as no
// marks, AddReadMark answers -1.
CString ReadMarkFile(int nNumber, LPCSTR pszFolder) {
  CString strName = pszFolder ? pszFolder : "";
  if (strName.IsEmpty()) strName = GetLoginUserName(nullptr);
  CString strFolder = BuildInfoTempFolder(nNumber, strName);
  if (strFolder.IsEmpty()) return CString();
  if (strFolder.Right(1) != "\\") strFolder += "\\";
  CString strFile;
  strFile.Format("%s%d.dat", (LPCSTR)strFolder, nNumber);
  return strFile;
}
}  // namespace

int LoadReadMarks(std::map<CString, int>& marks, int nNumber, LPCSTR pszFolder) {
  marks.clear();
  const CString strFile = ReadMarkFile(nNumber, pszFolder);
  CFile file;
  if (strFile.IsEmpty() || !file.Open(strFile, CFile::modeRead | CFile::shareDenyNone)) return 0;
  std::string text(size_t(file.GetLength()), '\0');
  if (!text.empty()) file.Read(text.data(), UINT(text.size()));
  file.Close();
  size_t at = 0;
  while (at < text.size()) {
    // Lines end with CR LF; a last line without an end still counts and blank lines are skipped.
    // "a\r\n\r\nb" yields the two marks "a" and "b".
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) marks[CString(text.c_str() + at, int(end - at))] = nNumber;
    at = end + 2;
  }
  return int(marks.size());
}

// Answers 1 when the key is marked, now or already, 0 for an empty key or a file that cannot be
// opened, and -1 when there is no path.
int AddReadMark(LPCSTR pszKey, int nNumber, LPCSTR pszFolder) {
  if (!pszKey || !*pszKey) return 0;
  const CString strFile = ReadMarkFile(nNumber, pszFolder);
  if (strFile.IsEmpty()) return -1;
  std::map<CString, int> marks;
  LoadReadMarks(marks, nNumber, pszFolder);
  // The file is read again before each append, which keeps a key from being written twice.
  if (marks.count(pszKey)) return 1;
  CFile file;
  // modeNoTruncate keeps the marks already in the file; modeCreate alone would empty it.
  if (!file.Open(strFile, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareDenyNone))
    return 0;
  file.SeekToEnd();
  const CString strLine = CString(pszKey) + "\r\n";
  file.Write((LPCSTR)strLine, UINT(strLine.GetLength()));
  file.Close();
  return 1;
}

// Cuts the text into "stamp;title;body" entries, each closed by the end mark. "20240305093000;T;B"
// gives date 20240305, time 93000, title "T" and body "B". Text after the last mark is ignored,
// and a mark at the very start ends the parse.
std::vector<NewsListEntry> ParseNewsListText(const CString& strSource) {
  std::vector<NewsListEntry> entries;
  CString strText = strSource;
  for (int at; (at = strText.Find(kNewsEnd)) > 0;) {
    const CString strEntry = strText.Left(at);
    // The extra 2 passes over the two characters that follow the mark; Mid beyond the end gives an
    // empty string, which ends the loop.
    strText = strText.Mid(at + int(std::strlen(kNewsEnd)) + 2);
    const int first = strEntry.Find(';');
    const int second = first >= 0 ? strEntry.Find(';', first + 1) : -1;
    // An entry lacking either semicolon is skipped. Later semicolons belong to the body, as only
    // the first two split.
    if (first < 0 || second < 0) continue;
    const CString strStamp = strEntry.Left(first);
    NewsListEntry entry;
    entry.lDate = atoi(strStamp.Left(8));
    entry.lTime = strStamp.GetLength() >= 6 ? atoi(strStamp.Right(6)) : 0;
    entry.strTitle = strEntry.Mid(first + 1, second - first - 1);
    entry.strBody = strEntry.Mid(second + 1);
    entries.push_back(entry);
  }
  return entries;
}

// ---- ShowInfoItem ----

CWnd* ShowInfoItem(CWnd* pParent, LPCSTR pszKey1, const InfoListEntry* pCurrent, const StockKey* pStock,
                   const CPtrArray* pArrayA, const CPtrArray* pArrayB, LPCSTR pszCaption, LPCSTR pszKey2,
                   LPCSTR pszKey3, LPCSTR pszKey4, const InfoItemRecord* pFavourites, int nCount, BYTE nMode,
                   int nFrameFlag) {
  // With the frame flag 1 the list goes into the page's own info view, if the current view is one.
  // In every other case the top-level browser below is used.
  if (nFrameFlag == 1)
    if (auto* pFrame = DYNAMIC_DOWNCAST(CPageFrame, pParent))
      if (IInfoPageView* pView = InfoPageViewOf(pFrame->GetCurrentView())) {
        pView->ShowInfoList(pszKey1, pCurrent, pStock, pArrayA, pArrayB, pszCaption, pszKey2, pszKey3, pszKey4,
                            pFavourites, nCount);
        return pFrame->GetCurrentView();
      }
  if (!g_pTopBrowse) {
    // The constructor stores the new dialog in g_pTopBrowse through the address passed here, so
    // the code below can read the global whether the browser is new or reused.
    auto* pBrowse = new CDlgKPInfoDataBrowse(pParent, &g_pTopBrowse, pCurrent, IDD_INFO_BROWSE);
    if (!pBrowse->GetSafeHwnd()) {
      delete pBrowse;
      return nullptr;
    }
  }
  CDlgKPInfoDataBrowse* pBrowse = g_pTopBrowse;
  pBrowse->ShowInfo(pszKey1, pCurrent, pStock, pArrayA, pArrayB, pszCaption, pszKey2, pszKey3, pszKey4, pFavourites,
                    nCount, nMode);
  if (pBrowse->IsIconic()) pBrowse->AnimateShowWindow(SW_SHOWNORMAL);
  return pBrowse;
}

// ---- The dialog ----

IMPLEMENT_DYNAMIC(CDlgKPInfoDataBrowse, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgKPInfoDataBrowse, CQevBaseDialog)
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListReport)
  ON_MESSAGE(WM_SPLITTER_MOVED, OnSplitterMoved)
  ON_MESSAGE(kNewsTextMessage, OnNewsText)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnClickUrl)
  ON_COMMAND(ID_INFO_ADD_FAVOURITE, OnAddFavourites)
  ON_COMMAND(ID_INFO_SAVE_AS, OnSaveAs)
  ON_COMMAND(ID_INFO_CLEAR, OnClearData)
  ON_COMMAND(ID_INFO_FIND, OnFind)
  ON_COMMAND(ID_INFO_GRADE_APPLY, OnGradeApply)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_INFO_LIST, OnColumnClick)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgKPInfoDataBrowse::CDlgKPInfoDataBrowse(CWnd* pParent, CDlgKPInfoDataBrowse** ppTop, const InfoListEntry* pCurrent,
                                           UINT nTemplate, CWnd* pOwner)
    : CQevBaseDialog(nTemplate, pParent), m_nTemplate(nTemplate), m_ppTop(ppTop), m_pOwner(pOwner) {
  m_pCurrent = reinterpret_cast<const BYTE*>(pCurrent);
  // A pointer marks the top-level browser; without one the dialog counts as embedded and becomes
  // g_pPageBrowse. Both are set before Create, so code running during creation can already find
  // the dialog.
  if (ppTop) {
    SetOwnerReference(ppTop);
    *ppTop = this;
  } else {
    g_pPageBrowse = this;
  }
  if (!Create(nTemplate, pParent)) {
    if (ppTop && *ppTop == this) *ppTop = nullptr;
    if (g_pPageBrowse == this) g_pPageBrowse = nullptr;
    return;
  }
  // Registered only once the window exists; OnDestroy takes it out again.
  RegisterDataWindow(this);
}

CDlgKPInfoDataBrowse::~CDlgKPInfoDataBrowse() {
  // FreeRows checks the list's handle itself, so it also works here after the windows are gone.
  FreeRows();
  FreeInfoAttachments(m_Attachments);
  // The copy was allocated as a BYTE array, so it must be freed as one.
  delete[] reinterpret_cast<BYTE*>(m_pCurrentCopy);
  if (m_ppTop && *m_ppTop == this) *m_ppTop = nullptr;
  if (g_pPageBrowse == this) g_pPageBrowse = nullptr;
  if (g_pTopBrowse == this) g_pTopBrowse = nullptr;
}

// An embedded browser is preferred; the top-level one is the answer only when no embedded one
// exists.
CDlgKPInfoDataBrowse* CDlgKPInfoDataBrowse::GetReceiver() { return g_pPageBrowse ? g_pPageBrowse : g_pTopBrowse; }
CDlgKPInfoDataBrowse* CDlgKPInfoDataBrowse::GetTopLevel() { return g_pTopBrowse; }

void CDlgKPInfoDataBrowse::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_INFO_LIST, m_List);
  DDX_Control(pDX, IDC_INFO_TITLE, m_TitleLine);
}

BOOL CDlgKPInfoDataBrowse::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (m_nTemplate == IDD_INFO_BROWSE_EMBEDDED) {
    m_List.ModifyStyle(LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER, LVS_SINGLESEL);
  } else {
    ModifyStyle(0, WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  }
  const CString strProfile = ProfileFile();
  for (int i = 0; i < 8; ++i)
    m_Placement[i] = int(GetPrivateProfileInt(kPlacementSection, kPlacementKeys[i], m_Placement[i], strProfile));
  // Makes the next RecalcLayout take the list's height from the stored placement instead of from
  // the window. It has to be set before SetWindowPos, whose WM_SIZE can already run a layout.
  m_nFirstLayout = 1;
  if (m_nTemplate == IDD_INFO_BROWSE) {
    SetWindowPos(nullptr, m_Placement[0], m_Placement[1], m_Placement[2], m_Placement[3], SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOW);
  }
  m_List.SetStyleType(21);
  if (m_RowImages.Create(IDB_INFO_ROWS, 16, 3, RGB(255, 0, 255))) m_List.SetImageList(&m_RowImages, LVSIL_SMALL);
  m_List.ModifyStyle(0, LVS_SHOWSELALWAYS | LVS_SINGLESEL);
  m_pViewWnd = MakeInfoPageView(this, kTextPaneId);
  m_pView = InfoPageViewOf(m_pViewWnd);
  // Without a view the toolbar, splitter and refresh timer are not set up, so later code tests
  // m_pView, m_pViewWnd and m_ToolBar before using them.
  if (!m_pView) {
    m_pViewWnd = nullptr;
    return FALSE;
  }
  // The document framework normally sends this message to a new view; this one is made by hand, so
  // the dialog sends it.
  m_pViewWnd->SendMessage(WM_INITIALUPDATE);
  if (!m_ToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0), 0xE800) ||
      !m_ToolBar.LoadToolBar(IDR_INFO_TOOLBAR))
    return FALSE;
  m_ToolBar.GetToolBarCtrl().EnableButton(ID_INFO_OPEN_IN_BROWSER, FALSE);
  CSplitterBarTracker::SetParent(this);
  // The splitter lies between these two windows, so both must exist before they are named here.
  SetFirstWindow(&m_List);
  SetSecondWindow(m_pViewWnd);
  SetOrientation(0);
  RecalcLayout();
  SetTimer(INFOBROWSE_REFRESH_TIMER, 10000, nullptr);
  return FALSE;
}

// Stacks the list, a line with title and toolbar side by side, and the text view, which takes the
// remaining height. The list keeps its present height, so a moved splitter survives a resize.
void CDlgKPInfoDataBrowse::RecalcLayout() {
  // WM_SIZE arrives during creation as well, before the children exist; there is nothing to lay
  // out then.
  if (!m_List.m_hWnd || !m_TitleLine.m_hWnd || !m_pViewWnd || !m_pViewWnd->m_hWnd) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  CClientDC dc(this);
  CFont* pOld = dc.SelectObject(m_List.GetFont());
  const CSize charSize = dc.GetTextExtent("A", 1);
  dc.SelectObject(pOld);
  const int nText = charSize.cy + 6;
  const int nLine = nText + 3;
  CRect rcList;
  m_List.GetWindowRect(&rcList);
  int nListHeight = rcList.Height();
  // The stored height counts once, on the first layout; after that the window's own height rules.
  if (m_nFirstLayout) {
    nListHeight = m_Placement[5];
    m_nFirstLayout = 0;
  }
  // A list of no height could not be seen or dragged, so the stored height or 100 is taken.
  if (nListHeight <= 0) nListHeight = m_Placement[5] > 0 ? m_Placement[5] : 100;
  m_List.MoveWindow(0, 0, rcClient.Width(), nListHeight);
  m_TitleLine.MoveWindow(0, nListHeight, std::max(0, rcClient.Width() - kToolBarWidth), nLine);
  if (m_ToolBar.m_hWnd) m_ToolBar.MoveWindow(rcClient.Width() - kToolBarWidth, nListHeight, kToolBarWidth, nLine);
  m_pViewWnd->MoveWindow(0, nListHeight + nLine, rcClient.Width(), std::max(0, rcClient.Height() - nListHeight - nLine));
  CHeaderCtrl* pHeader = m_List.GetHeaderCtrl();
  const int nColumns = pHeader ? pHeader->GetItemCount() : 0;
  if (nColumns < 2) {
    if (nColumns == 1) m_List.SetColumnWidth(0, rcClient.Width() - 30);
  } else {
    // Extra columns are 12 characters wide and the title takes the rest less 30. With 8-pixel
    // characters, 800 pixels and three columns, the extras get 96 each and the title 578. The
    // title never falls below one extra column's width.
    const int w = 12 * charSize.cx;
    for (int i = 1; i < nColumns; ++i) m_List.SetColumnWidth(i, w);
    m_List.SetColumnWidth(0, std::max(w, rcClient.Width() - 30 - (nColumns - 1) * w));
  }
  m_TitleLine.ShowWindow(SW_SHOW);
  m_TitleLine.Invalidate();
  m_List.SetStyleType(21);
  m_pViewWnd->ShowWindow(SW_SHOW);
}

// Passes the same distance to all four windows so that they stay adjacent. No height is stored:
// the next RecalcLayout reads the new one from the list window.
LRESULT CDlgKPInfoDataBrowse::OnSplitterMoved(WPARAM, LPARAM lParam) {
  const int d = int(lParam);
  MoveEdge(&m_List, d, 1, FALSE);
  if (m_pViewWnd) MoveEdge(m_pViewWnd, d, 0, FALSE);
  MoveEdge(&m_TitleLine, d, 2, FALSE);
  if (m_ToolBar.m_hWnd) MoveEdge(&m_ToolBar, d, 2, FALSE);
  Invalidate();
  return 0;
}

void CDlgKPInfoDataBrowse::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  // Maximised, the browser lies over the active page rather than the whole screen. The move
  // sends its own WM_SIZE, still maximised, which finds the window in place; either way the
  // list and the view are laid out at the size the window has now.
  if (nType == SIZE_MAXIMIZED && m_nTemplate == IDD_INFO_BROWSE)
    if (CPageFrame* pFrame = GetActivePageFrame()) {
      CRect rc, rcNow;
      pFrame->GetWindowRect(&rc);
      rc.left += 4;
      rc.top += 2;
      GetWindowRect(&rcNow);
      if (rc != rcNow) MoveWindow(&rc);
    }
  RecalcLayout();
}

// Empties the list before the records are freed, since its rows point to them. The two maps use
// the same pointers as keys and must go too: a later record could be allocated at an old address
// and find a stale entry.
void CDlgKPInfoDataBrowse::FreeRows() {
  if (m_List.m_hWnd) m_List.DeleteAllItems();
  for (BYTE* p : m_Rows) delete[] p;
  m_Rows.clear();
  m_RowIndex.clear();
  m_NewsRows.clear();
}

// The text is remembered even when there is no view to show it in, because SaveItemAs writes
// m_strShownText rather than asking the view.
void CDlgKPInfoDataBrowse::ShowInView(const CString& strText, int nMode) {
  m_strShownText = strText;
  if (m_pViewWnd && m_pViewWnd->m_hWnd) m_pView->WriteInfoHtml(strText, nMode, nullptr);
}

void CDlgKPInfoDataBrowse::ClearView() { ShowInView("", 0); }

void CDlgKPInfoDataBrowse::SetTitleLine(const CString& strTitle) {
  m_strTitleLine = strTitle;
  if (m_TitleLine.m_hWnd) {
    m_TitleLine.SetWindowText(strTitle);
    m_TitleLine.Invalidate();
  }
}

void CDlgKPInfoDataBrowse::EnableToolButton(UINT nID, BOOL bEnable) {
  if (m_ToolBar.m_hWnd) m_ToolBar.GetToolBarCtrl().EnableButton(int(nID), bEnable);
}

void CDlgKPInfoDataBrowse::ShowInfo(LPCSTR pszKey1, const InfoListEntry* pCurrent, const StockKey* pStock,
                                    const CPtrArray* pArrayA, const CPtrArray* pArrayB, LPCSTR pszCaption,
                                    LPCSTR pszKey2, LPCSTR pszKey3, LPCSTR pszKey4, const InfoItemRecord* pFavourites,
                                    int nCount, BYTE nMode) {
  const CString strKey1 = pszKey1 ? pszKey1 : "", strKey2 = pszKey2 ? pszKey2 : "", strKey3 = pszKey3 ? pszKey3 : "",
                strKey4 = pszKey4 ? pszKey4 : "";
  // One fetch runs at a time: while an address is pending, another request returns at once. After
  // starting the thread the method carries on as usual, and the news text arrives later through
  // OnNewsText.
  if (nMode == INFOSHOW_FETCH_NEWS) {
    std::lock_guard<std::mutex> lock(g_PendingLock);
    if (!g_strPendingAddress.IsEmpty()) return;
    g_strPendingAddress = strKey1;
    std::thread(NewsFetchWorker, m_hWnd, strKey1).detach();
  }
  if (nMode == INFOSHOW_PARSE_NEWS) {
    ParseNewsList(strKey3);
    return;
  }
  // The tree asks its lists again and again, and the service list refreshes itself: the same
  // list with the same last title leaves the selection and the shown text alone. A tree item
  // may name its paths in another file than the tree's, and the refresh asks with the shown
  // list's own file: that list is the same one too.
  const BOOL bSameFile = strKey4.CompareNoCase("InfoTree.ini") == 0 || strKey4.CompareNoCase(m_strKeys[3]) == 0;
  if (nMode != INFOSHOW_CLEAR && bSameFile && strKey2 == m_strKeys[1] && strKey3 == m_strKeys[2] &&
      m_List.GetItemCount() > 0) {
    // The rows hold copies, so records are compared by title, not by pointer: the new array's last
    // entry against row 0. Without a title array, matching keys alone count as the same list.
    const BYTE* pRow0 = reinterpret_cast<const BYTE*>(m_List.GetItemData(0));
    const BYTE* pLast = pArrayB && pArrayB->GetSize() > 0
                            ? static_cast<const BYTE*>(pArrayB->GetAt(pArrayB->GetSize() - 1))
                            : nullptr;
    if (!pArrayB || (pRow0 && pLast &&
                     InfoRecordText(pLast, INFOREC_TITLE, 64) == InfoRecordText(pRow0, INFOREC_TITLE, 64)))
      return;
  }
  ShowGradeTip(FALSE);
  // m_pAttachmentItem points into a row's record, so it is cleared before FreeRows deletes that
  // record.
  SetAttachmentItem(0, nullptr);
  FreeRows();
  ClearView();
  SetTitleLine("");
  if (nMode != INFOSHOW_NO_FOCUS) m_List.SetFocus();
  if (nMode == INFOSHOW_CLEAR) return;
  // The first record's kind decides for the whole list. A special list gets the author and source
  // columns, read icons and the periodic refresh.
  m_bSpecialList = pArrayB && pArrayB->GetSize() > 0 &&
                   static_cast<const BYTE*>(pArrayB->GetAt(0))[INFOREC_KIND] == kServiceItemKind;
  // Later text, attachment and refresh requests are built from these four keys, so they must
  // belong to the list on display.
  m_strKeys[0] = strKey1;
  m_strKeys[1] = strKey2;
  m_strKeys[2] = strKey3;
  m_strKeys[3] = strKey4;
  // The caller's current item may go with its array: a copy is kept.
  delete[] reinterpret_cast<BYTE*>(m_pCurrentCopy);
  m_pCurrentCopy = pCurrent ? reinterpret_cast<InfoListEntry*>(CopyTitleRecord(pCurrent, kInfoTitleRecordSize)) : nullptr;
  m_pCurrent = reinterpret_cast<const BYTE*>(m_pCurrentCopy);
  CHeaderCtrl* pHeader = m_List.GetHeaderCtrl();
  CClientDC dc(this);
  const int nCharWidth = dc.GetTextExtent("A", 1).cx;
  // Columns outlive a change of list, so they are made once and then adapted. m_SortDirections
  // needs one entry per column and is resized along with them.
  if (!pHeader || pHeader->GetItemCount() == 0) {
    CRect rc;
    GetClientRect(&rc);
    m_List.InsertColumn(0, CString(kTitleColumn) + m_strColumnSuffix, LVCFMT_LEFT, rc.Width() - 24 * nCharWidth - 30);
    m_SortDirections.assign(1, 0);
    if (m_bSpecialList) {
      m_List.InsertColumn(1, kAuthorColumn, LVCFMT_LEFT, 96);
      m_List.InsertColumn(2, kSourceColumn, LVCFMT_LEFT, 96);
      m_SortDirections.resize(3, 0);
    }
  } else {
    LVCOLUMN column{};
    column.mask = LVCF_TEXT;
    CString strTitle = CString(kTitleColumn) + m_strColumnSuffix;
    column.pszText = strTitle.GetBuffer();
    m_List.SetColumn(0, &column);
    strTitle.ReleaseBuffer();
    if (!m_bSpecialList) {
      // Deletes from the right, so the numbers of the columns still to go do not shift.
      for (int i = std::min(3, pHeader->GetItemCount() - 1); i >= 1; --i) m_List.DeleteColumn(i);
      m_SortDirections.resize(1);
    } else if (pHeader->GetItemCount() < 3) {
      m_List.InsertColumn(1, kAuthorColumn, LVCFMT_LEFT, 96);
      m_List.InsertColumn(2, kSourceColumn, LVCFMT_LEFT, 96);
      m_SortDirections.resize(3, 0);
    }
  }
  m_List.ModifyStyle(LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER, 0);
  CString strCaption = pszCaption ? pszCaption : "";
  m_pStock = nullptr;
  if (pStock) {
    m_Stock = *pStock;
    if (GetActivePageFrame()) {
      // An unknown stock ends the call here, with the old rows already cleared and the new keys
      // stored.
      m_pStock = FindStockByCodeText(pStock);
      if (!m_pStock) return;
    }
  } else {
    m_Stock = StockKey{};
  }
  if (strCaption.IsEmpty() && m_pStock) strCaption.Format(kMineCaption, (LPCSTR)m_pStock->GetName());
  if (!strCaption.IsEmpty() || m_nTemplate == IDD_INFO_BROWSE) SetWindowText(strCaption);
  EnableToolButton(ID_INFO_ADD_FAVOURITE, FALSE);
  EnableToolButton(ID_INFO_CLEAR, FALSE);
  EnableToolButton(ID_INFO_FIND, FALSE);
  m_bFilling = TRUE;
  // Favourites go before a title array, and a title array before date groups. A count without
  // records also enters here, so FillFavourites can log it.
  if (pFavourites || nCount > 0) {
    // Items already in the recent favourites file cannot be added to it again, so the add button
    // stays off for that list.
    EnableToolButton(ID_INFO_ADD_FAVOURITE, strKey2.Mid(1).Find(kRecentFavourites) < 0);
    EnableToolButton(ID_INFO_CLEAR, TRUE);
    FillFavourites(pFavourites, nCount);
  } else if (pArrayB) {
    FillTitles(pArrayB);
  } else if (pArrayA) {
    FillGroups(pArrayA);
  }
  m_bFilling = FALSE;
  // The fill methods select the current item when they find it; otherwise the first row is taken,
  // so a filled list has a selection.
  if (SelectedRow() < 0 && m_List.GetItemCount() > 0) SelectRow(0);
  Invalidate();
}

void CDlgKPInfoDataBrowse::FillFavourites(const InfoItemRecord* pFavourites, int nCount) {
  if (!pFavourites) {
    // A count without its records: nothing can be listed.
    WriteQuelboError(kBrowseSource, 1331, "\xD3\xD0\xB4\xED\xCE\xF3\xB5\xC4\xC4\xDA\xB4\xE6\xBF\xE9");  // 有错误的内存块
    return;
  }
  for (int i = 0; i < nCount; ++i) {
    const InfoItemRecord& record = pFavourites[i];
    const CString strTitle = record.m_entry.GetTitle();
    const CString strStamp = FormatDateTimeText(record.m_entry.m_lDate, INT32(record.m_entry.m_dwId));
    const CString strRow = strStamp.IsEmpty() ? strTitle : strStamp + "   " + strTitle;
    // Image 1 is more than an icon: RequestText and AddFavourite take it as the sign that the
    // row's data is a whole InfoItemRecord with its own keys. Rows of other kinds must not use it.
    const int nRow = m_List.InsertItem(LVIF_TEXT | LVIF_IMAGE, m_List.GetItemCount(), strRow, 0, 0, 1, 0);
    if (nRow < 0) {
      WriteQuelboError(kBrowseSource, 1349, "\xB2\xE5\xC8\xEB\xCA\xA7\xB0\xDC");  // 插入失败
      return;
    }
    BYTE* pCopy = CopyTitleRecord(&record, sizeof(InfoItemRecord));
    m_Rows.push_back(pCopy);
    m_List.SetItemData(nRow, DWORD_PTR(pCopy));
    // Compared by content, since the caller's item lies in other memory. From then on m_pCurrent
    // points to the row's own copy, which lives as long as the row.
    if (m_pCurrent && std::memcmp(m_pCurrent, pCopy, kInfoTitleRecordSize) == 0) {
      SelectRow(nRow);
      m_pCurrent = pCopy;
    }
  }
}

void CDlgKPInfoDataBrowse::FillTitles(const CPtrArray* pArrayB) {
  // A featured list makes the first entry of the array current, whatever the caller passed.
  if (m_strKeys[0].CompareNoCase(kFeaturedKey) == 0 && pArrayB->GetSize() > 0)
    m_pCurrent = static_cast<const BYTE*>(pArrayB->GetAt(0));
  const InfoUserRecord& user = GetInfoUserRecord();
  CHeaderCtrl* pHeader = m_List.GetHeaderCtrl();
  while (pHeader && pHeader->GetItemCount() > 3) m_List.DeleteColumn(3);
  m_SortDirections.resize(std::min<size_t>(m_SortDirections.size(), 3));
  m_bGradeColumn = FALSE;
  BOOL bFirstChecked = FALSE;
  const BYTE* pCurrentCopy = nullptr;
  for (INT_PTR i = 0; i < pArrayB->GetSize(); ++i) {
    const auto* pRecord = static_cast<const BYTE*>(pArrayB->GetAt(i));
    if (!pRecord) continue;
    // Only the first service item is examined: if it names a department, the list counts as
    // graded. The column itself also needs the user's switch, so SortRows tests both before
    // filling it.
    if (user.m_cRightsSwitch && IsServiceInfoItem(pRecord) && !bFirstChecked) {
      bFirstChecked = TRUE;
      if (InfoRecordInt(pRecord, INFOREC_DEPARTMENT) != -1) {
        if (user.m_nGradeColumnSwitch) {
          m_List.InsertColumn(3, kGradeColumn, LVCFMT_LEFT, 96);
          m_SortDirections.resize(4, 0);
        }
        m_bGradeColumn = TRUE;
      }
    }
    // Filtered records get no row, but the index i still counts them, so m_RowIndex and the
    // preselection refer to places in the caller's array.
    if (!PassesRightsFilter(pRecord, nullptr)) continue;
    BYTE* pCopy = CopyTitleRecord(pRecord, kInfoTitleRecordSize);
    m_Rows.push_back(pCopy);
    // RequestText also uses membership in this map to tell a record that came from a title array.
    m_RowIndex[pCopy] = int(i);
    // The preselected index wins over a match with the current item, even one found earlier. If
    // that record was filtered out, the match stands.
    if (g_nPreselect == int(i))
      pCurrentCopy = pCopy;
    else if (!pCurrentCopy && m_pCurrent &&
             (m_pCurrent == pRecord || std::memcmp(m_pCurrent, pRecord, kInfoTitleRecordSize) == 0))
      pCurrentCopy = pCopy;
  }
  m_pCurrent = pCurrentCopy;
  g_nPreselect = -1;
  // Nothing has been inserted yet: SortRows finds the list empty, takes m_Rows instead and creates
  // the rows in sorted order.
  SortRows(0, FALSE, TRUE);
  RecalcLayout();
}

void CDlgKPInfoDataBrowse::FillGroups(const CPtrArray* pArrayA) {
  std::vector<const InfoDateGroup*> groups;
  for (INT_PTR i = 0; i < pArrayA->GetSize(); ++i)
    if (const auto* pGroup = static_cast<const InfoDateGroup*>(pArrayA->GetAt(i))) groups.push_back(pGroup);
  // Newest date first; the stable sort keeps groups of the same date in the order they came.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const InfoDateGroup* a, const InfoDateGroup* b) { return a->m_dwDate > b->m_dwDate; });
  for (const InfoDateGroup* pGroup : groups) {
    CString strDate;
    if (pGroup->m_dwDate)
      strDate.Format("%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5", int(pGroup->m_dwDate / 10000), int(pGroup->m_dwDate / 100 % 100),
                     int(pGroup->m_dwDate % 100));
    for (INT_PTR k = 0; k < pGroup->m_list.GetSize(); ++k) {
      const auto* pRecord = static_cast<const BYTE*>(pGroup->m_list.GetAt(k));
      if (!pRecord) continue;
      const int nTime = InfoRecordInt(pRecord, INFOREC_TIME);
      CString strTime;
      // The time is one number, hhmmss: 93005 becomes 09:30:05. A time of 0 leaves the part out,
      // just as a date of 0 does above.
      if (nTime) strTime.Format("%02d:%02d:%02d", nTime / 10000, nTime / 100 % 100, nTime % 100);
      const CString strTitle = InfoRecordText(pRecord, INFOREC_TITLE, 64);
      const CString strStamp = strDate + strTime;
      const int nRow = m_List.InsertItem(m_List.GetItemCount(), strStamp.IsEmpty() ? strTitle : strStamp + "   " + strTitle);
      BYTE* pCopy = CopyTitleRecord(pRecord, kInfoTitleRecordSize);
      m_Rows.push_back(pCopy);
      m_List.SetItemData(nRow, DWORD_PTR(pCopy));
      if (m_pCurrent && std::memcmp(m_pCurrent, pRecord, kInfoTitleRecordSize) == 0) {
        m_pCurrent = pCopy;
        SelectRow(nRow);
      }
    }
  }
}

void CDlgKPInfoDataBrowse::SelectRow(int nRow) {
  // Callers may pass -1 or a row that has gone; the call then does nothing.
  if (nRow < 0 || nRow >= m_List.GetItemCount()) return;
  m_List.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_List.SetSelectionMark(nRow);
  m_List.EnsureVisible(nRow, FALSE);
}

int CDlgKPInfoDataBrowse::SelectedRow() const {
  return m_List.m_hWnd ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Compares pointers, not contents, so it finds only a row's own copy and answers -1 for null or a
// foreign record.
int CDlgKPInfoDataBrowse::FindRowOf(const BYTE* pRecord) const {
  for (int i = 0; pRecord && i < m_List.GetItemCount(); ++i)
    if (reinterpret_cast<const BYTE*>(m_List.GetItemData(i)) == pRecord) return i;
  return -1;
}

namespace {
#pragma pack(push, 1)
// The sorter is told only a record size and a key offset in bytes, so an entry has to be plain
// data. The row texts are CStrings and therefore stay outside, reached through the row number.
struct InfoSortEntry {
  BYTE* record;
  char key[64];
  INT32 row;  // where the record stood before the sort: its row text is kept there
};
#pragma pack(pop)
}  // namespace

// Sorts the records by one column and builds the list again from the result. The records stay
// where they are in memory, so pointers held in m_pCurrent and the maps remain valid.
void CDlgKPInfoDataBrowse::SortRows(int nColumn, BOOL bDescending, BOOL bKeep) {
  const int nSelected = SelectedRow();
  const BYTE* pKeep = nullptr;
  // The current item is kept in preference to the selected row; the pointer is taken now because
  // the rows are deleted below.
  if (bKeep) pKeep = m_pCurrent ? m_pCurrent : nSelected >= 0 ? reinterpret_cast<const BYTE*>(m_List.GetItemData(nSelected)) : nullptr;
  std::vector<BYTE*> rows;
  // A filled list is the source when there is one; right after FillTitles it is empty and m_Rows
  // holds the new records.
  if (m_List.GetItemCount() > 0) {
    for (int i = 0; i < m_List.GetItemCount(); ++i) rows.push_back(reinterpret_cast<BYTE*>(m_List.GetItemData(i)));
  } else {
    rows = m_Rows;
  }
  std::vector<InfoSortEntry> entries(rows.size());
  // Every row's text, made once: it is the title column's key and the row's text.
  std::vector<CString> texts(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    InfoSortEntry& e = entries[i];
    e.record = rows[i];
    e.row = INT32(i);
    std::memset(e.key, 0, sizeof e.key);
    texts[i] = FormatInfoTitleText(rows[i]);
    CString strKey;
    switch (nColumn) {
      case 1: strKey = InfoRecordText(rows[i], INFOREC_AUTHOR, 8); break;
      case 2: strKey = InfoRecordText(rows[i], INFOREC_SOURCE, 12); break;
      case 3: strKey = GetStarGradeText(DWORD(InfoRecordInt(rows[i], INFOREC_GRADE))); break;
      default: strKey = texts[i]; break;
    }
    // At most 63 bytes are copied, so the zeroed key stays terminated. Texts that agree in their
    // first 63 bytes therefore count as equal.
    std::memcpy(e.key, (LPCSTR)strKey, std::min<size_t>(size_t(strKey.GetLength()), sizeof e.key - 1));
  }
  if (!entries.empty()) {
    RecordSortSpec spec;
    spec.data = entries.data();
    spec.recordSize = SHORT(sizeof(InfoSortEntry));
    spec.keyOffset = SHORT(offsetof(InfoSortEntry, key));
    spec.keyType = 63;
    spec.first = 0;
    // "last" is the index of the final entry, not a count, so an empty set must not reach the
    // sorter.
    spec.last = int(entries.size()) - 1;
    if (bDescending)
      SortRecordsDescending(&spec);
    else
      SortRecordsAscending(&spec);
  }
  const int nToday = TodayDate();
  // The marks are read once per sort, from the file numbered by the first sorted record's item id.
  if (m_bSpecialList && m_nReadMarkSwitch && !entries.empty())
    LoadReadMarks(m_ReadMarks, InfoRecordInt(entries[0].record, INFOREC_ITEM_ID), "");
  const BOOL bGrade = m_bGradeColumn && GetInfoUserRecord().m_nGradeColumnSwitch;
  m_List.SetRedraw(FALSE);
  m_List.DeleteAllItems();
  int nKeepRow = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const BYTE* pRecord = entries[i].record;
    // The row's text is also the key of its read mark.
    const CString& strRow = texts[size_t(entries[i].row)];
    int nImage = 0;
    if (m_bSpecialList) {
      const BOOL bRead = m_ReadMarks.count(strRow) > 0;
      const BOOL bToday = InfoRecordInt(pRecord, INFOREC_DATE) >= nToday;
      // Today's items show 3 when read and 2 when not; older ones show 5 and 4. RequestText sets
      // the same numbers when an item is opened.
      nImage = bToday ? (bRead ? 3 : 2) : (bRead ? 5 : 4);
    }
    const int nRow = m_List.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, int(i), strRow, 0, 0, nImage, LPARAM(pRecord));
    // Records left without a row after a failed insert are still owned by m_Rows and freed with
    // it.
    if (nRow < 0) break;
    if (m_bSpecialList) {
      m_List.SetItemText(nRow, 1, InfoRecordText(pRecord, INFOREC_AUTHOR, 8));
      m_List.SetItemText(nRow, 2, InfoRecordText(pRecord, INFOREC_SOURCE, 12));
      if (bGrade) m_List.SetItemText(nRow, 3, GetStarGradeText(DWORD(InfoRecordInt(pRecord, INFOREC_GRADE))));
    }
    if (pKeep && pRecord == pKeep) nKeepRow = nRow;
  }
  m_List.SetRedraw(TRUE);
  if (nKeepRow >= 0) {
    // Set before SelectRow, so RequestText can tell a selection restored by the program from one
    // made by the user.
    m_bAutoSelection = TRUE;
    SelectRow(nKeepRow);
  }
}

void CDlgKPInfoDataBrowse::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* pView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  CHeaderCtrl* pHeader = m_List.GetHeaderCtrl();
  const int nColumns = pHeader ? pHeader->GetItemCount() : 1;
  // The column number indexes m_SortDirections, so it is held within the columns that exist.
  const int nColumn = std::clamp(pView->iSubItem, 0, std::max(0, nColumns - 1));
  if (m_SortDirections.size() < size_t(nColumns)) m_SortDirections.resize(size_t(nColumns), 0);
  // The stored value is the direction for the coming click. The first click on a column sorts
  // ascending and the next descending; clicking another column resets this one to ascending.
  const BYTE bDescending = m_SortDirections[size_t(nColumn)];
  SortRows(nColumn, bDescending, TRUE);
  for (size_t i = 0; i < m_SortDirections.size(); ++i)
    m_SortDirections[i] = i == size_t(nColumn) ? BYTE(!bDescending) : 0;
  *pResult = 0;
}

void CDlgKPInfoDataBrowse::ParseNewsList(const CString& strText) {
  // In this mode ActivateRow shows the kept body of a row instead of sending a request.
  m_nBrowseMode = INFOBROWSE_NEWS;
  FreeRows();
  m_NewsTexts.clear();
  for (const NewsListEntry& entry : ParseNewsListText(strText)) {
    auto* pRecord = new BYTE[kInfoTitleRecordSize]();
    SetInfoRecordInt(pRecord, INFOREC_DATE, entry.lDate);
    SetInfoRecordInt(pRecord, INFOREC_TIME, entry.lTime);
    // At most 243 bytes are copied into the zeroed record; the row text and the body keep their
    // full length.
    std::memcpy(pRecord + INFOREC_TITLE, (LPCSTR)entry.strTitle, std::min(entry.strTitle.GetLength(), 243));
    CString strRow;
    strRow.Format("%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5 %02d:%02d:%02d   %s", entry.lDate / 10000, entry.lDate / 100 % 100,
                  entry.lDate % 100, entry.lTime / 10000, entry.lTime / 100 % 100, entry.lTime % 100,
                  (LPCSTR)entry.strTitle);
    const int nRow = m_List.InsertItem(m_List.GetItemCount(), strRow);
    m_List.SetItemData(nRow, DWORD_PTR(pRecord));
    m_Rows.push_back(pRecord);
    // The row's text is found through this table: any number of rows tell apart.
    m_NewsRows[pRecord] = int(m_NewsTexts.size());
    // One byte holds no more than 255, so later rows all carry that value; m_NewsRows is what
    // finds the right body.
    pRecord[INFOREC_SUBKIND] = BYTE(std::min<size_t>(m_NewsTexts.size(), 255));
    m_NewsTexts.push_back(entry.strBody);
  }
  // Selected only after every body is stored, so an activation caused by it finds its text.
  if (m_List.GetItemCount() > 0) SelectRow(0);
}

// Takes over the string the fetch thread posted and frees it on return. ShowInfo passes it on to
// ParseNewsList as the third key.
LRESULT CDlgKPInfoDataBrowse::OnNewsText(WPARAM, LPARAM lParam) {
  std::unique_ptr<CString> pText(reinterpret_cast<CString*>(lParam));
  if (pText) ShowInfo("", nullptr, nullptr, nullptr, nullptr, "", "", *pText, "", nullptr, 0, INFOSHOW_PARSE_NEWS);
  return 0;
}

LRESULT CDlgKPInfoDataBrowse::OnListReport(WPARAM wParam, LPARAM lParam) { return ActivateRow(wParam, lParam); }

// The meaning of lRecord depends on the code: usually a row's record, but an attachment number for
// INFOLIST_ATTACHMENT. The codes that do not carry a record are handled before it is read, except
// in news and no-grade mode, which take no attachments.
LRESULT CDlgKPInfoDataBrowse::ActivateRow(WPARAM wCode, LPARAM lRecord) {
  if (wCode == INFOLIST_OWNER_ACTIVE) {
    if (m_pOwner)
      if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SetActiveView(DYNAMIC_DOWNCAST(CView, m_pOwner));
    return 0;
  }
  if (wCode == INFOLIST_ASK_TEMPLATE) return LRESULT(m_nTemplate);
  const auto* pRecord = reinterpret_cast<const BYTE*>(lRecord);
  if (m_nBrowseMode == INFOBROWSE_NEWS) {
    // The pointer serves only as a key, so one that belongs to no news row is ignored.
    const auto it = m_NewsRows.find(pRecord);
    if (it != m_NewsRows.end() && size_t(it->second) < m_NewsTexts.size()) {
      SetTitleLine("  " + InfoRecordText(pRecord, INFOREC_TITLE, 64));
      ShowInView(m_NewsTexts[size_t(it->second)], -1);
    }
    return 0;
  }
  // Without the needed grade, every activation ends in the tip and no request goes out.
  if (m_nBrowseMode == INFOBROWSE_NO_GRADE) {
    ShowGradeTip(TRUE);
    return 0;
  }
  if (wCode == INFOLIST_ATTACHMENT) return DownloadAttachment(int(lRecord));
  ShowGradeTip(FALSE);
  if (!pRecord) {
    ClearView();
    SetAttachmentItem(0, nullptr);
    return 0;
  }
  ClearView();
  const int nRow = FindRowOf(pRecord);
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  // The row's image tells RequestText how to read the record. If the record has no row, the
  // selected row's image stands in.
  item.iItem = nRow >= 0 ? nRow : SelectedRow();
  if (item.iItem >= 0) m_List.GetItem(&item);
  RequestText(pRecord, item.iItem >= 0 ? item.iImage : 0);
  return 0;
}

void CDlgKPInfoDataBrowse::RequestText(const BYTE* pRecord, int nImage) {
  CString k1 = m_strKeys[0], k2 = m_strKeys[1], k3 = m_strKeys[2], k4 = m_strKeys[3];
  StockKey key = m_Stock;
  BOOL bKey = m_pStock != nullptr || key.m_wMarketType != 0;
  const BOOL bAuto = m_bAutoSelection;
  // The flag holds for one request, so the next activation counts as the user's own unless
  // SortRows sets it again.
  m_bAutoSelection = FALSE;
  SetAttachmentItem(0, nullptr);
  // A favourite may come from any list, so its own stored keys and stock replace those of the list
  // on display.
  if (nImage == 1) {
    const auto* pFavourite = reinterpret_cast<const InfoItemRecord*>(pRecord);
    SplitInfoKeyFields(FieldText(pFavourite->m_szKey, sizeof pFavourite->m_szKey), k1, k2, k3, k4);
    std::memcpy(&key, pFavourite->m_value, std::min(sizeof key, sizeof pFavourite->m_value));
    bKey = key.m_wMarketType != 0;
  } else {
    // CountLinkedFields gives the number of attachments; a count of 0 leaves no attachment item
    // set.
    if (IsServiceInfoItem(pRecord)) SetAttachmentItem(CountLinkedFields(pRecord), pRecord);
    const InfoUserRecord& user = GetInfoUserRecord();
    if (user.m_nItemRequestSwitch == 1 && m_RowIndex.count(pRecord) && !bAuto)
      WriteQuelboError(kBrowseSource, __LINE__, "the info service's item report waits for the service functions");
  }
  if (pRecord[INFOREC_KIND] == kServiceItemKind && m_nReadMarkSwitch) {
    const CString strKey = FormatInfoTitleText(pRecord);
    // An unread item is marked in three places at once: the file, the map and the row's icon. The
    // key is the row's text, the same one SortRows looks up.
    if (!m_ReadMarks.count(strKey)) {
      const int nId = InfoRecordInt(pRecord, INFOREC_ITEM_ID);
      AddReadMark(strKey, nId, "");
      m_ReadMarks[strKey] = nId;
      const int nRow = FindRowOf(pRecord);
      if (nRow >= 0)
        m_List.SetItem(nRow, 0, LVIF_IMAGE, nullptr, InfoRecordInt(pRecord, INFOREC_DATE) < TodayDate() ? 5 : 3, 0, 0, 0);
    }
  }
  SetTitleLine("  " + InfoRecordText(pRecord, INFOREC_TITLE, 64));
  int nLength = 0;
  // The dialog's address, cut to 32 bits, travels as the requester, and OnCommData compares it
  // with the same cut value. The new sequence number makes answers to earlier requests fail its
  // check.
  BYTE* pRequest = BuildInfoRequest(bKey ? &key : nullptr, NextPacketSequence(1), &nLength, INFO_REQ_TEXT, k1,
                                    INT32(reinterpret_cast<INT_PTR>(this)),
                                    reinterpret_cast<const InfoListEntry*>(pRecord), k2, k3, k4);
  if (pRequest && nLength > 0)
    if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendRequestRouted(pRequest, nLength, 1, 0);
  delete[] pRequest;
}

LRESULT CDlgKPInfoDataBrowse::OnCommData(WPARAM wParam, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // The data must hold at least a whole header before the copy below reads one.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->total < sizeof(RequestHeader)) return 0;
  RequestHeader head;
  std::memcpy(&head, pNotify->data, sizeof head);
  // An answer that does not carry the current sequence number is dropped, so a slow answer cannot
  // replace the text of a newer choice.
  if (head.m_cSequence != NextPacketSequence(0)) return 0;
  if ((head.m_wType == INFO_ANSWER_LIST || head.m_wType == INFO_ANSWER_SECRET_LIST) &&
      head.m_lRequester == INFOTREE_REQUESTER) {
    // The tree's title list: its items listed under the key they were asked by.
    CPtrArray titles;
    // The caption and keys are the ones ExpectTitles or SendTitleRefresh stored for this answer.
    // ShowInfo copies the titles, so they are freed right after.
    if (GetInfoTypePath(101, pNotify, &titles, nullptr))
      ShowInfo(m_strExpectKey1, nullptr, m_bExpectStock ? &m_ExpectStock : nullptr, nullptr, &titles,
               m_strExpectCaption, nullptr, m_strExpectKey3, m_strExpectKey4, nullptr, 0, INFOSHOW_FOCUS);
    FreeInfoEntryList(titles);
    return 0;
  }
  // The other answers belong to whoever asked for them; this test must use the same 32-bit cut as
  // RequestText.
  if (head.m_lRequester != INT32(reinterpret_cast<INT_PTR>(this))) return 0;
  (void)wParam;
  if (head.m_wType == INFO_REQ_ITEM) {
    InfoAnswerView view;
    // The attachments may have been replaced since the request, so the remembered index is checked
    // again.
    if (ReadInfoAnswer(pNotify->data, int(pNotify->total), view) && m_nAttachmentIndex >= 0 &&
        m_nAttachmentIndex < m_Attachments.GetSize())
      OpenAttachmentData(reinterpret_cast<const BYTE*>(view.text), view.dataLength,
                         InfoAttachmentName(static_cast<const InfoAttachment*>(m_Attachments[m_nAttachmentIndex])));
    return 0;
  }
  if (head.m_wType == INFO_ANSWER_TEXT && m_pView) OnTextAnswer(pNotify);
  return 0;
}

void CDlgKPInfoDataBrowse::OnTextAnswer(const CommNotify* pNotify) {
  InfoAnswerView view;
  if (!ReadInfoAnswer(pNotify->data, int(pNotify->total), view)) {
    WriteQuelboError(kBrowseSource, __LINE__, "an info text answer is shorter than it says");
    return;
  }
  // The answer is read against the row selected now, since that record decides how the data is cut
  // and displayed.
  const int nRow = SelectedRow();
  const BYTE* pRecord = nRow >= 0 ? reinterpret_cast<const BYTE*>(m_List.GetItemData(nRow)) : nullptr;
  CString strText;
  // An item of the service ends with its zero-padded attachment names: it is cut by its record
  // from the whole data, not at the first zero byte.
  const BOOL bServiceItem = pRecord && IsServiceInfoItem(pRecord);
  if (!ParseInfoContent(bServiceItem ? pRecord : nullptr, view.text, bServiceItem ? view.dataLength : view.length,
                        strText, m_Attachments))
    strText.Empty();
  if (!pRecord || !IsServiceInfoItem(pRecord)) {
    ShowInView(strText, -1);
    return;
  }
  CString strFile;
  // Service items are shown from a file, with the extension .mht for subkind 2 and .htm otherwise.
  // The counter gives each page of this run a name of its own.
  strFile.Format(pRecord[INFOREC_SUBKIND] == 2 ? "%s%d.mht" : "%s%d.htm", (LPCSTR)GetPathOfType(PATH_HTML),
                 g_nHtmlCounter++);
  CFile file;
  if (!file.Open(strFile, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) {
    WriteQuelboError(kBrowseSource, __LINE__, "cannot write the info text file " + strFile);
    return;
  }
  file.Write((LPCSTR)strText, UINT(strText.GetLength()));
  file.Close();
  m_strShownText = strText;
  m_pView->ShowInfoPage(strFile, 0);
}

LRESULT CDlgKPInfoDataBrowse::OnClickUrl(WPARAM, LPARAM lParam) {
  CString strAddress = reinterpret_cast<LPCSTR>(lParam);
  // In capitals the key words below match however the link was written.
  strAddress.MakeUpper();
  // The second "&" part after the keyword: the link's argument; empty when the link has none.
  auto argument = [&](LPCSTR pszWord, BOOL& bGiven) {
    CStringArray parts;
    // "KPINFOATTATCH&3" splits into the word and "3", and "3" is the argument. Text before the
    // word is cut off first, so an earlier "&" does no harm.
    SplitString(strAddress.Mid(strAddress.Find(pszWord)), "&", parts);
    bGiven = parts.GetSize() > 1;
    return bGiven ? parts[1] : CString();
  };
  BOOL bGiven = FALSE;
  // An address taken here is no page: the answer tells the view to cancel its navigation,
  // which would otherwise leave the item's text for an error page.
  if (strAddress.Find("KPINFOATTATCH") >= 0) {
    const CString strIndex = argument("KPINFOATTATCH", bGiven);
    if (!strIndex.IsEmpty()) DownloadAttachment(atoi(strIndex));
    return 1;
  }
  if (strAddress.Find("KPINFOQUICKUPDATE") >= 0) {
    OnGradeApply();
    return 1;
  }
  if (strAddress.Find("KPINFORESERVATION") >= 0) {
    // The link names the column the user is offered to reserve.
    const CString strNumber = argument("KPINFORESERVATION", bGiven);
    if (bGiven) {
      CDlgWqZiXunInfo dialog(this);
      dialog.m_nMode = 2;
      dialog.m_nReservation = atoi(strNumber);
      dialog.DoModal();
    }
    return 1;
  }
  return 0;
}

void CDlgKPInfoDataBrowse::ShowGradeTip(BOOL bShow) {
  if (bShow) {
    const CString strIni = GetPathOfType(PATH_SETTING) + "Send_UpdateGrade.ini";
    CString strBody;
    CStdioFile file;
    // The tip's body comes from this file. When it is missing it is created with the built-in
    // link; if that fails too, the name list placeholder is used.
    if (file.Open(strIni, CFile::modeRead | CFile::shareDenyNone)) {
      for (CString strLine; file.ReadString(strLine);) strBody += strLine;
      file.Close();
    } else if (file.Open(strIni, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) {
      file.WriteString(kUpgradeLink);
      file.Close();
      strBody = kUpgradeLink;
    } else {
      strBody = kNameList;
    }
    CString strPage = CString(kNoRights) + "<DIV>  </DIV>\r\n<DIV>  </DIV>\r\n<DIV>  </DIV>" + strBody;
    CString strLink;
    // Gives "&KPINFOQUICKUPDATE&,-1"; OnClickUrl recognises the word in it and calls OnGradeApply.
    strLink.Format("&%s&,%i", "KPINFOQUICKUPDATE", -1);
    // The longer placeholder goes first because the shorter one is its beginning; the other order
    // would spoil the link address.
    strPage.Replace("KavHTML_Replace_Info_Href", strLink);
    strPage.Replace("KavHTML_Replace_Info", kUpgradeNow);
    CString strFile;
    strFile.Format("%s%s.htm", (LPCSTR)GetPathOfType(PATH_HTML), "UpdateGradeTip");
    CFile page;
    if (page.Open(strFile, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) {
      page.Write((LPCSTR)strPage, UINT(strPage.GetLength()));
      page.Close();
      m_strShownText = strPage;
      if (m_pView) m_pView->ShowInfoPage(strFile, 0);
    }
  } else if (m_pViewWnd && m_pViewWnd->m_hWnd && !m_strShownText.IsEmpty()) {
    ShowInView("", 0);
  }
  RecalcLayout();
}

// Keeps a pointer to the row's record, not a copy, so it has to be cleared before the rows are
// freed. A count of 0 clears it whatever item is passed.
void CDlgKPInfoDataBrowse::SetAttachmentItem(int nCount, const BYTE* pItem) {
  FreeInfoAttachments(m_Attachments);
  m_pAttachmentItem = nCount ? pItem : nullptr;
  RecalcLayout();
}

int CDlgKPInfoDataBrowse::DownloadAttachment(int nIndex) {
  m_nAttachmentIndex = nIndex;
  if (!m_pAttachmentItem) return 0;
  BYTE copy[kInfoTitleRecordSize];
  // Works on a copy, because the path is overwritten below with the attachment's name and the
  // row's record must stay as it is.
  std::memcpy(copy, m_pAttachmentItem, sizeof copy);
  CString strDir = InfoRecordText(copy, INFOREC_PATH, 80);
  const int slash = std::max(strDir.ReverseFind('\\'), strDir.ReverseFind('/'));
  strDir = slash >= 0 ? strDir.Left(slash + 1) : CString();
  std::memset(copy + INFOREC_PATH, 0, 80);
  CString strName;
  const INT32 lCountFlag = InfoRecordInt(copy, INFOREC_COUNT_FLAG);
  int nEntry = nIndex;
  // With a count flag the number counts from 1, and 0 also means the first. Flag 12 and number 3
  // give "12  3", and zeros for the blanks make it "12003".
  if (lCountFlag != 0) {
    if (nEntry > 0) --nEntry;
    if (nEntry < 0 || nEntry >= m_Attachments.GetSize()) return 0;
    strName.Format("%d%3d", lCountFlag, nEntry + 1);
    strName.Replace(' ', '0');
    strName = strName.Left(79);
  } else {
    // Without the flag the number counts from 0 and picks a 4-byte field of the record; the name
    // is the item's folder followed by that value.
    if (nEntry < 0 || nEntry >= CountLinkedFields(copy) || nEntry >= m_Attachments.GetSize()) return 0;
    strName.Format("%s%i", (LPCSTR)strDir, InfoRecordInt(copy, INFOREC_ATTACHMENTS + 4 * nEntry));
  }
  // The 80-byte field was zeroed above, and at most 79 bytes are copied, so the name stays
  // terminated.
  std::memcpy(copy + INFOREC_PATH, (LPCSTR)strName, std::min(strName.GetLength(), 79));
  const CString strDisplay = InfoAttachmentName(static_cast<const InfoAttachment*>(m_Attachments[nEntry]));
  // One download window at a time: an open one is destroyed before the next is made.
  if (m_pDownload && m_pDownload->GetSafeHwnd()) m_pDownload->DestroyWindow();
  auto* pDownload = new CDlgDownloadAttachFile(CWnd::GetDesktopWindow(), &m_pDownload, IDD_ATTACH_DOWNLOAD);
  int nLength = 0;
  const BOOL bKey = m_Stock.m_wMarketType != 0;
  // The requester is the download window, not this dialog, so this dialog's OnCommData leaves the
  // answer alone.
  BYTE* pRequest = BuildInfoRequest(bKey ? &m_Stock : nullptr, NextPacketSequence(1), &nLength, INFO_REQ_ITEM,
                                    m_strKeys[0], INT32(reinterpret_cast<INT_PTR>(pDownload)),
                                    reinterpret_cast<const InfoListEntry*>(copy), m_strKeys[1], m_strKeys[2],
                                    m_strKeys[3]);
  if (!pRequest || nLength <= 0) {
    delete[] pRequest;
    delete pDownload;
    return 0;
  }
  pDownload->m_strCaption = "\xCF\xC2\xD4\xD8\xB8\xBD\xBC\xFE";  // 下载附件
  pDownload->m_strLabel = "\xB8\xBD\xBC\xFE\xC3\xFB\xB3\xC6";    // 附件名称
  pDownload->m_strLocalPath = strDisplay;
  pDownload->SetRequest(pRequest, nLength);
  delete[] pRequest;
  if (!pDownload->CreateModeless()) {
    delete pDownload;
    return 0;
  }
  pDownload->CenterWindow();
  pDownload->ShowWindow(SW_SHOW);
  return 1;
}

void CDlgKPInfoDataBrowse::OnAddFavourites() {
  for (int nRow = m_List.GetNextItem(-1, LVNI_SELECTED); nRow >= 0; nRow = m_List.GetNextItem(nRow, LVNI_SELECTED))
    AddFavourite(nRow);
}

void CDlgKPInfoDataBrowse::SendInfoMenuItem(const CInfoMenuItem& item) {
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return;
  const UINT nMessage = GetInfoModuleOperateMessage();
  for (INT32 nCommand : {30756, 30757, 30758}) {
    // The record holds addresses of this call's data, so the message has to be sent, not posted.
    INT_PTR record[7] = {INT_PTR(m_hWnd), 1, nCommand, 1, INT_PTR(nMessage), 2, INT_PTR(&item)};
    pFrame->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(record));
  }
}

void CDlgKPInfoDataBrowse::AddFavourite(int nRow) {
  if (nRow < 0) return;
  LVITEM item{};
  item.mask = LVIF_IMAGE | LVIF_PARAM;
  item.iItem = nRow;
  if (!m_List.GetItem(&item)) return;
  const auto* pRecord = reinterpret_cast<const BYTE*>(item.lParam);
  if (!pRecord) return;
  CString k1 = m_strKeys[0], k2 = m_strKeys[1], k3 = m_strKeys[2], k4 = m_strKeys[3];
  BYTE value[8] = {};
  // A favourite keeps the keys and stock stored with it; any other row is saved with those of the
  // current list. The value stays zero when no stock is set.
  if (item.iImage == 1) {
    const auto* pFavourite = reinterpret_cast<const InfoItemRecord*>(pRecord);
    SplitInfoKeyFields(FieldText(pFavourite->m_szKey, sizeof pFavourite->m_szKey), k1, k2, k3, k4);
    std::memcpy(value, pFavourite->m_value, sizeof value);
  } else if (m_Stock.m_wMarketType) {
    std::memcpy(value, &m_Stock, std::min(sizeof value, sizeof m_Stock));
  }
  const CString strFile = GetFavoritesPath("") + kRecentFavourites;
  const auto* pEntry = reinterpret_cast<const InfoListEntry*>(pRecord);
  // An item already in the file is not written twice, but the message and the menu entries follow
  // in either case.
  if (!IsInfoItemInFile(pEntry, strFile)) AppendInfoItemToFile(pEntry, value, k1, k2, k3, k4, strFile);
  ::MessageBox(m_hWnd, "\xB3\xC9\xB9\xA6\xBC\xD3\xC8\xEB\xD7\xCA\xD1\xB6\xCA\xD5\xB2\xD8\xBC\xD0!", kPromptCaption,
               MB_OK);  // 成功加入资讯收藏夹!
  CString strTitle = strFile.Mid(strFile.ReverseFind('\\') + 1);
  if (strTitle.ReverseFind('.') > 0) strTitle = strTitle.Left(strTitle.ReverseFind('.'));
  if (IShellCommands* pShell = GetShellCommands()) pShell->AddUserInfoItem(kMyFavourites, strTitle, 5, strFile);
  CInfoMenuItem menuItem;
  menuItem.m_strCaption = kMyFavourites;
  menuItem.m_strName = strTitle;
  menuItem.m_nKind = 5;
  menuItem.m_strPath = strFile;
  menuItem.m_nFlag = 0;
  SendInfoMenuItem(menuItem);
}

BOOL CDlgKPInfoDataBrowse::SaveItemAs(const BYTE* pRecord, LPCSTR pszPath) {
  if (!pRecord) return FALSE;
  CString strPath = pszPath ? pszPath : "";
  if (strPath.IsEmpty()) {
    CString strName = InfoRecordText(pRecord, INFOREC_TITLE, 64);
    MakeValidFileName(strName);
    CQevFileDialogBase dialog(FALSE, nullptr, strName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dialog.DoModal() != IDOK) return FALSE;
    strPath = dialog.GetPathName();
  }
  // The extension is added to a given path as well as to a picked one: "a" becomes "a.htm" in web
  // mode and "a.txt" otherwise.
  strPath += m_pView && m_pView->IsWebMode() ? ".htm" : ".txt";
  CFile file;
  if (!file.Open(strPath, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone)) {
    WriteQuelboError(kBrowseSource, __LINE__, "cannot create " + strPath);
    return FALSE;
  }
  // Writes the text on display, whichever record was passed, so the record should be the one being
  // shown.
  file.Write((LPCSTR)m_strShownText, UINT(m_strShownText.GetLength()));
  file.Close();
  return TRUE;
}

void CDlgKPInfoDataBrowse::OnSaveAs() {
  if (m_nTemplate == IDD_INFO_BROWSE_EMBEDDED) {
    ::MessageBox(m_hWnd, "\xCE\xDE\xC8\xA8\xB1\xA3\xB4\xE6\xA1\xA3", kPromptCaption, MB_OK);  // 无权保存。
    return;
  }
  const int nRow = SelectedRow();
  if (nRow >= 0) SaveItemAs(reinterpret_cast<const BYTE*>(m_List.GetItemData(nRow)));
}

void CDlgKPInfoDataBrowse::OnClearData() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, 1, "\xC9\xBE\xB3\xFD\xD1\xA1\xD6\xD0");              // 删除选中
  menu.AppendMenu(MF_STRING, 2, "\xC9\xBE\xB3\xFD\xCB\xF9\xD3\xD0\xCA\xFD\xBE\xDD");  // 删除所有数据
  CPoint pt;
  GetCursorPos(&pt);
  const UINT nChoice = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, pt.x, pt.y, this);
  // For a favourites list the second key is the path of its file. ShowInfo enables this command
  // for favourites only, which the record size used below depends on.
  const CString strFile = m_strKeys[1];
  if (nChoice == 1) {
    CFile file;
    // The file is emptied and written again from the rows that are not selected, so this must come
    // before the selected rows are deleted.
    if (file.Open(strFile, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) {
      for (int i = 0; i < m_List.GetItemCount(); ++i)
        if (!(m_List.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
          file.Write(reinterpret_cast<const void*>(m_List.GetItemData(i)), sizeof(InfoItemRecord));
      file.Close();
    }
    // Runs backwards because deleting a row renumbers those after it. The records themselves stay
    // in m_Rows until FreeRows.
    for (int i = m_List.GetItemCount() - 1; i >= 0; --i)
      if (m_List.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) m_List.DeleteItem(i);
    ClearView();
    SetTitleLine("");
    const int nFocus = m_List.GetNextItem(-1, LVNI_FOCUSED);
    if (nFocus >= 0) SelectRow(nFocus);
  } else if (nChoice == 2) {
    if (::MessageBox(m_hWnd, "\xCA\xC7\xB7\xF1\xC7\xE5\xBF\xD5\xCB\xF9\xD3\xD0\xCA\xFD\xBE\xDD?", kPromptCaption,
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)  // 是否清空所有数据?
      return;
    CString strCaption;
    GetWindowText(strCaption);
    // The window's caption is the name under which the list is taken out of the user items.
    if (IShellCommands* pShell = GetShellCommands()) pShell->RemoveUserInfoItem(kMyFavourites, strCaption);
    RemoveOrEmptyFile(strFile, TRUE);
    FreeRows();
    ClearView();
    SetTitleLine("");
  }
}

void CDlgKPInfoDataBrowse::OnFind() {
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->OnMainCommand(28509);
}

void CDlgKPInfoDataBrowse::OnGradeApply() {
  // The page frame opens the grade application for the main window's message.
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->PostMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + 108, 38);
}

void CDlgKPInfoDataBrowse::SendTitleRefresh() {
  // Without a list name in either key there is nothing to ask for.
  if (m_strKeys[1].IsEmpty() && m_strKeys[2].IsEmpty()) return;
  const WORD wType = m_strKeys[3].CompareNoCase("secrettree.ini") == 0 ? INFO_REQ_SECRET_LIST : INFO_REQ_LIST;
  int nLength = 0;
  // Asks under the tree's requester number, so the answer takes the title list branch of
  // OnCommData. The keys and caption stored below are what that branch shows the list with.
  BYTE* pRequest = BuildInfoRequest(nullptr, NextPacketSequence(1), &nLength, wType, kFeaturedKey,
                                    INFOTREE_REQUESTER, nullptr, m_strKeys[1], m_strKeys[2], m_strKeys[3]);
  if (pRequest && nLength > 0) {
    reinterpret_cast<RequestHeader*>(pRequest)->m_wOption = 1;
    m_strExpectKey1 = kFeaturedKey;
    m_strExpectKey3 = m_strKeys[2];
    m_strExpectKey4 = m_strKeys[3];
    GetWindowText(m_strExpectCaption);
    m_bExpectStock = FALSE;
    if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendRequestRouted(pRequest, nLength, 5, 0);
  }
  delete[] pRequest;
}

void CDlgKPInfoDataBrowse::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == INFOBROWSE_REFRESH_TIMER) {
    // Only a service list refreshes itself, and not while the window is minimised. ShowInfo leaves
    // the selection alone if the answer brings the same list.
    if (!IsIconic() && m_bSpecialList) SendTitleRefresh();
    return;
  }
  CQevBaseDialog::OnTimer(nIDEvent);
}

BOOL CDlgKPInfoDataBrowse::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_MOUSEMOVE && m_ToolBar.m_hWnd && pMsg->hwnd == m_ToolBar.m_hWnd) {
    CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
    const int nButton = m_ToolBar.GetToolBarCtrl().HitTest(&pt);
    if (nButton >= 0) {
      CString strText;
      strText.LoadString(m_ToolBar.GetItemID(nButton));
      // The part before the line break serves as the tip; a string without one is used whole.
      if (strText.Find('\n') >= 0) strText = strText.Left(strText.Find('\n'));
      CPoint ptScreen(pt);
      m_ToolBar.ClientToScreen(&ptScreen);
      if (!strText.IsEmpty()) ShowTipDialog(ptScreen.x, ptScreen.y, strText, strText, 0, FALSE);
    }
  }
  // Function keys are meant for the page, so they are handed to HandleKey and not processed by the
  // dialog as well.
  if (pMsg->message == WM_KEYDOWN && (pMsg->lParam == 0x1000 || (pMsg->wParam >= VK_F1 && pMsg->wParam <= VK_F12))) {
    HandleKey(UINT(pMsg->wParam), pMsg->lParam);
    return TRUE;
  }
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

// F12 goes to the frame as a command. Other keys go to the current view, which is made active
// first; without a page frame the key is dropped.
void CDlgKPInfoDataBrowse::HandleKey(UINT nChar, LPARAM lParam) {
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return;
  if (nChar == VK_F12) {
    pFrame->SendMessage(WM_COMMAND, 28912);
    return;
  }
  if (CWnd* pView = pFrame->GetCurrentView()) {
    pFrame->SetActiveView(DYNAMIC_DOWNCAST(CView, pView));
    pView->SendMessage(WM_KEYDOWN, nChar, lParam);
  }
}

// Must be called before the tree's answer arrives, since OnCommData lists the titles under these
// values. Null texts become empty, and the stock is copied so the caller's may go.
void CDlgKPInfoDataBrowse::ExpectTitles(LPCSTR pszKey1, const StockKey* pStock, LPCSTR pszCaption, LPCSTR pszKey3,
                                        LPCSTR pszKey4) {
  m_strExpectKey1 = pszKey1 ? pszKey1 : "";
  m_strExpectKey3 = pszKey3 ? pszKey3 : "";
  m_strExpectKey4 = pszKey4 ? pszKey4 : "";
  m_strExpectCaption = pszCaption ? pszCaption : "";
  m_bExpectStock = pStock != nullptr;
  if (pStock) m_ExpectStock = *pStock;
}

BOOL CDlgKPInfoDataBrowse::OnEraseBkgnd(CDC* pDC) {
  if (!m_TitleLine.m_hWnd) return TRUE;
  CRect rcTitle;
  m_TitleLine.GetWindowRect(&rcTitle);
  ScreenToClient(&rcTitle);
  // Only the strip behind the toolbar is painted, starting one pixel above the title line;
  // answering TRUE skips the default erasing and its flicker.
  CRect rcStrip(rcTitle.right, rcTitle.top - 1, rcTitle.right + kToolBarWidth, rcTitle.bottom);
  pDC->FillSolidRect(&rcStrip, GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

void CDlgKPInfoDataBrowse::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_nTemplate == IDD_INFO_BROWSE) CSplitterBarTracker::OnMouseMove(nFlags, point, this);
  CQevBaseDialog::OnMouseMove(nFlags, point);
}

void CDlgKPInfoDataBrowse::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_nTemplate == IDD_INFO_BROWSE) {
    CSplitterBarTracker::OnLButtonDown(nFlags, point, this);
  } else if (m_pOwner) {
    // A click in an embedded browser makes the owner the frame's active view.
    ActivateRow(INFOLIST_OWNER_ACTIVE, 0);
  }
  CQevBaseDialog::OnLButtonDown(nFlags, point);
}

void CDlgKPInfoDataBrowse::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nTemplate == IDD_INFO_BROWSE) CSplitterBarTracker::OnLButtonUp(nFlags, point, this);
  CQevBaseDialog::OnLButtonUp(nFlags, point);
}

void CDlgKPInfoDataBrowse::OnCancel() {
  if (m_nTemplate == IDD_INFO_BROWSE_EMBEDDED) {
    // An embedded browser does not close itself; its owner gets the cancel command and decides.
    if (m_pOwner) m_pOwner->SendMessage(WM_COMMAND, IDCANCEL);
    return;
  }
  DestroyWindow();
}

void CDlgKPInfoDataBrowse::OnDestroy() {
  KillTimer(INFOBROWSE_REFRESH_TIMER);
  UnregisterDataWindow(this);
  if (m_pDownload && m_pDownload->GetSafeHwnd()) m_pDownload->DestroyWindow();
  // A minimised window reports the rectangle of its icon state, so its placement is not saved.
  // Embedded browsers take their place from the page and save none either.
  if (m_nTemplate == IDD_INFO_BROWSE && !IsIconic()) {
    int values[8];
    CRect rc;
    GetWindowRect(&rc);
    values[0] = rc.left;
    values[1] = rc.top;
    values[2] = rc.Width();
    values[3] = rc.Height();
    m_List.GetWindowRect(&rc);
    values[4] = rc.Width();
    values[5] = rc.Height();
    // If there is no view, the rectangle still holds the list's size, and that is written.
    if (m_pViewWnd && m_pViewWnd->m_hWnd) m_pViewWnd->GetWindowRect(&rc);
    values[6] = rc.Width();
    values[7] = rc.Height();
    const CString strProfile = ProfileFile();
    for (int i = 0; i < 8; ++i) {
      CString strValue;
      strValue.Format("%d", values[i]);
      WritePrivateProfileString(kPlacementSection, kPlacementKeys[i], strValue, strProfile);
    }
  }
  // Cleared here already, before the object is deleted, so ShowInfoItem and GetReceiver no longer
  // find a window that is being destroyed.
  if (m_ppTop && *m_ppTop == this) *m_ppTop = nullptr;
  if (g_pPageBrowse == this) g_pPageBrowse = nullptr;
  CQevBaseDialog::OnDestroy();
}

// The dialog deletes itself after its last message, so it has to be created with new and not
// touched after DestroyWindow.
void CDlgKPInfoDataBrowse::PostNcDestroy() { delete this; }
