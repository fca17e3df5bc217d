// The ticker's items and answers: dynnews.ini sections, the current announcements, the quote
// fields of a block's securities, quote answers (short ones too) and the push subscription.
#include "TickerTestUtil.h"

#include <cstring>
#include <fstream>

#include "chartlib/display/NumberFormat.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/securities/StockManager.h"
#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"

using namespace tickertest;

namespace {
const testing::Environment* const g_itemsHome = testing::AddGlobalTestEnvironment(new Installation);

constexpr WORD kStockType = 0x1101;

// A market of one sub-type holding the codes: prices in thousandths, two decimals.
void AddStockMarket(const std::vector<const char*>& codes) {
  RemoveMarketInfo(kStockType & 0xFFF0);
  auto* m = new MarketInfo(kStockType & 0xFFF0);
  m->m_nSubTypeCount = 1;
  MarketSubType& sub = m->m_SubTypes[0];
  sub.m_wType = kStockType;
  sub.m_nStockCount = SHORT(codes.size());
  sub.m_nFirstIndex = 0;
  sub.m_nPriceUnit = 1000;
  sub.m_nDecimals = 2;
  m->ResizeStockArray(WORD(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    StockRecord* r = m->GetStockAt(int(i));
    r->m_Key.Set(kStockType, codes[i]);
    std::snprintf(r->m_szName, sizeof r->m_szName, "N%s", codes[i]);
    r->m_lPrevClose = 10000;
    m->AddStockToIndexes(r->GetCode(), "", "", int(i));
  }
  AddMarketInfo(m);
}

StockRecord* Stock(const char* code) {
  StockKey key;
  key.Set(kStockType, code);
  return FindStockByCode(&key, FALSE);
}

void Put(std::vector<BYTE>& b, size_t at, INT32 v) { std::memcpy(b.data() + at, &v, 4); }

// A quote record of 32 + 112 bytes.
std::vector<BYTE> QuoteRecord(const StockRecord* pStock, INT32 last) {
  std::vector<BYTE> r(144, 0);
  std::memcpy(r.data(), &pStock->m_Key, sizeof(StockKey));
  Put(r, 32, 10100);   // open
  Put(r, 36, 10600);   // high
  Put(r, 40, 9900);    // low
  Put(r, 44, last);
  Put(r, 48, 50000);   // total volume
  for (int i = 0; i < 5; ++i) {
    Put(r, 60 + 8 * i, 100);           // bid volumes: 500
    Put(r, 100 + 8 * i, i < 3 ? 100 : 0);  // ask volumes: 300
  }
  return r;
}

LRESULT SendAnswer(CQevDynNews* p, const std::vector<BYTE>& answer) {
  CommNotify n{};
  n.size = sizeof n;
  n.code = COMM_COMPLETE;
  n.total = DWORD(answer.size());
  n.data = answer.data();
  return p->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&n));
}

class ItemsTest : public TickerTest {};
}  // namespace

TEST_F(ItemsTest, TextItemsComeFromSectionsWithTwoOrThreeValues) {
  Installation::Write("Setting/dynnews.ini",
                      "[one]\nk=alone\n[two]\na=Hello\nb=World\nc=http://example/x\n[three]\np=One\nq=Two\n");
  CQevDynNews* p = MakeTicker(317, 26, DYNNEWS_HORIZONTAL | DYNNEWS_TEXT_ITEMS);
  ASSERT_EQ(2u, p->m_items.size());
  EXPECT_STREQ("Hello World", p->m_items[0]->m_strText);
  EXPECT_STREQ("http://example/x", p->m_items[0]->m_strLink);
  EXPECT_EQ(DYNNEWS_IMAGE_TEXT, p->m_items[0]->m_nImage);
  EXPECT_STREQ("One Two", p->m_items[1]->m_strText);
  EXPECT_TRUE(p->m_items[1]->m_strLink.IsEmpty());
  std::remove(Installation::Path("Setting/dynnews.ini").c_str());
}

TEST_F(ItemsTest, AnnouncementAnswerKeepsTheTwentyNewestTitledOnes) {
  CQevDynNews* p = MakeTicker(317, 26, DYNNEWS_HORIZONTAL | DYNNEWS_ANNOUNCEMENTS);
  ASSERT_TRUE(p->m_items.empty());
  // 25 entries, oldest first; entry 23 has no title.
  std::vector<BYTE> answer(sizeof(InfoListAnswerHead) + 25 * 256, 0);
  const WORD wType = 0x0502;
  std::memcpy(answer.data(), &wType, 2);
  Put(answer, 4, 1282);
  std::strcpy(reinterpret_cast<char*>(answer.data() + 32), INFO_KEY_INTRADAY);
  Put(answer, 416, 25 * 256);
  for (int i = 0; i < 25; ++i) {
    BYTE* e = answer.data() + sizeof(InfoListAnswerHead) + 256 * i;
    const INT32 date = 20261214, time = 90000 + i * 100;
    std::memcpy(e + 3, &date, 4);
    std::memcpy(e + 7, &time, 4);
    if (i != 23) std::snprintf(reinterpret_cast<char*>(e + 11), 64, "title %02d", i);
  }
  SendAnswer(p, answer);
  // A list of another requester is not the ticker's.
  int nCount = 0;
  InfoItemRecord* pRecords = LoadInfoItemFile(&nCount, GetCurrentAnnouncementsPath());
  ASSERT_NE(nullptr, pRecords);
  ASSERT_EQ(19, nCount);
  EXPECT_STREQ("title 24", pRecords[0].m_entry.m_szTitle);
  EXPECT_STREQ("title 22", pRecords[1].m_entry.m_szTitle);
  EXPECT_STREQ("title 05", pRecords[18].m_entry.m_szTitle);
  EXPECT_EQ(0, std::memcmp(pRecords[0].m_szKey, INFO_KEY_INTRADAY, std::strlen(INFO_KEY_INTRADAY)));
  ASSERT_EQ(19u, p->m_items.size());
  EXPECT_EQ(DYNNEWS_KIND_ANNOUNCEMENT, p->m_items[0]->m_nKind);
  EXPECT_STREQ("title 24", p->m_items[0]->m_strText);

  // Reading back keeps the last n titled records of the file.
  EXPECT_EQ(5, p->LoadRecentAnnouncements(5));
  EXPECT_STREQ("title 09", p->m_pending[0]->m_entry.m_szTitle);
  delete[] pRecords;

  Put(answer, 4, 1283);
  for (int i = 0; i < 25; ++i) std::memcpy(answer.data() + sizeof(InfoListAnswerHead) + 256 * i + 11, "other", 6);
  SendAnswer(p, answer);
  pRecords = LoadInfoItemFile(&nCount, GetCurrentAnnouncementsPath());
  EXPECT_STREQ("title 24", pRecords[0].m_entry.m_szTitle);
  delete[] pRecords;
}

TEST_F(ItemsTest, QuoteFieldsOfTheTable) {
  AddStockMarket({"600001"});
  StockRecord* pStock = Stock("600001");
  ASSERT_NE(nullptr, pStock);
  std::map<UINT, CString> fields;
  FormatDynNewsQuote(QuoteRecord(pStock, 10500).data(), pStock, 1000, 2, fields);
  EXPECT_STREQ("+10.50", fields[10049]);
  EXPECT_STREQ("+0.50", fields[10050]);
  EXPECT_STREQ("+5.00", fields[10057]);
  EXPECT_STREQ("+25.00", fields[10071]);  // (500 - 300) / 800
  EXPECT_STREQ("+2.00", fields[10072]);   // 200 shares in hands of 100
  EXPECT_STREQ("+500", fields[10051]);
  EXPECT_EQ(0u, fields.count(10060));     // no average volume, no volume ratio

  // Before the first trade the change and its percentage show nothing.
  fields.clear();
  FormatDynNewsQuote(QuoteRecord(pStock, 0).data(), pStock, 1000, 2, fields);
  EXPECT_STREQ(PLACEHOLDER_TEXT, fields[10050]);
  EXPECT_STREQ(PLACEHOLDER_TEXT, fields[10057]);

  pStock->m_dwAvgVolume = 50000;
  FormatDynNewsQuote(QuoteRecord(pStock, 10500).data(), pStock, 1000, 2, fields);
  EXPECT_EQ(1u, fields.count(10060));
  pStock->m_dwAvgVolume = 0;
}

TEST_F(ItemsTest, BlockItemsShowPlaceholdersUntilTheirQuoteArrives) {
  AddStockMarket({"600001", "600002", "600003"});
  main.block = {Stock("600001"), Stock("600002"), Stock("600003")};
  CQevDynNews* p = MakeTicker(617, 26, DYNNEWS_HORIZONTAL | DYNNEWS_BLOCK_ITEMS);
  ASSERT_EQ(3u, p->m_items.size());
  for (UINT id : GetDynNewsFields()) EXPECT_STREQ(" -", p->m_items[1]->m_fields[id]) << id;

  // A quote answer of two records whose count claims five: the walk ends at the answer's end.
  std::vector<BYTE> answer(20, 0);
  const WORD wType = 0x0A03;
  std::memcpy(answer.data(), &wType, 2);
  Put(answer, 16, 5);
  for (const char* code : {"600002", "600003"}) {
    const std::vector<BYTE> r = QuoteRecord(Stock(code), 10500);
    answer.insert(answer.end(), r.begin(), r.end());
  }
  answer.resize(answer.size() - 100);  // the second record is cut short
  SendAnswer(p, answer);
  EXPECT_STREQ("+10.50", p->m_items[1]->m_fields[10049]);
  EXPECT_STREQ(" -", p->m_items[0]->m_fields[10049]);

  // A record of unknown size (size 0) ends the walk instead of being read again.
  std::vector<BYTE> unknown(20 + 144, 0);
  std::memcpy(unknown.data(), &wType, 2);
  Put(unknown, 16, 1000000);
  SendAnswer(p, unknown);

  // The push subscription of the block: 3 × 8 + 28 bytes.
  WORD wValue = 7;
  BYTE* pRequest = reinterpret_cast<BYTE*>(p->SendMessage(g_nMsgCompileData, 3, reinterpret_cast<LPARAM>(&wValue)));
  ASSERT_NE(nullptr, pRequest);
  EXPECT_EQ(52, wValue);
  EXPECT_EQ(0x03, pRequest[0]);
  EXPECT_EQ(0x0A, pRequest[1]);
  EXPECT_EQ(7, pRequest[2]);
  EXPECT_EQ(3, pRequest[16]);
  EXPECT_EQ(0, std::memcmp(pRequest + 20, &Stock("600001")->m_Key, 8));
  EXPECT_EQ(0, std::memcmp(pRequest + 36, &Stock("600003")->m_Key, 8));
  for (int i = 44; i < 52; ++i) EXPECT_EQ(0, pRequest[i]);
  delete[] pRequest;

  // Code 7 hands out the keys for the page frame's subscription.
  CPtrArray keys;
  EXPECT_EQ(3, p->SendMessage(g_nMsgCompileData, 7, reinterpret_cast<LPARAM>(&keys)));
  EXPECT_EQ(&Stock("600002")->m_Key, keys[1]);

  // A security item opens its security on the page.
  p->m_items[2]->Open(p);
  ASSERT_EQ(1, main.Count(g_nMsgCompileDragData, 0x1000));
  EXPECT_EQ(0, std::memcmp(&main.sent.back().drag.stock, &Stock("600003")->m_Key, 8));
  RemoveMarketInfo(kStockType & 0xFFF0);
}

TEST_F(ItemsTest, AFieldListWithoutIdsShowsTheNameAlone) {
  AddStockMarket({"600001"});
  main.block = {Stock("600001")};
  CQevDynNews* p = MakeTicker(617, 26, DYNNEWS_HORIZONTAL | DYNNEWS_BLOCK_ITEMS);
  GetDynNewsFields().clear();
  p->RebuildItems();
  p->LayoutStrip(nullptr);
  ASSERT_EQ(1u, p->m_items.size());
  EXPECT_TRUE(p->m_items[0]->m_fields.empty());
  EXPECT_STREQ("N600001", p->m_items[0]->m_strText);
  RemoveMarketInfo(kStockType & 0xFFF0);
}

TEST_F(ItemsTest, HashLinksRunTheHandlerTheirNumberSelects) {
  AddStockMarket({"600001", "600002"});
  CQevDynNews* p = MakeTicker(317, 26, DYNNEWS_HORIZONTAL);
  ASSERT_NE(nullptr, p);
  const struct {
    const char* link;
    BOOL ran;
    WPARAM code;       // what went to the main window, 0 nothing
    const char* stock; // the security handed over
    const char* text;  // the page name handed over
  } cases[] = {
      {"#600002#1", TRUE, DRAG_CODE_KEYBOARD_WIZARD, "600002", nullptr},
      {"# 600001 #1", TRUE, DRAG_CODE_KEYBOARD_WIZARD, "600001", nullptr},
      {"#999999#1", FALSE, 0, nullptr, nullptr},  // no such security
      {"#1", FALSE, 0, nullptr, nullptr},         // the handler gets no code
      {"#\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6#2", TRUE, 4104, nullptr, "\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6"},  // 技术分析
      {"#600001#7", FALSE, 0, nullptr, nullptr},  // no handler of that number
      {"#600001#1x", FALSE, 0, nullptr, nullptr},
      {"#600001#", FALSE, 0, nullptr, nullptr},
      {"#", FALSE, 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    main.sent.clear();
    SetTextItems(p, {"item"});
    p->m_items[0]->m_strLink = c.link;
    EXPECT_EQ(c.ran, RunDynNewsHashLink(c.link)) << c.link;
    main.sent.clear();
    p->m_items[0]->Open(p);
    if (!c.code) {
      EXPECT_TRUE(main.sent.empty()) << c.link;
      continue;
    }
    ASSERT_EQ(1u, main.sent.size()) << c.link;
    EXPECT_EQ(c.code, main.sent[0].code) << c.link;
    if (c.stock) {
      EXPECT_EQ(0, std::memcmp(&main.sent[0].drag.stock, &Stock(c.stock)->m_Key, 8)) << c.link;
    }
    if (c.text) {
      EXPECT_STREQ(c.text, LPCSTR(main.sent[0].drag.GetText())) << c.link;
    }
  }
  RemoveMarketInfo(kStockType & 0xFFF0);
}
