// The index records, the index figures and the index intraday page: the twin codes of the
// main indexes, the answer reader's bounds, the trend figure's rounded range, the long/short
// and ADL lines, the merges of 0x703, 0x702 and pushes, the layout and the keys.
#include <cmath>
#include <cstring>

#include "IntradayTestUtil.h"
#include "controls/dialogs/TipDialogText.h"
#include "chartlib/info/InfoItemDisplay.h"
#include "core/info/InfoListEntry.h"
#include "core/securities/StockManager.h"
#include "charts/intraday/CutMajorIndexTrend.h"
#include "charts/intraday/IndexRecords.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "tests/techchart/PainterTestUtil.h"

using namespace intradaytest;

namespace {

// Builds index answers and quote pushes as raw bytes, hands them to the record reader or to a page
// through its OnAnswer, and compares the resulting points, volumes, average line and lead bars
// with values worked out by hand. IndexPage supplies the market, the view and a laid-out page for
// the page tests, whose form follows the view's page type. Most page tests first deliver a trend
// answer, because pushes, cursor keys and info marks need filled minutes to work on.
StockKey IndexKey(WORD type, const char* code, int n = 6) {
  StockKey k{};
  k.m_wMarketType = type;
  // Copies exactly n bytes and no terminator, so codes with embedded NULs such as "2A01\0\0"
  // arrive whole. The literal must hold at least n bytes.
  std::memcpy(k.m_szCode, code, (size_t)n);
  return k;
}

void HoldIndexKey(int vk, bool down) {
  BYTE state[256];
  ::GetKeyboardState(state);
  // The high bit marks a key as held. The change stays in the thread's key table, so each press
  // needs a matching release or later keys would be read as Ctrl combinations.
  state[vk] = down ? 0x80 : 0;
  ::SetKeyboardState(state);
}

TEST(IndexRecordsTest, TwinCodesOfTheMainIndexes) {
  struct Case {
    const char* name;
    StockKey key;
    const char* twin;
    int result;
  } cases[] = {
      {"Shanghai composite", IndexKey(0x1100, "1A0001"), "000001", 1},
      {"Shenzhen component with NULs", IndexKey(0x1200, "2A01\0\0"), "399001", 1},
      {"Shenzhen component blank-padded", IndexKey(0x1200, "2A01  "), "399001", 1},
      {"second index sub-type", IndexKey(0x110E, "1A0001"), "000001", 1},
      {"lower-case letter", IndexKey(0x1100, "1a0001"), "000001", 1},
      {"a stock code", IndexKey(0x1100, "600000"), "600000", 0},
      {"not an index type", IndexKey(0x1101, "1A0001"), "1A0001", 0},
      {"longer Shenzhen code", IndexKey(0x1200, "2A01X\0"), "2A01X", 0},
  };
  // The market type is copied in every row, matched or not. An unmatched code is copied unchanged
  // with result 0, so the output key is usable either way.
  for (const Case& c : cases) {
    StockKey twin{};
    EXPECT_EQ(c.result, GetTwinIndexKey(&c.key, &twin)) << c.name;
    EXPECT_EQ(c.key.m_wMarketType, twin.m_wMarketType) << c.name;
    // Compares only as many bytes as the expected twin has, so whatever pads a shorter code is not
    // checked.
    EXPECT_EQ(0, std::memcmp(twin.m_szCode, c.twin, std::strlen(c.twin))) << c.name;
  }
  StockKey untouched = IndexKey(0x1100, "XXXXXX");
  const StockKey key = IndexKey(0x1100, "1A0001");
  // With a null argument nothing is written: the output key keeps its old code.
  EXPECT_EQ(0, GetTwinIndexKey(nullptr, &untouched));
  EXPECT_EQ(0, GetTwinIndexKey(&key, nullptr));
  EXPECT_EQ(0, std::memcmp(untouched.m_szCode, "XXXXXX", 6));
}

Bytes IndexAnswer(WORD type, const CKPBase& page, const StockKey& key, int count, size_t entries,
                  INT32 firstPrice = 0) {
  // A 100-byte head followed by the entries. The count field at 96 is set apart from the number of
  // entries really present, so a test can claim 500 and supply three.
  Bytes b = Answer(type, page, key, 100 + (size_t)IndexEntrySize(type) * entries, 0);
  Put<INT32>(b, 16, firstPrice);
  Put<SHORT>(b, 96, (SHORT)count);
  return b;
}

TEST(IndexRecordsTest, AnswerReaderBoundsTheCountByTheBytes) {
  CKPBase owner;
  const StockKey key = IndexKey(0x1100, "1A0001");
  IndexAnswerView view;
  Bytes full = IndexAnswer(INDEX_ADL, owner, key, 2, 2);
  ASSERT_TRUE(ReadIndexAnswer(full.data(), (int)full.size(), view));
  EXPECT_EQ(2, view.count);
  EXPECT_EQ(12, view.entrySize);
  EXPECT_FALSE(view.truncated);
  Bytes cut = IndexAnswer(INDEX_FORCE, owner, key, 500, 3);
  // One byte short of three entries leaves two whole ones. The claimed 500 is cut to 2 and the
  // truncated flag is set.
  ASSERT_TRUE(ReadIndexAnswer(cut.data(), (int)cut.size() - 1, view));
  EXPECT_EQ(2, view.count);
  EXPECT_TRUE(view.truncated);
  Bytes negative = IndexAnswer(INDEX_TREND, owner, key, -4, 1);
  ASSERT_TRUE(ReadIndexAnswer(negative.data(), (int)negative.size(), view));
  // A negative count is read as no entries, and the answer is still accepted.
  EXPECT_EQ(0, view.count);
  // One byte less than the 100-byte head is refused outright.
  EXPECT_FALSE(ReadIndexAnswer(full.data(), 99, view));
  Bytes other = IndexAnswer(INDEX_TREND, owner, key, 0, 0);
  Put<WORD>(other, 0, 0x0707);
  EXPECT_FALSE(ReadIndexAnswer(other.data(), (int)other.size(), view));
}

// One percent of 3000000 is 30000. A half range of 45000 is 1.5 percent, goes up to 2 and becomes
// 60000. The last row is 66666.67 percent, rounded to 66667 times 30000, or 2000010000. That still
// fits 32 bits, while multiplying D by 100 first would not.
TEST(IndexFiguresTest, HalfRangeRoundsUpToWholePercents) {
  struct Case {
    INT32 R, D;
    double half;
    INT32 rounded;
  } cases[] = {
      {1000, 15, 20.0, 20},  // 1.5 % becomes 2 %
      {1000, 10, 10.0, 10},  // an exact percent stays
      {0, 37, 37.0, 37},     // no reference: as it is
      {3000000, 45000, 60000.0, 60000},
      {3000000, 2000000000, 2000010000.0, 2000010000},  // no overflow on the way
  };
  for (const Case& c : cases) {
    // The function rounds D in place through a reference, so it works on a copy and the failure
    // message can still print the row's input.
    INT32 D = c.D;
    EXPECT_DOUBLE_EQ(c.half, CDrawTMajorIndexTrend::RoundHalfRange(c.R, D)) << c.R << " " << c.D;
    EXPECT_EQ(c.rounded, D) << c.R << " " << c.D;
  }
}

TEST(IndexFiguresTest, FlatLongShortDrawsItsFrameOnlyAndAdlItsLine) {
  paintertest::LoadCatalogue();
  const int creation[4] = {0, 0, 0, 0};
  CDrawTMajorIndexBBI bbi(CRect(), creation);
  CDrawTMajorIndexADL adl(CRect(), creation);
  std::vector<INT32> zeros(10, 0);
  const void* series[1] = {zeros.data()};
  CRect rc(0, 0, 300, 120);
  // Both figures get the same ten zeros, so what they draw differs only through their own rules:
  // the long/short figure leaves a flat zero series out, the ADL figure draws it.
  for (CDrawTMajorIndexLine* p : {(CDrawTMajorIndexLine*)&bbi, (CDrawTMajorIndexLine*)&adl}) {
    p->SetRect(&rc, nullptr);
    p->UpdateSeries(FigureSeriesUpdate{}, nullptr);
    p->UpdateSeries(IndexUpdate(10, 0, 0, 0, 0, 1, series), nullptr);
    EXPECT_EQ(0.0, p->GetUpper());
  }
  auto linePixels = [&](CDrawTMajorIndexLine& figure, LPCSTR pszColour) {
    paintertest::Canvas canvas(300, 120);
    canvas.Clear(0);
    figure.Draw(&canvas.cdc, 0);
    const ColorItem* pLine = FindPainterColour(pszColour);
    const uint32_t px = pLine ? (uint32_t)GetRValue(pLine->colour) << 16 | (uint32_t)GetGValue(pLine->colour) << 8 |
                                    GetBValue(pLine->colour)
                              : 0xFFFFFF;
    int n = 0;
    const CRect plot = PainterOf(figure)->GetDrawRect();
    // Only a strip of 18 columns near the left edge is searched, where a series that begins at
    // minute 0 has its line.
    for (int x = plot.left + 2; x < plot.left + 20; ++x)
      for (int y = plot.top + 1; y < plot.bottom; ++y) n += canvas.At(x, y) == px;
    return n;
  };
  EXPECT_EQ(0, linePixels(bbi, "\xB6\xE0\xBF\xD5\xD6\xB8\xB1\xEA\xCF\xDF"));                // 多空指标线
  EXPECT_GT(linePixels(adl, "\xA3\xC1\xA3\xC4\xA3\xCC\xD6\xB8\xB1\xEA\xCF\xDF"), 0);         // ＡＤＬ指标线
  // A series that stays above 0 still has 0 as its low.
  std::vector<INT32> up = {5, 9, 7};
  const void* upSeries[1] = {up.data()};
  adl.UpdateSeries(IndexUpdate(3, 0, 0, 0, 0, 1, upSeries), nullptr);
  EXPECT_EQ(0.0, adl.GetLower());
  EXPECT_EQ(9.0, adl.GetUpper());
}

// The view of the index pages: it notes the tips the page asks it to show.
class IndexTipView : public TrendView {
 public:
  LRESULT ExecutePanelCommand(int nCommand, void* pData) override {
    // Only command 30010 with data is caught here; the rest goes to the base view. The two texts
    // are joined into a new string, so the note does not depend on the tip object living on.
    if (nCommand != 30010 || !pData) return TrendView::ExecutePanelCommand(nCommand, pData);
    const auto* pTip = static_cast<const TipDialogText*>(pData);
    tips.push_back(pTip->strKey + "|" + pTip->strMessage);
    return 7;
  }
  std::vector<CString> tips;
};

// An index page over a view whose page type chooses its form.
struct IndexPage {
  explicit IndexPage(int type) {
    view.GetPageParams()->type = type;
    // The previous close is set before the page is built. The tests compute filled prices and the
    // average line from it.
    Listed(0x1100, "1A0001")->m_lPrevClose = 3000000;
    page = std::make_unique<CCutMajorIndexTrend>(CRect(), Listed(0x1100, "1A0001"), &view);
    CRect rc(0, 0, 400, 300);
    // The figures need a size, because later tests turn minutes into mouse positions on them.
    page->SetRect(&rc, &view);
  }
  StockKey key() const { return page->GetStockRecord()->m_Key; }
  void Deliver(const Bytes& record) {
    CommNotify notice{};
    notice.size = sizeof notice;
    notice.kind = COMM_RECEIVED;
    notice.code = COMM_COMPLETE;
    // total and done are equal, so the page sees one complete record. The notice only points at
    // the bytes, which must stay alive during the call.
    notice.total = notice.done = (DWORD)record.size();
    notice.data = record.data();
    page->OnAnswer(&notice, &view);
  }
  // A 0x0A01 push of the index's entry.
  Bytes Push(const IndexPushFields& fields) {
    Bytes b(20 + kIndexPushEntrySize, 0);
    Put<WORD>(b, 0, PUSH_QUOTES);
    b[2] = GetPacketSequence();
    // One entry follows the 20-byte head. It begins with the index's key, and the push fields are
    // written into the same entry after the key.
    Put<INT32>(b, 16, 1);
    const StockKey k = key();
    std::memcpy(b.data() + 20, &k, sizeof k);
    WriteIndexPushFields(b.data() + 20, fields);
    return b;
  }
  // A trend answer of 100 minutes, then one info item of the day at `dwId` (time × 100).
  void FillMinutesAndMark(DWORD dwId, const char* title) {
    Bytes b = IndexAnswer(INDEX_TREND, *page, key(), 100, 100);
    for (int i = 0; i < 100; ++i) Put<INT32>(b, 100 + 8 * i, 3000000 + i);
    // The minutes come first, so the mark set below falls on a filled minute.
    Deliver(b);
    auto* item = new InfoListEntry{};
    item->m_lDate = 20240305;
    item->m_dwId = dwId;
    std::strncpy(item->m_szTitle, title, sizeof item->m_szTitle - 1);
    auto* groups = new CPtrArray;
    auto* group = new InfoDateGroup;
    group->m_dwDate = 20240305;
    group->m_list.Add(item);
    groups->Add(group);
    // The item, its group and the list are allocated here and handed over to the page; the test
    // does not delete them.
    page->SetInfoMarks(groups);
  }
  MoreMarkets markets;
  IndexTipView view;
  // Held by pointer because the page can only be built once the view's type is set. As the last
  // member it is destroyed before the view and the markets it uses.
  std::unique_ptr<CCutMajorIndexTrend> page;
};

TEST(IndexPageTest, BuildsTwoFiguresASplitterAndTheTwinRecord) {
  IndexPage p(17);
  EXPECT_FALSE(p.page->IsLeadPage());
  EXPECT_EQ(241, p.page->GetSlotCount());
  EXPECT_EQ(0, std::memcmp(p.page->GetTwinRecord().m_Key.m_szCode, "000001", 6));
  ASSERT_NE(nullptr, p.page->GetSplitter());
  EXPECT_EQ(0x10000u, p.page->GetSplitter()->GetId());
  EXPECT_EQ(0u, p.page->GetTrendFigure()->GetPainterOptions() & 0x20000);
  IndexPage lead(18);
  EXPECT_TRUE(lead.page->IsLeadPage());
  // The painter option 0x20000 tells the two forms apart: set on the lead page, clear on the plain
  // one.
  EXPECT_NE(0u, lead.page->GetTrendFigure()->GetPainterOptions() & 0x20000);
  EXPECT_EQ(1, lead.page->GetAxisOption());
}

TEST(IndexPageTest, RequestIsTheLeadTrendOnLeadPagesAndThePlainTrendElsewhere) {
  for (int type : {17, 18, 27, 40}) {
    IndexPage p(type);
    const StockRecord* pStock = nullptr;
    int n = 0;
    BYTE* r = p.page->BuildRequest(&pStock, 9, &n, nullptr, nullptr);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(28, n);
    EXPECT_EQ(p.page->GetStockRecord(), pStock);
    // Types 18 and 27 are the lead pages; 17 and 40 get the plain trend.
    EXPECT_EQ(type == 18 || type == 27 ? INDEX_LEAD : INDEX_TREND, At<WORD>(r, 0)) << type;
    EXPECT_EQ(9, r[2]);
    EXPECT_EQ((INT32)p.page->GetId(), At<INT32>(r, 4));
    EXPECT_EQ(1, At<SHORT>(r, 16));
    // The 8-byte key appears twice, in the head at 8 and in the single entry at 20. The entry ends
    // at 28, which is the length reported above.
    EXPECT_EQ(0, std::memcmp(r + 8, r + 20, 8));
    FreeRequestPacket(r);
  }
}

TEST(IndexPageTest, TrendAnswerFillsEmptyMinutesAndClampsFallingVolumes) {
  IndexPage p(17);
  const INT32 R = p.page->GetStockRecord()->m_lPrevClose;
  // The second round delivers to the same page, and a count of 4 again shows that an answer
  // replaces the minutes and does not append to them.
  for (INT32 firstPrice : {3000500, 0}) {
    Bytes b = IndexAnswer(INDEX_TREND, *p.page, p.key(), 4, 4, firstPrice);
    const INT32 values[4] = {0, 3001000, 0, 3002000};
    const DWORD volumes[4] = {0, 500, 400, 900};  // the third goes backwards
    for (int i = 0; i < 4; ++i) {
      Put<INT32>(b, 100 + 8 * i, values[i]);
      Put<DWORD>(b, 104 + 8 * i, volumes[i]);
    }
    p.Deliver(b);
    ASSERT_EQ(4, p.page->GetFilledCount());
    const MinutePoint* pts = p.page->GetPoints();
    // Minute 0 has no value of its own and takes the answer's first price, or the previous close
    // when that is 0 as well.
    EXPECT_EQ(firstPrice > 0 ? firstPrice : R, +pts[0].price);
    EXPECT_EQ(3001000, +pts[1].price);
    EXPECT_EQ(3001000, +pts[2].price);  // no price, no volume: the minute before
    EXPECT_EQ(0, p.page->GetVolumes()[2]);
    EXPECT_EQ(400, p.page->GetVolumes()[3]);  // measured from 500, the higher one
    EXPECT_EQ(4, p.page->GetTrendFigure()->GetPointCount());
  }
}

TEST(IndexPageTest, LeadAnswerCarriesZeroLeadValuesWithoutTouchingTheAnswer) {
  IndexPage p(18);
  const INT32 R = p.page->GetStockRecord()->m_lPrevClose;
  Bytes b = IndexAnswer(INDEX_LEAD, *p.page, p.key(), 3, 3);
  const SHORT lead[3] = {100, 0, -50};
  for (int i = 0; i < 3; ++i) {
    Put<INT32>(b, 100 + 16 * i, 3000000 + i);
    Put<DWORD>(b, 104 + 16 * i, 100u * (i + 1));
    Put<SHORT>(b, 108 + 16 * i, lead[i]);
    Put<SHORT>(b, 110 + 16 * i, (SHORT)(400 + i));
    Put<SHORT>(b, 112 + 16 * i, 300);
  }
  // Kept to show that carrying a value over a zero happens in the page's own arrays and not in the
  // received buffer.
  const Bytes before = b;
  p.Deliver(b);
  EXPECT_EQ(before, b);
  ASSERT_NE(nullptr, p.page->GetAverageLine());
  // The lead value counts hundredths of a percent: 100 puts the average 1 percent above the
  // previous close, and -50 puts it half a percent below. The 0 in the middle repeats the minute
  // before.
  EXPECT_EQ((INT32)(1.01 * R), p.page->GetAverageLine()[0]);
  EXPECT_EQ(p.page->GetAverageLine()[0], p.page->GetAverageLine()[1]);
  EXPECT_EQ((INT32)(0.995 * R), p.page->GetAverageLine()[2]);
  // Each bar is the first count less the second: 400 - 300 is 100, and in the third minute 402 -
  // 300 is 102.
  EXPECT_EQ(100, p.page->GetLeadBars()[0]);
  EXPECT_EQ(102, p.page->GetLeadBars()[2]);
  EXPECT_EQ(3, p.page->GetTrendFigure()->GetUpdate().seriesCount);
}

TEST(IndexPageTest, PushFillsSkippedMinutesAndLeavesTheEntryAsItCame) {
  IndexPage p(18);
  Bytes b = IndexAnswer(INDEX_LEAD, *p.page, p.key(), 3, 3);
  for (int i = 0; i < 3; ++i) {
    Put<INT32>(b, 100 + 16 * i, 3000000 + 10 * i);
    Put<DWORD>(b, 104 + 16 * i, 1000u * (i + 1));
    Put<SHORT>(b, 108 + 16 * i, (SHORT)20);
  }
  p.Deliver(b);
  IndexPushFields f;
  // Minutes 0 to 2 are filled, so this push skips 3 and 4. Both take the price of minute 2 and a
  // volume of 0, and the filled count becomes 6.
  f.minute = 5;
  f.value = 3000100;
  f.volume = 2500;  // below the 3000 reached: a minute volume of 0
  f.countA = 500;
  f.countB = 200;
  f.average = 0;
  Bytes push = p.Push(f);
  const Bytes sent = push;
  p.Deliver(push);
  EXPECT_EQ(sent, push);
  EXPECT_EQ(6, p.page->GetFilledCount());
  const MinutePoint* pts = p.page->GetPoints();
  EXPECT_EQ(3000020, +pts[3].price);
  EXPECT_EQ(3000020, +pts[4].price);
  EXPECT_EQ(0, p.page->GetVolumes()[3]);
  EXPECT_EQ(0, p.page->GetVolumes()[5]);
  EXPECT_EQ(3000100, +pts[5].price);
  EXPECT_EQ(300, p.page->GetLeadBars()[5]);
  EXPECT_EQ(p.page->GetAverageLine()[2], p.page->GetAverageLine()[5]);
  // The reported change starts at minute 2, the last one filled before the push, not at the first
  // new minute.
  EXPECT_EQ(2, p.page->GetTrendFigure()->GetUpdate().firstChanged);
  // The reached total does not fall back to 2500. That is why the next push of 3400 adds 400 and
  // not 900.
  EXPECT_EQ(3000.0, p.page->GetLastCumulative());

  // The current minute again: its volume grows by what the cumulative volume grew.
  f.volume = 3400;
  p.Deliver(p.Push(f));
  EXPECT_EQ(400, p.page->GetVolumes()[5]);
  // A minute past the slots is ignored.
  f.minute = 241;
  p.Deliver(p.Push(f));
  EXPECT_EQ(6, p.page->GetFilledCount());
}

TEST(IndexPageTest, AnswersForOthersAndPushesBeforeTheDayAreIgnored) {
  IndexPage p(17);
  IndexPushFields f;
  f.minute = 3;
  f.value = 3000000;
  // A push alone cannot start the day: without a trend answer there are no minutes to extend.
  p.Deliver(p.Push(f));
  EXPECT_EQ(0, p.page->GetFilledCount());
  CKPBase other;
  // The answer carries the id of another requester, so the page must leave it alone although the
  // index is its own.
  Bytes b = IndexAnswer(INDEX_TREND, other, p.key(), 1, 1);
  Put<INT32>(b, 100, 3000000);
  p.Deliver(b);
  EXPECT_EQ(0, p.page->GetFilledCount());
}

TEST(IndexPageTest, LayoutGivesTheTrendTwoThirdsAndKeepsADraggedShare) {
  IndexPage p(17);
  CRect rc(0, 0, 400, 300);
  p.page->LayoutChildren(rc, &p.view, FALSE);
  CRect trend, volume, split;
  p.page->GetTrendFigure()->GetRect(&trend);
  p.page->GetVolumeFigure()->GetRect(&volume);
  p.page->GetSplitter()->GetRect(&split);
  // The splitter lies at the trend figure's bottom and leaves a pixel to either neighbour.
  EXPECT_EQ(CRect(0, 200, 400, 205), split);
  EXPECT_EQ(199, trend.bottom);
  EXPECT_EQ(206, volume.top);
  // The user drags the trend figure to a third of the page.
  CRect third(0, 0, 400, 100), rest(0, 100, 400, 300);
  p.page->GetTrendFigure()->SetRect(&third, nullptr);
  p.page->GetVolumeFigure()->SetRect(&rest, nullptr);
  CRect tall(0, 0, 400, 600);
  // TRUE keeps the share the figures have now. The trend holds 100 of 300 pixels, so it gets 200
  // of 600; the default two thirds would give 400.
  p.page->LayoutChildren(tall, &p.view, TRUE);
  p.page->GetSplitter()->GetRect(&split);
  EXPECT_EQ(200, split.top);
}

TEST(IndexPageTest, CursorKeysAndPageKeys) {
  IndexPage p(17);
  Bytes b = IndexAnswer(INDEX_TREND, *p.page, p.key(), 50, 50);
  for (int i = 0; i < 50; ++i) {
    Put<INT32>(b, 100 + 8 * i, 3000000 + i);
    Put<DWORD>(b, 104 + 8 * i, 100u * (i + 1));
  }
  p.Deliver(b);
  // Cast to the base class before it becomes a number, so the value is the address of the
  // CViewObject part even if that does not lie at the start of the view.
  const LPARAM lView = reinterpret_cast<LPARAM>(static_cast<CViewObject*>(&p.view));
  // Home with the cursor hidden: the first shown minute.
  EXPECT_EQ(1, p.page->OnKey(VK_HOME, 1, 0, lView));
  EXPECT_EQ(0, p.page->GetCursorIndex());
  EXPECT_EQ(1, p.page->OnKey(VK_RIGHT, 1, 0, lView));
  EXPECT_EQ(1, p.page->GetCursorIndex());
  ASSERT_EQ(4, (int)p.page->GetCursorTexts().GetSize());
  // Ctrl+Left at minute 1 with the whole day shown from minute 0: not handled.
  HoldIndexKey(VK_CONTROL, true);
  // The result is kept in a variable so that Ctrl can be released before anything is checked.
  const int nCtrlLeft = p.page->OnKey(VK_LEFT, 1, 0, lView);
  HoldIndexKey(VK_CONTROL, false);
  EXPECT_EQ(0, nCtrlLeft);
  EXPECT_EQ(1, p.page->GetCursorIndex());
  EXPECT_EQ(1, p.page->OnKey(VK_LEFT, 1, 0, lView));
  EXPECT_EQ(0, p.page->GetCursorIndex());
  HoldIndexKey(VK_CONTROL, true);
  EXPECT_EQ(1, p.page->OnKey(VK_END, 1, 0, lView));
  HoldIndexKey(VK_CONTROL, false);
  EXPECT_EQ(49, p.page->GetCursorIndex());
  // The key still counts as handled at the last filled minute, though the cursor does not move.
  EXPECT_EQ(1, p.page->OnKey(VK_RIGHT, 1, 0, lView));
  EXPECT_EQ(49, p.page->GetCursorIndex());  // the last filled minute holds
  EXPECT_EQ(1, p.page->OnKey(VK_ESCAPE, 1, 0, lView));
  EXPECT_EQ(-1, p.page->GetCursorIndex());
  // With the cursor already hidden, Escape is reported as not handled.
  EXPECT_EQ(0, p.page->OnKey(VK_ESCAPE, 1, 0, lView));

  // Up and Down step the scale level within 0 to 7.
  for (int i = 0; i < 10; ++i) p.page->OnKeyDown(VK_UP, 1, 0);
  EXPECT_EQ(7, p.page->GetScaleLevel());
  for (int i = 0; i < 10; ++i) p.page->OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(0, p.page->GetScaleLevel());

  IndexPage lead(18);
  const StockRecord* pBefore = lead.page->GetStockRecord();
  EXPECT_EQ(0, lead.page->OnKeyDown(VK_PRIOR, 1, 0));
  EXPECT_EQ(pBefore, lead.page->GetStockRecord());
}

// Info marks of the index: the tip "大盘信息地雷" shows once as the mouse comes to a marked
// minute (three minutes either side), not over the title strip, and again after the mouse left.
TEST(IndexPageTest, TheMouseShowsAMarksTipOnceAsItComesToTheMark) {
  IndexPage p(17);
  // The id is a time with seconds: 103120 divided by 100 gives 1031, the minute looked up below.
  // The blank at the end of the title must be gone from the tip.
  p.FillMinutesAndMark(103120, "news ");
  const int m = GetMinuteIndexOfTime(p.key().m_wMarketType, 1031);
  ASSERT_GE(m, 3);
  EXPECT_EQ(m, p.page->FindMarkedMinute(m + 3)) << "three minutes after the mark";
  EXPECT_EQ(m, p.page->FindMarkedMinute(m - 3));
  EXPECT_EQ(-1, p.page->FindMarkedMinute(m + 4));

  CRect plot = PainterOf(p.page->GetTrendFigure())->GetDrawRect();
  const int y = plot.top + plot.Height() / 2;
  auto xOf = [&](int i) { return (int)std::lround(p.page->GetTrendFigure()->GetPointX(i)); };
  p.page->OnMouseMove(0, xOf(m), y, 0);
  ASSERT_EQ(1u, p.view.tips.size());
  EXPECT_STREQ("\xB4\xF3\xC5\xCC\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7|1\xA1\xA2news", (LPCSTR)p.view.tips[0]);  // 大盘信息地雷|1、news
  p.page->OnMouseMove(0, xOf(m + 1), y, 0);
  EXPECT_EQ(1u, p.view.tips.size()) << "still the same mark";
  // Thirty minutes on is outside the window of three, so the hovered mark is dropped. Only then
  // can the same mark show its tip a second time.
  p.page->OnMouseMove(0, xOf(m + 30), y, 0);
  EXPECT_EQ(-1, p.page->GetHoveredMark());
  // Two pixels below the plot's top lies the title strip. The minute is the marked one, so only
  // the height keeps the tip away.
  p.page->OnMouseMove(0, xOf(m), plot.top + 2, 0);
  EXPECT_EQ(1u, p.view.tips.size()) << "the title strip shows no tip";
  p.page->OnMouseMove(0, xOf(m), y, 0);
  EXPECT_EQ(2u, p.view.tips.size()) << "back at the mark";
}

std::vector<std::string> g_openedItems;
BOOL RecordOpenedItem(const InfoListEntry* pEntry, LPCSTR pszKeyFormat, LPCSTR pszPathFile) {
  g_openedItems.push_back(std::string(pEntry->GetTitle()) + "|" + pszKeyFormat + "|" + pszPathFile);
  return TRUE;
}

// A mark in the first minutes is found from minute 0 (the search window does not reach before
// the day); a double click opens the first item of the mark near the cursor minute, and only
// inside the plot below its title strip.
TEST(IndexPageTest, AMarkByTheFirstMinuteTipsAndADoubleClickOpensItsItem) {
  IndexPage p(17);
  p.FillMinutesAndMark(93100, "open");
  const int m = GetMinuteIndexOfTime(p.key().m_wMarketType, 931);
  ASSERT_GE(m, 0);
  // The mark must lie close enough to the start for a window of three minutes before it to reach
  // below 0.
  ASSERT_LT(m, 3);
  EXPECT_EQ(m, p.page->FindMarkedMinute(0));

  CRect plot = PainterOf(p.page->GetTrendFigure())->GetDrawRect();
  const int y = plot.top + plot.Height() / 2;
  const int x0 = (int)std::lround(p.page->GetTrendFigure()->GetPointX(0));
  p.page->OnMouseMove(0, x0, y, 0);
  ASSERT_EQ(1u, p.view.tips.size());
  EXPECT_STREQ("\xB4\xF3\xC5\xCC\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7|1\xA1\xA2open", (LPCSTR)p.view.tips[0]);

  // Replaces the display function so that opened items are noted in the global list. It is set
  // back to null below, so later tests do not reach the recorder.
  SetInfoItemDisplay(RecordOpenedItem);
  g_openedItems.clear();
  p.page->SetCursorIndex(0, -1, &p.view);
  EXPECT_EQ(0, p.page->OnLButtonDblClk(0, x0, plot.top + 2, 0)) << "the title strip";
  EXPECT_EQ(1, p.page->OnLButtonDblClk(0, x0, y, 0));
  // The click position stays the same and only the cursor minute changes, which shows that the
  // item is looked up by the cursor and not by the mouse.
  p.page->SetCursorIndex(40, -1, &p.view);
  EXPECT_EQ(0, p.page->OnLButtonDblClk(0, x0, y, 0)) << "no mark near the cursor minute";
  SetInfoItemDisplay(nullptr);
  EXPECT_EQ((std::vector<std::string>{"open|%s\xB7\xD6\xCA\xB1\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6|infopath.ini"}),
            g_openedItems);
}

TEST(IndexPageTest, TitleNamesTheLeadLinesOnlyOnLeadPages) {
  paintertest::LoadCatalogue();
  // Filled by the first round with type 17 and compared in the second, so the order of the two
  // types matters.
  int plain = 0;
  for (int type : {17, 18}) {
    IndexPage p(type);
    paintertest::Canvas canvas(400, 300);
    canvas.Clear(0);
    CFigurePainter* pPainter = PainterOf(p.page->GetTrendFigure());
    pPainter->BeginDraw(&canvas.cdc);
    // The return value tells where the title ends, so a longer title gives a larger number.
    const int nEnd = p.page->DrawTitle(pPainter);
    pPainter->EndDraw(&canvas.cdc);
    EXPECT_GT(nEnd, 0) << type;
    if (type == 17)
      plain = nEnd;
    else
      EXPECT_GT(nEnd, plain);  // "均线" and "领先" make the lead page's title longer
  }
}

}  // namespace
