// The tests on records and keys that receivers share with the dispatcher.
#include "chartlib/data/PacketTests.h"
#include "ChartTestUtil.h"

using namespace charttest;

namespace {

// The type is the little-endian word at the start: 0x01, 0x0A reads as 0x0A01. A second argument
// of 0 stands for that code-list type, and another value is the type to match instead. A null
// record matches nothing.
TEST(PacketTestsTest, RecordTypes) {
  BYTE codeList[20] = {0x01, 0x0A}, push[20] = {0x06, 0x0A}, answer[20] = {0x01, 0x03};
  EXPECT_FALSE(IsCodeListPacket(nullptr, 0));
  EXPECT_TRUE(IsCodeListPacket(codeList, 0));
  EXPECT_FALSE(IsCodeListPacket(push, 0));
  EXPECT_TRUE(IsCodeListPacket(answer, 0x0301));
  EXPECT_FALSE(IsCodeListPacket(codeList, 0x0301));
  EXPECT_TRUE(IsPacketType0A06(push));
  EXPECT_FALSE(IsPacketType0A06(codeList));
  EXPECT_FALSE(IsPacketType0A06(nullptr));
}

// Market type and code must both agree: 600000 under 0x1101 and under 0x1201 are two securities. A
// code that merely begins like the other, as 2A01 and 2A011, is different.
TEST(PacketTestsTest, KeysCompareByMarketAndCodeIgnoringCase) {
  struct Case {
    WORD typeA;
    const char* codeA;
    WORD typeB;
    const char* codeB;
    bool same;
  } cases[] = {
      {0x1101, "600000", 0x1101, "600000", true}, {0x4501, "if2401", 0x4501, "IF2401", true},
      {0x1101, "600000", 0x1201, "600000", false}, {0x1101, "600000", 0x1101, "600001", false},
      {0x1101, "2A01", 0x1101, "2a01", true},     {0x1101, "2A01", 0x1101, "2A011", false},
  };
  for (const Case& c : cases) {
    StockKey a, b;
    a.Set(c.typeA, c.codeA);
    b.Set(c.typeB, c.codeB);
    EXPECT_EQ(c.same, (bool)IsSameStockKey(&a, &b)) << c.codeA << " " << c.codeB;
  }
  StockKey a;
  a.Set(0x1101, "600000");
  EXPECT_FALSE(IsSameStockKey(&a, nullptr));
  EXPECT_FALSE(IsSameStockKey(nullptr, &a));
}

TEST(PacketTestsTest, AppendingKeepsEachSecurityOnce) {
  StockRecord a = MakeStock(0x1101, "600000"), a2 = MakeStock(0x1101, "600000"), b = MakeStock(0x1201, "000001");
  CPtrArray source, target;
  for (StockRecord* r : {&a, &b, &a2}) source.Add(r);
  source.Add(nullptr);
  target.Add(&b);
  // The answer is the size of the target afterwards, not the number added: b was there, a joins,
  // and b, a2 and the null are skipped. The target takes the source's pointers, so the records
  // must outlive it.
  EXPECT_EQ(2, AppendUniqueStocks(&source, &target));
  EXPECT_EQ(&b, target[0]);
  EXPECT_EQ(&a, target[1]);
  EXPECT_TRUE(IsStockInList(&a2, &target));
  StockRecord c = MakeStock(0x1201, "000002");
  EXPECT_FALSE(IsStockInList(&c, &target));
  EXPECT_EQ(0, AppendUniqueStocks(&source, nullptr));
}

}  // namespace
