// Which received records the store reports as bad data headers: every answer of a connection
// is offered to it, so records that carry no data must pass without a line in the run log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "DatastoreTestUtil.h"
#include "LocalStoreFixture.h"
#include "datastore/local/LocalAnswerStore.h"
#include "datastore/local/LocalRequestServer.h"

namespace {

TEST_F(LocalStore, OnlyRecordsTheStoreKeepsNeedAnAnswerHeader) {
  const std::string headerError = Gbk("实时数据保存:数据头错误");
  struct Case {
    const char* name;
    Bytes record;
    bool logged;
  };
  const Case cases[] = {
      {"keep-alive answer", {0x05, 0x09, 0x00, 0x00}, false},
      {"download-end answer", {0x05, 0x19, 0x00, 0x00}, false},
      {"download-end answer of another length", {0x05, 0x19, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}, false},
      {"minute answer cut inside its header", {0x01, 0x03, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x01, 0x11}, true},
      {"tick answer cut inside its header", {0x03, 0x06, 0x00, 0x00}, true},
      {"one byte", {0x05}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = CountOf(RunLogText(), headerError);
    StoreReceivedAnswer(c.record.data(), static_cast<int>(c.record.size()), 0);
    EXPECT_EQ(CountOf(RunLogText(), headerError), before + (c.logged ? 1 : 0));
  }
  const size_t before = CountOf(RunLogText(), headerError);
  StoreReceivedAnswer(nullptr, 0, 0);
  EXPECT_EQ(CountOf(RunLogText(), headerError), before + 1);
}

// Every type the store keeps, one byte short of what its store reads before it has a count:
// each answer sits in a buffer of exactly its length (so that the sanitizer sees a read past
// it) and is refused with a line naming its type.
TEST_F(LocalStore, ShortAnswersOfEveryKeptTypeAreRefusedWithALine) {
  struct Case {
    WORD type;
    int least;
  };
  const Case cases[] = {
      {0x0301, 156}, {0x0302, 156}, {0x0303, 20}, {0x060B, 20},  {0x0702, 100}, {0x0703, 100},
      {0x0704, 100}, {0x0705, 100}, {0x0706, 100}, {0x0201, 20}, {0x0203, 20},  {0x0202, 28},
      {0x0205, 24},  {0x0603, 20},  {0x0304, 140}, {0x0309, 140}, {0x0305, 156}, {0x0601, 20},
      {0x0605, 20},  {0x0602, 28},  {0x0802, 20},  {0x0901, 148}, {0x0A08, 20},
  };
  for (const Case& c : cases) {
    for (int length = 16; length < c.least; length += std::max(1, (c.least - 16) / 4)) {
      SCOPED_TRACE(testing::Message() << std::hex << c.type << std::dec << " of " << length << " bytes");
      char type[8];
      snprintf(type, sizeof type, "%04X", c.type);
      const std::string line = Gbk("实时数据保存:应答长度不足,类型") + type;
      const size_t before = CountOf(RunLogText(), line);
      std::vector<BYTE> answer(static_cast<size_t>(length), 0xFF);
      answer[0] = static_cast<BYTE>(c.type & 0xFF);
      answer[1] = static_cast<BYTE>(c.type >> 8);
      StoreReceivedAnswer(answer.data(), length, 0);
      EXPECT_EQ(CountOf(RunLogText(), line), before + 1);
    }
  }
}

// Quote answers as the servers send them: a 0x0201 answer counts the keys it was asked for
// (the heading row's empty key among them) and carries items only for the others, and a
// sorted page carries its whole list's length after its 16-bit count. Both are whole and are
// stored without a line; an answer cut inside an item is short and says so.
TEST_F(LocalStore, QuoteAnswersAreWalkedByTheirItemsAndCountWord) {
  const std::string shortLine = Gbk("实时数据保存:应答长度不足");
  auto quoteAnswer = [](WORD type, SHORT count, WORD option, int items) {
    Bytes answer = MakeRequest(type, 20 + 144 * static_cast<size_t>(items), 0, Key(0));
    Put<SHORT>(answer, 16, count);
    Put<WORD>(answer, 18, option);
    for (int i = 0; i < items; ++i) {
      Put<StockKey>(answer, 20 + 144 * i, Key(i));
      Put<INT32>(answer, 20 + 144 * i + 32 + 12, 7000 + i);  // the latest price
    }
    return answer;
  };
  struct Case {
    const char* name;
    Bytes answer;
    bool logged;
  };
  Bytes cut = quoteAnswer(0x0201, 3, 0, 2);
  cut.resize(cut.size() - 10);
  const Case cases[] = {
      {"quotes counting the empty heading key", quoteAnswer(0x0201, 3, 0, 2), false},
      {"sorted page with its list's length", quoteAnswer(0x0203, 2, 5, 2), false},
      {"quotes cut inside the last item", cut, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEntry(0, 1, 100);
    SetEntry(1, 1, 100);
    const size_t before = CountOf(RunLogText(), shortLine);
    StoreReceivedAnswer(c.answer.data(), static_cast<int>(c.answer.size()), 0);
    EXPECT_EQ(CountOf(RunLogText(), shortLine), before + (c.logged ? 1 : 0));
    BYTE entry[LOCAL_ENTRY_SIZE];
    ASSERT_TRUE(ReadLocalEntry(Key(0), entry));
    EXPECT_EQ(At<INT32>(Bytes(entry, entry + sizeof entry), 40 + 12), 7000);
    ASSERT_TRUE(ReadLocalEntry(Key(1), entry));
    EXPECT_EQ(At<INT32>(Bytes(entry, entry + sizeof entry), 40 + 12), c.logged ? 100 : 7001) << "second item";
  }
}

}  // namespace
