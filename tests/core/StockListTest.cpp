/*
 * Checks the list of securities in memory: a table of markets, each with an array of records and
 * with indexes by code, name and pinyin. A lookup goes from the table through a market's index to
 * a record, and may fall back on a shared default record, which a hook can refill. The StockList
 * fixture builds the same small markets before each of its tests and frees them afterwards,
 * because the table is global. The tests of stored records and of the hash index need no market.
 * The closing test runs lookups against a refresh on another thread, with both sides holding the
 * list lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "TestUtil.h"
#include "core/securities/CodeHashIndex.h"
#include "core/securities/StockManager.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"

namespace {

struct Sec {
  const char* code;
  const char* name;  // UTF-8 here, GBK in the list
  const char* pinyin;
  INT32 prevClose = 0;
};

struct Sub {
  const char* name;
  WORD type;
  std::vector<Sec> secs;  // a null code makes a blank slot
};

// Builds a market the way the initialisation worker fills one: sub-types, the array sized
// to the securities, each record filled and entered into the indexes.
MarketInfo* BuildMarket(WORD type, const std::vector<Sub>& subs, const std::vector<Sec>& extra = {}) {
  // The caller owns the new market until AddMarketInfo accepts it.
  auto* m = new MarketInfo(type);
  int n = 0;
  for (const Sub& s : subs) n += (int)s.secs.size();
  n += (int)extra.size();
  m->m_nSubTypeCount = (SHORT)subs.size();
  // With no securities the array is left alone, since a size of 0 is refused with a null result.
  if (n) m->ResizeStockArray((WORD)n);
  int i = 0;
  // The position moves on for a blank slot too. Without that, the first index of each later
  // sub-type and the numbers in the indexes would point at the wrong records.
  auto fill = [&](const Sec& sec, WORD t) {
    StockRecord* r = m->GetStockAt(i);
    if (sec.code) {
      r->m_Key.Set(t, sec.code);
      const std::string name = Gbk(sec.name);
      // A name that fills the field is stored without a terminator, so the copy is cut to the
      // field's size.
      std::memcpy(r->m_szName, name.c_str(), std::min(name.size(), sizeof r->m_szName));
      std::memcpy(r->m_szPinyin, sec.pinyin, std::min(std::strlen(sec.pinyin), sizeof r->m_szPinyin));
      r->m_lPrevClose = sec.prevClose;
      // The indexes hold the position in the array and not a pointer, so they must be filled again
      // whenever the array is rebuilt.
      m->AddStockToIndexes(r->GetCode(), name.c_str(), sec.pinyin, i);
    }
    ++i;
  };
  for (size_t k = 0; k < subs.size(); ++k) {
    MarketSubType& st = m->m_SubTypes[k];
    const std::string name = Gbk(subs[k].name);
    std::strncpy(st.m_szName, name.c_str(), sizeof st.m_szName);
    std::strncpy(m->m_szDisplayNames[k], name.c_str(), sizeof m->m_szDisplayNames[k]);
    st.m_wType = subs[k].type;
    st.m_nStockCount = (SHORT)subs[k].secs.size();
    // The start is taken before the records are filled, so a sub-type covers the positions from
    // here up to start plus count. An empty one gets the start of the next.
    st.m_nFirstIndex = (SHORT)i;
    for (const Sec& sec : subs[k].secs) fill(sec, subs[k].type);
  }
  // Extra records lie behind the last sub-type's range. Lookups can find them, but no sub-type
  // counts them, although they carry the last sub-type's type.
  for (const Sec& sec : extra) fill(sec, subs.empty() ? type : subs.back().type);
  return m;
}

class StockList : public testing::Test {
 protected:
  void SetUp() override {
    // A test from another fixture may have left markets behind, so the global table is emptied
    // first.
    FreeAllMarketInfos();
    CreateReservedMarkets();
    // The positions are 0 and 1 for the indexes, 2 to 5 for the A shares with a blank at 4, 6 to 8
    // for the bonds, and 9 for the repeated 600000. Many expected numbers below rest on this
    // layout.
    ASSERT_TRUE(AddMarketInfo(BuildMarket(
        0x1100,
        {{"指数", 0x1100, {{"1A0001", "上证指数", "szzs"}, {"1A0002", "A股指数", "agzs"}}},
         {"A股", 0x1101,
          {{"600000", "浦发银行", "pfyh"}, {"000001", "平安测试", "pacsx"}, {nullptr, "", ""},
           {"600036", "招商银行", "zsyhgf"}}},
         {"", 0x1102, {}},
         {"债券", 0x1103, {{"010107", "国债", "gz"}, {"010108", "债", "z"}, {"010109", "国债七", "gzq"}}}},
        {{"600000", "浦发重复", "pfcf"}})));
    ASSERT_TRUE(AddMarketInfo(BuildMarket(
        0x1200, {{"指数", 0x1200, {{"2A01", "深证成指", "szcz"}}},
                 {"A股", 0x1201, {{"000001", "平安银行", "payh"}, {"000002", "万科Ａ", "wka"}}}})));
    ASSERT_TRUE(AddMarketInfo(BuildMarket(0x2000, {{"港股", 0x2001, {{"000001", "长和", "ch"}}}})));
    ASSERT_TRUE(AddMarketInfo(new MarketInfo(0x1000)));
    // The previous closes are chosen for the decimals test, where the size of a rate decides:
    // 12345 gives 0 decimals and 5 gives 4.
    MarketInfo* fx = BuildMarket(0x8000, {{"外汇", 0x8001, {{"USDJPY", "美元日元", "myry", 12345},
                                                          {"EURUSD", "欧元美元", "oymy", 5}}}});
    ASSERT_TRUE(AddMarketInfo(fx));
    // The block market, filled as the block loader fills it.
    MarketInfo* blocks = GetMarketInfo(0x1400);
    ASSERT_NE(nullptr, blocks);
    blocks->m_nSubTypeCount = 1;
    blocks->m_SubTypes[0].m_wType = 0x1401;
    blocks->m_SubTypes[0].m_nStockCount = 1;
    blocks->ResizeStockArray(1);
    // The block market must create the larger record type by itself. The cast gives null if it
    // made plain records.
    auto* b = dynamic_cast<BlockStockRecord*>(blocks->GetStockAt(0));
    ASSERT_NE(nullptr, b);
    b->m_Key.Set(0x1401, "BK0001");
    std::strcpy(b->m_szLongName, Gbk("热门银行板块").c_str());
    blocks->AddStockToIndexes("BK0001", b->m_szLongName, "rmyhbk", 0);
  }
  void TearDown() override {
    // This runs even when an assertion ends a test early, so a hook cannot stay installed for the
    // next test.
    SetStockLookupHook(nullptr);
    FreeAllMarketInfos();
  }
};

// A missing record becomes a text, so a comparison can expect it and print it without touching a
// null pointer.
std::string CodeOf(const StockRecord* r) { return r ? std::string(r->GetCode()) : "(null)"; }
WORD TypeOf(const StockRecord* r) { return r ? r->m_Key.m_wMarketType : 0; }

TEST_F(StockList, TableOrderAndMarketRecords) {
  std::vector<WORD> order;
  for (MarketInfo* m : GetAllMarketInfos()) order.push_back(m->GetTableType());
  // The table does not keep the order of adding: 0x1000 was added after 0x1200 but comes second,
  // and 0x1200 is last. The order matters beyond this test, because it decides which market
  // answers first when a code is in several and no type is given.
  EXPECT_EQ((std::vector<WORD>{0x1100, 0x1000, 0x2000, 0x8000, 0x1400, 0xF000, 0x1200}), order);

  // A whole market type finds its own entry, but a type with sub-type bits goes to the entry of
  // its top digit: 0x1105 finds 0x1000 and not 0x1100. GetMarketInfoOfType below clears just the
  // sub-type bits, so 0x1201 finds 0x1200.
  struct Case {
    WORD query, found;
  } cases[] = {{0x1105, 0x1000}, {0x1100, 0x1100}, {0x1201, 0x1000}, {0x2001, 0x2000},
               {0x4001, 0},      {0x8FFF, 0x8000}, {0, 0}};
  for (const Case& c : cases) {
    MarketInfo* m = GetMarketInfo(c.query);
    EXPECT_EQ(c.found, m ? m->GetTableType() : 0) << std::hex << c.query;
  }
  EXPECT_EQ(0x1200, GetMarketInfoOfType(0x1201)->GetTableType());

  auto* dup = new MarketInfo(0x1200);
  EXPECT_FALSE(AddMarketInfo(dup));  // an existing entry is kept; the caller still owns it
  delete dup;
  EXPECT_FALSE(AddMarketInfo(nullptr));
  auto* zero = new MarketInfo(0);
  EXPECT_FALSE(AddMarketInfo(zero));
  delete zero;

  std::vector<MarketInfo*> group;
  // The group comes back sorted by type, not in table order, and includes the block market.
  EXPECT_EQ(4, GetMarketInfosOfGroup(0x1000, group));
  std::vector<WORD> types;
  for (MarketInfo* m : group) types.push_back(m->GetTableType());
  EXPECT_EQ((std::vector<WORD>{0x1000, 0x1100, 0x1200, 0x1400}), types);
  types.clear();
  EXPECT_EQ(4, GetMarketTypesOfGroup(0x1000, types));
  EXPECT_EQ((std::vector<WORD>{0x1000, 0x1100, 0x1200, 0x1400}), types);

  std::vector<StockRecord*> all;
  // The 13 are 10 from Shanghai, with its blank and its extra record, and 3 from Shenzhen.
  EXPECT_EQ(13, CollectStocksOfGroup(&all, 0x1000));  // blocks left out; blanks counted
  EXPECT_EQ("1A0001", CodeOf(all[0]));                // Shanghai first, array order
  // A null list just counts, and type 0 takes the other groups in too: 13 + 1 from Hong Kong + 2
  // rates = 16.
  EXPECT_EQ(16, CollectStocksOfGroup(nullptr, 0));

  // The sub-type bits are ignored, so 0x2001 removes the market 0x2000 and the second removal
  // finds nothing.
  EXPECT_TRUE(RemoveMarketInfo(0x2001));
  EXPECT_EQ(nullptr, GetMarketInfo(0x2001));
  EXPECT_FALSE(RemoveMarketInfo(0x2000));
}

TEST_F(StockList, Lookups) {
  struct Case {
    const char* name;
    std::string text;
    WORD type;
    // Bit 1 searches by code, 2 by name and 4 by pinyin, and they can be combined: 5 finds "szcz"
    // by pinyin after no code matched. With none of these bits nothing is found.
    int flags;
    WORD foundType;  // 0: not found
    const char* code;
  } cases[] = {
      {"table order decides", "000001", 0, 1, 0x1101, "000001"},
      {"type narrows", "000001", 0x1201, 1, 0x1201, "000001"},
      {"sub-type bits ignored", "000001", 0x1205, 1, 0x1201, "000001"},
      {"hong kong by type", "000001", 0x2000, 1, 0x2001, "000001"},
      {"lower-case code", "1a0001", 0, 1, 0x1100, "1A0001"},
      {"trailing blank", "600000 ", 0, 1, 0x1101, "600000"},
      {"cut to six", "6000009", 0x1100, 1, 0x1101, "600000"},
      {"blank-padded index code", "2A01", 0, 1, 0x1200, "2A01  "},
      {"first of a repeated code", "600000", 0x1100, 1, 0x1101, "600000"},
      {"by name", Gbk("招商银行"), 0, 2, 0x1101, "600036"},
      {"name with blank", Gbk("国债") + " ", 0, 2, 0x1103, "010107"},
      {"pinyin 1 letter", "Z", 0, 4, 0x1103, "010108"},
      {"pinyin 2 letters", "gz", 0, 4, 0x1103, "010107"},
      {"pinyin 3 letters", "GZQ", 0, 4, 0x1103, "010109"},
      {"pinyin 4 letters", "pfyh", 0, 4, 0x1101, "600000"},
      {"pinyin 5 letters", "PACSX", 0, 4, 0x1101, "000001"},
      {"pinyin 6 letters", "zsyhgf", 0, 4, 0x1101, "600036"},
      {"pinyin prefix is no match", "zsyhg", 0, 4, 0, nullptr},
      {"pinyin too long", "zsyhgfx", 0, 4, 0, nullptr},
      {"code flag with pinyin flag", "szcz", 0, 5, 0x1200, "2A01  "},
      {"no kind flag", "600000", 0, 0x10, 0, nullptr},
      {"empty text", "", 0, 1, 0, nullptr},
      {"blocks only by name", "BK0001", 0x1400, 1, 0x1401, "BK0001"},
      {"unknown type", "600000", 0x4000, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    StockRecord* r = nullptr;
    // The record and the returned position must agree: a miss leaves r null and gives a negative
    // position.
    const int i = FindStockInMarkets(&r, c.text.c_str(), c.type, c.flags);
    EXPECT_EQ(c.foundType, TypeOf(r)) << c.name;
    EXPECT_EQ(c.foundType != 0, i >= 0) << c.name;
    if (c.code) {
      EXPECT_EQ(c.code, CodeOf(r)) << c.name;
    }
  }

  StockRecord* pDefault = GetDefaultStock();
  // The fourth argument allows the default record in place of a miss, and FIND_NO_DEFAULT in the
  // flags overrules it. The pointers are compared because the default is one shared record.
  EXPECT_EQ(pDefault, FindStock("999999", 0, 1, TRUE));
  EXPECT_EQ(nullptr, FindStock("999999", 0, 1 | FIND_NO_DEFAULT, TRUE));
  EXPECT_EQ(nullptr, FindStock("999999", 0, 1, FALSE));
  EXPECT_EQ("600036", CodeOf(FindStockEx("600036", 0, 1, TRUE)));

  StockKey k;
  k.Set(0x1201, "000001");
  EXPECT_EQ(0x1201, TypeOf(FindStockByCode(&k, TRUE)));
  // 600036 is listed in Shanghai, but the key names Shenzhen, so the search must not leave that
  // market and ends at the default.
  k.Set(0x1201, "600036");
  EXPECT_EQ(pDefault, FindStockByCode(&k, TRUE));
  EXPECT_EQ(nullptr, FindStockByCode(&k, FALSE));
  EXPECT_EQ(pDefault, FindStockByCode(nullptr, TRUE));

  // Any market but blocks and the reserved one; blocks only by name.
  EXPECT_EQ(nullptr, FindStockAny("BK0001", 0, 1));
  // The given type does not narrow this search: 0x2000 also lists a 000001, yet Shanghai's comes
  // back because it stands earlier in the table.
  EXPECT_EQ(0x1101, TypeOf(FindStockAny("000001", 0x2000, 1)));
  // The special search looks at the block market by pinyin or code and does not find an ordinary
  // stock such as 600000.
  EXPECT_EQ("BK0001", CodeOf(FindSpecialMarketStock("rmyhbk", 4)));
  EXPECT_EQ(nullptr, FindSpecialMarketStock("600000", 1));
  EXPECT_EQ(Gbk("热门银行板块"), std::string(FindSpecialMarketStock("BK0001", 1)->GetName()));
}

TEST_F(StockList, SubTypesAndNavigation) {
  // The 4 for 0x1101 counts the blank slot as well, and its start of 2 follows the two index
  // records.
  struct Count {
    WORD type;
    int count, start;
  } counts[] = {{0x1100, 2, 0}, {0x1101, 4, 2}, {0x1102, 3, 6}, {0x1103, 3, 6},
                {0x1105, 2, 6},  // beyond the four places: count of place 0, start of the last
                {0x1201, 2, 1},  {0x4001, 0, 0}};
  for (const Count& c : counts) {
    EXPECT_EQ(c.count, GetSubTypeStockCount(c.type)) << std::hex << c.type;
    EXPECT_EQ(c.start, GetSubTypeStartIndex(c.type)) << std::hex << c.type;
  }
  EXPECT_EQ(0x1103, GetSubTypeInfo(0x1103)->m_wType);
  EXPECT_EQ(0x1100, GetSubTypeInfo(0x1109)->m_wType);  // index past the count reads place 0
  EXPECT_EQ(nullptr, GetSubTypeInfo(0x4001));

  // A step goes to the next filled record within the sub-type's range and wraps at its ends. So
  // 010109 at position 8 goes on to 010107 at 6 and not to the extra record at 9. A record with no
  // neighbour gives null, so a caller never gets the starting record back as its own neighbour.
  struct Step {
    const char* code;
    WORD type;
    const char* next;
    const char* prev;
  } steps[] = {
      {"600036", 0x1101, "600000", "000001"},  // last wraps to first
      {"000001", 0x1101, "600036", "600000"},  // the blank slot is passed over
      {"600000", 0x1101, "000001", "600036"},  // first wraps to last
      {"010109", 0x1103, "010107", "010108"},
      {"2A01", 0x1200, nullptr, nullptr},  // alone in its sub-type
      {"999999", 0x1101, nullptr, nullptr},
  };
  for (const Step& s : steps) {
    StockRecord* n = FindNextStockInSubType(s.code, s.type, 1);
    StockRecord* p = FindPrevStockInSubType(s.code, s.type, 1);
    EXPECT_EQ(s.next ? s.next : "(null)", CodeOf(n)) << s.code;
    EXPECT_EQ(s.prev ? s.prev : "(null)", CodeOf(p)) << s.code;
  }
}

TEST_F(StockList, SubTypeCommands) {
  // Numbers run on from the group's base, 26637, over the places that have records, market after
  // market in table order. Shanghai uses 26637 to 26639 for three places, the blocks 26640 and
  // Shenzhen 26641 and 26642. Adding a sub-type to one market therefore shifts the numbers of the
  // markets behind it.
  ASSERT_TRUE(AssignSubTypeCommands(0x1000));
  struct Case {
    WORD market, bits;
    // 0 means that the place exists but has no command; -1 means that there is no such sub-type.
    int command;
  } cases[] = {{0x1100, 0x0, 26637}, {0x1100, 0x1, 26638}, {0x1100, 0x3, 26639},
               {0x1100, 0x2, 0},  // an empty place has no command
               {0x1100, 0x5, -1},    {0x1400, 0x1, 26640},  // the block market comes before Shenzhen
               {0x1200, 0x0, 26641}, {0x1200, 0x1, 26642}};
  for (const Case& c : cases)
    EXPECT_EQ(c.command, GetSubTypeCommand(c.market, c.bits)) << std::hex << c.market << c.bits;
  EXPECT_EQ(0x1103, GetSubTypeOfCommand(26639));
  EXPECT_EQ(0x1201, GetSubTypeOfCommand(26642));
  EXPECT_EQ(0x1401, GetSubTypeOfCommand(26640));
  // This number is still free here. The entries added next start at it, 72 past the base and clear
  // of the running numbers.
  EXPECT_EQ(-1, GetSubTypeOfCommand(26637 + 72));

  ASSERT_TRUE(AddAllClassesSubTypes(0x1140));
  EXPECT_EQ(0x1142, GetSubTypeOfCommand(26637 + 72));
  EXPECT_EQ(0x114A, GetSubTypeOfCommand(26637 + 75));
  EXPECT_EQ(26637 + 74, GetSubTypeCommand(0x1100, 0x44));
  MarketInfo* sh = GetMarketInfo(0x1100);
  // The names of the added entries sit at far places of the same array, here 31 and 34, well
  // behind the four sub-types in use.
  EXPECT_EQ(Gbk("所有基金 "), std::string(sh->m_szDisplayNames[34]));
  EXPECT_EQ(Gbk("所有A股"), std::string(sh->m_szDisplayNames[31]));
  EXPECT_EQ(4, sh->m_nSubTypeCount);  // count untouched

  ASSERT_TRUE(AssignSubTypeCommands(0x2000));
  // Hong Kong's single sub-type stands at place 0 but has type 0x2001, and the bits 0x1 must find
  // it.
  EXPECT_EQ(26717, GetSubTypeCommand(0x2000, 0x1));
  EXPECT_EQ(0x2001, GetSubTypeOfCommand(26717));
}

TEST_F(StockList, RulesReadSubTypeSettings) {
  MarketInfo* sh = GetMarketInfo(0x1100);
  // The setting of the sub-type comes first, then the rule by code prefix or type. Code 500001
  // would give 3 by its prefix, but a setting of 1 wins. For listed rates the previous close
  // decides.
  struct Case {
    const char* name;
    WORD type;
    const char* code;
    SHORT subDecimals;
    int decimals;
  } cases[] = {
      {"fixed rule", 0x1101, "000001", 0, 2},
      {"code prefix", 0x1201, "500001", 0, 3},
      {"sub-type setting wins", 0x1101, "500001", 1, 1},
      {"listed forex by size", 0x8001, "USDJPY", 0, 0},
      {"small forex rate", 0x8001, "EURUSD", 0, 4},
      {"unlisted forex: the default's", 0x8001, "XXXYYY", 0, 2},
  };
  for (const Case& c : cases) {
    // Place 1 holds the settings of 0x1101 and is rewritten for each row, so a 0 stands for no
    // setting.
    sh->m_SubTypes[1].m_nDecimals = c.subDecimals;
    StockKey k;
    k.Set(c.type, c.code);
    EXPECT_EQ(c.decimals, GetPriceDecimals(&k)) << c.name;
  }
  sh->m_SubTypes[1].m_nDecimals = 0;
  EXPECT_EQ(2, GetPriceDecimals(nullptr));
  EXPECT_EQ(2, GetStockPriceDecimals(nullptr));

  MarketInfo* fx = GetMarketInfo(0x8000);
  fx->m_SubTypes[0].m_nPriceUnit = 10;  // 12345 / 10 = 1234: one decimal
  EXPECT_EQ(1, GetStockPriceDecimals(FindStock("USDJPY", 0x8000, 1, FALSE)));
  EXPECT_EQ(10, GetPriceUnitOfType(0x8001));
  // A sub-type with no unit set and a type with no market both give 1, so callers can divide by
  // the result.
  EXPECT_EQ(1, GetPriceUnitOfType(0x1101));
  EXPECT_EQ(1, GetPriceUnitOfType(0x4001));
  EXPECT_EQ(1, GetPriceUnit((const StockKey*)nullptr));

  MarketSubType& a = sh->m_SubTypes[1];
  a.m_Periods[0] = {570, 690};
  a.m_Periods[1] = {780, 900};
  a.m_nTradeMinutes = 240;
  a.m_nAmountUnit = 100;
  sh->m_dwDate = 20100506;
  int n = 0;
  ASSERT_NE(nullptr, GetTradePeriods(0x1101, &n));
  // The count is the size of the period array, not the two periods set, so a caller must expect
  // unused entries behind them.
  EXPECT_EQ(11, n);
  EXPECT_EQ(nullptr, GetTradePeriods(0x4001, &n));
  // The 240 minutes have 241 points, as the open and the close both count. A type without a market
  // gives 0.
  EXPECT_EQ(241, GetTradeMinuteCount(0x1101));
  EXPECT_EQ(0, GetTradeMinuteCount(0x4001));
  EXPECT_EQ(781, GetMinuteOfDay(0x1101, 121, nullptr));
  EXPECT_EQ(0, GetMinuteOfDay(0x4001, 121, nullptr));
  EXPECT_EQ(121, GetMinuteIndexOfTime(0x1101, 1301));
  EXPECT_EQ(100, GetSubTypeAmountUnit(0x1101));

  struct TimeCase {
    int index;
    BOOL clamp;
    bool ok;
    int hour, minute;
  } times[] = {{0, FALSE, true, 9, 30},  {120, FALSE, true, 13, 0}, {231, TRUE, true, 15, 0},
               {230, TRUE, true, 14, 50}, {240, FALSE, true, 15, 0}, {241, FALSE, false, 0, 0}};
  // Index 230 is 780 + 110 = 890, which is 14:50, and stays. Index 231 would be 14:51 and is moved
  // to the close at 15:00 because clamp is set. Index 241 lies past the end and fails without
  // clamp. The day comes from the market's date, 20100506.
  for (const TimeCase& c : times) {
    time_t t = 0;
    EXPECT_EQ(c.ok, (bool)GetTimeOfMinuteIndex(t, 0x1101, c.index, c.clamp)) << c.index;
    // After a failure there is no time to check, so the row ends here.
    if (!c.ok) continue;
    struct tm tm {};
    localtime_r(&t, &tm);
    EXPECT_EQ(2010, tm.tm_year + 1900);
    EXPECT_EQ(5, tm.tm_mon + 1);
    EXPECT_EQ(6, tm.tm_mday);
    EXPECT_EQ(c.hour, tm.tm_hour) << c.index;
    EXPECT_EQ(c.minute, tm.tm_min) << c.index;
  }

  EXPECT_EQ("1A0001", CodeOf(GetIndexStockOfKind(18)));
  EXPECT_EQ("2A01  ", CodeOf(GetIndexStockOfKind(27)));
  EXPECT_EQ(nullptr, GetIndexStockOfKind(24));  // 1B0001 is not listed: no default
  EXPECT_EQ(nullptr, GetIndexStockOfKind(50));
}

StockRecord g_hookCurrent;
// Written on the helper thread and read after its join, so it needs no lock of its own.
bool g_hookSawListFree = false;
// Stands in for the chart library's hook, which asks the windows (possibly on another
// thread) for the current security: the list must not be locked meanwhile.
void CurrentSecurityHook(StockRecord* r, int) {
  // The probe needs a second thread. On the thread that may already hold the mutex, try_lock would
  // succeed if the mutex is recursive and is undefined if it is a plain one.
  std::thread other([] {
    g_hookSawListFree = GetStockListMutex().try_lock();
    if (g_hookSawListFree) GetStockListMutex().unlock();
  });
  other.join();
  r->CopyFrom(&g_hookCurrent);
}

TEST_F(StockList, DefaultSecurityFollowsTheHook) {
  StockRecord* d = GetDefaultStock();
  ASSERT_NE(nullptr, d);
  g_hookCurrent.m_Key.Set(0x1201, "000002");
  SetStockLookupHook(CurrentSecurityHook);
  // The hook fills the record that is already there, so a pointer to the default stays good while
  // its content changes.
  EXPECT_EQ(d, GetDefaultStock());
  EXPECT_EQ("000002", CodeOf(d));
  struct Case {
    const char* name;
    // Each lookup misses or asks for the default directly, so it has to reach the hook. The
    // lambdas capture nothing and therefore convert to plain function pointers.
    StockRecord* (*lookup)();
  } cases[] = {
      {"FindStock", [] { return FindStock("nothing", 0, 1, TRUE); }},
      {"FindStockByCode", [] {
         StockKey k;
         k.Set(0x1101, "999999");
         return FindStockByCode(&k, TRUE);
       }},
      {"GetDefaultStock", [] { return GetDefaultStock(); }},
  };
  for (const Case& c : cases) {
    // Reset for each row, or a success in an earlier one would hide a lookup that still holds the
    // lock.
    g_hookSawListFree = false;
    EXPECT_EQ(0x1201, TypeOf(c.lookup())) << c.name;
    EXPECT_TRUE(g_hookSawListFree) << c.name;
  }
  StockKey fx;
  fx.Set(0x8001, "XXXYYY");  // an unlisted rate reads the default security's decimals
  g_hookSawListFree = false;
  EXPECT_EQ(2, GetPriceDecimals(&fx));
  EXPECT_TRUE(g_hookSawListFree);
  SetStockLookupHook(nullptr);
  EXPECT_EQ("000002", CodeOf(GetDefaultStock()));  // keeps the last current security
}

TEST_F(StockList, ArrayMaintenance) {
  MarketInfo* sz = GetMarketInfo(0x1200);
  // The order is now 2A01, 000001, 000002. The pointer is kept to show that moving records about
  // does not replace them.
  StockRecord* first = sz->GetStockAt(0);
  ASSERT_EQ(3, sz->GetStockCount());

  StockKey k;
  k.Set(0x1201, "000002");
  // TRUE takes the record out of the array. It belongs to no position until ReplaceStockOrder puts
  // it back below.
  StockRecord* r = sz->TakeRecordForKey(k, TRUE);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("000002", CodeOf(r));
  EXPECT_EQ(nullptr, sz->GetStockAt(2));  // removed: the array shrank
  k.Set(0x1201, "999999");
  EXPECT_EQ(nullptr, sz->TakeRecordForKey(k, FALSE));  // no blank record to reuse

  // The listed records come first and the ones not named follow. The result is 000002, 2A01,
  // 000001, so a short list loses nothing.
  sz->ReplaceStockOrder({r, first});
  EXPECT_EQ("000002", CodeOf(sz->GetStockAt(0)));
  EXPECT_EQ(first, sz->GetStockAt(1));  // a listed record is kept once
  EXPECT_EQ("000001", CodeOf(sz->GetStockAt(2)));
  EXPECT_EQ(3, sz->GetStockCount());

  // The argument is the size to reach, not the number to add: from 3 to 5 makes 2, and a second
  // call has nothing left to do.
  EXPECT_EQ(2, sz->AppendBlankRecords(5));
  EXPECT_EQ(0, sz->AppendBlankRecords(5));
  EXPECT_TRUE(sz->GetStockAt(4)->IsBlank());
  // No record has the key 999999, so a blank one is handed out for it; FALSE leaves it in the
  // array.
  EXPECT_EQ(sz->GetStockAt(4), sz->TakeRecordForKey(k, FALSE));  // the last blank record
  sz->SetStockCount(2);
  EXPECT_EQ(2, sz->GetStockCount());
  EXPECT_EQ(nullptr, sz->GetStockAt(2));

  // A refresh: the indexes are rebuilt, records kept by key.
  ASSERT_NE(nullptr, sz->ResizeStockArray(2));
  // Resizing empties the indexes though the record is still at position 0. It cannot be found
  // until AddStockToIndexes enters it again.
  EXPECT_EQ(-1, sz->FindStockIndex("000002", 0, 1));
  sz->AddStockToIndexes("000002", "", "wka", 0);
  EXPECT_EQ(0, sz->FindStockIndex("WKA", 0, 4));
  EXPECT_EQ(nullptr, sz->ResizeStockArray(0));

  MarketInfo* blocks = GetMarketInfo(0x1400);
  blocks->AppendBlankRecords(3);
  // Records added to the block market must be of the larger type too: 84 bytes against 52, a
  // difference of 32.
  EXPECT_EQ(84, blocks->GetStockAt(2)->GetRecordSize());
  EXPECT_EQ(52, sz->GetStockAt(0)->GetRecordSize());
  sz->ClearStocks();
  EXPECT_EQ(0, sz->GetStockCount());
  EXPECT_EQ(nullptr, FindStock("000001", 0x1200, 1, FALSE));
}

TEST(StockRecord, StoreAndLoad) {
  StockRecord r;
  r.m_Key.Set(0x1101, "600000");
  std::strcpy(r.m_szName, Gbk(" 浦发银行 ").c_str());
  // With no terminator in the field, storing must stop at 16 letters and not run on into the next
  // field.
  std::memcpy(r.m_szPinyin, "pfyhpfyhpfyhpfyh", 16);  // 16 letters, not terminated
  r.m_lPrevClose = -5;
  r.m_dwAvgVolume = 123456;
  EXPECT_EQ(Gbk("浦发银行"), std::string(r.GetName()));
  std::string bytes;
  r.Store(bytes);
  // The layout is the type with its low byte first, three texts each led by a length byte, and two
  // 32-bit numbers, low byte first. -5 is FB FF FF FF and 123456 is 0x0001E240. The name is stored
  // without its outer blanks, hence 8 bytes. The literals are split so that a hex escape does not
  // swallow the digits or letters after it, and the explicit lengths keep the zero byte.
  const std::string expected = std::string("\x01\x11\x06" "600000\x08", 10) + Gbk("浦发银行") +
                               "\x10" "pfyhpfyhpfyhpfyh" + std::string("\xFB\xFF\xFF\xFF\x40\xE2\x01\x00", 8);
  EXPECT_EQ(expected, bytes);

  StockRecord back;
  EXPECT_EQ(bytes.size(), back.Load((const BYTE*)bytes.data(), bytes.size()));
  EXPECT_EQ(r.m_Key, back.m_Key);
  EXPECT_EQ(0, std::memcmp(r.m_szPinyin, back.m_szPinyin, 16));
  EXPECT_EQ(-5, back.m_lPrevClose);
  EXPECT_EQ(123456u, back.m_dwAvgVolume);
  StockRecord untouched;
  // Any shorter input must give 0 and change nothing, so a record is never left half loaded.
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_EQ(0u, untouched.Load((const BYTE*)bytes.data(), cut)) << cut;
  EXPECT_TRUE(untouched.IsBlank());

  BlockStockRecord b;
  b.m_Key.Set(0x1401, "BK0001");
  // The name takes 22 bytes in GBK, more than the 16 of the plain name field, so it survives only
  // if the long name is stored.
  std::strcpy(b.m_szLongName, Gbk("一个很长很长的板块名称").c_str());
  bytes.clear();
  b.Store(bytes);
  BlockStockRecord bb;
  EXPECT_EQ(bytes.size(), bb.Load((const BYTE*)bytes.data(), bytes.size()));
  EXPECT_EQ(Gbk("一个很长很长的板块名称"), std::string(bb.GetName()));
  EXPECT_EQ(0u, bb.Load((const BYTE*)bytes.data(), bytes.size() - 1));

  BlockStockRecord copy;
  copy.CopyFrom(&b);
  EXPECT_EQ(std::string(b.GetName()), std::string(copy.GetName()));
  // Copying from null leaves the record as it was.
  copy.CopyFrom(nullptr);
  EXPECT_EQ(b.m_Key, copy.m_Key);

  std::string big;
  StoreArchiveString(big, std::string(300, 'x').c_str(), 300);
  // A length that does not fit one byte is written as FF and a 16-bit number: 300 is 0x012C, so 2C
  // 01 follows. The text then takes 3 + 300 = 303 bytes.
  EXPECT_EQ(std::string("\xFF\x2C\x01", 3), big.substr(0, 3));
  std::string s;
  EXPECT_EQ(303u, LoadArchiveString((const BYTE*)big.data(), big.size(), s));
  EXPECT_EQ(300u, s.size());
}

// Archive bytes of a record stored through CArchive.
std::string Archived(StockRecord& r) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    r.Serialize(ar);
    // The archive buffers its output. Closing it moves the rest into f, so the length and the
    // bytes read below are complete.
    ar.Close();
  }
  std::string bytes((size_t)f.GetLength(), '\0');
  f.SeekToBegin();
  f.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

// Loads a record from archive bytes; false when the archive ran short.
bool LoadArchived(StockRecord& r, const std::string& bytes) {
  CMemFile f;
  f.Write(bytes.data(), (UINT)bytes.size());
  // Writing leaves the position at the end, so without this step the archive would find nothing to
  // load.
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  try {
    r.Serialize(ar);
    return true;
  } catch (CArchiveException* e) {
    // The exception is thrown as a pointer, and the catcher must release it with Delete.
    e->Delete();
    return false;
  }
}

TEST(StockRecord, SerializeStoresThenLoadsTheSameBytes) {
  StockRecord r;
  r.m_Key.Set(0x1101, "600000");
  std::memcpy(r.m_szName, Gbk("浦发银行发展股份").c_str(), 16);  // 16 bytes, not terminated
  std::memcpy(r.m_szPinyin, "PFYHFZGFPFYHFZGF", 16);
  r.m_lPrevClose = -5;
  // A value above the signed range shows that the volume stays unsigned on its way through the
  // archive.
  r.m_dwAvgVolume = 0xFFFFFFF0u;
  BlockStockRecord b;
  b.m_Key.Set(0x1401, "BK0001");
  std::strcpy(b.m_szName, Gbk("板块").c_str());
  // Sixteen characters fill the 32 bytes exactly and leave no terminator, the edge case for the
  // long name.
  std::memcpy(b.m_szLongName, Gbk("一个很长很长很长很长的板块名称啊").c_str(), 32);
  StockRecord r2;
  BlockStockRecord b2;
  for (auto [what, original, back] : {std::tuple<const char*, StockRecord*, StockRecord*>{"plain", &r, &r2},
                                      {"block", &b, &b2}}) {
    const std::string bytes = Archived(*original);
    std::string direct;
    // Store and Serialize are two ways to one format, so their bytes must be equal; a change to
    // one has to be made in the other.
    original->Store(direct);
    EXPECT_EQ(direct, bytes) << what;
    ASSERT_TRUE(LoadArchived(*back, bytes)) << what;
    EXPECT_EQ(bytes, Archived(*back)) << what;
    EXPECT_EQ(std::string(original->GetName()), std::string(back->GetName())) << what;
    const UINT32 volume = back->m_dwAvgVolume;
    EXPECT_EQ(original == &r ? 0xFFFFFFF0u : 0u, volume) << what;
    // An archive cut anywhere throws and leaves the record as it was.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      BlockStockRecord untouched;
      StockRecord plain;
      // The target has to be of the type that was stored. A plain record expects fewer bytes than
      // a block, so a cut in a block's data might not be noticed.
      StockRecord& target = original == &b ? static_cast<StockRecord&>(untouched) : plain;
      EXPECT_FALSE(LoadArchived(target, bytes.substr(0, cut))) << what << " " << cut;
      EXPECT_TRUE(target.IsBlank()) << what << " " << cut;
    }
  }
}

TEST(CodeHashIndex, CollisionsKeepTheirKeys) {
  CCodeHashIndex idx;
  EXPECT_FALSE(idx.Init(0));
  ASSERT_TRUE(idx.Init(7));
  // Texts of one home slot: "a" and "h" differ by 7.
  ASSERT_EQ(CCodeHashIndex::HashText("a") % 7, CCodeHashIndex::HashText("h") % 7);
  const int one = 1, two = 2, three = 3, none = -1;
  EXPECT_TRUE(idx.SetAt("a", &one));
  EXPECT_TRUE(idx.SetAt("h", &two));  // collides: goes to the next free slot
  // The first value for a text wins, which is why a repeated code finds its first record. The -1
  // refused below cannot be stored as a position.
  EXPECT_FALSE(idx.SetAt("a", &three));  // present: kept
  EXPECT_FALSE(idx.SetAt("b", nullptr));
  EXPECT_FALSE(idx.SetAt("b", &none));
  ASSERT_NE(nullptr, idx.Find("a"));
  EXPECT_EQ(1, *idx.Find("a"));
  ASSERT_NE(nullptr, idx.Find("h"));
  EXPECT_EQ(2, *idx.Find("h"));
  // "o" is 7 above "h", so its search starts at the same slot and passes two stored texts. It must
  // compare them and not accept a matching slot.
  EXPECT_EQ(nullptr, idx.Find("o"));  // same home slot, never stored

  StockKey k;
  k.Set(0x1101, "600000");
  // A key is stored under its code alone, so a search by the plain text finds it as well.
  EXPECT_TRUE(idx.SetAtKey(&k, &three));
  ASSERT_NE(nullptr, idx.Find("600000"));
  EXPECT_EQ(3, *idx.FindKey(&k));

  EXPECT_EQ(nullptr, idx.GetSlot(7));
  // Three of the seven slots are taken, so a free one must turn up; a null from GetSlot marks it.
  // SetAtSlot then fills it once and refuses to overwrite it.
  int free = -1;
  for (int i = 0; i < 7; ++i)
    if (!idx.GetSlot(i)) free = i;
  ASSERT_GE(free, 0);
  EXPECT_TRUE(idx.SetAtSlot(free, &two));
  EXPECT_FALSE(idx.SetAtSlot(free, &one));
  EXPECT_EQ(2, *idx.GetSlot(free));

  // Fill up: every text stays findable, and the full index refuses the next.
  CCodeHashIndex small;
  small.Init(3);
  EXPECT_TRUE(small.SetAt("x", &one));
  EXPECT_TRUE(small.SetAt("y", &two));
  EXPECT_TRUE(small.SetAt("z", &three));
  EXPECT_FALSE(small.SetAt("w", &one));
  EXPECT_EQ(1, *small.Find("x"));
  EXPECT_EQ(2, *small.Find("y"));
  EXPECT_EQ(3, *small.Find("z"));
  // With no empty slot left to end the search, it must still stop after going round the index
  // once.
  EXPECT_EQ(nullptr, small.Find("w"));
}

// The UI thread looks securities up while the worker refreshes the market.
TEST_F(StockList, LookupsDuringARefresh) {
  // Written by the worker while this thread reads it, so it has to be atomic.
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int round = 0; round < 200; ++round) {
      // The lock covers the whole rebuild. Between ClearStocks and the last index entry the array
      // and the indexes do not agree, and a lookup in that gap could miss a listed code or read an
      // unfinished record.
      CStockListLock lock;
      MarketInfo* sz = GetMarketInfo(0x1200);
      sz->ClearStocks();
      // The size changes from 3 to 52 records, so the array keeps being remade, while position 2
      // and with it 000002 exists after every round.
      sz->ResizeStockArray((WORD)(3 + round % 50));
      for (int i = 0; i < sz->GetStockCount(); ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "%06d", i % 1000);
        sz->GetStockAt(i)->m_Key.Set(0x1201, code);
        sz->AddStockToIndexes(code, "", "", i);
      }
    }
    stop = true;
  });
  while (!stop) {
    // The lock must outlast the use of r and not just the search, because the next round clears
    // the records. It is released at the end of each pass, which lets the worker in.
    CStockListLock lock;
    StockRecord* r = FindStock("000002", 0x1200, 1, FALSE);
    if (r) {
      EXPECT_EQ("000002", CodeOf(r));
    }
  }
  worker.join();
  // The worker has ended, so its last round must have left a complete list.
  EXPECT_EQ("000002", CodeOf(FindStock("000002", 0x1200, 1, FALSE)));
}

}  // namespace
