// Answers and pushes the report's quote table takes: the first byte picks the record's type
// (quotes 0x0201, a sorted page 0x0203, 0x0901, the queue 0x0509, the quote push 0x0A01 and
// the 0x0AAA push); the second byte, when its top bit is clear, makes the record the table's
// own (the current sequence and the table as requester); the rest is the record from its
// ninth byte on. The table lists a stock, an index, a Hong Kong security, a future and a
// forex pair, every quote column shown, each in a market of its own.
#include <cstdint>
#include <cstring>
#include <string.h>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "fuzz/FuzzWindows.h"
#include "grid/ColumnCatalogue.h"
#include "grid/KPGridTable.h"
#include "platform/platform.h"
#include "tests/grid_table/ListedMarket.h"

namespace {

struct Security {
  WORD type;
  const char* code;
  int unit;
};
constexpr Security kListed[] = {
    {0x1101, "600000", 1000}, {0x1200, "399001", 100}, {0x2100, "00005", 1000}, {0x5500, "GC", 100}, {0x8100, "EURUSD", 10000},
};

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

struct ReportTableProgram {
  ReportTableProgram() {
    fuzz::Home();
    // The program's settings, as the grid reads them (its row heights among them).
    CWinApp* pApp = new CWinApp("ReportTableFuzz");
    pApp->m_pszProfileName = strdup(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");  // the application frees it
    fuzz::AnswerModalDialogs();
    // The grid's fonts and row heights come from the options.
    GetPublicData()->LoadOptionCatalogue();
    BuildColumnCatalogue();
    std::vector<StockRecord*> stocks;
    for (const Security& l : kListed) {
      AddMarket(l.type, l.unit, {{l.code, 10000}});
      stocks.push_back(Listed(l.type, l.code));
    }
    parent.CreateEx(0, AfxRegisterWndClass(0), "report", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1600, 2000, nullptr,
                    nullptr);
    if (!table.Create(CRect(0, 0, 1600, 2000), &parent, 0)) __builtin_trap();
    // Every column a quote filler writes.
    for (WORD id = 10047; id <= 10191; ++id) table.AddCatalogueColumns(id);
    CGridStyleInfo info;
    info.flags = GSI_REBUILD_COLUMNS;
    info.rowCount = (int)stocks.size() + 1;
    info.fixedRowCount = 1;
    table.ApplyStyleInfo(&info);
    Pump();
    table.SetStocksFromArray(stocks.data(), (int)stocks.size());
    for (int r = 1; r <= (int)stocks.size(); ++r) table.RefreshRowCells(r, nullptr, 1);
    Pump();
  }
  CWnd parent;
  // Kept to the end of the process, as the program keeps its report page.
  CKPGridTable& table = *new CKPGridTable;
};

}  // namespace

QUELBO_FUZZ_TARGET(report_table)(const uint8_t* data, size_t size) {
  static ReportTableProgram program;
  fuzz::Input in{data, size};
  static const WORD kTypes[] = {0x0201, 0x0203, 0x0901, 0x0509, 0x0A01, 0x0AAA};
  const WORD type = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
  const uint8_t flags = in.Byte();
  std::vector<BYTE> record(8, 0);
  std::memcpy(record.data(), &type, 2);
  record.insert(record.end(), in.data, in.data + in.size);
  if (!(flags & 0x80)) {
    record[2] = GetPacketSequence();
    const INT32 requester = program.table.GetRequesterKey();
    std::memcpy(record.data() + 4, &requester, 4);
  }
  CommNotify notify{};
  notify.size = sizeof notify;
  notify.kind = COMM_RECEIVED;
  notify.code = COMM_COMPLETE;
  notify.data = record.data();
  notify.total = notify.done = (DWORD)record.size();
  program.table.OnAnswer(0, reinterpret_cast<LPARAM>(&notify));
  Pump();
  return 0;
}
