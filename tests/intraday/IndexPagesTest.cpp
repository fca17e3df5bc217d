// The index analysis page (ADL, long/short, buy/sell force), the category index page and the
// Shanghai and Shenzhen page: requests by kind, the merges of answers and pushes with their
// carried values, layouts, the choice of the six indexes, answer slots, title rows, keys, the
// saved state and pictures of the three pages.
#include <cstring>

#include "IntradayTestUtil.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "charts/intraday/CutMajorIndexADLBBI.h"
#include "charts/intraday/CutMulIndex.h"
#include "charts/intraday/CutSHSZIndex.h"
#include "tests/techchart/PainterTestUtil.h"

using namespace intradaytest;

namespace {

// The notification points into the record's own bytes instead of copying them, so the record must
// stay alive and unchanged until the page's OnAnswer has returned. Total and done are both the
// full size, which marks the record as received whole.
CommNotify Notice(const Bytes& record) {
  CommNotify notice{};
  notice.size = sizeof notice;
  notice.kind = COMM_RECEIVED;
  notice.code = COMM_COMPLETE;
  notice.total = notice.done = (DWORD)record.size();
  notice.data = record.data();
  return notice;
}

// Lays out a 100-byte header followed by count zeroed entries, whose size depends on the type. The
// requester goes to offset 4, the key to 8 and the count to 96; callers then write their entries
// from offset 100 on. Header fields that are not set here stay zero.
Bytes IndexAnswerOf(WORD type, INT32 requester, const StockKey& key, int count) {
  Bytes b(100 + (size_t)IndexEntrySize(type) * count, 0);
  Put<WORD>(b, 0, type);
  b[2] = GetPacketSequence();
  Put<INT32>(b, 4, requester);
  std::memcpy(b.data() + 8, &key, sizeof key);
  Put<SHORT>(b, 96, (SHORT)count);
  return b;
}

// A 0x0A01 push with one index entry per key.
Bytes IndexPush(const std::vector<std::pair<StockKey, IndexPushFields>>& entries) {
  // The header takes 20 bytes with the entry count at 16. Each entry begins with its key, and
  // WriteIndexPushFields adds the values to the same entry, so one push can serve several indexes.
  Bytes b(20, 0);
  Put<WORD>(b, 0, PUSH_QUOTES);
  b[2] = GetPacketSequence();
  Put<INT32>(b, 16, (INT32)entries.size());
  for (const auto& [key, fields] : entries) {
    // The offset is taken before the vector grows and the data pointer only afterwards, because
    // resize may move the bytes.
    const size_t at = b.size();
    b.resize(at + kIndexPushEntrySize, 0);
    std::memcpy(b.data() + at, &key, sizeof key);
    WriteIndexPushFields(b.data() + at, fields);
  }
  return b;
}

// ---- The analysis page ----

struct AnalysisPage {
  // The previous close is set on the listed record before the page is built. At 3000000 it equals
  // the value of minute 0 in the answers below.
  explicit AnalysisPage(int kind) {
    Listed(0x1100, "1A0001")->m_lPrevClose = 3000000;
    page = std::make_unique<CCutMajorIndexADLBBI>(CRect(), &view, Listed(0x1100, "1A0001"), kind);
    CRect rc(0, 0, 400, 400);
    page->SetRect(&rc, &view);
  }
  // Read from the page's own record, so that answers and pushes built with it match the page.
  StockKey key() const { return page->GetStockRecord()->m_Key; }
  void Deliver(const Bytes& record) {
    const CommNotify notice = Notice(record);
    page->OnAnswer(&notice, &view);
  }
  // An answer of n minutes: value 3000000 + 10 i (0 where zeroValue), cumulative 100 (i + 1).
  Bytes Answer(WORD type, int n, const std::vector<int>& zeroMinutes = {}) {
    // The type is free to differ from what the page asks for; a test uses this to send plain trend
    // entries to a force page.
    Bytes b = IndexAnswerOf(type, (INT32)page->GetId(), key(), n);
    const int size = IndexEntrySize(type);
    for (int i = 0; i < n; ++i) {
      const size_t at = 100 + (size_t)size * i;
      const bool zero = std::find(zeroMinutes.begin(), zeroMinutes.end(), i) != zeroMinutes.end();
      // The index value and the cumulative volume are written for every minute. The list of zero
      // minutes blanks only the indicator fields of ADL and force entries; long/short entries
      // ignore it.
      Put<INT32>(b, at, 3000000 + 10 * i);
      // The volume runs up by 100 a minute, so the difference between neighbours is 100: minute 4
      // has 500 - 400.
      Put<DWORD>(b, at + 4, 100u * (i + 1));
      if (type == INDEX_ADL) Put<INT32>(b, at + 8, zero ? 0 : 50 + i);
      if (type == INDEX_LONG_SHORT) {
        // With 400 in the second count, the difference is -100 + i: -100 at minute 0, -98 at
        // minute 2 and -97 at minute 3.
        Put<SHORT>(b, at + 10, (SHORT)(300 + i));
        Put<SHORT>(b, at + 12, 400);
      }
      if (type == INDEX_FORCE) {
        Put<INT32>(b, at + 8, zero ? 0 : 7000 + i);
        Put<INT32>(b, at + 12, zero ? 0 : 6000 + i);
      }
    }
    return b;
  }
  // Member order matters: the markets and the view exist before the constructor body creates the
  // page, and since members are destroyed in reverse, the page goes before the view it was given a
  // pointer to.
  MoreMarkets markets;
  TrendView view;
  std::unique_ptr<CCutMajorIndexADLBBI> page;
};

// Two kinds lead to each indicator, and kind 40 stands for a page without one: it has no third
// figure, no splitters and no request.
TEST(IndexAnalysisPageTest, KindChoosesIndicatorRequestAndSplitters) {
  struct Case {
    int kind;
    WORD request;
    const char* indicator;
  } cases[] = {{21, INDEX_ADL, "adl"},        {30, INDEX_ADL, "adl"},     {22, INDEX_LONG_SHORT, "bbi"},
               {31, INDEX_LONG_SHORT, "bbi"}, {23, INDEX_FORCE, "force"}, {32, INDEX_FORCE, "force"},
               {40, 0, "none"}};
  for (const Case& c : cases) {
    AnalysisPage p(c.kind);
    EXPECT_EQ(c.request, p.page->GetRequestType()) << c.kind;
    // Each line compares "is this the expected indicator" with "does this figure exist", so a
    // figure of a wrong indicator fails the test as well as a missing one.
    EXPECT_EQ(std::string(c.indicator) == "adl", p.page->GetAdlFigure() != nullptr) << c.kind;
    EXPECT_EQ(std::string(c.indicator) == "bbi", p.page->GetLongShortFigure() != nullptr) << c.kind;
    EXPECT_EQ(std::string(c.indicator) == "force", p.page->GetForceFigure() != nullptr) << c.kind;
    const bool withIndicator = c.request != 0;
    EXPECT_EQ(withIndicator, p.page->FindChildById(0x10000) != nullptr) << c.kind;
    EXPECT_EQ(withIndicator, p.page->FindChildById(0x10001) != nullptr) << c.kind;
    // The figure count includes the splitters: 3 figures and 2 splitters make 5 with an indicator,
    // against 2 plain figures without one.
    EXPECT_EQ(withIndicator ? 3 : 2, p.page->GetFigureCount() - (withIndicator ? 2 : 0)) << c.kind;
    EXPECT_EQ(241, p.page->GetSlotCount());
    const StockRecord* pStock = nullptr;
    int n = 0;
    BYTE* r = p.page->BuildRequest(&pStock, 5, &n, nullptr, nullptr);
    // A page without an indicator returns no packet, so there is nothing to inspect or free.
    if (!withIndicator) {
      EXPECT_EQ(nullptr, r) << c.kind;
      continue;
    }
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(28, n);
    EXPECT_EQ(c.request, At<WORD>(r, 0));
    EXPECT_EQ((INT32)p.page->GetId(), At<INT32>(r, 4));
    // The first eight bytes of the key are sent twice, at 8 and at 20; the second copy ends the
    // packet at 28 bytes.
    EXPECT_EQ(0, std::memcmp(r + 8, r + 20, 8));
    // The packet belongs to the caller, who must hand it back through FreeRequestPacket.
    FreeRequestPacket(r);
  }
}

TEST(IndexAnalysisPageTest, AnswersCarryZeroIndicatorValuesAndTakeCountDifferences) {
  AnalysisPage adl(21);
  // Minutes 0 and 3 arrive with an ADL of 0. Minute 3 has a predecessor and repeats its 52, while
  // minute 0 has none to repeat.
  adl.Deliver(adl.Answer(INDEX_ADL, 5, {0, 3}));
  ASSERT_EQ(5, adl.page->GetFilledCount());
  const INT32* a = adl.page->GetAdlValues();
  EXPECT_EQ(0, a[0]);  // minute 0 keeps what the buffer held
  EXPECT_EQ(51, a[1]);
  EXPECT_EQ(52, a[2]);
  EXPECT_EQ(52, a[3]);  // carried
  EXPECT_EQ(54, a[4]);
  EXPECT_EQ(3000040, +adl.page->GetPoints()[4].price);
  EXPECT_EQ(100, adl.page->GetVolumes()[4]);

  AnalysisPage bbi(22);
  bbi.Deliver(bbi.Answer(INDEX_LONG_SHORT, 3));
  EXPECT_EQ(-100, bbi.page->GetLongShortValues()[0]);  // fewer up than down: negative
  EXPECT_EQ(-98, bbi.page->GetLongShortValues()[2]);

  AnalysisPage force(23);
  // Minute 2 comes with both forces at 0, so buy and sell each repeat minute 1, 7001 and 6001.
  // Minute 3 has values again and takes its own 7003.
  force.Deliver(force.Answer(INDEX_FORCE, 4, {2}));
  EXPECT_EQ(7001, force.page->GetBuyForce()[1]);
  EXPECT_EQ(7001, force.page->GetBuyForce()[2]);
  EXPECT_EQ(6001, force.page->GetSellForce()[2]);
  EXPECT_EQ(7003, force.page->GetBuyForce()[3]);
  // The answer leaves the header word at 92 zero, and the figure still has a divisor of 100.
  EXPECT_EQ(100, force.page->GetForceFigure()->GetDivisor());

  // An answer of another page, or another kind's entries, changes nothing.
  Bytes other = IndexAnswerOf(INDEX_FORCE, (INT32)adl.page->GetId() + 1, adl.key(), 3);
  // This record differs from the page in its requester as well as its type, and the five minutes
  // already held stay.
  adl.Deliver(other);
  EXPECT_EQ(5, adl.page->GetFilledCount());
  // Trend entries have no force fields. The page still takes their two minutes, so the filled
  // count falls from 4 to 2, but the buy force written earlier stays in its buffer.
  Bytes plain = force.Answer(INDEX_TREND, 2);
  force.Deliver(plain);
  EXPECT_EQ(2, force.page->GetFilledCount());
  EXPECT_EQ(7001, force.page->GetBuyForce()[1]);
}

TEST(IndexAnalysisPageTest, PushesFillSkippedMinutesByIndicator) {
  IndexPushFields f;
  // The answers below fill minutes 0 to 3, so a push for minute 6 skips 4 and 5 and raises the
  // filled count to 7. One set of fields serves all three pages, as each reads only its own
  // indicator from it.
  f.minute = 6;
  f.value = 3000500;
  f.volume = 300;  // below the 400 reached: a minute volume of 0, not a negative one
  f.adl = 99;
  f.buy = 8000;
  f.sell = 7000;
  f.countA = 600;
  f.countB = 200;

  AnalysisPage adl(21);
  adl.Deliver(adl.Answer(INDEX_ADL, 4));
  adl.Deliver(IndexPush({{adl.key(), f}}));
  ASSERT_EQ(7, adl.page->GetFilledCount());
  // ADL carries the last known value, 50 + 3, over the skipped minutes; the price does the same
  // with 3000030.
  EXPECT_EQ(53, adl.page->GetAdlValues()[4]);
  EXPECT_EQ(53, adl.page->GetAdlValues()[5]);
  EXPECT_EQ(99, adl.page->GetAdlValues()[6]);
  EXPECT_EQ(0, adl.page->GetVolumes()[6]);
  EXPECT_EQ(3000030, +adl.page->GetPoints()[5].price);

  AnalysisPage force(23);
  force.Deliver(force.Answer(INDEX_FORCE, 4));
  force.Deliver(IndexPush({{force.key(), f}}));
  // Force differs from the other two indicators here: skipped minutes get 0 instead of the value
  // before.
  EXPECT_EQ(0, force.page->GetBuyForce()[4]);
  EXPECT_EQ(0, force.page->GetSellForce()[5]);
  EXPECT_EQ(8000, force.page->GetBuyForce()[6]);
  EXPECT_EQ(7000, force.page->GetSellForce()[6]);

  // The long/short line takes the entry's counts; skipped minutes repeat the value before.
  AnalysisPage bbi(22);
  bbi.Deliver(bbi.Answer(INDEX_LONG_SHORT, 4));
  bbi.Deliver(IndexPush({{bbi.key(), f}}));
  EXPECT_EQ(-97, bbi.page->GetLongShortValues()[4]);
  EXPECT_EQ(-97, bbi.page->GetLongShortValues()[5]);
  // The pushed value is countA - countB, 600 - 200.
  EXPECT_EQ(400, bbi.page->GetLongShortValues()[6]);
  // The same minute again.
  f.countA = 100;
  // A push for the minute already reached replaces its value, now 100 - 200, and leaves the filled
  // count alone.
  bbi.Deliver(IndexPush({{bbi.key(), f}}));
  EXPECT_EQ(-100, bbi.page->GetLongShortValues()[6]);
  EXPECT_EQ(7, bbi.page->GetFilledCount());

  // Before any answer a push is ignored.
  AnalysisPage fresh(21);
  fresh.Deliver(IndexPush({{fresh.key(), f}}));
  EXPECT_EQ(0, fresh.page->GetFilledCount());
}

TEST(IndexAnalysisPageTest, LayoutHalvesAndQuartersAndKeepsDraggedShares) {
  AnalysisPage p(22);
  CRect rc(0, 0, 400, 400);
  // With FALSE the page uses its default shares: of 400 rows the trend gets 200, the volume 100
  // and the indicator 100, which puts the splitters at 200 and 300.
  p.page->LayoutChildren(rc, &p.view, FALSE);
  CRect trend, volume, lowest, split1, split2;
  p.page->GetTrendFigure()->GetRect(&trend);
  p.page->GetVolumeFigure()->GetRect(&volume);
  p.page->GetIndicatorFigure()->GetRect(&lowest);
  p.page->FindChildById(0x10000)->GetRect(&split1);
  p.page->FindChildById(0x10001)->GetRect(&split2);
  EXPECT_EQ(200, split1.top);
  EXPECT_EQ(300, split2.top);
  EXPECT_EQ(400, lowest.bottom);
  // The user gives the trend a quarter and the volume half; a taller page keeps that.
  CRect t(0, 0, 400, 100), v(0, 100, 400, 300), b(0, 300, 400, 400);
  p.page->GetTrendFigure()->SetRect(&t, nullptr);
  p.page->GetVolumeFigure()->SetRect(&v, nullptr);
  p.page->GetIndicatorFigure()->SetRect(&b, nullptr);
  CRect tall(0, 0, 400, 800);
  // With TRUE the shares come from the present rectangles, 100/400 and 200/400. In 800 rows that
  // gives 200 for the trend and 400 for the volume, so the second splitter lies at 600.
  p.page->LayoutChildren(tall, &p.view, TRUE);
  p.page->FindChildById(0x10000)->GetRect(&split1);
  p.page->FindChildById(0x10001)->GetRect(&split2);
  EXPECT_EQ(200, split1.top);
  EXPECT_EQ(600, split2.top);
}

TEST(IndexAnalysisPageTest, KeysScaleAndCursor) {
  AnalysisPage p(23);
  p.Deliver(p.Answer(INDEX_FORCE, 30));
  // The cast to CViewObject comes before the cast to an integer, because an LPARAM loses the type
  // and the address of a base part may differ from that of the whole object.
  const LPARAM lView = reinterpret_cast<LPARAM>(static_cast<CViewObject*>(&p.view));
  // Ten presses go past the highest level, so this also checks that scaling stops at 7, and at 0
  // on the way down. The force figure must follow the page's level.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(0, p.page->OnKeyDown(VK_UP, 1, 0));
  EXPECT_EQ(7, p.page->GetScaleLevel());
  EXPECT_EQ(7, p.page->GetForceFigure()->GetScaleLevel());
  for (int i = 0; i < 10; ++i) p.page->OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(0, p.page->GetScaleLevel());
  EXPECT_EQ(1, p.page->OnKey(VK_HOME, 1, 0, lView));
  EXPECT_EQ(0, p.page->GetCursorIndex());
  EXPECT_EQ(0, p.page->OnKey(VK_LEFT, 1, 0, lView));  // minute 0 with the day shown from 0
  EXPECT_EQ(0, p.page->GetCursorIndex());
  ASSERT_EQ(4, (int)p.page->GetCursorTexts().GetSize());
  // Escape counts as handled here, unlike on the category page.
  EXPECT_EQ(1, p.page->OnKey(VK_ESCAPE, 1, 0, lView));
  EXPECT_EQ(-1, p.page->GetCursorIndex());
}

TEST(IndexAnalysisPageTest, SavedPageKeepsItsKindAndBuildsItsFigures) {
  AnalysisPage p(31);
  CMemFile file;
  {
    // The inner scope destroys the storing archive, which flushes its buffer into the memory file.
    // Loading before that could find the data incomplete.
    CArchive ar(&file, CArchive::store);
    p.page->Serialize(ar);
  }
  file.SeekToBegin();
  // Built without kind or stock, so the kind, request type, figure and record checked below can
  // only come from the archive.
  CCutMajorIndexADLBBI loaded;
  CArchive ar(&file, CArchive::load);
  loaded.Serialize(ar);
  EXPECT_EQ(31, loaded.GetPageKind());
  EXPECT_EQ(INDEX_LONG_SHORT, loaded.GetRequestType());
  ASSERT_NE(nullptr, loaded.GetLongShortFigure());
  ASSERT_NE(nullptr, loaded.GetStockRecord());
  EXPECT_EQ(0, std::memcmp(loaded.GetStockRecord()->m_Key.m_szCode, "1A0001", 6));
}

// ---- The category page ----

// A market whose list holds the given codes and names, in that order, trading 240 minutes.
struct IndexMarket {
  // Replaces any market of this type in the global list, and the destructor removes it again so
  // that it does not reach later tests. Pages that look up its records need the object to stay
  // alive.
  IndexMarket(WORD type, const std::vector<std::pair<const char*, const char*>>& list) : type(type) {
    RemoveMarketInfo(type);
    auto* m = new MarketInfo(type);
    m->m_dwDate = 20240305;
    m->m_nSubTypeCount = 1;
    MarketSubType& s = m->m_SubTypes[0];
    s.m_wType = type;
    s.m_nTradeMinutes = 240;
    // The two periods last 690 - 570 = 120 and 900 - 780 = 120 minutes and must add up to the 240
    // trading minutes set above.
    s.m_Periods[0] = {570, 690};
    s.m_Periods[1] = {780, 900};
    s.m_nPriceUnit = 100;  // a hundredth: the title rows must not assume a thousandth
    s.m_nDecimals = 2;
    s.m_nStockCount = (SHORT)list.size();
    m->ResizeStockArray((WORD)list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      StockRecord* r = m->GetStockAt((int)i);
      *r = panestest::Stock(type, list[i].first, list[i].second);
      // Each position gets its own previous close, which lets a test tell records apart: position
      // 3 has 1003000.
      r->m_lPrevClose = 1000000 + 1000 * (int)i;
      m->AddStockToIndexes(list[i].first, list[i].second, "", (int)i);
    }
    AddMarketInfo(m);
  }
  ~IndexMarket() { RemoveMarketInfo(type); }
  WORD type;
};

// The order matters: the nameless 2C02 and the foreign 2D01 stand between entries that should be
// chosen, and exactly six remain from 2C01 on.
const std::vector<std::pair<const char*, const char*>> kShenzhenList = {
    {"2A01", "A1"}, {"2A02", "A2"}, {"2A03", "A3"}, {"2C01", "C1"}, {"2C02", ""},
    {"2D01", "D1"}, {"2C03", "C3"}, {"2C04", "C4"}, {"2C05", "C5"}, {"2C06", "C6"}, {"2C07", "C7"}};

// Reads at most six characters, since a code that fills its field need not end in a zero, and
// drops padding blanks. A null record gives an empty string, like a blank one.
std::string Code(const StockRecord* r) {
  std::string code = r ? std::string(r->m_Key.m_szCode, strnlen(r->m_Key.m_szCode, 6)) : "";
  while (!code.empty() && code.back() == ' ') code.pop_back();
  return code;
}

TEST(CategoryIndexPageTest, ChoosesSixFromTheSubTypeStartSkippingNamelessAnd2D01) {
  IndexMarket market(0x1200, kShenzhenList);
  StockKey key{};
  key.Set(0x1200, "2A01");
  const std::vector<StockRecord> chosen = CCutMulIndex::ChooseIndexes(FindStockOrDefault(&key));
  const char* expected[6] = {"2C01", "2C03", "2C04", "2C05", "2C06", "2C07"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], Code(&chosen[(size_t)i])) << i;

  // Only two entries qualify here. The places after them hold blank records, so callers may index
  // the result without checking how many were found.
  IndexMarket shortList(0x1100, {{"1A0001", "S1"}, {"1A0002", "S2"}, {"1A0003", "S3"}, {"1B0001", "B1"}, {"1B0002", "B2"}});
  key.Set(0x1100, "1A0001");
  const std::vector<StockRecord> few = CCutMulIndex::ChooseIndexes(FindStockOrDefault(&key));
  EXPECT_EQ("1B0001", Code(&few[0]));
  EXPECT_EQ("1B0002", Code(&few[1]));
  EXPECT_EQ("", Code(&few[2]));  // the list ended
}

struct CategoryPage {
  CategoryPage() : market(0x1200, kShenzhenList) {
    StockKey key{};
    key.Set(0x1200, "2A01");
    page = std::make_unique<CCutMulIndex>(CRect(), FindStockOrDefault(&key), &view);
    CRect rc(0, 0, 600, 400);
    page->SetRect(&rc, &view);
  }
  void Deliver(const Bytes& record) {
    const CommNotify notice = Notice(record);
    page->OnAnswer(&notice, &view);
  }
  Bytes Answer(int figure, int index, int n) {
    // The requester is the id of one trend figure, not of the page. Figure and index are separate
    // parameters so that a test can make them disagree.
    Bytes b = IndexAnswerOf(INDEX_TREND, (INT32)page->GetTrendFigure(figure)->GetId(),
                            page->GetRecord(index)->m_Key, n);
    for (int i = 0; i < n; ++i) {
      // Minutes 0 and 2 carry no value: the first has no point before it, the second does, and the
      // page treats the two cases differently.
      Put<INT32>(b, 100 + 8 * i, i == 0 || i == 2 ? 0 : 1001000 + i);
      Put<DWORD>(b, 104 + 8 * i, 10u * (i + 1));
    }
    return b;
  }
  IndexMarket market;
  TrendView view;
  std::unique_ptr<CCutMulIndex> page;
};

TEST(CategoryIndexPageTest, AnswersMatchFigureAndKeyAndPushesExtendTheirIndex) {
  CategoryPage p;
  ASSERT_TRUE(p.page->AreRecordsReady());
  p.Deliver(p.Answer(2, 4, 3));  // figure 2 with the key of index 4
  // A known figure with another index's key is refused altogether; neither slot 2 nor slot 4 takes
  // it.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(0, p.page->GetSlot(i).filled) << i;
  p.Deliver(p.Answer(4, 4, 3));
  const IndexSlot& slot = p.page->GetSlot(4);
  ASSERT_EQ(3, slot.filled);
  EXPECT_EQ(p.page->GetRecord(4)->m_lPrevClose, +slot.points[0].price);  // no value: the reference
  EXPECT_EQ(1001001, +slot.points[1].price);
  EXPECT_EQ(1001001, +slot.points[2].price);  // the point before
  EXPECT_EQ(3, p.page->GetTrendFigure(4)->GetPointCount());

  IndexPushFields f;
  f.minute = 5;
  f.value = 1002000;
  // One push addresses an index that has its day and one that does not. Index 4 grows from 3 to 6
  // minutes, with 3 and 4 repeating 1001001.
  p.Deliver(IndexPush({{p.page->GetRecord(4)->m_Key, f}, {p.page->GetRecord(1)->m_Key, f}}));
  EXPECT_EQ(6, p.page->GetSlot(4).filled);
  EXPECT_EQ(1001001, +p.page->GetSlot(4).points[4].price);
  EXPECT_EQ(1002000, +p.page->GetSlot(4).points[5].price);
  EXPECT_EQ(0, p.page->GetSlot(1).filled);  // no day yet: ignored
}

TEST(CategoryIndexPageTest, RequestsSixPlainTrendsEachToItsFigure) {
  CategoryPage p;
  CPtrArray packets, stocks;
  CWordArray lengths;
  ASSERT_EQ(6, p.page->BuildRequests(&packets, &lengths, &stocks, 3));
  for (int i = 0; i < 6; ++i) {
    const BYTE* r = static_cast<const BYTE*>(packets[i]);
    EXPECT_EQ(INDEX_TREND, At<WORD>(r, 0));
    EXPECT_EQ((INT32)p.page->GetTrendFigure(i)->GetId(), At<INT32>(r, 4));
    EXPECT_EQ(0, std::memcmp(r + 8, &p.page->GetRecord(i)->m_Key, 8));
    EXPECT_EQ(28, lengths[i]);
    // Each packet in the array belongs to the caller and is freed once checked.
    FreeRequestPacket(packets[i]);
  }
  EXPECT_EQ(6, stocks.GetSize());
}

TEST(CategoryIndexPageTest, TitleRowsUseTheIndexsUnitAndDecimals) {
  CategoryPage p;
  p.Deliver(p.Answer(0, 0, 2));
  double dLast = 0, dChange = 0;
  int nDecimals = 0, nDirection = 0;
  ASSERT_TRUE(p.page->TitleValues(0, &dLast, &dChange, &nDecimals, &nDirection));
  // The last value is 1001001 at minute 1, and the market's price unit of 100 makes it 10010.01.
  EXPECT_DOUBLE_EQ(10010.01, dLast);
  const INT32 R = p.page->GetRecord(0)->m_lPrevClose;
  // Record 0 is 2C01, at position 3 of the list: 1000000 + 3 * 1000. The change is then (1003000 -
  // 1001001) / 100 = 19.99, downwards.
  ASSERT_EQ(1003000, R);
  EXPECT_DOUBLE_EQ(19.99, dChange);  // without sign: the colour tells the direction
  EXPECT_EQ(2, nDecimals);
  EXPECT_EQ(-1, nDirection);
  // Index 1 has received no answer, so there is no last value to show and the call reports
  // failure.
  EXPECT_FALSE(p.page->TitleValues(1, &dLast, &dChange, &nDecimals, &nDirection));
}

TEST(CategoryIndexPageTest, KeysAndSavedRecords) {
  CategoryPage p;
  p.Deliver(p.Answer(0, 0, 20));
  const LPARAM lView = reinterpret_cast<LPARAM>(static_cast<CViewObject*>(&p.view));
  EXPECT_EQ(0, p.page->OnKey(VK_LEFT, 1, 0, lView));  // no cursor, day shown from 0
  EXPECT_EQ(1, p.page->OnKey(VK_END, 1, 0, lView));
  EXPECT_EQ(19, p.page->GetCursorIndex());
  // At the last filled minute the key is still reported as handled, though the cursor cannot move
  // further.
  EXPECT_EQ(1, p.page->OnKey(VK_RIGHT, 1, 0, lView));
  EXPECT_EQ(19, p.page->GetCursorIndex());
  EXPECT_EQ(0, p.page->OnKey(VK_ESCAPE, 1, 0, lView));  // hidden, yet not handled
  EXPECT_EQ(-1, p.page->GetCursorIndex());
  for (int i = 0; i < 9; ++i) p.page->OnKeyDown(VK_UP, 1, 0);
  EXPECT_EQ(7, p.page->GetScaleLevel());
  // The scale applies to all figures, even to figure 5, which has no data yet.
  EXPECT_EQ(7, p.page->GetTrendFigure(5)->GetScaleLevel());

  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    p.page->Serialize(ar);
  }
  file.SeekToBegin();
  CCutMulIndex loaded;
  CArchive ar(&file, CArchive::load);
  loaded.Serialize(ar);
  ASSERT_TRUE(loaded.AreRecordsReady());
  ASSERT_EQ(6, loaded.GetIndexCount());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Code(p.page->GetRecord(i)), Code(loaded.GetRecord(i))) << i;
  // The slots are sized on loading, before any answer: 240 trading minutes plus one.
  EXPECT_EQ(241, loaded.GetSlot(5).count);
}

// ---- The Shanghai and Shenzhen page ----

struct TwoIndexMarkets {
  TwoIndexMarkets() : sh(0x1100, {{"1A0001", "SH"}}), sz(0x1200, {{"2A01", "SZ"}}) {}
  IndexMarket sh, sz;
};

TEST(ShanghaiShenzhenPageTest, AnswersWithVolumesAndASavedPageThatRequests) {
  TwoIndexMarkets markets;
  TrendView view;
  SentRecords sent;
  // No stock is passed; the page finds its two indexes in the markets itself, so both must be
  // registered before it is built.
  CCutSHSZIndex page(CRect(), nullptr, &view);
  ASSERT_TRUE(page.AreRecordsReady());
  EXPECT_EQ("1A0001", Code(page.GetRecord(0)));
  EXPECT_EQ("2A01", Code(page.GetRecord(1)));
  CRect rc(0, 0, 400, 600);
  page.SetRect(&rc, &view);
  CRect r;
  page.FindChildById(0x10000)->GetRect(&r);
  // Of 600 rows the first splitter stands at a third, and splitter 0x10002 at five sixths.
  EXPECT_EQ(200, r.top);
  page.FindChildById(0x10002)->GetRect(&r);
  EXPECT_EQ(500, r.top);

  Bytes b = IndexAnswerOf(INDEX_TREND, (INT32)page.GetTrendFigure(1)->GetId(), page.GetRecord(1)->m_Key, 3);
  Put<SHORT>(b, 92, 100);
  // Only 0 means "no value". Minute 0 falls back to the previous close, minute 2 to the -5 before
  // it.
  const INT32 values[3] = {0, -5, 0};
  // The differences are 0, 500 and -100, and the last is held at 0.
  const DWORD volumes[3] = {0, 500, 400};  // the third goes backwards
  for (int i = 0; i < 3; ++i) {
    Put<INT32>(b, 100 + 8 * i, values[i]);
    Put<DWORD>(b, 104 + 8 * i, volumes[i]);
  }
  const CommNotify notice = Notice(b);
  page.OnAnswer(&notice, &view);
  const IndexSlot& slot = page.GetSlot(1);
  ASSERT_EQ(3, slot.filled);
  EXPECT_EQ(page.GetRecord(1)->m_lPrevClose, +slot.points[0].price);
  EXPECT_EQ(-5, +slot.points[1].price);  // a negative value still counts as one
  EXPECT_EQ(-5, +slot.points[2].price);
  EXPECT_EQ(0, slot.volumes[2]);  // not negative
  EXPECT_EQ(100, page.GetVolumeFigure(1)->GetDivisor());

  // A page read from a document builds its figures and asks for both indexes.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    page.Serialize(ar);
  }
  file.SeekToBegin();
  CCutSHSZIndex loaded;
  CArchive ar(&file, CArchive::load);
  loaded.Serialize(ar);  // read before it has a view
  ASSERT_EQ(2, loaded.GetIndexCount());
  ASSERT_NE(nullptr, loaded.GetVolumeFigure(1));
  EXPECT_TRUE(loaded.AreRecordsReady());
  // The owner and the rectangle are set after loading and before the page handles keys or requests
  // data.
  loaded.SetOwner(&view);
  loaded.SetRect(&rc, &view);
  const LPARAM lView = reinterpret_cast<LPARAM>(static_cast<CViewObject*>(&view));
  loaded.OnKey(VK_RIGHT, 1, 0, lView);
  EXPECT_EQ(-1, loaded.GetCursorIndex());  // no minute yet
  loaded.RequestData();
  EXPECT_EQ(241, loaded.GetSlot(1).count);
  sent.Advance(1000);
  // The scan tries every byte offset instead of parsing the bundles, so other bytes may match by
  // chance; hence the check for at least two.
  int asked = 0;
  for (const Bytes& bundle : sent.bundles)
    for (size_t at = 0; at + 2 <= bundle.size(); ++at) asked += At<WORD>(bundle.data(), at) == INDEX_TREND;
  EXPECT_GE(asked, 2);
}

TEST(ShanghaiShenzhenPageTest, WithoutBothIndexesThePageStaysEmpty) {
  IndexMarket sh(0x1100, {{"1A0001", "SH"}});
  RemoveMarketInfo(0x1200);
  TrendView view;
  CCutSHSZIndex page(CRect(), nullptr, &view);
  EXPECT_FALSE(page.AreRecordsReady());
  // Shanghai is present, yet its record is missing too: the page takes both indexes or neither.
  EXPECT_EQ(nullptr, page.GetRecord(0));
  CRect rc(0, 0, 400, 600);
  page.SetRect(&rc, &view);
  const LPARAM lView = reinterpret_cast<LPARAM>(static_cast<CViewObject*>(&view));
  // Fails only if the key is reported as handled and a cursor appears as well; either one alone
  // passes.
  EXPECT_EQ(0, page.OnKey(VK_END, 1, 0, lView) == 1 && page.GetCursorIndex() >= 0);
}

// ---- Pictures ----

TEST(IndexPagesPictureTest, EachPageDrawsItsLines) {
  paintertest::LoadCatalogue();
  for (int kind : {21, 22, 23}) {
    AnalysisPage p(kind);
    const WORD type = kind == 21 ? INDEX_ADL : kind == 22 ? INDEX_LONG_SHORT : INDEX_FORCE;
    p.Deliver(p.Answer(type, 120));
    paintertest::Canvas canvas(400, 400);
    canvas.Clear(0);
    // The page's figures include its splitters; the cast leaves them out and draws only the chart
    // figures.
    for (int i = 0; i < p.page->GetFigureCount(); ++i)
      if (auto* f = dynamic_cast<CIntradayFigure*>(p.page->GetFigureAt(i))) f->Draw(&canvas.cdc, 0);
    canvas.Snapshot(("index-analysis-" + std::to_string(kind)).c_str());
    CRect lowest;
    p.page->GetIndicatorFigure()->GetRect(&lowest);
    // Counts lit pixels in a strip 60 columns wide, keeping 20 rows away from the top and bottom
    // edges so that these cannot stand in for the indicator line.
    int lit = 0;
    for (int x = lowest.left + 60; x < lowest.left + 120; ++x)
      for (int y = lowest.top + 20; y < lowest.bottom - 20; ++y) lit += canvas.At(x, y) != 0;
    EXPECT_GT(lit, 20) << kind;
  }
  CategoryPage c;
  for (int i = 0; i < 6; ++i) c.Deliver(c.Answer(i, i, 60));
  paintertest::Canvas canvas(600, 400);
  canvas.Clear(0);
  for (int i = 0; i < 6; ++i) c.page->GetTrendFigure(i)->Draw(&canvas.cdc, 0);
  // The page itself is drawn last, over its six figures.
  c.page->Draw(&canvas.cdc, 0);
  canvas.Snapshot("index-category");
  int lit = 0;
  for (int x = 0; x < 600; ++x)
    for (int y = 0; y < 400; ++y) lit += canvas.At(x, y) != 0;
  EXPECT_GT(lit, 600);
}

}  // namespace
