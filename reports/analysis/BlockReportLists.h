// The process-wide lists of the hot-block report: every system block with its member
// securities (filled by the loading thread and handed over on the user-interface thread),
// the current quote of every member (filled from the server's answer) and the loading flag.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/securities/StockKey.h"
#include "platform/platform.h"

class StockRecord;

// A block and its members as its block file names them.
struct BlockStockList {
  CString name;
  CPtrArray stocks;  // StockRecord*, owned by the security list
};

// Today's values of a member security, as the quote server sent them.
struct CurrentQuote {
  StockKey key{};
  INT32 open = 0;
  INT32 latest = 0;
  UINT32 volume = 0;  // hands
  float amount = 0;
};

using BlockListVector = std::vector<std::unique_ptr<BlockStockList>>;
using CurrentQuoteMap = std::map<std::string, CurrentQuote>;  // by 6-character code

BlockListVector& GetReportBlockLists();
CurrentQuoteMap& GetCurrentQuoteMap();
// The loading flag is the block statistics' running flag (tools/common/DlgCalcProgress.h):
// 1 while a loading thread runs; closing the progress window clears it, which stops the
// thread.

void ClearBlockLists();
void ClearQuoteMap();
// The first block of that name (case-insensitive), or -1.
int FindBlockIndex(LPCSTR name);
// The current quote of a security, or null.
const CurrentQuote* FindCurrentQuote(const StockRecord* pStock);

// What a loading thread hands the grid with its last message: the block lists and the
// category names it read, or the reason it stopped (empty when stopped quietly).
struct BlockLoadResult {
  BlockListVector lists;
  std::vector<CString> categories;
  CString reason;
};

// "Compile Data" kinds from the loading thread to the grid window (all posted; lParam a
// BlockLoadResult the grid takes over, or the progress in ten-thousandths).
enum : WPARAM { BLOCK_LISTS_READY = 12, BLOCK_LOADING_ENDED = 33, BLOCK_LOADING_PROGRESS = 34 };

// Sets the loading flag and starts the thread for the grid window; FALSE (flag cleared)
// when the thread cannot be made. The caller tests the flag first.
BOOL StartBlockLoadingThread(HWND hGrid);
// The categories' blocks: the section of the category in UsrDefblock.def (else block.def),
// or every system block for "全部系统板块"; indexes into the block lists.
void ReadCategoryBlockIndexes(const CString& category, CDWordArray& indexes);
