/*
 * Runs the floating profit dialog: it takes trades from the controls, passes them to the ledger in
 * m_Book and shows the ledger's rows in a list. Input travels through member fields, so a handler
 * calls ReadControls before ShowControls, or typed text would be overwritten by old values. List
 * item r stands for book row r, and the combo box entries, m_Securities and m_SecurityKeys are
 * used with one shared index. Quotes are requested through the active page frame and arrive later
 * in OnCommData, which refreshes the floating profits and the totals.
 */
#include "tools/calculators/ProfitCalcDlg.h"

#include <cstdio>
#include <cstdlib>

#include "chartlib/data/PageFrame.h"
#include "chartlib/views/ShellCommands.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/QevComm.h"
#include "controls/dialogs/QevFileDialogBase.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "core/connections/DataWindowRegistry.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/FileApi.h"
#include "tools/common/CommonDialogs.h"
#include "tools/res/CalcIds.h"
#include "core/base/KeptFile.h"

namespace {

constexpr char kCaption[] = "\xB8\xA1\xB6\xAF\xD3\xAF\xBF\xF7\xBC\xC6\xCB\xE3\xC6\xF7";  // 浮动盈亏计算器
// The tax rate is stored under this profile section; with another text here, a rate already saved
// would no longer be found.
constexpr char kSection[] = "\xB8\xA1\xB6\xAF\xD3\xAF\xBF\xF7\xBC\xC6\xCB\xE3\xC6\xF7";  // 浮动盈亏计算器
constexpr char kTaxKey[] = "\xCB\xB0\xC2\xCA";  // 税率
constexpr char kTaxPrefix[] = "\xC7\xA7\xB7\xD6\xD6\xAE";  // 千分之
constexpr char kFilter[] = "\xBC\xC6\xCB\xE3\xC0\xFA\xCA\xB7\xCE\xC4\xBC\xFE (*.ykh)|*.ykh||";  // 计算历史文件 (*.ykh)|*.ykh||

void Tell(CWnd* pOwner, LPCSTR pszText) { CommonMessageBox(pOwner, pszText, "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONINFORMATION); }  // 提示

CString ItemText(CWnd* pDialog, int nId) {
  CString s;
  pDialog->GetDlgItemText(nId, s);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTaxDlg, CQevBaseDialog)
BEGIN_MESSAGE_MAP(CTaxDlg, CQevBaseDialog)
END_MESSAGE_MAP()

CTaxDlg::CTaxDlg(CWnd* pParent) : CQevBaseDialog(IDD_TAX_RATE, pParent) {}

// The caller sets m_fTaxRate before DoModal. The %g format shows 10 as "10" and 5.5 as "5.5",
// without padding zeros.
BOOL CTaxDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CString s;
  s.Format("%g", double(m_fTaxRate));
  SetDlgItemText(IDC_TAX_RATE_EDIT, s);
  return TRUE;
}

void CTaxDlg::OnOK() {
  const CString s = ItemText(this, IDC_TAX_RATE_EDIT);
  char* pEnd = nullptr;
  const double v = std::strtod(s, &pEnd);
  // The end pointer exposes trailing text: "10x" stops at the x and is refused, where atof would
  // accept it as 10. Empty text needs its own test, because there the end pointer also rests on
  // the terminating zero.
  if (s.IsEmpty() || (pEnd && *pEnd)) {
    Tell(this, "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xCA\xFD\xD7\xD6\xA1\xA3");  // 请输入一个数字。
    if (CWnd* pEdit = GetDlgItem(IDC_TAX_RATE_EDIT)) pEdit->SetFocus();
    // Returning without the base OnOK keeps the dialog open and m_fTaxRate unchanged.
    return;
  }
  m_fTaxRate = float(v);
  CQevBaseDialog::OnOK();
}

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CProfitCalcDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CProfitCalcDlg, CQevBaseDialog)
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_PROFIT_LOAD, OnLoad)
  ON_BN_CLICKED(IDC_PROFIT_SAVE, OnSave)
  ON_BN_CLICKED(IDC_PROFIT_SAVE_AS, OnSaveAs)
  ON_BN_CLICKED(IDC_PROFIT_APPEND, OnAppend)
  ON_BN_CLICKED(IDC_PROFIT_TAX, OnTax)
  ON_BN_CLICKED(IDC_PROFIT_CHOOSE, OnChoose)
  ON_BN_CLICKED(IDC_PROFIT_CALC, OnCalculate)
  ON_BN_CLICKED(IDC_PROFIT_ADD, OnAdd)
  ON_BN_CLICKED(IDC_PROFIT_TAKE_BACK, OnTakeBack)
  ON_BN_CLICKED(IDC_PROFIT_CLEAR, OnClear)
  ON_BN_CLICKED(IDC_PROFIT_EXIT, OnCancel)
  ON_CBN_SELCHANGE(IDC_PROFIT_CODE, OnComboChange)
  ON_NOTIFY(NM_CLICK, IDC_PROFIT_LIST, OnListClick)
  ON_NOTIFY(LVN_KEYDOWN, IDC_PROFIT_LIST, OnListKeyDown)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
END_MESSAGE_MAP()

CProfitCalcDlg::CProfitCalcDlg(CWnd* pParent) : CQevBaseDialog(IDD_PROFIT_CALC, pParent) { RegisterDataWindow(this); }

// The constructor registered this pointer, so it has to leave the registry before the object is
// gone.
CProfitCalcDlg::~CProfitCalcDlg() { UnregisterDataWindow(this); }

BOOL CProfitCalcDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // Both controls must be attached before the style change and FillList below, which work through
  // their window handles.
  m_List.SubclassDlgItem(IDC_PROFIT_LIST, this);
  m_CodeCombo.SubclassDlgItem(IDC_PROFIT_CODE, this);
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  FillList();
  CWinApp* pApp = AfxGetApp();
  CString strRate = pApp ? pApp->GetProfileString(kSection, kTaxKey, "") : CString();
  // On first use the default of 10 per mille is also written to the profile, so later starts find
  // a value there.
  if (strRate.IsEmpty()) {
    strRate = "10";
    if (pApp) pApp->WriteProfileString(kSection, kTaxKey, strRate);
  }
  m_Book.m_fTaxRate = float(std::atof(strRate));
  m_strTaxText.Format("%s%.1f", kTaxPrefix, double(m_Book.m_fTaxRate));
  CheckRadioButton(IDC_PROFIT_BUY, IDC_PROFIT_SELL, IDC_PROFIT_BUY);
  ShowControls();
  return TRUE;
}

// Only the tax rate is kept when the window goes; trades reach a file only through the save
// commands.
void CProfitCalcDlg::OnDestroy() {
  CString s;
  s.Format("%f", double(m_Book.m_fTaxRate));
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileString(kSection, kTaxKey, s);
  CQevBaseDialog::OnDestroy();
}

// Text that is not a number becomes 0 in the price and quantity, which AddTrade then refuses with
// a message.
void CProfitCalcDlg::ReadControls() {
  m_strAmount = ItemText(this, IDC_PROFIT_AMOUNT);
  m_fPrice = float(std::atof(ItemText(this, IDC_PROFIT_PRICE)));
  m_nQuantity = std::atoi(ItemText(this, IDC_PROFIT_QUANTITY));
  m_nDirection = IsDlgButtonChecked(IDC_PROFIT_SELL) == BST_CHECKED ? 1 : 0;
}

void CProfitCalcDlg::ShowControls() {
  CString s;
  SetDlgItemText(IDC_PROFIT_AMOUNT, m_strAmount);
  // With %.15g a capital of 1234567 appears in full; plain %g would show 1.23457e+06.
  s.Format("%.15g", m_Book.m_dTotalCapital);
  SetDlgItemText(IDC_PROFIT_CAPITAL, s);
  s.Format("%.15g", m_Book.m_dRemaining);
  SetDlgItemText(IDC_PROFIT_REMAINING, s);
  s.Format("%.6g", double(m_fPrice));
  SetDlgItemText(IDC_PROFIT_PRICE, s);
  s.Format("%d", m_nQuantity);
  SetDlgItemText(IDC_PROFIT_QUANTITY, s);
  CheckRadioButton(IDC_PROFIT_BUY, IDC_PROFIT_SELL, m_nDirection ? IDC_PROFIT_SELL : IDC_PROFIT_BUY);
  SetDlgItemText(IDC_PROFIT_TAX_TEXT, m_strTaxText);
  SetDlgItemText(IDC_PROFIT_RESULT, m_strResult);
}

void CProfitCalcDlg::SetCaptionTo(LPCSTR pszEntry) {
  CString s;
  s.Format("%s [ %s ] ", kCaption, pszEntry);
  SetWindowText(s);
}

void CProfitCalcDlg::FillList() {
  m_List.DeleteAllItems();
  // DeleteColumn fails once no column is left, which ends the loop. The columns are rebuilt each
  // time because FillList also runs on a list that is already filled.
  while (m_List.DeleteColumn(0)) {
  }
  static const char* const kColumns[] = {"\xB4\xFA\xC2\xEB", "\xC3\xFB\xB3\xC6", "\xC2\xF2\xC8\xEB\xBC\xDB", "\xCA\xFD\xC1\xBF", "\xC2\xF4\xB3\xF6\xBC\xDB", "\xCA\xFD\xC1\xBF", "\xCA\xB1\xBC\xE4", "\xD3\xAF\xBF\xF7", "\xB8\xA1\xB6\xAF\xD3\xAF\xBF\xF7"};  // 代码 名称 买入价 数量 卖出价 数量 时间 盈亏 浮动盈亏
  for (int i = 0; i < 9; ++i) m_List.InsertColumn(i, kColumns[i], LVCFMT_LEFT, i == 6 ? 80 : 60);
  // Each call appends the book row whose index equals the current item count, so r only counts the
  // passes.
  for (size_t r = 0; r < m_Book.m_Rows.size(); ++r) ShowRow(-1);
}

// A negative r appends the next book row that the list does not show yet; otherwise row r is
// rewritten in place. With 3 items shown and 4 rows in the book, ShowRow(-1) adds row 3. An index
// beyond the book is ignored.
void CProfitCalcDlg::ShowRow(int r) {
  const int nItem = r < 0 ? m_List.GetItemCount() : r;
  if (nItem < 0 || size_t(nItem) >= m_Book.m_Rows.size()) return;
  const TradeRow& w = m_Book.m_Rows[size_t(nItem)];
  if (r < 0) m_List.InsertItem(nItem, w.m_strCode);
  CString s;
  m_List.SetItemText(nItem, 0, w.m_strCode);
  m_List.SetItemText(nItem, 1, w.m_strName);
  s.Format("%.2f", double(w.m_fBuyAvg));
  m_List.SetItemText(nItem, 2, s);
  s.Format("%d", w.m_nBuyQty);
  m_List.SetItemText(nItem, 3, s);
  s.Format("%.2f", double(w.m_fSellAvg));
  m_List.SetItemText(nItem, 4, s);
  s.Format("%d", w.m_nSellQty);
  m_List.SetItemText(nItem, 5, s);
  m_List.SetItemText(nItem, 6, w.m_strDate);
  s.Format("%.2f", double(w.m_fRealised));
  m_List.SetItemText(nItem, 7, s);
  s.Format("%.2f", double(w.m_fFloating));
  m_List.SetItemText(nItem, 8, s);
}

// The caller sets m_CurrentKey to the key of this record first, because it is stored beside the
// record and later used for trades and quote requests. A null record, from a failed lookup, is
// ignored. A security already in the list is selected, not added again.
void CProfitCalcDlg::AddSecurity(StockRecord* pRecord) {
  if (!pRecord) return;
  const CString strEntry = GetStockCodeText(pRecord) + " " + pRecord->GetName();
  int nIndex = -1;
  for (size_t i = 0; i < m_Securities.size(); ++i)
    if (m_Securities[i] == pRecord) nIndex = int(i);
  if (nIndex < 0) {
    m_Securities.push_back(pRecord);
    m_SecurityKeys.push_back(m_CurrentKey);
    nIndex = m_CodeCombo.AddString(strEntry);
  }
  m_CodeCombo.SetCurSel(nIndex);
  SetCaptionTo(strEntry);
}

// The input is checked before the book is called, so each early return leaves the ledger and the
// list as they were. The result is TRUE only for a trade that was booked.
BOOL CProfitCalcDlg::AddTrade(BOOL bAdd) {
  ReadControls();
  const int nSel = m_CodeCombo.GetCurSel();
  if (nSel < 0 || size_t(nSel) >= m_Securities.size()) {
    Tell(this, "\xC7\xEB\xD1\xA1\xD4\xF1\xD6\xA4\xC8\xAF\xB4\xFA\xC2\xEB\xA3\xA1");  // 请选择证券代码！
    return FALSE;
  }
  // Written as a negated comparison so that a price that is not a number fails too, not just zero
  // and negative ones.
  if (!(m_fPrice > 0)) {
    Tell(this, "\xC7\xEB\xCA\xE4\xC8\xEB\xBC\xDB\xB8\xF1\xA3\xA1");  // 请输入价格！
    return FALSE;
  }
  if (m_nQuantity <= 0) {
    Tell(this, "\xC7\xEB\xCA\xE4\xC8\xEB\xCA\xFD\xD7\xD6\xA3\xA1");  // 请输入数字！
    return FALSE;
  }
  StockRecord* pRecord = m_Securities[size_t(nSel)];
  const StockKey key = m_SecurityKeys[size_t(nSel)];
  int nRow = -1;
  RowChange change = ROW_NONE;
  const TradeResult result = m_Book.Trade(key, GetStockCodeText(pRecord), pRecord->GetName(), bAdd, m_nDirection == 1,
                                          m_fPrice, m_nQuantity, &nRow, &change);
  switch (result) {
    // Taking back a buy of a security without a row ends silently, unlike the other refusals.
    case TRADE_IGNORED: return FALSE;
    case TRADE_NO_ROW: Tell(this, "\xB2\xBB\xB4\xE6\xD4\xDA\xBD\xBB\xD2\xD7\xCA\xFD\xBE\xDD\xA3\xA1"); return FALSE;  // 不存在交易数据！
    case TRADE_SHORT: Tell(this, "\xC7\xEB\xD5\xFD\xC8\xB7\xCC\xEE\xD0\xB4\xBD\xBB\xD2\xD7\xCA\xFD\xBE\xDD\xA3\xAC\xC2\xF2\xC8\xEB\xCA\xFD\xC1\xBF\xB2\xBB\xD7\xE3\xC2\xF4\xB3\xF6\xA3\xA1"); return FALSE;  // 请正确填写交易数据，买入数量不足卖出！
    case TRADE_OVER_HELD: Tell(this, "\xBC\xF5\xB3\xF6\xCA\xFD\xC1\xBF\xB3\xAC\xB9\xFD\xB3\xD6\xD3\xD0\xCA\xFD\xC1\xBF!"); return FALSE;  // 减出数量超过持有数量!
    case TRADE_DONE: break;
  }
  // The answer comes later through OnCommData; until then a new row shows a floating profit of 0.
  // If the trade removed the row, the answer matches nothing in the book.
  SendQuoteRequest({key});
  // A removal shifts the rows behind it, so the whole list is rebuilt; for an append or a
  // replacement one row is enough.
  if (change == ROW_APPENDED) ShowRow(-1);
  else if (change == ROW_REMOVED) FillList();
  else ShowRow(nRow);
  ShowControls();
  return TRUE;
}

void CProfitCalcDlg::SendQuoteRequest(const std::vector<StockKey>& keys) {
  const std::vector<BYTE> request = BuildProfitQuoteRequest(keys);
  // An empty book yields an empty request, which is not sent. Without an active page frame nothing
  // goes out either, and the rows keep their last floating profit.
  if (request.empty()) return;
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendRequest(request.data(), int(request.size()), 0, 1);
}

// Shows the realised total before the slash and the floating total after it.
void CProfitCalcDlg::ShowResultTotals() { m_strResult.Format("%.2f/%.2f", m_Book.SumRealised(), m_Book.SumFloating()); }

// The totals shown at once rest on the quotes received so far; when the answer arrives, OnCommData
// computes them again.
void CProfitCalcDlg::OnCalculate() {
  std::vector<StockKey> keys;
  for (const TradeRow& w : m_Book.m_Rows) keys.push_back(w.m_Key);
  SendQuoteRequest(keys);
  ReadControls();
  ShowResultTotals();
  ShowControls();
}

LRESULT CProfitCalcDlg::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // Only a completed transfer that carries data is looked at.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  std::vector<int> changed;
  // Answers to other windows' requests lack the calculator's marker and give 0 here, so they are
  // reported as not handled.
  if (!m_Book.ApplyQuoteAnswer(pNotify->data, int(pNotify->total), &changed)) return 0;
  for (int r : changed) ShowRow(r);
  // A quote can arrive while the user is typing, so the input is read back before ShowControls
  // rewrites the fields.
  ReadControls();
  ShowResultTotals();
  ShowControls();
  return 1;
}

LRESULT CProfitCalcDlg::OnCompileDragData(WPARAM, LPARAM lParam) {
  const auto* pData = reinterpret_cast<const DragData*>(lParam);
  if (!pData) return 0;
  // Set before the lookup, because AddSecurity stores m_CurrentKey together with the record that
  // was found.
  m_CurrentKey = pData->stock;
  AddSecurity(FindStockByCode(&m_CurrentKey, TRUE));
  m_CodeCombo.SetFocus();
  return 0;
}

// No key was pressed here, so a WM_CHAR message with character 0 is made up to open the keyboard
// wizard from the button.
void CProfitCalcDlg::OnChoose() {
  MSG msg{};
  msg.hwnd = GetSafeHwnd();
  msg.message = WM_CHAR;
  msg.wParam = 0;
  if (IShellCommands* pShell = GetShellCommands()) pShell->ShowKeyboardWizardForKey(this, &msg);
}

BOOL CProfitCalcDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && m_CodeCombo.GetSafeHwnd()) {
    const HWND hFocus = ::GetFocus();
    // The focus is often in the combo box's inner edit window and not in the combo box itself,
    // hence the IsChild test. A key the wizard accepts goes no further, or it would also be typed
    // into the edit.
    if (hFocus && (hFocus == m_CodeCombo.GetSafeHwnd() || ::IsChild(m_CodeCombo.GetSafeHwnd(), hFocus)) &&
        GetShellCommands() && GetShellCommands()->ShowKeyboardWizardForKey(this, pMsg))
      return TRUE;
  }
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

void CProfitCalcDlg::OnComboChange() {
  const int nSel = m_CodeCombo.GetCurSel();
  if (nSel < 0) return;
  CString s;
  m_CodeCombo.GetLBText(nSel, s);
  SetCaptionTo(s);
}

// Finds the first entry with the row's code. A row whose security has no entry leaves the
// selection and the caption alone.
void CProfitCalcDlg::SelectComboForRow(int nRow) {
  if (nRow < 0 || size_t(nRow) >= m_Book.m_Rows.size()) return;
  for (size_t i = 0; i < m_SecurityKeys.size(); ++i)
    if (m_SecurityKeys[i].GetCode() == m_Book.m_Rows[size_t(nRow)].m_strCode) {
      m_CodeCombo.SetCurSel(int(i));
      // SetCurSel sends no CBN_SELCHANGE, so the caption is updated by calling the handler
      // directly.
      OnComboChange();
      return;
    }
}

void CProfitCalcDlg::OnListClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  SelectComboForRow(m_List.GetNextItem(-1, LVNI_SELECTED));
}

// The notification comes before the list moves its selection, so the row the arrow key will reach
// is worked out here: Down on row 2 selects the security of row 3. On the first and last row the
// index stays put, as the list does.
void CProfitCalcDlg::OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* pKey = reinterpret_cast<const NMLVKEYDOWN*>(pNMHDR);
  int nRow = m_List.GetNextItem(-1, LVNI_SELECTED);
  if (nRow < 0) return;
  if (pKey->wVKey == VK_DOWN && nRow + 1 < m_List.GetItemCount()) ++nRow;
  else if (pKey->wVKey == VK_UP && nRow > 0) --nRow;
  SelectComboForRow(nRow);
}

void CProfitCalcDlg::OnAppend() {
  ReadControls();
  // A refused amount leaves the controls, including the typed text, as they are.
  if (m_Book.AddCapital(m_strAmount)) ShowControls();
}

void CProfitCalcDlg::OnTax() {
  CTaxDlg dialog(this);
  dialog.m_fTaxRate = m_Book.m_fTaxRate;
  if (dialog.DoModal() != IDOK) return;
  m_Book.m_fTaxRate = dialog.m_fTaxRate;
  m_strTaxText.Format("%s%.1f", kTaxPrefix, double(m_Book.m_fTaxRate));
  ShowControls();
  // Each row stores a realised profit computed with the old rate, so all of them are recomputed
  // and shown again.
  for (size_t r = 0; r < m_Book.m_Rows.size(); ++r) {
    m_Book.Recalculate(int(r));
    SendQuoteRequest({m_Book.m_Rows[r].m_Key});
    ShowRow(int(r));
  }
  // Recalculate already does this for each row, but with an empty book the loop never runs.
  m_Book.UpdateRemaining();
  ShowControls();
}

void CProfitCalcDlg::OnAdd() { AddTrade(TRUE); }
void CProfitCalcDlg::OnTakeBack() { AddTrade(FALSE); }

void CProfitCalcDlg::OnClear() {
  m_Book.m_Rows.clear();
  FillList();
  m_strAmount.Empty();
  m_fPrice = 0;
  m_nQuantity = 0;
  m_strResult.Empty();
  ShowControls();
}

// The base OnOK is not called, so Enter does not close the dialog.
void CProfitCalcDlg::OnOK() {
  // Enter presses the focused button; elsewhere it adds the trade.
  static const int kButtons[] = {IDC_PROFIT_LOAD, IDC_PROFIT_SAVE,  IDC_PROFIT_SAVE_AS,   IDC_PROFIT_APPEND,
                                 IDC_PROFIT_TAX,  IDC_PROFIT_CHOOSE, IDC_PROFIT_CALC,     IDC_PROFIT_ADD,
                                 IDC_PROFIT_TAKE_BACK, IDC_PROFIT_CLEAR, IDC_PROFIT_EXIT};
  const HWND hFocus = ::GetFocus();
  for (int id : kButtons)
    if (CWnd* pButton = GetDlgItem(id); pButton && pButton->GetSafeHwnd() == hFocus) {
      // Sends the same command message a click would, so the button's own handler in the message
      // map runs.
      SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(hFocus));
      return;
    }
  OnAdd();
}

// Writes the book to a temporary file next to the target and swaps it in only when complete. A
// failure returns FALSE with the old history file still in place; a write error is shown to the
// user, a failed swap only logged.
BOOL CProfitCalcDlg::SaveToFile(LPCSTR pszPath) {
  const CString strTemp = CString(pszPath) + ".tmp";
  try {
    CFile file(strTemp, CFile::modeCreate | CFile::modeWrite);
    {
      CArchive ar(&file, CArchive::store, 4096);
      m_Book.Serialize(ar);
      // Closing the archive flushes its buffer into the file, so it has to happen before the file
      // is closed; a write error at this point still reaches the catch block.
      ar.Close();
    }
    file.Close();
  } catch (CException* e) {
    // Unwinding has already closed the file by now, so the temporary file is no longer held open
    // when it is deleted.
    e->ReportError();
    e->Delete();
    ::DeleteFile(strTemp);
    return FALSE;
  }
  // The old history stays whole until the new one is complete and on the disk.
  if (!CommitKeptFile(strTemp, pszPath)) {
    WriteQuelboError("ProfitCalcDlg", __LINE__, CString("cannot replace ") + pszPath);
    return FALSE;
  }
  return TRUE;
}

// Serialize changes the book only after a complete read, and the combo box is cleared only after
// that. A bad file therefore leaves the ledger, the list and the securities as they were.
BOOL CProfitCalcDlg::LoadFromFile(LPCSTR pszPath) {
  try {
    CFile file(pszPath, CFile::modeRead);
    CArchive ar(&file, CArchive::load, 4096);
    m_Book.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    Tell(this, "\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xD3\xD0\xCE\xF3!");  // 打开文档有误!
    return FALSE;
  }
  m_Securities.clear();
  m_SecurityKeys.clear();
  if (m_CodeCombo.GetSafeHwnd()) m_CodeCombo.ResetContent();
  for (const TradeRow& w : m_Book.m_Rows) {
    m_CurrentKey = w.m_Key;
    // Rows that share a security produce one entry. If the lookup fails, the row stays in the book
    // and the list but cannot be chosen in the combo box. The last security added ends up selected
    // and in the caption.
    AddSecurity(FindStockByCode(&m_CurrentKey, TRUE));
  }
  m_strTaxText.Format("%s%.1f", kTaxPrefix, double(m_Book.m_fTaxRate));
  ShowControls();
  FillList();
  return TRUE;
}

void CProfitCalcDlg::SaveAs() {
  CQevFileDialogBase dialog(FALSE, "ykh", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
  if (dialog.DoModal() != IDOK) return;
  m_strFilePath = dialog.GetPathName();
  m_strFileName = dialog.GetFileName();
  SaveToFile(m_strFilePath);
}

void CProfitCalcDlg::OnSave() {
  // A book without a file yet asks for a name first; later saves go straight to the known path.
  if (m_strFilePath.IsEmpty()) SaveAs();
  else SaveToFile(m_strFilePath);
}

void CProfitCalcDlg::OnSaveAs() { SaveAs(); }

void CProfitCalcDlg::OnLoad() {
  CQevFileDialogBase dialog(TRUE, "ykh", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kFilter, this);
  if (dialog.DoModal() != IDOK) return;
  // The path is taken over only after a successful load, so a later Save cannot write the current
  // book over a file that failed to open.
  if (!LoadFromFile(dialog.GetPathName())) return;
  m_strFilePath = dialog.GetPathName();
  m_strFileName = dialog.GetFileName();
}
