// Shared by the news-ticker tests: a main window that records what the ticker sends it and
// hands out a block, a dock bar, and a ticker docked in it with items of known sizes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/base/RegisteredMessages.h"
#include "core/connections/CommDataManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "frames/commands/FrameCommands.h"
#include "core/info/BlockRecords.h"
#include "info/web/DynNewsSettings.h"
#include "tests/newsticker/FreshDynNewsSettings.h"
#include "info/web/QevDynNews.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace tickertest {

// What the ticker sends to the main window.
class RecordingMain : public CWnd {
 public:
  struct Sent {
    UINT message;
    WPARAM code;
    DragData drag;
  };
  std::vector<Sent> sent;
  std::vector<StockRecord*> block;  // answers "Compile Data" 80

  RecordingMain() { CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
  ~RecordingMain() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  int Count(UINT message, WPARAM code) const {
    int n = 0;
    for (const Sent& s : sent) n += s.message == message && s.code == code;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileDragData || message == g_nMsgCompileData) {
      Sent s{message, wParam, DragData()};
      if (message == g_nMsgCompileDragData && lParam) s.drag = *reinterpret_cast<const DragData*>(lParam);
      sent.push_back(s);
      if (message == g_nMsgCompileData && wParam == 80 && lParam) {
        auto* pRecord = reinterpret_cast<BlockListRecord*>(lParam);
        for (StockRecord* p : block) pRecord->list.Add(p);
        return block.size();
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A bar of the main window that the ticker docks in.
class DockBar : public CWnd {
 public:
  DockBar() {
    CreateEx(0, AfxRegisterWndClass(0), "bar", WS_POPUP | WS_VISIBLE, 0, 0, 800, 40, nullptr, nullptr);
  }
  ~DockBar() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
};

class TickerTest : public testing::Test {
 protected:
  void SetUp() override {
    CloseAllDynNews();
    FreshDynNewsSettings();
    WritePrivateProfileString("QevDynNews", nullptr, nullptr, GetProgramProfileFile());
    // Nothing of the installation's files: the items are the test's own.
    GetDynNewsSettings().m_wFlags = DYNNEWS_HORIZONTAL;
    SaveDynNewsSettings();
    ::SetCursorPos(5000, 5000);
  }
  void TearDown() override {
    CloseAllDynNews();
    FreshDynNewsSettings();
    PumpUntilIdle();
  }

  // A docked ticker of the size; the flags replace the saved ones.
  CQevDynNews* MakeTicker(int cx, int cy, WORD wFlags = DYNNEWS_HORIZONTAL) {
    GetDynNewsSettings().m_wFlags = wFlags;
    SaveDynNewsSettings();
    CQevDynNews* p = CreateDynNews(&bar, &main, nullptr);
    if (!p) return nullptr;
    p->MoveWindow(0, 0, cx, cy);
    PumpUntilIdle();
    return p;
  }

  // Replaces the items by text items and lays the strip out.
  static void SetTextItems(CQevDynNews* p, const std::vector<const char*>& texts) {
    p->DeleteItems();
    for (const char* t : texts) {
      auto* pItem = new DynNewsItem;
      pItem->m_strText = t;
      pItem->m_nImage = DYNNEWS_IMAGE_TEXT;
      p->m_items.push_back(pItem);
    }
    p->LayoutStrip(nullptr);
  }

  RecordingMain main;
  DockBar bar;
};

}  // namespace tickertest
