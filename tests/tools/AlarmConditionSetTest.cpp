// The alert condition set: its file byte for byte (defaults, a short code, a damaged file
// moved aside, a save that cannot complete), the entry and hit helpers, and the quote tests
// over records of every block size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "AlarmTestUtil.h"
#include "ControlsTestUtil.h"

using namespace alarmtest;

namespace {

std::string AlarmFile() { return SettingFile("HqAlarm.Dat"); }

// Each test starts without an alert file, its .bad copy or a run log, because the tests check
// whether these exist and what they hold. AlarmState() and AlarmPopupOption() hand out references
// to values that outlive a test, so they are put back to 0 here too.
class AlarmSetTest : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    std::filesystem::remove(AlarmFile());
    std::filesystem::remove(AlarmFile() + ".bad");
    std::filesystem::remove(SettingFile("runlog.dat"));
    // Replaces market 0x1100 with a fresh one, so both securities have their known reference
    // prices again.
    AddAlarmTestMarket();
    AlarmState() = 0;
    AlarmPopupOption() = 0;
  }
  CString Path() const { return AlarmConditionSet::GetFilePath(); }
};

TEST_F(AlarmSetTest, DefaultsAndTheEmptyFile) {
  {
    AlarmConditionSet set;  // no file: the defaults, and the destructor writes them
    EXPECT_EQ(0x7FB, set.m_nFlags);
    const double expected[] = {5, 5, 5, 0.1, 50, 0.1, 50, 500};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], set.m_dThresholds[i]) << i;
    EXPECT_EQ(0, set.m_Entries.GetSize());
  }
  // 76 bytes stand ahead of the entries and 4 follow them, so a set without entries takes 80.
  EXPECT_EQ(80u, ReadFile(AlarmFile()).size());
  // A save goes through a file named .new, and once it has finished nothing of that name may
  // remain.
  EXPECT_FALSE(std::filesystem::exists(AlarmFile() + ".new"));
}

TEST_F(AlarmSetTest, EntriesRoundTripWithShortCodesAndTheReservedWordWrittenZero) {
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
  StockKey shortKey{};
  shortKey.m_wMarketType = 0x1101;
  // Copies four characters without a terminator; the zeroed key supplies the padding. It must be
  // zero because the reloaded key is compared over all 8 bytes further down.
  std::memcpy(shortKey.m_szCode, "ABCD", 4);  // NUL-padded
  set.AddEntry(Entry(shortKey, 12.5, 9.25, 12000, 9000));
  // Flags, threshold and pop-up option all differ from their defaults (0x7FB, 50 and 0), so a load
  // that merely kept the defaults would fail the checks below.
  set.m_nFlags = 0x13;
  set.m_dThresholds[6] = 42;
  AlarmPopupOption() = 1;
  ASSERT_TRUE(set.Save(Path()));
  std::string bytes = ReadFile(AlarmFile());
  // One entry is a length byte, the 4 characters of the code, 2 bytes of market type, two 8-byte
  // prices and 12 bytes more: 35, so the file has 115. The code is stored at its own length, not
  // padded to 6.
  ASSERT_EQ(80u + 1 + 4 + 2 + 8 + 8 + 12, bytes.size());
  EXPECT_EQ(4, bytes[76]);  // the code's length byte
  EXPECT_EQ("ABCD", bytes.substr(77, 4));
  // A file whose reserved word is not 0 reads alike and is written back with 0.
  bytes[72] = 7;
  WriteFile(AlarmFile(), bytes);
  // Back to 0, so that the 1 expected after the load can come only from the file.
  AlarmPopupOption() = 0;
  AlarmConditionSet again{AlarmConditionSet::NoFile{}};
  ASSERT_TRUE(again.Load(Path()));
  ASSERT_EQ(1, again.m_Entries.GetSize());
  const auto* e = static_cast<AlarmStockEntry*>(again.m_Entries[0]);
  EXPECT_EQ(0, std::memcmp(&shortKey, &e->m_Key, 8));
  EXPECT_EQ(12.5, e->m_dBreakUpPrice);
  EXPECT_EQ(9.25, e->m_dBreakDownPrice);
  EXPECT_EQ(12000, e->m_lHighMark);
  EXPECT_EQ(9000, e->m_lLowMark);
  EXPECT_EQ(0x13, again.m_nFlags);
  EXPECT_EQ(42, again.m_dThresholds[6]);
  EXPECT_EQ(1, AlarmPopupOption());
  ASSERT_TRUE(again.Save(Path()));
  EXPECT_EQ(0, ReadFile(AlarmFile())[72]);
}

TEST_F(AlarmSetTest, AFileCutInTheThirdEntryKeepsTwoAndIsMovedAside) {
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
  for (const char* code : {"600000", "600001", "600002"}) set.AddEntry(Entry(Key(0x1101, code), 1, 2));
  set.m_nFlags = 0x55;
  ASSERT_TRUE(set.Save(Path()));
  const std::string whole = ReadFile(AlarmFile());
  // An entry with a six-character code takes 37 bytes. The cut leaves 76 + 74 + 10 = 160 bytes,
  // which is two whole entries and 10 bytes of the third.
  const size_t entry = 1 + 6 + 2 + 8 + 8 + 12;
  WriteFile(AlarmFile(), whole.substr(0, 76 + 2 * entry + 10));
  AlarmConditionSet cut{AlarmConditionSet::NoFile{}};
  // Load reports failure but keeps what it read before the damage: the flags and the two whole
  // entries. A caller must not take FALSE to mean an untouched set.
  EXPECT_FALSE(cut.Load(Path()));
  EXPECT_EQ(2, cut.m_Entries.GetSize());
  EXPECT_EQ(0x55, cut.m_nFlags);
  EXPECT_FALSE(std::filesystem::exists(AlarmFile()));
  EXPECT_EQ(76 + 2 * entry + 10, ReadFile(AlarmFile() + ".bad").size()) << "kept for a look, not deleted";
  EXPECT_NE(std::string::npos, ReadFile(SettingFile("runlog.dat")).find("HqAlarm.Dat.bad"));
}

// A file too large to be alert settings (a tail of other bytes grown onto it) is not read, and
// kept aside: the save at the end would otherwise write the defaults over it.
TEST_F(AlarmSetTest, AFileTooLargeToReadIsMovedAsideNotWrittenOver) {
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
  set.AddEntry(Entry(Key(0x1101, "600000"), 1, 2));
  ASSERT_TRUE(set.Save(Path()));
  // One byte more than 64 MiB.
  const auto large = std::uintmax_t(64) * 1024 * 1024 + 1;
  // Growing the file leaves its front a valid set with one entry. The 0 entries expected below
  // therefore show that not even the intact front is read.
  std::filesystem::resize_file(AlarmFile(), large);
  AlarmConditionSet unread{AlarmConditionSet::NoFile{}};
  EXPECT_FALSE(unread.Load(Path()));
  EXPECT_EQ(0, unread.m_Entries.GetSize());
  EXPECT_FALSE(std::filesystem::exists(AlarmFile()));
  EXPECT_EQ(large, std::filesystem::file_size(AlarmFile() + ".bad")) << "kept for a look, not written over";
  EXPECT_NE(std::string::npos, ReadFile(SettingFile("runlog.dat")).find("HqAlarm.Dat.bad"));
  std::filesystem::remove(AlarmFile() + ".bad");
}

TEST_F(AlarmSetTest, ASaveThatCannotCompleteKeepsTheOldFile) {
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
  ASSERT_TRUE(set.Save(Path()));
  const std::string old = ReadFile(AlarmFile());
  // A directory holding the .new name makes it impossible to create a file there, so the save
  // fails before the old file is touched.
  std::filesystem::create_directory(AlarmFile() + ".new");  // the new file cannot be made
  set.AddEntry(Entry(Key(0x1101, "600000"), 1, 2));
  EXPECT_FALSE(set.Save(Path()));
  EXPECT_EQ(old, ReadFile(AlarmFile()));
  // SetUp does not clear this name, so a directory left here would make the saves of later tests
  // fail as well.
  std::filesystem::remove(AlarmFile() + ".new");
}

TEST_F(AlarmSetTest, EntriesAreFoundByKeyAndHandedOutOnlyWhileAlertingRuns) {
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
  set.AddEntry(Entry(Key(0x1101, "600000"), 1, 2));
  StockKey shortKey{};
  shortKey.m_wMarketType = 0x1101;
  // The X behind the NUL is a leftover byte that must not count. The lookup below uses Y in its
  // place and still has to find this entry, so keys cannot be matched by comparing all 8 bytes.
  std::memcpy(shortKey.m_szCode, "AB\0X", 4);
  set.AddEntry(Entry(shortKey, 1, 2));
  EXPECT_EQ(0, set.FindEntryIndex(&static_cast<AlarmStockEntry*>(set.m_Entries[0])->m_Key));
  StockKey sameUpToNul{};
  sameUpToNul.m_wMarketType = 0x1101;
  std::memcpy(sameUpToNul.m_szCode, "AB\0Y", 4);
  EXPECT_EQ(1, set.FindEntryIndex(&sameUpToNul));
  // The same code under another market type is another security.
  StockKey otherMarket = Key(0x1201, "600000");
  EXPECT_EQ(-1, set.FindEntryIndex(&otherMarket));
  EXPECT_EQ(-1, set.FindEntryIndex(nullptr));
  set.RemoveEntry(0);
  // Removing entry 0 moves the later ones down, so an index from FindEntryIndex does not survive a
  // removal.
  EXPECT_EQ(0, set.FindEntryIndex(&sameUpToNul));

  CPtrArray out;
  // The set still holds an entry here; the state alone makes CopyEntries answer 0, both for 0 and
  // for the stopped state -1.
  for (int state : {0, -1}) {
    AlarmState() = state;
    EXPECT_EQ(0, set.CopyEntries(&out)) << state;
  }
  AlarmState() = 1;
  EXPECT_EQ(1, set.CopyEntries(&out));
  // The array receives the set's own pointer, not a copy of the entry, so a change made through it
  // changes the set.
  EXPECT_EQ(set.m_Entries[0], out[0]);
  EXPECT_EQ(0, set.CopyEntries(nullptr));
}

TEST_F(AlarmSetTest, AHitEqualToAnyListedHitIsDropped) {
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
  // Makes a new hit on the heap for each call; reason and price are the two fields the cases vary.
  auto hit = [](const char* reason, double price) {
    auto* h = new AlarmHit;
    h->m_Key = Key(0x1101, "600000");
    h->m_nTime = 931;
    h->m_dPrice = price;
    h->m_nHands = 3;
    h->m_strReason = reason;
    return h;
  };
  EXPECT_EQ(1, set.AddHit(hit("a", 1.5)));
  EXPECT_EQ(1, set.AddHit(hit("b", 1.5)));
  // The equal hit is the first in the list and not the latest, so a comparison with the last hit
  // alone would let this one through.
  EXPECT_EQ(0, set.AddHit(hit("a", 1.5)));
  EXPECT_EQ(1, set.AddHit(hit("a", 1.25)));
  EXPECT_EQ(3, set.m_Hits.GetSize());
  set.ClearHits();
  // Once the list is cleared the same hit counts as new: only listed hits are compared.
  EXPECT_EQ(1, set.AddHit(hit("a", 1.5)));
}

TEST_F(AlarmSetTest, HelpersReadPricesAndNumbers) {
  // Without a data provider prices are in thousandths.
  EXPECT_EQ(3, GetPriceDigits(0x1101));
  StockKey known = Key(0x1101, "600000"), unknown = Key(0x1101, "699999");
  // FALSE gives the stored raw price, TRUE the price in currency units: 10000 with 3 digits is
  // 10000 / 1000 = 10.0.
  EXPECT_EQ(10000.0, GetReferencePrice(&known, FALSE));
  EXPECT_EQ(10.0, GetReferencePrice(&known, TRUE));
  EXPECT_EQ(-1.0, GetReferencePrice(&unknown, TRUE)) << "not the default security's price";
  AlarmStockEntry e;
  // The ratio 0.05 sets the break prices around the reference of 10.0: 10.0 x 1.05 = 10.5 and 10.0
  // x 0.95 = 9.5. Break prices are in currency units while the marks stay raw, so the two must not
  // be compared without scaling.
  e.InitFromPrice(known, 0.05, -1);
  EXPECT_DOUBLE_EQ(10.5, e.m_dBreakUpPrice);
  EXPECT_DOUBLE_EQ(9.5, e.m_dBreakDownPrice);
  EXPECT_EQ(10000, e.m_lHighMark) << "the marks are raw prices";
  EXPECT_EQ(10000, e.m_lLowMark);
  EXPECT_EQ(-1, e.m_lLastTotalVolume);

  // Empty text passes as numeric, so a caller that needs a number has to check for it separately.
  // A blank in front fails, and so does a minus sign anywhere but at the start.
  const struct {
    const char* text;
    BOOL numeric;
  } cases[] = {{"", TRUE}, {"10.5", TRUE}, {"-1", TRUE}, {".5", TRUE}, {"1.2.3", FALSE},
               {"12a", FALSE}, {"1-2", FALSE}, {" 1", FALSE}};
  for (const auto& c : cases) EXPECT_EQ(c.numeric, IsNumericText(c.text)) << c.text;
}

TEST_F(AlarmSetTest, WaitForGlobalValueSetsTheState) {
  // The 200 ms pause is measured on this clock, which makes the exact comparison possible.
  QScopedFakeClock clock;
  const DWORD start = clock.Now();
  // SetUp left the state at 0, so this call is a change and pauses; the second call finds 1
  // already set.
  WaitForGlobalValue(1);
  EXPECT_EQ(1, AlarmState());
  EXPECT_EQ(start + 200, clock.Now());
  WaitForGlobalValue(1);  // no change: no pause
  EXPECT_EQ(start + 200, clock.Now());
}

// ---------------------------------------------------------------------------------------------
// The quote tests

class AlarmEvaluationTest : public AlarmSetTest {
 protected:
  void SetUp() override {
    AlarmSetTest::SetUp();
    // With every flag off the break-price tests still run, as the cases with flags 0 show. Each
    // test then turns on just the conditions it is about.
    set.m_nFlags = 0;
  }
  // The reason of one quote, empty without a hit.
  std::string Reason(const Quote& q, size_t room = 0) {
    const std::vector<BYTE> r = Record(q, room);
    AlarmHit hit;
    // The size passed on leaves out the extra bytes, although they are in the buffer. A read past
    // the record's end then picks up real values and shows in the reason instead of going
    // unnoticed.
    const int size = static_cast<int>(r.size() - room);
    // This skips AddHit, so dropping of duplicates plays no part: a second call that gives no
    // reason means the entry itself has changed.
    if (set.EvaluateQuote(r.data(), size, &hit) != 1) return "";
    return hit.m_strReason.GetString();
  }
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
};

TEST_F(AlarmEvaluationTest, ConditionsOverRecordsOfEveryBlockSize) {
  struct Case {
    const char* name;
    WORD type;
    INT32 flags;
    double up, down;
    Quote quote;
    const char* reason;
  };
  // A non-zero total and amount keep these quotes from looking like a halt. Prices are raw, so
  // 10001 is 10.001 and just above a break-up price of 10.
  auto q = [](WORD type, INT32 last) {
    Quote x;
    x.key = Key(type, "600000");
    x.last = last;
    x.total = 1000;
    x.amount = 1;
    return x;
  };
  // Price, total and amount are all 0. With ALARM_HALT the halt is the sole reason reported;
  // without it the price 0 is simply below the break-down price 9.
  Quote halted = q(0x1101, 0);
  halted.total = 0;
  halted.amount = 0;
  Quote ratio59 = q(0x1101, 10000), ratio6 = q(0x1101, 10000);
  ratio59.total = 59;  // VR = total x 121 x 100 / (1 x 121000): 5.9 counts as 5
  // 60 x 121 x 100 / 121000 = 6, where 59 gave 5.9. Minute 0 already counts as one minute of
  // trading, which is the 1 in the divisor.
  ratio6.total = 60;
  // 10600 is 10.6, above the break-up price 10 and 6 percent above the reference of 10000, and the
  // total of 60 gives volume ratio 6. One quote thus meets three conditions, whose reasons are
  // joined by a bar.
  Quote all = q(0x1101, 10600);
  all.total = 60;
  // The number in the first five names is the size of the block behind the 32-byte head, which
  // depends on the market type. A stock record is thus 32 + 112 = 144 bytes and a forex record 32
  // + 24 = 56.
  const Case cases[] = {
      {"stock 112", 0x1101, 0, 10, 9, q(0x1101, 10001), R_BREAK_UP},
      {"index 80", 0x1100, 0, 10, 9, q(0x1100, 10001), R_BREAK_UP},
      {"Hong Kong 108", 0x2101, 0, 10, 9, q(0x2101, 8999), R_BREAK_DOWN},
      {"futures 96", 0x4101, 0, 10, 9, q(0x4101, 10001), R_BREAK_UP},
      {"forex 24", 0x8101, 0, 10, 9, q(0x8101, 10001), R_BREAK_UP},
      {"break-up price 0 fires on any price", 0x1101, 0, 0, 0, q(0x1101, 1), R_BREAK_UP},
      {"inside the break prices", 0x1101, 0, 10, 9, q(0x1101, 9500), ""},
      {"halt with its flag", 0x1101, ALARM_HALT, 10, 9, halted, R_HALT},
      {"halt without its flag", 0x1101, 0, 10, 9, halted, R_BREAK_DOWN},
      {"volume ratio 5.9", 0x1101, ALARM_VOLUME_RATIO, 100, 0, ratio59, ""},
      {"volume ratio 6", 0x1101, ALARM_VOLUME_RATIO, 100, 0, ratio6, R_VOLUME_RATIO},
      {"in test order", 0x1101, ALARM_VOLUME_RATIO | ALARM_RISE, 10, 0, all, R_BREAK_UP "|" R_VOLUME_RATIO "|" R_RISE},
      {"fall", 0x1101, ALARM_FALL | ALARM_RISE, 100, 0, q(0x1101, 9400), R_FALL},
  };
  for (const Case& c : cases) {
    // Leaves one watched entry per case, so a break price from an earlier case cannot fire.
    set.ClearEntries();
    set.AddEntry(Entry(Key(c.type, "600000"), c.up, c.down, 0, 0));
    set.m_nFlags = c.flags;
    EXPECT_EQ(c.reason, Reason(c.quote)) << c.name;
  }
}

TEST_F(AlarmEvaluationTest, UnwatchedAndUnknownSecuritiesAndAZeroReference) {
  set.AddEntry(Entry(Key(0x1101, "600001"), 100, 0, 5, 5));  // reference 0
  set.AddEntry(Entry(Key(0x1101, "699999"), 100, 0, 5, 5));  // not in the security list
  set.m_nFlags = ALARM_RISE | ALARM_FALL | ALARM_VOLUME_RATIO;
  Quote x;
  x.key = Key(0x1101, "600002");
  // 50 is 0.05 in currency units, between the break prices 0 and 100, so neither break test adds a
  // reason.
  x.last = 50;
  x.total = 1000000;
  EXPECT_EQ("", Reason(x)) << "not watched";
  x.key = Key(0x1101, "600001");
  EXPECT_EQ(R_VOLUME_RATIO, Reason(x)) << "no rise test against a zero reference";
  x.key = Key(0x1101, "699999");
  EXPECT_EQ("", Reason(x)) << "an unknown security has no reference and no volume ratio";
  // The entry's last total is updated even by a quote that gives no hit, so evaluating a quote is
  // not free of side effects.
  EXPECT_EQ(1000000, static_cast<AlarmStockEntry*>(set.m_Entries[1])->m_lLastTotalVolume);
}

TEST_F(AlarmEvaluationTest, NewHighAndNewLowMoveTheirMarks) {
  // Both marks start at the raw reference. 10100 lifts the high mark and 9900 lowers the low one;
  // a price equal to its mark is no new high.
  set.AddEntry(Entry(Key(0x1101, "600000"), 100, 0, 10000, 10000));
  set.m_nFlags = ALARM_NEW_HIGH | ALARM_NEW_LOW;
  Quote x;
  x.key = Key(0x1101, "600000");
  x.last = 10100;
  EXPECT_EQ(R_NEW_HIGH, Reason(x));
  EXPECT_EQ("", Reason(x)) << "the mark moved";
  x.last = 9900;
  EXPECT_EQ(R_NEW_LOW, Reason(x));
  const auto* e = static_cast<AlarmStockEntry*>(set.m_Entries[0]);
  EXPECT_EQ(10100, e->m_lHighMark);
  EXPECT_EQ(9900, e->m_lLowMark);
}

TEST_F(AlarmEvaluationTest, AShortRecordReadsNothingBeyondItsEnd) {
  // An index record is 112 bytes: asks 3-5 and the hand size lie beyond it. What follows in
  // the packet (here a hand size of 1) must not turn 40,000 bid shares into 40,000 hands.
  set.AddEntry(Entry(Key(0x1100, "1A0001"), 1e9, 0));
  set.m_nFlags = ALARM_BID_ASK_DIFF;
  Quote x;
  x.key = Key(0x1100, "1A0001");
  x.bids[0] = 40000;
  x.hand = 1;
  // The 28 extra bytes run from 112 to 140, just far enough to take in the hand size at offset
  // 136.
  EXPECT_EQ("", Reason(x, 28));
}

TEST_F(AlarmEvaluationTest, AnswersAddEachHitOnceAndStopAtACutRecord) {
  set.AddEntry(Entry(Key(0x1101, "600000"), 10, 9));
  set.AddEntry(Entry(Key(0x8101, "600000"), 10, 9));
  Quote stock;
  stock.key = Key(0x1101, "600000");
  stock.last = 10500;
  Quote forex = stock;
  forex.key = Key(0x8101, "600000");
  // Records of 56 and 144 bytes follow each other, so the walk has to advance by each record's own
  // size. With one fixed step the stock record would be missed.
  const std::vector<BYTE> answer = Answer({Record(forex), Record(stock)});
  // Two hits are added but the result is 1: it tells that something new came in, not how much.
  EXPECT_EQ(1, set.EvaluateAnswer(answer.data(), static_cast<int>(answer.size())));
  EXPECT_EQ(2, set.m_Hits.GetSize());
  EXPECT_EQ(0, set.EvaluateAnswer(answer.data(), static_cast<int>(answer.size()))) << "the same quotes again";
  EXPECT_EQ(2, set.m_Hits.GetSize());
  const auto* hit = static_cast<AlarmHit*>(set.m_Hits[1]);
  EXPECT_EQ(930, hit->m_nTime) << "minute 0 of a market opening at 09:30";
  EXPECT_DOUBLE_EQ(10.5, hit->m_dPrice);

  // A count that names more records than arrived: the last one is cut.
  set.ClearHits();
  stock.last = 10600;
  std::vector<BYTE> cut = Answer({Record(stock), Record(forex)}, 3);
  // Takes 10 bytes off the last record, leaving 46 of the forex record's 56. The stock record
  // before it is complete and must still give its hit.
  cut.resize(cut.size() - 10);
  EXPECT_EQ(1, set.EvaluateAnswer(cut.data(), static_cast<int>(cut.size())));
  EXPECT_EQ(1, set.m_Hits.GetSize());
  EXPECT_NE(std::string::npos, ReadFile(SettingFile("runlog.dat")).find("cut inside record 2 of 3"));
  // Rows named but left out of an answer end its walk quietly.
  std::filesystem::remove(SettingFile("runlog.dat"));
  // Here the data ends exactly behind a whole record, which is no damage, so nothing is logged.
  // The result is 0 because this quote's hit is already listed from the cut answer above.
  const std::vector<BYTE> shortCount = Answer({Record(stock)}, 2);
  EXPECT_EQ(0, set.EvaluateAnswer(shortCount.data(), static_cast<int>(shortCount.size())));
  EXPECT_FALSE(std::filesystem::exists(SettingFile("runlog.dat")));
  EXPECT_EQ(0, set.EvaluateAnswer(nullptr, 100));
  // 12 bytes are fewer than the 20 of the answer's head, so the record count at offset 16 is out
  // of reach.
  EXPECT_EQ(0, set.EvaluateAnswer(answer.data(), 12));
}

}  // namespace
