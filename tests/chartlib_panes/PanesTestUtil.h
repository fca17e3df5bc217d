// Helpers of the pane tests: a view over a real window that records what chart objects
// ask of it, and a memory canvas to draw into.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "chartlib/objects/KPBase.h"
#include "chartlib/views/ViewObject.h"
#include "core/info/InfoListEntry.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/platform.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "tests/core/StoredBytes.h"
#include "tests/platform_gdi/GdiFixture.h"
#include "studies/StudyViewObject.h"

namespace panestest {

class RecordingView : public CStudyViewObject {
 public:
  RecordingView() {
    wnd.CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr);
  }
  ~RecordingView() override { wnd.DestroyWindow(); }
  void RedrawObject(CKPBase* pObject) override { redrawn.push_back(pObject); }
  HWND GetSafeHwnd() override { return wnd.GetSafeHwnd(); }
  CWnd* GetWindow() override { return &wnd; }
  void BeforeRefresh(int, int, int, int, int e) override { refreshes.push_back(e); }
  int OnViewCommand(UINT nCommand, LPARAM) override {
    commands.push_back(nCommand);
    return 1;
  }
  std::vector<CKPBase*> Objects() {
    std::vector<CKPBase*> out;
    for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;) out.push_back((CKPBase*)m_ObjectList.GetNext(pos));
    return out;
  }
  bool Holds(CKPBase* p) { return m_ObjectList.Find(p) != nullptr; }

  CWnd wnd;
  std::vector<CKPBase*> redrawn;
  std::vector<int> refreshes;
  std::vector<UINT> commands;
};

inline StockRecord Stock(WORD type, const char* code, const char* name) {
  StockRecord r;
  r.m_Key.Set(type, code);
  std::strncpy(r.m_szName, name, sizeof r.m_szName);
  return r;
}

// A market of one sub-type trading 09:30-11:30 and 13:00-15:00 on 2024-03-05.
inline void AddTradingMarket(WORD type, const char* code, const char* name) {
  RemoveMarketInfo(type);
  auto* m = new MarketInfo(type);
  m->m_dwDate = 20240305;
  m->m_nSubTypeCount = 1;
  MarketSubType& s = m->m_SubTypes[0];
  s.m_wType = type;
  s.m_nTradeMinutes = 240;
  s.m_Periods[0] = {570, 690};
  s.m_Periods[1] = {780, 900};
  s.m_nStockCount = 1;
  m->ResizeStockArray(1);
  *m->GetStockAt(0) = Stock(type, code, name);
  m->AddStockToIndexes(code, name, "", 0);
  AddMarketInfo(m);
}

inline void Drain() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// A white 32-bit memory canvas (the platform tests' one) with a framework DC over it, for
// use inside a test body; pictures go to $QUELBO_SNAPSHOT_DIR when it is set.
class Canvas : public GdiCanvas {
 public:
  Canvas(int w, int h) {
    Make(w, h);
    cdc.Attach(dc);
  }
  ~Canvas() override {
    cdc.Detach();
    Free();
  }
  void TestBody() override {}
  using GdiCanvas::At;
  using GdiCanvas::Clear;
  using GdiCanvas::Count;
  // Rows of '.' for `bg` and '#' for anything else.
  std::vector<std::string> Picture(int x0, int y0, int x1, int y1, uint32_t bg = 0xFFFFFF) const {
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) rows.push_back(Row(y, x0, x1, bg));
    return rows;
  }
  void Snapshot(const char* name) const {
    if (const char* dir = getenv("QUELBO_SNAPSHOT_DIR"))
      QSaveBitmapPng(bitmap, (std::string(dir) + "/" + name + ".png").c_str());
  }

  CDC cdc;
};

// An info mark's day: a group of items with the titles, owned by whoever takes it.
inline InfoDateGroup* InfoGroup(DWORD date, std::initializer_list<const char*> titles) {
  auto* group = new InfoDateGroup;
  group->m_dwDate = date;
  for (const char* title : titles) {
    auto* entry = new InfoListEntry{};
    std::strncpy(entry->m_szTitle, title, sizeof entry->m_szTitle - 1);
    group->m_list.Add(entry);
  }
  return group;
}

}  // namespace panestest
