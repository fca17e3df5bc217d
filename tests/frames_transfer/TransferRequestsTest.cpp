// The start-up transfer's requests, byte for byte: which connection asks for the files, the
// plug-in requests from the server's text list and the local copies' versions, mode 2.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chartlib/data/RequestDispatcher.h"
#include "core/settings/IniSettings.h"
#include "core/info/InfoProvider.h"
#include "core/securities/MarketInfo.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "frames/comm/StartupTransfer.h"
#include "tests/core/Installation.h"

namespace {

// Copying the bytes avoids any demand on the alignment of the packet buffer; the value is read in
// the machine's own byte order.
INT32 Int(const BYTE* p, int offset) {
  INT32 n;
  std::memcpy(&n, p + offset, 4);
  return n;
}
WORD Word(const BYTE* p, int offset) {
  WORD w;
  std::memcpy(&w, p + offset, 2);
  return w;
}
// The explicit length keeps zero bytes, which a plain C string constructor would stop at.
std::string IntBytes(INT32 n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

class TransferRequestsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(Installation::Path("Setting"));
    std::filesystem::remove_all(Installation::Path("ExternDll"));
    // The file has to exist, even if empty, before SetMainConnection writes the site block through
    // the settings.
    Installation::Write("Setting/Communication.ini", "");
    SetMainConnection(1);
    // The market list is shared by the whole process, so it is emptied before and after each test.
    FreeAllMarketInfos();
    SetInfoProviderConfig("", FALSE);
  }
  void TearDown() override { FreeAllMarketInfos(); }

  static void SetMainConnection(BYTE id) {
    SiteBlock site{};
    // Connection ids count from 1 and the array from 0: id 2 puts the value 2 into element 1. Id 0
    // leaves no main connection.
    if (id) site.bMainMarket[id - 1] = id;
    CIniSettings settings;
    ASSERT_TRUE(settings.WriteSiteBlock(&site));
  }
  static void AddMarket(WORD type, DWORD date, DWORD crc) {
    auto* m = new MarketInfo(type);
    m->m_wType = type;
    m->m_dwDate = date;
    m->m_dwCrc = crc;
    ASSERT_TRUE(AddMarketInfo(m));
  }
  // The types of a built list, in order.
  static std::vector<WORD> Types(const TransferLists& lists) {
    std::vector<WORD> out;
    // Each request begins with its type as a 16-bit word, which is enough to check the order of a
    // list.
    for (INT_PTR i = 0; i < lists.requests.GetSize(); ++i) out.push_back(Word(static_cast<BYTE*>(lists.requests[i]), 0));
    return out;
  }
  static const BYTE* Find(const TransferLists& lists, WORD type, int nth = 0) {
    for (INT_PTR i = 0; i < lists.requests.GetSize(); ++i) {
      auto* p = static_cast<const BYTE*>(lists.requests[i]);
      // nth counts from 0 and goes down only on a matching type, because && skips the decrement
      // otherwise. With nth 7 the eighth request of that type is returned, or null if there are
      // fewer.
      if (Word(p, 0) == type && nth-- == 0) return p;
    }
    return nullptr;
  }
};

TEST_F(TransferRequestsTest, OnlyTheMainConnectionAsksForTheFiles) {
  // The single 0x0708 at the end comes from the one plug-in name, "a.dll:x", in the list below.
  const std::vector<WORD> kFiles = {0x0505, 0x0505, 0x0505, 0x0505, 0x0505, 0x0505, 0x0708};
  const std::vector<WORD> kDataAndArchives = {0x0806, 0x0803, 0x0801, 0x0808, 0x0808, 0x0808,
                                              0x0808, 0x0808, 0x0808, 0x0808, 0x0808};
  auto join = [](std::vector<std::vector<WORD>> parts) {
    std::vector<WORD> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    BYTE mainConnection;
    WORD loginType;
    std::vector<WORD> expected;
  };
  // The full set is 1 + 7 + 1 + 11 = 20 requests. A login on another connection than the main one
  // gets just 0x0101 and 0x0103, and the information login asks for nothing even when connection 1
  // is the main one.
  const Case cases[] = {
      {1, LOGIN_QUOTES, join({{0x0101}, kFiles, {0x0103}, kDataAndArchives})},
      {2, LOGIN_QUOTES, {0x0101, 0x0103}},
      {2, LOGIN_FUTURES, join({{0x0101}, kFiles, {0x0103}, kDataAndArchives})},
      {1, LOGIN_INFO, {}},
  };
  const CStringArray* texts = nullptr;
  CStringArray list;
  list.Add("a.dll:x");
  texts = &list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginType);
    // The choice is read from the stored settings, so it must be written before the requests are
    // built.
    SetMainConnection(c.mainConnection);
    TransferLists lists;
    TransferContext context{7, 42, texts};
    // The same object is passed for both outputs, so everything lands in one list whose order can
    // be compared; the return value is the number of requests.
    EXPECT_EQ(static_cast<int>(c.expected.size()), BuildStartupRequests(context, c.loginType, 0, lists, lists));
    EXPECT_EQ(c.expected, Types(lists));
    const int connection = GetConnectionIdOfLoginType(c.loginType);
    for (INT_PTR i = 0; i < lists.requests.GetSize(); ++i) {
      auto* p = static_cast<const BYTE*>(lists.requests[i]);
      // The connection id sits in the upper six bits of byte 3, so id 2 appears there as 8 plus
      // whatever the two low bits hold.
      EXPECT_EQ(connection, p[3] >> 2) << Word(p, 0);
      // Byte 2 carries the first context value, here 7, except in plug-in requests, which leave it
      // 0.
      EXPECT_EQ(Word(p, 0) == 0x0708 ? 0 : 7, p[2]);
    }
  }
}

TEST_F(TransferRequestsTest, FileAndDataRequestsAreByteExact) {
  TransferLists lists;
  TransferContext context{9, 42, nullptr};
  BuildStartupRequests(context, LOGIN_QUOTES, 0, lists, lists);

  const BYTE* file = Find(lists, 0x0505, 1);
  ASSERT_NE(nullptr, file);
  // Index 2 is the second file request: the 0x0101 request takes index 0 and the first file index
  // 1.
  EXPECT_EQ(436, lists.lengths[2]);
  EXPECT_EQ(51, Word(file, 16));
  EXPECT_STREQ("Notice.cfg", reinterpret_cast<const char*>(file + 228));

  const BYTE* station = Find(lists, 0x0103);
  ASSERT_NE(nullptr, station);
  const BYTE* block = Find(lists, 0x0806);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(1, Word(block, 16));
  EXPECT_EQ(0, Int(block, 20));  // no local copy

  // This is the last of the eight archives.
  const BYTE* archive = Find(lists, 0x0808, 7);
  ASSERT_NE(nullptr, archive);
  EXPECT_EQ(33, Word(archive, 16));
  EXPECT_STREQ("_selfExternDll.zip", reinterpret_cast<const char*>(archive + 24));
  EXPECT_EQ(23, Int(archive, 280));
}

TEST_F(TransferRequestsTest, ModeTwoAsksForTheDataAgainButArchivesKeepTheirDates) {
  AddMarket(0x1100, 20240105, 0x12345);
  AddMarket(0x1200, 0, 0x777);  // no date: not known
  AddMarket(0x4100, 20240105, 0x99);
  // Both items get a file on disk as well as a stored date, so a zero date in a request can only
  // be the effect of the mode.
  Installation::Write("Setting/sysblock", "x");
  Installation::Write("Setting/selfBlock.zip", "x");
  WriteLastUpdated("sysblock", 20240101);
  WriteLastUpdated("selfBlock.zip", 20231231);

  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    TransferLists lists;
    TransferContext context{1, 42, nullptr};
    BuildStartupRequests(context, LOGIN_QUOTES, mode, lists, lists);
    const BYTE* init = Find(lists, 0x0101);
    ASSERT_NE(nullptr, init);
    EXPECT_EQ(42, Int(init, 4));
    EXPECT_EQ(4, Word(init, 16));  // two known markets
    // Mode 2 clears this word although the same two markets are still counted at offset 16; the
    // details of the first market are therefore compared in mode 0 only.
    EXPECT_EQ(mode == 2 ? 0 : 1, Word(init, 20));
    if (mode == 0) {
      EXPECT_EQ(0x2A09, Word(init, 22));
      EXPECT_EQ(0x1100, Word(init, 24));
      EXPECT_EQ(0x12345, Int(init, 28));
    }
    // The two dates part ways here: mode 2 sends 0 for the system blocks, which asks for them
    // afresh, while the archive sends its stored date in both modes.
    EXPECT_EQ(mode == 2 ? 0 : 20240101, Int(Find(lists, 0x0806), 20));
    EXPECT_EQ(20231231, Int(Find(lists, 0x0808), 20));
  }
}

TEST_F(TransferRequestsTest, PluginRequestsFromTheServerTextList) {
  // A local copy in the saved layout: h, h bytes, the 285-byte part with the version at 20.
  auto saved = [](INT32 h, INT32 version, size_t part) {
    // Filler is written only for lengths 1 to 99. A length of 5000 is thus a claim the file does
    // not fulfil, while 3 gives 4 + 3 + 285 = 292 bytes.
    std::string bytes = IntBytes(h) + std::string(h > 0 && h < 100 ? h : 0, 'z');
    std::string header(285, '\0');
    std::memcpy(header.data() + 20, &version, 4);
    // Cutting the part to 200 bytes still leaves the version at offset 20 in the file, which shows
    // that a complete 285-byte part is required before the version is believed.
    return bytes + header.substr(0, part);
  };
  Installation::Write("ExternDll/a.dll", saved(3, 77, 285));
  Installation::Write("ExternDll/zero.dll", saved(0, 77, 285));
  Installation::Write("ExternDll/big.dll", saved(5000, 77, 285));
  Installation::Write("ExternDll/short.dll", saved(3, 77, 200));
  // The content is as valid as that of a.dll, but the version expected for this name is 0.
  Installation::Write("ExternDll/b.txt", saved(3, 77, 285));

  CStringArray texts;
  for (const char* t : {"a.dll:x", "b.dll", ":c", "zero.dll", "big.dll:y", "short.dll", "b.txt", "..\\x.dll"})
    texts.Add(t);
  // The name has 257 + 4 = 261 characters, while a 292-byte request has 256 bytes left from offset
  // 36, where the name begins.
  texts.Add(CString('n', 257) + ".dll");
  TransferLists lists;
  BuildPluginFileRequests(lists, LOGIN_QUOTES, texts, 42);

  // Nine texts give six requests: ":c" has no name before the colon, and the path and the overlong
  // name are refused. Where the local copy gives no usable version, the file is still requested,
  // with version 0.
  const std::vector<std::pair<std::string, INT32>> expected = {
      {"a.dll", 77}, {"b.dll", 0}, {"zero.dll", 0}, {"big.dll", 0}, {"short.dll", 0}, {"b.txt", 0}};
  ASSERT_EQ(expected.size(), static_cast<size_t>(lists.requests.GetSize()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    auto* p = static_cast<const BYTE*>(lists.requests[i]);
    EXPECT_EQ(292, lists.lengths[i]);
    EXPECT_EQ(0x0708, Word(p, 0));
    EXPECT_EQ(0, p[2]);
    EXPECT_EQ(42, Int(p, 4));
    EXPECT_EQ(272, Word(p, 16));
    EXPECT_EQ(13, Word(p, 20));
    EXPECT_EQ(expected[i].second, Int(p, 24));
    EXPECT_EQ(expected[i].first, std::string(reinterpret_cast<const char*>(p + 36)));
  }
  // SetUp removed the Setting folder, so an entry found here was not left by an earlier test.
  const std::string log = Installation::Read("Setting/runlog.dat");
  EXPECT_NE(std::string::npos, log.find("StartupTransfer")) << "refused names leave an error line";
}

}  // namespace
