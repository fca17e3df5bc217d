/*
 * Edits an alert condition set on two property pages and writes the result back only on OK. Both
 * pages load from the same AlarmConditionSet pointer but work on their own state: check marks and
 * texts on one, copies of the entries on the other. A row table ties each check box to its flag,
 * edit and threshold, and the condition page's loops run over it. Securities reach the stock page
 * through the drag-data message, and its list is rebuilt from the entry array after a change. OK
 * runs in a fixed order: validate, store both pages, save, notify the page frame.
 */
#include "tools/alerts/HQAlarmSetSheet.h"

#include <cstdlib>

#include "chartlib/data/PageFrame.h"
#include "chartlib/views/ShellCommands.h"
#include "core/base/RegisteredMessages.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "tools/alerts/DlgHQAlarmList.h"
#include "tools/common/CommonDialogs.h"
#include "tools/res/AlertIds.h"

namespace {

// The user texts are GBK bytes written as escapes, so they do not depend on the encoding this
// source is saved in.
#define TEXT_PROMPT "\xCC\xE1\xCA\xBE"   // 提示
#define TEXT_CONFIRM "\xC8\xB7\xC8\xCF"  // 确认
#define TEXT_OK "\xC8\xB7\xB6\xA8"       // 确定
#define TEXT_CANCEL "\xC8\xA1\xCF\xFB"   // 取消
#define TEXT_SELECT_FIRST "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1\xD2\xBB\xD6\xA7\xC9\xCC\xC6\xB7!"  // 请先选择一支商品!
#define TEXT_CLEAR_STOCKS_ASK \
  "\xD5\xE6\xB5\xC4\xC7\xE5\xBF\xD5\xCB\xF9\xD3\xD0\xC9\xCC\xC6\xB7\xC2\xF0?"  // 真的清空所有商品吗?
#define TEXT_ALREADY_THERE \
  "\xBC\xD3\xC8\xEB\xB9\xC9\xC6\xB1%s(%s)\xB2\xBB\xB3\xC9\xB9\xA6:\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA!"  // 加入股票%s(%s)不成功:已经存在!
#define TEXT_ADD_ERROR "\xD4\xA4\xBE\xAF\xB9\xC9\xC6\xB1\xBC\xD3\xC8\xEB\xB7\xA2\xC9\xFA\xD2\xEC\xB3\xA3!"  // 预警股票加入发生异常!
#define TEXT_LIST_ERROR "\xC1\xD0\xB3\xF6\xD4\xA4\xBE\xAF\xCA\xFD\xBE\xDD\xB7\xA2\xC9\xFA\xD2\xEC\xB3\xA3!"  // 列出预警数据发生异常!
#define TEXT_SAVE_FAILED \
  "\xB1\xA3\xB4\xE6\xCC\xF5\xBC\xFE\xCA\xB1\xB7\xA2\xC9\xFA\xD2\xE2\xCD\xE2\xA3\xAC\xCE\xC4\xBC\xFE:"  // 保存条件时发生意外，文件:
#define TEXT_CANNOT_OPEN "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA!"  // 无法打开!
#define TEXT_NO_SET "\xC9\xE8\xD6\xC3\xCA\xFD\xBE\xDD\xB4\xED\xCE\xF3"  // 设置数据错误

constexpr int kBottomMargin = 30;  // pixels between the lowest buttons and the page's bottom

// The condition page's rows: the check box, its flag, and for a condition with a number its
// edit, threshold and the complaint about a wrong number. Numbered conditions are checked in
// this order.
struct ConditionRow {
  // A row's position in the table is also its index in m_nChecks, so reordering rows here moves
  // the check marks with them.
  int nCheck;
  INT32 nFlag;
  // 0 marks a condition without a number; the loops test this before they use nThreshold.
  int nEdit;
  // Index into both m_strTexts and the set's m_dThresholds; -1 when there is no number, which must
  // never be used as an index.
  int nThreshold;
  LPCSTR pszComplaint;
};
const ConditionRow kConditionRows[] = {
    {IDC_ALARM_CHECK_HIGH, ALARM_NEW_HIGH, 0, -1, nullptr},
    {IDC_ALARM_CHECK_LOW, ALARM_NEW_LOW, 0, -1, nullptr},
    {IDC_ALARM_CHECK_HALT, ALARM_HALT, 0, -1, nullptr},
    {IDC_ALARM_CHECK_RISE, ALARM_RISE, IDC_ALARM_EDIT_RISE, ALARM_T_RISE,
     "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xD5\xC7\xB7\xF9\xCA\xFD\xBE\xDD"},  // 请输入正确的涨幅数据
    {IDC_ALARM_CHECK_FALL, ALARM_FALL, IDC_ALARM_EDIT_FALL, ALARM_T_FALL,
     "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xB5\xF8\xB7\xF9\xCA\xFD\xBE\xDD"},  // 请输入正确的跌幅数据
    {IDC_ALARM_CHECK_VOLUME_RATIO, ALARM_VOLUME_RATIO, IDC_ALARM_EDIT_VOLUME_RATIO, ALARM_T_VOLUME_RATIO,
     "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xC1\xBF\xB1\xC8\xCA\xFD\xBE\xDD"},  // 请输入正确的量比数据
    {IDC_ALARM_CHECK_BID_ASK_RATIO, ALARM_BID_ASK_RATIO, IDC_ALARM_EDIT_BID_ASK_RATIO, ALARM_T_BID_ASK_RATIO,
     "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xCE\xAF\xB1\xC8\xCA\xFD\xBE\xDD"},  // 请输入正确的委比数据
    {IDC_ALARM_CHECK_BID_ASK_DIFF, ALARM_BID_ASK_DIFF, IDC_ALARM_EDIT_BID_ASK_DIFF, ALARM_T_BID_ASK_DIFF,
     "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xCE\xAF\xB2\xEE\xCA\xFD\xBE\xDD"},  // 请输入正确的委差数据
    {IDC_ALARM_CHECK_BIG_MOVE, ALARM_BIG_TRADE_MOVE, IDC_ALARM_EDIT_BIG_MOVE, ALARM_T_BIG_MOVE,
     "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xD2\xEC\xB3\xA3\xB4\xF3\xB1\xCA\xC9\xFD\xB5\xF8\xCA\xFD\xBE\xDD"},  // 请输入正确的异常大笔升跌数据
    {IDC_ALARM_CHECK_BIG_AMOUNT, ALARM_BIG_TRADE_AMOUNT, IDC_ALARM_EDIT_BIG_AMOUNT, ALARM_T_BIG_AMOUNT,
     "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xD2\xEC\xB3\xA3\xB4\xF3\xB1\xCA\xCF\xDE\xD6\xB5\xCA\xFD\xBE\xDD"},  // 请输入正确的异常大笔限值数据
    {IDC_ALARM_CHECK_BIG_SHARE, ALARM_BIG_TRADE_SHARE, IDC_ALARM_EDIT_BIG_SHARE, ALARM_T_BIG_SHARE,
     "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xD2\xEC\xB3\xA3\xB4\xF3\xB1\xCA\xB7\xDD\xB6\xEE\xCA\xFD\xBE\xDD"},  // 请输入正确的异常大笔份额数据
};
// m_nChecks and the loops below use a literal 11, so a new row needs those changed along with this
// check.
static_assert(std::size(kConditionRows) == 11);

// A threshold's text: a number (an empty text or a lone sign or point would read as 0).
BOOL IsThresholdText(const CString& strText) {
  if (!IsNumericText(strText)) return FALSE;
  for (int i = 0; i < strText.GetLength(); ++i)
    if (strText[i] >= '0' && strText[i] <= '9') return TRUE;
  return FALSE;
}

CString FormatThreshold(double d) {
  CString s;
  s.Format("%.2f", d);
  return s;
}

// The buffer has room for six code characters and the terminating zero.
CString EntryCode(const AlarmStockEntry& entry) {
  char code[7];
  entry.m_Key.GetCodeText(code);
  return code;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The condition page

IMPLEMENT_DYNAMIC(CHQAlarmSetPageCon, CQevPropertyPage)

BEGIN_MESSAGE_MAP(CHQAlarmSetPageCon, CQevPropertyPage)
  ON_BN_CLICKED(IDC_ALARM_DEFAULTS, OnDefaults)
END_MESSAGE_MAP()

CHQAlarmSetPageCon::CHQAlarmSetPageCon() : CQevPropertyPage(IDD_ALARM_PAGE_CONDITIONS) {}

// The numbers are exchanged as text, not as doubles, so MFC does not complain about a malformed
// one by itself; Validate decides later and can ignore the edits of unchecked conditions.
void CHQAlarmSetPageCon::DoDataExchange(CDataExchange* pDX) {
  CQevPropertyPage::DoDataExchange(pDX);
  for (int i = 0; i < 11; ++i) {
    const ConditionRow& row = kConditionRows[i];
    DDX_Check(pDX, row.nCheck, m_nChecks[i]);
    if (row.nEdit) DDX_Text(pDX, row.nEdit, m_strTexts[row.nThreshold]);
  }
}

BOOL CHQAlarmSetPageCon::OnInitDialog() {
  CQevPropertyPage::OnInitDialog();
  FillFromSet();
  // The defaults button sits 30 pixels above the page's bottom when the page has the room.
  if (CWnd* pButton = GetDlgItem(IDC_ALARM_DEFAULTS)) {
    CRect client, rc;
    GetClientRect(&client);
    pButton->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // With a client bottom of 300 and a button bottom of 250 this gives 300 - 30 - 250 = 20, so
    // the button moves down 20 pixels. A zero or negative result leaves it where the template put
    // it.
    const int nDown = client.bottom - kBottomMargin - rc.bottom;
    if (nDown > 0) pButton->SetWindowPos(nullptr, rc.left, rc.top + nDown, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  return TRUE;
}

// Works with or without a window: the members are always filled, and the controls are updated only
// once they exist. Without a set the members stay as they are.
void CHQAlarmSetPageCon::FillFromSet() {
  if (!m_pSet) return;
  for (int i = 0; i < ALARM_THRESHOLD_COUNT; ++i) m_strTexts[i] = FormatThreshold(m_pSet->m_dThresholds[i]);
  for (int i = 0; i < 11; ++i) m_nChecks[i] = (m_pSet->m_nFlags & kConditionRows[i].nFlag) ? 1 : 0;
  if (GetSafeHwnd()) UpdateData(FALSE);
}

// Checks every condition except the halt one and puts the default numbers in the edits. Only the
// page changes; the set gets these values when OK stores them.
void CHQAlarmSetPageCon::OnDefaults() {
  for (int i = 0; i < 11; ++i) m_nChecks[i] = kConditionRows[i].nFlag == ALARM_HALT ? 0 : 1;
  for (int i = 0; i < ALARM_THRESHOLD_COUNT; ++i) m_strTexts[i] = FormatThreshold(kAlarmDefaultThresholds[i]);
  UpdateData(FALSE);
}

// Pulls the controls into the members first, and StoreIntoSet relies on that because it does not
// read the controls itself. A page whose window was never created is checked on the texts
// FillFromSet left.
BOOL CHQAlarmSetPageCon::Validate() {
  if (GetSafeHwnd()) UpdateData(TRUE);
  for (const ConditionRow& row : kConditionRows) {
    const int i = static_cast<int>(&row - kConditionRows);
    // An unchecked condition may hold any text, since its number is not stored either.
    if (!row.nEdit || !m_nChecks[i]) continue;
    CString strText = m_strTexts[row.nThreshold];
    strText.Trim();
    if (IsThresholdText(strText)) continue;
    ShowAlarmMessage(this, row.pszComplaint, TEXT_PROMPT, MB_OK | MB_ICONWARNING);
    // The page has to be the active one before its edit can take the focus; OK may have been
    // pressed on the stock page.
    if (CPropertySheet* pSheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent())) pSheet->SetActivePage(this);
    if (HWND hEdit = ::GetDlgItem(m_hWnd, row.nEdit)) {
      ::SetFocus(hEdit);
      ::SendMessage(hEdit, EM_SETSEL, 0, -1);
    }
    return FALSE;
  }
  return TRUE;
}

// Must follow a successful Validate, because atof turns unreadable text into 0 without an error.
void CHQAlarmSetPageCon::StoreIntoSet() {
  if (!m_pSet) return;
  // The flags are built from zero, so a bit that has no row in the table does not survive OK.
  INT32 nFlags = 0;
  for (int i = 0; i < 11; ++i)
    if (m_nChecks[i]) nFlags |= kConditionRows[i].nFlag;
  m_pSet->m_nFlags = nFlags;
  for (int i = 0; i < 11; ++i) {
    const ConditionRow& row = kConditionRows[i];
    // The threshold of an unchecked condition keeps its old value in the set, even if its edit was
    // changed.
    if (!row.nEdit || !m_nChecks[i]) continue;
    CString strText = m_strTexts[row.nThreshold];
    strText.Trim();
    m_pSet->m_dThresholds[row.nThreshold] = atof(strText);
  }
}

// ---------------------------------------------------------------------------------------------
// The stock page

IMPLEMENT_DYNAMIC(CHQAlarmSetPageStock, CQevPropertyPage)

BEGIN_MESSAGE_MAP(CHQAlarmSetPageStock, CQevPropertyPage)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
  ON_BN_CLICKED(IDC_ALARM_ADD, OnAdd)
  ON_BN_CLICKED(IDC_ALARM_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_ALARM_MODIFY, OnModify)
  ON_BN_CLICKED(IDC_ALARM_CLEAR_STOCKS, OnClear)
  ON_BN_CLICKED(IDC_ALARM_POPUP, OnPopup)
  ON_NOTIFY(NM_DBLCLK, IDC_ALARM_STOCK_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

CHQAlarmSetPageStock::CHQAlarmSetPageStock() : CQevPropertyPage(IDD_ALARM_PAGE_STOCKS) {}

CHQAlarmSetPageStock::~CHQAlarmSetPageStock() {
  FreeEntries();
  m_ImageList.DeleteImageList();
}

// CPtrArray holds bare pointers and does not delete what they point to, so the entries are deleted
// before the array is emptied.
void CHQAlarmSetPageStock::FreeEntries() {
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i) delete static_cast<AlarmStockEntry*>(m_Entries[i]);
  m_Entries.RemoveAll();
}

// Can be called again: the former copies are freed first. A null set leaves the list empty. The
// pop-up option is not part of the set; it is read through AlarmPopupOption.
void CHQAlarmSetPageStock::TakeSet(AlarmConditionSet* pSet) {
  m_pSet = pSet;
  FreeEntries();
  if (pSet)
    for (INT_PTR i = 0; i < pSet->m_Entries.GetSize(); ++i)
      m_Entries.Add(new AlarmStockEntry(*static_cast<AlarmStockEntry*>(pSet->m_Entries[i])));
  m_nPopup = AlarmPopupOption();
}

// The set is given fresh copies rather than the page's own entries, because the page still deletes
// its copies in its destructor. The old entries are cleared first, so securities deleted on the
// page disappear from the set as well.
void CHQAlarmSetPageStock::StoreIntoSet() {
  if (!m_pSet) {
    WriteErrorLine(MODULE_QUELBO, "HQAlarmSetPageStock", __LINE__, TEXT_NO_SET);
    return;
  }
  m_pSet->ClearEntries();
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i)
    m_pSet->AddEntry(new AlarmStockEntry(*static_cast<AlarmStockEntry*>(m_Entries[i])));
  AlarmPopupOption() = m_nPopup;
}

void CHQAlarmSetPageStock::DoDataExchange(CDataExchange* pDX) {
  CQevPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ALARM_STOCK_LIST, m_List);
}

// The base call comes first because it runs DoDataExchange, which attaches m_List to its control;
// the list calls after it need that.
BOOL CHQAlarmSetPageStock::OnInitDialog() {
  CQevPropertyPage::OnInitDialog();
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  if (m_ImageList.Create(IDB_ALARM_MARKS, 16, 0, RGB(255, 255, 255))) m_List.SetImageList(&m_ImageList, LVSIL_SMALL);
  static const LPCSTR kTitles[] = {"\xB4\xFA  \xC2\xEB", "\xC3\xFB  \xB3\xC6", "\xC9\xCF\xC6\xC6\xBC\xDB",
                                   "\xCF\xC2\xC6\xC6\xBC\xDB"};  // 代  码, 名  称, 上破价, 下破价
  for (int i = 0; i < 4; ++i) m_List.InsertColumn(i, kTitles[i], LVCFMT_CENTER, 80);
  FillList();
  UpdateButtons();
  // The buttons and the check box follow the page's bottom (the add button's bottom 30
  // pixels above it); the list takes the height they leave.
  CRect client, add;
  GetClientRect(&client);
  if (CWnd* pAdd = GetDlgItem(IDC_ALARM_ADD)) {
    pAdd->GetWindowRect(&add);
    ScreenToClient(&add);
    // One shift serves all the controls below the list. With a client bottom of 400 and the add
    // button's bottom at 350 it is 400 - 30 - 350 = 20: the buttons go down 20 and the list grows
    // by 20. On a short page it is negative, so the buttons go up and the list shrinks.
    const int nDown = client.bottom - kBottomMargin - add.bottom;
    for (int id : {IDC_ALARM_ADD, IDC_ALARM_DELETE, IDC_ALARM_MODIFY, IDC_ALARM_CLEAR_STOCKS, IDC_ALARM_POPUP})
      if (CWnd* pWnd = GetDlgItem(id)) {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        ScreenToClient(&rc);
        pWnd->SetWindowPos(nullptr, rc.left, rc.top + nDown, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
    CRect list;
    m_List.GetWindowRect(&list);
    ScreenToClient(&list);
    // A shift that would leave the list no height is not applied to it.
    if (list.Height() + nDown > 0)
      m_List.SetWindowPos(nullptr, 0, 0, list.Width(), list.Height() + nDown, SWP_NOMOVE | SWP_NOZORDER);
  }
  return TRUE;
}

// Deletes all rows and inserts them again from m_Entries, which also drops the selection; callers
// that want a row selected set it afterwards. The check box is rewritten from m_nPopup each time.
void CHQAlarmSetPageStock::FillList() {
  try {
    if (m_List.GetSafeHwnd()) {
      m_List.DeleteAllItems();
      for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i) {
        const AlarmStockEntry& entry = *static_cast<AlarmStockEntry*>(m_Entries[i]);
        // Every watched security is listed, named or not yet known to the security list.
        const StockRecord* pStock = FindStockByCode(&entry.m_Key, FALSE);
        // The item data holds the entry's index in m_Entries, which SelectedEntryIndex reads back.
        // It is valid only until the array changes, so a removal has to be followed by a refill.
        const int nRow = m_List.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, static_cast<int>(i), EntryCode(entry), 0,
                                           0, 0, static_cast<LPARAM>(i));
        CString strText = pStock ? pStock->GetName() : CString();
        m_List.SetItemText(nRow, 1, strText);
        strText.Format("%.3f", entry.m_dBreakUpPrice);
        m_List.SetItemText(nRow, 2, strText);
        strText.Format("%.3f", entry.m_dBreakDownPrice);
        m_List.SetItemText(nRow, 3, strText);
      }
    }
    if (GetSafeHwnd()) CheckDlgButton(IDC_ALARM_POPUP, m_nPopup ? BST_CHECKED : BST_UNCHECKED);
  } catch (...) {
    ShowErrorPrompt(TEXT_LIST_ERROR);
  }
}

// The buttons depend on the list having entries, not on a selected row, so OnDelete and OnModify
// still check the selection themselves.
void CHQAlarmSetPageStock::UpdateButtons() {
  if (!GetSafeHwnd()) return;
  for (int id : {IDC_ALARM_DELETE, IDC_ALARM_MODIFY, IDC_ALARM_CLEAR_STOCKS})
    if (CWnd* pButton = GetDlgItem(id)) pButton->EnableWindow(m_Entries.GetSize() > 0);
}

// Refuses a null security silently and a listed one with a message. A new entry goes to the end of
// the array, so after the refill its row is the last one, and that row is selected and scrolled
// into view.
int CHQAlarmSetPageStock::AddStock(const StockRecord* pStock) {
  try {
    if (!pStock) return -1;
    for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i)
      if (IsSameAlarmKey(static_cast<AlarmStockEntry*>(m_Entries[i])->m_Key, pStock->m_Key)) {
        CString strText;
        strText.Format(TEXT_ALREADY_THERE, pStock->GetName().GetString(), pStock->GetCode().GetString());
        ShowAlarmMessage(this, strText, TEXT_PROMPT, MB_OK | MB_ICONWARNING);
        return -1;
      }
    auto* pEntry = new AlarmStockEntry;
    pEntry->InitFromPrice(pStock->m_Key, 0.05, -1);
    m_Entries.Add(pEntry);
    FillList();
    const int nLast = m_List.GetSafeHwnd() ? m_List.GetItemCount() - 1 : -1;
    if (nLast >= 0) {
      m_List.SetItemState(nLast, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_List.EnsureVisible(nLast, FALSE);
    }
    UpdateButtons();
    return 1;
  } catch (...) {
    ShowErrorPrompt(TEXT_ADD_ERROR);
    return -1;
  }
}

// Returns 1 whenever a record came with the message, even if AddStock refused the security; -1
// means only that lParam was null.
LRESULT CHQAlarmSetPageStock::OnDragData(WPARAM, LPARAM lParam) {
  const auto* pRecord = reinterpret_cast<const DragData*>(lParam);
  if (!pRecord) return -1;
  AddStock(FindStockByCode(&pRecord->stock, TRUE));
  if (m_List.GetSafeHwnd()) m_List.SetFocus();
  return 1;
}

BOOL CHQAlarmSetPageStock::OpenKeyboardWizard(const MSG* pMsg) {
  // The keyboard wizard is offered only while a page is open.
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd())) return FALSE;
  IShellCommands* pShell = GetShellCommands();
  return pShell && pShell->ShowKeyboardWizardForKey(this, pMsg);
}

// Catches keys for the page and its child controls before the dialog handles them. When the wizard
// takes a WM_KEYDOWN, returning TRUE also keeps MFC from translating it, so no WM_CHAR follows for
// the same key. If the wizard does not open, the key gets its usual handling.
BOOL CHQAlarmSetPageStock::PreTranslateMessage(MSG* pMsg) {
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && GetSafeHwnd() &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && OpenKeyboardWizard(pMsg))
    return TRUE;
  return CQevPropertyPage::PreTranslateMessage(pMsg);
}

// Opens the wizard through a made-up WM_CHAR without a character, the same way a typed key does.
// With no page frame open the button does nothing.
void CHQAlarmSetPageStock::OnAdd() {
  MSG msg{};
  msg.hwnd = m_hWnd;
  msg.message = WM_CHAR;
  OpenKeyboardWizard(&msg);
}

// Gives -1 when there is no list window, no selected row, or an index outside m_Entries, so
// callers can use any other result directly.
int CHQAlarmSetPageStock::SelectedEntryIndex() {
  const int nRow = m_List.GetSafeHwnd() ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
  const INT_PTR nEntry = nRow < 0 ? -1 : static_cast<INT_PTR>(m_List.GetItemData(nRow));
  return nEntry >= 0 && nEntry < m_Entries.GetSize() ? static_cast<int>(nEntry) : -1;
}

void CHQAlarmSetPageStock::OnDelete() {
  const int n = SelectedEntryIndex();
  if (n < 0) {
    ShowAlarmMessage(this, TEXT_SELECT_FIRST, TEXT_PROMPT, MB_OK | MB_ICONWARNING);
    return;
  }
  delete static_cast<AlarmStockEntry*>(m_Entries[n]);
  // Later entries move down by one: after removing index 1 of three, the former entry 2 is entry
  // 1. The rows still carry the old indexes until FillList runs.
  m_Entries.RemoveAt(n);
  FillList();
  UpdateButtons();
}

void CHQAlarmSetPageStock::OnModify() {
  const int n = SelectedEntryIndex();
  if (n < 0) {
    ShowAlarmMessage(this, TEXT_SELECT_FIRST, TEXT_PROMPT, MB_OK | MB_ICONWARNING);
    return;
  }
  // The dialog is given the page's copy of the entry, so cancelling the sheet also drops a price
  // change accepted here.
  CDlgHQAlarmParam dialog(this, static_cast<AlarmStockEntry*>(m_Entries[n]));
  if (dialog.DoModal() != IDOK) return;
  FillList();
  m_List.SetItemState(n, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CHQAlarmSetPageStock::OnListDoubleClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  OnModify();
}

// Empties the working copy after the user confirms; the set keeps its entries until OK.
void CHQAlarmSetPageStock::OnClear() {
  if (ShowAlarmMessage(this, TEXT_CLEAR_STOCKS_ASK, TEXT_CONFIRM, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  FreeEntries();
  FillList();
  UpdateButtons();
}

// The member has to follow the box at once, because FillList writes it back to the box and
// StoreIntoSet reads only the member.
void CHQAlarmSetPageStock::OnPopup() { m_nPopup = IsDlgButtonChecked(IDC_ALARM_POPUP) ? 1 : 0; }

// ---------------------------------------------------------------------------------------------
// The sheet

IMPLEMENT_DYNAMIC(CHQAlarmSetSheet, CKPPropertySheetBase)

BEGIN_MESSAGE_MAP(CHQAlarmSetSheet, CKPPropertySheetBase)
END_MESSAGE_MAP()

CHQAlarmSetSheet::CHQAlarmSetSheet(LPCSTR pszCaption, CWnd* pParent, UINT nFirstPage, AlarmConditionSet* pSet)
    : CKPPropertySheetBase(pszCaption, pParent, nFirstPage), m_pSet(pSet) {
  // The condition page gets just the pointer here and reads its values later in FillFromSet, while
  // TakeSet copies the stock page's entries straight away.
  m_PageCon.m_pSet = pSet;
  AddPage(&m_PageCon);
  AddPage(&m_PageStock);
  m_PageStock.TakeSet(pSet);
  EnableStackedTabs(FALSE);
}

BOOL CHQAlarmSetSheet::OnInitDialog() {
  int nTabHeight = 0, nTabWidth = 0;
  if (CTabCtrl* pTab = GetTabControl(); pTab && pTab->GetSafeHwnd()) {
    CRect rc;
    pTab->GetWindowRect(&rc);
    nTabHeight = rc.Height();
    nTabWidth = rc.Width();
  }
  const BOOL bResult = CKPPropertySheetBase::OnInitDialog();
  if (CTabCtrl* pTab = GetTabControl(); pTab && pTab->GetSafeHwnd()) {
    CRect rc;
    pTab->GetWindowRect(&rc);
    // Only reports a tab control that came out of the base call lower than before, for example 300
    // to 280 as diff:20; nothing is resized.
    if (rc.Height() < nTabHeight) {
      CString strLine;
      strLine.Format("SYSTEM:2K Rect(%d,%d), diff:%d", nTabWidth, nTabHeight, nTabHeight - rc.Height());
      WriteErrorLine(MODULE_QUELBO, "HQAlarmSetSheet", __LINE__, strLine);
    }
  }
  // Apply is not offered: Cancel takes its place and OK Cancel's.
  CWnd* pOk = GetDlgItem(IDOK);
  CWnd* pCancel = GetDlgItem(IDCANCEL);
  CWnd* pApply = GetDlgItem(ID_APPLY_NOW);
  // Both rectangles are read before anything moves, since OK needs the place Cancel had. If one of
  // the three buttons is missing, none is moved.
  if (pOk && pCancel && pApply) {
    CRect ok, cancel, apply;
    pCancel->GetWindowRect(&cancel);
    pApply->GetWindowRect(&apply);
    ScreenToClient(&cancel);
    ScreenToClient(&apply);
    pApply->ShowWindow(SW_HIDE);
    pCancel->MoveWindow(&apply);
    pOk->MoveWindow(&cancel);
  }
  if (pCancel) pCancel->SetWindowText(TEXT_CANCEL);
  if (pOk) pOk->SetWindowText(TEXT_OK);
  // The condition page may not have a window yet, as pages are created when first shown. Filling
  // its members now means that OK without a visit to that tab stores the set's own flags instead
  // of clearing them all.
  m_PageCon.FillFromSet();
  // Opens on the stock page, the second one added, whatever nFirstPage the constructor passed on.
  SetActivePage(1);
  return bResult;
}

BOOL CHQAlarmSetSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The click is handled here and not passed to the base class, so a failed check can keep the
  // sheet open.
  if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
    ApplyAndClose();
    return TRUE;
  }
  return CKPPropertySheetBase::OnCommand(wParam, lParam);
}

// The page frame is messaged last, when the new entries are already in the set. A failed save only
// warns: the changed set stays in use in memory and the sheet closes with IDOK. A missing set is
// logged and the sheet closes too.
BOOL CHQAlarmSetSheet::ApplyAndClose() {
  // Every number is checked before anything reaches the set; a wrong one keeps the sheet.
  if (!m_PageCon.Validate()) return FALSE;
  if (m_pSet) {
    m_PageStock.StoreIntoSet();
    m_PageCon.StoreIntoSet();
    if (!m_pSet->Save(AlarmConditionSet::GetFilePath()))
      ShowAlarmMessage(this, CString(TEXT_SAVE_FAILED) + GetModuleFolder() + "Setting\\HqAlarm.Dat" + TEXT_CANNOT_OPEN,
                       TEXT_PROMPT, MB_OK | MB_ICONWARNING);
  } else {
    WriteErrorLine(MODULE_QUELBO, "HQAlarmSetPageStock", __LINE__, TEXT_NO_SET);
  }
  // The page frame asks for the quotes of the securities now stored.
  if (CPageFrame* pFrame = GetActivePageFrame(); pFrame && ::IsWindow(pFrame->GetSafeHwnd()))
    pFrame->SendMessage(g_nMsgCompileData, 43, static_cast<LPARAM>(-1));
  EndDialog(IDOK);
  return TRUE;
}
