/*
 * Checks rules that need nothing but a 16-bit market type and a six-byte code: key layout, group
 * and index tests, decimals, lot sizes, index kinds and minute arithmetic. The tests walk tables
 * of cases, mostly streaming the failing input into the message, so a new rule usually means one
 * new row. No test here adds a market, so the expected values come from the arguments alone. Key()
 * and Periods() build the two inputs that would otherwise need several lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"

namespace {

StockKey Key(WORD type, const char* code) {
  StockKey k;
  k.Set(type, code);
  return k;
}

TEST(StockKey, SetPadsAndGetCodeCutsAtZero) {
  StockKey k = Key(0x1200, "2A01");
  // Six raw bytes are compared because the blanks fill the field and leave no room for a
  // terminator.
  EXPECT_EQ(0, std::memcmp(k.m_szCode, "2A01  ", 6));
  char code[7];
  k.GetCodeText(code);
  EXPECT_STREQ("2A01  ", code);
  // The literal is split after \0 because an octal escape takes up to three digits: "\0456" would
  // read as \045 and a 6. The zero then ends the text early, and GetCodeText must not return the
  // 456 behind it.
  std::memcpy(k.m_szCode, "12\0" "456", 6);
  k.GetCodeText(code);
  EXPECT_STREQ("12", code);
  k = Key(0x1101, "0000017");  // cut at 6
  k.GetCodeText(code);
  EXPECT_STREQ("000001", code);

  BYTE buf[8];
  // A key takes exactly 8 bytes, 2 of type and 6 of code. A smaller buffer gives 0 bytes written,
  // and a short read returns false.
  EXPECT_EQ(0u, WriteStockKey(k, buf, 7));
  ASSERT_EQ(8u, WriteStockKey(k, buf, 8));
  EXPECT_EQ(0x01, buf[0]);
  EXPECT_EQ(0x11, buf[1]);
  StockKey back{};
  EXPECT_FALSE(ReadStockKey(buf, 7, back));
  ASSERT_TRUE(ReadStockKey(buf, 8, back));
  EXPECT_EQ(k, back);
}

TEST(StockKey, RecordHelpers) {
  StockRecord r;
  r.m_Key = Key(0x1101, "600000");
  StockKey k = Key(0x1200, "1");
  k.SetFromRecord(&r);
  EXPECT_EQ(r.m_Key, k);
  EXPECT_EQ(0, k.CompareWithRecord(r));
  // Memory order: the type's low byte comes first.
  struct Case {
    StockKey key;
    int order;
  } cases[] = {{Key(0x1101, "600001"), 1}, {Key(0x1101, "500000"), -1}, {Key(0x1201, "000000"), 1},
               {Key(0x1001, "999999"), -1}, {Key(0x1102, "000000"), 1}};
  // The type outweighs the code: 0x1001 with 999999 sorts before 0x1101 with 600000, because the
  // low bytes are equal and 0x10 is below 0x11.
  for (const Case& c : cases) EXPECT_EQ(c.order, c.key.CompareWithRecord(&r)) << std::hex << c.key.m_wMarketType;
  // A null record also compares as 0, so a result of 0 alone does not prove that a record matched.
  EXPECT_EQ(0, k.CompareWithRecord(nullptr));
  // A null record clears the key to zero bytes; the old key is not kept.
  k.SetFromRecord(nullptr);
  const StockKey zero{};
  EXPECT_EQ(0, std::memcmp(&zero, &k, sizeof k));
  EXPECT_EQ("600000", std::string(GetStockCodeText(&r)));
  EXPECT_EQ("", std::string(GetStockCodeText(nullptr)));
}

TEST(MarketType, GroupRules) {
  // The rows agree with comparing the top hex digit: 0x1101 and 0x1200 share the 1, while 0x8100
  // and 0x9000 differ.
  struct Case {
    WORD a, b;
    bool same;
  } cases[] = {
      {0x8100, 0x8000, true}, {0x8100, 0x9000, false}, {0, 0x0100, true},
      {0x1101, 0x1200, true}, {0x1101, 0x2101, false}, {0x8FFF, 0x8000, true},
      {0xF000, 0x9000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.same, (bool)IsSameMarket(c.a, c.b)) << std::hex << c.a << " " << c.b;

  // In these rows an index type has top digit 1, a second digit other than 0, and a low byte of 00
  // or 0E. So 0x120E is one, but 0x100E is not.
  struct IndexCase {
    WORD type;
    bool index;
  } idx[] = {{0x1100, true}, {0x120E, true}, {0x1000, false}, {0x1101, false},
             {0x100E, false}, {0x2000, false}, {0x1400, true}};
  for (const IndexCase& c : idx) EXPECT_EQ(c.index, (bool)IsStockIndexType(c.type)) << std::hex << c.type;
}

TEST(MarketType, DecimalsHandsPrefixesCommands) {
  // An argument of 0 asks for the rule's own lot size. The type and key versions differ for 0x110A
  // and 0x2001, where the key gives 1 and the type 100. A prefix and a command base do not go
  // together either: 0x5000 has a base but an empty prefix.
  struct Case {
    WORD type;
    int decimals;   // fixed rule
    int hand;       // GetSharesPerHandOfType with 0
    int keyHand;    // GetSharesPerHand with 0
    const char* prefix;
    int command;
  } cases[] = {
      {0x1100, 2, 1, 1, "HQ", 26637},   {0x1101, 2, 100, 100, "HQ", 26637},
      {0x1102, 3, 100, 100, "HQ", 26637}, {0x1103, 2, 1, 1, "HQ", 26637},
      {0x1104, 4, 100, 100, "HQ", 26637}, {0x1108, 4, 100, 100, "HQ", 26637},
      {0x1109, 3, 100, 100, "HQ", 26637}, {0x110A, 2, 100, 1, "HQ", 26637},
      {0x120A, 2, 100, 100, "HQ", 26637}, {0x120E, 2, 1, 1, "HQ", 26637},
      {0x2001, 3, 100, 1, "GG", 26717},   {0x4001, 0, 1, 1, "QH", 26576},
      {0x5000, 2, 1, 1, "", 26837},       {0x5401, 3, 1, 1, "", 26837},
      {0x5900, 3, 1, 1, "", 26837},       {0x5902, 3, 1, 1, "", 26837},
      {0x5402, 4, 1, 1, "", 26837},       {0x5403, 4, 1, 1, "", 26837},
      {0x8100, 4, 1, 1, "WH", 26937},     {0x8FFF, 4, 1, 1, "WH", 26937},
      {0x9000, 2, 100, 100, "", -1},      {0x3000, 2, 100, 100, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type);
    EXPECT_EQ(c.decimals, GetFixedPriceDecimalsOfType(c.type));
    EXPECT_EQ(c.hand, GetSharesPerHandOfType(c.type, 0));
    StockKey k = Key(c.type, "600000");
    EXPECT_EQ(c.keyHand, GetSharesPerHand(&k, 0));
    EXPECT_STREQ(c.prefix, GetMarketFolderPrefix(c.type));
    EXPECT_EQ(c.command, GetGroupCommandBase(c.type));
  }
  // A lot size other than 0 is returned as given, ahead of the type's rule.
  EXPECT_EQ(1000, GetSharesPerHandOfType(0x1101, 1000));
  EXPECT_EQ(1, GetSharesPerHand(nullptr, 0));
}

TEST(MarketType, SharesPerHandBySettings) {
  // The values differ from the built-in 1 and 100, so a result shows its source: 5 for the index,
  // 200 for the stock, 10 for 0x4001 and 0x5001. The remaining rows ignore the settings.
  const SharesPerHandSettings s{5, 200, 10};
  struct Case {
    WORD type;
    int hand;
  } cases[] = {{0x1100, 5}, {0x1101, 200}, {0x110A, 1}, {0x2001, 1},
               {0x8001, 1}, {0x4001, 10}, {0x5001, 10}, {0x9000, 100}};
  for (const Case& c : cases) {
    StockKey k = Key(c.type, "X");
    EXPECT_EQ(c.hand, GetSharesPerHandBySettings(&k, &s)) << std::hex << c.type;
  }
  EXPECT_EQ(1, GetSharesPerHandBySettings(nullptr, &s));
  StockKey k = Key(0x1101, "600000");
  EXPECT_EQ(100, GetSharesPerHandBySettings(&k, nullptr));
}

TEST(MarketType, CodePrefixDecimals) {
  // -1 means that the code has no rule. The first two digits are not enough to decide: 500001
  // gives 3 but 501001 gives -1.
  struct Case {
    const char* code;
    int decimals;
  } cases[] = {{"130001", 3}, {"200002", 3}, {"180001", 3}, {"500001", 3}, {"580001", 3},
               {"030001", 3}, {"501001", -1}, {"000001", -1}, {"1", -1}};
  for (const Case& c : cases) {
    StockKey k = Key(0x1200, c.code);
    EXPECT_EQ(c.decimals, GetDecimalsByCodePrefix(&k)) << c.code;
  }
  EXPECT_EQ(-1, GetDecimalsByCodePrefix(nullptr));
}

TEST(MarketType, IndexKinds) {
  struct Case {
    int kind;
    const char* code;
    int type;
  } cases[] = {{16, "1B0007", 0x1100}, {17, "1A0001", 0x1100}, {19, "1A0002", 0x1100},
               {20, "1A0003", 0x1100}, {24, "1B0001", 0x1100}, {25, "2C01  ", 0x1200},
               {27, "2A01  ", 0x1200}, {28, "2A02  ", 0x1200}, {29, "2A03  ", 0x1200},
               {34, "1A0001", 0x1100}, {15, "", -1},          {35, "", -1}};
  for (const Case& c : cases) {
    char code[7];
    // The type starts at 0, a value no row expects, so a call that fails to write it shows up.
    // Kinds 15 and 35 must give an empty code and -1.
    int type = 0;
    GetIndexCodeOfKind(code, c.kind, &type);
    EXPECT_STREQ(c.code, code) << c.kind;
    EXPECT_EQ(c.type, type) << c.kind;
  }
  // This is no plain inverse of the table above: kinds 17 and 34 both give 1A0001, while that code
  // answers 18. Text is cut at six characters, so 1A00011 matches, but the X in "2A01 X" is the
  // sixth and spoils the match.
  struct CodeCase {
    const char* code;
    int kind;
  } codes[] = {{"2a03  ", 29}, {"2A02", 28}, {"2A01 X", -1}, {"2C01", 25}, {"1a0003", 20},
               {"1A0002", 19}, {"1A00011", 18}, {"1B0007", -1}, {"", -1}};
  for (const CodeCase& c : codes) EXPECT_EQ(c.kind, GetIndexKindOfCode(c.code)) << c.code;

  // Among index types an unknown code gives 40; a stock or a null gives 96.
  StockKey sh = Key(0x1100, "1A0001"), other = Key(0x1100, "1A0009"), stock = Key(0x1101, "000001");
  EXPECT_EQ(18, GetIndexKindOfStock(&sh));
  EXPECT_EQ(40, GetIndexKindOfStock(&other));
  EXPECT_EQ(96, GetIndexKindOfStock(&stock));
  EXPECT_EQ(96, QueryIndexKind(nullptr));
}

// Takes open and close pairs in minutes since midnight and leaves the unused entries zero. The
// pairs must fit m_Periods.
MarketSubType Periods(std::initializer_list<std::pair<int, int>> periods) {
  MarketSubType s{};
  int i = 0;
  for (auto [o, c] : periods) s.m_Periods[i++] = {(SHORT)o, (SHORT)c};
  return s;
}

TEST(MarketType, MinuteArithmeticOverAllPeriods) {
  const MarketSubType day = Periods({{570, 690}, {780, 900}});
  // A futures day with three sessions and a night session running past midnight.
  const MarketSubType futures = Periods({{540, 615}, {630, 690}, {810, 900}, {1260, 1440}, {0, 60}});
  // A period includes its closing minute, so offset 120 is 690 (11:30) and 121 is 780 + 1 = 781.
  // The futures periods add up to 75 + 60 + 90 + 180 = 405 minutes before midnight, so 406 is
  // minute 1 with the next-day flag set. Offsets past the end stay at the last close.
  struct Case {
    const MarketSubType* sub;
    int offset, minute, nextDay;
  } cases[] = {
      {&day, 0, 570, 0},       {&day, 120, 690, 0},      {&day, 121, 781, 0},
      {&day, 240, 900, 0},     {&day, 400, 900, 0},      {&futures, 75, 615, 0},
      {&futures, 76, 631, 0},  {&futures, 135, 690, 0},  {&futures, 136, 811, 0},
      {&futures, 225, 900, 0}, {&futures, 226, 1261, 0}, {&futures, 405, 1440, 0},
      {&futures, 406, 1, 1},   {&futures, 465, 60, 1},   {&futures, 999, 60, 1},
  };
  for (const Case& c : cases) {
    int flag = 0;
    EXPECT_EQ(c.minute, GetMinuteOfDay(*c.sub, c.offset, &flag)) << c.offset;
    EXPECT_EQ(c.nextDay, flag) << c.offset;
    EXPECT_EQ(c.minute, GetMinuteOfDay(*c.sub, c.offset, nullptr));
  }

  struct TimeCase {
    const MarketSubType* sub;
    int hhmm, index;
  } times[] = {
      {&day, 930, 0},      {&day, 1130, 120},     {&day, 1300, 120},    {&day, 1301, 121},
      {&day, 1200, 0},     {&day, 1500, 240},     {&day, 1501, 0},      {&day, 2459 + 1000, 30},
      {&futures, 1030, 75}, {&futures, 1031, 76}, {&futures, 2101, 226}, {&futures, 30, 435},
  };
  // The reverse direction: 11:30 and 13:00 share index 120, and a time outside trading, such as
  // 12:00, gives 0 like the open. On the futures day 00:30 is 405 + 30 = 435.
  for (const TimeCase& c : times) EXPECT_EQ(c.index, GetMinuteIndexOfTime(*c.sub, c.hhmm)) << c.hhmm;

  struct IndexCase {
    int index, minute;
  } indexes[] = {{0, 570}, {119, 689}, {120, 780}, {239, 899}, {240, 900}, {241, -1}, {-1, -1}};
  // Here the boundary belongs to the later period: index 120 is 780, where GetMinuteOfDay gives
  // 690 for offset 120. An index outside 0 to 240 gives -1.
  for (const IndexCase& c : indexes) EXPECT_EQ(c.minute, GetMinuteOfIndex(day, c.index)) << c.index;
  EXPECT_EQ(240, GetPeriodMinutes(day));
  EXPECT_EQ(465, GetPeriodMinutes(futures));
}

}  // namespace
