/*
 * Shows a tree of info columns or reservations and, in modes 2 and 3, sends a reservation or a
 * feedback text for the selected row. LayoutMode fits the controls to m_nMode, Refresh sends the
 * query, and the reply arrives later as a registered message that OnCommData sorts by function
 * number into one of four reply tables. A parsed query reply refills the tree through FillTree.
 * Each tree item carries its number as item data; the same number keys m_Descriptions and is what
 * Reserve and SendFeedback send. m_lKey goes into every request and is used again to read the
 * answers, so it is fetched before anything is sent.
 */
#include "info/service/DlgWqZiXunInfo.h"

#include <cstdio>
#include <cstdlib>

#include "core/base/RegisteredMessages.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/info/InfoUserRecord.h"
#include "core/connections/QevComm.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "datastore/files/MemBlock.h"
#include "core/connections/DataWindowRegistry.h"
#include "core/connections/FrameRequesterKey.h"
#include "info/service/InfoServiceRequests.h"
#include "info/service/InfoTextMaps.h"
#include "info/service/res/InfoServiceIds.h"

namespace {

// The texts are escaped bytes, so what the controls receive does not depend on the encoding this
// source is saved in. A hex escape takes in every hex digit that follows it, so a plain letter A
// to F or a digit right after an escape needs the literal split in two.
#define TEXT_CAPTION_HELP "\xD7\xCA\xD1\xB6\xC0\xB8\xC4\xBF\xCB\xB5\xC3\xF7"  // 资讯栏目说明
#define TEXT_CAPTION_RESERVE "\xD4\xA4\xD4\xBC\xB9\xA6\xC4\xDC\xC9\xEA\xC7\xEB"  // 预约功能申请
#define TEXT_CAPTION_FEEDBACK "\xC0\xB8\xC4\xBF\xD2\xE2\xBC\xFB\xB7\xB4\xC0\xA1"  // 栏目意见反馈
#define TEXT_TITLE_HELP "\xC0\xB8\xC4\xBF\xBD\xE9\xC9\xDC"  // 栏目介绍
#define TEXT_TITLE_RESERVE "\xD4\xA4\xD4\xBC\xCB\xB5\xC3\xF7"  // 预约说明
#define TEXT_TITLE_FEEDBACK "\xC7\xEB\xD4\xDA\xCF\xC2\xC3\xE6\xCA\xE4\xC8\xEB\xC4\xFA\xB1\xA6\xB9\xF3\xB5\xC4\xD2\xE2\xBC\xFB"  // 请在下面输入您宝贵的意见
#define TEXT_BUTTON_RESERVE "\xCE\xD2\xD2\xAA\xD4\xA4\xD4\xBC"  // 我要预约
#define TEXT_BUTTON_FEEDBACK "\xB7\xB4\xC0\xA1\xD2\xE2\xBC\xFB"  // 反馈意见
#define TEXT_GROUP "\xC7\xEB\xC1\xF4\xCF\xC2\xC4\xFA\xB5\xC4\xC1\xAA\xCF\xB5\xB7\xBD\xCA\xBD"  // 请留下您的联系方式
#define TEXT_MOBILE "\xCA\xD6\xBB\xFA\xBA\xC5\xC2\xEB"  // 手机号码
#define TEXT_FIXED_PHONE "\xB9\xCC\xB6\xA8\xB5\xE7\xBB\xB0"  // 固定电话
#define TEXT_UPDATING "\xD5\xFD\xD4\xDA\xB8\xFC\xD0\xC2\xCA\xFD\xBE\xDD..."  // 正在更新数据...
#define TEXT_NO_SERVER "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB5\xBD\xB7\xFE\xCE\xF1\xC6\xF7..."  // 无法连接到服务器...
// Used as a format by OnTreeSelChanged: it must keep exactly two %s, first the item's name, then
// its description.
#define TEXT_ITEM "\xC3\xFB\xB3\xC6: %s \r\n\xCB\xB5\xC3\xF7: %s"  // 名称: %s \r\n说明: %s
#define TEXT_NO_DESCRIPTION "\xC3\xBB\xD3\xD0\xCB\xB5\xC3\xF7"  // 没有说明
#define TEXT_NEED_PHONE "\xC7\xEB\xCC\xEE\xD0\xB4\xB1\xD8\xD2\xAA\xB5\xC4\xC1\xAA\xCF\xB5\xB5\xE7\xBB\xB0,\xD2\xD4\xB1\xE3\xCE\xD2\xC3\xC7\xB5\xC4\xB9\xA4\xD7\xF7\xC8\xCB\xD4\xB1\xBC\xB0\xCA\xB1\xD3\xEB\xC4\xE3\xC1\xAA\xCF\xB5"  // 请填写必要的联系电话,以便我们的工作人员及时与你联系
#define TEXT_NEED_MAIL "\xC7\xEB\xCC\xEE\xD0\xB4\xD5\xFD\xC8\xB7\xB5\xC4\xD3\xCA\xCF\xE4\xB5\xD8\xD6\xB7,\xD2\xD4\xB1\xE3\xCE\xD2\xC3\xC7\xB5\xC4\xB9\xA4\xD7\xF7\xC8\xCB\xD4\xB1\xBC\xB0\xCA\xB1\xD3\xEB\xC4\xE3\xC1\xAA\xCF\xB5"  // 请填写正确的邮箱地址,以便我们的工作人员及时与你联系
#define TEXT_NEED_FIXED "\xC7\xEB\xCC\xEE\xD0\xB4\xD5\xFD\xC8\xB7\xB5\xC4\xB9\xCC\xB6\xA8\xB5\xE7\xBB\xB0\xBA\xC5\xC2\xEB,\xD2\xD4\xB1\xE3\xCE\xD2\xC3\xC7\xB5\xC4\xB9\xA4\xD7\xF7\xC8\xCB\xD4\xB1\xBC\xB0\xCA\xB1\xD3\xEB\xC4\xE3\xC1\xAA\xCF\xB5"  // 请填写正确的固定电话号码,以便我们的工作人员及时与你联系
#define TEXT_NEED_MOBILE "\xC7\xEB\xCC\xEE\xD0\xB4\xD5\xFD\xC8\xB7\xB5\xC4\xCA\xD6\xBB\xFA\xBA\xC5\xC2\xEB,\xD2\xD4\xB1\xE3\xCE\xD2\xC3\xC7\xB5\xC4\xB9\xA4\xD7\xF7\xC8\xCB\xD4\xB1\xBC\xB0\xCA\xB1\xD3\xEB\xC4\xE3\xC1\xAA\xCF\xB5"  // 请填写正确的手机号码,以便我们的工作人员及时与你联系
#define TEXT_NEED_ADVICE "\xC7\xEB\xC4\xFA\xC1\xF4\xCF\xC2\xB1\xA6\xB9\xF3\xB5\xC4\xD2\xE2\xBC\xFB\xBA\xCD\xBD\xA8\xD2\xE9."  // 请您留下宝贵的意见和建议.
#define TEXT_WIDE_COMMA "\xA3\xAC"  // ，
#define TEXT_RESERVED "\xD4\xA4\xD4\xBC\xD2\xD1\xCC\xE1\xBD\xBB"  // 预约已提交
#define TEXT_FEEDBACK_SENT "\xD2\xE2\xBC\xFB\xD2\xD1\xCC\xE1\xBD\xBB"  // 意见已提交

// A COLORREF holds blue in the high byte and red in the low one: 0xFF0000 is blue, 0x0000FF is
// red, and 0xFFF7F7 is a very pale blue.
constexpr COLORREF kBackColour = 0xFFF7F7;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;

// The main text is cleared on its first focus in feedback mode; choosing a column re-arms it.
BOOL s_bClearOnFocus = TRUE;

// LayoutMode appends _OPEN, _INFO and _COLOR to this prefix, so mode 2 reads YYKH_OPEN and so on.
// A mode other than 2 or 3 falls back to the help keys, as it falls to the default case of the
// switch there.
LPCSTR HelpPrefix(int nMode) { return nMode == 2 ? "YYKH" : nMode == 3 ? "YJFK" : "LMSM"; }

// Asks the same connection 1 whose presence Refresh tests before it sends a query.
CString LoginUser() { return GetLoginUserName(GetCommDataManager()->GetConnection(1)); }

}  // namespace

// The minimum counts characters, blanks and dashes included: with 7 and no prefix check, "12-34 5"
// passes with its seven characters.
BOOL CheckPhoneText(const CString& strText, int nMinimum, BOOL bNoPrefix) {
  if (strText.IsEmpty() || (nMinimum > 0 && strText.GetLength() < nMinimum)) return FALSE;
  if (!bNoPrefix) {
    static const char* const kPrefixes[] = {"13", "14", "15", "17", "18", "19"};
    BOOL bPrefix = FALSE;
    // Compares the first two characters as typed, so a leading blank or dash fails the prefix
    // check even though the loop below would accept it.
    for (const char* p : kPrefixes) bPrefix |= strText.Left(2) == p;
    if (!bPrefix) return FALSE;
  }
  // Bytes of double-byte characters lie outside '0' to '9' whether char is signed or not, so
  // full-width digits are refused too.
  for (int i = 0; i < strText.GetLength(); ++i) {
    const char c = strText[i];
    if (c != ' ' && c != '-' && (c < '0' || c > '9')) return FALSE;
  }
  return TRUE;
}

// nMaximum is exclusive: a text of exactly that length fails. Both callers here pass 0, which
// switches the length check off.
BOOL CheckMailText(const CString& strText, int nMaximum) {
  const int n = strText.GetLength();
  if (n == 0 || (nMaximum > 0 && n >= nMaximum)) return FALSE;
  const int nAt = strText.Find('@');
  // Find gives -1 when there is no at sign, which the first test catches as well. For a text of 6
  // characters the at sign may stand at index 2 or 3: index 1 is below 2, and index 4 reaches n -
  // 2 = 4.
  if (nAt < 2 || nAt >= n - 2) return FALSE;
  if (strText.Find('@', nAt + 1) >= 0) return FALSE;
  return strText.Find('.', nAt + 1) >= 0;
}

IMPLEMENT_DYNAMIC(CDlgWqZiXunInfo, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgWqZiXunInfo, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_MESSAGE(CDlgWqZiXunInfo::kMessageBoxMessage, OnMessageBox)
  ON_BN_CLICKED(IDC_ZXINFO_REFRESH, OnRefresh)
  ON_EN_SETFOCUS(IDC_ZXINFO_TEXT, OnMainTextFocus)
  ON_NOTIFY(TVN_SELCHANGED, IDC_ZXINFO_TREE, OnTreeSelChanged)
  ON_NOTIFY(NM_CLICK, IDC_ZXINFO_TREE, OnTreeClick)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgWqZiXunInfo::CDlgWqZiXunInfo(CWnd* pParent)
    : CQevBaseDialog(IDD_WQ_ZIXUN_INFO, pParent),
      m_pColumns(CreateInfoReplyTable(kFnUserServiceQuery)),
      m_pReservations(CreateInfoReplyTable(kFnReservationQuery)),
      m_pReserved(CreateInfoReplyTable(kFnReservation)),
      m_pFeedback(CreateInfoReplyTable(kFnColumnFeedback)) {
  // The key must be there before OnInitDialog runs, because the first Refresh already packs it
  // into a request.
  m_lKey = GetFrameRequesterKey(this);
  RegisterDataWindow(this);
}

// Takes back the constructor's two calls in reverse order; both were made with this pointer, which
// ends here.
CDlgWqZiXunInfo::~CDlgWqZiXunInfo() {
  UnregisterDataWindow(this);
  ForgetFrameRequesterKey(this);
}

// m_nMode and m_nReservation have to be set before the dialog is opened: the controls are laid out
// for the mode once, here, while Refresh, FillTree and OnOK read it again on each call.
BOOL CDlgWqZiXunInfo::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // Must come before LayoutMode, which may measure and move the tree, and before Refresh, which
  // colours it; until then m_tree has no window.
  m_tree.SubclassDlgItem(IDC_ZXINFO_TREE, this);
  m_brushBack.CreateSolidBrush(kBackColour);
  // EM_LIMITTEXT bounds only what the user types. A longer description set by the program is still
  // shown in full.
  SendDlgItemMessage(IDC_ZXINFO_TEXT, EM_LIMITTEXT, 1024, 0);
  SendDlgItemMessage(IDC_ZXINFO_PHONE, EM_LIMITTEXT, 100, 0);
  SendDlgItemMessage(IDC_ZXINFO_MAIL, EM_LIMITTEXT, 100, 0);
  LayoutMode();
  Refresh();
  return TRUE;
}

// Hides the contact controls in mode 1, sets the mode's captions and labels, then decides from the
// profile whether the help box is shown or gives its room to the tree.
void CDlgWqZiXunInfo::LayoutMode() {
  auto show = [&](int nID, BOOL bShow) {
    if (CWnd* p = GetDlgItem(nID)) p->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  };
  const BOOL bContact = m_nMode != 1;
  for (int nID : {IDC_ZXINFO_PHONE, IDC_ZXINFO_NAME, IDC_ZXINFO_MAIL, IDC_ZXINFO_PHONE_LABEL, IDC_ZXINFO_NAME_LABEL,
                  IDC_ZXINFO_MAIL_LABEL, IDC_ZXINFO_GROUP})
    show(nID, bContact);
  show(IDOK, bContact);
  // Modes 2 and 3 leave the main text editable; in mode 3 it is the box the feedback is typed
  // into.
  SendDlgItemMessage(IDC_ZXINFO_TEXT, EM_SETREADONLY, m_nMode == 1, 0);
  switch (m_nMode) {
    case 2:
      SetWindowText(TEXT_CAPTION_RESERVE);
      SetDlgItemText(IDC_ZXINFO_TITLE, TEXT_TITLE_RESERVE);
      SetDlgItemText(IDOK, TEXT_BUTTON_RESERVE);
      // In mode 2 the name box only displays the user's name. Mode 3 uses the same control for the
      // fixed phone number, so it is relabelled and unlocked there.
      SetDlgItemText(IDC_ZXINFO_NAME, GetInfoUserRecord().m_strUserName);
      SendDlgItemMessage(IDC_ZXINFO_NAME, EM_SETREADONLY, TRUE, 0);
      SetDlgItemText(IDC_ZXINFO_GROUP, TEXT_GROUP);
      break;
    case 3:
      SetWindowText(TEXT_CAPTION_FEEDBACK);
      SetDlgItemText(IDC_ZXINFO_TITLE, TEXT_TITLE_FEEDBACK);
      SetDlgItemText(IDOK, TEXT_BUTTON_FEEDBACK);
      SetDlgItemText(IDC_ZXINFO_PHONE_LABEL, TEXT_MOBILE);
      SetDlgItemText(IDC_ZXINFO_NAME_LABEL, TEXT_FIXED_PHONE);
      SendDlgItemMessage(IDC_ZXINFO_NAME, EM_SETREADONLY, FALSE, 0);
      SetDlgItemText(IDC_ZXINFO_GROUP, TEXT_GROUP);
      break;
    default:
      SetWindowText(TEXT_CAPTION_HELP);
      SetDlgItemText(IDC_ZXINFO_TITLE, TEXT_TITLE_HELP);
      break;
  }
  // The mode's help from the profile ("\r\n" written literally stands for a line break).
  const CString strProfile = GetProgramProfilePath();
  const CString strPrefix = HelpPrefix(m_nMode);
  // A missing profile or key counts as 0, so without an entry the help box is hidden.
  const int nOpen = ::GetPrivateProfileInt("WQ_ZXINFO_HELP", strPrefix + "_OPEN", 0, strProfile);
  CWnd* pHelp = GetDlgItem(IDC_ZXINFO_HELP);
  if (nOpen != 0) {
    CString strInfo = GetIniString("WQ_ZXINFO_HELP", strPrefix + "_INFO", "", strProfile);
    strInfo.Replace("\\r\\n", "\r\n");
    const CString strColour = GetIniString("WQ_ZXINFO_HELP", strPrefix + "_COLOR", "0X000000", strProfile);
    unsigned int nColour = 0;
    // Matching the "0X" is case-sensitive, hence the two tries. The digits are taken as a
    // COLORREF: "0X0000FF" gives 255, which is red. If neither form matches, m_crHelpText keeps
    // its earlier value.
    if (std::sscanf(strColour, "0X%6X", &nColour) == 1 || std::sscanf(strColour, "0x%6X", &nColour) == 1)
      m_crHelpText = COLORREF(nColour);
    if (pHelp) {
      pHelp->SendMessage(EM_SETREADONLY, TRUE, 0);
      pHelp->SetWindowText(strInfo);
      pHelp->ShowWindow(SW_SHOW);
    }
  } else if (pHelp) {
    // The tree takes the help's place.
    CRect rcHelp, rcTree;
    pHelp->GetWindowRect(&rcHelp);
    m_tree.GetWindowRect(&rcTree);
    // GetWindowRect gives screen coordinates, while MoveWindow on a child wants those of the
    // dialog's client area.
    ScreenToClient(&rcHelp);
    ScreenToClient(&rcTree);
    pHelp->ShowWindow(SW_HIDE);
    // Left, top and width stay; only the lower edge moves to that of the help box. A tree starting
    // at 40 with the help ending at 300 becomes 260 high.
    m_tree.MoveWindow(rcTree.left, rcTree.top, rcTree.Width(), rcHelp.bottom - rcTree.top);
  }
}

// Sends the query and returns at once; OnCommData fills the tree when the answer comes. Without a
// connection the text turns to the red notice, nothing is sent, and rows already in the tree stay.
void CDlgWqZiXunInfo::Refresh() {
  m_tree.SetBkColor(kBackColour);
  const BOOL bConnected = GetCommDataManager()->GetConnection(1) != nullptr;
  m_crMainText = bConnected ? kBlue : kRed;
  m_tree.SetTextColor(m_crMainText);
  SetDlgItemText(IDC_ZXINFO_TEXT, bConnected ? TEXT_UPDATING : TEXT_NO_SERVER);
  if (!bConnected) return;
  // Mode 2 asks for the reservations, the other modes for the columns of the logged-in user. The
  // function number packed below must follow the same choice, as FillTree picks its table by the
  // mode.
  const CString strText = m_nMode == 2 ? BuildReservationQuery(0) : BuildUserServiceQuery(10000, LoginUser(), 0);
  MemBlock block;
  if (PackInfoServiceRequest(strText, m_nMode == 2 ? kFnReservationQuery : kFnUserServiceQuery, m_lKey, block) > 0)
    SendInfoServiceDirect(block, m_lKey);
  // Freed whether or not packing succeeded and the request was sent.
  block.Free();
}

void CDlgWqZiXunInfo::OnRefresh() { Refresh(); }

// Chooses by control ID and not by nCtlColor, because a read-only edit box asks for its colours as
// a static control. The brush is a member, since Windows goes on using it after the return.
HBRUSH CDlgWqZiXunInfo::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hBrush = CQevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  const int nID = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (nID == IDC_ZXINFO_HELP || (nID == IDC_ZXINFO_TEXT && m_nMode == 1)) {
    pDC->SetTextColor(nID == IDC_ZXINFO_HELP ? m_crHelpText : m_crMainText);
    pDC->SetBkColor(kBackColour);
    return static_cast<HBRUSH>(m_brushBack.GetSafeHandle());
  }
  return hBrush;
}

// Goes on only when ReadInfoServiceAnswer returns 1; -1 brings up a box and any other result is
// ignored. storage lives to the end of the handler, so pBlock can be used until the reply is
// parsed.
LRESULT CDlgWqZiXunInfo::OnCommData(WPARAM, LPARAM lParam) {
  const BYTE* pBlock = nullptr;
  size_t nBlock = 0;
  std::vector<BYTE> storage;
  const int nFound = ReadInfoServiceAnswer(reinterpret_cast<const CommNotify*>(lParam), m_lKey, pBlock, nBlock, storage);
  if (nFound == -1) {
    PostMessageBox("Worning!!!!");
    return 0;
  }
  if (nFound != 1) return 0;
  const SHORT nFunction = InfoServiceBlockFunction(pBlock, nBlock);
  if (nFunction == kFnUserServiceQuery || nFunction == kFnReservationQuery) {
    InfoReplyTable& table = nFunction == kFnUserServiceQuery ? *m_pColumns : *m_pReservations;
    // When the reply cannot be parsed, the tree keeps its rows and the error replaces the text in
    // the main box.
    if (table.ParseReply(pBlock, nBlock)) FillTree();
    else SetDlgItemText(IDC_ZXINFO_TEXT, table.GetErrorText());
  } else if (nFunction == kFnReservation || nFunction == kFnColumnFeedback) {
    // What the service says of the request, or that it went through.
    InfoReplyTable& table = nFunction == kFnReservation ? *m_pReserved : *m_pFeedback;
    CString strText;
    if (table.ParseReply(pBlock, nBlock)) {
      // A parsed reply may still carry a message in its first row; the built-in confirmation is
      // used only when that message is empty.
      strText = table.GetValueByName(0, "error_info");
      if (strText.IsEmpty()) strText = nFunction == kFnReservation ? TEXT_RESERVED : TEXT_FEEDBACK_SENT;
    } else {
      strText = table.GetErrorText();
    }
    PostMessageBox(strText);
  }
  return 0;
}

// The tree: reservations in a flat list, the user's columns under their group (the one-letter
// site that starts their site).
void CDlgWqZiXunInfo::FillTree() {
  m_tree.DeleteAllItems();
  m_Descriptions.clear();
  // Removes the "updating" text. This has to come before the preselection at the end, which writes
  // a description into the same box.
  SetDlgItemText(IDC_ZXINFO_TEXT, "");
  HTREEITEM hPreselect = nullptr;
  if (m_nMode == 2) {
    for (int r = 0; r < m_pReservations->GetRowCount(); ++r) {
      const int nNumber = atoi(m_pReservations->GetValueByName(r, "l_reservation_no"));
      HTREEITEM h = m_tree.InsertItem(m_pReservations->GetValueByName(r, "vc_reservation_name"));
      m_tree.SetItemData(h, DWORD_PTR(nNumber));
      // If a number occurs twice, both rows stay in the tree but share the description of the
      // later one.
      m_Descriptions[nNumber] = m_pReservations->GetValueByName(r, "vc_comments");
      if (nNumber == m_nReservation) hPreselect = h;
    }
  } else {
    std::map<CString, HTREEITEM> groups;
    for (int r = 0; r < m_pColumns->GetRowCount(); ++r) {
      const CString strSite = m_pColumns->GetValueByName(r, "vc_service_site");
      const int nNumber = atoi(m_pColumns->GetValueByName(r, "l_service_no"));
      // A group must come before its columns in the reply. With sites "A", "A01", "B02", "B" in
      // that order, "A01" goes under "A", while "B02" finds no group yet and lands at the root.
      const auto group = groups.find(strSite.Left(1));
      HTREEITEM hParent = strSite.GetLength() > 1 && group != groups.end() ? group->second : TVI_ROOT;
      HTREEITEM h = m_tree.InsertItem(m_pColumns->GetValueByName(r, "vc_service_name"), hParent);
      m_tree.SetItemData(h, DWORD_PTR(nNumber));
      m_Descriptions[nNumber] = m_pColumns->GetValueByName(r, "vc_service_content");
      // Only a site of exactly one character becomes a group. The group is expanded when a child
      // arrives, because an item without children has nothing to expand.
      if (strSite.GetLength() == 1) groups[strSite] = h;
      else if (hParent != TVI_ROOT) m_tree.Expand(hParent, TVE_EXPAND);
    }
  }
  // Done last because selecting sends the change notification at once, and OnTreeSelChanged looks
  // up m_Descriptions. Only mode 2 sets a preselection.
  if (hPreselect) m_tree.SelectItem(hPreselect);
}

// Shows name and description of the new selection. In mode 3 that text takes the place of the
// feedback, so the flag is armed again and the next focus clears the box for typing.
void CDlgWqZiXunInfo::OnTreeSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  s_bClearOnFocus = TRUE;
  HTREEITEM h = m_tree.GetSelectedItem();
  if (!h) return;
  const auto it = m_Descriptions.find(int(m_tree.GetItemData(h)));
  const CString strDescription =
      it == m_Descriptions.end() || it->second.IsEmpty() ? CString(TEXT_NO_DESCRIPTION) : it->second;
  CString strText;
  strText.Format(TEXT_ITEM, m_tree.GetItemText(h).GetString(), strDescription.GetString());
  SetDlgItemText(IDC_ZXINFO_TEXT, strText);
}

// Selects the item found on the clicked row. The notification carries no position, so it is taken
// from the message; a click below the last item finds nothing and leaves the selection alone.
void CDlgWqZiXunInfo::OnTreeClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CPoint point(::GetMessagePos() & 0xFFFF, (::GetMessagePos() >> 16) & 0xFFFF);
  m_tree.ScreenToClient(&point);
  UINT nFlags = 0;
  if (HTREEITEM h = m_tree.HitTest(point, &nFlags)) m_tree.SelectItem(h);
}

// Clears once per selection, so feedback already typed survives a visit to another field. The flag
// belongs to the file and is shared by all instances of the dialog.
void CDlgWqZiXunInfo::OnMainTextFocus() {
  if (m_nMode != 3 || !s_bClearOnFocus) return;
  s_bClearOnFocus = FALSE;
  SetDlgItemText(IDC_ZXINFO_TEXT, "");
}

// Callers test the returned handle and not the number, since 0 can also be the number of an
// existing row: atoi gives 0 for text without digits.
HTREEITEM CDlgWqZiXunInfo::SelectedColumn(int& nNumber) {
  HTREEITEM h = m_tree.GetSelectedItem();
  nNumber = h ? int(m_tree.GetItemData(h)) : 0;
  return h;
}

// Does not call the base class, so the dialog stays open after sending and Enter does nothing in
// mode 1.
void CDlgWqZiXunInfo::OnOK() {
  if (m_nMode == 2) Reserve();
  else if (m_nMode == 3) SendFeedback();
}

// Does nothing without a selected row. A failed check posts its message first and moves the focus
// second; the box appears after the handler, when the focus is already in the field to correct.
void CDlgWqZiXunInfo::Reserve() {
  int nNumber = 0;
  if (!SelectedColumn(nNumber)) return;
  CString strPhone, strMail;
  GetDlgItemText(IDC_ZXINFO_PHONE, strPhone);
  GetDlgItemText(IDC_ZXINFO_MAIL, strMail);
  // TRUE drops the mobile prefixes, so a fixed number is accepted here as well.
  if (!CheckPhoneText(strPhone, 7, TRUE)) {
    PostMessageBox(TEXT_NEED_PHONE);
    GetDlgItem(IDC_ZXINFO_PHONE)->SetFocus();
    return;
  }
  if (!CheckMailText(strMail, 0)) {
    PostMessageBox(TEXT_NEED_MAIL);
    GetDlgItem(IDC_ZXINFO_MAIL)->SetFocus();
    return;
  }
  // CheckMailText lets semicolons and commas through; they become blanks before the request is
  // built.
  strMail.Replace(';', ' ');
  strMail.Replace(',', ' ');
  MemBlock block;
  if (PackInfoServiceRequest(BuildReservation(GetInfoUserRecord().m_nDepartment, LoginUser(), nNumber, strPhone,
                                              strMail, "", 1),
                             kFnReservation, m_lKey, block) > 0)
    SendInfoServiceDirect(block, m_lKey);
  block.Free();
}

void CDlgWqZiXunInfo::SendFeedback() {
  int nNumber = 0;
  if (!SelectedColumn(nNumber)) return;
  CString strMobile, strFixed, strMail, strAdvice;
  GetDlgItemText(IDC_ZXINFO_PHONE, strMobile);
  GetDlgItemText(IDC_ZXINFO_NAME, strFixed);
  GetDlgItemText(IDC_ZXINFO_MAIL, strMail);
  GetDlgItemText(IDC_ZXINFO_TEXT, strAdvice);
  struct Check {
    BOOL bPassed;
    LPCSTR pszText;
    int nID;
  };
  // All four checks are evaluated up front, and the order of the rows decides which failure is
  // reported. The name box holds the fixed number in this mode, and the mobile number needs 11
  // characters and a known prefix.
  const Check checks[] = {
      {CheckPhoneText(strFixed, 7, TRUE), TEXT_NEED_FIXED, IDC_ZXINFO_NAME},
      {CheckPhoneText(strMobile, 11, FALSE), TEXT_NEED_MOBILE, IDC_ZXINFO_PHONE},
      {CheckMailText(strMail, 0), TEXT_NEED_MAIL, IDC_ZXINFO_MAIL},
      {!strAdvice.IsEmpty(), TEXT_NEED_ADVICE, IDC_ZXINFO_TEXT},
  };
  for (const Check& check : checks) {
    if (check.bPassed) continue;
    PostMessageBox(check.pszText);
    GetDlgItem(check.nID)->SetFocus();
    return;
  }
  // One field carries both numbers, the fixed one first. CheckPhoneText has already ruled out
  // semicolons and plain commas in them, so only the advice and the mail are cleaned below.
  const CString strPhone = strFixed + TEXT_WIDE_COMMA + strMobile;
  // Works on single bytes without damaging Chinese text: the second byte of a GBK character starts
  // at 0x40, above both ';' (0x3B) and ',' (0x2C). Full-width commas stay.
  strAdvice.Replace(';', ' ');
  strAdvice.Replace(',', ' ');
  strMail.Remove(';');
  strMail.Remove(',');
  MemBlock block;
  if (PackInfoServiceRequest(BuildColumnFeedback(GetInfoUserRecord().m_nDepartment, LoginUser(), nNumber, strAdvice,
                                                 strPhone, strMail, 1),
                             kFnColumnFeedback, m_lKey, block) > 0)
    SendInfoServiceDirect(block, m_lKey);
  block.Free();
}

// Copies the text into a member, because the caller's string may be gone when the posted message
// is handled. There is one such member, so a further call before the box opens replaces the text.
void CDlgWqZiXunInfo::PostMessageBox(LPCSTR pszText) {
  m_strBoxText = pszText ? pszText : "";
  GetWindowText(m_strBoxCaption);
  PostMessage(kMessageBoxMessage, 1, 0);
}

// Runs from the message queue, so the modal box does not hold up the handler that asked for it.
LRESULT CDlgWqZiXunInfo::OnMessageBox(WPARAM wParam, LPARAM) {
  if (wParam != 1) return 0;
  ::MessageBox(GetSafeHwnd(), m_strBoxText, m_strBoxCaption, MB_ICONINFORMATION);
  return 1;
}
