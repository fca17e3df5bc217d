/*
 * Fills a check list with market sub-types and blocks, or with blocks alone, and turns the ticks
 * into a result on OK. In range mode the parent window is asked for its current range, whose
 * entries are ticked, and is later sent the new one. In common-blocks mode the parent gets no
 * message and the ticked names go to WriteCommonBlocks. A row's text and item data together
 * identify an entry.
 */
#include "blocks/DlgSelectRange.h"

#include <algorithm>

#include "blocks/BlockMessages.h"
#include "blocks/StockRange.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/base/ComponentRecords.h"
#include "formula/batch/StockRangeCopy.h"

namespace {

// 对不起，您还没有选取分类，请重新选择！
#define TEXT_NOTHING_TICKED \
  "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xC4\xFA\xBB\xB9\xC3\xBB\xD3\xD0\xD1\xA1\xC8\xA1\xB7\xD6\xC0\xE0\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1\xA3\xA1"

// Both values travel as wParam of the message from BlockCompileDataMessage: 3 has the parent
// return a pointer to its range, 1 hands it the new range in lParam.
constexpr WPARAM kRangeResult = 1;
constexpr WPARAM kRangeQuery = 3;

}  // namespace

CDlgSelectRange::CDlgSelectRange(CWnd* pParent) : CQevBaseDialog(IDD_SELECT_RANGE, pParent) {}

void CDlgSelectRange::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RANGE_LIST, m_list);
}

BOOL CDlgSelectRange::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_list.SetStyleType(18);
  FitListColumn(m_list);
  // Both modes need a live parent window; without one the list stays empty and OnOK just closes
  // the dialog.
  CWnd* pParent = m_pParentWnd;
  if (!pParent || !pParent->GetSafeHwnd()) return TRUE;
  if (m_mode == kModeCommonBlocks) {
    FillCommonBlockList();
    return TRUE;
  }
  // The parent's range is read at once: it stays the parent's.
  const auto* pRange = reinterpret_cast<const CPtrArray*>(
      pParent->SendMessage(BlockCompileDataMessage(), kRangeQuery, reinterpret_cast<LPARAM>(this)));
  FillRangeList();
  if (pRange && pRange->GetSize() > 0) TickRange(*pRange);
  return TRUE;
}

// The tick is the row's image, 1 for ticked and 0 for not, so TickRange can set it later by
// changing the image alone.
int CDlgSelectRange::AddItem(const CString& strText, int nData, BOOL bTicked) {
  const int nRow = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_list.GetItemCount(), strText, 0, 0,
                                     bTicked ? 1 : 0, LPARAM(nData));
  return nRow;
}

void CDlgSelectRange::FillRangeList() {
  m_list.DeleteAllItems();
  for (MarketInfo* pMarket : GetAllMarketInfos()) {
    if (!pMarket || pMarket->m_wType == 0x1400 || pMarket->m_wType == 0xF000) continue;
    const int nSubTypes = std::clamp<int>(pMarket->m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES);
    for (int k = 0; k < nSubTypes; ++k) {
      const CString strName = SubTypeDisplayName(*pMarket, k);
      const MarketSubType& sub = pMarket->m_SubTypes[k];
      if (strName.IsEmpty() || sub.m_nFirstIndex <= 0) continue;
      // The type is sign-extended: 0x1101 is stored as 4353, while 0xF100 would be stored as
      // -3840. TickRange compares this same int with an entry's value.
      AddItem(strName, int(SHORT(sub.m_wType)), FALSE);
    }
  }
  CStringArray blocks;
  GetPublicData()->GetBlockList(BLOCK_LIST_FILES, &blocks, nullptr, "");
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i) AddItem(blocks[i], kRangeBlock, FALSE);
}

void CDlgSelectRange::TickRange(const CPtrArray& range) {
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    const CString strItem = m_list.GetItemText(i, 0);
    const int nData = int(m_list.GetItemData(i));
    for (INT_PTR k = 0; k < range.GetSize(); ++k) {
      const auto* pEntry = static_cast<const StringIntPair*>(range[k]);
      // The whole text: a block "银行" must not tick for an entry "银行B".
      if (pEntry && pEntry->value == nData && pEntry->text == strItem) {
        m_list.SetItem(i, 0, LVIF_IMAGE, nullptr, 1, 0, 0, 0);
        break;
      }
    }
  }
}

void CDlgSelectRange::FillCommonBlockList() {
  m_list.DeleteAllItems();
  CStringArray blocks;
  GetPublicData()->GetBlockList(BLOCK_LIST_FILES, &blocks, nullptr, "");
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i) AddItem(blocks[i], kRangeBlock, IsCommonBlock(blocks[i]));
}

BOOL CDlgSelectRange::IsCommonBlock(CString strName) { return IsCommonBlockName(strName); }

void CDlgSelectRange::OnOK() {
  CWnd* pParent = m_pParentWnd;
  if (!pParent || !pParent->GetSafeHwnd()) {
    EndDialog(IDOK);
    return;
  }
  CPtrArray range;
  m_list.GetCheckedItems(range);
  if (m_mode == kModeCommonBlocks) {
    CStringArray names;
    for (INT_PTR i = 0; i < range.GetSize(); ++i) names.Add(static_cast<StringIntPair*>(range[i])->text);
    // The names are copied out first, because the entries that hold them are released here whether
    // or not saving works.
    FreeStockRange(range);
    if (!WriteCommonBlocks(names)) {
      WriteQuelboError("DlgSelectRange", __LINE__, "common blocks not saved: " + UserCataloguePath());
      ReportBlockWriteFailure(this, BLOCK_TEXT_COMMON);
      return;
    }
    EndDialog(IDOK);
    return;
  }
  // Range mode refuses an empty choice, whereas common-blocks mode above accepts one and saves an
  // empty list.
  if (range.GetSize() == 0) {
    BlockMessageBox(this, TEXT_NOTHING_TICKED, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONWARNING);
    return;
  }
  BuildStockRangeList(&range, nullptr);
  // SendMessage returns only after the parent has handled the range, so the array can be freed
  // next; a parent that keeps the range must copy its entries.
  pParent->SendMessage(BlockCompileDataMessage(), kRangeResult, reinterpret_cast<LPARAM>(&range));
  FreeStockRange(range);
  EndDialog(IDOK);
}
