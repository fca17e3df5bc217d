/*
 * Shows the raised alert hits in a modeless list and feeds incoming quote answers to the condition
 * set it owns. Communication messages bring the answers, which are evaluated only while the shared
 * alert state is 1; compile-data messages start, stop and query that state. Row i of the list
 * stands for hit i, and the number of rows tells how many hits were already shown, so the list
 * must be rebuilt whenever hits are removed. Closing only hides the window, and evaluation goes
 * on. A second, smaller dialog edits the two break prices of one watched entry.
 */
#include "tools/alerts/DlgHQAlarmList.h"

#include <algorithm>

#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "tools/common/CommonDialogs.h"
#include "tools/res/AlertIds.h"

namespace {

#define TEXT_PROMPT "\xCC\xE1\xCA\xBE"  // 提示
#define TEXT_NOTE "\xD7\xA2\xD2\xE2:\xCB\xAB\xBB\xF7\xC6\xB7\xD6\xD6\xBF\xB4\xD7\xDF\xCA\xC6\xBB\xF2K\xCF\xDF!"  // 注意:双击品种看走势或K线!
#define TEXT_CLEAR_ASK \
  "\xC8\xB7\xCA\xB5\xD4\xDA\xC7\xE5\xBF\xD5\xCB\xF9\xD3\xD0\xD4\xA4\xBE\xAF\xD0\xC5\xCF\xA2\xC2\xF0\xA3\xBF"  // 确实在清空所有预警信息吗？
#define TEXT_NOT_RUNNING "\xC3\xBB\xD4\xCB\xD0\xD0\xD4\xA4\xBE\xAF"  // 没运行预警
#define TEXT_EVAL_ERROR "\xD4\xA4\xBE\xAF\xBC\xC6\xCB\xE3\xB7\xA2\xC9\xFA\xD2\xEC\xB3\xA3!"  // 预警计算发生异常!
#define TEXT_JOB_ERROR "%d:\xD4\xA4\xBE\xAF\xCF\xFB\xCF\xA2\xCF\xEC\xD3\xA6\xB7\xA2\xC9\xFA\xD2\xEC\xB3\xA3!"  // %d:预警消息响应发生异常!
#define TEXT_UP_INVALID "\xC9\xCF\xC6\xC6\xBC\xDB\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!"  // 上破价输入不合法!
// The literal is split before the 0 because a hex escape takes in every hex digit that follows;
// unsplit, the 0 would become part of the last escaped byte.
#define TEXT_UP_NEGATIVE \
  "\xC9\xCF\xC6\xC6\xBC\xDB\xB2\xBB\xC4\xDC\xD0\xA1\xD3\xDA" "0,\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB!"  // 上破价不能小于0,请重新输入!
#define TEXT_DOWN_INVALID "\xCF\xC2\xC6\xC6\xBC\xDB\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!"  // 下破价输入不合法!
#define TEXT_DOWN_NEGATIVE \
  "\xCF\xC2\xC6\xC6\xBC\xDB\xB2\xBB\xC4\xDC\xD0\xA1\xD3\xDA" "0,\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB!"  // 下破价不能小于0,请重新输入!

struct ColumnSpec {
  LPCSTR pszTitle;
  int nWidth;
};
// The order is fixed by AddRow, which fills the columns by number, 0 for the code to 5 for the
// reason.
const ColumnSpec kColumns[] = {
    {"\xB4\xFA  \xC2\xEB", 60},                   // 代  码
    {"\xC3\xFB  \xB3\xC6", 60},                   // 名  称
    {"\xCA\xB1  \xBC\xE4", 50},                   // 时  间
    {"\xBC\xDB  \xB8\xF1", 50},                   // 价  格
    {"\xCA\xD6  \xCA\xFD", 50},                   // 手  数
    {"\xD4\xA4\xBE\xAF\xD4\xAD\xD2\xF2", 100},  // 预警原因
};

constexpr int kBottomBand = 40;
constexpr int kGap = 8;

CString CodeText(const StockKey& key) {
  char code[7];
  key.GetCodeText(code);
  return code;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgHQAlarmList, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgHQAlarmList, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_BN_CLICKED(IDC_ALARM_SETTINGS, OnSettings)
  ON_BN_CLICKED(IDC_ALARM_CLEAR, OnClearHits)
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_NOTIFY(NM_DBLCLK, IDC_ALARM_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

CDlgHQAlarmList::CDlgHQAlarmList(CWnd* pParent, CWnd** ppCreator)
    : CQevBaseDialog(IDD_ALARM_LIST, pParent), m_pHits(&m_Set.m_Hits), m_ppCreator(ppCreator) {
  // Create runs OnInitDialog before it returns, and that already reads the hits through m_pHits,
  // so the pointer must be set in the initializer list.
  Create(IDD_ALARM_LIST, pParent);
}

CDlgHQAlarmList::~CDlgHQAlarmList() {
  // Cleared only if it still points here, so a pointer to another window is left alone.
  if (m_ppCreator && *m_ppCreator == this) *m_ppCreator = nullptr;
  // The window is destroyed here, while m_List and the image list still exist.
  if (GetSafeHwnd()) DestroyWindow();
  m_ImageList.DeleteImageList();
}

void CDlgHQAlarmList::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ALARM_LIST, m_List);
}

BOOL CDlgHQAlarmList::OnInitDialog() {
  // The base call comes first because its data exchange attaches m_List; before it the list can't
  // be used.
  CQevBaseDialog::OnInitDialog();
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  if (m_ImageList.Create(IDB_ALARM_MARKS, 16, 0, RGB(255, 255, 255))) m_List.SetImageList(&m_ImageList, LVSIL_SMALL);
  SetDlgItemText(IDC_ALARM_NOTE, TEXT_NOTE);
  m_List.DeleteAllItems();
  // DeleteColumn fails once no column is left, which ends the loop, so columns from the dialog
  // template can't mix with those added below.
  while (m_List.DeleteColumn(0)) {
  }
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    m_List.InsertColumn(i, kColumns[i].pszTitle, LVCFMT_LEFT, kColumns[i].nWidth);
  RefreshWithoutMarking();
  LayoutControls();
  return TRUE;
}

// Appends one row. Callers must pass the hits in list order from an empty list, because a double
// click uses the row number as the hit's index.
void CDlgHQAlarmList::AddRow(const AlarmHit& hit, int nImage) {
  const int nRow = m_List.InsertItem(LVIF_TEXT | LVIF_IMAGE, m_List.GetItemCount(), CodeText(hit.m_Key), 0, 0, nImage, 0);
  if (nRow < 0) return;
  // A security the list of stocks doesn't hold still gets its row, with a placeholder as name.
  const StockRecord* pStock = FindStockByCode(&hit.m_Key, TRUE);
  m_List.SetItemText(nRow, 1, pStock ? pStock->GetName() : CString("___"));
  CString strHour, strMinute, strText;
  // The hhmm number is split by 100: 931 gives 09 and 31, shown as 09:31.
  strHour.Format("%02d", hit.m_nTime / 100);
  strMinute.Format("%02d", hit.m_nTime % 100);
  strText.Format("%s:%s", strHour.GetString(), strMinute.GetString());
  m_List.SetItemText(nRow, 2, strText);
  strText.Format("%.3f", hit.m_dPrice);
  m_List.SetItemText(nRow, 3, strText);
  strText.Format("%d", hit.m_nHands);
  m_List.SetItemText(nRow, 4, strText);
  m_List.SetItemText(nRow, 5, hit.m_strReason);
}

void CDlgHQAlarmList::EnableClear() {
  if (CWnd* pClear = GetDlgItem(IDC_ALARM_CLEAR)) pClear->EnableWindow(m_pHits->GetSize() > 0);
}

// Rebuilds the list and marks the rows beyond the old row count as new. With 3 rows and 5 hits,
// rows 0 to 2 get the plain image, rows 3 and 4 the new one, and row 3, the first new hit, is
// selected and scrolled into view.
void CDlgHQAlarmList::RefreshMarkingNew() {
  if (!m_List.GetSafeHwnd()) return;
  const int n = m_List.GetItemCount();
  const int nHits = static_cast<int>(m_pHits->GetSize());
  // Nothing new: the rows (and the marks of the last new hits) stay, and no sound plays.
  if (nHits == n) return;
  m_List.SetRedraw(FALSE);
  m_List.DeleteAllItems();
  for (int i = 0; i < nHits; ++i) AddRow(*static_cast<AlarmHit*>(m_pHits->GetAt(i)), i < n ? kImageHit : kImageNew);
  m_List.SetRedraw(TRUE);
  // If there are fewer hits than before, this falls back to the last row; for an empty list it is
  // -1 and nothing is selected.
  const int nRow = std::min(n, m_List.GetItemCount() - 1);
  if (nRow >= 0) {
    m_List.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.EnsureVisible(nRow, FALSE);
  }
  // Plays only when hits were added. It runs asynchronously so that quote handling doesn't wait
  // for it, and a missing sound file stays silent.
  if (nHits > n) PlaySound(GetPathOfType(PATH_SETTING) + "AlarmSound.wav", nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
  EnableClear();
}

// Rebuilds without comparing counts, for the first fill and after clearing: no row is marked, no
// sound plays and the last row is selected.
void CDlgHQAlarmList::RefreshWithoutMarking() {
  if (!m_List.GetSafeHwnd()) return;
  m_List.SetRedraw(FALSE);
  m_List.DeleteAllItems();
  for (INT_PTR i = 0; i < m_pHits->GetSize(); ++i) AddRow(*static_cast<AlarmHit*>(m_pHits->GetAt(i)), kImageHit);
  m_List.SetRedraw(TRUE);
  const int nLast = m_List.GetItemCount() - 1;
  if (nLast >= 0) {
    m_List.SetItemState(nLast, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.EnsureVisible(nLast, FALSE);
  }
  EnableClear();
}

// Serves requests by number: 3 starts and 4 stops alerting and tells the page frame, 5 returns the
// state, 6 sets it from lParam without involving the frame, 7 copies the watched entries.
LRESULT CDlgHQAlarmList::OnCompileData(WPARAM wParam, LPARAM lParam) {
  try {
    switch (wParam) {
      case 3:
      case 4: {
        CPageFrame* pFrame = GetActivePageFrame();
        // Checked before the state is touched, so an answer of -1 means that nothing was started
        // or stopped.
        if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd())) return -1;
        // The state is set before the frame is told, so that whoever reads it during that message
        // finds the new value.
        WaitForGlobalValue(wParam == 3 ? 1 : -1);
        pFrame->SendMessage(g_nMsgCompileData, 43, static_cast<LPARAM>(-1));
        return 1;
      }
      case 5: return AlarmState();
      case 6: WaitForGlobalValue(lParam == 1 ? 1 : -1); return 0;
      // lParam must point to a CPtrArray. It receives pointers to entries that m_Set still owns,
      // so the receiver must not delete them.
      case 7: return m_Set.CopyEntries(reinterpret_cast<CPtrArray*>(lParam));
      default: return 0;
    }
  } catch (...) {
    ShowErrorPrompt(TEXT_JOB_ERROR, static_cast<int>(wParam));
    return 0;
  }
}

LRESULT CDlgHQAlarmList::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // Two bytes are the least needed, as the type is read from them, low byte first: 03 0A is
  // 0x0A03.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->total < 2) return 0;
  const WORD wType = static_cast<WORD>(pNotify->data[0] | pNotify->data[1] << 8);
  if (wType != 0x0A03 && wType != 0x0201) return 0;
  // An answer can still arrive after alerting was stopped; it is logged and dropped without
  // touching marks or hits.
  if (AlarmState() != 1) {
    WriteErrorLine(MODULE_QUELBO, "DlgHQAlarmList", __LINE__, TEXT_NOT_RUNNING);
    return 0;
  }
  try {
    if (m_Set.EvaluateAnswer(pNotify->data, static_cast<int>(pNotify->total)) == 1) {
      if (AlarmPopupOption()) {
        // Refreshing before showing keeps the marks: when the window then appears, OnShowWindow
        // refreshes again, finds the counts equal and returns at once. While the list is hidden
        // and pop-up is off, hits only collect, and they are marked as new when it is next shown.
        RefreshMarkingNew();
        if (!IsWindowVisible()) AnimateShowWindow(SW_SHOW);
      } else if (IsWindowVisible()) {
        // An open list shows what came in even when it does not pop up by itself.
        RefreshMarkingNew();
      }
    }
    return 1;
  } catch (...) {
    ShowErrorPrompt(TEXT_EVAL_ERROR);
    return -1;
  }
}

void CDlgHQAlarmList::OnSettings() {
  if (CPageFrame* pFrame = GetActivePageFrame())
    pFrame->SendMessage(g_nMsgCompileData, 42, reinterpret_cast<LPARAM>(this));
}

void CDlgHQAlarmList::OnClearHits() {
  if (ShowAlarmMessage(this, TEXT_CLEAR_ASK, TEXT_PROMPT, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  m_Set.ClearHits();
  // The rows must go together with the hits. With 3 stale rows left, 3 later hits would give equal
  // counts and pass for nothing new.
  RefreshWithoutMarking();
}

// The base class isn't called, so the window and its condition set live on and keep receiving
// answers.
void CDlgHQAlarmList::OnCancel() { AnimateShowWindow(SW_HIDE); }

void CDlgHQAlarmList::OnShowWindow(BOOL bShow, UINT nStatus) {
  CQevBaseDialog::OnShowWindow(bShow, nStatus);
  if (bShow) RefreshMarkingNew();
}

void CDlgHQAlarmList::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  LayoutControls();
}

void CDlgHQAlarmList::LayoutControls() {
  // Size messages can arrive while the dialog is being created, before the list is attached.
  if (!m_List.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // In a window lower than the bottom band the height would turn negative, so it stops at 0.
  m_List.MoveWindow(client.left, client.top, client.Width(), std::max<int>(0, client.Height() - kBottomBand));
  if (CWnd* pNote = GetDlgItem(IDC_ALARM_NOTE)) {
    CRect rc;
    pNote->GetWindowRect(&rc);
    pNote->MoveWindow(client.left + kGap, client.bottom - 32, rc.Width(), rc.Height());
  }
  CWnd* pClear = GetDlgItem(IDC_ALARM_CLEAR);
  if (!pClear) return;
  CRect clear;
  pClear->GetWindowRect(&clear);
  // The Clear button's width sets the spacing of all three buttons. With a width of 75 and a right
  // edge at 400, each step is 83, so they start at 151, 234 and 317.
  const int w = clear.Width();
  const int ids[] = {IDC_ALARM_CLEAR, IDC_ALARM_SETTINGS, IDCANCEL};
  for (int i = 0; i < 3; ++i)
    if (CWnd* pButton = GetDlgItem(ids[i])) {
      CRect rc;
      pButton->GetWindowRect(&rc);
      pButton->MoveWindow(client.right - (3 - i) * (w + kGap), client.bottom - 32, rc.Width(), rc.Height());
    }
}

void CDlgHQAlarmList::OnListDoubleClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const int nRow = m_List.GetNextItem(-1, LVNI_SELECTED);
  // Guards the use of the row number as an index into the hits.
  if (nRow < 0 || nRow >= m_pHits->GetSize()) return;
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd())) return;
  DragData record;
  record.SetData(&static_cast<AlarmHit*>(m_pHits->GetAt(nRow))->m_Key);
  // The record lives on the stack, which works because SendMessage returns only after the frame
  // has handled it; a posted message would find it gone.
  pFrame->SendMessage(g_nMsgCompileDragData, DRAG_CODE_KEYBOARD_WIZARD, reinterpret_cast<LPARAM>(&record));
}

// ---------------------------------------------------------------------------------------------
// The break-price dialog

IMPLEMENT_DYNAMIC(CDlgHQAlarmParam, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgHQAlarmParam, CQevBaseDialog)
END_MESSAGE_MAP()

CDlgHQAlarmParam::CDlgHQAlarmParam(CWnd* pParent, AlarmStockEntry* pEntry)
    : CQevBaseDialog(IDD_ALARM_PARAM, pParent),
      m_dBreakUpPrice(pEntry ? pEntry->m_dBreakUpPrice : 0.0),
      m_dBreakDownPrice(pEntry ? pEntry->m_dBreakDownPrice : 0.0),
      m_pEntry(pEntry) {}

BOOL CDlgHQAlarmParam::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CString strText;
  // The fields show three decimals and OnOK reads them back, so confirming without an edit stores
  // the rounded price: 12.34567 becomes 12.346.
  strText.Format("%.3f", m_dBreakUpPrice);
  SetDlgItemText(IDC_ALARM_PARAM_UP, strText);
  strText.Format("%.3f", m_dBreakDownPrice);
  SetDlgItemText(IDC_ALARM_PARAM_DOWN, strText);
  if (m_pEntry) {
    const StockRecord* pStock = FindStockByCode(&m_pEntry->m_Key, FALSE);
    strText.Format("%s %s", pStock ? pStock->GetName().GetString() : "", CodeText(m_pEntry->m_Key).GetString());
    SetDlgItemText(IDC_ALARM_PARAM_STOCK, strText);
  }
  return TRUE;
}

// Reads one price field, with bUp choosing the message texts. On FALSE the user has been told and
// dPrice is unchanged.
BOOL CDlgHQAlarmParam::ReadPrice(int nId, BOOL bUp, double& dPrice) {
  CString strText;
  GetDlgItemText(nId, strText);
  strText.TrimLeft();
  // An empty price would read as 0 and break on every quote.
  if (strText.IsEmpty() || !IsNumericText(strText) || strText == "-" || strText == "." || strText == "-.") {
    ShowAlarmMessage(this, bUp ? TEXT_UP_INVALID : TEXT_DOWN_INVALID, TEXT_PROMPT, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Any leading minus is refused, even for -0; a price of 0 is accepted.
  if (strText[0] == '-') {
    ShowAlarmMessage(this, bUp ? TEXT_UP_NEGATIVE : TEXT_DOWN_NEGATIVE, TEXT_PROMPT, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  dPrice = atof(strText);
  return TRUE;
}

void CDlgHQAlarmParam::OnOK() {
  double dUp = 0, dDown = 0;
  // Returning without the base call keeps the dialog open for a correction.
  if (!ReadPrice(IDC_ALARM_PARAM_UP, TRUE, dUp)) return;
  m_dBreakUpPrice = dUp;
  if (!ReadPrice(IDC_ALARM_PARAM_DOWN, FALSE, dDown)) return;
  m_dBreakDownPrice = dDown;
  // The entry is written only after both prices were read, so a bad lower price leaves it wholly
  // unchanged even though m_dBreakUpPrice already has its new value. The entry must outlive the
  // dialog.
  if (m_pEntry) {
    m_pEntry->m_dBreakUpPrice = m_dBreakUpPrice;
    m_pEntry->m_dBreakDownPrice = m_dBreakDownPrice;
  }
  CQevBaseDialog::OnOK();
}
