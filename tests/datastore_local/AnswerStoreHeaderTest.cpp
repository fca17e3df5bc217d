// Which received records the store reports as bad data headers: every answer of a connection
// is offered to it, so records that carry no data must pass without a line in the run log.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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

}  // namespace
