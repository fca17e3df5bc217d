/*
 * Checks how price records are adjusted for ex-rights events, and the global table the events are
 * kept in. MakeExRightEntry turns an event's ratios and cash into a factor F and a cash part C,
 * and the adjusting functions apply these to records before the event (forward) or from its day on
 * (backward). Lists hold pointers to entries, so switching an entry off shows in every list that
 * has it. The table is loaded from default.PWR and saved to it, and is freed before and after each
 * test. Marks tie an event to the record of its day.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/tables/ExRightsData.h"
#include "core/tables/KLineMarkList.h"
#include "core/tables/KLineRecord.h"
#include "platform/sys/settings/Profile.h"
#include "TablesTestUtil.h"
#include "tests/core/Installation.h"

namespace {

// A minute record's packed time: (year - 1990) x 10^8 + MMDDhhmm.
DWORD MinuteTime(int date, int hhmm) { return DWORD(date / 10000 - 1990) * 100000000u + DWORD(date % 10000) * 10000u + DWORD(hhmm); }

// All prices and the level start equal, so one expected price serves for open and close, and a
// difference in the level shows that it is treated on its own.
KLineRecord Bar(DWORD time, INT32 price, INT32 volume = 1000, INT32 amount = 5000) {
  KLineRecord r{};
  r.m_dwTime = time;
  r.m_lOpen = r.m_lHigh = r.m_lLow = r.m_lClose = price;
  r.m_lVolume = volume;
  r.m_lAmount = amount;
  r.m_lLevel = price;
  return r;
}

// Bonus 0.5 and dividend 0.2 on 2024-06-10: F = 1.5, C = -0.2.
ExRightEntry BonusEvent() {
  // F = 1 + 0.5 and C = -0.2: a dividend is paid out to the holder and so counts as negative.
  ExRightRecord rec{0, 0.5f, 0, 0, 0.2f};
  ExRightEntry e = MakeExRightEntry(rec);
  e.m_nDate = 20240610;
  return e;
}

// Fields of the packed entries are read by value (unary +): a reference to them would be
// misaligned.
class ExRightsDataTest : public testing::Test {
 protected:
  // The table outlives a test, and so does the file, so both are removed before each one.
  void SetUp() override {
    FreeExRightData(TRUE);
    std::filesystem::remove(Installation::Path("Setting/default.PWR"));
  }
  void TearDown() override { FreeExRightData(TRUE); }
  // Groups are kept by code: the file holds a second group for one of them, which is dropped, and
  // 3 remain. The ASSERT leaves only this helper, so a test goes on after a failed load.
  void LoadFixture() {
    Installation::Write("Setting/default.PWR", Fixture("default.PWR"));
    ASSERT_EQ(3, LoadExRightData(""));
  }
};

TEST_F(ExRightsDataTest, EventFactorAndCash) {
  const ExRightEntry bonus = BonusEvent();
  EXPECT_FLOAT_EQ(1.5f, +bonus.m_fFactor);
  EXPECT_FLOAT_EQ(-0.2f, +bonus.m_fCash);
  // Rights add to the factor and their price to the cash: F = 1 + 0.3 = 1.3 and C = 0.3 x 5.0 -
  // 0.1 = 1.4.
  const ExRightEntry rights = MakeExRightEntry({0, 0, 0.3f, 5.0f, 0.1f});
  EXPECT_FLOAT_EQ(1.3f, +rights.m_fFactor);
  EXPECT_FLOAT_EQ(1.4f, +rights.m_fCash);
  // A factor of 1 changes no share count, but the event must stay valid because its cash still
  // moves the prices.
  const ExRightEntry cashOnly = MakeExRightEntry({0, 0, 0, 0, 0.5f});
  EXPECT_EQ(1.0f, +cashOnly.m_fFactor);
  EXPECT_EQ(1, cashOnly.m_bValid);
}

TEST_F(ExRightsDataTest, AdjustsForwardAndBackward) {
  ExRightEntry event = BonusEvent();
  // The list holds the address of the event, so clearing m_bValid further down takes effect
  // without building the list again.
  const ExRightList list{&event};
  struct Case {
    const char* name;
    // Either a plain date or a packed minute. 10:30 on 2024-06-10 is 34 x 10^8 + 6101030 =
    // 3406101030, which needs the unsigned type.
    DWORD time;
    int mode;
    // Forward, before the event: (12000 - 0.2 x 1000) / 1.5 = 7866.67, cut to 7866. Backward, from
    // the event day on: 8000 x 1.5 + 0.2 x 1000 = 12200. The 1000 is the unit passed to the call,
    // which brings the cash to the scale of the prices.
    INT32 price, wantPrice;
    // The volume goes the other way from the price: 1000 x 1.5 = 1500 forward and 1000 / 1.5 = 666
    // backward. The level follows the price forward but is left alone backward.
    INT32 wantVolume, wantLevel;
  } cases[] = {
      {"day before, forward", 20240607, EXRIGHT_FORWARD, 12000, 7866, 1500, 7866},
      {"event day, forward", 20240610, EXRIGHT_FORWARD, 12000, 12000, 1000, 12000},
      {"day before, backward", 20240607, EXRIGHT_BACKWARD, 8000, 8000, 1000, 8000},
      {"event day, backward", 20240610, EXRIGHT_BACKWARD, 8000, 12200, 666, 8000},
      {"day after, backward", 20240611, EXRIGHT_BACKWARD, 8000, 12200, 666, 8000},
      {"minute of event day, forward", MinuteTime(20240610, 1030), EXRIGHT_FORWARD, 12000, 12000, 1000, 12000},
      {"minute of event day, backward", MinuteTime(20240610, 1030), EXRIGHT_BACKWARD, 8000, 12200, 666, 8000},
      {"minute of day before, forward", MinuteTime(20240607, 1500), EXRIGHT_FORWARD, 12000, 7866, 1500, 7866},
      {"mode without direction", 20240607, 2, 12000, 12000, 1000, 12000},
  };
  for (const Case& c : cases) {
    KLineRecord r = Bar(c.time, c.price);
    EXPECT_TRUE(AdjustKLineForExRights(&r, &list, c.mode, 1000, nullptr));
    const INT32 close = r.m_lClose, open = r.m_lOpen, volume = r.m_lVolume, level = r.m_lLevel, amount = r.m_lAmount;
    EXPECT_EQ(c.wantPrice, close) << c.name;
    EXPECT_EQ(c.wantPrice, open) << c.name;
    EXPECT_EQ(c.wantVolume, volume) << c.name;
    EXPECT_EQ(c.wantLevel, level) << c.name;
    EXPECT_EQ(5000, amount) << c.name;
  }

  // A switched-off event adjusts nothing.
  event.m_bValid = 0;
  KLineRecord r = Bar(20240607, 12000);
  AdjustKLineForExRights(&r, &list, EXRIGHT_FORWARD, 1000, nullptr);
  const INT32 close = r.m_lClose;
  EXPECT_EQ(12000, close);
}

TEST_F(ExRightsDataTest, EventsThatWouldEraseTheSharesAdjustNothing) {
  struct Case {
    const char* name;
    // F is 1 + bonus + rights, so the first two cases give 0 and -1. Dividing by such a factor, or
    // by one that is not finite, gives no usable price, and the entry is therefore marked invalid
    // when it is made.
    float bonus, rights;
  } cases[] = {
      {"ratios summing to -1", -0.5f, -0.5f},
      {"ratios below -1", -2.0f, 0},
      {"infinite ratio", INFINITY, 0},
      {"undefined ratio", NAN, 0},
  };
  for (const auto& c : cases) {
    ExRightEntry e = MakeExRightEntry({0, c.bonus, c.rights, 0, 0});
    e.m_nDate = 20240610;
    EXPECT_EQ(0, e.m_bValid) << c.name;
    const ExRightList list{&e};
    for (int mode : {EXRIGHT_FORWARD, EXRIGHT_BACKWARD}) {
      // The day is chosen on the side of the event that the mode would change, so an unchanged
      // record is due to the invalid entry. A volume of -1 has all bits set and would show any
      // conversion.
      KLineRecord r = Bar(mode == EXRIGHT_FORWARD ? 20240607 : 20240611, 12000, -1);
      AdjustKLineForExRights(&r, &list, mode, 1000, nullptr);
      const INT32 close = r.m_lClose, volume = r.m_lVolume;
      EXPECT_EQ(12000, close) << c.name;
      EXPECT_EQ(-1, volume) << c.name;
    }
  }
  // A huge but valid factor saturates the unsigned volume instead of wrapping.
  ExRightEntry big = MakeExRightEntry({0, 1e9f, 0, 0, 0});
  big.m_nDate = 20240610;
  const ExRightList list{&big};
  // 1000000 x (1 + 10^9) is about 10^15, far above the 32-bit limit of 4294967295.
  KLineRecord r = Bar(20240607, 12000, 1000000);
  AdjustKLineForExRights(&r, &list, EXRIGHT_FORWARD, 1000, nullptr);
  EXPECT_EQ(DWORD(4294967295u), DWORD(+r.m_lVolume));
}

TEST_F(ExRightsDataTest, AKeyThatReadsAsTheListEndIsNeverKept) {
  LoadFixture();
  StockKey marker;
  // A key with all bits set is what marks the end of the groups in the file, so no group can be
  // stored under it.
  std::memset(&marker, 0xFF, sizeof marker);
  EXPECT_EQ(nullptr, FindExRightList(&marker));
  // Saving and loading again keeps every group.
  EXPECT_EQ(0, LoadExRightData(GetExRightFilePath()));
  // Given the path of its own file, the call above wrote the table out and returned 0. Reading it
  // back must give the 3 groups again.
  EXPECT_EQ(3, LoadExRightData(""));
}

TEST_F(ExRightsDataTest, MarksTheEventDayAndClearsOthers) {
  ExRightEntry event = BonusEvent();
  const ExRightList list{&event};
  CKLineMarkList marks;

  KLineRecord day = Bar(20240610, 8000);
  // Mode 2 has no direction, so the prices stay as they are and the event day is only marked. The
  // record's m_dwExtra then holds the id of its chain, whose slot 1 points to the event.
  AdjustKLineForExRights(&day, &list, 2, 1000, &marks);
  const WORD flags = day.m_wFlags;
  EXPECT_EQ(0x2080, flags & 0x2080);
  KLineMarkChain* chain = marks.FindChain(day.m_dwExtra);
  ASSERT_NE(nullptr, chain);
  EXPECT_EQ(&event, chain->GetSlot(1)->m_pData);

  // Backward adjustment of the same day marks it as well.
  KLineRecord adjusted = Bar(20240610, 8000);
  AdjustKLineForExRights(&adjusted, &list, EXRIGHT_BACKWARD, 1000, &marks);
  EXPECT_EQ(&event, marks.FindChain(adjusted.m_dwExtra)->GetSlot(1)->m_pData);

  // A record that carried a mark from an earlier date loses it in modes 2 and 3.
  KLineRecord other = day;
  // The copy carries the flags and also the chain id of the event day, so it shares that chain.
  // Clearing its mark therefore empties slot 1 of the very chain looked at below.
  other.m_dwTime = 20240611;
  AdjustKLineForExRights(&other, &list, 3, 1000, &marks);
  const WORD otherFlags = other.m_wFlags;
  EXPECT_EQ(0, otherFlags & 0x80);
  EXPECT_EQ(nullptr, chain->GetSlot(1)->m_pData);
  // One chain for each of the two marked records. The copy used the first one and added none.
  EXPECT_EQ(2, marks.GetCount());
}

// A run of records adjusted at once must come out exactly as when each record is adjusted on
// its own: every field, flag and mark, whatever the order of the list or the records.
TEST_F(ExRightsDataTest, ARunAdjustsExactlyAsRecordByRecord) {
  // The date is set after MakeExRightEntry so that it can be any 32-bit value. The packed minute
  // passed below does not fit a signed int and is stored as a negative number.
  auto event = [](INT32 date, float bonus, float rights, float price, float dividend, BYTE valid = 1) {
    ExRightEntry e = MakeExRightEntry({0, bonus, rights, price, dividend});
    e.m_nDate = date;
    e.m_bValid = valid;
    return e;
  };
  // Out of date order, two on one day, one switched off, one that shrinks the share count, one
  // on a packed minute value, one with an exact factor; then, apart, as it flattens every
  // price it concerns, one with a huge ratio (prices truncate towards 0 or saturate, volumes
  // saturate).
  std::vector<ExRightEntry> entries = {
      event(20240610, 0.5f, 0, 0, 0.2f),        event(20230515, 0, 0.3f, 5.0f, 0.1f),
      event(20240610, 0.1f, 0, 0, 0.05f),       event(20220104, 0.3f, 0, 0, 0.25f, 0),
      event(20210301, -0.5f, 0, 0, 0),          event(20250101, 0.2f, 0.1f, 3.3f, 0.07f),
      event(int(MinuteTime(20240610, 1030)), 0.2f, 0, 0, 0), event(20240611, 0.25f, 0, 0, 0),
      event(20230101, 1e9f, 0, 0, 0),
  };
  ExRightList list;
  // Stops one short of the end: the huge event is left out here and joins only the third list.
  for (size_t i = 0; i + 1 < entries.size(); ++i) list.push_back(&entries[i]);
  const ExRightList reversed(list.rbegin(), list.rend());
  ExRightList withHuge = list;
  withHuge.push_back(&entries.back());
  const ExRightList* const orders[] = {&list, &reversed, &withHuge};

  // Records with prices of every size, truncating at each step, near the 32-bit limits and
  // below 0; closes that the factor 1.25 divides and multiplies exactly, where any operation
  // but the division shows.
  unsigned seed = 12345;
  // A fixed start gives the same numbers on each run of one build, and unsigned arithmetic wraps
  // by definition. The state carries on from one series to the next, so each round gets other
  // records.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  auto series = [&](const std::vector<DWORD>& times, int copies) {
    std::vector<KLineRecord> bars;
    for (DWORD t : times) {
      for (int copy = 0; copy < copies; ++copy) {
        KLineRecord r = Bar(t, INT32(next() % 200000) + 1, INT32(next()), INT32(next()));
        // About a third of the highs lie between 2147480000 and 2147482999, just below the signed
        // limit of 2147483647, so that nearly any increase has to saturate.
        r.m_lHigh = INT32(next() % 3 == 0 ? 2147480000 + next() % 3000 : next() % 90000);
        r.m_lLow = -INT32(next() % 5000);
        // Multiples of 20 stay whole with the factor 1.25: 20 / 1.25 = 16 and 20 x 1.25 = 25.
        r.m_lClose = INT32(next() % 40000) * 20;
        r.m_lLevel = INT32(next());
        // Random flags set mark bits on records that have no mark, so clearing them is compared as
        // well.
        r.m_wFlags = WORD(next());
        bars.push_back(r);
      }
    }
    return bars;
  };
  std::vector<DWORD> days, minutes;
  for (int date : {20191231, 20200102, 20200103, 20210226, 20210301, 20230515, 20240607, 20240610, 20240611, 20251231})
    days.push_back(DWORD(date));
  for (int date : {20230512, 20240607, 20240610, 20240611})
    for (int hhmm : {931, 1030, 1500}) minutes.push_back(MinuteTime(date, hhmm));
  std::vector<DWORD> shuffled = days;
  // Puts 2024-06-10 second and 2020-01-02 eighth, so that work kept from one record to the next
  // cannot rely on rising dates.
  std::swap(shuffled[1], shuffled[7]);
  const struct {
    const char* name;
    std::vector<DWORD> times;
    int copies;
  } runs[] = {{"days", days, 4},
              {"minutes", minutes, 4},
              {"days out of order", shuffled, 4},
              {"many records of two days", {20240607, 20240611}, 200}};

  // 4 runs x 3 lists x 6 modes x 2 for the marks x 3 units make 432 rounds, each with its own
  // records and chain lists.
  for (const auto& run : runs) {
    for (size_t o = 0; o < std::size(orders); ++o) {
      const ExRightList* order = orders[o];
      for (int mode : {EXRIGHT_FORWARD, EXRIGHT_BACKWARD, EXRIGHT_FORWARD | EXRIGHT_BACKWARD, 1, 2, 3}) {
        for (bool withMarks : {false, true}) {
          for (int unit : {1000, 1, 0}) {
            const std::vector<KLineRecord> bars = series(run.times, run.copies);
            std::vector<KLineRecord> one = bars, all = bars;
            CKLineMarkList oneMarks, allMarks;
            // Records that carry a chain from an earlier marking.
            for (std::vector<KLineRecord>* v : {&one, &all}) {
              CKLineMarkList& marks = v == &one ? oneMarks : allMarks;
              // Every third record gets a chain, in the same order in both lists, so that the ids
              // match. They are stored in m_dwExtra and would otherwise make the records differ.
              // This is done even in rounds without marks, where the chains must stay as they are.
              for (size_t i = 0; i < v->size(); i += 3) {
                (*v)[i].m_dwExtra = 0;
                marks.GetChainOf((*v)[i])->GetSlot(1)->m_pData = &entries[0];
              }
            }
            for (KLineRecord& r : one) AdjustKLineForExRights(&r, order, mode, unit, withMarks ? &oneMarks : nullptr);
            AdjustKLinesForExRights(all.data(), int(all.size()), order, mode, unit, withMarks ? &allMarks : nullptr);

            const std::string name = std::string(run.name) + ", list " + std::to_string(o) + ", mode " +
                                     std::to_string(mode) + ", unit " + std::to_string(unit) +
                                     (withMarks ? ", marks" : "");
            // Counts the equal records from the front, comparing whole structures byte by byte.
            // After a failure it is the index of the first one that differs.
            size_t same = 0;
            while (same < bars.size() && std::memcmp(&one[same], &all[same], sizeof(KLineRecord)) == 0) ++same;
            EXPECT_EQ(bars.size(), same) << name << ": the first record that differs";
            // An ASSERT, because the loop below uses each chain up to this count in both lists,
            // and ids start at 1.
            ASSERT_EQ(oneMarks.GetCount(), allMarks.GetCount()) << name;
            for (int id = 1; id <= oneMarks.GetCount(); ++id)
              EXPECT_EQ(oneMarks.FindChain(DWORD(id))->GetSlot(1)->m_pData,
                        allMarks.FindChain(DWORD(id))->GetSlot(1)->m_pData)
                  << name << ", chain " << id;
          }
        }
      }
    }
  }
}

TEST_F(ExRightsDataTest, LoadsTheFileFirstGroupOfACodeWins) {
  LoadFixture();
  const StockKey stock = Key(0x1101, "600000");
  const ExRightList* list = FindExRightList(&stock);
  ASSERT_NE(nullptr, list);
  // The two events of the first group, in the order of their dates. The group of the same code
  // further on in the file neither replaces nor extends them.
  ASSERT_EQ(2u, list->size());
  EXPECT_EQ(20230515, +(*list)[0]->m_nDate);
  EXPECT_EQ(20240610, +(*list)[1]->m_nDate);
  EXPECT_FLOAT_EQ(1.3f, +(*list)[0]->m_fFactor);
  const StockKey shortCode = Key(0x1201, "2A01");
  ASSERT_NE(nullptr, FindExRightList(&shortCode));
  EXPECT_EQ(1u, FindExRightList(&shortCode)->size());

  char date[16] = {};
  GetPrivateProfileString("LastUpdated", "exright.dat", "", date, sizeof date,
                          Installation::Path("Setting/ZindleStar.ini").c_str());
  EXPECT_STREQ("20240610", date);
}

TEST_F(ExRightsDataTest, FileEndingInsideAGroupKeepsWhatWasRead) {
  const std::string fixture = Fixture("default.PWR");
  // Header, the first group head, its first record and half of the second.
  Installation::Write("Setting/default.PWR", fixture.substr(0, 12 + 16 + 20 + 10));
  // The cut leaves 58 bytes. The second record has 10 of its 20 and is dropped, while the group
  // counts with the one record that is complete.
  EXPECT_EQ(1, LoadExRightData(nullptr));
  const StockKey stock = Key(0x1101, "600000");
  EXPECT_EQ(1u, FindExRightList(&stock)->size());
  EXPECT_EQ(0, LoadExRightData("Setting\\missing.PWR"));
}

TEST_F(ExRightsDataTest, ImportCopiesOverTheDefaultFileAndSaveRoundTrips) {
  const std::string fixture = std::string(QUELBO_TEST_DATA) + "/default.PWR";
  // Loading from another path also makes that file the installation's own, byte for byte.
  EXPECT_EQ(3, LoadExRightData(fixture.c_str()));
  EXPECT_EQ(Fixture("default.PWR"), Installation::Read("Setting/default.PWR"));

  // Saving writes every code once (the dropped duplicate is gone), and reads back alike.
  EXPECT_EQ(0, LoadExRightData(GetExRightFilePath()));
  const std::string saved = Installation::Read("Setting/default.PWR");
  // A header of 12 bytes, then for each group a head of 16, 20 for each record and 4 at its end:
  // 12 + 60 + 2 x 40 = 152.
  EXPECT_EQ(size_t(12 + (16 + 2 * 20 + 4) + 2 * (16 + 20 + 4)), saved.size());
  ASSERT_EQ(3, LoadExRightData(""));
  const StockKey stock = Key(0x1101, "600000");
  ASSERT_EQ(2u, FindExRightList(&stock)->size());
  EXPECT_EQ(20240610, +(*FindExRightList(&stock))[1]->m_nDate);
  EXPECT_FLOAT_EQ(0.2f, +(*FindExRightList(&stock))[1]->m_fDividend);
}

TEST_F(ExRightsDataTest, SecuritiesSharingACodeDoNotShareEvents) {
  LoadFixture();
  const StockKey shenzhenStock = Key(0x1201, "000001");
  const StockKey shanghaiIndex = Key(0x1100, "000001");
  EXPECT_EQ(1u, FindExRightList(&shenzhenStock)->size());
  // The index gets a list of its own, which is empty; the table grows by it.
  ExRightList copy;
  // Asking for a copy is not a plain lookup: a key the table lacks is entered with an empty list,
  // and the count goes from 3 to 4.
  EXPECT_EQ(0, CopyExRightData(&shanghaiIndex, copy));
  EXPECT_EQ(4, GetExRightCount());
  EXPECT_EQ(nullptr, FindExRightList(nullptr));

  // The last day before the event and the event day itself. Forward adjustment halves the first
  // price, 1200 to 600, and leaves the second. The result is the number of records.
  KLineRecord bars[2] = {Bar(20220630, 1200), Bar(20220701, 1200)};
  EXPECT_EQ(2, ApplyExRightsToRecords(bars, 2, &shenzhenStock, 1));
  const INT32 before = bars[0].m_lClose, after = bars[1].m_lClose;
  EXPECT_EQ(600, before);
  EXPECT_EQ(1200, after);
  const StockKey unknown = Key(0x1101, "688888");
  // -1 means that nothing was applied, here for a security without events and below because the
  // last argument is 0.
  EXPECT_EQ(-1, ApplyExRightsToRecords(bars, 2, &unknown, 1));
  EXPECT_EQ(-1, ApplyExRightsToRecords(bars, 2, &shenzhenStock, 0));
}

class FakeView : public CExRightsView {
 public:
  // Keeps the number of events handed over, or -1 for none, so a test can tell an empty list from
  // a missing one.
  void PassUpdateToPage(UINT, ExRightList* entries) override { passed = entries ? int(entries->size()) : -1; }
  void RedrawObject(int) override { ++redraws; }
  int passed = -1;
  int redraws = 0;
};

TEST_F(ExRightsDataTest, ViewSwitchesEventsOffAndOn) {
  LoadFixture();
  const StockKey stock = Key(0x1101, "600000");
  FakeView view;
  // Each refusal has its own result: 3 without a view, -1 without a key and -2 for a security
  // without events.
  EXPECT_EQ(3, ApplyExRightsToView(nullptr, &stock, 0));
  EXPECT_EQ(-1, ApplyExRightsToView(&view, nullptr, 0));
  const StockKey none = Key(0x1101, "688888");
  EXPECT_EQ(-2, ApplyExRightsToView(&view, &none, 0));

  EXPECT_EQ(0, ApplyExRightsToView(&view, &stock, 0));
  EXPECT_EQ(2, view.passed);
  // The bar lies before both events, so forward adjustment would change it if they were on. As it
  // stays at 12000, the same bar can serve again once they are switched on.
  KLineRecord bar = Bar(20200101, 12000);
  ApplyExRightsToRecords(&bar, 1, &stock, 1);
  INT32 close = bar.m_lClose;
  EXPECT_EQ(12000, close);

  // The switch is stored in the entries of the shared table, so it reaches ApplyExRightsToRecords,
  // which knows nothing of the view.
  EXPECT_EQ(0, ApplyExRightsToView(&view, &stock, 1));
  ApplyExRightsToRecords(&bar, 1, &stock, 1);
  close = bar.m_lClose;
  EXPECT_NE(12000, close);
  // The two accepted calls cause all four redraws, and the refused ones cause none.
  EXPECT_EQ(4, view.redraws);
}

}  // namespace
