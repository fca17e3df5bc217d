/*
 * Checks small lookups and helpers that have little in common: chart periods, market words, quote
 * slots, masked rows, price steps, cycle values, menu trimming and chains of chart marks. Most
 * tests walk a table of inputs and expected results. Two of them change state that outlives the
 * test, the program profile and the server rights flags, and put it back at their end so that
 * later tests do not depend on the order of running.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/tables/KLineMarkList.h"
#include "core/base/Paths.h"
#include "core/tables/SmallTables.h"
#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"
#include "platform/sys/settings/Profile.h"
#include "platform/win/Menu.h"
#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"

namespace {

TEST(SmallTables, FixedPeriods) {
  // A period is a base type times a multiplier. Over the 5-minute base 0x30, a multiplier of 12
  // makes 60 minutes and 36 makes 180; over the day base 0x10, 7 makes a week and 30 a month.
  struct Case {
    int period;
    WORD base;
    int multiplier;
    const char* name;
  } cases[] = {{1, 0xC0, 1, "1分"},  {2, 0x30, 1, "5分"},  {3, 0x30, 3, "15分"},  {4, 0x30, 6, "30分"},
               {5, 0x30, 12, "60分"}, {6, 0x10, 1, "日线"}, {7, 0x10, 7, "周线"},   {8, 0x10, 30, "月线"},
               {10, 0x30, 36, "180分"}};
  for (const Case& c : cases) {
    // The outputs are reset for each row, so a value left over from the row before cannot hide an
    // output that was not written.
    int multiplier = 0;
    WORD base = 0;
    CString name;
    EXPECT_TRUE(GetPeriodInfo(c.period, &multiplier, &base, &name, nullptr)) << c.period;
    EXPECT_EQ(c.base, base) << c.period;
    EXPECT_EQ(c.multiplier, multiplier) << c.period;
    EXPECT_EQ(Gbk(c.name), std::string(name)) << c.period;
  }
  for (int unknown : {0, 11, -1}) {
    int multiplier = 0;
    EXPECT_FALSE(GetPeriodInfo(unknown, &multiplier, nullptr, nullptr, nullptr));
    // The multiplier is set to 1 even when the period is unknown.
    EXPECT_EQ(1, multiplier);
  }
}

TEST(SmallTables, MultiPeriodFromTheProgramProfile) {
  const CString profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  const std::string section = Gbk("多日线天数");
  // A null key deletes the whole section, which the first row needs to see the default of 10 days.
  WritePrivateProfileString(section.c_str(), nullptr, nullptr, profile);
  struct Case {
    const char* kind;  // null: no profile values
    const char* key;
    const char* value;
    WORD base;
    int multiplier;
    const char* name;
    int multiKind;
  } cases[] = {
      {nullptr, nullptr, nullptr, 0x10, 10, "10日", 0},
      {"1", "多分钟", "7", 0xC0, 7, "7分", 1},
      {"2", "多秒钟", "15", 0xE0, 15, "15秒", 2},
      {"0", "多日线天数", "4", 0x10, 4, "4日", 0},
  };
  // Values pile up from row to row. By the last row the minute and second keys are still in the
  // section, so kind 0 must pick the day key by the kind alone and not by which keys exist.
  for (const Case& c : cases) {
    if (c.kind) {
      WritePrivateProfileString(section.c_str(), Gbk("多周期类型").c_str(), c.kind, profile);
      WritePrivateProfileString(section.c_str(), Gbk(c.key).c_str(), c.value, profile);
    }
    int multiplier = 0, kind = -1;
    WORD base = 0;
    CString name;
    EXPECT_TRUE(GetPeriodInfo(PERIOD_MULTI, &multiplier, &base, &name, &kind));
    EXPECT_EQ(c.base, base) << c.name;
    EXPECT_EQ(c.multiplier, multiplier) << c.name;
    EXPECT_EQ(Gbk(c.name), std::string(name));
    EXPECT_EQ(c.multiKind, kind) << c.name;
  }
  WritePrivateProfileString(section.c_str(), nullptr, nullptr, profile);
}

TEST(SmallTables, MarketGroupWords) {
  struct Case {
    WORD type;
    const char* word;
  } cases[] = {{0x8000, "货币"}, {0x8FFF, "货币"}, {0x4001, "合约"}, {0x5100, "合约"}, {0x1101, "股票"},
               {0x2000, "股票"}, {0x9000, "股票"}, {0xF000, "股票"}};
  for (const Case& c : cases) EXPECT_EQ(Gbk(c.word), GetMarketGroupWord(c.type)) << std::hex << c.type;
}

TEST(SmallTables, QuoteFieldSlots) {
  struct Case {
    int id;
    // The rows from 10102 to 10121 follow slot = id - 10096, so 10111 gives 15. Lower ids can
    // share such a slot, as 10055 and 10061 do with 10102, and an id without a slot gives -1.
    int slot;
  } cases[] = {{10048, 0},  {10053, 1},  {10054, 2},  {10049, 3},  {10051, 4},  {10067, 5},  {10055, 6},
               {10061, 6},  {10102, 6},  {10062, 7},  {10103, 7},  {10104, 8},  {10111, 15}, {10056, 16},
               {10063, 16}, {10112, 16}, {10064, 17}, {10113, 17}, {10114, 18}, {10121, 25}, {10126, 27},
               {10127, 27}, {10122, -1}, {10050, -1}, {0, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.slot, GetQuoteFieldIndex(c.id)) << c.id;
}

TEST(SmallTables, UnpacksMaskedRows) {
  const INT32 row[] = {111, 222, 10, 13, 77, 88};  // header, slots 0 and 3, extensions 1 and 4
  INT32 slots[QUOTE_SLOT_COUNT];
  INT32 ext[QUOTE_EXTENSION_COUNT];
  // The fill of -1 shows which entries were written: a slot whose mask bit is clear must keep it.
  for (INT32& s : slots) s = -1;
  for (INT32& x : ext) x = -1;
  DWORD header[2] = {};
  const BYTE* p = reinterpret_cast<const BYTE*>(row);
  // After the 8 header bytes comes one 4-byte value for each set bit, lowest bit first. Mask 0x9
  // has bits 0 and 3, so the row ends at 8 + 2 * 4 = 16, and that is the pointer returned.
  EXPECT_EQ(p + 16, UnpackMaskedFields(p, sizeof row, 0x9, 0, slots, ext, header));
  EXPECT_EQ(111u, header[0]);
  EXPECT_EQ(222u, header[1]);
  EXPECT_EQ(10, slots[0]);
  EXPECT_EQ(13, slots[3]);
  EXPECT_EQ(-1, slots[1]);
  // Extension mask 0x12 adds bits 1 and 4, whose values follow those of the slots, so the end
  // moves to 24. The header output is optional.
  EXPECT_EQ(p + 24, UnpackMaskedFields(p, sizeof row, 0x9, 0x12, slots, ext, nullptr));
  EXPECT_EQ(77, ext[1]);
  EXPECT_EQ(88, ext[4]);
  // A row shorter than its masks and missing arguments give null.
  EXPECT_EQ(nullptr, UnpackMaskedFields(p, 20, 0x9, 0x12, slots, ext, nullptr));
  EXPECT_EQ(nullptr, UnpackMaskedFields(nullptr, 24, 0x9, 0, slots, ext, nullptr));
  EXPECT_EQ(nullptr, UnpackMaskedFields(p, 24, 0x9, 0, nullptr, ext, nullptr));

  // A set bit counts 4 bytes, so mask 3 gives 8 and the 31 bits of 0xFFFFFFBF give 124. With bit
  // 0x40 set, as here, the size is 256 instead.
  EXPECT_EQ(256, GetMaskedRecordSize(0x41));
  EXPECT_EQ(8, GetMaskedRecordSize(3));
  EXPECT_EQ(124, GetMaskedRecordSize(0xFFFFFFBF));
}

TEST(SmallTables, PriceSteps) {
  struct Case {
    float price;
    WORD type;
    // An upper limit belongs to its own band: 30 still steps by 0.05 and 30.5 by 0.1. The type
    // matters as well, since 0.1 steps by 0.05 under 0x2003.
    float step;
  } cases[] = {{0.25f, 0x2000, 0.001f}, {0.26f, 0x2000, 0.005f}, {2, 0x2000, 0.01f},   {4.99f, 0x2000, 0.025f},
               {30, 0x2000, 0.05f},     {30.5f, 0x2000, 0.1f},   {100, 0x2000, 0.25f}, {150, 0x2000, 0.5f},
               {1000, 0x2000, 1.0f},    {9995, 0x2000, 2.5f},    {10000, 0x2000, 2.5f}, {0.1f, 0x2003, 0.05f}};
  for (const Case& c : cases) EXPECT_EQ(c.step, GetPriceSpread(c.price, c.type)) << c.price;
}

TEST(SmallTables, CycleValuesTheServerSupplies) {
  SetServerRightsFlags(0);
  EXPECT_FALSE(IsAllowedCycleValue(1));
  // Without this flag even a cycle of 1 is refused; with it, only values from a fixed set pass.
  SetServerRightsFlags(0x2000);
  for (int n : {1, 3, 6, 7, 12, 24, 30, 90, 360}) EXPECT_TRUE(IsAllowedCycleValue(n)) << n;
  for (int n : {0, 2, 5, 10, 36, 180}) EXPECT_FALSE(IsAllowedCycleValue(n)) << n;
  SetServerRightsFlags(0);
}

TEST(SmallTables, RecordHelpers) {
  StockRecord record;
  memcpy(record.m_szPinyin, "ABCDEFGHIJKLMNOP", 16);  // 16 characters, not terminated
  // The text has to stop after 16 characters by itself, as no zero byte ends it.
  EXPECT_EQ("ABCDEFGHIJKLMNOP", std::string(GetStockPinyin(&record)));
  EXPECT_EQ("", std::string(GetStockPinyin(nullptr)));

  CMapWordToPtr map;
  int a = 0, b = 0;
  EXPECT_EQ(&a, MapWordLookupOrSet(map, 7, &a));
  // The key is already present, so the stored pointer comes back and b is not put in its place.
  EXPECT_EQ(&a, MapWordLookupOrSet(map, 7, &b));
  EXPECT_EQ(1, map.GetCount());
}

TEST(SmallTables, TrimMenuItemsDeletesFromThePositionToTheEnd) {
  HMENU hMenu = CreatePopupMenu();
  HMENU hSubmenu = CreatePopupMenu();
  AppendMenu(hMenu, MF_STRING, 1, "a");
  AppendMenu(hMenu, MF_STRING, 2, "b");
  AppendMenu(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hSubmenu), "c");
  AppendMenu(hMenu, MF_STRING, 4, "d");

  EXPECT_EQ(0, TrimMenuItems(nullptr, 0));
  // Position 4 is just past the last item, so nothing is deleted.
  EXPECT_EQ(0, TrimMenuItems(hMenu, 4));
  EXPECT_EQ(2, TrimMenuItems(hMenu, 2));
  EXPECT_EQ(2, GetMenuItemCount(hMenu));
  EXPECT_EQ(2u, GetMenuItemID(hMenu, 1));
  EXPECT_FALSE(IsMenu(hSubmenu));  // a deleted pop-up item takes its menu with it
  EXPECT_EQ(2, TrimMenuItems(hMenu, 0));
  EXPECT_EQ(0, GetMenuItemCount(hMenu));
  DestroyMenu(hMenu);
}

TEST(KLineMarkList, ChainsSlotsAndRecords) {
  CKLineMarkList marks;
  KLineMarkChain* head = marks.NewChain();
  ASSERT_NE(nullptr, head->GetSlot(0));
  ASSERT_NE(nullptr, head->GetSlot(2));
  EXPECT_EQ(nullptr, head->GetSlot(3));
  // The head itself is no slot: slot 0 is the node after it, and a new chain starts with three
  // slots.
  EXPECT_EQ(head->m_pNext, head->GetSlot(0));

  // Appending 2 nodes behind slot 2 makes slots 3 and 4, and the last of them is returned.
  KLineMarkChain* tail = head->GetSlot(2)->Append(2);
  EXPECT_EQ(tail, head->GetSlot(4));

  KLineRecord record{};
  // The record does not carry the flag yet, so a second chain is made for it. Once the flag is
  // set, m_dwExtra serves as the key that leads back to the same chain.
  KLineMarkChain* chain = marks.GetChainOf(record);
  EXPECT_EQ(2, marks.GetCount());
  record.m_wFlags = KLINE_FLAG_EXTRA;
  EXPECT_EQ(chain, marks.GetChainOf(record));
  EXPECT_EQ(chain, marks.FindChain(record.m_dwExtra));
  marks.Clear();
  EXPECT_EQ(0, marks.GetCount());
  EXPECT_EQ(nullptr, marks.FindChain(record.m_dwExtra));
}

}  // namespace
