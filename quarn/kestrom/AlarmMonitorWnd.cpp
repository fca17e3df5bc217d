/*
 * Lets the user pair formulas with stock ranges and have the main frame watch them, and lists the
 * stocks that meet a condition. Open builds the single window, and Load restores the saved
 * conditions from the settings file. Start turns the conditions into a Watch and passes the frame
 * raw pointers into it; hits come back through WindowProc to OnAlarmRecord, whose return value
 * says how to announce them. The conditions stay frozen while a watch runs, because groups, names
 * and announced stocks are matched to them by index. Stop must come before the window is
 * destroyed, since it moves the Watch to a place that outlives the window.
 */
#include "quarn/kestrom/AlarmMonitorWnd.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "formula/batch/SelectResult.h"
#include "formula/evaluation/Expression.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/KestromPopup.h"

namespace {

// The one window, visible or hidden. It is set only once the popup has been created and cleared in
// PostNcDestroy, so a non-null value means the object is still alive.
CAlarmMonitorWnd* s_pAlarmMonitor = nullptr;

#define TEXT_ALARM_TITLE "\xCC\xF5\xBC\xFE\xD4\xA4\xBE\xAF"                // 条件预警
#define TEXT_ALARM_PICK_RANGE "\xD4\xA4\xBE\xAF\xB7\xB6\xCE\xA7..."        // 预警范围...
#define TEXT_ALARM_INTERVAL "\xBC\xE4\xB8\xF4(\xC3\xEB)"                   // 间隔(秒)
#define TEXT_ALARM_SOUND "\xC9\xF9\xD2\xF4\xCC\xE1\xCA\xBE"                // 声音提示
#define TEXT_ALARM_POPUP "\xB5\xAF\xB3\xF6\xCC\xE1\xCA\xBE"                // 弹出提示
#define TEXT_ALARM_ADD "\xBC\xD3\xC8\xEB\xCC\xF5\xBC\xFE"                  // 加入条件
#define TEXT_ALARM_REMOVE "\xC9\xBE\xB3\xFD\xCC\xF5\xBC\xFE"               // 删除条件
#define TEXT_ALARM_START "\xC6\xF4\xB6\xAF\xD4\xA4\xBE\xAF"                // 启动预警
#define TEXT_ALARM_STOP "\xCD\xA3\xD6\xB9\xD4\xA4\xBE\xAF"                 // 停止预警
#define TEXT_ALARM_HITS "\xD4\xA4\xBE\xAF\xBC\xC7\xC2\xBC"                 // 预警记录
// The two numbers are filled in this order by ShowWatchState: the count of conditions, then the
// count of hits. A reworded text must keep both, in the same order.
#define TEXT_ALARM_WATCHING \
  "\xD4\xA4\xBE\xAF\xD4\xCB\xD0\xD0\xD6\xD0\xA3\xBA%i \xB8\xF6\xCC\xF5\xBC\xFE\xA3\xAC%i \xB4\xCE\xCC\xE1\xCA\xBE"  // 预警运行中：%i 个条件，%i 次提示
#define TEXT_ALARM_STOPPED "\xD4\xA4\xBE\xAF\xD2\xD1\xCD\xA3\xD6\xB9"      // 预警已停止
#define TEXT_ALARM_NOT_STARTED "\xD4\xA4\xBE\xAF\xCE\xB4\xC4\xDC\xC6\xF4\xB6\xAF"  // 预警未能启动
#define TEXT_ALARM_CHOOSE \
  "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1\xD2\xBB\xB8\xF6\xD1\xA1\xB9\xC9\xB9\xAB\xCA\xBD\xBB\xF2\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3"  // 请先选择一个选股公式或交易系统
#define TEXT_ALARM_NO_OUTPUT "\xB8\xC3\xB9\xAB\xCA\xBD\xC3\xBB\xD3\xD0\xCA\xE4\xB3\xF6\xCF\xDF"  // 该公式没有输出线
#define TEXT_ALARM_NO_CONDITIONS "\xC9\xD0\xCE\xDE\xD4\xA4\xBE\xAF\xCC\xF5\xBC\xFE"           // 尚无预警条件
#define TEXT_ALARM_NO_STOCKS \
  "\xD4\xA4\xBE\xAF\xCC\xF5\xBC\xFE\xC0\xEF\xC3\xBB\xD3\xD0\xB9\xC9\xC6\xB1"  // 预警条件里没有股票
// This text and the next one also name the sections of the settings file, so changing their bytes
// would leave the stored options and conditions unread.
#define TEXT_ALARM_OPTIONS "\xD1\xA1\xCF\xEE"                              // 选项
#define TEXT_ALARM_CONDITION "\xCC\xF5\xBC\xFE"                            // 条件

// The columns of the two lists: 公式 条件 范围 股票数; 时间 代码 名称 公式 描述 次数.
const struct {
  LPCSTR title;
  int width;
} kConditionColumns[] = {{"\xB9\xAB\xCA\xBD", 110}, {"\xCC\xF5\xBC\xFE", 110}, {"\xB7\xB6\xCE\xA7", 360},
                         {"\xB9\xC9\xC6\xB1\xCA\xFD", 70}},
  kHitColumns[] = {{"\xCA\xB1\xBC\xE4", 90},  {"\xB4\xFA\xC2\xEB", 70},  {"\xC3\xFB\xB3\xC6", 90},
                   {"\xB9\xAB\xCA\xBD", 100}, {"\xC3\xE8\xCA\xF6", 250}, {"\xB4\xCE\xCA\xFD", 60}};

// The kinds are separate bits, so the tree takes both as 2 | 4 = 6. A single formula's type is
// compared with one whole value, not tested by bit.
constexpr int kSelectionKind = 2, kSystemKind = 4;
constexpr BYTE kLineHolds = 8, kSignal = 9;  // the condition evaluators' ops
constexpr WORD kAlarmPeriod = 6;             // day K-lines
constexpr int kDefaultInterval = 30, kMaxInterval = 3600;
constexpr int kAlarmWidth = 720, kAlarmHeight = 580;

// The watches a stopped worker may still read: freed once a start finds the worker idle. Kept
// to the end of the program otherwise (the worker may outlive every window).
std::vector<std::unique_ptr<void, void (*)(void*)>>& RetiredWatches() {
  // Allocated and never deleted on purpose: a plain static vector would be destroyed at program
  // exit and free watches that a worker may still be reading.
  static auto* s_retired = new std::vector<std::unique_ptr<void, void (*)(void*)>>;
  return *s_retired;
}

// "value|text;value|text" of the settings file, and back.
CString EncodeEntries(const std::vector<StringIntPair>& entries) {
  // The entries (1, "A") and (2, "B") give "1|A;2|B;". Nothing is escaped, so a text must not
  // contain ';'. A '|' inside a text does no harm, because DecodeEntries splits at the first one,
  // right after the number.
  CString text;
  for (const StringIntPair& e : entries) {
    CString one;
    one.Format("%d|%s;", e.value, e.text.GetString());
    text += one;
  }
  return text;
}

// Takes the string apart at each ';'. For "3|A;4|B" the first piece ends at 3 and the next starts
// at 4; no further ';' is found there, so the end of the string closes the second piece. A
// trailing ';' puts nStart at the length and ends the loop without an empty entry.
std::vector<StringIntPair> DecodeEntries(const CString& text) {
  std::vector<StringIntPair> entries;
  int nStart = 0;
  while (nStart < text.GetLength()) {
    int nEnd = text.Find(';', nStart);
    if (nEnd < 0) nEnd = text.GetLength();
    const CString one = text.Mid(nStart, nEnd - nStart);
    const int nBar = one.Find('|');
    // Pieces with nothing before the bar or nothing after it, such as "|A" or "5|", are dropped
    // silently, so a damaged line yields fewer entries, or none.
    if (nBar > 0 && nBar + 1 < one.GetLength()) {
      StringIntPair e;
      e.value = std::atoi(one.Left(nBar));
      e.text = one.Mid(nBar + 1);
      entries.push_back(e);
    }
    nStart = nEnd + 1;
  }
  return entries;
}

// The stamp holds month, day, hour and minute as decimal pairs: 3151430 is split into 3, 15, 14
// and 30 and shown as "03-15 14:30".
CString StampText(int nStamp) {
  CString text;
  text.Format("%02d-%02d %02d:%02d", nStamp / 1000000, nStamp / 10000 % 100, nStamp / 100 % 100, nStamp % 100);
  return text;
}

// Taking the array by reference keeps its length for std::size. A column's index is its place in
// the array, and the SetItemText calls below use those indexes as plain numbers, so reordering a
// table means changing them too.
void FillColumns(CListCtrl& list, const auto& columns) {
  for (int i = 0; i < int(std::size(columns)); ++i) list.InsertColumn(i, columns[i].title, LVCFMT_LEFT, columns[i].width);
}

}  // namespace

BEGIN_MESSAGE_MAP(CAlarmMonitorWnd, CWnd)
  ON_BN_CLICKED(IDC_ADD, OnAdd)
  ON_BN_CLICKED(IDC_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_SWITCH, OnSwitch)
  ON_BN_CLICKED(IDC_PICK_RANGE, OnPickRange)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnTreeSelChanged)
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAlarmMonitorWnd* CAlarmMonitorWnd::GetOpen() { return s_pAlarmMonitor; }

// Stop comes first because the window owns the running watch: destroying the window deletes the
// object, which would free the watch while the worker may still be reading it. The pointer is null
// after DestroyWindow, as PostNcDestroy clears it.
void CAlarmMonitorWnd::CloseOpen() {
  if (!s_pAlarmMonitor) return;
  s_pAlarmMonitor->Stop();
  s_pAlarmMonitor->DestroyWindow();
}

CString CAlarmMonitorWnd::GetFilePath() { return GetPathOfType(PATH_SETTING) + "FormulaAlarm.ini"; }

// Shows the existing window if there is one, even when it was only hidden, and otherwise builds a
// new one. Returns null when the popup can't be created.
CAlarmMonitorWnd* CAlarmMonitorWnd::Open(const KestromOpenInfo& info) {
  auto* pTarget = static_cast<CWnd*>(info.window);
  const HWND hFrame = pTarget && ::IsWindow(pTarget->GetSafeHwnd()) ? pTarget->GetSafeHwnd() : nullptr;
  if (s_pAlarmMonitor) {
    // A call without a live window keeps the frame known so far, so a running watch can still be
    // stopped through it.
    if (hFrame) s_pAlarmMonitor->m_hFrame = hFrame;
    s_pAlarmMonitor->ShowWindow(SW_SHOW);
    s_pAlarmMonitor->SetActiveWindow();
    return s_pAlarmMonitor;
  }
  CFormulaStore::Get().Load();
  const HWND hMain = CKestromComponent::Get().GetMainWindow();
  auto* pWnd = new CAlarmMonitorWnd;
  CWnd* pParent = hMain && ::IsWindow(hMain) ? CWnd::FromHandle(hMain) : nullptr;
  if (!CreateKestromPopup(pWnd, TEXT_ALARM_TITLE, CentredPopupRect(hMain, kAlarmWidth, kAlarmHeight), pParent,
                          pWnd->m_font))
    return nullptr;
  s_pAlarmMonitor = pWnd;
  pWnd->m_hFrame = hFrame;
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD check = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  const DWORD list = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  pWnd->m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                          TVS_SHOWSELALWAYS,
                      CRect(8, 8, 250, 200), pWnd, IDC_TREE);
  pWnd->m_note.Create("", WS_CHILD | WS_VISIBLE, CRect(262, 8, kAlarmWidth - 16, 56), pWnd, IDC_NOTE);
  pWnd->m_rangeText.Create("", WS_CHILD | WS_VISIBLE, CRect(262, 64, kAlarmWidth - 124, 86), pWnd, IDC_RANGE);
  pWnd->m_pickRange.Create(TEXT_ALARM_PICK_RANGE, button, CRect(kAlarmWidth - 116, 62, kAlarmWidth - 16, 86), pWnd,
                           IDC_PICK_RANGE);
  pWnd->m_intervalLabel.Create(TEXT_ALARM_INTERVAL, WS_CHILD | WS_VISIBLE, CRect(262, 98, 330, 118), pWnd);
  pWnd->m_interval.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, CRect(334, 94, 394, 118), pWnd,
                          IDC_INTERVAL);
  pWnd->m_sound.Create(TEXT_ALARM_SOUND, check, CRect(410, 96, 500, 118), pWnd, IDC_SOUND);
  pWnd->m_popup.Create(TEXT_ALARM_POPUP, check, CRect(508, 96, 598, 118), pWnd, IDC_POPUP);
  pWnd->m_add.Create(TEXT_ALARM_ADD, button, CRect(262, 130, 352, 154), pWnd, IDC_ADD);
  pWnd->m_remove.Create(TEXT_ALARM_REMOVE, button, CRect(360, 130, 450, 154), pWnd, IDC_REMOVE);
  pWnd->m_switch.Create(TEXT_ALARM_START, button | BS_DEFPUSHBUTTON, CRect(458, 130, 568, 154), pWnd, IDC_SWITCH);
  pWnd->m_status.Create("", WS_CHILD | WS_VISIBLE, CRect(262, 166, kAlarmWidth - 16, 190), pWnd, IDC_STATUS);
  pWnd->m_conditionList.Create(list, CRect(8, 208, kAlarmWidth - 16, 330), pWnd, IDC_CONDITIONS);
  pWnd->m_hitsLabel.Create(TEXT_ALARM_HITS, WS_CHILD | WS_VISIBLE, CRect(8, 340, 200, 358), pWnd);
  pWnd->m_hits.Create(list, CRect(8, 360, kAlarmWidth - 16, kAlarmHeight - 40), pWnd, IDC_HITS);
  FillColumns(pWnd->m_conditionList, kConditionColumns);
  FillColumns(pWnd->m_hits, kHitColumns);
  CWnd* controls[] = {&pWnd->m_tree,   &pWnd->m_note,  &pWnd->m_rangeText,  &pWnd->m_pickRange, &pWnd->m_intervalLabel,
                      &pWnd->m_interval, &pWnd->m_sound, &pWnd->m_popup, &pWnd->m_add,       &pWnd->m_remove,
                      &pWnd->m_switch, &pWnd->m_status, &pWnd->m_conditionList, &pWnd->m_hitsLabel, &pWnd->m_hits};
  for (CWnd* pControl : controls) pControl->SetFont(&pWnd->m_font, FALSE);
  pWnd->m_tree.Fill(kSelectionKind | kSystemKind);
  // Needs m_hFrame, which is set above, right after the popup is created.
  pWnd->m_range.StartAtPage(pWnd->m_hFrame);
  pWnd->ShowRange();
  // Must run before ShowWatchState, which picks the status text and fills the list from the loaded
  // conditions.
  pWnd->Load();
  pWnd->ShowWatchState();
  pWnd->m_tree.SetFocus();
  return pWnd;
}

LRESULT CAlarmMonitorWnd::SendToFrame(WPARAM wCode, LPARAM lParam) const {
  return SendKestromFrame(m_hFrame, wCode, lParam);
}

void CAlarmMonitorWnd::ShowRange() { m_rangeText.SetWindowText(m_range.Text()); }

// Rebuilds the whole list, so row i is always m_conditions[i]; OnRemove relies on this when it
// passes the selected row as an index.
void CAlarmMonitorWnd::ShowConditions() {
  m_conditionList.DeleteAllItems();
  for (size_t i = 0; i < m_conditions.size(); ++i) {
    const Condition& c = m_conditions[i];
    const int nRow = m_conditionList.InsertItem(int(i), c.name);
    m_conditionList.SetItemText(nRow, 1, c.line);
    // The prefix is three double-byte GBK characters, hence six bytes to skip.
    m_conditionList.SetItemText(nRow, 2, c.range.Text().Mid(6));  // without 范围：
    // The number of securities is known once a watch has expanded the range.
    if (m_watch && i < m_watch->groups.size()) {
      // Groups are built in the order of m_conditions, and neither changes while the watch runs,
      // so one index fits both. After Stop m_watch is null and the column stays empty.
      CString text;
      text.Format("%d", int(m_watch->groups[i]->stocks.size()));
      m_conditionList.SetItemText(nRow, 3, text);
    }
  }
}

void CAlarmMonitorWnd::SetStatus(LPCSTR pszText) { m_status.SetWindowText(pszText ? pszText : ""); }

CString CAlarmMonitorWnd::GetStatusText() const {
  CString text;
  m_status.GetWindowText(text);
  return text;
}

// Brings the controls into line with m_bWatching and must be called after each change of it or of
// m_conditions. What a watch is built from is locked while it runs; the sound and popup boxes stay
// usable because they are read at each hit. It overwrites the status line, so the failure paths of
// Start and AddCondition set their message and return without calling it.
void CAlarmMonitorWnd::ShowWatchState() {
  m_switch.SetWindowText(m_bWatching ? TEXT_ALARM_STOP : TEXT_ALARM_START);
  for (CWnd* pControl : {static_cast<CWnd*>(&m_add), static_cast<CWnd*>(&m_remove), static_cast<CWnd*>(&m_pickRange),
                         static_cast<CWnd*>(&m_interval)})
    pControl->EnableWindow(!m_bWatching);
  if (m_bWatching) {
    CString text;
    text.Format(TEXT_ALARM_WATCHING, int(m_conditions.size()), m_nHits);
    SetStatus(text);
  } else {
    SetStatus(m_conditions.empty() ? TEXT_ALARM_NO_CONDITIONS : TEXT_ALARM_STOPPED);
  }
  ShowConditions();
}

// Appends a condition made from the selected formula and the range now shown. Duplicates are
// accepted and are watched as separate groups.
BOOL CAlarmMonitorWnd::AddCondition() {
  if (m_bWatching) return FALSE;
  const CExpression* pFormula = m_tree.GetSelectedFormula();
  if (!pFormula || (pFormula->type != kSelectionKind && pFormula->type != kSystemKind)) {
    SetStatus(TEXT_ALARM_CHOOSE);
    return FALSE;
  }
  Condition c;
  c.name = pFormula->name;
  c.type = pFormula->type;
  // A trading system is watched by its entry signal, with the exit side added in Start. A
  // selection formula is watched by its first output line, and one without such a line is refused
  // below.
  c.line = pFormula->type == kSystemKind ? CString("ENTERLONG") : FormulaFirstOutputLine(pFormula);
  if (c.line.IsEmpty()) {
    SetStatus(TEXT_ALARM_NO_OUTPUT);
    return FALSE;
  }
  // The condition has its own copy of the entries, so picking another range later affects only
  // conditions added after that.
  c.range.Set(m_range.Entries());
  m_conditions.push_back(c);
  Save();
  ShowWatchState();
  return TRUE;
}

BOOL CAlarmMonitorWnd::RemoveCondition(int nIndex) {
  // Also covers the case of no selected row, where OnRemove passes -1.
  if (m_bWatching || nIndex < 0 || nIndex >= int(m_conditions.size())) return FALSE;
  m_conditions.erase(m_conditions.begin() + nIndex);
  Save();
  ShowWatchState();
  return TRUE;
}

void CAlarmMonitorWnd::OnRemove() { RemoveCondition(m_conditionList.GetNextItem(-1, LVNI_SELECTED)); }

void CAlarmMonitorWnd::OnSwitch() {
  if (m_bWatching)
    Stop();
  else
    Start();
}

// Builds a complete Watch in a local pointer and makes it the window's own only when the frame
// answers 1. On any earlier return the local pointer frees it and the window stays in the stopped
// state.
BOOL CAlarmMonitorWnd::Start() {
  if (m_bWatching) return TRUE;
  if (m_conditions.empty()) {
    SetStatus(TEXT_ALARM_NO_CONDITIONS);
    return FALSE;
  }
  CString strInterval;
  m_interval.GetWindowText(strInterval);
  // An empty field counts as 0 and 5000 becomes 3600, so the group gets a value from 0 to
  // kMaxInterval whatever was typed.
  const int nInterval = std::clamp(std::atoi(strInterval), 0, kMaxInterval);
  auto watch = std::make_unique<Watch>();
  size_t nStocks = 0;
  for (const Condition& c : m_conditions) {
    // Items and groups are allocated one by one because the job and the list keep raw pointers to
    // them. Moving the owning pointers into the vectors, or growing those vectors, leaves the
    // addresses unchanged.
    auto item = std::make_unique<SelectParamItem>();
    item->name = c.name;
    item->formulaType = c.type;
    item->period = kAlarmPeriod;
    item->text = c.line;
    item->op = c.type == kSystemKind ? kSignal : kLineHolds;
    if (c.type == kSystemKind) item->left = "EXITLONG";
    auto group = std::make_unique<AlertGroup>();
    group->job.flags = JobSingleCondition;
    group->job.condition = item.get();
    group->interval = nInterval;
    // The range is expanded once per start, so stocks that join it later are not watched until the
    // next start.
    group->stocks = CKestromRange::Expand(m_hFrame, c.range.Entries());
    nStocks += group->stocks.size();
    watch->list.push_back(group.get());
    watch->names.push_back(c.name);
    // Each condition adds one element to every vector of the watch, even when its range is empty.
    // Skipping one would shift the index that a hit brings back in its group field.
    watch->announced.emplace_back();
    watch->items.push_back(std::move(item));
    watch->groups.push_back(std::move(group));
  }
  // The sum is over all conditions, so a single one without stocks does not prevent the start.
  if (nStocks == 0) {
    SetStatus(TEXT_ALARM_NO_STOCKS);
    return FALSE;
  }
  // The frame is given this window before the alerts start, so it already knows it when the first
  // hit can occur.
  SendToFrame(REMEMBER_MONITOR, reinterpret_cast<LPARAM>(this));
  if (SendToFrame(START_ALERTS, reinterpret_cast<LPARAM>(&watch->list)) != 1) {
    SetStatus(TEXT_ALARM_NOT_STARTED);
    return FALSE;
  }
  // The worker started, so no earlier one reads the watches it was given any more.
  RetiredWatches().clear();
  m_watch = std::move(watch);
  // Until this is set, OnAlarmRecord answers 0 to any record.
  m_bWatching = TRUE;
  m_nHits = 0;
  m_hits.DeleteAllItems();
  // Changes to the interval and the two check boxes are not stored when they are made, so they are
  // written here with the conditions.
  Save();
  ShowWatchState();
  return TRUE;
}

// Tells the frame to stop and ends the watch on this side at once, without waiting for the worker.
// Records that still arrive are ignored, because m_bWatching is already false.
void CAlarmMonitorWnd::Stop() {
  if (!m_bWatching) return;
  SendToFrame(STOP_ALERTS, 0);
  m_bWatching = FALSE;
  // Ownership moves to the retired list instead of the watch being deleted, since the worker may
  // be in the middle of a round. The captureless lambda restores the type, which the list itself
  // does not know.
  RetiredWatches().emplace_back(m_watch.release(), [](void* p) { delete static_cast<Watch*>(p); });
  ShowWatchState();
}

// Adds a row the first time a stock meets a condition in this watch and raises that row's count on
// later hits. The result is a set of reply flags; 0 rejects a record that arrives outside a watch
// or names an unknown group.
LRESULT CAlarmMonitorWnd::OnAlarmRecord(const AlertHit* pHit) {
  if (!pHit || !m_bWatching || !m_watch || pHit->group < 0 || pHit->group >= int(m_watch->groups.size())) return 0;
  const size_t nGroup = size_t(pHit->group);
  std::vector<StockKey>& announced = m_watch->announced[nGroup];
  char code[7] = {};
  pHit->stock.GetCodeText(code);
  const auto it = std::find(announced.begin(), announced.end(), pHit->stock);
  if (it != announced.end()) {
    // Seen before in this watch: its row counts the rounds it held.
    const int nRow = int(it - announced.begin());
    for (int i = 0; i < m_hits.GetItemCount(); ++i) {
      // A row is identified by its item data and not by its position, because new rows go in at
      // the top and push the others down. Group 2 with the stock at place 15 of its announced list
      // gives 200015. The keys stay distinct as long as a group announces fewer than 100000
      // stocks.
      if (int(m_hits.GetItemData(i)) != int(nGroup) * 100000 + nRow) continue;
      CString text;
      // The cell itself is the counter: "3" is read back and replaced by "4".
      text.Format("%d", std::atoi(m_hits.GetItemText(i, 5)) + 1);
      m_hits.SetItemText(i, 5, text);
    }
    // Without the sound and text flags, so a stock is announced once per condition and watch,
    // however long the condition holds.
    return REPLY_KEEP;
  }
  announced.push_back(pHit->stock);
  // A local copy, because the message carries a non-const pointer while the hit is const.
  StockKey key = pHit->stock;
  const auto* pStock = reinterpret_cast<const StockRecord*>(SendToFrame(FIND_STOCK, reinterpret_cast<LPARAM>(&key)));
  const int nRow = m_hits.InsertItem(0, StampText(pHit->stamp));
  m_hits.SetItemData(nRow, DWORD_PTR(int(nGroup) * 100000 + int(announced.size() - 1)));
  m_hits.SetItemText(nRow, 1, code);
  // The name is left blank when no record was found or the record belongs to another stock.
  m_hits.SetItemText(nRow, 2, pStock && pStock->m_Key == pHit->stock ? pStock->GetName() : CString());
  m_hits.SetItemText(nRow, 3, m_watch->names[nGroup]);
  m_hits.SetItemText(nRow, 4, pHit->text);
  m_hits.SetItemText(nRow, 5, "1");
  // Counts rows, not repeats: the same stock under two conditions counts twice, while its later
  // rounds add nothing.
  ++m_nHits;
  ShowWatchState();
  LRESULT nFlags = REPLY_KEEP;
  if (m_sound.GetCheck() == BST_CHECKED) nFlags |= REPLY_SOUND;
  if (m_popup.GetCheck() == BST_CHECKED) nFlags |= REPLY_TEXT;
  return nFlags;
}

// Appends to m_conditions without clearing it, so it is meant for a newly built window. Missing
// keys fall back to the defaults: 30 for the interval, both boxes checked, no conditions.
void CAlarmMonitorWnd::Load() {
  const CString strFile = GetFilePath();
  m_interval.SetWindowText([&] {
    CString text;
    text.Format("%d", std::clamp(int(::GetPrivateProfileInt(TEXT_ALARM_OPTIONS, "Interval", kDefaultInterval, strFile)), 0,
                                 kMaxInterval));
    return text;
  }());
  m_sound.SetCheck(::GetPrivateProfileInt(TEXT_ALARM_OPTIONS, "Sound", 1, strFile) ? BST_CHECKED : BST_UNCHECKED);
  m_popup.SetCheck(::GetPrivateProfileInt(TEXT_ALARM_OPTIONS, "Popup", 1, strFile) ? BST_CHECKED : BST_UNCHECKED);
  const int nCount = int(::GetPrivateProfileInt(TEXT_ALARM_OPTIONS, "Count", 0, strFile));
  // The limit keeps a damaged count in the file from causing an endless run of reads.
  for (int i = 0; i < nCount && i < 1000; ++i) {
    CString section;
    section.Format(TEXT_ALARM_CONDITION "%d", i + 1);
    // Bounds each value, the range line included, to 2047 characters plus the terminator.
    char text[2048] = {};
    Condition c;
    ::GetPrivateProfileString(section, "Formula", "", text, sizeof text, strFile);
    c.name = text;
    c.type = int(::GetPrivateProfileInt(section, "Type", 0, strFile));
    ::GetPrivateProfileString(section, "Line", "", text, sizeof text, strFile);
    c.line = text;
    ::GetPrivateProfileString(section, "Range", "", text, sizeof text, strFile);
    c.range.Set(DecodeEntries(text));
    // A missing section fails here too, since its name is empty and its type 0. Entries left out
    // also disappear from the file at the next Save, which writes only m_conditions and numbers
    // them anew.
    if (c.name.IsEmpty() || c.line.IsEmpty() || c.range.Entries().empty() || (c.type != kSelectionKind && c.type != kSystemKind)) {
      WriteQuelboError("AlarmMonitorWnd", __LINE__, strFile + ": condition " + section + " is incomplete and left out");
      continue;
    }
    m_conditions.push_back(c);
  }
}

void CAlarmMonitorWnd::Save() const {
  const CString strFile = GetFilePath();
  CString text;
  m_interval.GetWindowText(text);
  ::WritePrivateProfileString(TEXT_ALARM_OPTIONS, "Interval", text, strFile);
  ::WritePrivateProfileString(TEXT_ALARM_OPTIONS, "Sound", m_sound.GetCheck() == BST_CHECKED ? "1" : "0", strFile);
  ::WritePrivateProfileString(TEXT_ALARM_OPTIONS, "Popup", m_popup.GetCheck() == BST_CHECKED ? "1" : "0", strFile);
  // Has to be read before the new count replaces it, as it tells how many old sections exist. With
  // five stored and three left, the loop writes sections 1 to 3 and deletes 4 and 5; the null key
  // is what removes a whole section.
  const int nOld = int(::GetPrivateProfileInt(TEXT_ALARM_OPTIONS, "Count", 0, strFile));
  text.Format("%d", int(m_conditions.size()));
  ::WritePrivateProfileString(TEXT_ALARM_OPTIONS, "Count", text, strFile);
  for (int i = 0; i < std::max(nOld, int(m_conditions.size())); ++i) {
    CString section;
    section.Format(TEXT_ALARM_CONDITION "%d", i + 1);
    if (i >= int(m_conditions.size())) {
      ::WritePrivateProfileString(section, nullptr, nullptr, strFile);
      continue;
    }
    const Condition& c = m_conditions[size_t(i)];
    ::WritePrivateProfileString(section, "Formula", c.name, strFile);
    text.Format("%d", c.type);
    ::WritePrivateProfileString(section, "Type", text, strFile);
    ::WritePrivateProfileString(section, "Line", c.line, strFile);
    ::WritePrivateProfileString(section, "Range", EncodeEntries(c.range.Entries()), strFile);
  }
}

// The result of the call is not used; a new range reaches m_range through SET_RANGE in WindowProc.
void CAlarmMonitorWnd::OnPickRange() {
  if (!m_bWatching) SendToFrame(PICK_RANGE, reinterpret_cast<LPARAM>(this));
}

// The message number is obtained by a call at run time, so it is compared here and not listed in
// the message map. Other messages go on to CWnd. The lParam values are plain pointers, so the
// sender must be in this process.
LRESULT CAlarmMonitorWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != KestromCompileDataMessage()) return CWnd::WindowProc(message, wParam, lParam);
  switch (wParam) {
    case ALARM_RECORD: return OnAlarmRecord(reinterpret_cast<const AlertHit*>(lParam));
    case SHOW:
      ShowWindow(SW_SHOW);
      SetForegroundWindow();
      return 0;
    case GET_RANGE: return reinterpret_cast<LRESULT>(m_range.View());
    case SET_RANGE:
      // A null pointer leaves the range as it is and only refreshes its text.
      if (lParam) m_range.Set(*reinterpret_cast<const CPtrArray*>(lParam));
      ShowRange();
      return 0;
    default: return 0;
  }
}

void CAlarmMonitorWnd::OnTreeSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_note.SetWindowText(FormulaNoteText(m_tree.GetSelectedFormula()));
}

// Escape only hides the window. A running watch goes on, hits are still recorded, and Open or a
// SHOW message brings the window back.
BOOL CAlarmMonitorWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    ShowWindow(SW_HIDE);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

HBRUSH CAlarmMonitorWnd::OnCtlColor(CDC* pDC, CWnd*, UINT) { return CKestromComponent::Get().PaintControl(pDC); }

// The window is gone by now and the object frees itself, so no caller may use it after
// DestroyWindow. The comparison keeps a window that never became the open one from clearing the
// pointer to another.
void CAlarmMonitorWnd::PostNcDestroy() {
  if (s_pAlarmMonitor == this) s_pAlarmMonitor = nullptr;
  delete this;
}
