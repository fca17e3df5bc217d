/*
 * Runs a modeless dialog in which info items are written, submitted, listed, loaded and voided.
 * Requests leave through SendRecord and answers come back in OnCommData, which matches them by
 * requester key and packet sequence and passes them to the title, body, attachment or text
 * handler. m_Entries owns the title entries, and the title rows hold bare pointers to them.
 * m_Attachments, the attachment rows and m_nUsedBytes describe the same files and must change
 * together. Attachments of a loaded item are fetched one after another, each answer starting the
 * next request. Once Open succeeds, the window owns the object.
 */
#include "info/service/InfoSend.h"

#include <algorithm>
#include <cstring>

#include "chartlib/info/InfoUserRecord.h"
#include "core/connections/QevComm.h"
#include "controls/dialogs/MessageBoxEx.h"
#include "controls/dialogs/QevFileDialogBase.h"
#include "core/base/Paths.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoRequest.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/connections/DataWindowRegistry.h"
#include "core/connections/FrameRequesterKey.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "htmleditor/HtmlEditor.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/InfoItemContent.h"
#include "info/service/res/InfoServiceIds.h"

namespace {

// A hex escape swallows any hex digit that follows it, so text starting with 0-9 or A-F directly
// behind one of these bytes needs a split literal.
#define SEND_TEXT_ACCOUNT "    \xD5\xCB\xBA\xC5:["  //     账号:[
#define SEND_TEXT_NAME "\xC3\xFB\xB3\xC6["  // 名称[
#define SEND_TEXT_AUTHOR "\xD7\xF7\xD5\xDF"  // 作者
#define SEND_TEXT_EDITOR "\xB1\xE0\xBC\xAD"  // 编辑
#define SEND_TEXT_PROMPT "\xCC\xE1\xCA\xBE"  // 提示
#define SEND_TEXT_NO_NETWORK "\xC3\xBB\xD3\xD0\xC1\xAC\xBD\xD3\xCD\xF8\xC2\xE7\xA3\xA1"  // 没有连接网络！
#define SEND_TEXT_NO_RIGHTS "\xB1\xA7\xC7\xB8\xA3\xA1\xA3\xA1\xC4\xE3\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xB7\xA2\xB2\xBC\xD0\xC5\xCF\xA2\xA3\xA1\xA3\xA1\xC7\xEB\xD3\xEB\xB9\xDC\xC0\xED\xD4\xB1\xC1\xAA\xCF\xB5\xA3\xA1\xA3\xA1"  // 抱歉！！你没有权限发布信息！！请与管理员联系！！
#define SEND_TEXT_NO_MAINTAIN "\xC4\xE3\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xCE\xAC\xBB\xA4\xD0\xC5\xCF\xA2\xA3\xA1\xA3\xA1\r\n\xC7\xEB\xD3\xEB\xB9\xDC\xC0\xED\xD4\xB1\xC1\xAA\xCF\xB5\xA3\xA1\xA3\xA1"  // 你没有权限维护信息！！\r\n请与管理员联系！！
#define SEND_TEXT_FETCH_FIRST "\xC7\xEB\xCF\xC8\xCF\xC2\xD4\xD8\xCB\xF9\xD3\xD0\xB5\xC4\xB8\xBD\xBC\xFE!!!!!"  // 请先下载所有的附件!!!!!
#define SEND_TEXT_CANNOT_CHANGE "\xB2\xBB\xC4\xDC\xD0\xDE\xB8\xC4\xB8\xC3\xD7\xCA\xD1\xB6!!"  // 不能修改该资讯!!
#define SEND_TEXT_VOIDED "\xD2\xD1\xD7\xF7\xB7\xCF"  // 已作废
#define SEND_TEXT_NO_COLUMNS "\xD5\xD2\xB2\xBB\xB5\xBD\xC0\xB8\xC4\xBF\xC1\xD0\xB1\xED!"  // 找不到栏目列表!
#define SEND_TEXT_TOO_MANY "\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD%d\xB8\xF6\xB8\xBD\xBC\xFE\xA3\xA1\xA3\xA1"  // 不能超过%d个附件！！
#define SEND_TEXT_NO_SPACE "\xC9\xCF\xB4\xAB\xB8\xBD\xBC\xFE\xA3\xA8%s\xA3\xA9%d\xD7\xD6\xBD\xDA\xB4\xF3\xD3\xDA\xCA\xA3\xD3\xE0\xB8\xBD\xBC\xFE\xBF\xD5\xBC\xE4%d\xD7\xD6\xBD\xDA\xA3\xA1"  // 上传附件（%s）%d字节大于剩余附件空间%d字节！
#define SEND_TEXT_ATTACHMENT_COLUMN "\xB8\xBD\xBC\xFE\xC1\xD0\xB1\xED"  // 附件列表
#define SEND_TEXT_TITLE_COLUMN "\xB1\xEA\xCC\xE2\xC1\xD0\xB1\xED"  // 标题列表
#define SEND_TEXT_AUDIT_COLUMN "\xC9\xF3\xBA\xCB\xD7\xB4\xCC\xAC"  // 审核状态
#define SEND_TEXT_RETURN_COLUMN "\xCD\xCB\xBB\xD8\xD7\xB4\xCC\xAC"  // 退回状态
#define SEND_TEXT_VALID_COLUMN "\xD3\xD0\xD0\xA7\xD7\xB4\xCC\xAC"  // 有效状态
#define SEND_TEXT_DEPARTMENT_COLUMN "\xD3\xAA\xD2\xB5\xB2\xBF"  // 营业部
#define SEND_TEXT_CATEGORY "\xD7\xCA\xD1\xB6\xC0\xE0\xB1\xF0"  // 资讯类别
// WriteColumnSettings fills the category section of this file, and the requests built by
// BuildInfoRequest are given the same section and file name, so the two sides must agree.
#define TREE_FILE "ServiceTree.ini"
#define HISTORY_SECTION "SendInfoSaveTitle"
#define HISTORY_KEY "SaveTitle"

// Commands of the composer's menu that reach the same handlers as its buttons.
enum : UINT {
  kMenuImport = 33305,
  kMenuExport = 33306,
  kMenuClear = 33307,
  kMenuSubmit = 33308,
  kMenuReview = 33312,
  kMenuRemove = 33314,
  kMenuRemoveAll = 33315,
  kMenuToolBar = 33318,
  kMenuExit = 33364,
  // Commands from here to kEditorLast go to the editor unchanged, so a new dialog command must
  // stay outside this range.
  kEditorFirst = 33372,
  kEditorLast = 33402,
};
constexpr int kToolBarHeight = 24;

CString HistoryFile() { return GetPathOfType(PATH_SETTING) + "ZindleStar.ini"; }

// Reads the chosen row, not text typed into the box; with no selection the result is empty.
CString ComboSelectedText(CComboBox& combo) {
  CString strText;
  const int n = combo.GetCurSel();
  if (n >= 0) combo.GetLBText(n, strText);
  strText.Trim();
  return strText;
}

// Record fields have a fixed width and may be filled to the last byte without a closing zero, so
// the length is bounded by nWidth.
CString SendFieldText(const char* p, int nWidth) {
  CString strText(p, int(strnlen(p, size_t(nWidth))));
  strText.Trim();
  return strText;
}

}  // namespace

IMPLEMENT_DYNAMIC(CInfoSend, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CInfoSend, CQevBaseDialog)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListDataSelMsg)
  ON_BN_CLICKED(IDC_SEND_CLEAR, OnClear)
  ON_BN_CLICKED(IDC_SEND_EXPORT, OnExport)
  ON_BN_CLICKED(IDC_SEND_ADD, OnAdd)
  ON_BN_CLICKED(IDC_SEND_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_SEND_REMOVE_ALL, OnRemoveAll)
  ON_BN_CLICKED(IDC_SEND_REVIEW, OnReview)
  ON_BN_CLICKED(IDC_SEND_REFRESH, OnRefresh)
  ON_BN_CLICKED(IDC_SEND_VOID, OnVoid)
  ON_BN_CLICKED(IDC_SEND_AUTO_REFRESH, OnAutoRefresh)
  ON_CBN_KILLFOCUS(IDC_SEND_TITLE, OnTitleKillFocus)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_SEND_TITLES, OnTitleColumnClick)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_SEND_TITLES, OnTitleCustomDraw)
END_MESSAGE_MAP()

int& CInfoSend::ToolBarToggleCount() {
  // One count serves the whole process, not one dialog.
  static int s_nToggles = 0;
  return s_nToggles;
}

// The requester key is taken before Open because OnInitDialog already sends requests that carry
// it. With bCreate the window is made while the constructor runs, so overrides in a derived class
// are not reached; such a class has to pass FALSE and call Open afterwards.
CInfoSend::CInfoSend(CWnd* pParent, CWnd* pOwner, BOOL bCreate) : CQevBaseDialog(IDD_INFO_SEND, pParent), m_pOwner(pOwner) {
  m_lKey = GetFrameRequesterKey(this);
  ResetInfoTagRecord(m_Tag1);
  ResetInfoTagRecord(m_Tag2);
  if (bCreate) Open();
}

// Fails for a user without kind bits, for a dialog that already has a window, and when the
// start-up did not finish. The return value of OnInitDialog concerns the input focus alone, so
// m_bInitialised is what tells Open that the editor was made.
BOOL CInfoSend::Open() {
  if (GetInfoUserRecord().GetKindBits() == 0 || GetSafeHwnd()) return FALSE;
  if (!Create(IDD_INFO_SEND, m_pParentWnd)) return FALSE;
  if (!m_bInitialised) {
    // The editor could not be made: the window goes, the object stays its creator's.
    if (GetSafeHwnd()) DestroyWindow();
    return FALSE;
  }
  RegisterDataWindow(this);
  // Set after the last step that can fail. Earlier, the DestroyWindow call above would make
  // PostNcDestroy delete an object that its creator still holds.
  m_bOwnedByWindow = TRUE;
  return TRUE;
}

CInfoSend::~CInfoSend() {
  // PostNcDestroy unregisters as well, so this call must tolerate a window that is no longer, or
  // never was, registered.
  UnregisterDataWindow(this);
  StopAutoRefresh();
  FreeInfoAttachments(m_Attachments);
  FreeEntries();
  // m_pSelected is an entry of its own, not one of m_Entries, so FreeEntries does not reach it.
  // m_pCurrentRecord needs no release because it points into an entry.
  if (m_pSelected) DeleteInfoIndexEntry(m_pSelected);
  FreeInfoTextGrid(m_RankIndexTable);
  FreeInfoTextGrid(m_RankFeeTable);
  ForgetFrameRequesterKey(this);
}

// ---- Start-up ----

BOOL CInfoSend::OnInitDialog() {
  const InfoUserRecord& user = GetInfoUserRecord();
  // Leaves before any control is attached; m_bInitialised stays FALSE, which makes Open give up.
  if (user.GetKindBits() == 0) return TRUE;
  CQevBaseDialog::OnInitDialog();
  m_comboTitle.SubclassDlgItem(IDC_SEND_TITLE, this);
  m_comboColumn.SubclassDlgItem(IDC_SEND_COLUMN, this);
  m_comboGrade.SubclassDlgItem(IDC_SEND_GRADE, this);
  m_comboRole.SubclassDlgItem(IDC_SEND_ROLE, this);
  m_comboDepartment.SubclassDlgItem(IDC_SEND_DEPARTMENT, this);
  m_editAuthor.SubclassDlgItem(IDC_SEND_AUTHOR, this);
  m_editNotice.SubclassDlgItem(IDC_SEND_NOTICE, this);
  m_listAttachments.SubclassDlgItem(IDC_SEND_ATTACHMENTS, this);
  m_listTitles.SubclassDlgItem(IDC_SEND_TITLES, this);
  m_brWhite.CreateSolidBrush(0xFFFFFF);

  CString strCaption;
  GetWindowText(strCaption);
  // For user "u1" with display name "Ann" the caption gains the account label with u1 in brackets,
  // then the name label with Ann in brackets.
  SetWindowText(strCaption + SEND_TEXT_ACCOUNT + GetLoginUserName(nullptr) + "]" SEND_TEXT_NAME + user.m_strDisplayName + "]");

  m_comboTitle.LimitText(kInfoSendTitleMax);
  LoadTitleHistory();

  // SetAuthorControls matches a loaded item's role against these exact strings, and SubmitInfo
  // writes the chosen one into the author tag.
  m_comboRole.ResetContent();
  m_comboRole.AddString(SEND_TEXT_AUTHOR);
  m_comboRole.AddString(SEND_TEXT_EDITOR);

  m_lPublisherKey = user.m_nPublisherKey;
  m_dwKindBits = user.GetKindBits();
  m_lDepartment = user.m_nDepartment;
  m_comboDepartment.EnableWindow(FALSE);

  FillStarGradeMap(m_GradeMap);
  FillComboFromMap(m_GradeMap, &m_comboGrade, -1, FALSE);
  // The item data of a row is its grade bit, so the user's highest grade is found by value and not
  // by position.
  const DWORD dwTop = TopGradeBit(user.m_dwFlags);
  for (int i = 0; i < m_comboGrade.GetCount(); ++i)
    if (m_comboGrade.GetItemData(i) == dwTop) m_comboGrade.SetCurSel(i);
  // The combo is hidden but keeps its selection, and SubmitInfo still takes the grade from it.
  if (user.m_nGradeSwitch == 0) {
    if (CWnd* pLabel = GetDlgItem(IDC_SEND_GRADE_LABEL)) pLabel->ShowWindow(SW_HIDE);
    m_comboGrade.ShowWindow(SW_HIDE);
  }

  // Column widths are multiples of the width of "A" in the dialog's font, with 8 pixels as the
  // fallback when there is no device context. At 7 pixels the title column is 350 wide, a state
  // column 84 and the department column 98.
  int w = 8;
  if (CDC* pDC = GetDC()) {
    CFont* pOld = pDC->SelectObject(GetFont());
    w = std::max(1, int(pDC->GetTextExtent("A").cx));
    pDC->SelectObject(pOld);
    ReleaseDC(pDC);
  }
  const DWORD dwExStyle = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
  m_listAttachments.SetExtendedStyle(dwExStyle);
  m_listAttachments.SetStyleType(22);
  m_listAttachments.ModifyStyle(0, LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER);
  CRect rcList;
  m_listAttachments.GetClientRect(&rcList);
  // The attachment list has one column, 30 pixels narrower than the list but at least 10, so a
  // tiny list cannot give a negative width.
  m_listAttachments.InsertColumn(0, SEND_TEXT_ATTACHMENT_COLUMN, LVCFMT_LEFT, std::max(10, rcList.Width() - 30));
  m_listTitles.SetExtendedStyle(dwExStyle);
  m_listTitles.SetStyleType(21);
  // The title list keeps its header: its clicks sort the list.
  m_listTitles.ModifyStyle(0, LVS_SHOWSELALWAYS);
  std::fill(std::begin(m_SortDirections), std::end(m_SortDirections), 0);
  m_listTitles.InsertColumn(0, SEND_TEXT_TITLE_COLUMN, LVCFMT_LEFT, 50 * w);
  m_listTitles.InsertColumn(1, SEND_TEXT_AUDIT_COLUMN, LVCFMT_LEFT, 12 * w);
  m_listTitles.InsertColumn(2, SEND_TEXT_RETURN_COLUMN, LVCFMT_LEFT, 12 * w);
  m_listTitles.InsertColumn(3, SEND_TEXT_VALID_COLUMN, LVCFMT_LEFT, 12 * w);
  m_listTitles.InsertColumn(4, SEND_TEXT_DEPARTMENT_COLUMN, LVCFMT_LEFT, 14 * w);

  // The editor takes the placeholder's place, its tool bar the top of it.
  CWnd* pPlace = m_wndEditorPlace.SubclassDlgItem(IDC_SEND_EDITOR, this) ? &m_wndEditorPlace : nullptr;
  if (pPlace) {
    // The placeholder reports screen coordinates, while the editor and its tool bar are placed as
    // children of the dialog, so the rectangle is converted. LayoutEditor uses it for every later
    // placement.
    pPlace->GetWindowRect(&m_rcEditorArea);
    ScreenToClient(&m_rcEditorArea);
    pPlace->ShowWindow(SW_HIDE);
  }
  m_ToolBar.Create(this, 0x5000A034, IDC_SEND_TOOLBAR);
  m_pEditor.reset(CreateEditor());
  CRect rcEditor = m_rcEditorArea;
  rcEditor.top += kToolBarHeight;
  // On failure the method leaves with m_bInitialised still FALSE. Open sees that and destroys the
  // window.
  if (!m_pEditor || !m_pEditor->Create(this, pPlace, rcEditor, IDC_SEND_EDITOR + 1)) {
    m_pEditor.reset();
    ShowNotice("Error creating CHtmlEditor", MB_ICONSTOP);
    return FALSE;
  }
  if (CHtmlEditor* pHtml = m_pEditor->GetHtmlEditor()) m_ToolBar.SetupToolBar(HYPERBAR_RESOURCE, pHtml, pPlace);
  // An editor window that wraps no HTML editor gets the dialog's font; an HTML editor is left with
  // its own.
  if (CWnd* pEditor = m_pEditor->GetWindow(); pEditor && !m_pEditor->GetHtmlEditor()) pEditor->SetFont(GetFont());
  m_ToolBar.SetToolFont(GetFont(), TRUE);
  LayoutEditor(TRUE);

  CheckDlgButton(IDC_SEND_AUTO_REFRESH, BST_CHECKED);
  StartAutoRefresh();
  // Must be set before the requests below, since OnCommData drops answers while it is FALSE.
  m_bInitialised = TRUE;
  UpdateReturnLine();
  // The column, department and rank lists are filled only from these answers: ask for them.
  RequestBusinessTexts();
  return TRUE;
}

// Returns a new object that m_pEditor takes over and later deletes; it works with the address of
// m_ToolBar, so the bar has to outlive it.
CInfoSendEditor* CInfoSend::CreateEditor() { return new CInfoSendHtmlEditor(&m_ToolBar); }

// Sends three questions under the same requester key. OnTextAnswer tells the answers apart by the
// action line they repeat, so the order in which they arrive does not matter.
void CInfoSend::RequestBusinessTexts() {
  for (LPCSTR pszAction : {"Action=getservicedetail\r\n", "Action=getdepartment\r\n", "Action=getrankinfo\r\n"})
    SendRecord(PackBusinessText(pszAction, m_lKey), 1);
}

// ---- Closing ----

void CInfoSend::OnOK() {
  // The base OnOK is not called: it would end the dialog, and the composer stays open for the next
  // item.
  if (m_dwKindBits & kInfoPublishBits)
    SubmitInfo();
  else
    ShowNotice(SEND_TEXT_NO_RIGHTS, MB_ICONWARNING);
}

// Hiding keeps the draft, the loaded list and the running refresh timer; the window is destroyed
// elsewhere.
void CInfoSend::OnCancel() { ShowWindow(SW_HIDE); }

void CInfoSend::OnDestroy() {
  // The timer is killed here while the window handle is still valid; later StopAutoRefresh could
  // merely forget its id.
  StopAutoRefresh();
  // The bar outlives the editor by a moment: it serves none from here on.
  m_ToolBar.m_pEditor = nullptr;
  m_pEditor.reset();
  CQevBaseDialog::OnDestroy();
}

// Destroying the window ends this dialog only; the program goes on.
void CInfoSend::PostNcDestroy() {
  // The window and its timers are gone, so the id is just forgotten. Deleting the object must
  // remain the last statement, because no member may be touched after it.
  m_nTimer = UINT_PTR(-1);
  UnregisterDataWindow(this);
  if (m_bOwnedByWindow) delete this;
}

// ---- Messages ----

int CInfoSend::ShowNotice(LPCSTR pszText, UINT nType) {
  return ShowMessageBoxEx(GetSafeHwnd(), pszText, (nType & MB_ICONSTOP) ? "Error" : SEND_TEXT_PROMPT, MB_OK | nType);
}

CString CInfoSend::PickAttachmentFile() {
  CQevFileDialogBase dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "All files(*.*)|*.*|", this);
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

BOOL CInfoSend::IsConnected() {
  CCommDataManager* pManager = GetCommDataManager();
  return pManager && pManager->GetConnection(1) != nullptr;
}

time_t CInfoSend::Now() { return std::time(nullptr); }

// An empty record, the result of a failed build, is dropped silently, and without an active page
// frame the request is logged and lost. Callers learn of neither, so they must not count on an
// answer.
void CInfoSend::SendRecord(const std::vector<BYTE>& record, DWORD dwFlags) {
  if (record.empty()) return;
  if (CPageFrame* pFrame = GetActivePageFrame()) {
    pFrame->SendRequest(record.data(), int(record.size()), dwFlags, 1);
  } else {
    WriteRunLog("info composer: no page frame to send a request through");
  }
}

LRESULT CInfoSend::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tool bar's buttons and boxes follow the editor's state.
  if (message == WM_IDLEUPDATECMDUI && m_ToolBar.GetSafeHwnd()) m_ToolBar.SendMessage(WM_IDLEUPDATECMDUI, wParam, lParam);
  // The notification ends here and does not reach the base class, even when the tool bar has no
  // editor to report on.
  if (message == HTMLEDITOR_NOTIFY_MSG) {
    if (m_ToolBar.GetEditor()) m_ToolBar.OnEditorNotify(UINT(wParam));
    return 0;
  }
  return CQevBaseDialog::WindowProc(message, wParam, lParam);
}

BOOL CInfoSend::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  // A zero lParam marks a menu or accelerator command. Notifications from controls carry the
  // control's handle and go on to the message map, so the buttons are not handled twice.
  if (lParam == 0) {
    switch (nID) {
      case kMenuImport: return TRUE;
      case kMenuExport: OnExport(); return TRUE;
      case kMenuClear: OnClear(); return TRUE;
      case kMenuSubmit: OnOK(); return TRUE;
      case kMenuReview: OnReview(); return TRUE;
      case kMenuRemove: OnRemove(); return TRUE;
      case kMenuRemoveAll: OnRemoveAll(); return TRUE;
      case kMenuToolBar: ToggleEditorToolBar(); return TRUE;
      case kMenuExit: OnCancel(); return TRUE;
      default: break;
    }
    // The range counts as handled even when no editor exists.
    if (nID >= kEditorFirst && nID <= kEditorLast) {
      if (m_pEditor) m_pEditor->OnRangeCommand(nID);
      return TRUE;
    }
  }
  return CQevBaseDialog::OnCommand(wParam, lParam);
}

void CInfoSend::OnClear() {
  if (m_pEditor) m_pEditor->ExecCommand(INFO_EDITOR_CLEAR);
}
void CInfoSend::OnExport() {
  if (m_pEditor) m_pEditor->ExecCommand(INFO_EDITOR_SAVE);
}
void CInfoSend::OnAdd() { AddAttachment(); }
void CInfoSend::OnRemove() { RemoveSelectedAttachments(); }
void CInfoSend::OnRemoveAll() { RemoveAllAttachments(); }
void CInfoSend::OnReview() {
  if (m_dwKindBits == 0) ShowNotice(SEND_TEXT_NO_MAINTAIN, MB_ICONWARNING);
}
void CInfoSend::OnRefresh() { RequestTitleList(); }
void CInfoSend::OnVoid() { VoidInfo(); }
void CInfoSend::OnTitleKillFocus() { SaveTitleHistory(); }

void CInfoSend::OnAutoRefresh() {
  if (IsDlgButtonChecked(IDC_SEND_AUTO_REFRESH))
    StartAutoRefresh();
  else
    StopAutoRefresh();
}

// Stopping first keeps it to one timer per dialog. The object's address is the timer id, which
// OnTimer compares with to pass other timers to the base class.
void CInfoSend::StartAutoRefresh() {
  StopAutoRefresh();
  if (!GetSafeHwnd()) return;
  m_nTimer = SetTimer(reinterpret_cast<UINT_PTR>(this), kRefreshMs, nullptr);
  // SetTimer reports failure with 0, but -1 is the value that StopAutoRefresh takes for no timer.
  if (m_nTimer == 0) m_nTimer = UINT_PTR(-1);
  CheckDlgButton(IDC_SEND_AUTO_LOAD, BST_CHECKED);
}

void CInfoSend::StopAutoRefresh() {
  if (m_nTimer == UINT_PTR(-1)) return;
  // A timer dies with its window, so without a handle there is nothing to kill.
  if (GetSafeHwnd()) KillTimer(m_nTimer);
  m_nTimer = UINT_PTR(-1);
}

void CInfoSend::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != m_nTimer) {
    CQevBaseDialog::OnTimer(nIDEvent);
    return;
  }
  // An exception must not escape into the message loop; the next tick simply tries again.
  try {
    RequestTitleList();
  } catch (...) {
  }
}

void CInfoSend::ToggleEditorToolBar() {
  int& nCount = ToolBarToggleCount();
  // An even count hides the bar and an odd one shows it: the first call, at 0, hides it and the
  // second, at 1, brings it back.
  const BOOL bHide = nCount % 2 == 0;
  ++nCount;
  LayoutEditor(!bHide);
}

// The bar's strip at the top goes to the editor when the bar is hidden. With an area starting at
// 100, the editor starts at 124 with the bar and at 100 without it.
void CInfoSend::LayoutEditor(BOOL bWithToolBar) {
  if (!m_ToolBar.GetSafeHwnd()) return;
  m_ToolBar.SetWindowPos(nullptr, m_rcEditorArea.left, m_rcEditorArea.top, m_rcEditorArea.Width(), kToolBarHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
  m_ToolBar.ShowWindow(bWithToolBar ? SW_SHOW : SW_HIDE);
  CRect rc = m_rcEditorArea;
  if (bWithToolBar) rc.top += kToolBarHeight;
  if (m_pEditor) m_pEditor->Move(rc);
}

HBRUSH CInfoSend::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hBrush = CQevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (!pWnd) return hBrush;
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is red. OnAttachmentAnswer turns the flag
  // on for a return notice and LoadItem turns it off.
  if (pWnd->GetDlgCtrlID() == IDC_SEND_NOTICE && m_bNoticeRed) pDC->SetTextColor(0x0000FF);
  if (pWnd->GetDlgCtrlID() == IDC_SEND_RETURN_LINE) pDC->SetTextColor(m_crReturnLine);
  return hBrush;
}

// ---- Title history ----

void CInfoSend::LoadTitleHistory() {
  CString strStored;
  // A missing or empty entry is written back as an empty key, and the combo is left alone.
  if (!ReadIniString(HISTORY_SECTION, HISTORY_KEY, strStored, HistoryFile()) || strStored.IsEmpty()) {
    WriteIniString(HISTORY_SECTION, HISTORY_KEY, "", HistoryFile());
    return;
  }
  ParseTitleHistory(strStored, m_History);
  m_comboTitle.ResetContent();
  for (INT_PTR i = 0; i < m_History.GetSize(); ++i) m_comboTitle.AddString(m_History[i]);
}

void CInfoSend::SaveTitleHistory() {
  CString strTitle;
  m_comboTitle.GetWindowText(strTitle);
  strTitle.Trim();
  // When PushTitleHistory reports FALSE, the list, the combo and the file stay as they are.
  if (!PushTitleHistory(m_History, strTitle)) return;
  m_comboTitle.ResetContent();
  for (INT_PTR i = 0; i < m_History.GetSize(); ++i) m_comboTitle.AddString(m_History[i]);
  // ResetContent also clears the edit part of a combo, so the title has to be put back, now
  // without its outer blanks.
  m_comboTitle.SetWindowText(strTitle);
  WriteIniString(HISTORY_SECTION, HISTORY_KEY, FormatTitleHistory(m_History), HistoryFile());
}

// ---- Attachments ----

void CInfoSend::AddAttachment() {
  // Checked before the file dialog opens, so that no one picks a file that cannot be added.
  // AddAttachmentFile checks again because it can be called with a path directly.
  if (m_Attachments.GetSize() >= kInfoSendMaxAttachments) {
    CString strText;
    strText.Format(SEND_TEXT_TOO_MANY, kInfoSendMaxAttachments);
    ShowNotice(strText, MB_ICONWARNING);
    return;
  }
  const CString strPath = PickAttachmentFile();
  if (!strPath.IsEmpty()) AddAttachmentFile(strPath);
}

// Adds one file in two passes: its size is checked against the limits, then its content is read
// and copied into a new entry. Entry, row and used bytes change together at the end, so a failure
// on the way leaves the three as they were.
BOOL CInfoSend::AddAttachmentFile(LPCSTR pszPath) {
  const CString strPath(pszPath ? pszPath : "");
  const int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  const CString strName = strPath.Mid(nSlash + 1);
  INT64 nSize = 0;
  CFile file;
  // A file that cannot be opened keeps the size 0 and is refused below as an empty one.
  if (file.Open(strPath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
    nSize = INT64(file.GetLength());
    file.Close();
  }
  switch (CheckNewAttachment(m_Attachments, strName, nSize, m_nUsedBytes)) {
    case AttachmentCheck::kTooMany: {
      CString strText;
      strText.Format(SEND_TEXT_TOO_MANY, kInfoSendMaxAttachments);
      ShowNotice(strText, MB_ICONWARNING);
      return FALSE;
    }
    case AttachmentCheck::kNoSpace: {
      CString strText;
      // The format takes an int, so a 64-bit size is capped at 0x7FFFFFFF for the message.
      strText.Format(SEND_TEXT_NO_SPACE, strName.GetString(), int(std::min<INT64>(nSize, 0x7FFFFFFF)),
                     kInfoSendAttachmentSpace - m_nUsedBytes);
      ShowNotice(strText, MB_ICONEXCLAMATION);
      return FALSE;
    }
    case AttachmentCheck::kAccepted: break;
    default: return FALSE;  // programs, empty files and a second file of the same name
  }
  BYTE* pData = nullptr;
  int nLength = 0;
  if (!ReadWholeFile(pData, nLength, strPath) || nLength <= 0) {
    // The read may have allocated a buffer even when the file turns out empty, so it is released
    // on this path too.
    delete[] pData;
    return FALSE;
  }
  InfoAttachment* pEntry = InfoAttachment::Create(UINT32(nLength), INT32(Now()), 0, strName.GetString(),
                                                  size_t(strName.GetLength()));
  if (pEntry) std::memcpy(pEntry->Data(), pData, size_t(nLength));
  delete[] pData;
  if (!pEntry) return FALSE;
  m_Attachments.Add(pEntry);
  m_listAttachments.InsertItem(m_listAttachments.GetItemCount(), InfoAttachmentRowText(pEntry));
  m_nUsedBytes += nLength;
  RenumberAttachmentRows();
  return TRUE;
}

// The item data of an attachment row is its index in m_Attachments. Renumbering by row is right
// only while rows and entries stand in the same order, which adding at the end of both preserves.
void CInfoSend::RenumberAttachmentRows() {
  for (int i = 0; i < m_listAttachments.GetItemCount(); ++i) m_listAttachments.SetItemData(i, DWORD_PTR(i));
}

void CInfoSend::RemoveSelectedAttachments() {
  // Runs from the last row to the first, so that deleting a row does not shift those still to be
  // visited.
  for (int i = m_listAttachments.GetItemCount() - 1; i >= 0; --i) {
    if (!(m_listAttachments.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    const INT_PTR nIndex = INT_PTR(m_listAttachments.GetItemData(i));
    if (nIndex >= 0 && nIndex < m_Attachments.GetSize()) {
      auto* pEntry = static_cast<InfoAttachment*>(m_Attachments[nIndex]);
      // The size has to be taken off before the entry is freed.
      m_nUsedBytes -= int(pEntry->m_dwSize);
      FreeInfoAttachment(pEntry);
      m_Attachments.RemoveAt(nIndex);
    }
    m_listAttachments.DeleteItem(i);
    // The rows after the removed one point one entry further on than they should.
    for (int r = 0; r < m_listAttachments.GetItemCount(); ++r) {
      // With entries 0, 1 and 2 and entry 1 removed, the row holding 2 must now hold 1, or the
      // next turn would free the wrong entry.
      const INT_PTR n = INT_PTR(m_listAttachments.GetItemData(r));
      if (n > nIndex) m_listAttachments.SetItemData(r, DWORD_PTR(n - 1));
    }
  }
  m_nUsedBytes = std::max(0, m_nUsedBytes);
  RenumberAttachmentRows();
}

void CInfoSend::RemoveAllAttachments() {
  FreeInfoAttachments(m_Attachments);
  if (m_listAttachments.GetSafeHwnd()) m_listAttachments.DeleteAllItems();
  m_nUsedBytes = 0;
}

// ---- Submitting and voiding ----

void CInfoSend::SubmitInfo() {
  if (!IsConnected()) {
    ShowNotice(SEND_TEXT_NO_NETWORK, MB_ICONWARNING);
    return;
  }
  CString strTitle;
  m_comboTitle.GetWindowText(strTitle);
  strTitle.Trim();
  if (strTitle.IsEmpty()) return;

  // The body is the HTML, then a kind-2 tag record if a loaded item brought one, then a kind-1
  // record with role and author if both are given. Tag records are appended at their full
  // structure size, so the explicit lengths matter: stopping at a zero byte would cut them short.
  std::string body;
  if (m_pEditor) {
    const CString strHtml = m_pEditor->GetDocument();
    body.assign(strHtml.GetString(), size_t(strHtml.GetLength()));
  }
  // A reset record keeps its signature: only a kind-2 record that a loaded item carried goes back.
  if (m_Tag2.HasSignature() && m_Tag2.m_cKind == 2) body.append(m_Tag2.ToText().GetString(), sizeof m_Tag2);
  const CString strRole = ComboSelectedText(m_comboRole);
  CString strAuthor;
  m_editAuthor.GetWindowText(strAuthor);
  strAuthor.Trim();
  if (!strRole.IsEmpty() && !strAuthor.IsEmpty()) {
    InfoTagRecord tag;
    tag.Fill(1, strRole, strAuthor);
    body.append(tag.ToText().GetString(), sizeof tag);
  }

  CString strColumn;
  m_comboColumn.GetWindowText(strColumn);
  strColumn.Trim();
  DWORD dwGrade = 0;
  const int nGrade = m_comboGrade.GetCurSel();
  if (nGrade >= 0) dwGrade = DWORD(m_comboGrade.GetItemData(nGrade));
  // With no grade chosen, the grade bits of the user's own flags are used.
  if (dwGrade == 0) dwGrade = GetInfoUserRecord().m_dwFlags & kInfoGradeMask;

  InfoItemDraft draft;
  std::vector<const InfoAttachment*> parts;
  const int nExamined = int(std::min<INT_PTR>(m_Attachments.GetSize(), 5));
  // One moment is taken for the whole submission, so the attachment ids and the item's time stamp
  // derive from the same value.
  const time_t tNow = Now();
  for (int i = 0; i < nExamined; ++i) {
    const auto* pEntry = static_cast<const InfoAttachment*>(m_Attachments[i]);
    // A return notice that came with a loaded item is not sent back with the new one.
    if (IsReturnNoticeName(SendFieldText(pEntry->m_szName, 80))) continue;
    // The bit 0x80 or a zero size means that the content has not arrived. Sending would lose it,
    // so the fetch is started and the user has to submit again.
    if ((pEntry->m_cFlags & 0x80) || pEntry->m_dwSize == 0) {
      ShowNotice(SEND_TEXT_FETCH_FIRST, MB_ICONWARNING);
      FetchAllAttachments();
      return;
    }
    // The slot counts accepted files and the id uses the position in the list. With a return
    // notice at 0 and files at 1 and 2, slots 0 and 1 get the ids made from 1 and 2.
    draft.lAttachmentIds[parts.size()] = InfoSendAttachmentId(tNow, i);
    parts.push_back(pEntry);
  }
  // The column becomes part of the title, "[column] title"; LoadItem takes such a prefix off
  // again.
  strTitle = "[" + strColumn + "] " + strTitle;
  m_strTitle = strTitle;
  draft.strTitle = strTitle;
  // The stamp lies one second after tNow for each entry examined, so three entries move it three
  // seconds ahead.
  InfoSendLocalStamp(tNow + nExamined, draft.lDate, draft.lTime);
  draft.dwGrade = dwGrade;
  draft.lPublisherKey = m_lPublisherKey;
  BYTE record[kInfoTitleRecordSize];
  ComposeInfoItemRecord(draft, record);
  const std::vector<BYTE> payload = BuildSubmissionPayload(record, body, parts);
  // The form is left filled here; OnCommData clears it when the submit answer arrives.
  SendRecord(BuildInfoSendRecord(INFO_SEND_SUBMIT, payload.data(), int(payload.size())), 0);
}

void CInfoSend::VoidInfo() {
  const int nRow = m_listTitles.GetNextItem(-1, LVNI_SELECTED);
  if (nRow < 0) return;
  InfoIndexEntry* pEntry = FindEntry(reinterpret_cast<const void*>(m_listTitles.GetItemData(nRow)));
  if (!pEntry || !pEntry->m_pRecord) return;
  const INT32 lStatus = InfoRecordInt(pEntry->m_pRecord, INFOREC_STATUS);
  // An item in one of these states can no longer be voided, so nothing is changed or sent.
  if (lStatus & (INFO_STATUS_APPROVED | 0x2 | INFO_STATUS_VOIDED)) {
    ShowNotice(SEND_TEXT_CANNOT_CHANGE, MB_ICONWARNING);
    return;
  }
  // The status is changed in the record first because the payload is built from that record.
  SetInfoRecordInt(pEntry->m_pRecord, INFOREC_STATUS, lStatus | INFO_STATUS_VOIDED);
  if (pEntry->m_lPosition >= 0) {
    const std::vector<BYTE> payload = BuildVoidPayload(pEntry->m_lPosition, pEntry->m_pRecord);
    SendRecord(BuildInfoSendRecord(INFO_SEND_VOID, payload.data(), int(payload.size())), 0);
  }
  m_listTitles.SetItemText(nRow, 3, SEND_TEXT_VOIDED);
}

// ---- Title lists ----

void CInfoSend::FreeEntries() {
  for (InfoIndexEntry* pEntry : m_Entries) {
    // The current record lives in an entry's copy: it goes with it.
    if (pEntry->m_pRecord && pEntry->m_pRecord == m_pCurrentRecord) m_pCurrentRecord = nullptr;
    DeleteInfoIndexEntry(pEntry);
  }
  m_Entries.clear();
}

// Compares addresses without reading through the argument, so item data from a row or a message
// can be looked up as it comes; an address not in m_Entries gives null.
InfoIndexEntry* CInfoSend::FindEntry(const void* pEntry) const {
  for (InfoIndexEntry* p : m_Entries)
    if (p == pEntry) return p;
  return nullptr;
}

InfoIndexEntry* CInfoSend::FindEntryOfRecord(const BYTE* pRecord) const {
  for (InfoIndexEntry* p : m_Entries)
    if (p->m_pRecord && p->m_pRecord == pRecord) return p;
  return nullptr;
}

void CInfoSend::RequestTitleList() {
  if (!IsConnected()) {
    ShowNotice(SEND_TEXT_NO_NETWORK, MB_ICONWARNING);
    return;
  }
  if (!m_comboColumn.GetSafeHwnd()) {
    ShowNotice(SEND_TEXT_NO_COLUMNS, MB_ICONWARNING);
    return;
  }
  // The new sequence makes OnCommData ignore answers to earlier requests. The columns share it, so
  // that the answer for one column does not outdate another's.
  const BYTE cSequence = NextPacketSequence(1);
  // Rows go before the entries, since their item data points to them and a repaint would look them
  // up.
  if (m_listTitles.GetSafeHwnd()) m_listTitles.DeleteAllItems();
  FreeEntries();
  std::vector<std::vector<BYTE>> requests;
  for (int i = 0; i < m_comboColumn.GetCount(); ++i) {
    const DWORD_PTR dwColumn = m_comboColumn.GetItemData(i);
    CString strColumn;
    strColumn.Format("%u", unsigned(dwColumn));
    int nSize = 0;
    BYTE* pRequest = BuildInfoRequest(nullptr, cSequence, &nSize, INFO_REQ_LIST, nullptr, m_lKey, nullptr,
                                      SEND_TEXT_CATEGORY, strColumn, TREE_FILE);
    // The built request is copied into the bundle, so its buffer can be released at once on
    // success and on failure.
    if (pRequest && nSize > 0) requests.emplace_back(pRequest, pRequest + nSize);
    delete[] pRequest;
  }
  UpdateReturnLine();
  // Until the service detail answer has filled the column combo there is nothing to ask for.
  if (requests.empty()) return;
  SendRecord(BuildTitleRequestBundle(requests), 1);
}

void CInfoSend::OnTitleAnswer(const BYTE* pData, int nLength) {
  std::vector<InfoTitleRecordRef> records;
  if (!ReadInfoTitleAnswer(pData, nLength, m_lPublisherKey, m_lDepartment, records)) return;
  // Entries are added to those already held, because titles can come in several answers;
  // RequestTitleList emptied the list when it asked.
  for (const InfoTitleRecordRef& ref : records)
    if (InfoIndexEntry* pEntry = CreateInfoIndexEntry(ref.pRecord, ref.lPosition)) m_Entries.push_back(pEntry);
  // The dialog's own sort puts the newest first.
  SortInfoIndexListData(0, 1);
}

// Sorts m_Entries and rebuilds the rows from it, so row order follows entry order. The row's item
// data is the entry's address, through which VoidInfo, the custom drawing and the selection find
// it again.
void CInfoSend::SortInfoIndexListData(int nColumn, int nDirection) {
  if (nColumn < 0 || m_Entries.empty()) return;
  SortInfoIndexEntries(m_Entries, nColumn, nDirection, m_DepartmentMap);
  if (!m_listTitles.GetSafeHwnd()) return;
  m_listTitles.DeleteAllItems();
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    InfoIndexEntry* pEntry = m_Entries[i];
    // The image index is 1 for a service item with linked fields and 0 otherwise.
    const BOOL bAttached = IsServiceInfoItem(pEntry->m_pRecord) && CountLinkedFields(pEntry->m_pRecord) > 0;
    const int nRow = m_listTitles.InsertItem(int(i), InfoColumnText(pEntry, 0, m_DepartmentMap), bAttached ? 1 : 0);
    if (nRow < 0) continue;
    for (int c = 1; c <= 4; ++c) m_listTitles.SetItemText(nRow, c, InfoColumnText(pEntry, c, m_DepartmentMap));
    m_listTitles.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pEntry));
  }
  UpdateReturnLine();
}

void CInfoSend::OnTitleHeaderClick(int nColumn) {
  nColumn = std::clamp(nColumn, 0, 4);
  // The stored direction is used for this click and flipped for the next: repeated clicks on a
  // column sort by 0, 1, 0. The other columns fall back to 0, so coming back to one starts afresh.
  const int nDirection = m_SortDirections[nColumn];
  for (int i = 0; i < 5; ++i)
    if (i != nColumn) m_SortDirections[i] = 0;
  m_SortDirections[nColumn] = nDirection == 0 ? 1 : 0;
  SortInfoIndexListData(nColumn, nDirection);
}

void CInfoSend::OnTitleColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  OnTitleHeaderClick(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
  *pResult = 0;
}

void CInfoSend::OnTitleCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  // The list asks about single rows only if the first stage answers CDRF_NOTIFYITEMDRAW; without
  // it the row colours below would not be applied.
  if (pDraw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (pDraw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    pDraw->clrText = InfoRowColour(FindEntry(reinterpret_cast<const void*>(pDraw->nmcd.lItemlParam)));
    pDraw->clrTextBk = 0xFFFFFF;
  }
}

// InfoReturnLine yields the text and its colour together. OnCtlColor applies the colour on
// painting, so the line is invalidated even if its text has not changed.
void CInfoSend::UpdateReturnLine() {
  m_strReturnLine = InfoReturnLine(m_Entries, &m_crReturnLine);
  if (CWnd* pLine = GetSafeHwnd() ? GetDlgItem(IDC_SEND_RETURN_LINE) : nullptr) {
    pLine->SetWindowText(m_strReturnLine);
    pLine->Invalidate();
  }
}

// ---- Loading an item ----

LRESULT CInfoSend::OnListDataSelMsg(WPARAM wParam, LPARAM lParam) {
  try {
    // Here lParam is an attachment index, whereas the last branch takes it as an entry's address.
    if (wParam == 22) {
      OpenOrFetchAttachment(int(lParam));
    } else if (wParam == 24 && lParam == 0) {
      CWnd* pFocus = GetFocus();
      // An empty selection unloads the item, except while the attachment list has the focus:
      // FetchAllAttachments puts it there itself, and the fetch needs the loaded record.
      if (!pFocus || pFocus->GetSafeHwnd() != m_listAttachments.GetSafeHwnd()) LoadItem(nullptr);
    } else {
      // Only an entry of the list is taken: the item data of a row is nothing else.
      InfoIndexEntry* pEntry = FindEntry(reinterpret_cast<const void*>(lParam));
      if (pEntry) LoadItem(pEntry);
    }
  } catch (...) {
    ShowNotice("OnListDataSelMsg", MB_ICONWARNING);
  }
  return 0;
}

// Shows the role and name held in m_Tag1, so the tag must be set or reset first. An empty or
// unknown role leaves the combo without a selection.
void CInfoSend::SetAuthorControls() {
  const CString strRole = SendFieldText(m_Tag1.m_szText1, 20);
  const CString strName = SendFieldText(m_Tag1.m_szText2, 40);
  if (m_comboRole.GetSafeHwnd()) {
    m_comboRole.SetCurSel(-1);
    for (int i = 0; i < m_comboRole.GetCount(); ++i) {
      CString strItem;
      m_comboRole.GetLBText(i, strItem);
      if (!strRole.IsEmpty() && strItem == strRole) m_comboRole.SetCurSel(i);
    }
  }
  if (m_editAuthor.GetSafeHwnd()) m_editAuthor.SetWindowText(strName);
}

// Empties the title, the editor and the attachments. Grade, role, author, notice and the tag
// records are not touched; LoadItem handles those itself.
void CInfoSend::ClearForm() {
  if (m_comboTitle.GetSafeHwnd()) m_comboTitle.SetWindowText("");
  if (m_pEditor) m_pEditor->ExecCommand(INFO_EDITOR_CLEAR);
  RemoveAllAttachments();
}

// Clears the form, asks the server for the item's text and meanwhile shows what the title record
// already tells. A null entry just unloads the current one.
void CInfoSend::LoadItem(InfoIndexEntry* pEntry) {
  if (m_pSelected) DeleteInfoIndexEntry(m_pSelected);
  m_pSelected = nullptr;
  if (!pEntry || !pEntry->m_pRecord) {
    m_pCurrentRecord = nullptr;
    return;
  }
  m_bFetchAll = TRUE;
  m_bNoticeRed = FALSE;
  if (m_editNotice.GetSafeHwnd()) m_editNotice.SetWindowText("");
  ClearForm();
  ResetInfoTagRecord(m_Tag1);
  ResetInfoTagRecord(m_Tag2);
  SetAuthorControls();
  // A separate entry, so it remains when RequestTitleList frees the list.
  m_pSelected = CreateInfoIndexEntry(pEntry->m_pRecord, pEntry->m_lPosition);
  // Points into the list's own entry and is set only when the item has attachments; OnBodyAnswer
  // takes null to mean that there are none to read. FreeEntries clears it together with the entry.
  m_pCurrentRecord = GetInfoAttachmentCount(pEntry->m_pRecord) >= 1 ? pEntry->m_pRecord : nullptr;

  CString strId;
  strId.Format("%u", unsigned(pEntry->m_lId));
  int nSize = 0;
  // The next sequence number outdates answers still under way for a previously selected item.
  BYTE* pRequest = BuildInfoRequest(nullptr, NextPacketSequence(1), &nSize, INFO_REQ_TEXT, nullptr, m_lKey,
                                    reinterpret_cast<const InfoListEntry*>(pEntry->m_pRecord), SEND_TEXT_CATEGORY, strId,
                                    TREE_FILE);
  if (pRequest && nSize > 0) SendRecord(std::vector<BYTE>(pRequest, pRequest + nSize), 1);
  delete[] pRequest;

  if (m_comboTitle.GetSafeHwnd())
    m_comboTitle.SetWindowText(StripColumnPrefix(InfoRecordText(pEntry->m_pRecord, INFOREC_TITLE, 64)));
  const DWORD dwGrade = DWORD(InfoRecordInt(pEntry->m_pRecord, INFOREC_GRADE)) & kInfoGradeMask;
  // A record without grade bits leaves the current selection as it is.
  for (int i = 0; dwGrade && i < m_comboGrade.GetCount(); ++i)
    if (m_comboGrade.GetItemData(i) == dwGrade) m_comboGrade.SetCurSel(i);
}

// Rebuilds tags, attachments and text from the item's body. Old attachments are dropped before
// parsing, since the parser fills the same array and the rows are numbered from 0.
void CInfoSend::OnBodyAnswer(const BYTE* pData, int nLength) {
  if (nLength <= 0) return;
  ResetInfoTagRecord(m_Tag1);
  ResetInfoTagRecord(m_Tag2);
  RemoveAllAttachments();
  CString strBody;
  ParseInfoContent(m_pCurrentRecord, pData, nLength, strBody, &m_Attachments, &m_Tag1, &m_Tag2);
  if (m_pCurrentRecord) {
    for (INT_PTR i = 0; i < m_Attachments.GetSize(); ++i) {
      const int nRow = m_listAttachments.InsertItem(int(i), InfoAttachmentRowText(
                                                                  static_cast<const InfoAttachment*>(m_Attachments[i])));
      if (nRow >= 0) m_listAttachments.SetItemData(nRow, DWORD_PTR(i));
    }
    FetchAllAttachments();
  } else {
    // Without a record nothing says how many names end the body: nothing is taken as one.
    FreeInfoAttachments(m_Attachments);
  }
  SetAuthorControls();
  if (m_pEditor) m_pEditor->SetDocument(strBody);
}

// Returns 1 when a request was sent and an answer is to come, otherwise 0, also after opening the
// file. The fetch loop relies on this to know whether to wait.
int CInfoSend::OpenOrFetchAttachment(int nIndex) {
  if (nIndex < 0 || nIndex >= m_listAttachments.GetItemCount() || nIndex >= m_Attachments.GetSize()) return 0;
  auto* pEntry = static_cast<InfoAttachment*>(m_Attachments[nIndex]);
  if (!pEntry) return 0;
  if (m_bFetchAll || (pEntry->m_cFlags & 0x80) || pEntry->m_dwSize == 0) {
    // The low seven bits hold the attachment's number counted from 1: flags 0x83 give j = 2, and 0
    // gives -1, which is refused below.
    const int j = (pEntry->m_cFlags & 0x7F) - 1;
    InfoIndexEntry* pIndex = m_pCurrentRecord ? FindEntryOfRecord(m_pCurrentRecord) : nullptr;
    if (!pIndex || j < 0 || j >= GetInfoAttachmentCount(m_pCurrentRecord)) return 0;
    try {
      // The path is changed in a copy, so the list's own record keeps the item's path.
      BYTE copy[kInfoTitleRecordSize];
      std::memcpy(copy, m_pCurrentRecord, sizeof copy);
      const CString strPath = InfoRecordText(copy, INFOREC_PATH, 80);
      const int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
      CString strAttachPath;
      // The last part of the path is replaced by the number: "a\b\c.txt" with j = 2 becomes
      // "a\b\2". The cleared field and the limit of 79 characters leave a closing zero in its 80
      // bytes.
      strAttachPath.Format("%s%i", strPath.Left(nSlash + 1).GetString(), j);
      std::memset(copy + INFOREC_PATH, 0, 80);
      std::memcpy(copy + INFOREC_PATH, strAttachPath.GetString(), std::min(strAttachPath.GetLength(), 79));
      CString strId;
      strId.Format("%u", unsigned(pIndex->m_lId));
      int nSize = 0;
      // Uses the current sequence without advancing it, so the fetch belongs to the loaded item;
      // loading another item or refreshing the list outdates its answers.
      BYTE* pRequest = BuildInfoRequest(nullptr, GetPacketSequence(), &nSize, INFO_REQ_ITEM, nullptr, m_lKey,
                                        reinterpret_cast<const InfoListEntry*>(copy), SEND_TEXT_CATEGORY, strId, TREE_FILE);
      if (pRequest && nSize > 0) SendRecord(std::vector<BYTE>(pRequest, pRequest + nSize), 1);
      delete[] pRequest;
      return 1;
    } catch (...) {
      ShowNotice("RequestAttach", MB_ICONWARNING);
      return 0;
    }
  }
  const CString strName = SendFieldText(pEntry->m_szName, 80);
  OpenAttachmentData(pEntry->Data(), int(pEntry->m_dwSize), strName);
  return 0;
}

// Starts the fetch at row 0, and OnAttachmentAnswer carries it on. The row is selected before the
// request because the answer is stored in the selected row.
void CInfoSend::FetchAllAttachments() {
  if (m_listAttachments.GetItemCount() <= 0) return;
  m_bFetchAll = TRUE;
  m_nFetchPosition = 0;
  m_listAttachments.SetFocus();
  m_listAttachments.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // If the first row sends no request, no answer would carry the fetch on, so the flag drops at
  // once.
  m_bFetchAll = OpenOrFetchAttachment(0);
}

void CInfoSend::OnAttachmentAnswer(const BYTE* pData, int nLength) {
  const int nRow = m_listAttachments.GetNextItem(-1, LVNI_SELECTED);
  if (nRow < 0 || nLength < 0) return;
  const INT_PTR nIndex = INT_PTR(m_listAttachments.GetItemData(nRow));
  if (nIndex < 0 || nIndex >= m_Attachments.GetSize()) return;
  auto* pOld = static_cast<InfoAttachment*>(m_Attachments[nIndex]);
  auto* pNew = InfoAttachment::Create(UINT32(nLength), 0, 0, nullptr, 0);
  if (!pNew) return;
  // Copies the old header over the new one to keep name, time and number. This also brings in the
  // old size, so the size is set again afterwards.
  std::memcpy(pNew, pOld, sizeof(InfoAttachment));
  pNew->m_dwSize = UINT32(nLength);
  // Clears the mark for missing content and keeps the attachment's number in the low bits.
  pNew->m_cFlags &= 0x7F;
  if (nLength > 0) std::memcpy(pNew->Data(), pData, size_t(nLength));
  // Both sizes are needed here, so the old entry is freed afterwards.
  m_nUsedBytes += int(pNew->m_dwSize) - int(pOld->m_dwSize);
  FreeInfoAttachment(pOld);
  m_Attachments[nIndex] = pNew;
  if (IsReturnNoticeName(SendFieldText(pNew->m_szName, 80))) {
    m_bNoticeRed = TRUE;
    // The received data has no closing zero of its own, hence the explicit length.
    m_editNotice.SetWindowText(CString(reinterpret_cast<const char*>(pNew->Data()), nLength));
  }
  m_listAttachments.SetItemText(nRow, 0, InfoAttachmentRowText(pNew));
  if (!m_bFetchAll) return;
  const int nLimit = std::min(GetInfoAttachmentCount(m_pCurrentRecord), m_listAttachments.GetItemCount());
  // Moves on to the next row that needs a request and returns to wait for its answer; rows that
  // send none are passed over. With three attachments the position goes 1, 2 and ends at 3.
  while (++m_nFetchPosition < nLimit) {
    m_listAttachments.SetItemState(nRow, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_listAttachments.SetItemState(m_nFetchPosition, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (OpenOrFetchAttachment(m_nFetchPosition)) return;
  }
  // With the flag down, choosing a row opens content that is already held instead of asking for it
  // again.
  m_bFetchAll = FALSE;
  m_nFetchPosition = 0;
}

// ---- Answers ----

LRESULT CInfoSend::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // The 20 bytes cover the type at 0, the sequence at 2, the requester at 4 and the length at 16
  // that OnTextAnswer reads without a check of its own.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->total < 20 || !m_bInitialised) return 0;
  const BYTE* p = pNotify->data;
  const int nTotal = int(std::min<DWORD>(pNotify->total, 0x7FFFFFFF));
  WORD wType = 0;
  std::memcpy(&wType, p, 2);
  INT32 lRequester = 0;
  std::memcpy(&lRequester, p + 4, 4);
  if (wType == INFO_SEND_SUBMIT) {
    // The server took the item: the form is free for the next one.
    ClearForm();
    return 0;
  }
  if (lRequester != m_lKey) return 0;
  // Handled before the sequence test: the business texts are recognised by their action line, and
  // a later request may have moved the sequence on.
  if (wType == INFO_SEND_TEXT) {
    OnTextAnswer(p, nTotal);
    return 0;
  }
  // Only answers to the latest sequence count, so a list from before a refresh or the body of an
  // item left behind is dropped.
  if (p[2] != GetPacketSequence()) return 0;
  if (wType != INFO_REQ_SECRET_LIST && wType != INFO_REQ_LIST && wType != INFO_REQ_TEXT && wType != INFO_REQ_ITEM)
    return 0;
  if (nTotal < kInfoAnswerDataOffset) return 0;
  INT32 lData = 0;
  std::memcpy(&lData, p + kInfoAnswerLengthOffset, 4);
  // The title reader gets the whole record with its total size, so the stated length is not tested
  // for lists.
  if (wType == INFO_REQ_SECRET_LIST || wType == INFO_REQ_LIST) {
    try {
      OnTitleAnswer(p, nTotal);
    } catch (...) {
      ShowNotice("SortInfoIndexListData", MB_ICONWARNING);
    }
    return 0;
  }
  if (lData < 0 || lData > nTotal - kInfoAnswerDataOffset) {
    WriteRunLog("info composer: an answer states more data than it holds");
    return 0;
  }
  if (wType == INFO_REQ_TEXT)
    OnBodyAnswer(p + kInfoAnswerDataOffset, lData);
  else
    OnAttachmentAnswer(p + kInfoAnswerDataOffset, lData);
  return 0;
}

void CInfoSend::OnTextAnswer(const BYTE* pAnswer, int nTotal) {
  INT32 lLength = 0;
  std::memcpy(&lLength, pAnswer + 16, 4);
  if (lLength <= 0 || lLength > nTotal - 20) return;
  CStringArray lines;
  SplitInfoAnswerLines(CString(reinterpret_cast<const char*>(pAnswer + 20), lLength), lines);
  if (lines.GetSize() < 3 || GetKeyInt("errorno", lines) <= 0 || lines.GetSize() < 4) return;
  const CString strAction = lines[0] + "\r\n";
  CString strParsed;
  CStringArray keys, values;
  if (strAction.CompareNoCase("Action=getrankinfo\r\n") == 0) {
    ParseBusinessAnswer(lines[3], strParsed, keys, values);
    BuildGradeTables(m_RankMap, m_RankIndexTable, m_RankFeeTable, keys, values, FALSE);
  } else if (strAction.CompareNoCase("Action=getdepartment\r\n") == 0) {
    ParseBusinessAnswer(lines[3], strParsed, keys, values);
    FillMapFromLists(m_DepartmentMap, keys, values, &m_comboDepartment, FALSE);
    // The combo is disabled, so this lookup is what selects the user's own department in it.
    if (const InfoTextPair* pPair = m_DepartmentMap.Lookup(UINT(m_lDepartment)))
      m_comboDepartment.SetCurSel(pPair->m_nPosition);
  } else if (strAction.CompareNoCase("Action=getservicedetail\r\n") == 0) {
    ParseBusinessAnswer(lines[3], strParsed, keys, values);
    BuildDepartmentMaps(m_LinkMap, m_GroupMap, keys, values, m_ItemMap);
    // From here on RequestTitleList has columns to ask for.
    FillComboFromMap(m_GroupMap, &m_comboColumn, 0, FALSE);
    WriteColumnSettings();
  }
}

void CInfoSend::WriteColumnSettings() {
  const CString strFile = GetPathOfType(PATH_SETTING) + TREE_FILE;
  // A null key and value is the profile-file convention for dropping a whole section, so that
  // columns no longer in the map do not stay behind.
  WriteIniString(SEND_TEXT_CATEGORY, nullptr, nullptr, strFile);
  for (int i = 0; i < m_GroupMap.GetCount(); ++i) {
    // The map is walked by position, and a position without a key is skipped.
    UINT nKey = 0;
    if (!FindKeyOfPosition(i, nKey, m_GroupMap)) continue;
    CString strKey;
    strKey.Format("%d", int(nKey));
    WriteIniString(SEND_TEXT_CATEGORY, strKey, ServiceColumnSettingValue(int(nKey)), strFile);
  }
}

// ---- Opening ----

CInfoSend* ShowInfoSendDialog(CWnd* pParent) {
  // A user without any rights is told so; no right is ever granted here.
  if (GetInfoUserRecord().GetKindBits() == 0) {
    ShowMessageBoxEx(pParent ? pParent->GetSafeHwnd() : nullptr, SEND_TEXT_NO_RIGHTS, SEND_TEXT_PROMPT, MB_OK | MB_ICONWARNING);
    return nullptr;
  }
  auto* pDialog = new CInfoSend(pParent, pParent);
  // No window means that Open failed before it handed the object to the window, so it is deleted
  // here.
  if (!pDialog->GetSafeHwnd()) {
    delete pDialog;
    return nullptr;
  }
  pDialog->AnimateShowWindow(SW_SHOW);
  // The dialog deletes itself when its window is destroyed, so the pointer is good until then and
  // must not be deleted by the caller.
  return pDialog;
}
