#include "DatastoreTestUtil.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

std::string Gbk(const char* utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no GBK converter");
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

// Dates and packed times are local times of the exchanges: pin the zone whatever the
// environment of the run.
class ShanghaiTimeZone : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
};

const auto* const kTimeZone = ::testing::AddGlobalTestEnvironment(new ShanghaiTimeZone);

}  // namespace
