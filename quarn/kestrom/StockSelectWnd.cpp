/*
 * Runs stock selections from a single popup and reports how many securities matched. Open builds
 * the controls and posts a message to itself, upon which the frame is asked to put its result grid
 * into the window. Run turns the tree's formula, or the list of combined ones, into a job record
 * and passes it first to the grid, then to the frame. Progress and the end of the job come back
 * through WindowProc, which keeps the counters and forwards the messages to the grid. The range is
 * held by the grid, so code that needs it calls ResultGrid first.
 */
#include "quarn/kestrom/StockSelectWnd.h"

#include <algorithm>
#include <memory>

#include "formula/batch/CalcJobs.h"
#include "core/base/ComponentRecords.h"
#include "formula/evaluation/Expression.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/FormulaTree.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/KestromPopup.h"

namespace {

// Set once the popup exists and cleared in PostNcDestroy, so a non-null value means a live window.
CStockSelectWnd* s_pWindow = nullptr;

#define TEXT_SELECT_TITLE "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9"                               // 条件选股
#define TEXT_PICK_RANGE "\xD1\xA1\xB9\xC9\xB7\xB6\xCE\xA7..."                              // 选股范围...
#define TEXT_RUN "\xD6\xB4\xD0\xD0\xD1\xA1\xB9\xC9"                                        // 执行选股
#define TEXT_SAVE "\xB4\xE6\xCE\xAA\xB0\xE5\xBF\xE9..."                                    // 存为板块...
// The letter A is written as \x41 because a plain A after \xD0 would be read as one more hex digit
// of that escape.
#define TEXT_ALL_A "\xCB\xF9\xD3\xD0\x41\xB9\xC9"                                          // 所有A股
#define TEXT_RANGE_PREFIX "\xB7\xB6\xCE\xA7\xA3\xBA"                                       // 范围：
#define TEXT_CHOOSE_FORMULA "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1\xD2\xBB\xB8\xF6\xD1\xA1\xB9\xC9\xB9\xAB\xCA\xBD"  // 请先选择一个选股公式
#define TEXT_NO_GRID "\xBD\xE1\xB9\xFB\xB1\xED\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8"            // 结果表无法创建
#define TEXT_NOT_STARTED "\xD1\xA1\xB9\xC9\xCE\xB4\xC4\xDC\xBF\xAA\xCA\xBC"                // 选股未能开始
#define TEXT_NO_OUTPUT "\xB8\xC3\xB9\xAB\xCA\xBD\xC3\xBB\xD3\xD0\xCA\xE4\xB3\xF6\xCF\xDF"  // 该公式没有输出线
// 尚无条件选股公式：可在“公式管理”中新建。
#define TEXT_NO_FORMULAS \
  "\xC9\xD0\xCE\xDE\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9\xB9\xAB\xCA\xBD\xA3\xBA\xBF\xC9\xD4\xDA\xA1\xB0\xB9\xAB\xCA\xBD\xB9\xDC\xC0\xED\xA1\xB1\xD6\xD0\xD0\xC2\xBD\xA8\xA1\xA3"
#define TEXT_CONDITIONS "\xD7\xE9\xBA\xCF\xCC\xF5\xBC\xFE\xA3\xBA"                    // 组合条件：
#define TEXT_ADD_CONDITION "\xBC\xD3\xC8\xEB\xCC\xF5\xBC\xFE"                     // 加入条件
#define TEXT_REMOVE_CONDITION "\xC9\xBE\xB3\xFD\xCC\xF5\xBC\xFE"                  // 删除条件
#define TEXT_ALL_HOLD "\xCD\xAC\xCA\xB1\xB3\xC9\xC1\xA2(\xD3\xEB)"                // 同时成立(与)
#define TEXT_ANY_HOLDS "\xD6\xAE\xD2\xBB\xB3\xC9\xC1\xA2(\xBB\xF2)"               // 之一成立(或)
#define TEXT_ALREADY_COMBINED "\xB8\xC3\xCC\xF5\xBC\xFE\xD2\xD1\xD4\xDA\xD7\xE9\xBA\xCF\xD6\xD0"  // 该条件已在组合中
#define TEXT_RUNNING "\xD5\xFD\xD4\xDA\xD1\xA1\xB9\xC9: %i / %i"                           // 正在选股: %i / %i
// 条件选股,共选中 %i 个，选中率 %i%%。
#define TEXT_RESULT \
  "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9,\xB9\xB2\xD1\xA1\xD6\xD0 %i \xB8\xF6\xA3\xAC\xD1\xA1\xD6\xD0\xC2\xCA %i%%\xA1\xA3"

// The kind of formulas a selection runs on.
constexpr int kSelectionKind = 2;
// The condition: the formula's first output line holds at the last bar of the day K-lines.
constexpr BYTE kLineHolds = 8;
constexpr WORD kDayPeriod = 6;
// The range a new window offers: every A share.
constexpr int kAllAShares = 0x1141;

// kTop divides the window: the choices end 8 pixels above it and the grid starts at it. Moving
// controls below 264 means raising kTop too.
constexpr int kWidth = 720, kHeight = 576, kTop = 272;

// The number is registered by name at run time and is the same for every window that registers
// this text. It is therefore no compile-time constant and is compared in WindowProc.
UINT CompileDataMessage() {
  static const UINT s_nMessage = ::RegisterWindowMessage("Compile Data");
  return s_nMessage;
}

}  // namespace

// "Compile Data" has no entry here, since WindowProc takes it before the map is consulted.
BEGIN_MESSAGE_MAP(CStockSelectWnd, CWnd)
  ON_BN_CLICKED(IDC_RUN, OnRun)
  ON_BN_CLICKED(IDC_PICK_RANGE, OnPickRange)
  ON_BN_CLICKED(IDC_SAVE, OnSave)
  ON_BN_CLICKED(IDC_ADD_CONDITION, OnAddCondition)
  ON_BN_CLICKED(IDC_REMOVE_CONDITION, OnRemoveCondition)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnTreeSelChanged)
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CStockSelectWnd* CStockSelectWnd::GetOpen() { return s_pWindow; }

// DestroyWindow ends in PostNcDestroy, which deletes the object and clears s_pWindow, so the
// pointer must not be used after this call.
void CStockSelectWnd::CloseOpen() {
  if (s_pWindow) s_pWindow->DestroyWindow();
}

// Answers the open window, a new one, or null when the popup cannot be created. When a window is
// already open, the title and frame of the new request are not taken over.
CStockSelectWnd* CStockSelectWnd::Open(const KestromOpenInfo& info) {
  // A second request shows the open window again.
  if (s_pWindow) {
    s_pWindow->ShowWindow(SW_SHOW);
    s_pWindow->SetActiveWindow();
    return s_pWindow;
  }
  // Loaded before the tree is filled, and before Run looks up combined formulas by name in the
  // store.
  CFormulaStore::Get().Load();
  auto* pTarget = static_cast<CWnd*>(info.window);
  // A request without a live window leaves the frame null, and Frame then falls back to the main
  // window.
  const HWND hFrame = pTarget && ::IsWindow(pTarget->GetSafeHwnd()) ? pTarget->GetSafeHwnd() : nullptr;
  const HWND hMain = CKestromComponent::Get().GetMainWindow();
  const CString strTitle = info.text && !info.text->IsEmpty() ? *info.text : CString(TEXT_SELECT_TITLE);
  auto* pWnd = new CStockSelectWnd;
  CWnd* pParent = hMain && ::IsWindow(hMain) ? CWnd::FromHandle(hMain) : nullptr;
  if (!CreateKestromPopup(pWnd, strTitle, CentredPopupRect(hMain, kWidth, kHeight), pParent, pWnd->m_font))
    return nullptr;
  // Set only after the popup was created: a failed attempt leaves the pointer null, and the next
  // request tries again.
  s_pWindow = pWnd;
  pWnd->m_hFrame = hFrame;
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  pWnd->m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                          TVS_SHOWSELALWAYS,
                      CRect(8, 8, 300, kTop - 8), pWnd, IDC_TREE);
  pWnd->m_note.Create("", WS_CHILD | WS_VISIBLE, CRect(312, 8, kWidth - 16, 64), pWnd, IDC_NOTE);
  // The combined conditions: the formulas put in the list, and whether all or one must hold.
  pWnd->m_conditionsLabel.Create(TEXT_CONDITIONS, WS_CHILD | WS_VISIBLE, CRect(312, 70, 412, 86), pWnd,
                                 IDC_CONDITIONS_LABEL);
  // The list has no LBS_SORT style, so strings stay in the order they were added. RemoveCondition
  // depends on this, as it uses one index for both the list and m_combined.
  pWnd->m_conditionList.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY,
                               CRect(312, 88, 600, 156), pWnd, IDC_CONDITIONS);
  pWnd->m_add.Create(TEXT_ADD_CONDITION, button, CRect(608, 88, kWidth - 16, 112), pWnd, IDC_ADD_CONDITION);
  pWnd->m_remove.Create(TEXT_REMOVE_CONDITION, button, CRect(608, 120, kWidth - 16, 144), pWnd, IDC_REMOVE_CONDITION);
  const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
  // WS_GROUP starts the radio group here and the second button goes without it, so clicking one of
  // the two clears the other.
  pWnd->m_allHold.Create(TEXT_ALL_HOLD, radio | WS_GROUP | WS_TABSTOP, CRect(312, 162, 452, 182), pWnd, IDC_ALL_HOLD);
  pWnd->m_anyHolds.Create(TEXT_ANY_HOLDS, radio, CRect(460, 162, 600, 182), pWnd, IDC_ANY_HOLDS);
  pWnd->m_allHold.SetCheck(BST_CHECKED);
  pWnd->m_range.Create("", WS_CHILD | WS_VISIBLE, CRect(312, 188, kWidth - 16, 206), pWnd, IDC_RANGE);
  pWnd->m_pickRange.Create(TEXT_PICK_RANGE, button, CRect(312, 210, 412, 234), pWnd, IDC_PICK_RANGE);
  pWnd->m_run.Create(TEXT_RUN, button | BS_DEFPUSHBUTTON, CRect(420, 210, 520, 234), pWnd, IDC_RUN);
  pWnd->m_save.Create(TEXT_SAVE, button, CRect(528, 210, 628, 234), pWnd, IDC_SAVE);
  pWnd->m_status.Create("", WS_CHILD | WS_VISIBLE, CRect(312, 240, kWidth - 16, kTop - 8), pWnd, IDC_STATUS);
  CWnd* controls[] = {&pWnd->m_tree,   &pWnd->m_note,     &pWnd->m_conditionsLabel, &pWnd->m_conditionList,
                      &pWnd->m_add,    &pWnd->m_remove,   &pWnd->m_allHold,         &pWnd->m_anyHolds,
                      &pWnd->m_range,  &pWnd->m_pickRange, &pWnd->m_run,            &pWnd->m_save,
                      &pWnd->m_status};
  // The controls share the window's m_font, which lives as long as the window object. A new
  // control has to be added to the array to get the same font.
  for (CWnd* pControl : controls) pControl->SetFont(&pWnd->m_font, FALSE);
  pWnd->m_tree.Fill(kSelectionKind);
  if (pWnd->m_tree.GetNames(kSelectionKind).empty()) pWnd->m_note.SetWindowText(TEXT_NO_FORMULAS);
  pWnd->m_tree.SetFocus();
  // The grid comes from the frame once the frame knows this window (after this call).
  pWnd->PostMessage(CompileDataMessage(), CREATE_GRID, 0);
  return pWnd;
}

// The stored handle is tested on every call, because the page can be closed while this window
// stays open. Null means that neither the page nor the main window exists.
HWND CStockSelectWnd::Frame() const {
  if (m_hFrame && ::IsWindow(m_hFrame)) return m_hFrame;
  const HWND hMain = CKestromComponent::Get().GetMainWindow();
  return hMain && ::IsWindow(hMain) ? hMain : nullptr;
}

// Sends synchronously, so records on the caller's stack stay valid until the frame has answered.
// Without a frame the answer is 0, which Run treats as a job that did not start.
LRESULT CStockSelectWnd::SendToFrame(WPARAM wCode, LPARAM lParam) const {
  const HWND hFrame = Frame();
  return hFrame ? ::SendMessage(hFrame, CompileDataMessage(), wCode, lParam) : 0;
}

// Answers the grid, creating it on the first call; null when the frame made none. The child is
// looked up by its id each time and no pointer is kept, so placing it and setting the first range
// happen just once for a grid.
CWnd* CStockSelectWnd::ResultGrid() {
  CWnd* pGrid = GetDlgItem(IDC_RESULT_GRID);
  if (!pGrid) {
    // The frame is expected to create the child during this send, hence the second lookup right
    // after it.
    SendToFrame(CREATE_GRID, reinterpret_cast<LPARAM>(this));
    pGrid = GetDlgItem(IDC_RESULT_GRID);
    if (!pGrid) return nullptr;
    CRect rc;
    GetClientRect(&rc);
    // Takes the client area from kTop down, with a margin of 8 pixels left, right and below.
    rc.top = kTop;
    rc.DeflateRect(8, 0, 8, 8);
    pGrid->MoveWindow(rc);
    // A new window offers every A share until the user picks a range.
    const auto* pRange = reinterpret_cast<const CPtrArray*>(pGrid->SendMessage(CompileDataMessage(), GET_RANGE, 0));
    // A range the grid already has is kept; the default is set only when there is none or it is
    // empty.
    if (!pRange || pRange->GetSize() == 0) {
      StringIntPair entry;
      entry.text = TEXT_ALL_A;
      entry.value = kAllAShares;
      CPtrArray range;
      range.Add(&entry);
      // The entry and the array are locals, so the pointer passed is good only for the length of
      // this send.
      pGrid->SendMessage(CompileDataMessage(), SET_RANGE, reinterpret_cast<LPARAM>(&range));
    }
    ShowRange();
  }
  return pGrid;
}

// Rebuilds the line from the grid's current range, with a comma before each entry but the first.
// Without a grid just the prefix is shown.
void CStockSelectWnd::ShowRange() {
  CWnd* pGrid = GetDlgItem(IDC_RESULT_GRID);
  const auto* pRange =
      pGrid ? reinterpret_cast<const CPtrArray*>(pGrid->SendMessage(CompileDataMessage(), GET_RANGE, 0)) : nullptr;
  CString text = TEXT_RANGE_PREFIX;
  for (INT_PTR i = 0; pRange && i < pRange->GetSize(); ++i)
    if (const auto* p = static_cast<const StringIntPair*>(pRange->GetAt(i))) text += (i ? "," : "") + p->text;
  m_range.SetWindowText(text);
}

void CStockSelectWnd::SetStatus(LPCSTR pszText) { m_status.SetWindowText(pszText ? pszText : ""); }

CString CStockSelectWnd::GetStatusText() const {
  CString text;
  m_status.GetWindowText(text);
  return text;
}

BOOL CStockSelectWnd::Select(const CString& strName, int nType) { return m_tree.Select(strName, nType); }

// Fills the condition only on success; on failure the caller's record keeps its old content. The
// formula may be null, in which case the message goes without a name.
BOOL CStockSelectWnd::MakeCondition(const CExpression* pFormula, SelectParamItem& condition) {
  const CString strLine = FormulaFirstOutputLine(pFormula);
  if (strLine.IsEmpty()) {
    SetStatus(CString(TEXT_NO_OUTPUT) + (pFormula ? ": " + pFormula->name : CString()));
    return FALSE;
  }
  // Reset first, so that nothing of an earlier run stays in m_condition, which is used again for
  // each single selection.
  condition = SelectParamItem();
  condition.name = pFormula->name;
  condition.formulaType = pFormula->type;
  condition.period = kDayPeriod;
  condition.text = strLine;
  condition.op = kLineHolds;
  return TRUE;
}

BOOL CStockSelectWnd::AddCondition() {
  const CExpression* pFormula = m_tree.GetSelectedFormula();
  if (!pFormula) {
    SetStatus(TEXT_CHOOSE_FORMULA);
    return FALSE;
  }
  // A formula counts as the same when its type matches and its name matches without regard to
  // case.
  for (const Combined& c : m_combined)
    if (c.type == pFormula->type && c.name.CompareNoCase(pFormula->name) == 0) {
      SetStatus(TEXT_ALREADY_COMBINED);
      return FALSE;
    }
  // Name and type are stored instead of the pointer, and Run finds the formula in the store again.
  // The list string has to be added along with this entry to keep both in step.
  m_combined.push_back(Combined{pFormula->name, pFormula->type});
  CString strText = pFormula->name;
  if (!pFormula->description.IsEmpty()) strText += " - " + pFormula->description;
  m_conditionList.SetCurSel(m_conditionList.AddString(strText));
  SetStatus("");
  return TRUE;
}

BOOL CStockSelectWnd::RemoveCondition() {
  const int nIndex = m_conditionList.GetCurSel();
  // With nothing selected GetCurSel answers LB_ERR, which is -1 and fails the first test.
  if (nIndex < 0 || nIndex >= int(m_combined.size())) return FALSE;
  m_combined.erase(m_combined.begin() + nIndex);
  m_conditionList.DeleteString(UINT(nIndex));
  // Selects the condition that moved up, or the new last one. Removing index 2 of three leaves two
  // entries, and min(2, 1) selects index 1.
  if (!m_combined.empty()) m_conditionList.SetCurSel(std::min(nIndex, int(m_combined.size()) - 1));
  return TRUE;
}

// Both buttons are set by hand, since SetCheck, unlike a click, does not clear the other button of
// the group.
void CStockSelectWnd::SetAllMustHold(BOOL bAll) {
  m_allHold.SetCheck(bAll ? BST_CHECKED : BST_UNCHECKED);
  m_anyHolds.SetCheck(bAll ? BST_UNCHECKED : BST_CHECKED);
}

BOOL CStockSelectWnd::GetAllMustHold() const { return m_anyHolds.GetCheck() != BST_CHECKED; }

// Combined conditions take precedence: as long as the list has entries, the formula chosen in the
// tree is not run. The conditions are built before the grid is asked for, so a formula that cannot
// be used stops the run early.
BOOL CStockSelectWnd::Run() {
  SelectJobRecord record;
  if (m_combined.empty()) {
    const CExpression* pFormula = m_tree.GetSelectedFormula();
    if (!pFormula) {
      SetStatus(TEXT_CHOOSE_FORMULA);
      return FALSE;
    }
    if (!MakeCondition(pFormula, m_condition)) return FALSE;
    record.flags = JobSingleCondition | JobRegisterStocks;
    record.condition = &m_condition;
  } else {
    // One group of every combined formula: the job evaluates them together for each security.
    auto group = std::make_unique<SelectCondGroup>();
    // The radio buttons are read once per run; changing them later affects the next selection
    // only.
    group->allMustHold = GetAllMustHold() ? 1 : 0;
    for (const Combined& c : m_combined) {
      auto item = std::make_unique<SelectParamItem>();
      // Returning here frees the half-built group through its unique_ptr and leaves the groups of
      // the previous run in m_result untouched.
      if (!MakeCondition(CFormulaStore::Get().Find(c.name, c.type), *item)) return FALSE;
      group->items.push_back(std::move(item));
    }
    m_result.ClearGroups();
    m_result.groups.push_back(std::move(group));
    record.flags = JobConditionGroups | JobRegisterStocks;
    // The record is a local, but the condition and the groups it points to are members and outlive
    // this call.
    record.mainList = &m_result;
  }
  CWnd* pGrid = ResultGrid();
  if (!pGrid) {
    SetStatus(TEXT_NO_GRID);
    return FALSE;
  }
  // The grid keeps the range and the condition and answers the job it will show.
  auto* pJob = reinterpret_cast<SelectJobRecord*>(
      pGrid->SendMessage(CompileDataMessage(), RUN_SELECTION, reinterpret_cast<LPARAM>(&record)));
  // Counters and flag are set before the frame is asked, so that reports arriving during the send
  // are counted and a JOB_END is recognised.
  m_nSelected = m_nTotal = 0;
  m_bRunning = TRUE;
  SetStatus("");
  if (!pJob || SendToFrame(RUN_SELECTION, reinterpret_cast<LPARAM>(pJob)) != 1) {
    m_bRunning = FALSE;
    SetStatus(TEXT_NOT_STARTED);
    return FALSE;
  }
  return TRUE;
}

// The grid must exist first, because it is what stores the range the dialog reads and sets.
void CStockSelectWnd::OnPickRange() {
  if (!ResultGrid()) {
    SetStatus(TEXT_NO_GRID);
    return;
  }
  // The frame's range dialog reads and sets the range through this window (to the grid).
  SendToFrame(PICK_RANGE, reinterpret_cast<LPARAM>(this));
  ShowRange();
}

void CStockSelectWnd::OnSave() {
  if (ResultGrid()) SendToFrame(SAVE_BLOCK, 0);
}

// Handles the "Compile Data" codes that concern the window itself and forwards the others to the
// grid, whose answer is returned. This is how the range codes sent to this window reach the grid.
LRESULT CStockSelectWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != CompileDataMessage()) return CWnd::WindowProc(message, wParam, lParam);
  // The window's own request, posted by Open, carries 0. The request to the frame carries this
  // window's pointer instead.
  if (wParam == CREATE_GRID && lParam == 0) {
    ResultGrid();
    return 0;
  }
  CWnd* pGrid = GetDlgItem(IDC_RESULT_GRID);
  if (wParam == JOB_PROGRESS_BATCH) {
    // Counted here a security at a time, then handed to the grid in one.
    const LRESULT lCounted = DeliverSelectionBatch(lParam, [this](LPARAM lItem) { CountProgress(lItem); });
    if (pGrid) pGrid->SendMessage(message, wParam, lParam);
    return lCounted;
  }
  // Counting comes before forwarding but does not replace it, as the grid receives every report
  // too.
  if (wParam == JOB_PROGRESS && lParam) CountProgress(lParam);
  const LRESULT lResult = pGrid ? pGrid->SendMessage(message, wParam, lParam) : 0;
  // The flag is cleared here, so a second JOB_END does not write the result line again.
  if (wParam == JOB_END && m_bRunning) {
    m_bRunning = FALSE;
    CString text;
    // The rate is a whole percentage, rounded down: 37 of 1500 gives 3700 / 1500 = 2. The product
    // is formed in 64 bits so that it cannot overflow, and a total of 0 shows 0 instead of
    // dividing by it.
    text.Format(TEXT_RESULT, m_nSelected, m_nTotal > 0 ? int(INT64(m_nSelected) * 100 / m_nTotal) : 0);
    SetStatus(text);
  }
  return lResult;
}

// Called once for each security, whether reported singly or in a batch. The total is taken from
// the report, so it stays 0 if none arrives.
void CStockSelectWnd::CountProgress(LPARAM lParam) {
  const auto* pProgress = reinterpret_cast<const SelectionProgress*>(lParam);
  m_nTotal = pProgress->count;
  if (pProgress->selectedCount) ++m_nSelected;
  // The line follows every hundredth security and the last.
  if (pProgress->index % 100 == 0 || pProgress->index + 1 == pProgress->count) {
    CString text;
    text.Format(TEXT_RUNNING, pProgress->index + 1, pProgress->count);
    SetStatus(text);
  }
}

void CStockSelectWnd::OnTreeSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_note.SetWindowText(FormulaNoteText(m_tree.GetSelectedFormula()));
}

// Escape closes the window through a posted WM_CLOSE, so the object is not deleted while this
// message is still being handled. Enter starts a run only when the tree has the focus; elsewhere
// it keeps its usual effect.
BOOL CStockSelectWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_tree.GetSafeHwnd()) {
    Run();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

HBRUSH CStockSelectWnd::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  return CKestromComponent::Get().PaintControl(pDC);
}

// Last call on the object, which therefore has to be created with new, as Open does. No member may
// be touched after the delete.
void CStockSelectWnd::PostNcDestroy() {
  if (s_pWindow == this) s_pWindow = nullptr;
  delete this;
}
