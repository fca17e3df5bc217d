// What the info windows take from outside: the first byte picks the reader (the news ticker's
// dynnews.ini, an answer or push the ticker takes, a research-report list answer with its
// comma-separated rows, the express notices' ring file PrompList.dat, the titles an info
// index page lists); the rest is the file or the record. The ticker shows text items,
// announcements and an item of the listed stock, so that its quote answers reach a row.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "core/base/Paths.h"
#include "core/base/Folders.h"
#include "core/securities/StockRecord.h"
#include "fuzz/FuzzAnswers.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "fuzz/FuzzWindows.h"
#include "info/service/InfoPromptList.h"
#include "info/service/MekStockYjbg.h"
#include "info/web/DynNewsSettings.h"
#include "info/web/QevDynNews.h"
#include "platform/platform.h"
#include "tests/grid_table/ListedMarket.h"
#include "views/pages/ViewInfoIndex.h"

namespace {

struct InfoWindowsProgram {
  InfoWindowsProgram() {
    fuzz::Home();
    fuzz::AnswerModalDialogs();
    fuzz::AddChartMarket();
    main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    bar.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_POPUP | WS_VISIBLE, 0, 0, 800, 40, nullptr, nullptr);
    GetDynNewsSettings().m_wFlags = DYNNEWS_HORIZONTAL | DYNNEWS_TEXT_ITEMS | DYNNEWS_ANNOUNCEMENTS;
    ticker = CreateDynNews(&bar, &main, nullptr);
    if (!ticker) __builtin_trap();
    ticker->MoveWindow(0, 0, 600, 26);
    page.CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr);
    index = new CViewInfoIndex;
    if (!index->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &page, 30999, nullptr))
      __builtin_trap();
  }
  // The ticker's items again from dynnews.ini, with the listed stock's item.
  void Rebuild() {
    ticker->RebuildItems();
    StockKey key{};
    key.Set(0x1101, "600000");
    if (StockRecord* pStock = FindStockOrDefault(&key)) {
      auto* pItem = new DynNewsItem;
      pItem->m_strText = pStock->GetName();
      pItem->m_pData = pStock;
      pItem->m_nImage = DYNNEWS_IMAGE_STOCK;
      ticker->m_items.push_back(pItem);
    }
    ticker->LayoutStrip(nullptr);
  }
  CWnd main, bar, page;
  CQevDynNews* ticker = nullptr;
  CViewInfoIndex* index = nullptr;
};

}  // namespace

QUELBO_FUZZ_TARGET(info_windows)(const uint8_t* data, size_t size) {
  static InfoWindowsProgram program;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const std::vector<BYTE> record(in.data, in.data + in.size);
  const CString text(reinterpret_cast<const char*>(in.data), static_cast<int>(in.size));
  switch (kind % 5) {
    case 0:
      fuzz::WriteFile("Setting/dynnews.ini", in.data, in.size);
      program.Rebuild();
      break;
    case 1: {
      // The ticker brings only an existing dynnews.ini up to date.
      static const bool settings = (fuzz::WriteFile("Setting/dynnews.ini", data, 0), true);
      (void)settings;
      const CommNotify notice = fuzz::ReceivedNotice(record);
      program.ticker->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notice));
      break;
    }
    case 2: {
      int rows = 0;
      BuildReportRows(text, "http://host.invalid/report?f=[WJ]", (kind & 8) ? "http://host.invalid/a?f=[WZWJ]&t=[LX]" : "",
                      1 + (kind >> 3) % 4, rows);
      break;
    }
    case 3: {
      const CString file = GetPromptListFile();
      if (file.IsEmpty()) break;
      CreatePathFolders(file, FALSE);
      CFile out;
      if (!out.Open(file, CFile::modeCreate | CFile::modeWrite)) break;
      out.Write(in.data, UINT(in.size));
      out.Close();
      for (const InfoPromptRecord& notice : ReadPromptList()) {
        FormatPromptRow(notice);
        IsInfoPromptWanted(notice);
      }
      break;
    }
    default: {
      program.index->InsertTitles(record.empty() ? nullptr : record.data(), static_cast<int>(record.size()));
      break;
    }
  }
  fuzz::TakeMessages();
  return 0;
}
