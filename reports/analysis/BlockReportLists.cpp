// The hot-block report's process-wide lists and the thread that reads the block files.
#include "reports/analysis/BlockReportLists.h"

#include <cstring>
#include <thread>

#include "core/base/RegisteredMessages.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "tools/common/DlgCalcProgress.h"

namespace {

constexpr char kLoaderAllBlocks[] = "\xC8\xAB\xB2\xBF\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9";  // 全部系统板块
// "对不起，没有板块定义文件。\n请用数据下载功能更新板块数据后再执行本功能！"
constexpr char kLoaderNoBlocks[] =
    "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xC3\xBB\xD3\xD0\xB0\xE5\xBF\xE9\xB6\xA8\xD2\xE5\xCE\xC4\xBC\xFE\xA1\xA3\n"
    "\xC7\xEB\xD3\xC3\xCA\xFD\xBE\xDD\xCF\xC2\xD4\xD8\xB9\xA6\xC4\xDC\xB8\xFC\xD0\xC2\xB0\xE5\xBF\xE9\xCA\xFD\xBE\xDD"
    "\xBA\xF3\xD4\xD9\xD6\xB4\xD0\xD0\xB1\xBE\xB9\xA6\xC4\xDC\xA3\xA1";

struct BlockReportListsStore {
  BlockListVector lists;
  CurrentQuoteMap quotes;
};
// The store is built on first use and shared by all the accessors below. It has no lock, and the
// loader thread does not touch it.
BlockReportListsStore& ReportListsStore() {
  static BlockReportListsStore s_store;
  return s_store;
}

// The loader polls this between steps; once the flag reads 0 it stops at the next check.
bool BlockLoadingGoesOn() { return BlockStatisticsRunningFlag() != 0; }

CString BlockCatalogueFile(LPCSTR name) { return GetPathOfType(PATH_BLOCK, 0) + name; }

// The section names of the user catalogue, else of the system one.
void ReadBlockCategoryNames(CStringArray& names) {
  // The system catalogue is read only when the user's yields no section names; the two are not
  // merged.
  if (!CPublicData::ReadSectionKeys(nullptr, names, BlockCatalogueFile("UsrDefblock.def"), ""))
    CPublicData::ReadSectionKeys(nullptr, names, BlockCatalogueFile("block.def"), "");
}

void PostBlockLoadResult(HWND hGrid, WPARAM kind, BlockLoadResult* pResult) {
  // A posted result belongs to the receiver, which has to delete it. If the post fails, for
  // instance because the window is gone, it is freed here.
  if (!::PostMessage(hGrid, g_nMsgCompileData, kind, reinterpret_cast<LPARAM>(pResult))) delete pResult;
}

// Progress travels as ten-thousandths, rounded: 0.05 arrives as 500.
void PostBlockLoadProgress(HWND hGrid, double fraction) {
  ::PostMessage(hGrid, g_nMsgCompileData, BLOCK_LOADING_PROGRESS, LPARAM(fraction * 10000 + 0.5));
}

// The block files of the block folder: the watch list that the public data's list puts first
// is the user's own, not a system block.
void SystemBlockNames(CStringArray& names) {
  names.RemoveAll();
  if (CPublicData* pData = GetPublicData()) pData->GetBlockList(BLOCK_LIST_FILES, &names, nullptr, "");
  // Going backwards keeps the indexes of the entries still to be checked valid after a removal.
  for (INT_PTR i = names.GetSize() - 1; i >= 0; --i)
    if (names[i].CompareNoCase(BLOCK_OWN_NAME) == 0) names.RemoveAt(i);
}

// Reads every system block and the category names into lists of its own; they reach the
// grid only with the last message, so the grid never sees a half-filled list.
void LoadBlockLists(HWND hGrid) {
  // From here on each return hands pResult over through PostBlockLoadResult, whether the loading
  // finished, was stopped or found nothing. A new exit must do the same or the result leaks.
  auto* pResult = new BlockLoadResult;
  CPublicData* pData = GetPublicData();
  CStringArray names;
  SystemBlockNames(names);
  if (!BlockLoadingGoesOn()) return PostBlockLoadResult(hGrid, BLOCK_LOADING_ENDED, pResult);
  PostBlockLoadProgress(hGrid, 0.05);
  // SystemBlockNames adds nothing when there is no public data, so this exit covers that case too,
  // before pData is used in the loop.
  if (names.IsEmpty()) {
    pResult->reason = kLoaderNoBlocks;
    return PostBlockLoadResult(hGrid, BLOCK_LOADING_ENDED, pResult);
  }
  const INT_PTR n = names.GetSize();
  for (INT_PTR i = 0; i < n; ++i) {
    if (!BlockLoadingGoesOn()) return PostBlockLoadResult(hGrid, BLOCK_LOADING_ENDED, pResult);
    auto pList = std::make_unique<BlockStockList>();
    pList->name = names[i];
    // A block file that cannot be read leaves the block without members.
    pData->ReadBlockFile(&pList->stocks, names[i], FALSE, nullptr, nullptr, nullptr);
    pResult->lists.push_back(std::move(pList));
    // Blocks take the bar from 5% towards 70%: with four blocks, the third one (i = 2) posts
    // 0.375, that is 3750.
    PostBlockLoadProgress(hGrid, 0.05 + 0.65 * double(i) / double(n));
  }
  CStringArray categories;
  ReadBlockCategoryNames(categories);
  // The entry for all system blocks comes first, ahead of the catalogue's names.
  // ReadCategoryBlockIndexes recognises it by this same text.
  pResult->categories.push_back(kLoaderAllBlocks);
  const INT_PTR m = categories.GetSize();
  for (INT_PTR j = 0; j < m; ++j) {
    if (!BlockLoadingGoesOn()) return PostBlockLoadResult(hGrid, BLOCK_LOADING_ENDED, pResult);
    pResult->categories.push_back(categories[j]);
    PostBlockLoadProgress(hGrid, 0.7 + 0.15 * double(j) / double(m));
  }
  PostBlockLoadProgress(hGrid, 0.85);
  PostBlockLoadResult(hGrid, BLOCK_LISTS_READY, pResult);
}

}  // namespace

BlockListVector& GetReportBlockLists() { return ReportListsStore().lists; }
CurrentQuoteMap& GetCurrentQuoteMap() { return ReportListsStore().quotes; }

void ClearBlockLists() { ReportListsStore().lists.clear(); }
void ClearQuoteMap() { ReportListsStore().quotes.clear(); }

// Compares without regard to case and returns the first match, or -1 for a null or unknown name.
// The index holds only until the lists change.
int FindBlockIndex(LPCSTR name) {
  const BlockListVector& lists = ReportListsStore().lists;
  for (size_t i = 0; name && i < lists.size(); ++i)
    if (lists[i] && lists[i]->name.CompareNoCase(name) == 0) return int(i);
  return -1;
}

// The pointer leads into the shared map, so it must not be kept past ClearQuoteMap.
const CurrentQuote* FindCurrentQuote(const StockRecord* pStock) {
  if (!pStock) return nullptr;
  const CurrentQuoteMap& quotes = ReportListsStore().quotes;
  const auto it = quotes.find(std::string(LPCSTR(pStock->GetCode())));
  return it == quotes.end() ? nullptr : &it->second;
}

BOOL StartBlockLoadingThread(HWND hGrid) {
  // Set before the thread starts, because the loader checks the flag early and would end at once
  // on 0.
  BlockStatisticsRunningFlag() = 1;
  try {
    std::thread([hGrid] {
      try {
        LoadBlockLists(hGrid);
      } catch (...) {
        // An exception leaving the thread function would terminate the program. The message then
        // carries a null result, so the receiver has to allow for that.
        PostBlockLoadResult(hGrid, BLOCK_LOADING_ENDED, nullptr);
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread came into being, so no message will follow; the flag is taken back and the caller
    // learns it from FALSE.
    BlockStatisticsRunningFlag() = 0;
    return FALSE;
  }
  return TRUE;
}

// Turns a category into positions in the shared block lists, so those must be filled first. The
// user catalogue again goes before the system one.
void ReadCategoryBlockIndexes(const CString& category, CDWordArray& indexes) {
  indexes.RemoveAll();
  CStringArray names;
  if (category.CompareNoCase(kLoaderAllBlocks) == 0) {
    SystemBlockNames(names);
  } else if (!CPublicData::ReadSectionKeys(category, names, BlockCatalogueFile("UsrDefblock.def"), "")) {
    CPublicData::ReadSectionKeys(category, names, BlockCatalogueFile("block.def"), "");
  }
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    const int nIndex = FindBlockIndex(names[i]);
    // Names without a loaded list are skipped: lookups of 4, -1 and 7 leave 4 and 7.
    if (nIndex >= 0) indexes.Add(DWORD(nIndex));
  }
}
