/*
 * Runs the modal wizard in which a user compares info grades and applies for one. Opening it sends
 * the asset, grade and user queries under one requester key; the answers come back through
 * OnCommData, which parses each into its own reply table and refreshes the screen. The grade
 * answer builds the grade map and the fee and commission tables, then asks for the column rights,
 * whose answer lifts the wizard off its loading page. ShowPage derives what is visible from
 * m_nPage and m_nMethod, so both must be set before it is called.
 */
#include "info/service/ZiXunUserGrade.h"

#include <cstdlib>
#include <cstring>

#include "core/base/RegisteredMessages.h"
#include "chartlib/info/InfoUserRecord.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/files/BazmotLoader.h"
#include "core/connections/FrameRequesterKey.h"
#include "info/service/InfoServicePage.h"
#include "info/service/InfoServiceRequests.h"
#include "info/service/InfoUserAnswer.h"
#include "info/service/res/InfoServiceIds.h"

namespace {

#define TEXT_METHOD_ASSETS "\xC8\xD5\xBE\xF9\xD7\xCA\xB2\xFA\xA3\xA8\xCD\xF2\xD4\xAA\xA3\xA9"  // 日均资产（万元）
#define TEXT_METHOD_MEMBER "\xBB\xE1\xD4\xB1\xC4\xA3\xCA\xBD\xA3\xA8\xD4\xAA\xA3\xA9"  // 会员模式（元）
#define TEXT_QUARTER "\xBC\xBE\xB6\xC8"  // 季度
#define TEXT_HALF_YEAR "\xB0\xEB\xC4\xEA"  // 半年
#define TEXT_YEAR "\xD2\xBB\xC4\xEA"  // 一年
#define TEXT_MONTH "\xD2\xBB\xD4\xC2"  // 一月
#define TEXT_USER "\xD3\xC3\xBB\xA7\xA3\xBA"  // 用户：
#define TEXT_NAME "\xC3\xFB\xB3\xC6\xA3\xBA"  // 名称：
#define TEXT_CURRENT "\xC4\xFA\xC4\xBF\xC7\xB0\xB5\xC8\xBC\xB6\xA3\xBA"  // 您目前等级：
#define TEXT_TOP "\xC4\xFA\xBF\xC9\xC9\xEA\xC7\xEB\xD7\xEE\xB8\xDF\xB5\xC8\xBC\xB6\xA3\xBA"  // 您可申请最高等级：
#define TEXT_LOADING_TITLE "\xD5\xFD\xD4\xDA\xCF\xC2\xD4\xD8...\xB5\xC8\xBC\xB6\xB6\xD4\xD3\xA6\xB7\xFE\xCE\xF1\xC3\xF7\xCF\xB8\xB1\xED"  // 正在下载...等级对应服务明细表
#define TEXT_LOADING "\xD5\xFD\xD4\xDA\xCF\xC2\xD4\xD8\xCF\xE0\xD3\xA6\xCA\xFD\xBE\xDD.\xC7\xEB\xC4\xCD\xD0\xC4\xB5\xC8\xB4\xFD....."  // 正在下载相应数据.请耐心等待.....
#define TEXT_COLUMNS_TITLE "\xB5\xC8\xBC\xB6\xB6\xD4\xD3\xA6\xB7\xFE\xCE\xF1\xC3\xF7\xCF\xB8\xB1\xED"  // 等级对应服务明细表
#define TEXT_COMMISSION_TITLE "\xB5\xC8\xBC\xB6\xB6\xD4\xD3\xA6\xD3\xB6\xBD\xF0\xC3\xF7\xCF\xB8\xB1\xED"  // 等级对应佣金明细表
#define TEXT_FEE_TITLE "\xB5\xC8\xBC\xB6\xB6\xD4\xD3\xA6\xB7\xD1\xD3\xC3\xC3\xF7\xCF\xB8\xB1\xED"  // 等级对应费用明细表
#define TEXT_NEXT "\xCF\xC2\xD2\xBB\xB2\xBD"  // 下一步
#define TEXT_APPLY "\xC9\xEA\xC7\xEB"  // 申请
#define TEXT_INTRO "\xB7\xD6\xBC\xB6\xD7\xCA\xD1\xB6\xB7\xFE\xCE\xF1\xC8\xC3\xC4\xFA\xD4\xDA\xD4\xCA\xD0\xED\xB5\xC4\xB7\xB6\xCE\xA7\xC4\xDA\xC9\xEA\xC7\xEB\xD7\xCA\xD1\xB6\xB5\xC8\xBC\xB6\xA3\xAC\xC9\xEA\xC7\xEB\xB3\xC9\xB9\xA6\xBA\xF3\xBC\xB4\xBF\xC9\xE4\xAF\xC0\xC0\xCF\xE0\xD3\xA6\xB5\xC8\xBC\xB6\xB5\xC4\xD7\xCA\xD1\xB6\xA1\xA3\xB2\xBB\xCD\xAC\xB5\xC8\xBC\xB6\xBF\xAA\xB7\xC5\xB5\xC4\xD7\xCA\xD1\xB6\xC0\xB8\xC4\xBF\xB2\xBB\xCD\xAC\xA3\xAC\xC7\xEB\xCF\xC8\xB2\xE9\xBF\xB4\xCF\xC2\xB1\xED\xA3\xAC\xD4\xD9\xD1\xA1\xD4\xF1\xC9\xEA\xC7\xEB\xB7\xBD\xCA\xBD\xBA\xCD\xB5\xC8\xBC\xB6\xA1\xA3\r\n"  // 分级资讯服务让您在允许的范围内申请资讯等级，申请成功后即可浏览相应等级的资讯。不同等级开放的资讯栏目不同，请先查看下表，再选择申请方式和等级。\r\n
#define TEXT_LEGEND "\xA1\xF9:\xB1\xED\xCA\xBE\xB2\xBB\xCC\xE1\xB9\xA9\xB4\xCB\xCF\xEE\xB7\xFE\xCE\xF1  \xA1\xF7:\xB1\xED\xCA\xBE\xD6\xBB\xC4\xDC\xE4\xAF\xC0\xC0\xD7\xCA\xD1\xB6\xB1\xEA\xCC\xE2  \xA1\xF1:\xB1\xED\xCA\xBE\xBF\xC9\xD2\xD4\xB2\xE9\xBF\xB4\xD7\xCA\xD1\xB6\xC4\xDA\xC8\xDD\r\n\r\n"  // ※:表示不提供此项服务  △:表示只能浏览资讯标题  ●:表示可以查看资讯内容\r\n\r\n
#define TEXT_NOT_PROVIDED "\xA1\xF9"  // ※
#define TEXT_TITLES_ONLY "\xA1\xF7"  // △
#define TEXT_CONTENT "\xA1\xF1"  // ●
#define TEXT_COLUMN_HEAD "\xC0\xB8\xC4\xBF"  // 栏目
// The doubled percent sign is literal text, because these templates are filled with
// CString::Replace and not Format. The search strings in Apply must spell the markers the same
// way.
#define TEXT_ASK_METHOD "\xC4\xFA\xD1\xA1\xD4\xF1\xB5\xC4\xC9\xEA\xC7\xEB\xB7\xBD\xCA\xBD\xCA\xC7\xA3\xBA%%s"  // 您选择的申请方式是：%%s
#define TEXT_CONFIRM_1 "\xC4\xFA\xD1\xA1\xD4\xF1\xB5\xC4\xC9\xEA\xC7\xEB\xB5\xC8\xBC\xB6\xCA\xC7\xA3\xBA%%s1"  // 您选择的申请等级是：%%s1
#define TEXT_CONFIRM_2 "\xC4\xFA\xD1\xA1\xD4\xF1\xB5\xC4\xC9\xEA\xC7\xEB\xB5\xC8\xBC\xB6\xCA\xC7\xA3\xBA%%s1\xA3\xAC\xBD\xC9\xB7\xD1\xCA\xB1\xBC\xE4\xCA\xC7%%s2\xA3\xAC\xBD\xC9\xB7\xD1\xBD\xF0\xB6\xEE\xCE\xAA\xA3\xBA%%s3"  // 您选择的申请等级是：%%s1，缴费时间是%%s2，缴费金额为：%%s3
#define TEXT_COLUMN_LIST "\xC4\xFA\xBF\xC9\xE4\xAF\xC0\xC0\xB5\xC4\xC0\xB8\xC4\xBF\xC1\xD0\xB1\xED\xCE\xAA\xA3\xBA\r\n"  // 您可浏览的栏目列表为：\r\n
#define TEXT_AGREEMENT_TITLE "\xD7\xCA\xD1\xB6\xB5\xC8\xBC\xB6\xC9\xEA\xC7\xEB\xD0\xAD\xD2\xE9"  // 资讯等级申请协议
#define TEXT_ASK_EXIT "\xC4\xFA\xC8\xB7\xB6\xA8\xCD\xCB\xB3\xF6\xC9\xEA\xC7\xEB\xA3\xBF"  // 您确定退出申请？
#define TEXT_APPLIED "\xC9\xEA\xC7\xEB\xB3\xC9\xB9\xA6"  // 申请成功
#define TEXT_YUAN "\xD4\xAA"  // 元
#define TEXT_PROMPT_SECTION "GradeYendroPrompt"
#define TEXT_PROMPT_KEY "YendroPrompt"

// Apply indexes this with m_nPeriod itself, where 1 is the quarter, so the month at index 0 has to
// stay to keep the others in step: period 3 gives TEXT_YEAR.
const char* const kPeriodNames[] = {TEXT_MONTH, TEXT_QUARTER, TEXT_HALF_YEAR, TEXT_YEAR};

// The business container's records come as "DRUMVEX".
UINT s_nGradeWizardDrumvex = ::RegisterWindowMessage("DRUMVEX");

// Stays null until SetInfoAgreementBox supplies the dialog, so that call has to come before a user
// can complete an application.
InfoAgreementBox s_pfnInfoAgreementBox = nullptr;

// IDOK when the user accepted the text; without the program's agreement dialog nothing is
// accepted, so nothing is applied for.
INT_PTR ShowGradeAgreement(CWnd* pParent, LPCSTR pszText) {
  if (!s_pfnInfoAgreementBox) {
    WriteRunLog("info grade: no agreement box, the application is not sent");
    return IDCANCEL;
  }
  return s_pfnInfoAgreementBox(pParent, TEXT_AGREEMENT_TITLE, pszText);
}

CString ProfilePath() { return GetPathOfType(PATH_SETTING) + "ZindleStar.ini"; }

CString ComboText(CComboBox& combo) {
  CString s;
  const int n = combo.GetCurSel();
  if (n >= 0) combo.GetLBText(n, s);
  return s;
}

// Replaces the headings of a report list. Column 0 is deleted until that fails, since the
// remaining columns move down after each deletion; without this a second answer would add its
// headings to the old ones.
void SetColumns(CListCtrl& list, const CStringArray& heads, int nWidth) {
  while (list.DeleteColumn(0)) {
  }
  for (INT_PTR i = 0; i < heads.GetSize(); ++i) list.InsertColumn(int(i), heads[i], LVCFMT_LEFT, nWidth);
}

}  // namespace

// Returns a reference so the wizard can write the slot as well as read it. OnInitDialog sets it;
// OnDestroy and the destructor clear it when it still points to the same wizard, so a newer
// wizard's entry survives the end of an older one.
CWnd*& InfoGradeWindow() {
  static CWnd* s_pWnd = nullptr;
  return s_pWnd;
}

IMPLEMENT_DYNAMIC(CZiXunUserGrade, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CZiXunUserGrade, CQevBaseDialog)
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_REGISTERED_MESSAGE(s_nGradeWizardDrumvex, OnDrumvex)
  ON_MESSAGE(CZiXunUserGrade::kNoticeMessage, OnNotice)
  ON_MESSAGE(CZiXunUserGrade::kResultMessage, OnResult)
  ON_BN_CLICKED(IDC_GRADE_PREV, OnPrev)
  ON_BN_CLICKED(IDC_GRADE_NEXT, OnNext)
  ON_BN_CLICKED(IDC_GRADE_RELOGIN, OnRelogin)
  ON_BN_CLICKED(IDC_GRADE_UPDATE, OnUpdateInfo)
  ON_BN_CLICKED(IDC_GRADE_PROMPT, OnPromptClicked)
  ON_CBN_SELCHANGE(IDC_GRADE_COMBO, OnGradeChanged)
  ON_CBN_SELCHANGE(IDC_GRADE_METHOD, OnMethodChanged)
  ON_NOTIFY(NM_CLICK, IDC_GRADE_FEES, OnFeeClick)
  ON_NOTIFY(NM_CLICK, IDC_GRADE_COMMISSIONS, OnCommissionClick)
END_MESSAGE_MAP()

CZiXunUserGrade::CZiXunUserGrade(CWnd* pParent)
    : CQevBaseDialog(IDD_ZIXUN_USER_GRADE, pParent),
      m_pGrades(CreateInfoReplyTable(kFnRankQuery)),
      m_pGradeColumns(CreateInfoReplyTable(kFnRankServiceQuery)),
      m_pUser(CreateInfoReplyTable(kFnUserInfoQuery)),
      m_pResult(CreateInfoReplyTable(kFnGradeApplication)) {
  // Requests carry this key and ReadInfoServiceAnswer is given it with each notification, so it
  // has to exist before the first send. The destructor drops it again.
  m_lKey = GetFrameRequesterKey(this);
  // Without the container library the wizard works the same: no asset figure arrives.
  if (GetBazmotLoader().Load("Bazmot.dll")) m_hContainer = g_hBazmotContainer;
}

CZiXunUserGrade::~CZiXunUserGrade() {
  FreeInfoTextGrid(m_IndexTable);
  FreeInfoTextGrid(m_FeeTable);
  ForgetFrameRequesterKey(this);
  if (InfoGradeWindow() == this) InfoGradeWindow() = nullptr;
}

BOOL CZiXunUserGrade::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  InfoGradeWindow() = this;
  m_comboGrade.SubclassDlgItem(IDC_GRADE_COMBO, this);
  m_comboMethod.SubclassDlgItem(IDC_GRADE_METHOD, this);
  m_comboPeriod.SubclassDlgItem(IDC_GRADE_PERIOD, this);
  m_listColumns.SubclassDlgItem(IDC_GRADE_COLUMNS, this);
  m_listFees.SubclassDlgItem(IDC_GRADE_FEES, this);
  m_listCommissions.SubclassDlgItem(IDC_GRADE_COMMISSIONS, this);

  const InfoUserRecord& user = GetInfoUserRecord();
  // Item data carries the method number, because the index cannot: a membership method offered
  // alone sits at index 0 but must still read as 2.
  if (user.m_bAssetsMethod) m_comboMethod.SetItemData(m_comboMethod.AddString(TEXT_METHOD_ASSETS), 1);
  if (user.m_bMemberMethod) m_comboMethod.SetItemData(m_comboMethod.AddString(TEXT_METHOD_MEMBER), 2);
  // With no method on offer the count is 0, SetCurSel(-1) clears the selection and m_nMethod
  // becomes 0, which keeps both the fee and the commission list hidden.
  m_comboMethod.SetCurSel(m_comboMethod.GetCount() - 1);
  m_nMethod = m_comboMethod.GetCurSel() >= 0 ? int(m_comboMethod.GetItemData(m_comboMethod.GetCurSel())) : 0;
  // The order matters: Apply and OnListRow take the period as index + 1, so quarter, half year and
  // year must stay at 0, 1 and 2.
  m_comboPeriod.AddString(TEXT_QUARTER);
  m_comboPeriod.AddString(TEXT_HALF_YEAR);
  m_comboPeriod.AddString(TEXT_YEAR);
  m_comboPeriod.SetCurSel(0);
  m_nPeriod = 1;

  InfoCurrentDepartment() = user.m_nDepartment;
  InfoCurrentGrade() = atoi(user.m_strGradeNo);
  SetInfoGradePrefix(InfoCurrentGrade());
  m_strDepartNo.Format("%d", user.m_nDepartment);
  m_strUserNo = user.m_strUserNo;
  ShowUser();

  const DWORD dwGrid = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
  m_listColumns.SetExtendedStyle(m_listColumns.GetExtendedStyle() | dwGrid);
  m_listFees.SetExtendedStyle(m_listFees.GetExtendedStyle() | dwGrid);
  m_listCommissions.SetExtendedStyle(m_listCommissions.GetExtendedStyle() | dwGrid);

  const int nOff = ::GetPrivateProfileInt(TEXT_PROMPT_SECTION, TEXT_PROMPT_KEY, 0, ProfilePath());
  CheckDlgButton(IDC_GRADE_PROMPT, nOff == 0 ? BST_CHECKED : BST_UNCHECKED);

  m_nPage = -1;
  ShowPage();
  PostNotice(5);
  SendGradeRequest();
  // The user record too: the wizard shows what the service says now.
  SendInfoServiceText(BuildUserInfoQuery(m_strUserNo), kFnUserInfoQuery, m_lKey);
  CenterWindow();
  return TRUE;
}

// Runs at the start, after the grade answer and after a fresh user record, because the grade name
// can come from two sources: a record without a name is looked up by number in m_GradeMap, which
// is still empty at the start.
void CZiXunUserGrade::ShowUser() {
  const InfoUserRecord& user = GetInfoUserRecord();
  SetDlgItemText(IDC_GRADE_USER, CString(TEXT_USER) + user.m_strUserNo);
  SetDlgItemText(IDC_GRADE_NAME, CString(TEXT_NAME) + user.m_strUserName);
  CString strCurrent = user.m_strGradeName;
  if (strCurrent.IsEmpty()) {
    if (const InfoTextPair* pGrade = m_GradeMap.Lookup(UINT(atoi(user.m_strGradeNo)))) strCurrent = pGrade->m_strName;
  }
  SetDlgItemText(IDC_GRADE_CURRENT, CString(TEXT_CURRENT) + strCurrent);
  const CString strTop = user.GetTopGradeLine();
  SetDlgItemText(IDC_GRADE_TOP, CString(TEXT_TOP) + strTop);
  // When the combo has no matching entry, as before the grade answer, the selection stays as it
  // was.
  if (!strTop.IsEmpty()) m_comboGrade.SelectString(-1, strTop);
}

void CZiXunUserGrade::OnDestroy() {
  if (InfoGradeWindow() == this) InfoGradeWindow() = nullptr;
  CQevBaseDialog::OnDestroy();
}

void CZiXunUserGrade::SendGradeRequest() {
  SendInfoServiceText(BuildRankQuery(atoi(m_strDepartNo), 0, '0', 3, "", 0), kFnRankQuery, m_lKey);
}

void CZiXunUserGrade::SendAssetQuery(double dFigure) {
  SendInfoServiceText(BuildAssetIndexQuery(atoi(m_strDepartNo), m_strUserNo, float(dFigure)), kFnAssetIndexQuery,
                      m_lKey);
}

// The record is a member and not a local, because a posted message carries its address and is
// handled after this method has returned. With bSend the handler has finished before the call
// comes back. Without a window the record is filled but no message goes out.
void CZiXunUserGrade::PostNotice(int nCode, LPCSTR pszText, BOOL bSend) {
  m_notice.hOwner = GetSafeHwnd();
  m_notice.strText = pszText ? pszText : "";
  m_notice.strCaption = TEXT_AGREEMENT_TITLE;
  m_notice.nFlags = MB_ICONINFORMATION;
  if (!::IsWindow(GetSafeHwnd())) return;
  if (bSend)
    SendMessage(kNoticeMessage, WPARAM(nCode), reinterpret_cast<LPARAM>(&m_notice));
  else
    PostMessage(kNoticeMessage, WPARAM(nCode), reinterpret_cast<LPARAM>(&m_notice));
}

// Returns 1 for a known code and 0 for an unknown one. The catch keeps an exception from the boxes
// or the sends from passing out through the window procedure, and also answers 1.
LRESULT CZiXunUserGrade::OnNotice(WPARAM wParam, LPARAM lParam) {
  auto* pNotice = reinterpret_cast<GradeNoticeRecord*>(lParam);
  try {
    switch (int(wParam)) {
      case 1:
        if (pNotice) ::MessageBox(GetSafeHwnd(), pNotice->strText, pNotice->strCaption, pNotice->nFlags);
        EndDialog(IDCANCEL);
        return 1;
      case 2: {
        if (!pNotice || pNotice->strText.IsEmpty()) return 1;
        if (ShowGradeAgreement(this, pNotice->strText) != IDOK) return 1;
        DWORD_PTR dwGrade = 0;
        GetComboItemData(&m_comboGrade, -1, dwGrade);
        CString strText;
        strText.Format("Action=doagreement\r\nMobilecode=%s\r\nrank_no=%d\r\n", m_strUserNo.GetString(), int(dwGrade));
        SendBusinessText(strText, m_lKey);
        return 1;
      }
      case 3:
        if (pNotice) ::MessageBox(GetSafeHwnd(), pNotice->strText, pNotice->strCaption, MB_ICONQUESTION);
        EndDialog(IDCANCEL);
        return 1;
      case 5: SendAssetQuery(-1.0); return 1;
      case 0:
      case 4: return 1;
      default: return 0;
    }
  } catch (...) {
    return 1;
  }
}

// The record starts with a 4-byte kind, directly followed by an 8-byte double. At offset 4 the
// double may be unaligned, so it is copied with memcpy rather than read through a cast pointer.
// Kinds other than 54 are ignored.
LRESULT CZiXunUserGrade::OnDrumvex(WPARAM, LPARAM lParam) {
  const BYTE* p = reinterpret_cast<const BYTE*>(lParam);
  if (!p) return 0;
  INT32 nKind;
  std::memcpy(&nKind, p, 4);
  if (nKind != 54) return 0;
  double dFigure;
  std::memcpy(&dFigure, p + 4, sizeof dFigure);
  SendAssetQuery(dFigure);
  return 1;
}

// ReadInfoServiceAnswer sorts the notification: 1 gives a block to parse, -1 ends the wizard
// through notice 1, and other results are ignored. The function number in the block then selects
// the reply table.
LRESULT CZiXunUserGrade::OnCommData(WPARAM, LPARAM lParam) {
  const BYTE* pBlock = nullptr;
  size_t nBlock = 0;
  std::vector<BYTE> storage;
  const int nFound = ReadInfoServiceAnswer(reinterpret_cast<const CommNotify*>(lParam), m_lKey, pBlock, nBlock, storage);
  if (nFound == -1) {
    PostNotice(1, "Worning!!!!");
    return 0;
  }
  if (nFound != 1) return 0;
  switch (InfoServiceBlockFunction(pBlock, nBlock)) {
    case kFnRankQuery:
      if (m_pGrades->ParseReply(pBlock, nBlock)) OnGradesAnswer();
      break;
    case kFnRankServiceQuery:
      if (m_pGradeColumns->ParseReply(pBlock, nBlock)) OnGradeColumnsAnswer();
      break;
    case kFnUserInfoQuery:
      if (m_pUser->ParseReply(pBlock, nBlock) && FillInfoUserRecord(*m_pUser)) ShowUser();
      break;
    case kFnGradeApplication: {
      // What the service says of the application, or that it went through.
      const BOOL bRead = m_pResult->ParseReply(pBlock, nBlock);
      CString strText = bRead ? m_pResult->GetValueByName(0, "error_info") : m_pResult->GetErrorText();
      if (strText.IsEmpty() && bRead) strText = TEXT_APPLIED;
      // The text is kept in a member because the box opens later, from the posted message. Its
      // wParam is nonzero when the reply was parsed and error_no is 0.
      m_strResultText = strText;
      PostMessage(kResultMessage, bRead && atoi(m_pResult->GetValueByName(0, "error_no")) == 0, 0);
      break;
    }
    default: break;
  }
  return 0;
}

LRESULT CZiXunUserGrade::OnResult(WPARAM wParam, LPARAM) {
  CString strCaption;
  GetWindowText(strCaption);
  ::MessageBox(GetSafeHwnd(), m_strResultText, strCaption, wParam ? MB_ICONINFORMATION : MB_ICONWARNING);
  return 1;
}

// Grades: the rows of the grade answer become records "name|min|max|year|half|quarter|
// commission|level|index type|agreement" for the grade tables.
void CZiXunUserGrade::OnGradesAnswer() {
  CStringArray keys, values;
  for (int r = 0; r < m_pGrades->GetRowCount(); ++r) {
    auto v = [&](LPCSTR name) { return m_pGrades->GetValueByName(r, name); };
    CString strAgreement = v("vc_agreement");
    // The bar separates the fields of the record, so a bar inside a text becomes a blank;
    // otherwise the fields behind it would shift. Line breaks in the agreement are carried as the
    // single byte 3.
    strAgreement.Replace("\r\n", "\x03");
    strAgreement.Replace("|", " ");
    CString strLevel = v("l_level");
    if (strLevel.IsEmpty()) strLevel = "1";
    CString strName = v("vc_rank_name");
    strName.Replace("|", " ");
    keys.Add(v("l_rank_no"));
    // The fees go in as year, half year, quarter, the reverse of the fee table's columns. With 30,
    // 55 and 100 for quarter, half year and year, the record reads name|min|max|100|55|30 and so
    // on.
    values.Add(strName + "|" + v("en_index_min") + "|" + v("en_index_max") + "|" + v("en_rank_fee3") + "|" +
               v("en_rank_fee2") + "|" + v("en_rank_fee1") + "|" + v("en_commision") + "|" + strLevel + "|" +
               v("c_index_type") + "|" + strAgreement);
  }
  // The map and tables must be built first: the lists and the combo are filled from them, ShowUser
  // may look up the grade name there, and the column answer requested last takes its headings from
  // the map.
  BuildGradeTables(m_GradeMap, m_IndexTable, m_FeeTable, keys, values, FALSE);
  FillGradeLists();
  ShowUser();
  SendInfoServiceText(BuildRankServiceQuery(atoi(m_strDepartNo), 0, 0, 0, "", 0), kFnRankServiceQuery, m_lKey);
}

void CZiXunUserGrade::FillGradeLists() {
  FillComboFromMap(m_GradeMap, &m_comboGrade, 0, TRUE);
  const int nWidth = 80;
  auto fill = [&](CListCtrl& list, const InfoTextGrid& grid) {
    list.DeleteAllItems();
    if (grid.empty()) return;
    SetColumns(list, *grid[0], nWidth);
    // Rows with an empty name are skipped, so the list row is counted apart from r and the list
    // gets no gaps. Row 0 of the grid holds the headings, hence the start at 1.
    int nRow = 0;
    for (size_t r = 1; r < grid.size(); ++r) {
      const CStringArray& row = *grid[r];
      if (row.GetSize() == 0 || row[0].IsEmpty()) continue;
      list.InsertItem(nRow, row[0]);
      for (INT_PTR c = 1; c < row.GetSize(); ++c) list.SetItemText(nRow, int(c), row[c]);
      ++nRow;
    }
  };
  fill(m_listFees, m_FeeTable);
  fill(m_listCommissions, m_IndexTable);
  SelectGradeRows();
}

// The grade-to-column table: one row per column, one cell per grade with its symbol.
void CZiXunUserGrade::OnGradeColumnsAnswer() {
  // Grade numbers in map position order. This order fixes the list column of each grade: grades[g]
  // fills column g + 1, behind the service name in column 0.
  std::vector<UINT> grades;
  for (int p = 0; p < m_GradeMap.GetCount(); ++p) {
    UINT nKey = 0;
    if (FindKeyOfPosition(p, nKey, m_GradeMap)) grades.push_back(nKey);
  }
  CStringArray heads;
  heads.Add(TEXT_COLUMN_HEAD);
  for (UINT nGrade : grades) heads.Add(m_GradeMap.Lookup(nGrade)->m_strName);
  SetColumns(m_listColumns, heads, 80);
  m_listColumns.DeleteAllItems();
  m_ColumnLists.clear();
  // Keeps the services in the order of their first row in the answer, which the sorted map beside
  // it would lose.
  std::vector<CString> services;
  std::map<CString, std::map<UINT, int>> access;
  for (int r = 0; r < m_pGradeColumns->GetRowCount(); ++r) {
    const CString strName = m_pGradeColumns->GetValueByName(r, "vc_service_name");
    const UINT nGrade = UINT(atoi(m_pGradeColumns->GetValueByName(r, "l_rank_no")));
    const int nTitle = atoi(m_pGradeColumns->GetValueByName(r, "l_title"));
    if (!access.count(strName)) services.push_back(strName);
    access[strName][nGrade] = nTitle;
    // Titles-only access counts as well, so the list added to the agreement text also names
    // columns with l_title 1.
    if (nTitle > 0) m_ColumnLists[nGrade] += strName + "\r\n";
  }
  for (size_t i = 0; i < services.size(); ++i) {
    m_listColumns.InsertItem(int(i), services[i]);
    for (size_t g = 0; g < grades.size(); ++g) {
      const auto& byGrade = access[services[i]];
      const auto it = byGrade.find(grades[g]);
      // A service without a row for this grade counts as 0. Then 0 or less means not provided, 1
      // titles only, and 2 or more full content.
      const int nTitle = it == byGrade.end() ? 0 : it->second;
      m_listColumns.SetItemText(int(i), int(g) + 1,
                                nTitle <= 0 ? TEXT_NOT_PROVIDED : nTitle == 1 ? TEXT_TITLES_ONLY : TEXT_CONTENT);
    }
  }
  // Leaves the loading page once there is something to show. When a refresh arrives while the user
  // is on a later page, that page stays.
  if (m_nPage == -1 && m_listColumns.GetItemCount() > 0) m_nPage = 0;
  ShowPage();
}

void CZiXunUserGrade::ShowPage() {
  auto show = [&](int nID, BOOL bShow) {
    if (CWnd* p = GetDlgItem(nID)) p->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  };
  auto enable = [&](int nID, BOOL bEnable) {
    if (CWnd* p = GetDlgItem(nID)) p->EnableWindow(bEnable);
  };
  // The column page has nothing to show with an empty table, so it falls back to loading;
  // OnGradeColumnsAnswer moves it forward again when rows arrive.
  if (m_nPage == 0 && m_listColumns.GetItemCount() == 0) m_nPage = -1;
  const BOOL bMethodPage = m_nPage >= 1;
  show(IDC_GRADE_COLUMNS, m_nPage == 0);
  show(IDC_GRADE_METHOD, bMethodPage);
  show(IDC_GRADE_METHOD_LABEL, bMethodPage);
  show(IDC_GRADE_GRADE_LABEL, bMethodPage);
  show(IDC_GRADE_COMBO, bMethodPage);
  // At most one of the two lists below is visible: commissions for method 1, fees together with
  // the period combo for method 2. Method 0 shows neither.
  show(IDC_GRADE_PERIOD, bMethodPage && m_nMethod == 2);
  show(IDC_GRADE_COMMISSIONS, bMethodPage && m_nMethod == 1);
  show(IDC_GRADE_FEES, bMethodPage && m_nMethod == 2);
  show(IDC_GRADE_PREV, TRUE);
  show(IDC_GRADE_NEXT, TRUE);
  SetDlgItemText(IDC_GRADE_NEXT, m_nPage >= 1 ? TEXT_APPLY : TEXT_NEXT);
  switch (m_nPage) {
    case -1:
      SetDlgItemText(IDC_GRADE_TITLE, TEXT_LOADING_TITLE);
      SetDlgItemText(IDC_GRADE_TEXT, TEXT_LOADING);
      enable(IDC_GRADE_NEXT, FALSE);
      enable(IDC_GRADE_PREV, FALSE);
      break;
    case 0: {
      SetDlgItemText(IDC_GRADE_TITLE, TEXT_COLUMNS_TITLE);
      CString strText = CString(TEXT_INTRO) + TEXT_LEGEND;
      for (int p = 0; p < m_GradeMap.GetCount(); ++p) {
        if (const InfoTextPair* pGrade = m_GradeMap.LookupPosition(p))
          strText += pGrade->m_strName + ":\r\n" + pGrade->m_strText + "\r\n\r\n";
      }
      SetDlgItemText(IDC_GRADE_TEXT, strText);
      enable(IDC_GRADE_NEXT, TRUE);
      enable(IDC_GRADE_PREV, FALSE);
      break;
    }
    // Pages 1 and 2 look the same. The text box is not written here, so the confirmation lines
    // Apply appended remain until page 0 is shown again.
    default:
      SetDlgItemText(IDC_GRADE_TITLE, m_nMethod == 1 ? TEXT_COMMISSION_TITLE : TEXT_FEE_TITLE);
      enable(IDC_GRADE_NEXT, TRUE);
      enable(IDC_GRADE_PREV, TRUE);
      break;
  }
}

void CZiXunUserGrade::OnPrev() {
  if (m_nPage <= 0) return;
  --m_nPage;
  ShowPage();
}

// "下一步" moves on a page; from the method page it reads "申请" and the grade page's logic
// is the application itself, run again on every further click while the page stays.
void CZiXunUserGrade::OnNext() {
  if (m_nPage == -1) return;
  if (m_nPage == 0) {
    m_nPage = 1;
    ShowPage();
    // The grade offered first is the highest the user may apply for.
    const CString strTop = GetInfoUserRecord().GetTopGradeLine();
    if (!strTop.IsEmpty()) m_comboGrade.SelectString(-1, strTop);
    // Turns the 0-based selection into a 1-based grade; no selection (-1) gives 0, which Apply
    // refuses.
    m_nGrade = m_comboGrade.GetCurSel() + 1;
    SelectGradeRows();
    return;
  }
  m_nPage = 2;
  ShowPage();
  Apply();
}

// The base OnOK is not called, as it would end the dialog at the first Enter.
void CZiXunUserGrade::OnOK() { OnNext(); }

// Goes through stages, each of which can end it without sending: a valid selection, Yes to the
// question, a grade found in the map and an accepted agreement.
void CZiXunUserGrade::Apply() {
  m_nGrade = m_comboGrade.GetCurSel() + 1;
  m_nPeriod = m_comboPeriod.GetCurSel() + 1;
  if (m_nGrade <= 0 || (m_nMethod == 2 && m_nPeriod <= 0)) return;
  const CString strGrade = ComboText(m_comboGrade);
  DWORD_PTR dwGrade = 0;
  GetComboItemData(&m_comboGrade, -1, dwGrade);
  CString strFee = "0";
  CString strConfirm;
  if (m_nMethod == 2) {
    // The fee table's row of the grade: name, then the fee of each period.
    const InfoTextPair* pGrade = m_GradeMap.Lookup(UINT(dwGrade));
    CString strCell;
    // Row 0 is the heading, so the grade at position p is in row p + 1, and m_nPeriod is directly
    // the column behind the name. Position 2 with a half year (period 2) reads row 3, cell 2. The
    // size tests keep a short table or row from being indexed past its end.
    if (pGrade && size_t(pGrade->m_nPosition) + 1 < m_FeeTable.size() &&
        m_FeeTable[size_t(pGrade->m_nPosition) + 1]->GetSize() > m_nPeriod)
      strCell = (*m_FeeTable[size_t(pGrade->m_nPosition) + 1])[m_nPeriod];
    strConfirm = TEXT_CONFIRM_2;
    strConfirm.Replace("%%s1", strGrade);
    strConfirm.Replace("%%s2", kPeriodNames[m_nPeriod]);
    strConfirm.Replace("%%s3", strCell);
    strFee = strCell;
    // The confirmation shows the cell as it stands, while the request carries it without the
    // currency sign: 300元 is sent as 300.
    strFee.Replace(TEXT_YUAN, "");
  } else {
    strConfirm = TEXT_CONFIRM_1;
    strConfirm.Replace("%%s1", strGrade);
  }
  CString strText;
  GetDlgItemText(IDC_GRADE_TEXT, strText);
  SetDlgItemText(IDC_GRADE_TEXT, strText + "\r\n" + strConfirm);
  CString strAsk = TEXT_ASK_METHOD;
  strAsk.Replace("%%s", ComboText(m_comboMethod));
  CString strCaption;
  GetWindowText(strCaption);
  if (::MessageBox(GetSafeHwnd(), strAsk + "\r\n" + strConfirm, strCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  const InfoTextPair* pGrade = m_GradeMap.Lookup(UINT(dwGrade));
  if (!pGrade) {
    // A grade number absent from the map has no agreement text to show, so the wizard returns to
    // page 1 and sends nothing.
    m_nPage = 1;
    ShowPage();
    return;
  }
  CString strAgreement = pGrade->m_strText + "\r\n\r\n";
  const auto columns = m_ColumnLists.find(UINT(dwGrade));
  if (columns != m_ColumnLists.end() && !columns->second.IsEmpty()) strAgreement += TEXT_COLUMN_LIST + columns->second;
  if (ShowGradeAgreement(this, strAgreement) != IDOK) return;
  CString strOrigin, strRank;
  strOrigin.Format("%d", InfoCurrentGrade());
  strRank.Format("%d", int(dwGrade));
  // Method 1 has no payment period, so 0 is used and the character sent becomes '1'. With method
  // 2, quarter, half year and year become '2', '3' and '4'.
  const int nPeriod = m_nMethod == 1 ? 0 : m_nPeriod;
  SendInfoServiceText(BuildGradeApplication(atoi(m_strDepartNo), m_strUserNo, char('1' + nPeriod), strFee, '3',
                                            strOrigin, strRank, '2', char('0' + m_nMethod), 1),
                      kFnGradeApplication, m_lKey);
}

void CZiXunUserGrade::OnCancel() {
  CString strCaption;
  GetWindowText(strCaption);
  if (::MessageBox(GetSafeHwnd(), TEXT_ASK_EXIT, strCaption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES)
    CQevBaseDialog::OnCancel();
}

void CZiXunUserGrade::OnRelogin() { SendGradeRequest(); }

void CZiXunUserGrade::OnUpdateInfo() {
  PostNotice(5);
  SendGradeRequest();
}

// Stores the inverse of the box: checked writes 0, cleared writes 1. OnInitDialog and
// OpenInfoGradeWizard read a missing key as 0, so the prompt is on until the user clears the box.
void CZiXunUserGrade::OnPromptClicked() {
  const int nChecked = IsDlgButtonChecked(IDC_GRADE_PROMPT) == BST_CHECKED ? 1 : 0;
  CString strValue;
  strValue.Format("%d", 1 - nChecked);
  ::WritePrivateProfileString(TEXT_PROMPT_SECTION, TEXT_PROMPT_KEY, strValue, ProfilePath());
}

void CZiXunUserGrade::OnMethodChanged() {
  const int n = m_comboMethod.GetCurSel();
  m_nMethod = n >= 0 ? int(m_comboMethod.GetItemData(n)) : 0;
  ShowPage();
}

// The lists run in the grade map's order, the grade combo the other way round.
void CZiXunUserGrade::SelectGradeRows() {
  const int nItem = m_comboGrade.GetCurSel();
  if (nItem < 0) return;
  const int nRow = m_comboGrade.GetCount() - nItem - 1;
  for (CListCtrl* pList : {&m_listFees, &m_listCommissions})
    if (nRow < pList->GetItemCount()) pList->SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CZiXunUserGrade::OnGradeChanged() {
  m_nGrade = m_comboGrade.GetCurSel() + 1;
  SelectGradeRows();
}

// The way back from SelectGradeRows: with 5 grades, a click on row 1 selects combo item 3 and
// makes m_nGrade 4. A click outside the rows comes as -1 and is ignored.
void CZiXunUserGrade::OnListRow(int nRow, int nColumn, BOOL bFees) {
  if (nRow < 0) return;
  const int nItem = m_comboGrade.GetCount() - nRow - 1;
  if (nItem >= 0 && nItem < m_comboGrade.GetCount()) {
    m_comboGrade.SetCurSel(nItem);
    m_nGrade = nItem + 1;
  }
  // In the fee list the clicked column chooses the period too: column 2 selects combo index 1 and
  // sets m_nPeriod to 2, the half year. Column 0 is the name and leaves the period alone.
  if (bFees && nColumn >= 1 && nColumn - 1 < m_comboPeriod.GetCount()) {
    m_comboPeriod.SetCurSel(nColumn - 1);
    m_nPeriod = nColumn;
  }
}

void CZiXunUserGrade::OnFeeClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* p = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  OnListRow(p->iItem, p->iSubItem, TRUE);
  *pResult = 0;
}

// Passes FALSE because the columns of the commission list are not periods.
void CZiXunUserGrade::OnCommissionClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* p = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  OnListRow(p->iItem, p->iSubItem, FALSE);
  *pResult = 0;
}

void SetInfoAgreementBox(InfoAgreementBox pfnBox) { s_pfnInfoAgreementBox = pfnBox; }

void OpenInfoGradeWizard(CWnd* pParent, BOOL bCheck) {
  if (bCheck && ::GetPrivateProfileInt(TEXT_PROMPT_SECTION, TEXT_PROMPT_KEY, 0, ProfilePath()) != 0) return;
  // RunModal returns after the dialog has ended, so the wizard can live on the stack.
  CZiXunUserGrade wizard(pParent);
  wizard.RunModal();
}
