/*
 * Lets the user pick one indicator formula from a list that narrows with each change of the filter
 * text. The constructor gathers and sorts the candidates once in m_all; Fill then rebuilds the
 * list box and m_shown from them, and OnOK turns the selected row into a formula through m_shown.
 * RunIndicatorPick wraps this in a modal run and writes the answer into the request. The dialog
 * only borrows the formula pointers and deletes none.
 */
#include "tools/common/DlgIndicatorPick.h"

#include <algorithm>

#include "chartlib/display/PublicData.h"
#include "core/base/ComponentRecords.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "tools/common/res/CommonIds.h"

namespace {
constexpr BYTE kIndicatorType = 1;

// Name "ABC" with full name "Test" gives "ABC - Test"; without a full name it is just "ABC".
CString PickText(CExpression* pFormula) {
  const CString full = pFormula->GetFullName();
  return full.IsEmpty() ? pFormula->GetName() : pFormula->GetName() + " - " + full;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgIndicatorPick, CQevBaseDialog)
  ON_EN_CHANGE(IDC_PICK_FILTER, OnFilterChanged)
  ON_LBN_DBLCLK(IDC_PICK_LIST, OnListDblClk)
END_MESSAGE_MAP()

CDlgIndicatorPick::CDlgIndicatorPick(CWnd* pParent, const CString& strCaption)
    : CQevBaseDialog(IDD_INDICATOR_PICK, pParent), m_strCaption(strCaption) {
  CPublicData* pData = GetPublicData();
  CExpressionMap* pMap = pData ? pData->GetFormulaMap() : nullptr;
  // Without a formula map the list stays empty and OK has nothing to accept.
  if (!pMap) return;
  pMap->ForEach([this](CExpValue* pValue) {
    CExpression* pFormula = pValue ? pValue->GetExpression() : nullptr;
    if (pFormula && pFormula->type == kIndicatorType) m_all.push_back(pFormula);
  });
  std::sort(m_all.begin(), m_all.end(), [](CExpression* a, CExpression* b) { return a->GetName() < b->GetName(); });
}

BOOL CDlgIndicatorPick::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  Fill();
  if (CWnd* pFilter = GetDlgItem(IDC_PICK_FILTER)) pFilter->SetFocus();
  // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the first
  // tab stop.
  return FALSE;
}

void CDlgIndicatorPick::Fill() {
  CString filter;
  GetDlgItemText(IDC_PICK_FILTER, filter);
  filter.MakeUpper();
  const HWND hList = ::GetDlgItem(m_hWnd, IDC_PICK_LIST);
  if (!hList) return;
  ::SendMessage(hList, LB_RESETCONTENT, 0, 0);
  m_shown.clear();
  for (CExpression* pFormula : m_all) {
    CString name = pFormula->GetName(), full = pFormula->GetFullName();
    name.MakeUpper();
    if (!filter.IsEmpty() && name.Find(filter) < 0 && full.Find(filter) < 0) continue;
    // Row n of the list box has to be m_shown[n]. This holds while the list box lacks LBS_SORT,
    // since LB_ADDSTRING would otherwise place rows by their text.
    m_shown.push_back(pFormula);
    const CString text = PickText(pFormula);
    ::SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(text)));
  }
  // The first hit is preselected, so Enter accepts it without a click.
  if (!m_shown.empty()) ::SendMessage(hList, LB_SETCURSEL, 0, 0);
}

void CDlgIndicatorPick::OnFilterChanged() { Fill(); }

void CDlgIndicatorPick::OnListDblClk() { OnOK(); }

void CDlgIndicatorPick::OnOK() {
  const HWND hList = ::GetDlgItem(m_hWnd, IDC_PICK_LIST);
  // LB_GETCURSEL gives LB_ERR, which is -1, when no row is selected; a missing list box is treated
  // alike.
  const int nSel = hList ? int(::SendMessage(hList, LB_GETCURSEL, 0, 0)) : -1;
  if (nSel < 0 || nSel >= int(m_shown.size())) return;  // nothing to choose yet
  m_pChosen = m_shown[size_t(nSel)];
  CQevBaseDialog::OnOK();
}

CExpression* RunIndicatorPick(KestromOpenInfo* pRequest, CWnd* pParent) {
  if (!pRequest) return nullptr;
  // Cleared first, so that Cancel yields null and not the answer of an earlier run.
  pRequest->window = nullptr;
  CDlgIndicatorPick dialog(pParent, pRequest->text ? *pRequest->text : CString());
  if (dialog.DoModal() == IDOK) pRequest->window = dialog.m_pChosen;
  return static_cast<CExpression*>(pRequest->window);
}
