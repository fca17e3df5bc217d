// Helpers of the intraday tests: markets of every group, a view that records what the page
// asks of it, a provider whose frame window notes its commands, and answer builders.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "charts/intraday/CutStockTrend.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "platform/win/TimerClock.h"
#include "tests/chartlib_panes/PanesTestUtil.h"

namespace intradaytest {

using Bytes = std::vector<BYTE>;

template <class T>
void Put(Bytes& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

template <class T>
T At(const BYTE* p, size_t at) {
  T v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// A security of each kind the merge rules tell apart; the markets trade 240 minutes.
struct Markets {
  Markets() {
    for (const auto& m : kAll) panestest::AddTradingMarket(m.type, m.code, m.name);
  }
  ~Markets() {
    for (const auto& m : kAll) RemoveMarketInfo(m.type);
  }
  struct Entry {
    WORD type;
    const char* code;
    const char* name;
  };
  static constexpr Entry kAll[] = {{0x1201, "000002", "WK"},  {0x4101, "IF0001", "IF"},
                                   {0x2101, "00700", "TX"},   {0x8101, "USDJPY", "UJ"},
                                   {0x1101, "600000", "PF"},  {0x5101, "DJI", "DJ"}};
};

// The same markets under their group types as well, so that the sub-type of each is found
// (its trading minutes, the minute of a time).
struct MoreMarkets {
  MoreMarkets() {
    panestest::AddTradingMarket(0x1100, "1A0001", "SZ");
    panestest::AddTradingMarket(0x4000, "CU0001", "CU");
    for (const auto& m : Markets::kAll) {
      auto* x = new MarketInfo((WORD)(m.type & 0xFFF0));
      x->m_dwDate = 20240305;
      x->m_nSubTypeCount = 1;
      MarketSubType& s = x->m_SubTypes[0];
      s.m_wType = m.type;
      s.m_nTradeMinutes = 240;
      s.m_Periods[0] = {570, 690};
      s.m_Periods[1] = {780, 900};
      AddMarketInfo(x);
    }
  }
  ~MoreMarkets() {
    RemoveMarketInfo(0x1100);
    RemoveMarketInfo(0x4000);
    for (const auto& m : Markets::kAll) RemoveMarketInfo(m.type);
  }
};

// A frame window that notes the commands sent to it.
class CommandWindow : public CWnd {
 public:
  CommandWindow() { CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
  ~CommandWindow() override { DestroyWindow(); }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back((UINT)LOWORD(wParam));
    return TRUE;
  }
  std::vector<UINT> commands;
};

class FrameProvider : public CDataProvider {
 public:
  CWnd* GetProviderWindow() override { return &window; }
  CommandWindow window;
};

// The view of a page: its page parameters hold the display mode; menus tracked through it
// answer `menuChoice` and note the checked ETF lines.
class TrendView : public panestest::RecordingView {
 public:
  explicit TrendView(int nMode = 48) {
    SetDataProvider(&provider);
    m_PageParams.selector = nMode;
  }
  UINT TrackObjectMenu(int nCode, CKPBase*, UINT nFlags, CMenu* pMenu, POINT) override {
    trackedCodes.push_back(nCode);
    trackedFlags = nFlags;
    checked.clear();
    for (UINT id = 2; id <= 26; ++id)
      if (pMenu) {
        const UINT state = pMenu->GetMenuState(id, MF_BYCOMMAND);
        if (state != (UINT)-1 && (state & MF_CHECKED)) checked.push_back(id);
      }
    if (pMenu) {
      items.clear();
      for (UINT id : {28714u, 28716u, 28722u, 28739u})
        if (pMenu->GetMenuState(id, MF_BYCOMMAND) != (UINT)-1) items.push_back(id);
    }
    return menuChoice;
  }
  FrameProvider provider;
  UINT menuChoice = 0;
  std::vector<int> trackedCodes;
  UINT trackedFlags = 0;
  std::vector<UINT> checked;
  std::vector<UINT> items;
};

inline StockRecord* Listed(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return FindStockOrDefault(&key);
}

// Collects the records the dispatcher sends, unbundled by their length words.
struct SentRecords {
  SentRecords() {
    SetRequestPacketSender([this](const void* p, int n, int, int) {
      bundles.emplace_back(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
      return 1;
    });
  }
  ~SentRecords() {
    Advance(1000);
    SetRequestPacketSender(nullptr);
  }
  // Lets the batching timer run.
  void Advance(DWORD ms) {
    clock.Advance(ms);
    panestest::Drain();
  }
  QScopedFakeClock clock;
  std::vector<Bytes> bundles;
};

// An answer header with the page as requester and the current packet sequence.
inline Bytes Answer(WORD type, const CKPBase& page, const StockKey& key, size_t size, SHORT count) {
  Bytes b(size, 0);
  Put<WORD>(b, 0, type);
  b[2] = GetPacketSequence();
  Put<INT32>(b, 4, (INT32)page.GetId());
  std::memcpy(b.data() + 8, &key, sizeof key);
  Put<SHORT>(b, 16, count);
  return b;
}

struct Minute {
  INT32 price;
  DWORD volume;
};

// A 0x301 or 0x302 answer: the quote block's reference value at +44, its high and low.
inline Bytes TrendAnswer(WORD type, const CKPBase& page, const StockKey& key, const std::vector<Minute>& minutes,
                         INT32 reference = 1000) {
  Bytes b = Answer(type, page, key, 156 + 8 * minutes.size(), (SHORT)minutes.size());
  Put<INT32>(b, 44, reference);
  for (size_t i = 0; i < minutes.size(); ++i) {
    Put<INT32>(b, 156 + 8 * i, minutes[i].price);
    Put<DWORD>(b, 160 + 8 * i, minutes[i].volume);
  }
  return b;
}

// Offers a record to the page as a completed receive.
inline void Deliver(CCutStockTrend& page, const Bytes& record) {
  CommNotify notice{};
  notice.size = sizeof notice;
  notice.kind = COMM_RECEIVED;
  notice.code = COMM_COMPLETE;
  notice.total = notice.done = (DWORD)record.size();
  notice.data = record.data();
  page.OnAnswer(&notice, page.GetOwnerView());
}

struct Tick {
  WORD minute;
  INT32 price;
  DWORD volume;
};

// A 0x0A06 push with one block per security.
inline Bytes TickPush(const std::vector<std::pair<StockKey, std::vector<Tick>>>& blocks) {
  Bytes b(20, 0);
  Put<WORD>(b, 0, PUSH_TICKS);
  Put<INT32>(b, 16, (INT32)blocks.size());
  for (const auto& [key, ticks] : blocks) {
    const size_t at = b.size();
    b.resize(at + 12 + 24 * ticks.size(), 0);
    std::memcpy(b.data() + at, &key, 8);
    Put<INT32>(b, at + 8, (INT32)ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
      Put<WORD>(b, at + 12 + 24 * i, ticks[i].minute);
      Put<INT32>(b, at + 16 + 24 * i, ticks[i].price);
      Put<DWORD>(b, at + 20 + 24 * i, ticks[i].volume);
    }
  }
  return b;
}

struct Quote {
  StockKey key;
  WORD minute;
  INT32 price;
  DWORD cumulative;
  int blockSize;  // 112 stocks, 96 futures, 24 forex
};

// A 0x0A01 push of quote records (32-byte code header and the market's block).
inline Bytes QuotePush(const std::vector<Quote>& quotes) {
  Bytes b(20, 0);
  Put<WORD>(b, 0, PUSH_QUOTES);
  Put<SHORT>(b, 16, (SHORT)quotes.size());
  for (const Quote& q : quotes) {
    const size_t at = b.size();
    b.resize(at + 32 + q.blockSize, 0);
    std::memcpy(b.data() + at, &q.key, 8);
    Put<WORD>(b, at + 8, q.minute);
    if (q.blockSize >= 16) Put<INT32>(b, at + 44, q.price);
    if (q.blockSize >= 20) Put<DWORD>(b, at + 48, q.cumulative);
  }
  return b;
}

}  // namespace intradaytest
