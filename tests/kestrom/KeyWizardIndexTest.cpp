// The keyboard wizard's matching: codes, pinyin initials, names, pages, commands and
// indicators, in the program's group order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/securities/MarketInfo.h"
#include "core/securities/StockRecord.h"
#include "quarn/kestrom/KeyWizardIndex.h"

namespace {

std::unique_ptr<StockRecord> MakeRecord(WORD wType, const char* code, const char* name, const char* pinyin) {
  auto r = std::make_unique<StockRecord>();
  r->m_Key.m_wMarketType = wType;
  std::memcpy(r->m_Key.m_szCode, code, std::min<size_t>(6, strlen(code)));
  std::strncpy(r->m_szName, name, sizeof r->m_szName);
  std::strncpy(r->m_szPinyin, pinyin, sizeof r->m_szPinyin);
  return r;
}

// Two groups as the program orders them: Shanghai A shares, then Shenzhen A shares.
class KeyWizardIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddGroup("SH A", 0x1101,
             {{"600036", "\xD5\xD0\xC9\xCC\xD2\xF8\xD0\xD0", "ZSYH"},   // 招商银行
              {"600000", "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "PFYH"},   // 浦发银行
              {"601398", "\xB9\xA4\xC9\xCC\xD2\xF8\xD0\xD0", "GSYH"},   // 工商银行
              {"1A0001", "\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD", "SZZS"}}); // 上证指数
    AddGroup("SZ A", 0x1201,
             {{"000001", "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0", "PAYH"},   // 平安银行
              {"600999", "\xB2\xE2\xCA\xD4", "CS"},                     // a Shenzhen record coded 600999
              {"002600", "\xD5\xD0\xC9\xCC\xCA\xB5\xD2\xB5", "ZSSY"}}); // 招商实业
    index.AddPage("81", "\xB6\xE0\xB9\xC9\xCD\xAC\xC1\xD0");             // 多股同列
    index.AddPage("ZS", "\xD6\xB8\xCA\xFD\xD2\xB3");                     // 指数页
  }
  void AddGroup(const char* name, WORD type, std::vector<std::vector<const char*>> rows) {
    std::vector<const StockRecord*> pointers;
    for (auto& row : rows) {
      records.push_back(MakeRecord(type, row[0], row[1], row[2]));
      pointers.push_back(records.back().get());
    }
    index.AddGroup(name, type, pointers.data(), static_cast<int>(pointers.size()));
  }
  // The matches as "code" for securities, "page:shortcut" for pages, "cmd:shortcut" for
  // commands and "ind:name" for indicators.
  std::vector<std::string> Find(const char* text, int nMax = 100) {
    std::vector<CKeyWizardIndex::Match> matches;
    index.Find(text, matches, nMax);
    std::vector<std::string> out;
    for (const auto& m : matches) {
      switch (m.kind) {
        case CKeyWizardIndex::MATCH_PAGE: out.push_back("page:" + std::string(index.GetPage(m.index).shortcut)); break;
        case CKeyWizardIndex::MATCH_COMMAND: out.push_back("cmd:" + std::string(index.GetCommand(m.index).shortcut)); break;
        case CKeyWizardIndex::MATCH_INDICATOR: out.push_back("ind:" + std::string(index.GetIndicator(m.index).name)); break;
        default: out.push_back(index.GetSecurity(m.index).code);
      }
    }
    return out;
  }

  std::vector<std::unique_ptr<StockRecord>> records;
  CKeyWizardIndex index;
};

TEST_F(KeyWizardIndexTest, FindsByCodePinyinNameAndPage) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      // code prefix, group order, then code; then the rankings of the two markets listed
      {"6", {"600000", "600036", "601398", "600999", "cmd:61", "cmd:63"}},
      {"60", {"600000", "600036", "601398", "600999"}},
      {"600", {"600000", "600036", "600999"}},
      {"6000", {"600000", "600036"}},
      {"60003", {"600036"}},
      {"szzs", {"1A0001"}},                            // initials, any case
      {"SZZS", {"1A0001"}},
      {"zs", {"page:ZS", "600036", "002600"}},          // the page of that exact shortcut first
      {"1a", {"1A0001"}},                               // index codes with letters
      {"\xD5\xD0\xC9\xCC", {"600036", "002600"}},       // a name's beginning: 招商
      {"8", {"page:81", "cmd:81", "cmd:83"}},           // pages, then commands, by shortcut prefix
      {"81", {"page:81", "cmd:81"}},
      {"\xB6\xE0\xB9\xC9", {"page:81"}},               // a page by its name: 多股
      {"999999", {}},                                   // no match: an empty list
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Find(c.text)) << "text \"" << c.text << "\"";
}

TEST_F(KeyWizardIndexTest, CodeMatchesComeBeforeInitialsAndNothingTwice) {
  // "p" is no code: initials only, in group order.
  EXPECT_EQ((std::vector<std::string>{"600000", "000001"}), Find("p"));
  // A futures-style code that is also the initials of another security.
  records.push_back(MakeRecord(0x4101, "PF2512", "PF", "PF"));
  const StockRecord* p = records.back().get();
  index.AddGroup("FUT", 0x4101, &p, 1);
  EXPECT_EQ((std::vector<std::string>{"PF2512", "600000"}), Find("pf"));
  EXPECT_EQ(2u, Find("pf", 2).size());
  EXPECT_EQ(1u, Find("6", 1).size());
}

TEST_F(KeyWizardIndexTest, PagesAreRenamedAndRemovedByShortcut) {
  index.AddPage("81", "\xD0\xC2\xC3\xFB");  // 新名: the same shortcut renames
  ASSERT_EQ(2, index.GetPageCount());
  EXPECT_STREQ("\xD0\xC2\xC3\xFB", index.GetPage(0).name);
  index.RemovePage("81", "");
  EXPECT_EQ((std::vector<std::string>{"cmd:81"}), Find("81"));
  index.AddPage("", "x");  // a page without shortcut is not announced
  EXPECT_EQ(1, index.GetPageCount());
}

// What the text names exactly comes before the securities that start with it, so that a
// command's digits or an indicator's name and Enter run that command or show that indicator.
TEST_F(KeyWizardIndexTest, CommandsAndIndicatorsNamedExactlyComeFirst) {
  index.SetIndicators({{"KDJ", "\xCB\xE6\xBB\xFA\xD6\xB8\xB1\xEA"}, {"MACD", ""}, {"MA", ""}});  // 随机指标
  records.push_back(MakeRecord(0x1201, "000777", "KDJ", "KDJT"));
  const StockRecord* p = records.back().get();
  index.AddGroup("SZ A", 0x1201, &p, 1);
  EXPECT_EQ((std::vector<std::string>{"cmd:0", "000001", "002600", "000777", "cmd:01", "cmd:02", "cmd:03", "cmd:04",
                                      "cmd:05", "cmd:06", "cmd:07", "cmd:08", "cmd:09"}),
            Find("0"));
  EXPECT_EQ((std::vector<std::string>{"cmd:1", "1A0001", "cmd:10"}), Find("1"));
  std::vector<CKeyWizardIndex::Match> matches;
  index.Find("1", matches, 1);
  ASSERT_EQ(1u, matches.size());
  EXPECT_STREQ("SH A", index.GetCommand(matches[0].index).name);  // the report of that market
  EXPECT_EQ((std::vector<std::string>{"ind:KDJ", "000777"}), Find("kdj"));
  EXPECT_EQ((std::vector<std::string>{"ind:MA", "ind:MACD"}), Find("ma"));
  // A market the list does not hold names no command.
  EXPECT_EQ((std::vector<std::string>{"600000", "600036", "601398", "600999", "cmd:61", "cmd:63"}), Find("6"));
  // A new list of indicators replaces the old one.
  index.SetIndicators({});
  EXPECT_EQ((std::vector<std::string>{"000777"}), Find("kdj"));
}

TEST_F(KeyWizardIndexTest, GroupsOfAMarketAreCopied) {
  // The program's market: the groups name ranges of its array.
  MarketInfo market(0x1100);
  market.m_nSubTypeCount = 2;
  market.m_SubTypes[0].m_wType = 0x1101;
  std::strcpy(market.m_SubTypes[0].m_szName, "A");
  market.m_SubTypes[1].m_wType = 0x1102;
  std::strcpy(market.m_SubTypes[1].m_szName, "B");
  market.SetStockCount(3);
  const char* codes[] = {"600000", "900901", "900902"};
  for (int i = 0; i < 3; ++i) {
    StockRecord* r = market.GetStockAt(i);
    r->m_Key.m_wMarketType = i ? 0x1102 : 0x1101;
    std::memcpy(r->m_Key.m_szCode, codes[i], 6);
  }
  const WizardGroupEntry groups[] = {{1, 2, &market, 0x1102}, {0, 1, &market, 0x1101}, {0, 5, nullptr, 0x1103}};
  index.SetGroups(groups, 3);
  // The caller's order holds: the B group first.
  ASSERT_EQ(3, index.GetSecurityCount());
  EXPECT_STREQ("900901", index.GetSecurity(0).code);
  EXPECT_STREQ("B", index.GetGroupName(index.GetSecurity(0).group));
  EXPECT_STREQ("A", index.GetGroupName(index.GetSecurity(2).group));
  // The copies outlive the market's records.
  market.ClearStocks();
  EXPECT_EQ((std::vector<std::string>{"900901", "900902"}), Find("9"));
}

}  // namespace
