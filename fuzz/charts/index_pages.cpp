// Answers and pushes of the quote servers as the index pages and the index panels take them:
// the first byte picks the object (the index trend with its lead lines, the breadth page of ADL
// and BBI, the grid of several indexes, the Shanghai and Shenzhen index grid, the right-hand
// index trend or, with bit 3, its detail, the right-hand index quote table or, with bit 3, the
// star field of the security's market); its bits 3 and 4 pick the breadth page's kind. The second byte, when its top bit is clear, makes the record
// the object's own (the current sequence, the object as requester and its security); its bit 0
// shows a stock instead of the index. The rest is the record. Each input gets a new object.
#include <cstdint>
#include <memory>

#include "chartlib/objects/KPBase.h"
#include "charts/intraday/CutMajorIndexADLBBI.h"
#include "charts/intraday/CutMajorIndexTrend.h"
#include "charts/intraday/CutMulIndex.h"
#include "charts/intraday/CutSHSZIndex.h"
#include "charts/panels/manager/CutRIndex.h"
#include "charts/panels/quotes/DrawRIndexInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "fuzz/FuzzChartView.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "core/securities/PageParams.h"
#include "platform/platform.h"
#include "studies/StarField.h"

namespace {

struct IndexPagesProgram {
  IndexPagesProgram() {
    fuzz::StartChartProgram();
  }
  fuzz::QuietView view;
};

}  // namespace

QUELBO_FUZZ_TARGET(index_pages)(const uint8_t* data, size_t size) {
  static IndexPagesProgram program;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const uint8_t flags = in.Byte();
  StockKey key{};
  key.Set(flags & 1 ? 0x1101 : 0x1100, flags & 1 ? "600000" : "1A0001");
  StockRecord* pStock = FindStockOrDefault(&key);
  if (!pStock) __builtin_trap();
  const CRect rc(0, 0, 600, 400);
  std::unique_ptr<CKPBase> object;
  switch (kind % 6) {
    case 0: object = std::make_unique<CCutMajorIndexTrend>(rc, pStock, &program.view); break;
    case 1: object = std::make_unique<CCutMajorIndexADLBBI>(rc, &program.view, pStock, (kind >> 3) & 3); break;
    case 2: object = std::make_unique<CCutMulIndex>(rc, pStock, &program.view); break;
    case 3: object = std::make_unique<CCutSHSZIndex>(rc, pStock, &program.view); break;
    case 4:
      if (kind & 8)
        object = std::make_unique<CCutRIndexDetail>(pStock, &program.view);
      else
        object = std::make_unique<CCutRIndexTrend>(pStock, &program.view);
      break;
    default: {
      if (kind & 8) {
        // The stars of the securities of the stock's or the index's market.
        auto star = std::make_unique<CCutStarField>(&program.view, pStock, 0);
        PageParams page{};
        page.type = 114;
        page.stock = pStock->m_Key;
        star->LoadPage(&page);
        // The stars the records alone give, as a page whose columns need no server data
        // has them, so that a push finds stars to move.
        star->BuildStars(nullptr, 0, 0, 0);
        object = std::move(star);
        break;
      }
      auto info = std::make_unique<CDrawRIndexInfo>(CRect());
      info->SetOwner(&program.view);
      info->SetStockList(pStock, 1, &program.view);
      object = std::move(info);
      break;
    }
  }
  object->SetRect(&rc, &program.view);
  fuzz::DeliverAnswer(object.get(), &program.view, pStock, flags & 0x80, in.data, in.size);
  object.reset();
  fuzz::TakeMessages();
  return 0;
}
