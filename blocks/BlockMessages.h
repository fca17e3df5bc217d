// The block dialogs' messages to the user, the rules of block names that they share, and the
// securities of a market sub-type.
#pragma once

#include <functional>

#include "platform/platform.h"

#define BLOCK_TEXT_PROMPT "\xCC\xE1\xCA\xBE"         // 提示
#define BLOCK_TEXT_PROMPT_COLON "\xCC\xE1\xCA\xBE\xA3\xBA"  // 提示：
#define BLOCK_TEXT_OWN "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9"  // 自选板块
#define BLOCK_TEXT_USER_CATEGORY "\xD7\xD4\xB6\xA8\xD2\xE5\xB0\xE5\xBF\xE9"  // 自定义板块
#define BLOCK_TEXT_ALL_BLOCKS "\xC8\xAB\xB2\xBF\xB0\xE5\xBF\xE9"  // 全部板块

// The registered message "Compile Data" of the block dialogs and their parents.
UINT BlockCompileDataMessage();

// The longest block name, in bytes.
constexpr int kMaxBlockNameBytes = 32;

// A message box of the block dialogs (text, caption, type): the pressed button.
int BlockMessageBox(CWnd* pOwner, LPCSTR pszText, LPCSTR pszCaption, UINT nType);

// A name the catalogues and the block folder cannot hold: the catalogues split a key at its
// first "=" and read "[" and "]" as a category's bounds, and a path separator or ".." would
// put the block's file outside the block folder.
BOOL HasForbiddenBlockCharacters(const CString& strName);
// FALSE after a message to the user (and a line in the run log) for such a name.
BOOL CheckBlockNameCharacters(CWnd* pOwner, const CString& strName);

// Checks a new block's name against the names shown in its category: empty, too long, a
// forbidden character, a repeat, and a block file of that name elsewhere (the overwrite
// question). FALSE after a message (or a "No"), with the name trimmed in place.
BOOL CheckNewBlockName(CWnd* pOwner, CString& strName, const CStringArray& shown);

// "保存板块%s失败，原文件未改动。" for a block whose write failed.
void ReportBlockWriteFailure(CWnd* pOwner, const CString& strName);

class CDataProvider;
// Appends the securities of a market sub-type (the provider's expansion of a sub-type page;
// without a provider, the sub-type's run of the security list); their number.
int ExpandSubType(CDataProvider* pProvider, WORD wMarketType, CPtrArray& stocks);

class MarketInfo;
// The one column of a list in report mode spans the list (made when missing).
void FitListColumn(CListCtrl& list);
// Selects, focuses and shows a row, as a click would, so that the list reports it.
void SelectListRow(CListCtrl& list, int row);
class StockRecord;
// The first 8 bytes of a security's name, as the block tools show it.
CString ShortStockName(const StockRecord& stock);
// A sub-type's display name, trimmed.
CString SubTypeDisplayName(const MarketInfo& market, int index);

// The block folder and its two catalogues.
CString BlockFolderPath();
CString UserCataloguePath();
CString SystemCataloguePath();
// Appends a row with the block image.
void AddBlockRow(CListCtrl& list, const CString& text);
