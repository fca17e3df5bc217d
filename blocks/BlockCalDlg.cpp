/*
 * Combines two blocks of securities by union, difference or intersection, and lets the user prune
 * the result and save it to a block. One chooser dialog serves three purposes: pendingChoice is
 * set before it opens, and OnCompileData uses it to decide whether the arriving name is the first
 * group, the second group or the save target. The two labels hold the group names, which OnCompute
 * reads back. The result lives in the list rows, each with its record pointer, so a save takes
 * just the rows that are left.
 */
#include "blocks/BlockCalDlg.h"

#include "blocks/BlockMessages.h"
#include "blocks/DlgAddToBlock.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"

namespace {

#define TEXT_RESULT "\xBC\xC6\xCB\xE3\xBD\xE1\xB9\xFB:"  // 计算结果:
// The %4d here and in the next text takes an int, so an INT_PTR count must be cast before
// formatting.
#define TEXT_RESULT_COUNT "\xBC\xC6\xCB\xE3\xBD\xE1\xB9\xFB:\xB9\xB2 %4d \xD6\xBB\xB9\xC9\xC6\xB1"  // 计算结果:共 %4d 只股票
#define TEXT_REMAINING "\xC9\xBE\xB3\xFD\xBD\xE1\xB9\xFB:\xBB\xB9\xD3\xD0 %4d \xD6\xBB\xB9\xC9\xC6\xB1"  // 删除结果:还有 %4d 只股票
#define TEXT_CHOOSE_BOTH "\xC7\xEB\xD1\xA1\xD4\xF1\xC1\xBD\xB8\xF6\xB9\xC9\xC6\xB1\xD7\xE9\xBA\xCF!"  // 请选择两个股票组合!
#define TEXT_CHOOSE_ONE "\xC7\xEB\xD1\xA1\xD4\xF1\xD7\xE9\xBA\xCF\xD2\xBB!"  // 请选择组合一!
#define TEXT_CHOOSE_TWO "\xC7\xEB\xD1\xA1\xD4\xF1\xD7\xE9\xBA\xCF\xB6\xFE!"  // 请选择组合二!
#define TEXT_ASK_CLEAR "\xC8\xB7\xC8\xCF\xD2\xAA\xC9\xBE\xB3\xFD\xC8\xAB\xB2\xBF\xB5\xC4\xBD\xE1\xB9\xFB\xA3\xBF"  // 确认要删除全部的结果？
#define TEXT_NOTHING_TO_SAVE \
  "\xC3\xBB\xD3\xD0\xD2\xAA\xBC\xD3\xC8\xEB\xB5\xBD\xB0\xE5\xBF\xE9\xB5\xC4\xB9\xC9\xC6\xB1!"  // 没有要加入到板块的股票!

// The position is the operation's code: it becomes the combo index, then the operation member,
// then the case in Combine. Reordering these texts, or sorting the combo, would pair a text with
// the wrong operation.
const char* const kOperations[] = {"\xB2\xA2\xBC\xAF (+)", "\xB2\xEE\xBC\xAF (-)", "\xBD\xBB\xBC\xAF (*)"};  // 并集 差集 交集

const UINT s_nCalcCompileData = RegisterWindowMessage("Compile Data");

// Asks the block file about a single key, with no output array; any answer other than 1 counts as
// not held.
BOOL BlockHolds(const CString& strBlock, const StockRecord* pStock) {
  return GetPublicData()->ReadBlockFile(nullptr, strBlock, TRUE, &pStock->m_Key, nullptr, nullptr) == 1;
}

}  // namespace

IMPLEMENT_DYNAMIC(CBlockCalDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CBlockCalDlg, CQevBaseDialog)
  ON_BN_CLICKED(IDC_CALC_GROUP1, OnChooseGroup1)
  ON_BN_CLICKED(IDC_CALC_GROUP2, OnChooseGroup2)
  ON_CBN_SELCHANGE(IDC_CALC_OPERATION, OnOperationChange)
  ON_BN_CLICKED(IDC_CALC_RUN, OnCompute)
  ON_BN_CLICKED(IDC_CALC_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_CALC_SAVE, OnSave)
  ON_REGISTERED_MESSAGE(s_nCalcCompileData, OnCompileData)
END_MESSAGE_MAP()

CBlockCalDlg::CBlockCalDlg(CWnd* pParent) : CQevBaseDialog(IDD_BLOCK_CALC, pParent) {}

void CBlockCalDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CALC_LABEL1, group1Label);
  DDX_Control(pDX, IDC_CALC_LABEL2, group2Label);
  DDX_Control(pDX, IDC_CALC_RESULT, resultList);
  DDX_Control(pDX, IDC_CALC_OPERATION, operationCombo);
}

void CBlockCalDlg::Enable(int nId, BOOL bEnable) {
  if (CWnd* pItem = GetDlgItem(nId)) pItem->EnableWindow(bEnable);
}

BOOL CBlockCalDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  resultList.ShowWindow(SW_SHOW);
  // The handle check keeps an existing image list from being created a second time.
  if (!imageList.GetSafeHandle()) imageList.Create(IDB_BLOCK_CALC, 16, 0, RGB(0, 128, 128));
  resultList.SetImageList(&imageList, LVSIL_SMALL);
  for (const char* pszText : kOperations) operationCombo.AddString(pszText);
  // SetCurSel sends no CBN_SELCHANGE, so OnOperationChange does not run and the run button is not
  // enabled by it.
  operationCombo.SetCurSel(0);
  resultList.InsertColumn(0, "\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB", LVCFMT_CENTER, 80);  // 股票代码
  resultList.InsertColumn(1, "\xB9\xC9\xC6\xB1\xC3\xFB\xB3\xC6", LVCFMT_CENTER, 80);  // 股票名称
  resultList.SetExtendedStyle(resultList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  resultList.DeleteAllItems();
  Enable(IDC_CALC_RUN, FALSE);
  Enable(IDC_CALC_REMOVE, FALSE);
  Enable(IDC_CALC_SAVE, FALSE);
  Enable(IDC_CALC_GROUP2, TRUE);
  GetDlgItem(IDC_CALC_GROUP1)->SetFocus();
  // FALSE keeps the focus just set; TRUE would let the dialog manager move it to its default
  // control.
  return FALSE;
}

// Empties the result and its buttons but keeps the chosen groups, the operation and the state of
// the run button.
void CBlockCalDlg::ClearResult() {
  resultList.DeleteAllItems();
  Enable(IDC_CALC_GROUP1, TRUE);
  Enable(IDC_CALC_GROUP2, TRUE);
  Enable(IDC_CALC_REMOVE, FALSE);
  Enable(IDC_CALC_SAVE, FALSE);
  SetDlgItemText(IDC_CALC_STATUS, TEXT_RESULT);
}

void CBlockCalDlg::OnChooseGroup1() {
  // Set before DoModal, because OnCompileData needs it if the name arrives while the chooser is
  // open.
  pendingChoice = 1;
  CDlgAddToBlock dialog(0x20, this);
  if (dialog.DoModal() == IDOK) ClearResult();
  // The flags are set by OnCompileData, not by the chooser's return value, so they are tested
  // after a cancel too.
  if (group1Chosen && group2Chosen) Enable(IDC_CALC_RUN, TRUE);
}

void CBlockCalDlg::OnChooseGroup2() {
  pendingChoice = 2;
  CDlgAddToBlock dialog(0x20, this);
  if (dialog.DoModal() == IDOK) Enable(IDC_CALC_GROUP2, TRUE);
  if (group1Chosen && group2Chosen) Enable(IDC_CALC_RUN, TRUE);
}

void CBlockCalDlg::OnOperationChange() {
  // Enabled even without both groups; OnCompute checks them and tells the user which is lacking.
  Enable(IDC_CALC_RUN, TRUE);
  const int nIndex = operationCombo.GetCurSel();
  // With no selection the index is -1 and the former operation stays.
  if (nIndex >= 0 && nIndex <= 2) operation = BYTE(nIndex);
}

// Leaves the combined records in result, whose former content is dropped. With blocks 1, 2, 3 and
// 3, 4, operation 0 gives 1, 2, 3, 4, operation 1 gives 1, 2, and operation 2 gives 3.
void CBlockCalDlg::Combine(const CString& strName1, const CString& strName2, int nOperation, CPtrArray& result) {
  result.RemoveAll();
  CPtrArray second;
  GetPublicData()->ReadBlockFile(&result, strName1, FALSE, nullptr, nullptr, nullptr);
  GetPublicData()->ReadBlockFile(&second, strName2, FALSE, nullptr, nullptr, nullptr);
  // A block joined or intersected with itself is itself, and minus itself is empty, so no look-ups
  // are needed. Names differing only in case count as the same block.
  if (strName1.CompareNoCase(strName2) == 0) {
    if (nOperation == 1) result.RemoveAll();
    return;
  }
  switch (nOperation) {
    case 0:
      for (INT_PTR i = 0; i < second.GetSize(); ++i) {
        auto* pStock = static_cast<StockRecord*>(second[i]);
        // Records the first block already holds are passed over, so shared ones are not added
        // again.
        if (pStock && !BlockHolds(strName1, pStock)) result.Add(pStock);
      }
      break;
    case 1:
      // Runs backwards because RemoveAt shifts the later entries down: going forwards, removing
      // entry 1 would put entry 2 in its place and skip it.
      for (INT_PTR i = result.GetSize() - 1; i >= 0; --i) {
        auto* pStock = static_cast<StockRecord*>(result[i]);
        if (!pStock || BlockHolds(strName2, pStock)) result.RemoveAt(i);
      }
      break;
    // Takes 2 and any other code. The matches come in the second block's order and then replace
    // the first block's records.
    default: {
      CPtrArray common;
      for (INT_PTR i = 0; i < second.GetSize(); ++i) {
        auto* pStock = static_cast<StockRecord*>(second[i]);
        if (pStock && BlockHolds(strName1, pStock)) common.Add(pStock);
      }
      result.Copy(common);
      break;
    }
  }
}

void CBlockCalDlg::AddResultRow(StockRecord* pStock) {
  const int nRow = resultList.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, resultList.GetItemCount(),
                                         pStock->GetCode(), 0, 0, 3, reinterpret_cast<LPARAM>(pStock));
  resultList.SetItemText(nRow, 1, ShortStockName(*pStock));
}

void CBlockCalDlg::OnCompute() {
  // Stays off after a computation until a group choice or a change of operation enables it again.
  Enable(IDC_CALC_RUN, FALSE);
  if (!group1Chosen || !group2Chosen) {
    const char* pszText = !group1Chosen && !group2Chosen ? TEXT_CHOOSE_BOTH : !group1Chosen ? TEXT_CHOOSE_ONE : TEXT_CHOOSE_TWO;
    BlockMessageBox(this, pszText, BLOCK_TEXT_PROMPT_COLON, MB_OK | MB_ICONINFORMATION);
    Enable(IDC_CALC_GROUP1, TRUE);
    return;
  }
  CString strName1, strName2;
  group1Label.GetWindowText(strName1);
  group2Label.GetWindowText(strName2);
  CPtrArray result;
  Combine(strName1, strName2, operation, result);
  CString strStatus;
  strStatus.Format(TEXT_RESULT_COUNT, int(result.GetSize()));
  SetDlgItemText(IDC_CALC_STATUS, strStatus);
  resultList.DeleteAllItems();
  if (result.GetSize() > 0) {
    Enable(IDC_CALC_REMOVE, TRUE);
    Enable(IDC_CALC_SAVE, TRUE);
  }
  for (INT_PTR i = 0; i < result.GetSize(); ++i)
    if (auto* pStock = static_cast<StockRecord*>(result[i])) AddResultRow(pStock);
  Enable(IDC_CALC_GROUP1, TRUE);
  Enable(IDC_CALC_GROUP2, TRUE);
}

void CBlockCalDlg::OnRemove() {
  // Finds the first selected row; with several selected, one call removes only that one.
  const int nSelected = resultList.GetNextItem(-1, LVNI_SELECTED);
  if (nSelected < 0) {
    if (BlockMessageBox(this, TEXT_ASK_CLEAR, BLOCK_TEXT_PROMPT, MB_YESNOCANCEL | MB_ICONINFORMATION) == IDYES)
      ClearResult();
  } else {
    resultList.DeleteItem(nSelected);
    const int nCount = resultList.GetItemCount();
    // Keeps a selection so that repeated clicks go on removing. Removing row 1 of 5 selects the
    // new row 1; removing the last, row 4, leaves 4 rows and selects row 3.
    if (nCount > 0) SelectListRow(resultList, nSelected < nCount ? nSelected : nCount - 1);
  }
  // Runs on every path, so after ClearResult the count of 0 replaces the caption it set.
  CString strStatus;
  strStatus.Format(TEXT_REMAINING, resultList.GetItemCount());
  SetDlgItemText(IDC_CALC_STATUS, strStatus);
  if (resultList.GetItemCount() == 0) {
    Enable(IDC_CALC_REMOVE, FALSE);
    Enable(IDC_CALC_SAVE, FALSE);
  }
}

void CBlockCalDlg::OnSave() {
  if (resultList.GetItemCount() == 0) {
    BlockMessageBox(this, TEXT_NOTHING_TO_SAVE, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Routes the name from the chooser to the saving case of OnCompileData.
  pendingChoice = 3;
  CDlgAddToBlock dialog(0x10, this);
  dialog.DoModal();
}

LRESULT CBlockCalDlg::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // Only code 2 with a pointer to the name is acted on; other messages return 0 and change
  // nothing.
  if (wParam != 2 || !lParam) return 0;
  const CString& strName = *reinterpret_cast<const CString*>(lParam);
  switch (pendingChoice) {
    case 1:
      group1Label.SetWindowText(strName);
      group1Chosen = 1;
      return 0;
    case 2:
      group2Label.SetWindowText(strName);
      group2Chosen = 1;
      return 0;
    case 3: {
      CPtrArray records;
      // Read from the rows rather than computed again, so securities the user removed are not
      // saved.
      for (int i = 0; i < resultList.GetItemCount(); ++i) records.Add(reinterpret_cast<void*>(resultList.GetItemData(i)));
      if (!GetPublicData()->SaveBlockFile(strName, BLOCK_ADD_RECORDS, &records, "", FALSE))
        ReportBlockWriteFailure(this, strName);
      return 1;
    }
    default:
      return 0;
  }
}
