// Business answers, text maps and grade tables; the body of an info item, its title text,
// the star grades and the shell's file types.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "chartlib/info/InfoUserRecord.h"
#include "info/service/InfoContent.h"
#include "info/service/InfoServiceRequests.h"
#include "info/service/InfoTextMaps.h"

namespace {

// A string array made of literals, where a const array is wanted.
struct Texts {
  // Elements are added in the order written, and that order matters: the tests pair two lists by
  // index or look elements up by position.
  Texts(std::initializer_list<const char*> texts) {
    for (const char* t : texts) a.Add(t);
  }
  // The reference points into this object. An inline Texts({...}) argument lives until the end of
  // the full call expression, so a callee must not keep the reference afterwards.
  operator const CStringArray&() const { return a; }
  CStringArray a;
};

TEST(BusinessAnswer, ActionKeysAndValues) {
  CString action;
  CStringArray keys, values;
  // Byte 2 separates the items and the first | separates key from value, so the pieces are
  // "1|gold", an empty one, "2" and "3|x|y". The literal is split because a hex escape would
  // otherwise take in the digit that follows it.
  EXPECT_TRUE(ParseBusinessAnswer("getrankinfo=1|gold\x02\x02" "2\x02" "3|x|y", action, keys, values));
  EXPECT_EQ("Action=getrankinfo\r\n", std::string(action));
  ASSERT_EQ(3, keys.GetSize()) << "empty pieces are skipped";
  EXPECT_EQ("gold", std::string(values[0]));
  EXPECT_EQ("2", std::string(keys[1]));
  EXPECT_EQ("", std::string(values[1])) << "an item without | is a key alone";
  EXPECT_EQ("x|y", std::string(values[2]));
  // FALSE here means no items follow the equals sign; the action text is filled in all the same.
  EXPECT_FALSE(ParseBusinessAnswer("getdepartment=", action, keys, values));
  EXPECT_EQ("Action=getdepartment\r\n", std::string(action));
  EXPECT_FALSE(ParseBusinessAnswer("", action, keys, values));
}

TEST(BusinessAnswer, KeyValuesAndNumberLists) {
  CString value;
  const Texts lines({"errorno=0", "x=1"});
  EXPECT_TRUE(GetKeyValue("ERRORNO", value, lines));
  EXPECT_EQ("0", std::string(value));
  EXPECT_EQ(0, GetKeyInt("errorno", lines));
  // The second equals sign is passed over before the number is read, so "errorno==3" gives 3.
  EXPECT_EQ(3, GetKeyInt("errorno", Texts({"errorno==3"})));
  // A missing key gives 0, the same result as "errorno=0", so the number alone cannot tell the two
  // apart.
  EXPECT_EQ(0, GetKeyInt("missing", lines));
  std::vector<UINT32> numbers;
  EXPECT_TRUE(ParseUIntList(Texts({"12", "x", "7b"}), &numbers));
  // Text that does not start with a digit keeps its place in the list as 0xFFFFFFFF, and "7b" is
  // read up to its first non-digit.
  EXPECT_EQ((std::vector<UINT32>{12, 0xFFFFFFFFu, 7}), numbers);
  EXPECT_FALSE(ParseUIntList(CStringArray(), &numbers));
  EXPECT_FALSE(ParseUIntList(Texts({"1"}), nullptr));
}

TEST(InfoTextMaps, PositionsKeysAndDepartments) {
  InfoTextMap map;
  // Keys and texts are matched by index, and each text is cut at | into name and text. The index
  // also becomes the position, counted from 0, so position 2 finds key 1000 and position 3 finds
  // nothing.
  EXPECT_TRUE(FillMapFromLists(map, Texts({"40", "7", "1000"}), Texts({"a|ta", "b", "c|tc"}), nullptr, FALSE));
  EXPECT_EQ(3, map.GetCount());
  UINT key = 0;
  EXPECT_TRUE(FindKeyOfPosition(2, key, map));
  EXPECT_EQ(1000u, key);
  EXPECT_EQ("ta", std::string(map.Lookup(40)->m_strText));
  EXPECT_FALSE(FindKeyOfPosition(3, key, map));
  EXPECT_TRUE(map.RemoveKey(7));
  EXPECT_FALSE(map.RemoveKey(7));
  EXPECT_FALSE(FillMapFromLists(map, Texts({"1"}), CStringArray(), nullptr, FALSE)) << "counts must agree";

  InfoTextMap links, groups, items;
  // The two lists run in parallel: a group key, then a line of group name, item key, item name
  // with an optional number after a comma, and text. Line two gives item 12 under group 5, named
  // "Noon" with value 0. An item without a number gets value 1. "short|15" has too few parts to
  // make an item.
  BuildDepartmentMaps(links, groups, Texts({"5", "5", "6", "6", "6"}),
                      Texts({"News|11|Morning|help", "News|12|Noon,0|", "Research|13|Deep,2|x", "R|14||",
                             "short|15"}),
                      items);
  EXPECT_EQ(2, groups.GetCount());
  EXPECT_EQ("News", std::string(groups.Lookup(5)->m_strName));
  ASSERT_EQ(2, items.GetCount()) << "a positive second part and an empty name are skipped";
  EXPECT_EQ(1, items.Lookup(11)->m_nValue);
  EXPECT_EQ("help", std::string(items.Lookup(11)->m_strText));
  EXPECT_EQ("Noon", std::string(items.Lookup(12)->m_strName));
  EXPECT_EQ(0, items.Lookup(12)->m_nValue);
  // The links map leads from an item's key back to the key of its group.
  EXPECT_EQ(5, links.Lookup(12)->m_nValue);
}

TEST(InfoTextMaps, GradeTables) {
  InfoTextMap grades;
  InfoTextGrid index, fees;
  // The second record has nine fields: its rows stay empty and nothing is removed.
  EXPECT_FALSE(BuildGradeTables(grades, index, fees, Texts({"1", "2", "3"}),
                                Texts({"A|0|10|300|180|100|3|1|1|line1\x03line2", "B|1|2|3|4|5|6|7|8",
                                       "C|10|50|900|500|300|2|3|1|c"}),
                                TRUE));
  EXPECT_EQ(2, grades.GetCount());
  // Positions count the accepted records only: the third record gets position 1, although its grid
  // row is 3.
  EXPECT_EQ(1, grades.Lookup(3)->m_nPosition);
  EXPECT_EQ("line1\r\nline2", std::string(grades.Lookup(1)->m_strText));
  // One heading row plus one row for each of the three records, the refused one included, so a
  // record's row is its index plus 1.
  ASSERT_EQ(4u, fees.size());
  EXPECT_EQ("\xBC\xBE\xB6\xC8", std::string((*fees[0])[1])) << "the first fee is the quarter's";
  EXPECT_EQ("\xD2\xBB\xC4\xEA", std::string((*fees[0])[3])) << "the last the year's";
  // The record gives its fees as 300, 180, 100, and the row shows them in reverse, so column 1
  // holds the record's last fee.
  EXPECT_EQ("100\xD4\xAA", std::string((*fees[1])[1]));
  EXPECT_EQ("300\xD4\xAA", std::string((*fees[1])[3]));
  EXPECT_EQ("", std::string((*fees[2])[0]));
  EXPECT_EQ("0-10", std::string((*index[1])[1]));

  // Every record taken: a current grade the map lacks drops the last grade.
  InfoCurrentGrade() = 9;
  // Grade 9 is not among keys 1 and 3, so grade 3 leaves the map. Its fee row is emptied but stays
  // in the grid, which keeps the row indexes valid.
  EXPECT_TRUE(BuildGradeTables(grades, index, fees, Texts({"1", "3"}),
                               Texts({"A|0|10|3|2|1|3|1|1|a", "C|10|50|9|5|3|2|3|1|c"}), TRUE));
  EXPECT_EQ(1, grades.GetCount());
  EXPECT_EQ(0, (*fees[2]).GetSize());
  InfoCurrentGrade() = 3;
  EXPECT_TRUE(BuildGradeTables(grades, index, fees, Texts({"1", "3"}),
                               Texts({"A|0|10|3|2|1|3|1|1|a", "C|10|50|9|5|3|2|3|1|c"}), TRUE));
  EXPECT_EQ(2, grades.GetCount());
  // The current grade is shared by the whole program, so it is put back to 0 before the test ends.
  InfoCurrentGrade() = 0;
  // FALSE alone does not tell whether the tables were rebuilt: the three-record call above also
  // returned it, yet filled two grades.
  EXPECT_FALSE(BuildGradeTables(grades, index, fees, Texts({"1"}), Texts({"A|0|10"}), FALSE));
  EXPECT_EQ(2, grades.GetCount()) << "refused input changes nothing";
  // The grids hold pointers to their rows, which are released through this call.
  FreeInfoTextGrid(index);
  FreeInfoTextGrid(fees);
}

TEST(InfoTextMaps, TextFiles) {
  const std::string path = testing::TempDir() + "info-lines.txt";
  std::ofstream(path, std::ios::binary) << "a\r\n;b\r\n\xA3\xBB" "c\r\nd";
  CStringArray lines;
  // Lines that begin with a semicolon or with the bytes A3 BB are left out, so "a" and "d" remain.
  EXPECT_EQ(2, ReadTextLines(lines, path.c_str()));
  EXPECT_EQ("d", std::string(lines[1]));
  BYTE* buffer = nullptr;
  int length = 0;
  EXPECT_TRUE(ReadWholeFile(buffer, length, path.c_str()));
  // The length counts raw bytes, line ends included: 3 + 4 + 5 + 1 = 13. The buffer has one more
  // byte, a closing zero that is not counted.
  EXPECT_EQ(13, length);
  EXPECT_EQ(0, buffer[length]);
  // The pointer must be null on entry. The caller owns the buffer and frees it with delete[], then
  // clears the pointer before the next call.
  EXPECT_FALSE(ReadWholeFile(buffer, length, path.c_str())) << "a buffer already set";
  delete[] buffer;
  buffer = nullptr;
  EXPECT_FALSE(ReadWholeFile(buffer, length, (path + ".none").c_str()));
  std::filesystem::remove(path);
}

// A title record of kind 127 with attachments.
std::vector<BYTE> TitleRecord(int date, int time, std::vector<INT32> attachments, BYTE countFlag = 0) {
  // Attachment numbers start at byte 211, four bytes each, which leaves nine slots before the
  // count flag at 247. A tenth would fall on the flag.
  std::vector<BYTE> r(256, 0);
  r[0] = 127;
  std::memcpy(&r[3], &date, 4);
  std::memcpy(&r[7], &time, 4);
  std::memcpy(&r[11], "Title", 5);
  for (size_t i = 0; i < attachments.size(); ++i) std::memcpy(&r[211 + 4 * i], &attachments[i], 4);
  r[247] = countFlag;
  return r;
}

TEST(InfoContent, BodiesWithAttachmentsAndTags) {
  const auto record = TitleRecord(20260101, 93000, {71, 72});
  EXPECT_EQ(2, GetInfoAttachmentCount(record.data()));
  std::string data = "body text";
  for (const char* name : {"a.pdf", "b.doc"}) {
    // Each attachment entry takes 82 bytes at the end of the data: a name padded with zeros to 80,
    // then a line end. Two entries make 164 bytes, which leaves the 9 bytes of "body text" in
    // front.
    std::string entry(80, '\0');
    entry.replace(0, std::strlen(name), name);
    data += entry + "\r\n";
  }
  CString body;
  CPtrArray attachments;
  ASSERT_TRUE(ParseInfoContent(record.data(), reinterpret_cast<const BYTE*>(data.data()), int(data.size()), body,
                               &attachments, nullptr, nullptr));
  EXPECT_EQ("body text\r\n", std::string(body));
  ASSERT_EQ(2, attachments.GetSize());
  auto* second = static_cast<InfoAttachment*>(attachments[1]);
  EXPECT_EQ(0x82, second->m_cFlags);
  EXPECT_EQ(72, second->m_lId);
  EXPECT_EQ(0u, second->m_dwSize);
  EXPECT_EQ("b.doc", std::string(second->m_szName));
  // The array holds plain pointers to the attachments, so they are freed here before the array is
  // used again.
  FreeInfoAttachments(attachments);

  // Tags stand before the text end: kind 1 is kept, another kind skipped; both are cut off.
  InfoTagRecord author, other, tag1, tag2;
  author.Fill(1, "role", "name");
  other.Fill(9, "x", "y");
  // The reset matters for the checks below: a tag record that receives nothing keeps kind 255.
  ResetInfoTagRecord(tag1);
  ResetInfoTagRecord(tag2);
  const std::string tagged = "text" + std::string(reinterpret_cast<const char*>(&other), 70) +
                             std::string(reinterpret_cast<const char*>(&author), 70) + "\r\n";
  const auto plain = TitleRecord(0, 0, {});
  ASSERT_TRUE(ParseInfoContent(plain.data(), reinterpret_cast<const BYTE*>(tagged.data()), int(tagged.size()), body,
                               &attachments, &tag1, &tag2));
  EXPECT_EQ("text", std::string(body));
  EXPECT_EQ(1, tag1.m_cKind);
  EXPECT_EQ(255, tag2.m_cKind);
  EXPECT_FALSE(ParseInfoContent(plain.data(), nullptr, 0, body, &attachments, &tag1, &tag2));

  // A count flag that claims more attachments than there are slots never reads past them.
  auto lying = TitleRecord(0, 0, {1000}, 1);
  // With the flag set, the first slot is read as the count itself, not as an attachment number.
  EXPECT_EQ(1000, GetInfoAttachmentCount(lying.data()));
  const std::string small = "tiny";
  EXPECT_TRUE(ParseInfoContent(lying.data(), reinterpret_cast<const BYTE*>(small.data()), 4, body, &attachments,
                               nullptr, nullptr));
  EXPECT_EQ(0, attachments.GetSize());
}

TEST(InfoContent, TitleTextsAndStarGrades) {
  auto record = TitleRecord(20260102, 93005, {});
  // The time is a decimal number of the form HHMMSS, so 93005 becomes 09:30:05. A date of 0, as in
  // the next record, leaves the date part out.
  EXPECT_EQ("2026\xC4\xEA" "01\xD4\xC2" "02\xC8\xD5" "09:30:05  Title", std::string(FormatInfoTitleText(record.data())));
  record = TitleRecord(0, 0, {});
  EXPECT_EQ("00:00:00  Title", std::string(FormatInfoTitleText(record.data()))) << "midnight, not a second past";

  InfoTextMap stars;
  FillStarGradeMap(stars);
  EXPECT_EQ(5, stars.GetCount());
  // A star takes two bytes, so one star and eight spaces are as wide as the five stars of the top
  // grade: ten bytes.
  EXPECT_EQ(std::string("\xA1\xEF") + std::string(8, ' '), std::string(GetMapText(0x00800000, stars)));
  EXPECT_EQ("\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xEF", std::string(GetGradeText(0x08000000 | 0x00800000, stars)));
  // 0x10000000 is the largest bit but not a star grade, so it is ignored and the higher of the
  // other two wins.
  EXPECT_EQ(0x02000000u, TopGradeBit(0x02000000 | 0x01000000 | 0x10000000));
  GetInfoUserRecord().m_dwFlags = 0x01000000;
  EXPECT_EQ(0x01000000u, TopGradeBit(0)) << "0 asks for the user's flags";
  // The user record is shared as well; clearing its flags also shows that 0 comes back when
  // neither source has a grade.
  GetInfoUserRecord().m_dwFlags = 0;
  EXPECT_EQ(0u, TopGradeBit(0));
  EXPECT_EQ("", std::string(GetGradeText(0x10000000, stars)));
}

// The shell's programs come from the desktop's MIME files of a fixture folder.
TEST(InfoContent, ShellOpenCommandsFromTheDesktop) {
  const std::string root = testing::TempDir() + "xdg-fixture";
  std::filesystem::create_directories(root + "/data/mime");
  std::filesystem::create_directories(root + "/data/applications");
  std::filesystem::create_directories(root + "/config");
  // The lookup takes three steps: this file leads from *.pdf to application/pdf, mimeapps.list
  // from there to reader.desktop, and that file's Exec line names the program. The rare type has
  // only the first step.
  std::ofstream(root + "/data/mime/globs2") << "50:application/pdf:*.pdf\n50:text/x-rare:*.rare\n";
  std::ofstream(root + "/config/mimeapps.list") << "[Default Applications]\napplication/pdf=reader.desktop;\n";
  std::ofstream(root + "/data/applications/reader.desktop") << "[Desktop Entry]\nName=Reader\nExec=reader %f\n";
  // All four variables point into the fixture, so programs installed on the machine cannot change
  // the results.
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_DATA_DIRS", (root + "/none").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (root + "/none").c_str(), 1);
  // The extension is matched without regard to case, and a path with backslashes is accepted.
  EXPECT_TRUE(HasShellOpenCommand("C:\\down\\Report.PDF"));
  EXPECT_FALSE(HasShellOpenCommand("notes.rare")) << "a type without a program";
  EXPECT_FALSE(HasShellOpenCommand("notes.unknown"));
  EXPECT_FALSE(HasShellOpenCommand("README"));
  EXPECT_FALSE(HasShellOpenCommand(""));
  for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) unsetenv(name);
  std::filesystem::remove_all(root);
}

}  // namespace
