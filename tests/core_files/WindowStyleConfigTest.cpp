/*
 * Checks reading the current window style from an .ini file into a record. One section names the
 * current style, and a section with that name holds its settings, so a read goes through both.
 * Each case writes its keys through the same class that reads them, leaving some out to reveal the
 * defaults. The names are GBK bytes written as escapes.
 */
#include "core/files/WindowStyleConfig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "FilesTestUtil.h"

namespace {

const char kSection[] = "\xD2\xB3\xC3\xE6\xB7\xE7\xB8\xF1";  // 页面风格
const char kCurrent[] = "\xB5\xB1\xC7\xB0\xB7\xE7\xB8\xF1";  // 当前风格
const char kStyle[] = "\xBE\xAD\xB5\xE4";  // 经典
const char kPage[] = "\xC4\xAC\xC8\xCF\xD2\xB3\xC3\xE6";  // 默认页面
const char kStock[] = "\xC4\xAC\xC8\xCF\xB9\xC9\xC6\xB1";  // 默认股票
const char kIndexBar[] = "\xD6\xB8\xCA\xFD\xCC\xF5";  // 指数条
const char kHotKeys[] = "\xBF\xEC\xBC\xFC\xC4\xA3\xB0\xE5";  // 快键模板
const char kColors[] = "\xC5\xE4\xC9\xAB\xC4\xA3\xB0\xE5";  // 配色模板

// One repeated byte makes it visible whether the whole key was replaced or left alone.
StockKey Marker(BYTE fill) {
  StockKey key;
  std::memset(&key, fill, sizeof key);
  return key;
}

TEST(WindowStyleConfig, NoFileLeavesTheRecord) {
  ScratchDir dir;
  CWindowStyleConfig config(dir.File("windowstyle.ini").c_str());
  WindowStyleRecord record;
  EXPECT_FALSE(config.ReadCurrentStyle(record));
  EXPECT_TRUE(record.strName.IsEmpty());
  EXPECT_TRUE(record.strDefaultPage.IsEmpty());
}

TEST(WindowStyleConfig, ReadsStyles) {
  struct Case {
    const char* name;
    const char* page;       // null: key missing
    // Only a stored value of exactly 8 bytes is taken; with 7 or 9 the record keeps the key it
    // had.
    int stockBytes;         // 0: key missing
    const char* indexBar;   // null: key missing
    // An empty page makes the read fail, yet the other fields are still filled in.
    BOOL result;
    const char* wantPage;
    bool stockTaken;
    WORD wantMarket;
  } cases[] = {
      {"everything set", "\xB8\xF6\xB9\xC9", 8, "8192", TRUE, "\xB8\xF6\xB9\xC9", true, 8192},  // 个股 个股
      {"defaults", nullptr, 0, nullptr, TRUE, "\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6", false, 4096},  // 动态显示牌
      {"empty default page", "", 8, "8192", FALSE, "", false, 8192},
      {"seven-byte security", "\xB8\xF6\xB9\xC9", 7, nullptr, TRUE, "\xB8\xF6\xB9\xC9", false, 4096},  // 个股 个股
      {"nine-byte security", "\xB8\xF6\xB9\xC9", 9, nullptr, TRUE, "\xB8\xF6\xB9\xC9", false, 4096},  // 个股 个股
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    CWindowStyleConfig config(dir.File("windowstyle.ini").c_str());
    // This value is also the name of the section that the style's own keys are written to below.
    config.WriteString(kSection, kCurrent, kStyle);
    config.WriteString(kSection, kColors, "blue");
    config.WriteString(kStyle, kHotKeys, "keys");
    // A missing key and an empty one differ: the first yields the default page, the second stays
    // empty.
    if (c.page) config.WriteString(kStyle, kPage, c.page);
    if (c.indexBar) config.WriteString(kStyle, kIndexBar, c.indexBar);
    if (c.stockBytes) {
      // Nine bytes, so that the longest case has enough to write.
      BYTE stored[9];
      std::memset(stored, 0x5A, sizeof stored);
      config.WriteBinary(kStyle, kStock, stored, c.stockBytes);
    }
    WindowStyleRecord record;
    record.defaultStock = Marker(0x11);
    EXPECT_EQ(config.ReadCurrentStyle(record), c.result) << c.name;
    EXPECT_EQ(record.strName, CString(kStyle)) << c.name;
    EXPECT_EQ(record.strColorTemplate, CString("blue")) << c.name;
    EXPECT_EQ(record.strHotKeyTemplate, CString("keys")) << c.name;
    EXPECT_EQ(record.strDefaultPage, CString(c.wantPage)) << c.name;
    // Without an index bar key the market is 4096; the text "8192" is read as a number.
    EXPECT_EQ(record.wIndexBarMarket, c.wantMarket) << c.name;
    const StockKey want = Marker(c.stockTaken ? 0x5A : 0x11);
    EXPECT_EQ(std::memcmp(&record.defaultStock, &want, sizeof want), 0) << c.name;
  }
  CWindowStyleConfig config;
  WindowStyleRecord record;
  // An empty style name is refused.
  EXPECT_FALSE(config.ReadStyle("", record));
}

}  // namespace
