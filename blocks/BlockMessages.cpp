/*
 * Holds what the block dialogs share: message boxes, the checks of a block name, the expansion of
 * a market sub-type, small list helpers and the catalogue paths. CheckNewBlockName is the full
 * check and calls CheckBlockNameCharacters, which reports what HasForbiddenBlockCharacters finds.
 * The functions keep no state of their own apart from the registered message number. Lists and
 * arrays belong to the caller and are changed in place.
 */
#include "blocks/BlockMessages.h"

#include <cstring>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "chartlib/data/DataProvider.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"

// The message for a name the block catalogues or the block folder cannot hold.
#define TEXT_FORBIDDEN_BLOCK_NAME "\xB0\xE5\xBF\xE9\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xBA\xAC\xD3\xD0 = [ ] \\ / \xBB\xF2 .. \xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB!"  // 板块名称不能含有 = [ ] \\ / 或 .. ，请重新输入!

// Registering the same string gives the same number to every caller in the session, so sender and
// receiver need share only the text.
UINT BlockCompileDataMessage() {
  static const UINT message = RegisterWindowMessage("Compile Data");
  return message;
}

int BlockMessageBox(CWnd* pOwner, LPCSTR pszText, LPCSTR pszCaption, UINT nType) {
  return ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, pszText, pszCaption, nType);
}

BOOL HasForbiddenBlockCharacters(const CString& strName) {
  const int nLength = strName.GetLength();
  for (int i = 0; i < nLength; ++i) {
    // Plain char is signed here, so without the cast a lead byte would be negative and fail the
    // test against 0x81.
    const unsigned char c = static_cast<unsigned char>(strName[i]);
    // The trail byte of a double-byte character may equal "[", "\\" or "]": it is skipped.
    if (c >= 0x81 && i + 1 < nLength) {
      // For the bytes 0x95 0x5C this steps onto 0x5C and the loop's own step passes it, so it is
      // not taken for a backslash. A lead byte at the very end has no trail byte and falls through
      // to the tests.
      ++i;
      continue;
    }
    if (c == '=' || c == '[' || c == ']' || c == '\\' || c == '/') return TRUE;
    // A single dot is allowed: "a.b" passes and "a..b" is refused.
    if (c == '.' && i + 1 < nLength && strName[i + 1] == '.') return TRUE;
  }
  return FALSE;
}

BOOL CheckBlockNameCharacters(CWnd* pOwner, const CString& strName) {
  if (!HasForbiddenBlockCharacters(strName)) return TRUE;
  WriteQuelboError("BlockMessages", __LINE__, "a block name with a forbidden character refused: " + strName);
  BlockMessageBox(pOwner, TEXT_FORBIDDEN_BLOCK_NAME, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

// The cheap checks come first and the overwrite question last, so the user is asked only about a
// name that is otherwise valid. The caller's string is trimmed even when the name is refused.
BOOL CheckNewBlockName(CWnd* pOwner, CString& strName, const CStringArray& shown) {
  strName.Trim();
  if (strName.IsEmpty()) {
    // 请输入或选择维护的板块
    BlockMessageBox(pOwner, "\xC7\xEB\xCA\xE4\xC8\xEB\xBB\xF2\xD1\xA1\xD4\xF1\xCE\xAC\xBB\xA4\xB5\xC4\xB0\xE5\xBF\xE9",
                    BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // The length is in bytes: 16 double-byte characters make 32 and pass, 17 make 34 and are
  // refused.
  if (strName.GetLength() > kMaxBlockNameBytes) {
    CString strText;
    // " \xB0\xE5\xBF\xE9\xC3\xFB\xB3\xC6\xB3\xA4\xB6\xC8\xB3\xAC\xB9\xFD\xD7\xEE\xB4\xF3\xCA\xFD: %i \xB8\xF6\xD7\xD6\xB7\xFB,\xCA\xE4\xC8\xEB\xBD\xAB\xB1\xBB\xD7\xD4\xB6\xAF\xC8\xA1\xCF\xFB! "  //  板块名称长度超过最大数: %i 个字符,输入将被自动取消! 
    strText.Format(" \xB0\xE5\xBF\xE9\xC3\xFB\xB3\xC6\xB3\xA4\xB6\xC8\xB3\xAC\xB9\xFD\xD7\xEE\xB4\xF3\xCA\xFD: %i "
                   "\xB8\xF6\xD7\xD6\xB7\xFB,\xCA\xE4\xC8\xEB\xBD\xAB\xB1\xBB\xD7\xD4\xB6\xAF\xC8\xA1\xCF\xFB! ",
                   kMaxBlockNameBytes);
    BlockMessageBox(pOwner, strText, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!CheckBlockNameCharacters(pOwner, strName)) return FALSE;
  for (INT_PTR i = 0; i < shown.GetSize(); ++i) {
    // The comparison is exact, so a name that differs only in case goes on to the file test below.
    if (shown[i] != strName) continue;
    // 板块名重复，加入不起效，输入将被自动取消!
    BlockMessageBox(pOwner,
                    "\xB0\xE5\xBF\xE9\xC3\xFB\xD6\xD8\xB8\xB4\xA3\xAC\xBC\xD3\xC8\xEB\xB2\xBB\xC6\xF0\xD0\xA7\xA3\xAC\xCA\xE4"
                    "\xC8\xEB\xBD\xAB\xB1\xBB\xD7\xD4\xB6\xAF\xC8\xA1\xCF\xFB!",
                    BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (PathExists(GetPathOfType(PATH_BLOCK, 0) + strName + ".blk")) {
    CString strText;
    // " "%s" \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xAC\xC7\xEB\xC8\xB7\xC8\xCF\xCA\xC7\xB7\xF1\xB8\xB2\xB8\xC7\xA3\xBF"  //  已经存在，请确认是否覆盖？
    strText.Format(" \"%s\" \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xAC\xC7\xEB\xC8\xB7\xC8\xCF\xCA\xC7\xB7\xF1\xB8\xB2\xB8\xC7\xA3\xBF",
                   strName.GetString());
    // Only "Yes" goes on, and nothing is overwritten here; the write is left to the caller.
    if (BlockMessageBox(pOwner, strText, BLOCK_TEXT_PROMPT_COLON, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  }
  return TRUE;
}

void ReportBlockWriteFailure(CWnd* pOwner, const CString& strName) {
  CString strText;
  // 保存板块%s失败，原文件未改动。
  strText.Format("\xB1\xA3\xB4\xE6\xB0\xE5\xBF\xE9%s\xCA\xA7\xB0\xDC\xA3\xAC\xD4\xAD\xCE\xC4\xBC\xFE\xCE\xB4\xB8\xC4\xB6\xAF\xA1\xA3",
                 strName.GetString());
  BlockMessageBox(pOwner, strText, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
}

int ExpandSubType(CDataProvider* pProvider, WORD wMarketType, CPtrArray& stocks) {
  // The array may already hold records from earlier calls, so the result is its growth and not its
  // size.
  const INT_PTR nBefore = stocks.GetSize();
  if (pProvider) {
    PageParams selector{};
    selector.Clear();
    selector.selector = 0x8100;
    selector.stock.m_wMarketType = wMarketType;
    int nCount = 0;
    pProvider->GetStockSet(&selector, &nCount, &stocks, nullptr);
    return int(stocks.GetSize() - nBefore);
  }
  // Held over the whole walk, so that the start, the count and the records come from one state of
  // the list.
  CStockListLock lock;
  MarketInfo* pMarket = GetMarketInfoOfType(wMarketType);
  const int nFirst = GetSubTypeStartIndex(wMarketType);
  const int nCount = GetSubTypeStockCount(wMarketType);
  // A start of 100 and a count of 3 visit 100, 101 and 102. A missing market or a negative start
  // gives no pass, and null records are skipped, so the result can be below nCount.
  for (int i = nFirst; pMarket && nFirst >= 0 && i < nFirst + nCount; ++i)
    if (StockRecord* pStock = pMarket->GetStockAt(i)) stocks.Add(pStock);
  return int(stocks.GetSize() - nBefore);
}

void FitListColumn(CListCtrl& list) {
  if (!list.GetSafeHwnd()) return;
  CRect client;
  list.GetClientRect(&client);
  if (list.GetHeaderCtrl() && list.GetHeaderCtrl()->GetItemCount() == 0)
    list.InsertColumn(0, "", LVCFMT_LEFT, client.Width());
  else
    list.SetColumnWidth(0, client.Width());
}

void SelectListRow(CListCtrl& list, int row) {
  if (row < 0 || row >= list.GetItemCount()) return;
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Selecting a row does not move the selection mark, and CBlockSubTypeSelect::OnOK reads the
  // mark.
  list.SetSelectionMark(row);
  list.EnsureVisible(row, FALSE);
}

CString ShortStockName(const StockRecord& stock) {
  // A name that fills all 8 bytes has no terminator within them, so the length is bounded.
  return CString(stock.m_szName, int(strnlen(stock.m_szName, 8)));
}

CString SubTypeDisplayName(const MarketInfo& market, int index) {
  CString name(market.m_szDisplayNames[index], int(strnlen(market.m_szDisplayNames[index], sizeof market.m_szDisplayNames[index])));
  name.Trim();
  return name;
}

CString BlockFolderPath() { return GetPathOfType(PATH_BLOCK, 0); }
CString UserCataloguePath() { return BlockFolderPath() + "UsrDefblock.def"; }
CString SystemCataloguePath() { return BlockFolderPath() + "block.def"; }

void AddBlockRow(CListCtrl& list, const CString& text) {
  list.InsertItem(LVIF_TEXT | LVIF_IMAGE, list.GetItemCount(), text, 0, 0, 9, 0);
}
