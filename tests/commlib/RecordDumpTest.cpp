#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
// GCC 12 reports std::regex's own std::function members as maybe-uninitialized under the
// sanitizers; the warning is about the standard library, not this test.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <sstream>

#include "commlib/session/RecordDump.h"
#include "commlib/wire/WireRecords.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RecordDumpTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("commdump-" + std::to_string(getpid()));
  std::filesystem::path old = std::filesystem::current_path();
  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

TEST_F(RecordDumpTest, EntriesByMode) {
  std::string record(30, 'r');
  ByteBuffer keepAlive = WriteKeepAlive();
  struct Case {
    int mode;
    std::string data;
    size_t written;  // bytes of the record in the entry; npos: no entry at all
  } cases[] = {
      {2, record, 30}, {1, record, 13}, {3, record, 13}, {4, record, 13},
      {1, std::string(keepAlive.begin(), keepAlive.end()), 4}, {5, record, std::string::npos},
      {0, record, std::string::npos},
  };
  const std::regex head(R"(R: (\d{8})-(\d{1,6}) : (\d+) :)");
  for (const auto& c : cases) {
    std::filesystem::remove("CommData.dat");
    {
      CRecordDump dump;
      dump.SetMode(c.mode);
      dump.DumpRecord('R', reinterpret_cast<const BYTE*>(c.data.data()), c.data.size());
    }
    std::string file = ReadAll("CommData.dat");
    if (c.written == std::string::npos) {
      EXPECT_TRUE(file.empty()) << c.mode;
      continue;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(file, m, head)) << c.mode;
    EXPECT_EQ(0, m.position(0));
    EXPECT_EQ(std::to_string(c.data.size()), m[3].str());
    size_t body = m.length(0);
    EXPECT_EQ(body + c.written + 8, file.size()) << c.mode;
    EXPECT_EQ(c.data.substr(0, c.written), file.substr(body, c.written));
    EXPECT_EQ(std::string(8, '\xff'), file.substr(body + c.written));
  }
}

TEST_F(RecordDumpTest, ANewTransportKeepsThePreviousDump) {
  for (const char* text : {"first", "second"}) {
    CRecordDump dump;
    dump.SetMode(2);
    dump.DumpRecord('R', reinterpret_cast<const BYTE*>(text), 5 + (text[0] == 's'));
    dump.DumpRecord('R', reinterpret_cast<const BYTE*>(text), 5 + (text[0] == 's'));
  }
  std::string current = ReadAll("CommData.dat"), previous = ReadAll("CommData.dat.bak");
  EXPECT_NE(std::string::npos, current.find("second"));
  EXPECT_EQ(std::string::npos, current.find("first"));
  EXPECT_NE(std::string::npos, previous.find("first"));
  // Both entries of one transport stay in its file.
  EXPECT_EQ(2u, std::count(previous.begin(), previous.end(), 'R'));
}

}  // namespace
