// Answers and pushes of the quote servers as a multi-chart page takes them, through the page
// view as its frame hands them on: the first byte picks the page with its bits 0 and 1 (the
// comprehensive ranking page, several securities side by side, or the periods of one
// security), its bit 2 puts the index first and its bit 3 picks the A-share ranking or K-line
// panes of the securities; the second byte, when its top bit is clear, makes the record the
// page's own (the current sequence and, for the chart panes, a pane's security and one of its
// objects as requester, picked by bits 0 to 6); the rest is the record. The pages are opened
// in a headless program of the real page document and frame, each at its first input, and
// take the inputs after it as a page on the screen takes one answer after another.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "chartlib/objects/KPBase.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "frames/ChildFrame.h"
#include "frames/DataSide.h"
#include "fuzz/FuzzAnswers.h"
#include "fuzz/FuzzChartView.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "fuzz/FuzzWindows.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "views/pages/ViewMulti.h"

namespace {

struct MultiProgram {
  CWinApp* pApp;
  CMDIFrameWnd* pMain;
  CKPMultiDocTemplate* pTemplate;
  CPtrArray stocks;  // the pages' stock and index

  MultiProgram() {
    fuzz::StartChartProgram();
    AutoConnectDoneFlag() = 1;
    pApp = new CWinApp("MultiFuzz");
    pApp->m_pszProfileName = strdup(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");  // the application frees it
    pApp->m_pDocManager = new CKPDocManager;
    pMain = new CMDIFrameWnd;
    if (!pMain->Create(nullptr, "Quelbo")) __builtin_trap();
    pApp->m_pMainWnd = pMain;
    pMain->MoveWindow(0, 0, 480, 360);  // small: the layer's drawing costs by the pixel
    pMain->ShowWindow(SW_SHOW);
    pTemplate = new CKPMultiDocTemplate(129, RUNTIME_CLASS(CQuelboDoc), RUNTIME_CLASS(CChildFrame),
                                        RUNTIME_CLASS(CViewMulti));
    pApp->AddDocTemplate(pTemplate);
    RegisterDocTemplateId(29856, pTemplate);
    for (const char* code : {"600000", "1A0001"}) {
      StockKey key{};
      key.Set(code[1] == 'A' ? 0x1100 : 0x1101, code);
      StockRecord* pStock = FindStockOrDefault(&key);
      if (!pStock) __builtin_trap();
      stocks.Add(pStock);
    }
    fuzz::AnswerModalDialogs();
    PumpUntilIdle();
  }

  // The page of the first byte, opened at its first input and kept: opening a page of chart
  // panes costs many times what an answer does.
  CViewMulti* PageOf(uint8_t kind) {
    const int nPage = (kind & 3) % 3;
    const bool index = kind & 4, variant = kind & 8;
    CViewMulti*& pView = pages[nPage][index][variant];
    if (pView) return pView;
    CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    if (!pDoc) __builtin_trap();
    POSITION pos = pDoc->GetFirstViewPosition();
    pView = DYNAMIC_DOWNCAST(CViewMulti, pDoc->GetNextView(pos));
    if (!pView) __builtin_trap();
    PageParams pp{};
    pp.stock = static_cast<StockRecord*>(stocks[index ? 1 : 0])->m_Key;
    switch (nPage) {
      case 0:
        // The ranking page of the Shanghai market, or of its A shares.
        pp.stock.m_wMarketType = variant ? 0x1141 : 0x1100;
        if (!pView->CreateUnitGrid(26227, &pp)) __builtin_trap();
        break;
      case 1:
        // Intraday panes, or K-line panes of days.
        pp.type = variant ? 105 : 96;
        pp.selector = variant ? 0x20006 : 48;
        if (!pView->SetUpChartPanes(29856, &pp, &stocks)) __builtin_trap();
        break;
      default:
        if (!pView->SetUpChartPanes(29857, &pp, nullptr)) __builtin_trap();
        break;
    }
    PumpUntilIdle();
    return pView;
  }

  CViewMulti* pages[3][2][2] = {};
};

// The requester an answer names: the pane's page object or one of the objects of its list.
INT32 RequesterOf(CViewCutPage* pPane, int nPick) {
  std::vector<CKPBase*> objects;
  if (CKPBase* pPage = pPane->GetCurrentPage()) objects.push_back(pPage);
  CPtrList* pList = pPane->GetObjectList();
  for (POSITION pos = pList ? pList->GetHeadPosition() : nullptr; pos;)
    if (auto* pObject = static_cast<CKPBase*>(pList->GetNext(pos))) objects.push_back(pObject);
  return objects.empty() ? 0 : static_cast<INT32>(objects[size_t(nPick) % objects.size()]->GetId());
}

}  // namespace

QUELBO_FUZZ_TARGET(multi_answers)(const uint8_t* data, size_t size) {
  static MultiProgram program;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const uint8_t flags = in.Byte();
  std::vector<BYTE> record(in.data, in.data + in.size);
  CViewMulti* pView = program.PageOf(kind);
  if (!(flags & 0x80)) {
    if (record.size() > 2) record[2] = GetPacketSequence();
    const int nPanes = std::max(1, pView->GetPaneCount());
    CViewCutPage* pPane = pView->GetPane((flags & 7) % nPanes);
    const StockRecord* pStock = pView->GetPaneStock((flags & 7) % nPanes);
    if (pPane && record.size() >= 8) {
      const INT32 requester = RequesterOf(pPane, (flags >> 3) & 15);
      std::memcpy(record.data() + 4, &requester, 4);
    }
    if (pStock && record.size() >= 16) std::memcpy(record.data() + 8, &pStock->m_Key, 8);
  }
  CommNotify notice = fuzz::ReceivedNotice(record);
  pView->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notice));
  PumpUntilIdle(2000);
  return 0;
}
