/*
 * Offers a list of securities to tick and writes the ticked ones to a block. Each list row carries
 * its record pointer as item data, and its image is the tick state, 1 meaning ticked, so no
 * separate selection is kept. Tick changes only refresh the add button. OnAdd opens the block
 * chooser but writes nothing itself; the saving is done in OnCompileData, when a registered
 * message brings the block's name.
 */
#include "blocks/BlockBatch.h"

#include <cstring>

#include "blocks/BlockMessages.h"
#include "blocks/DlgAddToBlock.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"

namespace {

// Windows gives the same number for the same text, so a sender must register exactly these strings
// to reach the handlers.
const UINT s_nBatchCompileData = RegisterWindowMessage("Compile Data");
const UINT s_nBatchTickMessage = RegisterWindowMessage("Compile Drag Data");

}  // namespace

IMPLEMENT_DYNAMIC(CBlockBatch, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CBlockBatch, CQevBaseDialog)
  ON_BN_CLICKED(IDC_BATCH_ADD, OnAdd)
  ON_BN_CLICKED(IDC_BATCH_ALL, OnTickAll)
  ON_BN_CLICKED(IDC_BATCH_NONE, OnTickNone)
  ON_REGISTERED_MESSAGE(s_nBatchCompileData, OnCompileData)
  ON_REGISTERED_MESSAGE(s_nBatchTickMessage, OnTickChanged)
END_MESSAGE_MAP()

CBlockBatch::CBlockBatch(const CPtrArray& rows, CWnd* pParent) : CQevBaseDialog(IDD_BLOCK_BATCH, pParent) {
  // Copies the pointers, not the records, which must outlive the dialog.
  m_rows.Copy(rows);
}

void CBlockBatch::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BATCH_LIST, checkList);
}

BOOL CBlockBatch::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // AddRow inserts rows with image 0, so nothing is ticked at the start.
  GetDlgItem(IDC_BATCH_ADD)->EnableWindow(FALSE);
  checkList.ShowWindow(SW_SHOW);
  checkList.SetStyleType(18);
  checkList.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  checkList.InsertColumn(0, "\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB", LVCFMT_CENTER, 80);  // 股票代码
  checkList.InsertColumn(1, "\xB9\xC9\xC6\xB1\xC3\xFB\xB3\xC6", LVCFMT_CENTER, 80);  // 股票名称
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i)
    if (auto* pStock = static_cast<StockRecord*>(m_rows[i])) AddRow(pStock);
  return TRUE;
}

void CBlockBatch::AddRow(StockRecord* pStock) {
  const int nRow = checkList.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, checkList.GetItemCount(), pStock->GetCode(),
                                        0, 0, 0, reinterpret_cast<LPARAM>(pStock));
  checkList.SetItemText(nRow, 1, ShortStockName(*pStock));
}

void CBlockBatch::TickAll(int nImage) {
  // The LVIF_IMAGE mask leaves each row's text and record pointer untouched.
  for (int i = 0; i < checkList.GetItemCount(); ++i) checkList.SetItem(i, 0, LVIF_IMAGE, nullptr, nImage, 0, 0, 0);
  UpdateAddButton();
}

void CBlockBatch::UpdateAddButton() {
  // The search stops at the first ticked row; an empty list leaves the button disabled.
  BOOL bTicked = FALSE;
  for (int i = 0; i < checkList.GetItemCount() && !bTicked; ++i) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    bTicked = checkList.GetItem(&item) && item.iImage == 1;
  }
  GetDlgItem(IDC_BATCH_ADD)->EnableWindow(bTicked);
}

LRESULT CBlockBatch::OnTickChanged(WPARAM, LPARAM) {
  UpdateAddButton();
  return 0;
}

void CBlockBatch::OnAdd() {
  CDlgAddToBlock dialog(2, this);
  dialog.DoModal();
}

LRESULT CBlockBatch::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam != 2 || !lParam) return 0;
  // The name is read through the sender's pointer, so that string must live until the handler
  // returns.
  const CString& strBlock = *reinterpret_cast<const CString*>(lParam);
  CPtrArray ticked;
  for (int i = 0; i < checkList.GetItemCount(); ++i) {
    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_PARAM;
    item.iItem = i;
    if (checkList.GetItem(&item) && item.iImage == 1 && item.lParam) ticked.Add(reinterpret_cast<void*>(item.lParam));
  }
  if (ticked.GetSize() > 0 && !GetPublicData()->SaveBlockFile(strBlock, BLOCK_ADD_RECORDS, &ticked, "", FALSE))
    ReportBlockWriteFailure(this, strBlock);
  // Returned even when nothing was ticked or the write failed; a failure is reported to the user
  // above.
  return 1;
}
