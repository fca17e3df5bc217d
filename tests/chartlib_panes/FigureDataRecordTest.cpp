// The data records of the technical-analysis page: K-lines kept in movable memory, appended
// by date, saved and restored, aligned to the main security's dates and inverted.
#include "chartlib/panes/FigureDataRecord.h"

#include <cstring>

#include "chartlib/panes/KPMinuteFigure.h"
#include "core/tables/KLineRecord.h"
#include "PanesTestUtil.h"

using namespace panestest;

namespace {

// High and low are taken from open and close, so low <= open, close <= high holds in each bar
// built here. The nonzero volume lets a test tell a real bar from a filler, whose volume is 0.
KLineRecord Bar(DWORD date, INT32 open, INT32 close) {
  KLineRecord r{};
  r.m_dwTime = date;
  r.m_lOpen = open;
  r.m_lHigh = std::max(open, close);
  r.m_lLow = std::min(open, close);
  r.m_lClose = close;
  r.m_lVolume = 100;
  return r;
}

// The bars are copied out between lock and unlock, because the pointer into movable memory may be
// used only while the lock is held. Callers get a snapshot that later changes to the record don't
// touch.
std::vector<KLineRecord> Bars(const FigureDataRecord& record) {
  const KLineRecord* p = record.LockKLines();
  std::vector<KLineRecord> bars(p, p + record.GetCount());
  record.UnlockKLines();
  return bars;
}

// The caller owns the returned record and wraps it in a unique_ptr. The local vector dies on
// return, so the tests' later reads depend on SetKLines having copied the bars.
FigureDataRecord* Make(std::initializer_list<KLineRecord> bars, SHORT id = 0) {
  auto* r = new FigureDataRecord;
  StockKey key{};
  key.Set(0x1101, "600000");
  r->Init(nullptr, id, key);
  std::vector<KLineRecord> v(bars);
  r->SetKLines(v.data(), (int)v.size());
  return r;
}

TEST(FigureDataRecordTest, AppendSaveAndRestore) {
  std::unique_ptr<FigureDataRecord> r(Make({}));
  EXPECT_TRUE(r->IsValid());
  EXPECT_EQ(0, r->GetCount());
  r->AppendKLine(Bar(20240102, 10, 11));
  r->AppendKLine(Bar(20240103, 11, 12));
  r->AppendKLine(Bar(20240103, 11, 13));  // the same date replaces the last bar
  ASSERT_EQ(2, r->GetCount());
  EXPECT_EQ(13, Bars(*r)[1].m_lClose);
  // The saved copy holds two bars. The append and the inversion that follow change both the count
  // and the prices, so the restore has to bring back both: 2 bars and a last close of 13.
  ASSERT_TRUE(r->SaveCopy());
  r->AppendKLine(Bar(20240104, 13, 9));
  r->InvertPrices(100);
  ASSERT_TRUE(r->RestoreCopy());
  EXPECT_EQ(2, r->GetCount());
  EXPECT_EQ(13, Bars(*r)[1].m_lClose);

  std::unique_ptr<FigureDataRecord> other(Make({}));
  // Despite its name the call moves the buffers: the source ends with no bars and a null K-line
  // pointer.
  other->CopyBuffersFrom(*r);
  EXPECT_EQ(2, other->GetCount());
  EXPECT_EQ(0, r->GetCount());
  EXPECT_EQ(nullptr, r->LockKLines());
  // Both results fit the smaller of the count and first + number: 1 + 5 = 6 is cut to the 2 bars
  // there are, while 1 + 3 = 4 lies within 10.
  EXPECT_EQ(2, GetVisibleLimit(2, 1, 5));
  EXPECT_EQ(4, GetVisibleLimit(10, 1, 3));
}

TEST(FigureDataRecordTest, BarsSetAgainReplaceTheHeldOnesWhateverTheirNumber) {
  std::unique_ptr<FigureDataRecord> r(Make({Bar(20240102, 10, 11), Bar(20240103, 11, 12)}));
  const struct {
    std::vector<KLineRecord> bars;
  } cases[] = {{{Bar(20240104, 20, 21), Bar(20240105, 21, 22)}},  // as many as held
               {{Bar(20240108, 30, 31)}},                          // fewer
               {{Bar(20240109, 40, 41), Bar(20240110, 41, 42), Bar(20240111, 42, 43)}}};
  // The record is not rebuilt between cases, so the held count goes 2, 2, 1, 3 and covers an
  // equal, a shrinking and a growing replacement.
  for (const auto& c : cases) {
    ASSERT_TRUE(r->SetKLines(c.bars.data(), (int)c.bars.size()));
    const std::vector<KLineRecord> held = Bars(*r);
    ASSERT_EQ(c.bars.size(), held.size());
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(0, std::memcmp(&c.bars[i], &held[i], sizeof held[i])) << i;
  }
  // The held bars set again from themselves stay as they are.
  const std::vector<KLineRecord> before = Bars(*r);
  // Source and destination are the same block here, and it is still locked during the call, so
  // SetKLines must not free or overwrite the bars before it has read them.
  ASSERT_TRUE(r->SetKLines(r->LockKLines(), r->GetCount()));
  r->UnlockKLines();
  EXPECT_EQ(0, std::memcmp(before.data(), Bars(*r).data(), before.size() * sizeof(KLineRecord)));
  ASSERT_TRUE(r->SetKLines(nullptr, 0));
  EXPECT_EQ(0, r->GetCount());
}

TEST(FigureDataRecordTest, OverlaysAlignToTheMainDatesWithFillers) {
  std::unique_ptr<FigureDataRecord> main(
      Make({Bar(20240102, 1, 2), Bar(20240103, 2, 3), Bar(20240104, 3, 4), Bar(20240105, 4, 5)}));
  // The overlay has one date the main security lacks (20240101) and lacks two that it has
  // (20240102 and 20240104). Aligning drops the first and puts fillers in for the others, giving
  // one bar per main date.
  std::unique_ptr<FigureDataRecord> overlay(Make({Bar(20240101, 9, 9), Bar(20240103, 7, 8), Bar(20240105, 5, 6)}, 1));
  ASSERT_TRUE(overlay->AlignTo(*main));
  const std::vector<KLineRecord> bars = Bars(*overlay);
  ASSERT_EQ(4u, bars.size());
  const DWORD dates[] = {(DWORD)MISSING_INT, 20240103, (DWORD)MISSING_INT, 20240105};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dates[i], bars[i].m_dwTime) << i;
  EXPECT_EQ(8, bars[1].m_lClose);
  EXPECT_EQ(0, bars[0].m_lClose);
  EXPECT_EQ(0, bars[2].m_lVolume);

  // Without bars on either side nothing is aligned.
  std::unique_ptr<FigureDataRecord> empty(Make({}, 2));
  // A failed alignment returns false and leaves the record's own bars as they were.
  EXPECT_FALSE(empty->AlignTo(*main));
  EXPECT_EQ(0, empty->GetCount());
  std::unique_ptr<FigureDataRecord> noMain(Make({}));
  std::unique_ptr<FigureDataRecord> kept(Make({Bar(20240103, 7, 8)}, 3));
  EXPECT_FALSE(kept->AlignTo(*noMain));
  EXPECT_EQ(1, kept->GetCount());

  // Inverting leaves the fillers' zero prices alone.
  overlay->InvertPrices(100);
  const std::vector<KLineRecord> inverted = Bars(*overlay);
  EXPECT_EQ(0, inverted[0].m_lClose);
  // With base 100 a price p becomes 100 * 100 / p in whole numbers: close 8 gives 1250 and open 7
  // gives 1428. A filler's price of 0 would be a division by zero, hence the exception for
  // fillers.
  EXPECT_EQ(10000 / 8, inverted[1].m_lClose);
  EXPECT_EQ(10000 / 7, inverted[1].m_lOpen);
}

// Minute overlays across the turn of 2011 to 2012, where the packed times pass 0x7FFFFFFF.
TEST(FigureDataRecordTest, MinuteOverlaysAlignAcrossTheTurnOf2012) {
  // 0x7FFFFFFF is 2147483647, so the December times lie below it and the January ones above.
  // Compared as signed 32-bit numbers the January times would turn negative and sort before
  // December, so the alignment must compare them unsigned.
  const DWORD t20111229 = 2112291500u, t20111230 = 2112301500u, t0931 = 2201040931u, t0932 = 2201040932u;
  std::unique_ptr<FigureDataRecord> main(Make({Bar(t20111230, 1, 2), Bar(t0931, 2, 3), Bar(t0932, 3, 4)}));
  std::unique_ptr<FigureDataRecord> overlay(
      Make({Bar(t20111229, 9, 9), Bar(t20111230, 5, 6), Bar(t0931, 6, 7), Bar(t0932, 7, 8)}, 1));
  ASSERT_TRUE(overlay->AlignTo(*main));
  const std::vector<KLineRecord> bars = Bars(*overlay);
  ASSERT_EQ(3u, bars.size());
  const DWORD times[] = {t20111230, t0931, t0932};
  // These are the overlay's own closes; the main security's are 2, 3 and 4, so a mix-up of the two
  // sources would show.
  const INT32 closes[] = {6, 7, 8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(times[i], bars[size_t(i)].m_dwTime) << i;
    EXPECT_EQ(closes[i], bars[size_t(i)].m_lClose) << i;
  }
}

TEST(FigureDataRecordTest, RisingBars) {
  std::unique_ptr<FigureDataRecord> r(
      Make({Bar(1, 10, 10), Bar(2, 10, 12), Bar(3, 12, 12), Bar(4, 13, 11), Bar(5, 10, 10)}));
  // A bar with equal open and close is judged by the previous close: the third stays at 12 and
  // counts as rising, the fifth falls from 11 to 10 and doesn't. The first has no predecessor and
  // counts as rising.
  const bool rising[] = {true, true, true, false, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rising[i], r->IsRising(i) != 0) << i;
  EXPECT_FALSE(r->IsRising(5));
}

}  // namespace
