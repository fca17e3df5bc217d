// The saved forms of a command profile: its archive bytes, and the registry archiver that
// keeps those bytes in numbered chunks with a size and an integrity text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "TempDir.h"
#include "platform/platform.h"
#include "res/ids.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/commands/TkRegistryArchiver.h"

namespace {

// 0x24 is 36, the length of the text after it. The escape ends at the T, which is no hex digit.
const char kSignature[] = "\x24Toolkit (v. 2.2.2.1) command profile";  // length prefix, then the text

// Lays each word out with its low byte first, whatever the host's byte order: 0x01020304 becomes
// 04 03 02 01. Zero bytes are kept, since they are appended one at a time.
std::string Words(std::initializer_list<DWORD> words) {
  std::string out;
  for (DWORD w : words)
    for (int i = 0; i < 4; ++i) out += static_cast<char>((w >> (8 * i)) & 0xFF);
  return out;
}

std::string Stored(CTkCommandProfile& profile) {
  CMemFile file;
  {
    // The archive buffers what it writes, so it has to be destroyed at the end of this block
    // before the file's length and bytes are read.
    CArchive ar(&file, CArchive::store);
    EXPECT_TRUE(profile.Serialize(ar));
  }
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Feeds the given bytes to the profile and hands back Serialize's own answer, which the tests use
// to tell a refused stream from an accepted one.
bool Load(CTkCommandProfile& profile, const std::string& bytes) {
  CMemFile file;
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  // Writing leaves the position at the end; without the rewind the load would find nothing.
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  return profile.Serialize(ar);
}

// Basic commands are not counted, so the flag is cleared first. The count is set directly and not
// through CountUse, which leaves the profile's total as it was.
CTkCommandItem* Counted(CTkCommandProfile& profile, UINT nCmdID, DWORD nCount) {
  CTkCommandItem* item = profile.AllocateCommand(nCmdID);
  item->SetBasic(false);
  item->m_nUsageCount = nCount;
  return item;
}

// Reads from the start wherever the position was, and leaves it at the end, so a caller that goes
// on to load from the file has to rewind.
std::string ReadAll(CFile& file) {
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

void Fill(CMemFile& file, const std::string& bytes) {
  // Cutting the file to nothing first keeps the tail of a longer earlier content out when a test
  // reuses it.
  file.SetLength(0);
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

}  // namespace

// The stream is the signature, two version words, four zero words, the total, then pairs of id and
// count closed by an id of 0. An empty profile therefore still writes its total and the closing 0.
TEST(ProfileArchive, StoresTheCountsOfCountedCommandsOnly) {
  CTkCommandProfile empty;
  empty.m_nTotalUsage = 9;
  const std::string head = std::string(kSignature) + Words({0x02020201, 0x202, 0, 0, 0, 0});
  EXPECT_EQ(Stored(empty), head + Words({9, 0}));

  CTkCommandProfile profile;
  // The total is written as it stands and is not worked out from the counts, which add up to
  // something else here.
  profile.m_nTotalUsage = 40;
  Counted(profile, 1001, 3);
  Counted(profile, 1002, 0);                               // nothing to save
  profile.AllocateCommand(1003)->m_nUsageCount = 5;        // basic
  Counted(profile, 1004, 6)->SetUsageFrozen(true);
  Counted(profile, 1005, 7)->SetUsageNotSaved(true);
  Counted(profile, 0xF060, 8);                             // a system command
  Counted(profile, 2000, 0x01020304);
  // Two of the seven commands remain: those with a zero count, basic, frozen, marked as not saved
  // or with a system id are left out.
  EXPECT_EQ(Stored(profile), head + Words({40, 1001, 3, 2000, 0x01020304, 0}));
}

TEST(ProfileArchive, LoadingSetsCountsAndRefusesOtherFormats) {
  CTkCommandProfile profile;
  CTkCommandItem* a = Counted(profile, 1001, 1);
  CTkCommandItem* b = Counted(profile, 1002, 2);
  const std::string head = std::string(kSignature) + Words({0x02020201});

  // Another format word: nothing changes.
  EXPECT_FALSE(Load(profile, head + Words({0x203, 0, 0, 0, 0, 50, 1001, 30, 0})));
  EXPECT_EQ(a->GetUsageCount(), 1u);
  EXPECT_EQ(profile.m_nTotalUsage, 0u);

  // A stream cut short fails and leaves the counts as they were.
  EXPECT_FALSE(Load(profile, head + Words({0x202, 0, 0, 0, 0, 50, 1001, 30, 1002})));
  EXPECT_EQ(a->GetUsageCount(), 1u);

  // Unknown ids are skipped.
  EXPECT_TRUE(Load(profile, head + Words({0x202, 0, 0, 0, 0, 50, 1001, 30, 4444, 9, 1002, 20, 0})));
  EXPECT_EQ(a->GetUsageCount(), 30u);
  EXPECT_EQ(b->GetUsageCount(), 20u);
  EXPECT_EQ(profile.m_nTotalUsage, 50u);
  EXPECT_FALSE(profile.IsCommandKnown(4444));
}

// Byte i goes to lane i mod 4, and each lane is an ELF hash: shift left by 4, add the byte, fold
// the top four bits back. In "ABCDE" lane 0 gets A and E, 0x41 * 16 + 0x45 = 0x455, and the others
// one letter each. With 32 bytes of 0xFF each lane takes eight; the sixth and seventh overflow
// into the top bits and are folded, leaving 0xFF, and the eighth gives 0xFF0 + 0xFF = 0x10EF.
TEST(ArchiveIntegrity, FourElfLanes) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  const Case cases[] = {
      {"", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"ABCDE", "00 00 04 55 00 00 00 42 00 00 00 43 00 00 00 44"},
      {std::string(32, '\xFF'), "00 00 10 EF 00 00 10 EF 00 00 10 EF 00 00 10 EF"},
  };
  for (const Case& c : cases) {
    CTkArchiveIntegrity integrity;
    integrity.Add(reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<UINT>(c.bytes.size()));
    EXPECT_EQ(std::string(static_cast<LPCSTR>(integrity.GetText())), c.text) << c.bytes.size();
  }
}

// ---- The registry ----

namespace {

// Gives each test a registry of its own in a temporary directory, so keys written by one test are
// not found by another.
class RegistryArchive : public testing::Test {
 protected:
  void SetUp() override {
    // The variable has to be set before the reload, which makes the registry start again from the
    // new place.
    setenv("QUELBO_HOME", home.path().c_str(), 1);
    QRegistryReload();
  }
  void TearDown() override {
    QRegistryReload();
    unsetenv("QUELBO_HOME");
  }
  static bool KeyExists(const char* path) {
    HKEY k = nullptr;
    // Opens the key without creating it, so asking does not change the answer of a later call.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }
  TempDir home;
};

const char kKey[] = "Software\\Quelbo\\Test\\Archive";

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // Byte i is 7 * i + 3 modulo 256. As 7 is odd, no value repeats within 256 bytes, and
  // neighbouring 16-byte chunks differ, so a chunk stored under the wrong neighbour's name would
  // show.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

// Copies a key's values and subkeys, and theirs, under another key.
void CopyKey(HKEY from, HKEY to) {
  // Values already in the target stay there, so a caller that needs an exact copy deletes the
  // target first. A failed ASSERT marks the test as failed but leaves just this function.
  for (DWORD i = 0;; ++i) {
    char name[256];
    // The name length is both input and output and would otherwise keep the previous name's
    // length, so it is set anew on each pass. The first call asks for the size alone, and the data
    // is fetched once the buffer fits.
    DWORD nName = sizeof name, type = 0, size = 0;
    if (RegEnumValue(from, i, name, &nName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::string data(size, '\0');
    ASSERT_EQ(RegQueryValueEx(from, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(to, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), size), ERROR_SUCCESS);
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    if (RegEnumKey(from, i, name, sizeof name) != ERROR_SUCCESS) break;
    HKEY subFrom = nullptr, subTo = nullptr;
    ASSERT_EQ(RegOpenKeyEx(from, name, 0, KEY_READ, &subFrom), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyEx(to, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &subTo, nullptr), ERROR_SUCCESS);
    CopyKey(subFrom, subTo);
    RegCloseKey(subTo);
    RegCloseKey(subFrom);
  }
}
// Takes paths under the current user's root; the source must exist, and the target is created when
// it does not.
void CopyKey(const char* from, const char* to) {
  HKEY f = nullptr, t = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, from, 0, KEY_READ, &f), ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, to, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &t, nullptr), ERROR_SUCCESS);
  CopyKey(f, t);
  RegCloseKey(t);
  RegCloseKey(f);
}

}  // namespace

TEST_F(RegistryArchive, ChunksBlocksAndSize) {
  CMemFile file;
  // One byte more than 128 chunks of 16: 2048 bytes fill block 0 and the last byte falls into
  // block 1.
  const std::string bytes = Pattern(2049);
  Fill(file, bytes);
  // Fill leaves the position at the end of the file, so the writer has to store from the first
  // byte regardless of it.
  ASSERT_TRUE(RegistryArchiveWrite(file, kKey));

  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD size = 0, n = sizeof size, type = 0;
  ASSERT_EQ(RegQueryValueEx(k, "data_size", nullptr, &type, reinterpret_cast<BYTE*>(&size), &n), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(size, 2049u);
  struct Chunk {
    const char* block;
    const char* value;
    size_t offset, length;
  };
  // Chunk numbers run on across the blocks and do not restart: byte 2032 is in chunk 0x7F, the
  // last of block 0, and byte 2048 in chunk 0x80, the first of block 1.
  for (const Chunk& c : {Chunk{"block_0x00000000", "data_0x00000000", 0, 16},
                         Chunk{"block_0x00000000", "data_0x0000007F", 2032, 16},
                         Chunk{"block_0x00000001", "data_0x00000080", 2048, 1}}) {
    SCOPED_TRACE(c.value);
    // Twice the size of a chunk, so one stored too long would be read and fail the comparison
    // instead of failing to fit.
    BYTE chunk[32];
    DWORD len = sizeof chunk;
    ASSERT_TRUE(RegReadBinary(k, c.block, c.value, chunk, &len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk), len), bytes.substr(c.offset, c.length));
  }
  BYTE chunk[32];
  DWORD len = sizeof chunk;
  EXPECT_FALSE(RegReadBinary(k, "block_0x00000000", "data_0x00000080", chunk, &len));
  char text[64];
  ASSERT_TRUE(RegReadString(k, nullptr, "data_generator", text, sizeof text));
  EXPECT_STREQ(text, "Toolkit v. 2.2.2.1 registry archiver");
  RegCloseKey(k);
  // The staging key beside the real one is gone after a complete write.
  EXPECT_FALSE(KeyExists("Software\\Quelbo\\Test\\Archive.new"));

  CMemFile back;
  ASSERT_TRUE(RegistryArchiveRead(back, kKey));
  // The reader rewinds the file, so an archive can load from it at once.
  EXPECT_EQ(back.GetPosition(), 0u);
  EXPECT_EQ(ReadAll(back), bytes);
}

TEST_F(RegistryArchive, ReadingChecksSizeChunksAndIntegrity) {
  CMemFile file;
  // Forty bytes make three chunks, of 16, 16 and 8.
  Fill(file, Pattern(40));
  ASSERT_TRUE(RegistryArchiveWrite(file, kKey));
  HKEY block = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quelbo\\Test\\Archive\\block_0x00000000", 0, KEY_ALL_ACCESS,
                         &block),
            ERROR_SUCCESS);
  BYTE chunk[16];
  DWORD len = sizeof chunk;
  // Keeps the good bytes of the second chunk, which the first case needs as the base for its
  // one-bit change.
  ASSERT_TRUE(RegReadBinary(block, nullptr, "data_0x00000001", chunk, &len));

  struct Case {
    const char* name;
    void (*spoil)(HKEY block, BYTE* chunk);
  };
  const Case cases[] = {
      {"one changed byte", [](HKEY b, BYTE* c) {
         // Size and chunk lengths stay right, so the integrity text alone can give this one away.
         c[5] ^= 1;
         RegSetValueEx(b, "data_0x00000001", 0, REG_BINARY, c, 16);
       }},
      {"a chunk too long", [](HKEY b, BYTE*) {
         // 17 bytes is longer than a chunk may be; this one held 8.
         BYTE big[17] = {};
         RegSetValueEx(b, "data_0x00000002", 0, REG_BINARY, big, sizeof big);
       }},
      {"a chunk missing", [](HKEY b, BYTE*) { RegDeleteValue(b, "data_0x00000002"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh, whole write, so its own damage is the one thing wrong with
    // the key.
    Fill(file, Pattern(40));
    ASSERT_TRUE(RegistryArchiveWrite(file, kKey));
    // The write replaces the tree, so the handle from before it no longer stands for the block now
    // stored; it is closed and the key opened again.
    RegCloseKey(block);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quelbo\\Test\\Archive\\block_0x00000000", 0,
                           KEY_ALL_ACCESS, &block),
              ERROR_SUCCESS);
    // The spoiler works on a copy, which keeps its change out of the later cases.
    BYTE copy[16];
    memcpy(copy, chunk, sizeof copy);
    c.spoil(block, copy);
    CMemFile back;
    EXPECT_FALSE(RegistryArchiveRead(back, kKey));
  }
  RegCloseKey(block);

  CMemFile back;
  EXPECT_FALSE(RegistryArchiveRead(back, "Software\\Quelbo\\Test\\Missing"));
  // An empty or null path is refused instead of being taken as the root.
  EXPECT_FALSE(RegistryArchiveRead(back, ""));
  EXPECT_FALSE(RegistryArchiveWrite(back, nullptr));

  // A stored size of 0 reads as an empty stream.
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quelbo\\Test\\Empty", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &k, nullptr),
            ERROR_SUCCESS);
  // No integrity text or block is stored here: with a size of 0 neither is asked for.
  const DWORD zero = 0;
  RegSetValueEx(k, "data_size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
  RegCloseKey(k);
  EXPECT_TRUE(RegistryArchiveRead(back, "Software\\Quelbo\\Test\\Empty"));
  EXPECT_EQ(back.GetLength(), 0u);
}

// A write cut short (the program ended part way, the registry file saved as the last block key
// was closed) leaves a profile that the next start reads whole: the old one, or the new one
// when the cut came while the new values replaced the old ones.
TEST_F(RegistryArchive, AWriteCutShortKeepsAReadableProfile) {
  CTkCommandProfile profile("Main?Frame");
  CTkCommandItem* item = Counted(profile, 1001, 9);
  // With the 301 commands the stream has 37 + 24 + 4 + 301 * 8 + 4 = 2477 bytes, more than the
  // 2048 of one block, so a cut can fall within the first block or before the second.
  for (UINT id = 2000; id < 2300; ++id) Counted(profile, id, id);  // a stream of two blocks
  profile.m_nTotalUsage = 77;
  const std::string key = "Software\\Co_\\App_1\\Tk222\\Profiles\\Main_Frame\\CommandManager";
  const std::string staging = key + ".new";
  // Characters such as ?, * and the tab turn into underscores in the key's path.
  EXPECT_EQ(std::string(static_cast<LPCSTR>(profile.GetRegistryPath("Co*", "App\t1"))), key);
  // The complete values of the new profile, kept aside; then the old one is in place.
  const char kNewer[] = "Software\\Quelbo\\Test\\Newer";
  // The count of command 1001 marks the two profiles: 9 is the new one, set aside under its own
  // key, and 3 the old one, left in place. The count read back then tells which was loaded.
  ASSERT_TRUE(profile.PersistToRegistry("Co*", "App\t1", true));
  CopyKey(key.c_str(), kNewer);
  item->m_nUsageCount = 3;
  ASSERT_TRUE(profile.PersistToRegistry("Co*", "App\t1", true));

  struct Case {
    const char* name;
    std::function<void()> cut;  // leaves the registry as the cut write did
    DWORD expected;             // the count read back afterwards
  };
  auto removeValues = [](const std::string& at, std::initializer_list<const char*> names) {
    for (const char* name : names) ASSERT_TRUE(RegDeleteValueOrKey(HKEY_CURRENT_USER, at.c_str(), name)) << name;
  };
  const Case cases[] = {
      {"while the new values are written: the old ones stay",
       [&] {
         CopyKey(kNewer, staging.c_str());
         // Leaves the staging key with the first 64 chunks of block 0 and neither closing text, as
         // if the write had stopped halfway through that block.
         ASSERT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, (staging + "\\block_0x00000001").c_str()), ERROR_SUCCESS);
         for (UINT chunk = 0x40; chunk < 0x80; ++chunk) {
           CString name;
           name.Format("data_0x%08X", chunk);
           removeValues(staging + "\\block_0x00000000", {name});
         }
         removeValues(staging, {"data_integrity", "data_generator"});
       },
       3},
      {"before the integrity text: the old ones stay",
       [&] {
         CopyKey(kNewer, staging.c_str());
         // Every chunk is there, but a staged set without its integrity text does not count as
         // complete, so the old key is read.
         removeValues(staging, {"data_integrity", "data_generator"});
       },
       3},
      {"while they replace the old tree: the complete new set is read",
       [&] {
         CopyKey(kNewer, staging.c_str());
         // CopyKey only adds and overwrites, so the old tree has to go first; otherwise its values
         // would fill the gaps cut out below.
         ASSERT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS);
         CopyKey(kNewer, key.c_str());
         ASSERT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, (key + "\\block_0x00000001").c_str()), ERROR_SUCCESS);
         // The real key now stops after chunk 0x4F, while the staging key is whole, and it is the
         // staged set that must be read.
         for (UINT chunk = 0x50; chunk < 0x80; ++chunk) {
           CString name;
           name.Format("data_0x%08X", chunk);
           removeValues(key + "\\block_0x00000000", {name});
         }
       },
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.cut();
    // The next start reads the registry from its file.
    QRegistryReload();
    // Finding the staging key after the reload shows that the cut state reached the registry's
    // file.
    ASSERT_TRUE(KeyExists(staging.c_str()));
    // Clears the marker, so the count checked next must come from the registry and not from
    // memory.
    item->m_nUsageCount = 0;
    ASSERT_TRUE(profile.PersistToRegistry("Co*", "App\t1", false));
    EXPECT_EQ(item->GetUsageCount(), c.expected);
    // Both profiles store the same count for this command, so the expected value does not depend
    // on the case.
    EXPECT_EQ(profile.GetCommand(2150)->GetUsageCount(), 2150u);
    // Put the first profile back for the next case: a whole write clears the staging key.
    item->m_nUsageCount = 3;
    ASSERT_TRUE(profile.PersistToRegistry("Co*", "App\t1", true));
    EXPECT_FALSE(KeyExists(staging.c_str()));
  }
}

TEST_F(RegistryArchive, AProfileFromResourcesKeepsItsStatisticsAcrossRuns) {
  // One run: the frame's menu and tool bar become its profile, two commands are counted and
  // used, and the statistics go to the layout archive and to the registry.
  auto imported = [](CTkCommandProfile& profile) {
    EXPECT_TRUE(profile.LoadMenuResource(IDM_COMMANDS));
    EXPECT_TRUE(profile.LoadToolBarResource(MAKEINTRESOURCE(IDR_TOOLS)));
    // The list ends with 0. These two commands become counted, while ID_VIEW_GRID is left out and
    // stays basic.
    const UINT counted[] = {ID_PAGE_OPEN, ID_EDIT_PLAIN, 0};
    EXPECT_TRUE(profile.SetBasicCommands(counted, false));
  };
  std::string archive;
  {
    // This profile ends with the block, so the later run has nothing but the archive bytes and the
    // registry to restore from.
    CTkCommandProfile profile("Quelbo");
    imported(profile);
    for (UINT id : {ID_PAGE_OPEN, ID_PAGE_OPEN, ID_EDIT_PLAIN, ID_VIEW_GRID}) profile.GetCommand(id)->CountUse();
    // Four uses give a total of 3, because the use of the basic ID_VIEW_GRID is not counted.
    EXPECT_EQ(profile.m_nTotalUsage, 3u);
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      EXPECT_TRUE(profile.Serialize(ar));
    }
    archive = ReadAll(file);
    ASSERT_TRUE(profile.PersistToRegistry("Vendor", "Quelbo", true));
  }
  // The next run imports the same resources and reads the statistics back, both ways.
  for (bool fromRegistry : {false, true}) {
    SCOPED_TRACE(fromRegistry ? "registry" : "archive");
    CTkCommandProfile profile("Quelbo");
    // The import has to come before the load, which skips ids the profile does not know and would
    // otherwise drop every count.
    imported(profile);
    if (fromRegistry) {
      ASSERT_TRUE(profile.PersistToRegistry("Vendor", "Quelbo", false));
    } else {
      CMemFile file;
      Fill(file, archive);
      file.SeekToBegin();
      CArchive ar(&file, CArchive::load);
      ASSERT_TRUE(profile.Serialize(ar));
    }
    EXPECT_EQ(profile.m_nTotalUsage, 3u);
    EXPECT_EQ(profile.GetCommand(ID_PAGE_OPEN)->GetUsageCount(), 2u);
    EXPECT_EQ(profile.GetCommand(ID_EDIT_PLAIN)->GetUsageCount(), 1u);
    EXPECT_EQ(profile.GetCommand(ID_VIEW_GRID)->GetUsageCount(), 0u);  // basic: never counted
    // 2 of 3 uses is 66.67 percent, cut down to 66.
    EXPECT_EQ(profile.GetCommand(ID_PAGE_OPEN)->GetUsagePercent(), 66u);
  }
}
