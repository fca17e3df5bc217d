/*
 * Values a futures trade and edits the fee table behind it, in two dialogs that share one
 * FuturesFeeTable. The calculator owns the table and lends the settings dialog a pointer, through
 * which contracts are changed in place. In the calculator, input goes from the edits into members
 * by ReadFields, through Calculate into m_fResults, and back to the window by ShowFields. Both
 * dialogs use the combo index as the table index, so the list must keep the table's order.
 */
#include "tools/calculators/DlgFuturesCalc.h"

#include <cstdlib>

#include "tools/common/CommonDialogs.h"
#include "tools/res/CalcIds.h"

namespace {

void Tell(CWnd* pOwner, LPCSTR pszText) { CommonMessageBox(pOwner, pszText, "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONINFORMATION); }  // 提示

// The contract lists are driven by their messages: the dialogs keep no control objects.
int ComboSelection(CWnd* pDialog, int nId) { return int(pDialog->SendDlgItemMessage(nId, CB_GETCURSEL, 0, 0)); }
// An index of -1 clears the selection.
void SelectInCombo(CWnd* pDialog, int nId, int nIndex) {
  pDialog->SendDlgItemMessage(nId, CB_SETCURSEL, WPARAM(nIndex), 0);
}
// Returns the index of the new entry, or a negative value when the combo refuses it.
int AddToCombo(CWnd* pDialog, int nId, LPCSTR pszText) {
  return int(pDialog->SendDlgItemMessage(nId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszText)));
}

// Blanks trimmed; digits and points only (an empty text reads 0).
BOOL ReadDecimal(CWnd* pDialog, int nId, float& fValue) {
  CString s;
  pDialog->GetDlgItemText(nId, s);
  s.Trim();
  // Signs and exponents are refused, so "-5" and "1e3" both fail. On a refusal fValue is left as
  // it was.
  for (int i = 0; i < s.GetLength(); ++i)
    if (!(s[i] == '.' || (s[i] >= '0' && s[i] <= '9'))) return FALSE;
  fValue = float(std::atof(s));
  return TRUE;
}

// Empties the list first, so it can be called again after the table has changed. Entry i of the
// combo is contract i of the table, which holds only while the combo does not sort its entries.
void FillContracts(CWnd* pDialog, int nId, const FuturesFeeTable& table) {
  pDialog->SendDlgItemMessage(nId, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < table.GetCount(); ++i) AddToCombo(pDialog, nId, table.GetAt(i)->name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgFuturesSetting, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgFuturesSetting, CQevBaseDialog)
  ON_CBN_SELCHANGE(IDC_FEE_CONTRACT, OnSelectionChange)
  ON_BN_CLICKED(IDC_FEE_ADD, OnAdd)
  ON_BN_CLICKED(IDC_FEE_DELETE, OnDelete)
END_MESSAGE_MAP()

CDlgFuturesSetting::CDlgFuturesSetting(CWnd* pParent) : CQevBaseDialog(IDD_FUTURES_SETTING, pParent) {}

BOOL CDlgFuturesSetting::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  FillList();
  // -1 is also what a combo without a selection reports, so the dialog then opens on the first
  // contract.
  if (m_nSelected == -1) m_nSelected = 0;
  ShowContract();
  // The two percentages belong to the table and not to a contract, so they are shown once here and
  // not in ShowContract.
  if (m_pTable) {
    SetDlgItemText(IDC_FEE_MIN_PROFIT, TrimmedNumber("%.3f", m_pTable->m_fMinProfitPct));
    SetDlgItemText(IDC_FEE_LOSS, TrimmedNumber("%.3f", m_pTable->m_fLossPct));
  }
  return TRUE;
}

void CDlgFuturesSetting::FillList() {
  if (m_pTable) FillContracts(this, IDC_FEE_CONTRACT, *m_pTable);
}

void CDlgFuturesSetting::ShowContract() {
  const FuturesContract* c = m_pTable ? m_pTable->GetAt(m_nSelected) : nullptr;
  // Without a contract at the index, the fields keep their text.
  if (!c) return;
  SelectInCombo(this, IDC_FEE_CONTRACT, m_nSelected);
  SetDlgItemText(IDC_FEE_MARGIN, TrimmedNumber("%.3f", c->marginPct));
  SetDlgItemText(IDC_FEE_FEE, TrimmedNumber("%.3f", c->fee));
  SetDlgItemText(IDC_FEE_TONS, TrimmedNumber("%.2f", c->tonsPerLot));
  SetDlgItemText(IDC_FEE_T0_FEE, TrimmedNumber("%.3f", c->t0Fee));
  // A type of 1 means a fee per lot; any other value is shown as per mille. CheckRadioButton
  // clears the whole id range before it checks one button.
  CheckRadioButton(IDC_FEE_PER_MILLE, IDC_FEE_PER_LOT, c->feeType == 1 ? IDC_FEE_PER_LOT : IDC_FEE_PER_MILLE);
  CheckRadioButton(IDC_FEE_T0_PER_MILLE, IDC_FEE_T0_PER_LOT,
                   c->t0FeeType == 1 ? IDC_FEE_T0_PER_LOT : IDC_FEE_T0_PER_MILLE);
}

void CDlgFuturesSetting::OnSelectionChange() {
  // Only OnOK stores the fields, so switching replaces typed values with those of the newly chosen
  // contract.
  m_nSelected = ComboSelection(this, IDC_FEE_CONTRACT);
  ShowContract();
}

// Takes the name from the combo's own text and adds the contract to the table at once, not on OK.
// An empty name is ignored and one already in use is refused. ShowContract is not called, so the
// numbers on screen stay, and OnOK stores them in the new contract.
void CDlgFuturesSetting::OnAdd() {
  if (!m_pTable) return;
  CString strName;
  GetDlgItemText(IDC_FEE_CONTRACT, strName);
  strName.Trim();
  if (strName.IsEmpty()) return;
  if (m_pTable->FindByName(strName) >= 0) {
    Tell(this, "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xB4\xCB\xC3\xFB\xB3\xC6\xD2\xD1\xCA\xB9\xD3\xC3!");  // 对不起，此名称已使用!
    return;
  }
  m_nSelected = m_pTable->Add(strName);
  SelectInCombo(this, IDC_FEE_CONTRACT, AddToCombo(this, IDC_FEE_CONTRACT, strName));
}

void CDlgFuturesSetting::OnDelete() {
  if (!m_pTable || !m_pTable->RemoveAt(m_nSelected)) return;
  // The index stays unless it now lies past the end: after deleting number 4 of 0 to 4 the count
  // is 4 and the selection becomes 3. An emptied table gives -1.
  if (m_nSelected >= m_pTable->GetCount()) m_nSelected = m_pTable->GetCount() - 1;
  FillList();
  ShowContract();
}

void CDlgFuturesSetting::OnOK() {
  if (!m_pTable) return CQevBaseDialog::OnOK();
  // Every field is checked before anything is applied: a refused field keeps the dialog open.
  static const struct {
    // The order of these entries fixes the meaning of values[0] to values[5] below, so a new field
    // must be added in both places.
    int id;
    const char* message;
  } kFields[] = {
      {IDC_FEE_MARGIN, "\xB2\xBB\xBA\xCF\xB7\xA8\xB5\xC4\xB1\xA3\xD6\xA4\xBD\xF0\xB1\xC8\xC0\xFD!"}, {IDC_FEE_FEE, "\xB2\xBB\xBA\xCF\xB7\xA8\xB5\xC4\xBD\xBB\xD2\xD7\xCA\xD6\xD0\xF8\xB7\xD1!"},  // 不合法的保证金比例! 不合法的交易手续费!
      {IDC_FEE_TONS, "\xB2\xBB\xBA\xCF\xB7\xA8\xB5\xC4\xCA\xD6\xCA\xFD\xB5\xA5\xCE\xBB!"},     {IDC_FEE_T0_FEE, "\xB2\xBB\xBA\xCF\xB7\xA8\xB5\xC4T+0\xCA\xD6\xD0\xF8\xB7\xD1!"},  // 不合法的手数单位! 不合法的T+0手续费!
      {IDC_FEE_MIN_PROFIT, "\xB2\xBB\xBA\xCF\xB7\xA8\xB5\xC4\xD7\xEE\xD0\xA1\xD3\xAF\xC0\xFB!"}, {IDC_FEE_LOSS, "\xB2\xBB\xBA\xCF\xB7\xA8\xB5\xC4\xD7\xEE\xB4\xF3\xD6\xB9\xCB\xF0!"},  // 不合法的最小盈利! 不合法的最大止损!
  };
  float values[6] = {};
  for (int i = 0; i < 6; ++i)
    if (!ReadDecimal(this, kFields[i].id, values[i])) {
      Tell(this, kFields[i].message);
      // Puts the focus on the refused field and selects its whole text, so that typing replaces
      // it.
      if (CWnd* pEdit = GetDlgItem(kFields[i].id)) {
        pEdit->SetFocus();
        pEdit->SendMessage(EM_SETSEL, 0, -1);
      }
      return;
    }
  FuturesContract* c = m_pTable->GetAt(m_nSelected);
  // With no contract selected, the name in the combo decides: a known name is edited and a new one
  // is added. With an empty name c can stay null; the two percentages are stored all the same.
  if (!c) {
    CString strName;
    GetDlgItemText(IDC_FEE_CONTRACT, strName);
    strName.Trim();
    int n = m_pTable->FindByName(strName);
    if (n < 0 && !strName.IsEmpty()) n = m_pTable->Add(strName);
    c = m_pTable->GetAt(n);
  }
  if (c) {
    c->marginPct = values[0];
    c->fee = values[1];
    c->tonsPerLot = values[2];
    c->feeType = IsDlgButtonChecked(IDC_FEE_PER_LOT) == BST_CHECKED ? 1 : 0;
    c->t0Fee = values[3];
    c->t0FeeType = IsDlgButtonChecked(IDC_FEE_T0_PER_LOT) == BST_CHECKED ? 1 : 0;
  }
  m_pTable->m_fMinProfitPct = values[4];
  m_pTable->m_fLossPct = values[5];
  CQevBaseDialog::OnOK();
}

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgFuturesCalc, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgFuturesCalc, CQevBaseDialog)
  ON_BN_CLICKED(IDC_FUTURES_LONG, OnLong)
  ON_BN_CLICKED(IDC_FUTURES_SHORT, OnShort)
  ON_BN_CLICKED(IDC_FUTURES_CLEAR, OnClear)
  ON_BN_CLICKED(IDC_FUTURES_MODIFY, OnModify)
  ON_CBN_SELCHANGE(IDC_FUTURES_CONTRACT, OnSelectionChange)
END_MESSAGE_MAP()

CDlgFuturesCalc::CDlgFuturesCalc(CWnd* pParent) : CQevBaseDialog(IDD_FUTURES_CALC, pParent) {}

CDlgFuturesCalc::~CDlgFuturesCalc() { m_Table.Write(); }

BOOL CDlgFuturesCalc::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The direction is kept in the table, where 1 is short and anything else is shown as long.
  CheckRadioButton(IDC_FUTURES_LONG, IDC_FUTURES_SHORT,
                   m_Table.m_nDirection == 1 ? IDC_FUTURES_SHORT : IDC_FUTURES_LONG);
  FillList();
  ShowFields();
  return TRUE;
}

void CDlgFuturesCalc::FillList() {
  FillContracts(this, IDC_FUTURES_CONTRACT, m_Table);
  // Refilling empties the combo and loses its selection, so the table's m_nMarket supplies it
  // again.
  SelectInCombo(this, IDC_FUTURES_CONTRACT, m_Table.m_nMarket);
}

// Unlike ReadDecimal this refuses nothing: atof reads empty or unreadable text as 0.
void CDlgFuturesCalc::ReadFields() {
  CString s;
  GetDlgItemText(IDC_FUTURES_OPEN, s);
  m_fOpen = float(std::atof(s));
  GetDlgItemText(IDC_FUTURES_CLOSE, s);
  m_fClose = float(std::atof(s));
  GetDlgItemText(IDC_FUTURES_LOTS, s);
  m_fLots = float(std::atof(s));
}

void CDlgFuturesCalc::ShowFields() {
  CString s;
  // %g keeps six significant digits and drops trailing zeros, so 3500.50 is shown as 3500.5.
  s.Format("%g", double(m_fOpen));
  SetDlgItemText(IDC_FUTURES_OPEN, s);
  s.Format("%g", double(m_fClose));
  SetDlgItemText(IDC_FUTURES_CLOSE, s);
  s.Format("%g", double(m_fLots));
  SetDlgItemText(IDC_FUTURES_LOTS, s);
  // The result statics must have consecutive ids, since each one is reached by its offset from the
  // first.
  for (int i = 0; i < 15; ++i) {
    s.Format("%g", double(m_fResults[i]));
    SetDlgItemText(IDC_FUTURES_RESULT_FIRST + i, s);
  }
}

// Works from the members and the combo selection, not from the edit texts, so ReadFields must come
// first when the input has changed. On a failure the user is told and m_fResults keeps the earlier
// results.
BOOL CDlgFuturesCalc::Calculate() {
  FuturesResult r;
  const FuturesContract* pContract = m_Table.GetAt(ComboSelection(this, IDC_FUTURES_CONTRACT));
  if (!CalculateFutures(pContract, m_Table, m_fOpen, m_fClose, m_fLots, r)) {
    Tell(this, "\xBC\xC6\xCB\xE3\xCA\xA7\xB0\xDC");  // 计算失败
    return FALSE;
  }
  // The order here is the order of the result statics, because ShowFields pairs them by index.
  const float values[10] = {r.openMargin,     r.closeMargin,   r.fee,          r.openAmount,
                            r.closeAmount,    r.netProfit,     r.netProfitPct, r.breakEvenPrice,
                            r.minProfitPrice, r.maxLossPrice};
  for (int i = 0; i < 10; ++i) m_fResults[i] = values[i];
  return TRUE;
}

// Does not call the base class, which would close the dialog: the button calculates and the window
// stays open.
void CDlgFuturesCalc::OnOK() {
  ReadFields();
  Calculate();
  ShowFields();
}

void CDlgFuturesCalc::OnSelectionChange() {
  // Uses the prices and lots from the last ReadFields; ShowFields then writes those same values
  // back to the edits.
  Calculate();
  ShowFields();
}

// Only stores the direction in the table that Calculate passes on; the results shown change with
// the next calculation.
void CDlgFuturesCalc::OnLong() { m_Table.m_nDirection = 0; }
void CDlgFuturesCalc::OnShort() { m_Table.m_nDirection = 1; }

// Writes the zeros without calculating, so no failure message can appear. The contract and the
// direction are kept.
void CDlgFuturesCalc::OnClear() {
  m_fOpen = m_fClose = m_fLots = 0;
  for (float& f : m_fResults) f = 0;
  ShowFields();
}

void CDlgFuturesCalc::OnModify() {
  CDlgFuturesSetting dialog(this);
  // The settings dialog works on this object's table. The pointer stays valid because the dialog
  // is a local that ends before the calculator does.
  dialog.m_pTable = &m_Table;
  dialog.m_nSelected = ComboSelection(this, IDC_FUTURES_CONTRACT);
  if (dialog.DoModal() != IDOK) return;
  // Contracts may have been added or removed, so the list is rebuilt before Calculate asks it for
  // an index.
  FillList();
  Calculate();
  ShowFields();
}
