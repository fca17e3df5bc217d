/*
 * Gives the tests one temporary installation for the whole run and converts their UTF-8 texts to
 * GBK. A global environment, registered during static initialization, creates the directory,
 * points QUELBO_HOME at it and writes the GBK profile before the first test, then deletes the tree
 * after the last. The path accessors read the shared g_home, which is empty until that set-up has
 * run.
 */
#include "DatastoreTestUtil.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

std::string Gbk(const char* utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no GBK converter");
  // GBK takes at most two bytes per character and UTF-8 at least one, so the text fits: two
  // Chinese characters are 6 bytes in, get room for 16 and use 4.
  std::string in(utf8), out(in.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("text does not convert to GBK");
  out.resize(out.size() - dstLeft);
  return out;
}

namespace {

std::string g_home;

// Dates and packed times are local times of the exchanges: pin the zone whatever the
// environment of the run. Every test runs in one temporary installation.
class StoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    char pattern[] = "/tmp/quelbo-store-XXXXXX";
    // mkdtemp writes the final name into pattern, which must therefore be a writable array.
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    g_home = dir;
    setenv("QUELBO_HOME", g_home.c_str(), 1);
    std::filesystem::create_directories(g_home + "/Setting");
    std::ofstream profile(g_home + "/Setting/ZindleStar.ini", std::ios::binary);
    profile << "[" << Gbk("数据读取路径") << "]\r\n"
            << Gbk("盘后数据") << "=" << g_home << "/" << Gbk("行情数据") << "\r\n"
            << Gbk("盘中数据") << "=\r\n";
  }
  void TearDown() override {
    std::error_code ec;
    if (!g_home.empty()) std::filesystem::remove_all(g_home, ec);
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StoreEnvironment);

}  // namespace

const std::string& TestHome() { return g_home; }

std::string TestDataRoot() { return g_home + "/行情数据/"; }
