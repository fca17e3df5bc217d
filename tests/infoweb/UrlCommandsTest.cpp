// The address forms of the web pages: command words and arguments, the key=value list, link
// addresses, safe file links, and the express and add-user records byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "info/web/UrlCommands.h"

// Feeds literal addresses to the URL command functions and compares the returned text, struct
// fields or raw record bytes with literals. The table-driven tests print the address of a failing
// row, so a failure names its own case. The two record tests at the end also use a shared counter:
// UrlRequestSequence() hands out a reference, and each of them assigns it first so that its result
// does not depend on which tests ran before.
TEST(UrlCommands, CommandWordIsTheTextAfterTheFirstQueryLessItsLastCharacter) {
  // The word runs from behind the first '?' to one character short of the first '&', whatever that
  // character is. So "QevHttpConnectCommand=&a" loses its '=', the form without '=' loses the
  // final 'd', and "QevAddUsrCommand=1&user=a" keeps its '=' because the '1' is what goes.
  struct Case {
    const char* url;
    const char* word;
  } cases[] = {
      {"p.htm?QevHttpConnectCommand=&a", "QevHttpConnectCommand"},
      {"p.htm?QevHttpConnectCommand&a", "QevHttpConnectComman"},
      {"page.htm?QevAddUsrCommand=1&user=a", "QevAddUsrCommand="},
      {"p.htm?QevDownIndexCommand7&ABCD", "QevDownIndexCommand"},
      {"p.htm?x=1", ""},          // no '&'
      {"p.htm?QevX&", ""},        // nothing after the '&'
      {"p&htm?QevX&a", ""},       // the first '&' comes before the '?'
      {"p.htm?&a", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(ExtractCommandWord(c.url), c.word) << c.url;
}

// The argument runs to the end of the address, so "AB&CD" comes back whole, and the keyword
// matches in either case. With '?' and an empty keyword, "a?b?Qev..." is cut at the second '?',
// not the first.
TEST(UrlCommands, CommandArgumentFollowsTheLastSeparatorAndTheKeyword) {
  struct Case {
    const char* url;
    const char* keyword;
    char separator;
    const char* argument;
  } cases[] = {
      {"http://h/p.htm?QevExpressCommandIHJHKH", "QevExpressCommand", '-', "IHJHKH"},
      {"http://h/p.htm?qevexpresscommandAB&CD", "QevExpressCommand", '-', "AB&CD"},
      {"http://h/QevExpressCommandAB", "QevExpressCommand", '-', "AB"},  // no '?': the last '/'
      {"http://h/p.htm?other", "QevExpressCommand", '-', ""},
      {"nothing", "QevExpressCommand", '-', ""},
      {"a?b?QevAddUsrCommand=1&user=a", "", '?', "QevAddUsrCommand=1&user=a"},
      {"no query", "", '?', ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ExtractCommandArgument(c.url, c.keyword, c.separator), c.argument) << c.url;
}

TEST(UrlCommands, ParamListKeepsOrderAndFindsKeysIgnoringCase) {
  CUrlParamList list("user=a&Limit&comment=x=y&&user=b");
  // Five items: "user=a", "Limit", "comment=x=y", the empty one between "&&", and "user=b". An
  // item splits at its first '=', which leaves "x=y" as a value, and Find returns the earlier of
  // the two users.
  ASSERT_EQ(list.GetCount(), 5);
  EXPECT_STREQ(list[2].strValue, "x=y");
  EXPECT_FALSE(list[1].bHasValue);
  EXPECT_STREQ(list[3].strText, "");
  ASSERT_NE(list.Find("LIMIT"), nullptr);
  EXPECT_STREQ(list.Find("USER")->strValue, "a");
  EXPECT_EQ(list.Find("password"), nullptr);
}

TEST(UrlCommands, LinkKindsAndOrdinaryAddresses) {
  struct Case {
    const char* url;
    WebLinkKind kind;
    int urlKind;
  } cases[] = {
      {"x&report&1101", WEB_LINK_REPORT, 0},   {"x&REPORT&1201&list", WEB_LINK_REPORT, 0},
      {"x&page&Name", WEB_LINK_PAGE, 0},        {"x&file&a.htm", WEB_LINK_FILE, 0},
      {"x&url&h/p", WEB_LINK_URL, 1},           {"x&urlie&h/p", WEB_LINK_URL, 2},
      {"x&txt&h/p", WEB_LINK_URL, 3},           {"x&xiadan&h/p", WEB_LINK_URL, 4},
      {"x&URLNOTBAR&h/p", WEB_LINK_URL, 5},     {"x&y", WEB_LINK_NONE, 0},
      {"x&foo&bar", WEB_LINK_NONE, 0},          {"http://h/p?a=1&b=2&c=3", WEB_LINK_NONE, 0},
  };
  // The last row holds enough '&' parts for a link, but its second part "b=2" is no kind word, so
  // an ordinary query must stay WEB_LINK_NONE.
  for (const Case& c : cases) {
    const WebLink link = ParseWebLink(c.url);
    EXPECT_EQ(link.kind, c.kind) << c.url;
    EXPECT_EQ(link.nUrlKind, c.urlKind) << c.url;
  }
}

TEST(UrlCommands, FileLinksStayInsideTheProgramFolder) {
  // Two dots are refused only as a whole path component: "x..y.htm" is a plain file name and
  // passes, while "a/.." does not.
  EXPECT_TRUE(IsSafeRelativePath("SelfMenu\\a.htm"));
  EXPECT_TRUE(IsSafeRelativePath("Setting/x..y.htm"));
  for (const char* bad : {"..\\x.htm", "a/../../etc/passwd", "/etc/passwd", "\\x", "C:\\x.htm", "a/..", ""})
    EXPECT_FALSE(IsSafeRelativePath(bad)) << bad;
}

TEST(UrlCommands, WideQuestionMarksOnlyAsWholeCharacters) {
  EXPECT_STREQ(ReplaceWideQuestionMarks("a.htm\xA3\xBFx=1"), "a.htm?x=1");
  // "\xB0\xA3" is one character; the "\xBF" after it starts the next: no mark there.
  EXPECT_STREQ(ReplaceWideQuestionMarks("\xB0\xA3\xBF\xC0"), "\xB0\xA3\xBF\xC0");
}

TEST(UrlCommands, ExpressRecordHasOneSlotPerDecodedItem) {
  UrlRequestSequence() = 7;
  const std::vector<BYTE> one = BuildExpressRequest("IHJHKH");
  // 540 is a 20-byte head plus two 260-byte slots, one more than the single item needs. Two
  // letters make one byte, so six letters give "xyz".
  ASSERT_EQ(one.size(), 540u);
  EXPECT_EQ(one[0] | one[1] << 8, 9);
  EXPECT_EQ(one[2], 7);
  EXPECT_EQ(UrlRequestSequence(), 8) << "read, then advanced";
  INT32 count = 0;
  memcpy(&count, &one[16], 4);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&one[20]), "xyz");
  // The text fills bytes 20 to 22. From 23 on, its terminator and the rest of the record must be
  // zero.
  for (size_t i = 23; i < one.size(); ++i) ASSERT_EQ(one[i], 0) << i;

  // Five letters give two bytes; an empty item takes no slot but counts; a key loses its value.
  const std::vector<BYTE> three = BuildExpressRequest("IHJHK&&QevExpressCommandKH=zz");
  // 3 * 260 + 280 is 1060, sized by the count of 3 including the empty item. "xy" lies at 20 and
  // "z" moves up to the second slot at 280, which leaves the third slot at 540 blank.
  ASSERT_EQ(three.size(), 3 * 260u + 280);
  memcpy(&count, &three[16], 4);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&three[20])), "xy");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&three[280])), "z");
  EXPECT_EQ(three[540], 0);

  UrlRequestSequence() = 255;
  EXPECT_EQ(BuildExpressRequest("AB")[2], 255);
  EXPECT_EQ(UrlRequestSequence(), 0) << "the counter wraps at 256";
}

TEST(UrlCommands, AddUserRecordFromItsParameters) {
  UrlRequestSequence() = 4;
  AddUserRequest r = BuildAddUserRequest(
      "QevAddUsrCommand=1&USER=abcdefghijklmnopq&password=0123456789abcdefXYZ&limit=3&overtime=9&comment=hi");
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&r);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x0B30);
  EXPECT_EQ(bytes[2], 5) << "advanced, then read";
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(bytes[18], 1);
  // The name field spans bytes 23 to 38 and the password starts at 39, so a 16-character name has
  // no terminator between them. The length is therefore given explicitly. The 17-letter user and
  // the 19-character password are both cut to 16.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 23), 16), "abcdefghijklmnop");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 39), 16), "0123456789abcdef");
  EXPECT_EQ(bytes[55], 0);
  EXPECT_EQ(bytes[56], 3);
  EXPECT_EQ(bytes[57], 9);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 62), "hi");

  // Valueless parameters take their defaults; absent ones are 0.
  r = BuildAddUserRequest("QevAddUsrCommand&limit&overtime");
  EXPECT_EQ(r.byCommand, 255);
  EXPECT_EQ(r.byLimit, 1);
  EXPECT_EQ(r.byOvertime, 5);
  r = BuildAddUserRequest("user=a");
  EXPECT_EQ(r.byCommand, 0);
  EXPECT_EQ(r.byLimit, 0);
  EXPECT_EQ(r.byOvertime, 0);
  EXPECT_STREQ(r.szUser, "a");
}
