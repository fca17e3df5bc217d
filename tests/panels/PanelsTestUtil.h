// Helpers of the right-hand panel tests: a fixed test font, a table with rows of its own, a
// provider that keeps the order hints handed to it, and quote records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "charts/panels/tables/DrawRTable.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/tables/RealTimeRecords.h"
#include "formula/values/FontItem.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/techchart/PainterTestUtil.h"

namespace panelstest {

using Bytes = std::vector<BYTE>;

template <class T>
void Put(Bytes& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// One font for every table of a test, whatever the display catalogue holds.
inline FontItem* TestFont() {
  static FontItem s_font(1, CPublicData::CreateFont("Arial", 14, 0), "test");
  return &s_font;
}

inline TEXTMETRIC TestFontMetrics() {
  CClientDC dc(nullptr);
  CFont* pOld = dc.SelectObject(TestFont()->font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(pOld);
  return tm;
}

inline RTableItem Item(LPCSTR text, WORD flags, WORD format = DT_RIGHT, const COLORREF* value = nullptr) {
  RTableItem item;
  item.Init(0, text, flags, format, nullptr, value, 0);
  return item;
}

// A provider that keeps what the tables hand it.
class HintProvider : public CDataProvider {
 public:
  LRESULT OnProviderCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back((UINT)wParam);
    if (wParam == ID_PANEL_ORDER_HINT)
      hint.assign((const BYTE*)lParam, (const BYTE*)lParam + sizeof(PanelOrderHint));
    return 1;
  }
  std::vector<UINT> commands;
  Bytes hint;
};

class PanelView : public panestest::RecordingView {
 public:
  PanelView() { SetDataProvider(&provider); }
  HintProvider provider;
};

// A record as the notice of a completed receive.
inline CommNotify Received(const Bytes& record) {
  CommNotify notice{};
  notice.size = sizeof notice;
  notice.kind = COMM_RECEIVED;
  notice.code = COMM_COMPLETE;
  notice.total = notice.done = (DWORD)record.size();
  notice.data = record.data();
  return notice;
}

// Offers a record to an object as a completed receive.
inline void Deliver(CKPBase& object, const Bytes& record, CViewObject* pView) {
  const CommNotify notice = Received(record);
  object.OnAnswer(&notice, pView);
}

struct QuoteSpec {
  RealTimeStockQuote quote{};
  RealTimeCodeHead head{};
};

// A 0x0201 answer (type 0x0201) or a 0x0A01 push of stock quote entries.
inline Bytes QuotePacket(WORD type, DWORD requester, const std::vector<QuoteSpec>& entries) {
  Bytes b(20, 0);
  Put<WORD>(b, 0, type);
  b[2] = GetPacketSequence();
  Put<INT32>(b, 4, (INT32)requester);
  if (!entries.empty()) std::memcpy(b.data() + 8, &entries[0].head.m_Key, 8);
  Put<SHORT>(b, 16, (SHORT)entries.size());
  for (const QuoteSpec& e : entries) {
    const size_t at = b.size();
    b.resize(at + 32 + sizeof(RealTimeStockQuote));
    std::memcpy(b.data() + at, &e.head, 32);
    std::memcpy(b.data() + at + 32, &e.quote, sizeof e.quote);
  }
  return b;
}

// A main window for the test's lifetime, to which the tables post what they hand over (an
// application object is made when there is none).
struct TestMainWindow {
  TestMainWindow() {
    if (!AfxGetApp()) app = std::make_unique<CWinApp>("PanelsTest");
    wnd.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    previous = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = &wnd;
  }
  ~TestMainWindow() {
    AfxGetApp()->m_pMainWnd = previous;
    wnd.DestroyWindow();
  }
  std::unique_ptr<CWinApp> app;
  CWnd wnd;
  CWnd* previous = nullptr;
};

// The pixel form (0xRRGGBB) of a colour.
inline uint32_t Pixel(COLORREF c) {
  return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

inline int CountPixels(const paintertest::Canvas& canvas, const RECT& r, uint32_t pixel) {
  int n = 0;
  for (int y = std::max(0, (int)r.top); y < r.bottom; ++y)
    for (int x = std::max(0, (int)r.left); x < r.right; ++x) n += canvas.At(x, y) == pixel;
  return n;
}

}  // namespace panelstest
