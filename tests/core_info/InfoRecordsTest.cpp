/*
 * Follows information items from raw list blocks through local files, filters and searches to the
 * requests that ask for them and the answers that bring them. Entries are handled as plain bytes
 * laid end to end, so many checks rest on exact sizes and offsets. The InfoData tests work on
 * blocks and files directly, while the InfoRequests fixture first writes the address templates and
 * chooses provider A, which the request builder falls back on when no provider is passed. One test
 * sends a built request to a simulator process and parses its reply into entries and date groups.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "core/connections/QevComm.h"
#include "core/base/Folders.h"
#include "core/info/InfoProvider.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoRequest.h"
#include "tests/core/Installation.h"
#include "InfoTestUtil.h"
#include "tests/core/TestUtil.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "sim/SimServer.h"

namespace {


// The range of 100 and 50 is what the request tests later expect as 100 to 150. A title as long as
// its field or longer is left without a terminator by strncpy, which gives the parsing code an
// unterminated field to cope with.
InfoListEntry Entry(INT32 date, const char* title, DWORD id = 1) {
  InfoListEntry e{};
  e.m_lDate = date;
  e.m_dwId = id;
  std::strncpy(e.m_szTitle, title, sizeof e.m_szTitle);
  std::snprintf(e.m_szPath, sizeof e.m_szPath, "news\\%d-%u.txt", date, id);
  e.m_lRangeStart = 100;
  e.m_lRangeLength = 50;
  return e;
}

std::string Block(const std::string& head, const std::vector<InfoListEntry>& entries) {
  std::string b = head;
  for (const auto& e : entries) b.append(reinterpret_cast<const char*>(&e), sizeof e);
  return b;
}

// The 16-byte header is optional and may hold unknown text, but what remains must be whole
// entries, so a single extra byte refuses the block. A header with no entries is accepted: the
// pointer is not null and the count is 0.
TEST(InfoData, BlockHeaderRules) {
  const std::vector<InfoListEntry> two = {Entry(20240101, "a"), Entry(20240102, "b")};
  // The explicit length keeps the zero bytes; built from the literal alone, the string would end
  // after "NewsSend".
  const std::string tag("NewsSend\0\0\0\0\0\0\0\0", 16), other(16, 'x');
  struct Case {
    std::string block;
    int count;  // -1: refused
  } cases[] = {
      {Block(tag, two), 2},
      {Block(other, two), 2},
      {Block("", two), 2},
      {Block(tag, two) + "!", -1},
      {Block(std::string("kpinfo") + std::string(10, '\0'), {}), 0},
      {"MORIVANT" + Block("", two), -1},  // a tag needs its 16-byte header
      {std::string(5, 'y'), -1},
  };
  for (const Case& c : cases) {
    // No case expects -5, so a count that the call failed to set would show.
    int n = -5;
    const InfoListEntry* first = CheckInfoDataHeader(reinterpret_cast<const BYTE*>(c.block.data()),
                                                     (int)c.block.size(), &n);
    if (c.count < 0) {
      EXPECT_EQ(nullptr, first) << c.block.size();
      continue;
    }
    ASSERT_NE(nullptr, first) << c.block.size();
    EXPECT_EQ(c.count, n);
    if (n) {
      // EXPECT_EQ takes its arguments by reference; the plus sign hands it a temporary value
      // instead of the field itself.
      EXPECT_EQ(20240101, +first->m_lDate);
    }
  }
}

TEST(InfoData, LocalFilesAppendLoadAndRemove) {
  const CString file = Sys("InfoData/local.dat");
  CreatePathFolders(GetFolderOfPath(file), TRUE);
  ::DeleteFile(file);
  const InfoListEntry a = Entry(20240101, "Alpha"), b = Entry(20240102, "Beta");
  const BYTE value[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(AppendInfoItemToFile(&a, value, "k", "", "c", "d", file));
  EXPECT_TRUE(AppendInfoItemToFile(&b, nullptr, "k", "p", "c", "d", file));
  // Titles are compared without regard to case, so "ALPHA" with the same id is still the same
  // item. A different id alone makes it a new one.
  InfoListEntry sameAsA = a;
  std::strcpy(sameAsA.m_szTitle, "ALPHA");
  EXPECT_TRUE(IsInfoItemInFile(&sameAsA, file));
  EXPECT_FALSE(AppendInfoItemToFile(&sameAsA, nullptr, "k", "", "", "", file));  // duplicate
  sameAsA.m_dwId = 9;
  EXPECT_FALSE(IsInfoItemInFile(&sameAsA, file));

  int n = 0;
  InfoItemRecord* records = LoadInfoItemFile(&n, file);
  ASSERT_NE(nullptr, records);
  ASSERT_EQ(2, n);  // 1,040 bytes
  EXPECT_EQ(0, std::memcmp(&records[0].m_entry, &a, sizeof a));
  EXPECT_EQ(0, std::memcmp(records[0].m_value, value, 8));
  // An empty field is stored as one blank between its semicolons.
  EXPECT_STREQ("k; ;c;d", records[0].m_szKey);
  EXPECT_STREQ("Beta", records[1].m_entry.m_szTitle);
  // The loaded array belongs to the caller and is released with delete[].
  delete[] records;

  // Two records take 1,040 bytes, so one takes 520; 1,000 bytes is not a whole number of records
  // and the file is refused.
  Installation::Write("InfoData/odd.dat", std::string(1000, 'z'));
  EXPECT_EQ(nullptr, LoadInfoItemFile(&n, Sys("InfoData/odd.dat")));
  EXPECT_EQ(0, n);
  Installation::Write("InfoData/empty.dat", "");
  EXPECT_EQ(nullptr, LoadInfoItemFile(&n, Sys("InfoData/empty.dat")));
  EXPECT_FALSE(PathExists(Sys("InfoData/empty.dat")));  // an empty file is cleared away
  EXPECT_EQ(nullptr, LoadInfoItemFile(&n, ""));

  // FALSE only empties the file, and TRUE deletes it.
  EXPECT_TRUE(RemoveOrEmptyFile(file, FALSE));
  EXPECT_EQ("", Installation::Read("InfoData/local.dat"));
  EXPECT_TRUE(RemoveOrEmptyFile(file, TRUE));
  EXPECT_FALSE(PathExists(file));
  // A delete that fails is not reported as done.
  EXPECT_FALSE(RemoveOrEmptyFile(file, TRUE));
  EXPECT_NE(std::string::npos, Installation::Read("Setting/runlog.dat").find("Cann't Remove!"));
  EXPECT_FALSE(RemoveOrEmptyFile("", TRUE));
}

TEST(InfoData, FiltersByDateAndKeywordsStopOnCancel) {
  const InfoListEntry e[] = {Entry(20240101, "gold rises"), Entry(20240105, "oil falls"),
                             Entry(20240110, "gold and oil")};
  CPtrArray out;
  // Both ends of the range count: the entries of 1 and 5 January pass and that of 10 January does
  // not. A range of 0 to 0 matches nothing here.
  EXPECT_EQ(2, FilterInfoEntriesByDate(e, 3, out, 20240101, 20240105, nullptr, nullptr));
  EXPECT_EQ(0, FilterInfoEntriesByDate(e, 3, out, 0, 0, nullptr, nullptr));
  CStringArray words;
  words.Add("gold");
  words.Add("oil");
  // An entry must contain every keyword, so only the third, with both gold and oil, is found.
  EXPECT_EQ(1, FilterInfoEntriesByKeywords(e, 3, out, words, nullptr, nullptr));
  // The results point into the caller's array, which therefore has to outlive them.
  EXPECT_EQ(&e[2], out[0]);
  std::atomic<int> cancel{INFO_SEARCH_CANCEL};
  EXPECT_EQ(0, FilterInfoEntriesByKeywords(e, 3, out, words, nullptr, &cancel));
}

TEST(InfoData, SearchOverATreeOfListFiles) {
  // The tree mixes a list with a header and one without, in two folders and with the extension in
  // both cases. The .txt file also mentions gold but must be passed over, and the malformed list
  // must not stop the search.
  Installation::Write("InfoData/tree/a.lst", Block("NewsSend" + std::string(8, '\0'),
                                                   {Entry(20240101, "gold rises"), Entry(20240201, "oil")}));
  Installation::Write("InfoData/tree/sub/b.LST", Block("", {Entry(20240301, "gold and oil", 2)}));
  Installation::Write("InfoData/tree/sub/c.txt", Block("", {Entry(20240301, "gold elsewhere", 3)}));
  Installation::Write("InfoData/tree/sub/bad.lst", "short");
  const CString result = Sys("InfoData/found.dat");
  struct Case {
    std::vector<const char*> words;
    INT32 from, to;
    int cancel;
    int found;
  } cases[] = {
      {{"gold"}, 0, 0, 0, 2},
      {{}, 20240201, 20240331, 0, 2},
      {{"gold"}, 0, 0, INFO_SEARCH_ABORT, 0},
      {{}, 0, 0, 0, 0},
  };
  // Dates of 0 and 0 mean no date limit when there are keywords: gold finds the items of 1 January
  // and 1 March. Without keywords the range decides, and finds those of 1 February and 1 March.
  // With neither, nothing is searched for and the result is 0.
  for (const Case& c : cases) {
    ::DeleteFile(result);
    CStringArray words;
    for (const char* w : c.words) words.Add(w);
    std::atomic<int> cancel{c.cancel};
    EXPECT_EQ(c.found, SearchInfoFiles(GetAppDirectory() + "InfoData/tree/", words, c.from, c.to, "p", "k", "f",
                                       result, "lst", nullptr, &cancel));
    int n = 0;
    delete[] LoadInfoItemFile(&n, result);
    EXPECT_EQ(c.found, n);
  }
  // A second search adds nothing already in the result file.
  CStringArray words;
  words.Add("gold");
  // The last case above left no results behind, so both matches are new to the file here. The
  // folder is also accepted without its closing slash.
  EXPECT_EQ(2, SearchInfoFiles(Sys("InfoData/tree"), words, 0, 0, "p", "k", "f", result, "lst", nullptr, nullptr));
  EXPECT_EQ(0, SearchInfoFiles(Sys("InfoData/tree"), words, 0, 0, "p", "k", "f", result, "lst", nullptr, nullptr));
}

// Loading replaces the map's contents: "old" goes, and the repeated "one" leaves two keys from
// three lines. The return value is not the number of lines; it is 0 for an empty or null text.
TEST(InfoData, LineSet) {
  CMapStringToPtr map;
  map.SetAt("old", nullptr);
  const char text[] = "one\r\ntwo\r\none";
  EXPECT_EQ(130, LoadLineSet(text, (int)std::strlen(text), &map));
  EXPECT_EQ(2, map.GetCount());
  void* v = nullptr;
  EXPECT_FALSE(map.Lookup("old", v));
  EXPECT_EQ(0, LoadLineSet(text, 0, &map));
  EXPECT_EQ(0, LoadLineSet(nullptr, 3, &map));
}

class InfoRequests : public testing::Test {
 protected:
  // Each address value holds two templates separated by a semicolon: the first serves list
  // requests and the second serves single items.
  void SetUp() override {
    Installation::Write("Setting/infopath.ini",
                        Gbk("[A]\r\n上证特色资讯路径=http://x/$jys/%s.htm;it/%s\r\n实时解盘=a;live/%s\r\n"));
    Installation::Write("Setting/secrettree.ini", Gbk("[A]\r\nK=s/%s;t/%s\r\n"));
    SetInfoProviderConfig("A", FALSE);
  }
  // Reads up to the first zero byte, so it suits only fields that are terminated.
  static std::string Text(const BYTE* p) { return std::string(reinterpret_cast<const char*>(p)); }
};

// A request is 420 bytes long: the header, then the joined key fields at 36, the title at 164 and
// the path at 228. Each call returns a new array that the caller must release with delete[].
TEST_F(InfoRequests, RequestBytesOfEachType) {
  StockKey key;
  key.Set(0x1101, "600000");
  InfoListEntry entry = Entry(20240101, "Title");
  entry.m_wMarketType = 0x4001;
  int size = -1;
  BYTE* p = BuildInfoRequest(&key, 7, &size, INFO_REQ_LIST, INFO_KEY_FEATURED, 0x1234, nullptr, "", "", "infopath.ini");
  ASSERT_NE(nullptr, p);
  ASSERT_EQ(420, size);
  // The header is copied out because a byte array need not be aligned for a RequestHeader.
  RequestHeader h;
  std::memcpy(&h, p, sizeof h);
  EXPECT_EQ(0x0502, +h.m_wType);
  EXPECT_EQ(7, h.m_cSequence);
  // The connection number sits above the two lowest bits of the routing byte.
  EXPECT_EQ(CONNECTION_QUOTES << 2, h.m_cRouting);
  EXPECT_EQ(0x1234, +h.m_lRequester);
  EXPECT_EQ(key, h.m_Key);
  EXPECT_EQ(50, +h.m_nCount);
  EXPECT_EQ(0, +h.m_wOption);
  EXPECT_EQ(Gbk("%s特色资讯路径; ; ;infopath.ini"), Text(p + 36));
  EXPECT_EQ("http://x/shase/600000.htm", Text(p + 228));
  delete[] p;

  // The configuration name matches secrettree.ini whatever its case, and the request goes to the
  // information connection. The item template "t/%s" takes the file name alone:
  // "news\20240101-1.txt" without its first five characters gives "t/20240101-1.txt".
  p = BuildInfoRequest(&key, 1, &size, INFO_REQ_ITEM, nullptr, 5, &entry, "A", "K", "SecretTree.INI");
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(CONNECTION_INFO << 2, p[3]);
  EXPECT_EQ("Title", Text(p + 164));
  EXPECT_EQ(" ;A;K;SecretTree.INI", Text(p + 36));
  EXPECT_EQ("t/" + std::string(entry.m_szPath).substr(5), Text(p + 228));
  // The entry holds a start and a length, but the request carries a start and an end: 100 + 50 =
  // 150.
  INT32 range[2];
  std::memcpy(range, p + 24, 8);
  EXPECT_EQ(100, range[0]);
  EXPECT_EQ(150, range[1]);
  delete[] p;

  // Live commentary without a configuration file goes to the item's own market.
  p = BuildInfoRequest(&key, 1, &size, INFO_REQ_ITEM, nullptr, 5, &entry, "A", Gbk("实时解盘").c_str(), "");
  ASSERT_NE(nullptr, p);
  // The entry's market type 0x4001 decides the connection here, although the key names a 0x1101
  // stock. With no template to fill, the entry's path goes out whole.
  EXPECT_EQ(CONNECTION_FUTURES << 2, p[3]);
  EXPECT_EQ(std::string(entry.m_szPath), Text(p + 228));
  delete[] p;

  // A user file needs no stock key: the text passed as key format is itself the path sent, and the
  // joined key fields stay empty. The folder for such files exists afterwards.
  p = BuildInfoRequest(nullptr, 2, &size, INFO_REQ_USER_FILE, "c:\\my\\file.txt", 0, &entry, "", "", "");
  ASSERT_NE(nullptr, p);
  EXPECT_EQ("Title", Text(p + 164));
  EXPECT_EQ("c:\\my\\file.txt", Text(p + 228));
  EXPECT_EQ("", Text(p + 36));
  EXPECT_TRUE(PathExists(GetAppDirectory() + "InfoData\\UsrDefInfo"));
  delete[] p;

  // An item's text is asked by the item's own path, at its range.
  p = BuildInfoRequest(&key, 3, &size, INFO_REQ_TEXT, nullptr, 6, &entry, "A", "K", "SecretTree.INI");
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0x0503, p[0] | p[1] << 8);
  EXPECT_EQ("Title", Text(p + 164));
  EXPECT_EQ("t/" + std::string(entry.m_szPath).substr(5), Text(p + 228));
  delete[] p;

  // Types outside this builder's range give null and also reset the size, so no size from an
  // earlier request is left over. 0x0505 has its own builder, BuildFileDownloadRequest.
  for (WORD type : {WORD(0x0505), WORD(0x1502), WORD(0x0602)}) {
    EXPECT_EQ(nullptr, BuildInfoRequest(&key, 1, &size, type, INFO_KEY_FEATURED, 0, &entry, "A", "", "infopath.ini"));
    EXPECT_EQ(0, size);
  }
  EXPECT_EQ(nullptr, BuildInfoRequest(&key, 1, &size, INFO_REQ_LIST, INFO_KEY_F10, 0, nullptr, "A", "", "infopath.ini"));
}

TEST_F(InfoRequests, DownloadRequestCarriesTheFilesStamp) {
  Installation::Write("Data/day.dat", "x");
  const CString folder = Sys("Data/");
  const BYTE stamp[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(WriteDownloadStamp(stamp, folder, "day.dat", DOWNLOAD_STAMP_FILE));
  // This stamp names a file that does not exist, to show that a stale stamp is neither sent nor
  // kept.
  WriteDownloadStamp(stamp, folder, "gone.dat", DOWNLOAD_STAMP_FILE);
  int size = 0;
  struct Case {
    const char* name;
    BOOL skip;
    DWORD word;
    std::vector<BYTE> expected;
  } cases[] = {
      {"day.dat", FALSE, 0, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 1, 0, 0, 0}},
      {"day.dat", FALSE, 0x11223344, {0x44, 0x33, 0x22, 0x11, 5, 4, 3, 2, 1, 0, 1, 2, 1, 0, 0, 0}},
      {"nosection.dat", FALSE, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"gone.dat", FALSE, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"day.dat", TRUE, 0, std::vector<BYTE>(16, 0)},
  };
  // The stamp field takes the first 12 of the 16 stamp bytes, then 1 as a four-byte number. A
  // nonzero word replaces the first four bytes, lowest byte first, so 0x11223344 becomes 44 33 22
  // 11. Without a usable stamp the 12 bytes are zero but the 1 stays; skip clears all 16.
  for (const Case& c : cases) {
    BYTE* p = BuildFileDownloadRequest(folder + c.name, 3, &size, c.skip, c.word);
    ASSERT_NE(nullptr, p);
    // A download request is the usual 420 bytes followed by 16 more, all zero here.
    EXPECT_EQ(436, size);
    EXPECT_EQ(0x0505, p[0] | p[1] << 8);
    EXPECT_EQ(3, p[2]);
    EXPECT_EQ(51, p[16]);
    EXPECT_EQ(c.expected, std::vector<BYTE>(p + 20, p + 36)) << c.name;
    EXPECT_EQ(c.name, Text(p + 228));
    EXPECT_EQ(std::vector<BYTE>(16, 0), std::vector<BYTE>(p + 420, p + 436));
    delete[] p;
  }
  // The stamp of a file that is gone has been cleared away.
  CStringArray sections;
  // With a null section the call lists the section names, which are the full paths of the stamped
  // files.
  ReadIniSectionKeys(nullptr, sections, folder + DOWNLOAD_STAMP_FILE);
  ASSERT_EQ(1, sections.GetSize());
  EXPECT_EQ(S(folder + "day.dat"), S(sections[0]));
  EXPECT_EQ(nullptr, BuildFileDownloadRequest("", 3, &size, FALSE, 0));
}

TEST_F(InfoRequests, ListAnswerFromTheSimulatorBecomesEntriesAndGroups) {
  char path[] = "/tmp/quelbo-info-list-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const INT32 d = 20240101, e = 20240103;
  std::string longTitle(70, 'T');
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the simulator starts and reads the file.
  std::ofstream(path, std::ios::binary) << Block("kpinfo" + std::string(10, '\0'),
                                                 {Entry(d, "one"), Entry(d, longTitle.c_str(), 2), Entry(0, "undated"),
                                                  Entry(e, "later")});
  SimProcess sim({"--info-list", path});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Ok());
  ASSERT_TRUE(client.Login(kSimDefaultUser, kSimDefaultPassword));
  ByteBuffer record;
  // The login answer has to be taken off the connection first, or the next read would return it in
  // place of the list.
  ASSERT_TRUE(client.Read(record));  // the login answer
  StockKey key;
  key.Set(0x1101, "600000");
  int size = 0;
  BYTE* request = BuildInfoRequest(&key, 4, &size, INFO_REQ_LIST, INFO_KEY_FEATURED, 9, nullptr, "", "", "infopath.ini");
  ASSERT_NE(nullptr, request);
  ASSERT_TRUE(client.Send(ByteBuffer(request, request + size)));
  delete[] request;
  ASSERT_TRUE(client.ReadInflated(record));
  ::unlink(path);

  CommNotify notify{};
  notify.size = sizeof notify;
  notify.kind = COMM_RECEIVED;
  notify.code = COMM_COMPLETE;
  notify.total = (DWORD)record.size();
  // The notification only points at the record's bytes, so the record must stay alive and
  // unchanged while it is parsed.
  notify.data = record.data();
  CPtrArray entries, groups;
  EXPECT_FALSE(GetInfoTypePath(80, &notify, &entries, &groups));  // another info kind
  ASSERT_TRUE(GetInfoTypePath(101, &notify, &entries, &groups));
  ASSERT_EQ(4, entries.GetSize());
  EXPECT_STREQ("undated", static_cast<InfoListEntry*>(entries[2])->m_szTitle);
  // The undated item is among the four entries but belongs to no group, so the groups hold two and
  // one.
  ASSERT_EQ(2, groups.GetSize());
  auto* g0 = static_cast<InfoDateGroup*>(groups[0]);
  auto* g1 = static_cast<InfoDateGroup*>(groups[1]);
  EXPECT_EQ((DWORD)d, g0->m_dwDate);
  ASSERT_EQ(2, g0->m_list.GetSize());
  // The title of 70 letters comes out cut to 62 and terminated.
  EXPECT_EQ(62u, std::strlen(static_cast<InfoListEntry*>(g0->m_list[1])->m_szTitle));
  EXPECT_EQ((DWORD)e, g1->m_dwDate);
  EXPECT_EQ(1, g1->m_list.GetSize());

  // A length that reaches past the record, a record cut short, an unfinished receive.
  ByteBuffer bad = record;
  // The body starts at 420 and its length stands in the four bytes at 416. This value claims 256
  // bytes more than follow. The change is made in a copy, so each later refusal has one cause
  // only.
  const INT32 tooLong = (INT32)(record.size() - 420 + 256);
  std::memcpy(bad.data() + 416, &tooLong, 4);
  notify.data = bad.data();
  EXPECT_FALSE(GetInfoTypePath(101, &notify, &entries, &groups));
  notify.data = record.data();
  // 400 bytes end before the 420 that come ahead of the body.
  notify.total = 400;
  EXPECT_FALSE(GetInfoTypePath(101, &notify, &entries, &groups));
  notify.total = (DWORD)record.size();
  notify.code = COMM_PROGRESS;
  EXPECT_FALSE(GetInfoTypePath(101, &notify, &entries, &groups));
  EXPECT_EQ(4, entries.GetSize());  // untouched by the refusals
  FreeInfoEntryList(entries);
  FreeInfoGroupList(groups);
}

// The title field runs from 144 to 208 and the path from 208 to 400; the name joins the title and
// the last part of the path with a dash. With no terminators and a size of 260, the title gives
// its full 64 characters and the path the 260 - 208 = 52 that remain. At size 100 both fields lie
// beyond the end, so only the dash is left.
TEST_F(InfoRequests, DisplayNameStaysInsideTheBody) {
  std::vector<BYTE> body(400, 0);
  std::strcpy(reinterpret_cast<char*>(body.data() + 144), "Title");
  std::strcpy(reinterpret_cast<char*>(body.data() + 208), "a\\b\\file.txt");
  EXPECT_EQ("Title-file.txt", S(GetInfoFileDisplayName(body.data(), (int)body.size())));
  std::memset(body.data() + 144, 'x', 256);  // unterminated fields
  EXPECT_EQ(std::string(64, 'x') + "-" + std::string(52, 'x'), S(GetInfoFileDisplayName(body.data(), 260)));
  EXPECT_EQ("-", S(GetInfoFileDisplayName(body.data(), 100)));
  EXPECT_EQ("", S(GetInfoFileDisplayName(nullptr, 400)));
}

}  // namespace
