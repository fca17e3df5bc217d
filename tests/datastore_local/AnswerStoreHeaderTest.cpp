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

namespace {

std::string RunLogText() {
  std::ifstream log(TestHome() + "/Setting/runlog.dat", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(log)), {});
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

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

}  // namespace
