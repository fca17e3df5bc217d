/*
 * Collects dates, ranking kind and stock range for an interval ranking and sends them to the
 * active page frame. The range lives in one file-level array that all dialog objects share, not in
 * the dialog. OnInitDialog seeds that array when it is empty, and OnChooseRange asks the frame for
 * another range, which comes back through OnCompileData. OnOK sends the request synchronously and
 * only then empties the array, while Cancel and the destructor delete it.
 */
#include "tools/common/DlgDateRange.h"

#include "tools/common/FormulaDllLoader.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/ClassNames.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockRecord.h"
#include "formula/evaluation/Expression.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/DlgIndicatorPick.h"
#include "formula/batch/StockRangeCopy.h"
#include "tools/common/res/CommonIds.h"

namespace {
// Can be null, before the first use and again after ClearRangeState, so users test or allocate it
// first. The array owns its StringIntPair entries, which have to be freed before the array itself
// is deleted.
CPtrArray* s_pIntervalSortRange = nullptr;

// The radio buttons in the order of the ranking kinds.
constexpr int kKindIds[] = {IDC_SORT_CHANGE, IDC_SORT_SWING, IDC_SORT_TURNOVER,
                            IDC_SORT_VOLUME_RATIO, IDC_SORT_AMOUNT, IDC_SORT_USER};
// Index of IDC_SORT_USER in kKindIds; the two must change together, and with them the table in
// CommandOfKind.
constexpr int kUserKind = 5;

// Packs a date as YYYYMMDD: 5 March 2024 gives 20240000 + 300 + 5 = 20240305.
int DateOf(const CTime& time) { return time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay(); }
}  // namespace

CPtrArray*& IntervalSortRange() { return s_pIntervalSortRange; }

// ON_CONTROL_RANGE works on numeric ids from first to last, so renumbering the radio buttons can
// drop one from OnKindClicked.
BEGIN_MESSAGE_MAP(CDlgDateRange, CQevBaseDialog)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SORT_AMOUNT, IDC_SORT_CHANGE, OnKindClicked)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SORT_VOLUME_RATIO, IDC_SORT_VOLUME_RATIO, OnKindClicked)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SORT_SWING, IDC_SORT_TURNOVER, OnKindClicked)
  ON_BN_CLICKED(IDC_RANGE_CHOOSE, OnChooseRange)
  ON_REGISTERED_MESSAGE(g_nCommonCompileDataMsg, OnCompileData)
END_MESSAGE_MAP()

CDlgDateRange::CDlgDateRange(CWnd* pParent)
    : CQevBaseDialog(IDD_DATE_RANGE, pParent), m_tStart(CTime::GetCurrentTime()), m_tEnd(m_tStart) {
  m_request.Clear();
}

// OK only empties the array, so the array object itself is released here.
CDlgDateRange::~CDlgDateRange() { ClearRangeState(); }

void CDlgDateRange::ClearRangeState() {
  if (!s_pIntervalSortRange) return;
  FreeStockRange(*s_pIntervalSortRange);
  delete s_pIntervalSortRange;
  s_pIntervalSortRange = nullptr;
}

void CDlgDateRange::ClearRange() {
  if (s_pIntervalSortRange) FreeStockRange(*s_pIntervalSortRange);
}

void CDlgDateRange::SetRange(const CPtrArray& range) {
  if (!s_pIntervalSortRange) s_pIntervalSortRange = new CPtrArray;
  // The old entries go before the copy is made, so the argument must not be the shared array
  // itself.
  FreeStockRange(*s_pIntervalSortRange);
  CopyStockRange(range, *s_pIntervalSortRange, "DlgDateRange");
}

int CDlgDateRange::CommandOfKind(int nKind) {
  // "成交额" has no ranking of its own.
  static const int kCommands[] = {29913, 29916, 29914, 29915, 29913, 29917};
  // Kind 2 gives 29914; kind 4 and an index out of range, such as -1 or 6, give 29913.
  return nKind >= 0 && nKind < 6 ? kCommands[nKind] : 29913;
}

BOOL CDlgDateRange::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (!s_pIntervalSortRange) s_pIntervalSortRange = new CPtrArray;
  ApplyKind();
  // No ranking by amount exists: its button stays disabled.
  if (CWnd* pAmount = GetDlgItem(IDC_SORT_AMOUNT)) pAmount->EnableWindow(FALSE);
  for (int nId : {IDC_DATERANGE_START, IDC_DATERANGE_END}) {
    SetPickerRange(this, nId);
    // The format is passed as GBK bytes. The literal is split before "dd" because d is a hex digit
    // and would otherwise be read as part of the escape \xC2.
    if (CWnd* pPicker = GetDlgItem(nId)) pPicker->SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("yyyy\xC4\xEAMM\xD4\xC2" "dd\xC8\xD5"));  // yyyy年MM月dd日
  }
  SetPickerDate(this, IDC_DATERANGE_START, DateOf(m_tStart));
  SetPickerDate(this, IDC_DATERANGE_END, DateOf(m_tEnd));
  CDataProvider* pProvider = GetActiveFrameProvider();
  // Without a provider there is no current stock to start from, so the range is shown as it
  // stands.
  if (!pProvider) {
    ShowRange();
    return TRUE;
  }
  CViewObject* pView = pProvider->GetDefaultView();
  // Only an empty range is seeded, so one given through SetRange before the dialog runs is kept.
  // The seed is the current stock's market, or two fixed market types when there is no stock.
  if (s_pIntervalSortRange->IsEmpty() && pView) {
    auto add = [](int nMarketType) {
      auto* pEntry = new StringIntPair;
      pEntry->value = SHORT(nMarketType);
      s_pIntervalSortRange->Add(pEntry);
    };
    if (StockRecord* pStock = pView->GetCurrentStock()) {
      add(pStock->m_Key.m_wMarketType);
    } else {
      add(0x1101);
      add(0x1201);
    }
  }
  CheckDlgButton(IDC_DATERANGE_PRECISE, BST_CHECKED);
  for (INT_PTR i = 0; i < s_pIntervalSortRange->GetSize(); ++i) {
    auto* pEntry = static_cast<StringIntPair*>(s_pIntervalSortRange->GetAt(i));
    // Entries with the value -1 carry no market type and keep the text they came with.
    if (pEntry->value == -1) continue;
    // The low four bits are passed apart from the rest: 0x1201 is looked up as 0x1200 and 1.
    const WORD wType = WORD(pEntry->value);
    pEntry->text = GetMarketClassName(WORD(wType & 0xFFF0), wType & 0x0F);
  }
  ShowRange();
  return TRUE;
}

void CDlgDateRange::ShowRange() {
  const CString text = s_pIntervalSortRange ? JoinStockRange(*s_pIntervalSortRange) : CString();
  SetDlgItemText(IDC_RANGE_TEXT, text.IsEmpty() ? CString("\xC4\xBF\xC7\xB0\xBF\xD5\xA3\xAC\xC7\xEB\xD1\xA1\xD4\xF1") : text);  // 目前空，请选择
}

void CDlgDateRange::ApplyKind() {
  // Sets all six buttons, so that going back to an earlier kind also clears the button just
  // clicked.
  for (int i = 0; i < 6; ++i) CheckDlgButton(kKindIds[i], i == m_nKind ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* pNote = GetDlgItem(IDC_DATERANGE_NOTE)) pNote->EnableWindow(m_nKind == kUserKind);
}

void CDlgDateRange::OnKindClicked(UINT nId) {
  // Kept for a cancelled formula choice. A second click on the user kind stores 5 here, so
  // cancelling then leaves both that kind and the earlier formula in place.
  m_nPreviousKind = m_nKind;
  for (int i = 0; i < 6; ++i)
    if (UINT(kKindIds[i]) == nId) m_nKind = i;
  if (CWnd* pNote = GetDlgItem(IDC_DATERANGE_NOTE)) pNote->EnableWindow(m_nKind == kUserKind);
  if (m_nKind == kUserKind) {
    CString caption = "\xD3\xC3\xBB\xA7\xD7\xD4\xB6\xA8\xD2\xE5";  // 用户自定义
    m_request.Init(WORD(FORMULA_PICK_INDICATOR));
    m_request.text = &caption;
    GetFormulaDllLoader().OpenExpress(nullptr, &m_request);
    // The chooser leaves null in this field on Cancel, which brings back the previous kind.
    if (auto* pFormula = static_cast<CExpression*>(m_request.window)) {
      m_pFormula = pFormula;
      SetDlgItemText(IDC_DATERANGE_NOTE, pFormula->GetName() + "-" + pFormula->GetFullName());
    } else {
      m_nKind = m_nPreviousKind;
      ApplyKind();
    }
    // The request is a member and outlives the local caption, so its pointer to the caption must
    // not stay behind.
    m_request.text = nullptr;
  }
  SetFocus();
}

void CDlgDateRange::OnChooseRange() {
  if (CWnd* pFrame = GetActiveFrameWindow())
    pFrame->SendMessage(GetCompileDataMsg(), 2, reinterpret_cast<LPARAM>(this));
}

LRESULT CDlgDateRange::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // Value 3 asks for the present range and gets the shared array itself; value 1 delivers a new
  // range, which SetRange copies.
  if (wParam == 3) return reinterpret_cast<LRESULT>(s_pIntervalSortRange);
  if (wParam == 1 && lParam) {
    SetRange(*reinterpret_cast<const CPtrArray*>(lParam));
    ShowRange();
    return 1;
  }
  return 0;
}

void CDlgDateRange::OnOK() {
  CWnd* pFrame = GetActiveFrameWindow();
  if (!pFrame) return;
  const int nStart = GetPickerDate(this, IDC_DATERANGE_START);
  const int nEnd = GetPickerDate(this, IDC_DATERANGE_END);
  // Equal dates pass, which ranks a single day; on an error the dialog stays open with its range
  // untouched.
  if (nEnd < nStart) {
    CommonMessageBox(this, "\xC6\xF0\xCA\xBC\xCA\xB1\xBC\xE4\xC9\xE8\xD6\xC3\xB4\xED\xCE\xF3", "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 起始时间设置错误, 提示
    return;
  }
  // The static ClearRangeState may have deleted the array while the dialog was open; the request
  // needs one, even if empty.
  if (!s_pIntervalSortRange) s_pIntervalSortRange = new CPtrArray;
  IntervalSortRequest request{};
  request.nEndDate = nEnd;
  request.nStartDate = nStart;
  request.nCommand = CommandOfKind(m_nKind);
  request.nPrecise = IsDlgButtonChecked(IDC_DATERANGE_PRECISE) ? 1 : 0;
  request.pRange = s_pIntervalSortRange;
  // A formula picked earlier is not sent once another kind has been chosen.
  request.pFormula = m_nKind == kUserKind ? m_pFormula : nullptr;
  // SendMessage returns after the frame has handled the request, so a local request is enough.
  // ClearRange must stay behind it, because the request points to the shared array.
  pFrame->SendMessage(GetCompileDataMsg(), 70, reinterpret_cast<LPARAM>(&request));
  ClearRange();
  CQevBaseDialog::OnOK();
}

void CDlgDateRange::OnCancel() {
  ClearRangeState();
  CQevBaseDialog::OnCancel();
}
