// Answers in the page frame: inflation, bundles, the per-type work and the delivery order.
#include "tests/frames/FrameTestUtil.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/connections/DataWindowRegistry.h"
#include "commlib/wire/InflatePacket.h"
#include "frames/comm/PushQuotes.h"

namespace frametest {
namespace {

// A page view that records the answers it is sent.
class RecordingView : public CKPBaseView {
 public:
  std::vector<std::string>* order = nullptr;
  std::vector<WPARAM> flags;
  std::vector<WORD> types;

  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override {
    auto* n = reinterpret_cast<CommNotify*>(lParam);
    WORD type = 0;
    std::memcpy(&type, n->data, 2);
    flags.push_back(wParam);
    types.push_back(type);
    if (order) order->push_back("view");
    return 0;
  }
};

class AnswerTest : public ConnectedProgram {
 protected:
  void SetUp() override {
    ConnectedProgram::SetUp();
    view = new RecordingView;
    ASSERT_TRUE(view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 0xE900));
    view->order = &order;
    registered.name = "registry";
    registered.order = &order;
    ASSERT_TRUE(registered.Create());
    RegisterDataWindow(&registered);
  }
  void TearDown() override {
    UnregisterDataWindow(&registered);
    ConnectedProgram::TearDown();
  }
  void Process(const std::vector<BYTE>& answer, QEVHANDLE h = nullptr) {
    CommNotify n = Received(answer, h ? h : handle);
    frame->ProcessAnswer(&n);
  }
  std::vector<WORD> RegistryTypes() const {
    std::vector<WORD> t;
    for (const auto& s : registered.seen) t.push_back(s.type);
    return t;
  }

  RecordingView* view = nullptr;  // deleted with its window
  RecordingWindow registered;
  std::vector<std::string> order;
};

TEST_F(AnswerTest, DeliveryOrderAndTheOtherConnectionFlag) {
  std::filesystem::remove(Installation::Path("Setting/runlog.dat"));
  Process(Header(0x0301, 0, 40));
  EXPECT_EQ((std::vector<std::string>{"view", "registry"}), order);
  EXPECT_EQ(std::vector<WPARAM>{0}, view->flags);
  EXPECT_EQ(0u, registered.seen[0].wParam);
  // The local store was offered the answer: it tells that 40 bytes are too short to keep
  // ("实时数据保存:应答长度不足,类型0301,长度40").
  EXPECT_NE(std::string::npos,
            Installation::Read("Setting/runlog.dat")
                .find("\xD3\xA6\xB4\xF0\xB3\xA4\xB6\xC8\xB2\xBB\xD7\xE3,\xC0\xE0\xD0\xCD" "0301,\xB3\xA4\xB6\xC8" "40"));

  // An answer of another connection reaches the views with 1 (the registry always gets 0).
  int other = 0;
  Process(Header(0x0301, 0, 40), &other);
  EXPECT_EQ(1u, view->flags.back());
  EXPECT_EQ(0u, registered.seen.back().wParam);

  // Outside 0x0100..0x8FFF, or not complete: neither processed nor routed.
  order.clear();
  Process(Header(0x00FF, 0, 40));
  Process(Header(0x9000, 0, 40));
  std::vector<BYTE> partial = Header(0x0301, 0, 40);
  CommNotify n = Received(partial, handle);
  n.code = COMM_PROGRESS;
  frame->ProcessAnswer(&n);
  EXPECT_TRUE(order.empty());
}

TEST_F(AnswerTest, BundlesAreSplitWithinWhatArrived) {
  std::vector<BYTE> second = Header(0x0302, 0, 300);
  second[100] = 7;
  const std::vector<BYTE> bundle = Bundle({Header(0x0301, 0, 24), Compressed(second), Header(0x0A02, 0, 20)});
  CommNotify n = Received(bundle, handle);
  frame->ProcessAnswer(&n);
  EXPECT_EQ((std::vector<WORD>{0x0301, 0x0302, 0x0A02}), RegistryTypes());
  EXPECT_EQ((std::vector<WORD>{0x0301, 0x0302, 0x0A02}), view->types);
  EXPECT_EQ(300u, registered.seen[1].length);  // the inflated part
  // The notification is the bundle's again.
  EXPECT_EQ(bundle.data(), n.data);
  EXPECT_EQ(bundle.size(), n.done);

  struct Case {
    const char* name;
    std::vector<BYTE> answer;
  } bad[] = {
      {"a part longer than the rest", Bundle({Header(0x0301, 0, 24), Header(0x0302, 0, 24)}, {24, 40})},
      {"more lengths than bytes", Bundle({}, {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20})},
      {"a negative length", Bundle({Header(0x0301, 0, 24)}, {-4})},
  };
  for (auto& c : bad) {
    registered.seen.clear();
    Process(c.answer);
    EXPECT_TRUE(registered.seen.empty()) << c.name;
  }

  // Nested without end: the innermost parts are dropped, the outer ones still delivered.
  std::vector<BYTE> nested = Header(0x0303, 0, 20);
  for (int depth = 0; depth < 8; ++depth) nested = Bundle({Header(0x0301, 0, 20), nested});
  registered.seen.clear();
  Process(nested);
  EXPECT_EQ(4u, registered.seen.size());
  const std::vector<WORD> types = RegistryTypes();
  EXPECT_EQ(0, std::count(types.begin(), types.end(), 0x0303));
  EXPECT_NE(std::string::npos, Installation::Read("Setting/runlog.dat").find("KPChildFrame"));
}

// Notes where each answer that reaches it lies: inside the received buffer, or (inflated) in
// a buffer of its own.
class RangeWindow : public CWnd {
 public:
  const BYTE* begin = nullptr;
  const BYTE* end = nullptr;
  int inside = 0, inflated = 0, outside = 0;
  std::vector<DWORD> inflatedLengths;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != g_nMsgCommData) return CWnd::WindowProc(message, wParam, lParam);
    const auto* n = reinterpret_cast<const CommNotify*>(lParam);
    if (!n || !n->data) return 0;
    if (n->data >= begin && n->data <= end) {
      if (n->data + n->done <= end) ++inside;
      else ++outside;
    } else {
      ++inflated;
      inflatedLengths.push_back(n->done);
    }
    return 0;
  }
};

TEST_F(AnswerTest, DamagedBundlesNeverReadPastWhatArrived) {
  // Bytes of a good bundle changed at random, cut at random: every answer handed on lies
  // inside the received bytes, an inflated one is exactly as long as its part announced (the
  // sanitizer watches every read besides).
  std::vector<BYTE> part = Header(0x0302, 2, 120);
  const std::vector<BYTE> good = Bundle({Header(0x0301, 0, 24), Compressed(part), Bundle({Header(0x0105, 3, 40)})});
  UnregisterDataWindow(&registered);
  RangeWindow ranges;
  ASSERT_TRUE(ranges.CreateEx(0, AfxRegisterWndClass(0), "ranges", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  RegisterDataWindow(&ranges);
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int i = 0; i < 3000; ++i) {
    std::vector<BYTE> damaged = good;
    for (int k = 0, n = 1 + next() % 4; k < n; ++k) damaged[next() % damaged.size()] = static_cast<BYTE>(next());
    damaged.resize(1 + next() % damaged.size());
    std::vector<BYTE> exact(damaged.begin(), damaged.end());  // a buffer of exactly that size
    ranges.begin = exact.data();
    ranges.end = exact.data() + exact.size();
    Process(exact);
  }
  UnregisterDataWindow(&ranges);
  ranges.DestroyWindow();
  RegisterDataWindow(&registered);
  EXPECT_EQ(0, ranges.outside);
  EXPECT_GT(ranges.inside, 100) << "damaged bundles still deliver their intact parts";
  for (DWORD length : ranges.inflatedLengths) EXPECT_EQ(120u, length);
}

TEST_F(AnswerTest, LoginAnswersAndNoticesTakeTheirOwnRoad) {
  // A login answer record goes to the login handling, not to the windows.
  std::vector<BYTE> login = Header(LOGIN_QUOTES, 0, 24);
  const WORD main = LOGIN_QUOTES, flags = 0x0001;
  std::memcpy(&login[8], &main, 2);
  std::memcpy(&login[10], &flags, 2);
  Process(login);
  EXPECT_TRUE(registered.seen.empty());
  EXPECT_EQ(0x0001, GetMainLoginFlags());

  // An urgent notice is shown and routed.
  std::vector<BYTE> notice = Header(0x104, 0, 20);
  const INT32 length = 5;
  std::memcpy(&notice[16], &length, 4);
  for (char c : std::string("alarm!")) notice.push_back(static_cast<BYTE>(c));
  Process(notice);
  EXPECT_TRUE(PromptShows("alarm"));
  EXPECT_EQ(1u, registered.seen.size());

  // 0x0206 naming a login type restarts that login's timer and goes no further; without one it
  // is a chart page's "no older records" and reaches the windows.
  view->types.clear();
  Process(Header(0x0206, LOGIN_QUOTES, 20));
  EXPECT_TRUE(view->types.empty());
  Process(Header(0x0206, 0, 20));
  EXPECT_EQ(std::vector<WORD>{0x0206}, view->types);
}

TEST_F(AnswerTest, SecurityValuesChangeOnlyKnownSecuritiesThatDiffer) {
  auto* market = new MarketInfo(0x1100);
  market->m_nSubTypeCount = 1;
  market->m_SubTypes[0].m_wType = 0x1101;
  market->m_SubTypes[0].m_nStockCount = 2;
  market->ResizeStockArray(2);
  const char* codes[] = {"600000", "600001"};
  for (int i = 0; i < 2; ++i) {
    StockRecord* r = market->GetStockAt(i);
    r->m_Key.Set(0x1101, codes[i]);
    r->m_lPrevClose = 1000;
    r->m_dwAvgVolume = 500;
    market->AddStockToIndexes(codes[i], codes[i], "x", i);
  }
  ASSERT_TRUE(AddMarketInfo(market));
  StockRecord* def = GetDefaultStock();
  const INT32 defPrev = def->m_lPrevClose;

  auto record = [](const char* code, INT32 reference, INT32 second) {
    std::vector<BYTE> r(32, 0);
    StockKey key;
    key.Set(0x1101, code);
    std::memcpy(&r[16], &key, 8);
    std::memcpy(&r[24], &reference, 4);
    std::memcpy(&r[28], &second, 4);
    return r;
  };
  std::vector<BYTE> answer = Header(0x0105, 4, 20);
  for (const auto& r : {record("600000", 1100, 600), record("600001", 1000, 700), record("999999", 5, 5)})
    answer.insert(answer.end(), r.begin(), r.end());
  Process(answer);  // says 4 records, carries 3: the walk stops at the end
  EXPECT_EQ(1100, market->GetStockAt(0)->m_lPrevClose);
  EXPECT_EQ(600u, market->GetStockAt(0)->m_dwAvgVolume);
  EXPECT_EQ(1000, market->GetStockAt(1)->m_lPrevClose);  // reference unchanged: nothing changes
  EXPECT_EQ(500u, market->GetStockAt(1)->m_dwAvgVolume);
  EXPECT_EQ(defPrev, def->m_lPrevClose);  // an unknown key leaves the default security alone
  RemoveMarketInfo(0x1100);
}

TEST_F(AnswerTest, RegistryRepeatsAndSurvivesChangesDuringABroadcast) {
  RecordingWindow a, b;
  ASSERT_TRUE(a.Create());
  ASSERT_TRUE(b.Create());
  RegisterDataWindow(&a);
  RegisterDataWindow(&a);
  RegisterDataWindow(nullptr);
  std::vector<BYTE> r = Header(0x0301, 0, 20);
  CommNotify n = Received(r);
  BroadcastToDataWindows(0, &n);
  EXPECT_EQ(2u, a.seen.size());
  EXPECT_EQ(2, UnregisterDataWindow(&a));
  EXPECT_EQ(0, UnregisterDataWindow(nullptr));

  // b takes itself, a and the frame's registered window out while it is called.
  RegisterDataWindow(&a);
  RegisterDataWindow(&registered);
  RegisterDataWindow(&b);
  b.onMessage = [&] {
    UnregisterDataWindow(&a);
    UnregisterDataWindow(&b);
    UnregisterDataWindow(&registered);
  };
  a.seen.clear();
  registered.seen.clear();
  BroadcastToDataWindows(0, &n);
  EXPECT_EQ(1u, b.seen.size());
  EXPECT_LE(registered.seen.size(), 1u);
  EXPECT_EQ(0, GetDataWindowCount());
  // A window that is gone is skipped.
  RecordingWindow* gone = new RecordingWindow;
  ASSERT_TRUE(gone->Create());
  RegisterDataWindow(gone);
  gone->DestroyWindow();
  delete gone;
  BroadcastToDataWindows(0, &n);
  UnregisterDataWindow(gone);  // only compared, never called
  RegisterDataWindow(&registered);  // for TearDown
}

TEST(InflatePacket, OnlyWholeStreamsOfTheStatedLength) {
  std::vector<BYTE> plain = Header(0x0301, 0, 2000);
  plain[1500] = 9;
  const std::vector<BYTE> good = Compressed(plain);
  auto with = [&](int offset, INT32 value) {
    std::vector<BYTE> r = good;
    std::memcpy(&r[offset], &value, 4);
    return r;
  };
  struct Case {
    const char* name;
    std::vector<BYTE> data;
    DWORD received;
    bool ok;
  } cases[] = {
      {"whole", good, static_cast<DWORD>(good.size()), true},
      {"stream beyond what arrived", good, static_cast<DWORD>(good.size() - 2), false},
      {"stated length differs", with(8, 1999), static_cast<DWORD>(good.size()), false},
      {"zero compressed length", with(4, 0), static_cast<DWORD>(good.size()), false},
      {"negative plain length", with(8, -5), static_cast<DWORD>(good.size()), false},
  };
  for (auto& c : cases) {
    CommNotify n = Received(c.data);
    n.done = c.received;
    ByteBuffer inflated;
    const BYTE* p = InflatePacket(c.data.data(), &n, inflated);
    EXPECT_EQ(c.ok, p != nullptr) << c.name;
    if (!p) continue;
    EXPECT_EQ(plain, inflated) << c.name;
    EXPECT_EQ(plain.size(), n.done);
    EXPECT_EQ(p, n.data);
  }
  // Plain data comes back as it is.
  CommNotify n = Received(plain);
  ByteBuffer inflated;
  EXPECT_EQ(plain.data(), InflatePacket(plain.data(), &n, inflated));
  EXPECT_TRUE(inflated.empty());
  EXPECT_EQ(nullptr, InflatePacket(nullptr, &n, inflated));
}

TEST(PushQuotes, CopiesTheFieldsOfTheNamedCode) {
  std::vector<BYTE> push = Header(0x0A02, 3, 20);
  for (const char* code : {"600000", "1a0001", "000001"}) {
    std::vector<BYTE> r(32, 0);
    StockKey key;
    key.Set(0x1101, code);
    std::memcpy(&r[0], &key, 8);
    for (int i = 8; i < 32; ++i) r[i] = static_cast<BYTE>(code[5] + i);
    push.insert(push.end(), r.begin(), r.end());
  }
  PushQuoteFields fields{};
  ASSERT_EQ(1, CopyPushQuoteForCode(" 1A0001 ", &fields, push.data(), static_cast<int>(push.size())));
  EXPECT_EQ(0, std::memcmp(fields.values, &push[20 + 32 + 8], 12));
  EXPECT_EQ(0, std::memcmp(fields.shorts, &push[20 + 32 + 20], 12));
  EXPECT_EQ(0, CopyPushQuoteForCode("600002", &fields, push.data(), static_cast<int>(push.size())));
  // A count beyond the bytes: only whole records are looked at.
  EXPECT_EQ(0, CopyPushQuoteForCode("000001", &fields, push.data(), static_cast<int>(push.size()) - 1));
}

}  // namespace
}  // namespace frametest
