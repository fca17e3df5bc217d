/*
 * Runs GetMarketGroupName over a table of market types and over sizes too small for the name. The
 * expected names are UTF-8 literals, turned into GBK by Gbk before the bytes are compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DatastoreTestUtil.h"
#include "datastore/files/MarketGroupName.h"

TEST(MarketGroupName, NamesByGroupAndHexFallback) {
  struct Case {
    WORD type;
    const char* utf8;
  } cases[] = {
      {0x1101, "国内股票-上证证券"}, {0x1102, "国内股票-上证证券"}, {0x1100, "国内股票-上证证券"},
      {0x120F, "国内股票-深证证券"}, {0x2105, "港股-主板市场"},     {0x2300, "港股-指数市场"},
      {0x4611, "期货-大宗钢铁"},     {0x4600, "期货-自定义"},       {0x51A2, "国际指数-中国台湾"},
      {0x5A03, "外盘-期指"},         {0x5F31, "外盘-新加坡"},       {0x8100, "外汇-基本汇率"},
      {0x8301, "外汇-期汇"},         {0x5000, "5000"},              {0x8400, "8400"},
      {0x5001, "5001"},              {0x1400, "1400"},              {0xF000, "f000"},
  };
  for (const Case& c : cases) {
    char buffer[260];
    memset(buffer, 'x', sizeof buffer);
    // Types from 0x8000 up turn negative as SHORT, yet 0x8100 must still find its name and 0xF000
    // must give just four hex digits.
    EXPECT_EQ(GetMarketGroupName(static_cast<SHORT>(c.type), buffer, sizeof buffer), buffer);
    EXPECT_EQ(std::string(buffer), Gbk(c.utf8)) << std::hex << c.type;
  }
}

TEST(MarketGroupName, SmallBufferIsCutAndTerminated) {
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  GetMarketGroupName(0x1101, buffer, 5);
  // Each of these characters takes two GBK bytes, so size 5 holds two characters and the
  // terminator.
  EXPECT_EQ(std::string(buffer), Gbk("国内股票").substr(0, 4));
  EXPECT_EQ(buffer[5], 'x');  // nothing written past the given size
  GetMarketGroupName(0x5000, buffer, 3);
  EXPECT_EQ(std::string(buffer), "50");
}
