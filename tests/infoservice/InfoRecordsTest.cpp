// The info answers and records the info views read and write, without windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/info/BlockFileReader.h"
#include "core/settings/IniSettings.h"
#include "info/service/InfoQueryBlock.h"
#include "info/service/InfoRecords.h"
#include "tests/core/Installation.h"
#include "tests/formula/Gbk.h"
#include "tests/grid_table/ListedMarket.h"

namespace {

// Lays out an answer record by hand. The stated length is separate from the text's real size, so a
// test can make the two disagree, as with "hello" and a stated 6.
std::vector<BYTE> Answer(WORD type, BYTE sequence, INT32 requester, const std::string& text, INT32 stated) {
  std::vector<BYTE> record(420 + text.size(), 0);
  std::memcpy(record.data(), &type, 2);
  record[2] = sequence;
  std::memcpy(record.data() + 4, &requester, 4);
  std::memcpy(record.data() + 416, &stated, 4);
  std::memcpy(record.data() + 420, text.data(), text.size());
  return record;
}

TEST(InfoAnswers, TextIsTakenOnlyInsideTheRecord) {
  InfoAnswerView view;
  auto record = Answer(0x0503, 7, 0x123456, "hello", 5);
  ASSERT_TRUE(ReadInfoAnswer(record.data(), int(record.size()), view));
  EXPECT_EQ(0x0503, view.type);
  EXPECT_EQ(7, view.sequence);
  EXPECT_EQ(0x123456, view.requester);
  // The record ends right after the text with no terminator, so the string has to be built from
  // the length.
  EXPECT_EQ("hello", std::string(view.text, view.length));

  // A stated length past the end, a negative one, a record without its head: refused.
  record = Answer(0x0503, 7, 1, "hello", 6);
  EXPECT_FALSE(ReadInfoAnswer(record.data(), int(record.size()), view));
  record = Answer(0x0503, 7, 1, "hello", -1);
  EXPECT_FALSE(ReadInfoAnswer(record.data(), int(record.size()), view));
  // The buffer really holds 425 bytes, but the size passed is one short of the 420-byte head, and
  // the size passed is what counts.
  EXPECT_FALSE(ReadInfoAnswer(record.data(), 419, view));
  // A text that ends early ends there; the whole data keeps the bytes after it.
  record = Answer(0x0504, 1, 1, std::string("ab\0cd", 5), 5);
  ASSERT_TRUE(ReadInfoAnswer(record.data(), int(record.size()), view));
  // The zero at index 2 ends the text, giving 2, while dataLength stays at the stated 5.
  EXPECT_EQ(2, view.length);
  EXPECT_EQ(5, view.dataLength);
}

TEST(InfoAnswers, TextQueryCountsItsUnits) {
  // n = 6, 7, 8: ((n & 7) != 7) + (n + 9) / 8 units of 8 bytes after a 20-byte head.
  const struct {
    const char* text;
    int units;
  } cases[] = {{"ABCDEF", 2}, {"ABCDEFG", 2}, {"ABCDEFGH", 3}};
  for (const auto& c : cases) {
    int size = 0;
    BYTE* p = BuildTextQueryRequest(c.text, 0x55, 0x1234, 9, &size);
    ASSERT_NE(p, nullptr);
    const int n = int(std::strlen(c.text));
    // Six characters give 1 + 15 / 8 = 2 units and 36 bytes, seven give 0 + 16 / 8 = 2 and again
    // 36, eight give 1 + 17 / 8 = 3 and 44. The two integers at 20 and 24 take the first unit, the
    // text the rest.
    EXPECT_EQ(c.units * 8 + 20, size) << c.text;
    EXPECT_EQ(0x0506, p[0] | p[1] << 8);
    EXPECT_EQ(9, p[2]);
    EXPECT_EQ(c.units, p[16] | p[17] << 8) << c.text;
    INT32 query = 0, length = 0;
    std::memcpy(&query, p + 20, 4);
    std::memcpy(&length, p + 24, 4);
    EXPECT_EQ(0x55, query);
    EXPECT_EQ(n, length);
    EXPECT_EQ(0, std::memcmp(p + 28, c.text, n));
    // The builder hands over an array made with new[], which its caller must free.
    delete[] p;
  }
}

TEST(InfoAnswers, QueryAnswerLinesNeedThreeFields) {
  // The second line has only two fields and is dropped, so the line starting with C becomes
  // lines[1]; having three fields, it gets an empty remark.
  std::string text = "A,SH,600000,hot\r\nB,SZ\r\nC,SZ,000001\r\n";
  std::vector<BYTE> record(280 + text.size(), 0);
  std::memcpy(record.data() + 280, text.data(), text.size());
  CArray<QueryAnswerLine, const QueryAnswerLine&> lines;
  ASSERT_TRUE(ReadQueryAnswerLines(record.data(), int(record.size()), lines));
  ASSERT_EQ(2, lines.GetSize());
  EXPECT_EQ("600000", lines[0].code);
  EXPECT_EQ("hot", lines[0].remark);
  EXPECT_EQ("000001", lines[1].code);
  EXPECT_EQ("", lines[1].remark);
  // The answer's text begins at 280, so 279 bytes cannot hold the head.
  EXPECT_FALSE(ReadQueryAnswerLines(record.data(), 279, lines));
}

TEST(InfoQueryBlocks, AnswerLinesBecomeABlockTheReadersOpen) {
  AddMarket(0x1101, 100, {{"600000", 1000}, {"600003", 2000}});
  // Maps the exchange name SH to the hexadecimal market 1101. SZ is left out on purpose, so its
  // line finds no market.
  Installation::Write("Setting/SelectStockType.ini", Gbk("[交易所代码]\r\nSH=1101\r\n"));
  // Of the four lines the first and last survive: 699999 is not listed in the market and SZ has no
  // entry in the ini file.
  const std::string text = "A,SH,600000,hot\r\nA,SH,699999\r\nA,SZ,600003\r\nB,SH,600003\r\n";
  std::vector<BYTE> record(280 + text.size(), 0);
  std::memcpy(record.data() + 280, text.data(), text.size());
  // The server's name gives only a file name.
  const CString name = WriteQueryBlock("..\\hot/picks", record.data(), int(record.size()));
  EXPECT_EQ("picks", name);
  CByteArray keys;
  ASSERT_EQ(2, ReadBlockKeys(keys, name)) << "unknown securities and exchanges are left out";
  StockKey first;
  std::memcpy(&first, keys.GetData(), sizeof first);
  EXPECT_EQ("600000", first.GetCode());
  EXPECT_EQ(0x1101, first.m_wMarketType);
  EXPECT_EQ("", WriteQueryBlock("", record.data(), int(record.size())));
  // Here the last part is "..", which is no usable file name, so nothing is written and the
  // returned name is empty. The call below fails for another reason: 100 bytes are fewer than the
  // 280-byte head.
  EXPECT_EQ("", WriteQueryBlock("a/..", record.data(), int(record.size())));
  EXPECT_EQ("", WriteQueryBlock("x", record.data(), 100));
}

TEST(InfoTexts, ClassifiedAsPageAddressOrText) {
  const struct {
    const char* text;
    // The two results are independent: an address of several lines is still an address but no
    // page, and markup is a page without being an address.
    bool html, address;
  } cases[] = {
      {"<P>x", true, false},            // a page
      {"<p>", false, false},            // too short for a page
      {"www.x", true, true},            // a one-line address opens directly
      {"HTTP://x/y", true, true},       // any case
      {"http://x\r\nmore", false, true},  // several lines: plain text unless asked
      {"plain text", false, false},
      {"www", false, false},
  };
  for (const auto& c : cases) {
    const InfoTextKind kind = ClassifyInfoText(c.text);
    EXPECT_EQ(c.html, bool(kind.bHtml)) << c.text;
    EXPECT_EQ(c.address, bool(kind.bAddress)) << c.text;
  }
  // A long address is no page by itself.
  EXPECT_FALSE(ClassifyInfoText("http://" + CString('a', 300)).bHtml);
}

TEST(InfoTexts, PageHeadNamesCharsetFontAndColours) {
  InfoHtmlHead head;
  head.crText = RGB(1, 2, 3);
  head.crBack = RGB(4, 5, 6);
  // With no title selected and no face or size given, the head stays empty and only the body's
  // colours are written.
  EXPECT_EQ("<HEAD></HEAD><BODY text=RGB(1,2,3) bgColor=RGB(4,5,6) ></body>", BuildInfoHtmlHead(head));
  head.bTitleSelected = TRUE;
  head.strFace = "Song";
  head.nFontSize = 2;
  head.strTitle = "T";
  EXPECT_EQ(
      "<HEAD><meta http-equiv=Content-Type content=text/html;charset=gb2312><BASEFONT face=Song size=2 ></HEAD>"
      "<title>T</title><BODY text=RGB(1,2,3) bgColor=RGB(4,5,6) ></body>",
      BuildInfoHtmlHead(head));
  head.bBig5 = TRUE;
  // The closing bracket is part of the search, so BIG5 must end the charset value, replacing
  // gb2312.
  EXPECT_NE(BuildInfoHtmlHead(head).Find("charset=BIG5>"), -1);
}

TEST(InfoTexts, MarginsOfAnythingButSixteenBytesAreTheDefaults) {
  const CRect defaults(612, 1440, 1179, 1440);
  // Correctly encoded, but only three 32-bit values, where a rectangle needs four. The whole set
  // falls back to the defaults; the 1, 2 and 3 are not used.
  const BYTE twelve[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(defaults, DecodePageMargins(EncodeIniBinary(twelve, 12)));
  EXPECT_EQ(defaults, DecodePageMargins(""));
  EXPECT_EQ(defaults, DecodePageMargins("ABC"));
  // Each side differs from its default, so the round trip cannot pass by falling back.
  const CRect mine(100, 200, 300, 400);
  EXPECT_EQ(mine, DecodePageMargins(EncodePageMargins(mine)));
}

}  // namespace

// ---- The info tree's user items ----

#include "chartlib/info/NewsTreeCtrl.h"

namespace {

TEST(InfoTree, UserItemsGoUnderTheirGroupOnce) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
  auto* tree = new CNewsTreeCtrl;
  ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &host, 1));
  // The group has to exist before the user item is added, because the item is placed by looking up
  // the group's name.
  HTREEITEM mine = tree->InsertItem(Gbk("我的资讯").c_str());
  HTREEITEM first = tree->AddUserItem(Gbk("我的资讯").c_str(), "notes", 5, "notes.fav", TRUE);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tree->GetParentItem(first), mine);
  EXPECT_EQ(tree->GetSelectedItem(), first);
  // The name under the group decides what counts as a duplicate: the different file does not help,
  // and null tells the caller that nothing was added.
  EXPECT_EQ(nullptr, tree->AddUserItem(Gbk("我的资讯").c_str(), "notes", 5, "other.fav", FALSE)) << "the same name twice";
  ASSERT_NE(tree->GetInfoItem(first), nullptr);
  EXPECT_EQ(5, tree->GetInfoItem(first)->kind);
  EXPECT_EQ("notes.fav", tree->GetInfoItem(first)->file);
  // Without its group the item goes to the root.
  HTREEITEM loose = tree->AddUserItem("none", "loose", 6, "", FALSE);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(tree->GetParentItem(loose), nullptr);
  tree->ExpandAll(nullptr, TVE_COLLAPSE);
  EXPECT_FALSE(tree->GetItemState(mine, TVIS_EXPANDED) & TVIS_EXPANDED);
  // Frees the items' data but leaves the items in the tree. Their data must read as null
  // afterwards, so a later lookup cannot reach freed memory.
  tree->FreeItemData(nullptr);
  EXPECT_EQ(tree->GetInfoItem(first), nullptr);
  // The window goes before the object, and the child before its host.
  tree->DestroyWindow();
  delete tree;
  host.DestroyWindow();
}

}  // namespace
