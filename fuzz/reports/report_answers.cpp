// Answers and pushes of the quote servers as the detail lists and the ranking lists take them:
// the first byte picks the list (the daily bars 0x0402, the price levels of a day
// 0x0602/0x0607/0x0608, the index minutes 0x0605, the ticks 0x0601 and their pushes 0x0A06,
// the nine ranking lists of one 0x0205 answer, then the price-level table, the order-book
// history, the big-order list, the block report's quote answer and a ranking page's nine
// panes); the second byte, when its top bit is clear, makes the record the list's own (the
// current sequence, the list as requester and its security); the rest is the record. The lists
// are made anew for each input, each in a window of its own, over one market of a stock and an
// index.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "fuzz/FuzzAnswers.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "reports/analysis/GridBlockReport.h"
#include "reports/right/GridBuySellOrder.h"
#include "reports/right/GridHisBuySellOrder.h"
#include "reports/detail/GridMajorIndexDetail.h"
#include "reports/detail/GridMassData.h"
#include "reports/quote/GridSpread.h"
#include "reports/detail/GridTechDetail.h"
#include "reports/detail/GridTrendDetail.h"
#include "reports/quote/QevGridTableSpe.h"
#include "reports/tables/RankingPanes.h"

namespace {

struct ReportAnswersProgram {
  ReportAnswersProgram() {
    fuzz::Home();
    fuzz::AddChartMarket();
    parent.CreateEx(0, AfxRegisterWndClass(0), "lists", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr);
  }
  CWnd parent;
};

// A detail list of a class for the security, made as its table window makes it.
CKPGridTable* NewDetail(CGridTableDetailBase* pGrid, CWnd* pParent, WORD wType, const char* pszCode) {
  if (!pGrid->Create(CRect(0, 0, 600, 400), pParent, 101, 0x50810000)) __builtin_trap();
  PageParams pp;
  pp.Clear();
  pp.stock.Set(wType, pszCode);
  pGrid->SetPageParams(&pp);
  CGridStyleInfo style;
  style.flags = GSI_REBUILD_COLUMNS;
  style.rowCount = 1;
  style.fixedRowCount = 1;
  pGrid->ApplyStyleInfo(&style);
  return pGrid;
}

// Destroys a list's window and the list, which may delete itself with its window.
void DestroyGrid(CKPGridTable* pGrid) {
  const BOOL bDeletesItself = pGrid->m_bAutoDelete;
  pGrid->DestroyWindow();
  if (!bDeletesItself) delete pGrid;
}

}  // namespace

QUELBO_FUZZ_TARGET(report_answers)(const uint8_t* data, size_t size) {
  static ReportAnswersProgram program;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const uint8_t flags = in.Byte();
  std::vector<BYTE> record(in.data, in.data + in.size);
  const bool index = flags & 1;
  const WORD wType = index ? 0x1100 : 0x1101;
  const char* pszCode = index ? "1A0001" : "600000";
  if (kind % 10 == 4) {
    // The nine ranking lists, each bound to its category.
    CQevGridTableSpe* lists[RANKING_CATEGORY_COUNT];
    for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
      lists[i] = new CQevGridTableSpe;
      if (!lists[i]->Create(CRect(0, 0, 300, 200), &program.parent, UINT(200 + i), 0x50810000)) __builtin_trap();
      lists[i]->SetCategory(GetRankingCategory(i));
      CGridStyleInfo style;
      style.flags = GSI_REBUILD_COLUMNS;
      style.rowCount = 1;
      lists[i]->ApplyStyleInfo(&style);
    }
    if (!(flags & 0x80) && record.size() > 2) record[2] = GetPacketSequence();
    DistributeRankingAnswer(record.empty() ? nullptr : record.data(), static_cast<int>(record.size()));
    fuzz::TakeMessages();
    for (CQevGridTableSpe* list : lists) DestroyGrid(list);
    fuzz::TakeMessages();
    return 0;
  }
  if (kind % 10 == 9) {
    // A ranking page's own nine panes over the page's market.
    PageParams pp;
    pp.Clear();
    pp.stock.Set(wType, pszCode);
    CRankingPanes panes;
    if (!panes.Create(&program.parent, &pp, 300)) __builtin_trap();
    if (!(flags & 0x80) && record.size() > 2) record[2] = GetPacketSequence();
    const CommNotify notice = fuzz::ReceivedNotice(record);
    panes.OnAnswer(&notice);
    fuzz::TakeMessages();
    panes.Destroy();
    fuzz::TakeMessages();
    return 0;
  }
  CKPGridTable* pGrid;
  CGridBlockReport* pBlocks = nullptr;
  switch (kind % 10) {
    case 0: pGrid = NewDetail(new CGridTechDetail, &program.parent, wType, pszCode); break;
    case 1: pGrid = NewDetail(new CGridHisBuySellOrder, &program.parent, wType, pszCode); break;
    case 2: pGrid = NewDetail(new CGridMajorIndexDetail, &program.parent, wType, pszCode); break;
    case 5: pGrid = NewDetail(new CGridSpread, &program.parent, wType, pszCode); break;
    case 6: {
      auto* pBook = new CGridBuySellOrder;
      if (!pBook->Create(CRect(0, 0, 300, 400), &program.parent, 101, 0x50810000)) __builtin_trap();
      pGrid = pBook;
      break;
    }
    case 7: {
      auto* pMass = new CGridMassData;
      if (!pMass->Create(CRect(0, 0, 300, 400), &program.parent, 101, 0x50810000)) __builtin_trap();
      pMass->SetBand(4, 8);
      pGrid = pMass;
      break;
    }
    case 8:
      pGrid = pBlocks = new CGridBlockReport;
      if (!pBlocks->Create(CRect(0, 0, 600, 400), &program.parent, 101, 0x50810000)) __builtin_trap();
      // The report has asked for the quotes of its blocks.
      pBlocks->m_awaitingQuotes = 1;
      break;
    default: pGrid = NewDetail(new CGridTrendDetail, &program.parent, wType, pszCode); break;
  }
  if (!(flags & 0x80)) {
    if (record.size() > 2) record[2] = GetPacketSequence();
    const INT32 requester = pGrid->GetRequesterKey();
    if (record.size() >= 8) std::memcpy(record.data() + 4, &requester, 4);
    StockKey key{};
    key.Set(wType, pszCode);
    if (record.size() >= 16) std::memcpy(record.data() + 8, &key, 8);
  }
  const CommNotify notice = fuzz::ReceivedNotice(record);
  if (pBlocks)
    pBlocks->OnCommData(0, reinterpret_cast<LPARAM>(&notice));
  else
    pGrid->OnAnswer(0, reinterpret_cast<LPARAM>(&notice));
  fuzz::TakeMessages();
  DestroyGrid(pGrid);
  fuzz::TakeMessages();
  return 0;
}
