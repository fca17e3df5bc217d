// The data provider: security sets of page selectors over a small security list, the
// block-member request, the provider lookups and the gold-code check.
#include "chartlib/data/BlockFileReader.h"
#include "chartlib/data/DataProvider.h"
#include "ChartTestUtil.h"
#include "core/securities/HiddenStocks.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "platform/win/TimerClock.h"

using namespace charttest;

namespace {

// The markets are registered once for the whole suite in a global list, and each test gets a fresh
// provider.
class DataProviderTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // AddMarket lays the codes out one after the other: sub-type 0 is index 0 of the market's
    // array, sub-type 1 is 1 to 3 and sub-type 2 is 4. A security's type is the market type with
    // the sub-type or-ed in, so 600000 has type 0x1101.
    AddMarket(0x1100, {{0, {"000001"}}, {1, {"600000", "600001", "600002"}}, {2, {"900901"}}});
    AddMarket(0x1200, {{0, {"399001"}}, {1, {"000001", "000002"}}, {6, {"300001"}}});
  }
  static void TearDownTestSuite() {
    RemoveMarketInfo(0x1100);
    RemoveMarketInfo(0x1200);
  }

  static PageParams Selector(int selectorClass, WORD type, const char* code = "", std::vector<short> list = {}) {
    PageParams p{};
    p.selector = selectorClass;
    p.stock.Set(type, code);
    for (size_t i = 0; i < list.size(); ++i) p.tail[i] = list[i];
    return p;
  }
  // Writes each record as its decimal type and code: 0x1101 is 4353, so 600000 becomes
  // "4353:600000". K builds the expected strings in the same form.
  static std::vector<std::string> Codes(const CPtrArray& list) {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
      auto* r = static_cast<StockRecord*>(list[i]);
      char code[7];
      r->m_Key.GetCodeText(code);
      out.push_back(std::to_string(r->m_Key.m_wMarketType) + ":" + code);
    }
    return out;
  }

  CDataProvider provider_;
};

std::string K(WORD type, const char* code) { return std::to_string(type) + ":" + code; }

TEST_F(DataProviderTest, SelectorsExpandIntoTheirSecurities) {
  // Bit 0x40 in a class 0x100 type takes in both exchanges. 0x1141 is 0x1101 with that bit and
  // gives 0x1101, 0x1201 and also 0x1206, while 0x1140 gives only the sub-types 0 of both markets.
  // Without the bit and without a list, 0x1102 acts as a plain sub-type.
  struct Case {
    const char* name;
    PageParams selector;
    std::vector<std::string> codes;
  } cases[] = {
      {"type list", Selector(0x100, 0x1101, "", {0x1101, 0x1201, 0, 0x1202}),
       {K(0x1101, "600000"), K(0x1101, "600001"), K(0x1101, "600002"), K(0x1201, "000001"), K(0x1201, "000002")}},
      {"both exchanges", Selector(0x100, 0x1141),
       {K(0x1101, "600000"), K(0x1101, "600001"), K(0x1101, "600002"), K(0x1201, "000001"), K(0x1201, "000002"),
        K(0x1206, "300001")}},
      {"both exchanges, another sub-type", Selector(0x100, 0x1140), {K(0x1100, "000001"), K(0x1200, "399001")}},
      {"class 0x100 without list or bit 0x40", Selector(0x100, 0x1102), {K(0x1102, "900901")}},
      {"sub-type", Selector(0, 0x1201), {K(0x1201, "000001"), K(0x1201, "000002")}},
      {"empty block name", Selector(0x200, 0x1101), {}},
      {"class 0x700", Selector(0x700, 0x1101), {}},
      {"no market", Selector(0, 0xFFFF), {}},
      {"unknown market", Selector(0, 0x3301), {}},
  };
  for (const Case& c : cases) {
    CPtrArray list;
    // An impossible count, so a call that leaves it unset also fails the cases that expect 0.
    int count = -5;
    // When a list is passed, the answer comes back in the list and the count, and the returned
    // record is null.
    EXPECT_EQ(nullptr, provider_.GetStockSet(&c.selector, &count, &list, nullptr)) << c.name;
    EXPECT_EQ(c.codes, Codes(list)) << c.name;
    EXPECT_EQ((int)c.codes.size(), count) << c.name;
  }
}

TEST_F(DataProviderTest, TheSelectorsOwnSecurityGivesTheCurrentPlace) {
  PageParams selector = Selector(0, 0x1101, "600001");
  CPtrArray list;
  int count = 0, current = -1;
  provider_.GetStockSet(&selector, &count, &list, &current);
  // 600001 is at index 2 of the market's array; its zero-based index within the three securities
  // of 0x1101 would be 1.
  EXPECT_EQ(2, current);
  current = 7;  // only -1 asks for the place
  list.RemoveAll();
  provider_.GetStockSet(&selector, &count, &list, &current);
  EXPECT_EQ(7, current);
}

TEST_F(DataProviderTest, WithoutAListASubTypeAnswersItsFirstSecurity) {
  int count = 0;
  // 0x1100 starts at index 0 of its market's array and 0x1201 at index 1, so a start index of 0
  // must not be taken for "none".
  PageParams first = Selector(0, 0x1100), later = Selector(0, 0x1201);
  StockRecord* r = provider_.GetStockSet(&first, &count, nullptr, nullptr);
  ASSERT_NE(nullptr, r);  // the sub-type at the start of the array too
  EXPECT_EQ(K(0x1100, "000001"), K(r->m_Key.m_wMarketType, r->GetCode()));
  r = provider_.GetStockSet(&later, &count, nullptr, nullptr);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(K(0x1201, "000001"), K(r->m_Key.m_wMarketType, r->GetCode()));
  // One record is returned, but the count still covers the whole sub-type.
  EXPECT_EQ(2, count);
  EXPECT_EQ(nullptr, provider_.GetStockSet(nullptr, &count, nullptr, nullptr));
  // A null selector resets the count, which held 2 from the call before.
  EXPECT_EQ(0, count);
}

TEST_F(DataProviderTest, BlocksComeFromThePluggedReader) {
  StockRecord a = MakeStock(0x1101, "600000");
  PageParams block = Selector(0x200, 0x1101);
  block.SetName("mine");
  CPtrArray list;
  int count = -1;
  provider_.GetStockSet(&block, &count, &list, nullptr);
  EXPECT_EQ(0, count);  // no reader yet: no members
  // The reader lambda captures nothing, so it reaches the record through a static. The assignment
  // is separate because a static initialiser runs once, and a repeated run of the test would keep
  // the address of the earlier, dead record.
  static StockRecord* s_member;
  s_member = &a;
  SetBlockFileReader([](const CString& name, CPtrArray* out) {
    // The reader both appends the members and returns how many there are.
    if (name != "mine") return 0;
    out->Add(s_member);
    return 1;
  });
  provider_.GetStockSet(&block, &count, &list, nullptr);
  // The reader is global and leads to a local record, so it has to be unplugged before the test
  // ends.
  SetBlockFileReader(nullptr);
  EXPECT_EQ(1, count);
  EXPECT_EQ(std::vector<std::string>{K(0x1101, "600000")}, Codes(list));
}

TEST_F(DataProviderTest, AServerSideBlockMarketAsksTheServerForItsMembers) {
  QScopedFakeClock clock;
  SenderCapture capture;
  // Listing 1401 as a hidden market type is what sends this class 0x200 selector to the server
  // instead of the block file reader.
  ASSERT_TRUE(AddHiddenMarketType("1401"));
  PageParams selector = Selector(0x200, 0x1401, "B001");
  CPtrArray list;
  int count = -1;
  EXPECT_EQ(nullptr, provider_.GetStockSet(&selector, &count, &list, nullptr));
  // The list of hidden types is global; it is cleared before the first ASSERT, which could leave
  // the test early.
  ClearHiddenMarketTypes();
  const BYTE sequence = GetPacketSequence();
  EXPECT_EQ(0, count);
  // Moves the fake clock on and dispatches the waiting messages, so that sends held back by a
  // timer have gone out before the bundles are counted.
  clock.Advance(150);
  Drain();
  ASSERT_EQ(2u, capture.sent.size());  // the clearing bundle, then the request's
  // Parts returns a new vector, so it is kept in a variable: r below refers into it.
  auto parts = capture.sent[1].Parts();
  ASSERT_FALSE(parts.empty());
  const auto& r = parts[0];
  ASSERT_EQ(297u, r.size());
  EXPECT_EQ(0x0F01, U16(r.data()));
  EXPECT_EQ(sequence, r[2]);
  EXPECT_EQ(0, r[3]);
  StockKey key;
  key.Set(0x1401, "B001");
  EXPECT_EQ(0, std::memcmp(&key, r.data() + 8, 8));
  EXPECT_EQ(34, U16(r.data() + 16));
  EXPECT_EQ(8, I32(r.data() + 280));
  std::vector<BYTE> body(r.begin() + 20, r.end());
  // The record is 297 bytes, a head of 20 and a body of 277. Offset 280 of the record is 280 - 20
  // = 260 in the body; the 4 bytes checked above are blanked there, and the remaining 273 must be
  // zero.
  std::memset(body.data() + 260, 0, 4);
  EXPECT_EQ(std::vector<BYTE>(277, 0), body);
}

TEST_F(DataProviderTest, GoldDeferredCodesHaveNoDecimals) {
  const struct {
    // Text may follow "AGTD", but "AGT+D" has to match in full: "AGTD01" gives 0 decimals and
    // "AGT+DX" does not. Other codes get the same answer as from GetPriceDecimals.
    const char* code;
    bool zero;
  } cases[] = {{"AGTD", true}, {"AGTD01", true}, {"AGT+D", true}, {"AGT+E", false}, {"AGT+DX", false},
               {"600000", false}};
  for (const auto& c : cases) {
    StockKey key;
    key.Set(0x1101, c.code);
    const int decimals = CheckStockCode(&key);
    if (c.zero)
      EXPECT_EQ(0, decimals) << c.code;
    else
      EXPECT_EQ(GetPriceDecimals(&key), decimals) << c.code;
  }
}

TEST(DataProviderLookupTest, AViewAnswersItsOwnProviderEvenNone) {
  CDataProvider provider;
  TestView view;
  // The provider just made is already the default, yet the view's own empty answer wins over it.
  EXPECT_EQ(nullptr, GetDataProvider(&view));
  view.SetDataProvider(&provider);
  EXPECT_EQ(&provider, GetDataProvider(&view));
  EXPECT_EQ(&provider, GetDataProvider(nullptr));  // the default provider
  {
    // A new provider takes over as the default. When it goes, the older one is not put back,
    // although it is still alive.
    CDataProvider other;
    EXPECT_EQ(&other, GetDataProvider(nullptr));
  }
  EXPECT_EQ(nullptr, GetDataProvider(nullptr));  // any destruction clears the default
}

// A main window that answers "QEV_GET_QEVMAIN" with the provider it is given.
class MainWindow : public CWnd {
 public:
  // While this is null the lookup falls back on the provider made last.
  CDataProvider* answer = nullptr;
  int asked = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The number of a registered message is known only at run time, so it is compared here and not
    // listed as a constant.
    if (message == ::RegisterWindowMessage("QEV_GET_QEVMAIN")) {
      ++asked;
      return reinterpret_cast<LRESULT>(answer);
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(DataProviderLookupTest, WithoutAViewTheMainWindowNamesTheProvider) {
  CWinApp app("DataProviderLookupTest");
  MainWindow main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  app.m_pMainWnd = &main;
  CDataProvider fallback, frame;
  EXPECT_EQ(&frame, GetDataProvider(nullptr));  // the last one made
  main.answer = &fallback;
  EXPECT_EQ(&fallback, GetDataProvider(nullptr));
  // One question for each of the two lookups, the one answered with null included.
  EXPECT_EQ(2, main.asked);
  // Taken back before the window is destroyed, so that no later lookup asks a dead window.
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

TEST(DataProviderLookupTest, TheCurrentSecurityComesFromTheDefaultView) {
  class CurrentView : public TestView {
   public:
    StockRecord* GetCurrentStock() override { return current; }
    StockRecord* current = nullptr;
  } view;
  CDataProvider provider;
  provider.SetDefaultView(&view);
  StockRecord out = MakeStock(0x1101, "600000"), shown = MakeStock(0x1201, "000002");
  FillCurrentStockRecord(&out);
  EXPECT_EQ(0x1101, out.m_Key.m_wMarketType);  // no current security: unchanged
  view.current = &shown;
  FillCurrentStockRecord(&out);
  EXPECT_EQ(shown.m_Key, out.m_Key);
  // The default security asks the same hook.
  EXPECT_EQ(shown.m_Key, GetDefaultStock()->m_Key);
}

TEST(DataProviderLookupTest, AViewWithoutACurrentSecurityDoesNotLoopThroughTheDefault) {
  TestView view;  // its current security falls back on the default security
  CDataProvider provider;
  // This closes a circle: the call asks the default view, the view asks for the default security,
  // and that asks the default view again.
  provider.SetDefaultView(&view);
  StockRecord out = MakeStock(0x1201, "000002");
  FillCurrentStockRecord(&out);
  // The call comes back (the inner call through the default security is cut short) with
  // the default security that the view falls back on.
  const StockRecord* fallback = view.GetCurrentStock();
  ASSERT_NE(nullptr, fallback);
  EXPECT_EQ(fallback->m_Key, out.m_Key);
}

TEST(DataProviderSharedTest, SharedRecordsLiveUntilReleased) {
  CLocalDataReader* reader = GetLocalDataObject();
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(reader, GetLocalDataObject());
  // From here on reader points to a released object. The new one may get the same address, so the
  // next check asks only for non-null.
  ReleaseSharedCaches();
  EXPECT_NE(nullptr, GetLocalDataObject());  // made again on the next use
  ReleaseSharedCaches();

  // The kind is the top four bits of the third DWORD: 0x9ABCDEF0 gives 0x90000000. The set bits of
  // the first DWORD must not show in the result.
  const DWORD record[3] = {0xFFFFFFFF, 0, 0x9ABCDEF0};
  EXPECT_EQ(0x90000000u, GetKindBits(record));
  EXPECT_EQ(0u, GetKindBits(nullptr));
}

}  // namespace
