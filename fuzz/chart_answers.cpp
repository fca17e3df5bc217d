// Answers and pushes of the quote servers as the chart objects of a page take them: the first
// byte picks the object (a K-line page of days or minutes, an intraday page of today, of a past
// day or of several days, the quote table of the right-hand column and its lower pane); the
// second byte, when its top bit is clear, makes the record the object's own (the current
// sequence, the object as requester and its security), so that the readers past those checks
// are reached, and its bits 1 and 2 pick the security beside the stock or index of bit 0 (a
// Hong Kong security, a future or gold, a forex pair); the rest is the record. Each input gets
// a new object. The view has a data provider, as a page's view has, so that the tables that
// ask it for their settings go on to fill themselves.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/panes/CutTechAnalysis.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/CutRBottom.h"
#include "charts/panels/DrawRStockInfo.h"
#include "commlib/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/values/AllocHooks.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "tests/grid_table/ListedMarket.h"

namespace {

// A view over a real window that redraws nothing.
class QuietView : public CViewObject {
 public:
  QuietView() {
    SetDataProvider(&provider);
    wnd.CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
  }
  void RedrawObject(CKPBase*) override {}
  HWND GetSafeHwnd() override { return wnd.GetSafeHwnd(); }
  CWnd* GetWindow() override { return &wnd; }
  int OnViewCommand(UINT, LPARAM) override { return 1; }
  UINT TrackObjectMenu(int, CKPBase*, UINT, CMenu*, POINT) override { return 0; }

  CWnd wnd;
  CDataProvider provider;
};


struct Program {
  Program() {
    fuzz::Home();
    InstallDefaultAllocHooks();
    GetPublicData()->LoadOptionCatalogue();
    fuzz::AddChartMarket();
    AddMarket(0x2100, 1000, {{"00005", 10000}});
    AddMarket(0x5500, 100, {{"GC", 10000}});
    AddMarket(0x5900, 100, {{"AUT+D", 10000}});
    AddMarket(0x8100, 10000, {{"EURUSD", 10000}});
  }
  // The stock or the index of the pages' market, or the security of another market.
  StockRecord* Listed(uint8_t flags) const {
    const bool first = flags & 1;
    switch ((flags >> 1) & 3) {
      case 1: return ::Listed(0x2100, "00005");
      case 2: return first ? ::Listed(0x5900, "AUT+D") : ::Listed(0x5500, "GC");
      case 3: return ::Listed(0x8100, "EURUSD");
      default: break;
    }
    StockKey key{};
    key.Set(first ? 0x1100 : 0x1101, first ? "1A0001" : "600000");
    return FindStockOrDefault(&key);
  }
  QuietView view;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Program program;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const uint8_t flags = in.Byte();
  StockRecord* pStock = program.Listed(flags);
  if (!pStock) __builtin_trap();
  std::unique_ptr<CKPBase> object;
  const CRect rc(0, 0, 400, 300);
  switch (kind % 6) {
    case 0:
    case 1: {
      CStringArray none;
      // Days, or minute bars of 1, 5 or 60 minutes.
      static const int kPeriods[4] = {6, 1, 2, 5};
      object = std::make_unique<CCutTechAnalysis>(&program.view, pStock, &none, kind % 6 == 0 ? 6 : kPeriods[(kind >> 3) & 3],
                                                  0, 4, 0);
      object->AttachToView(&program.view, 1);
      break;
    }
    case 2:
    case 3: {
      // Today, one past day (by its date or not), several days, with ticks.
      static const DWORD kStyles[4] = {TRENDSTYLE_HISTORY, TRENDSTYLE_HISTORY | TRENDSTYLE_HISTORY_DATE,
                                       TRENDSTYLE_MULTI_DAY, TRENDSTYLE_TICKS};
      const DWORD style = TRENDSTYLE_FACTORY | (kind % 6 == 2 ? 0 : kStyles[(kind >> 3) & 3]);
      object = std::make_unique<CCutStockTrend>(CRect(), &program.view, pStock, style);
      object->SetRect(&rc, nullptr);
      break;
    }
    case 4: {
      auto info = std::make_unique<CDrawRStockInfo>(CRect(), (kind >> 3) % 5);
      info->SetOwner(&program.view);
      info->BuildRows(&program.view);
      info->SetStockList(pStock, 1, &program.view);
      info->SetRect(&rc, &program.view);
      object = std::move(info);
      break;
    }
    default: {
      auto pane = std::make_unique<CCutRBottom>(CRect(), pStock, &program.view);
      pane->SetPanelMode((kind >> 3) & 3);
      const CRect tall(0, 0, 240, 700);
      pane->SetRect(&tall, &program.view);
      object = std::move(pane);
      break;
    }
  }
  std::vector<BYTE> record(in.data, in.data + in.size);
  if (!(flags & 0x80)) {
    if (record.size() > 2) record[2] = GetPacketSequence();
    const INT32 id = static_cast<INT32>(object->GetId());
    if (record.size() >= 8) std::memcpy(record.data() + 4, &id, 4);
    if (record.size() >= 16) std::memcpy(record.data() + 8, &pStock->m_Key, 8);
  }
  CommNotify notice{};
  notice.size = sizeof notice;
  notice.kind = COMM_RECEIVED;
  notice.code = COMM_COMPLETE;
  notice.total = notice.done = static_cast<DWORD>(record.size());
  notice.data = record.empty() ? nullptr : record.data();
  object->OnAnswer(&notice, &program.view);
  object.reset();
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  return 0;
}
