/*
 * Covers unpacking zip archives through a loaded library, the archive names per path type, calls
 * into data plugins and the buffer passed to them. Archives are built in memory, written to a
 * scratch folder and unpacked into its out subfolder, where the results are read back. The plugin
 * tests load real libraries by name, one without the wanted export and one that reads an input
 * buffer and fills an output buffer. The last test checks the buffer's allocation and ownership
 * rules without a plugin.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "FilesTestUtil.h"
#include "core/base/Paths.h"
#include "core/files/ExtDataDll.h"
#include "core/files/QuarnLoader.h"
#include "platform/sys/files/PathMap.h"

namespace {

// A zip archive of stored entries (name, content).
Bytes MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The central directory grows beside the local entries, because each of its records needs the
  // offset of an entry just written, yet it must follow all of them in the file.
  Bytes zip, central;
  for (auto& [name, content] : entries) {
    const unsigned crc = unsigned(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size())));
    const unsigned offset = unsigned(zip.size());
    Bytes local(30, 0);
    // The method field at offset 8 stays zero, which means stored; that is why the compressed and
    // the plain size below are the same number.
    Put32(local, 0, 0x04034b50), Put16(local, 4, 20), Put32(local, 14, crc);
    Put32(local, 18, unsigned(content.size())), Put32(local, 22, unsigned(content.size()));
    Put16(local, 26, unsigned(name.size()));
    zip.insert(zip.end(), local.begin(), local.end());
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), content.begin(), content.end());
    Bytes dir(46, 0);
    Put32(dir, 0, 0x02014b50), Put16(dir, 4, 20), Put16(dir, 6, 20), Put32(dir, 16, crc);
    Put32(dir, 20, unsigned(content.size())), Put32(dir, 24, unsigned(content.size()));
    // Offset 42 points back to the entry's local header: 0 for the first entry, and for a second
    // one after "a.txt" with "alpha" 30 + 5 + 5 = 40.
    Put16(dir, 28, unsigned(name.size())), Put32(dir, 42, offset);
    central.insert(central.end(), dir.begin(), dir.end());
    central.insert(central.end(), name.begin(), name.end());
  }
  const unsigned dirOffset = unsigned(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  Bytes end(22, 0);
  // The end record gives the entry count twice, for this disk and in total; both agree in a
  // single-part archive.
  Put32(end, 0, 0x06054b50), Put16(end, 8, unsigned(entries.size())), Put16(end, 10, unsigned(entries.size()));
  Put32(end, 12, unsigned(central.size())), Put32(end, 16, dirOffset);
  zip.insert(zip.end(), end.begin(), end.end());
  return zip;
}

TEST(QuarnLoader, UnzipsThroughTheLibraryAndRefusesEscapingEntries) {
  CQuarnLoader* loader = GetQuarnLoader();
  ASSERT_NE(loader, nullptr);
  // A second request returns the same shared loader.
  EXPECT_EQ(GetQuarnLoader(), loader);
  ASSERT_NE(loader->m_hModule, nullptr);
  ASSERT_NE(loader->m_pfnUnZip, nullptr);

  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    // 1 when the archive is unpacked, 0 when it is refused.
    int result;
  } cases[] = {
      {"plain archive",
       {{"a.txt", "alpha"}, {"sub/", ""}, {"sub/deep/b.dat", "beta"}, {"\xD2\xF8\xD0\xD0.blk", "bank"}},  // 银行.blk
       1},
      {"parent part", {{"ok.txt", "x"}, {"sub/../../evil.txt", "evil"}}, 0},
      {"absolute name", {{"/tmp/quelbo_evil.txt", "evil"}}, 0},
      {"backslash parent", {{"..\\evil.txt", "evil"}}, 0},
      {"drive name", {{"C:\\evil.txt", "evil"}}, 0},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string archive = dir.File("in.zip");
    WriteBytes(archive, MakeZip(c.entries));
    // The target lies one level below the scratch folder, so an entry climbing out of it would
    // still land where the test can look.
    std::filesystem::create_directories(dir.Path() / "out");
    EXPECT_EQ(loader->UnZip(archive.c_str(), dir.File("out").c_str()), c.result) << c.name;
    if (c.result) {
      EXPECT_EQ(ReadBytes(dir.File("out/a.txt")), Bytes({'a', 'l', 'p', 'h', 'a'}));
      EXPECT_EQ(ReadBytes(dir.File("out/sub/deep/b.dat")).size(), 4u);
      // A GBK name lands in UTF-8, the form the program's paths take on disk, so that a listing
      // of the folder gives the name back as it was.
      EXPECT_EQ(ReadBytes(dir.File("out/\xE9\x93\xB6\xE8\xA1\x8C.blk")).size(), 4u);  // 银行.blk
      // The GBK path must map to the very file just unpacked, or code that opens it by its GBK
      // name would miss it.
      EXPECT_EQ(QMapPath(dir.File("out/\xD2\xF8\xD0\xD0.blk").c_str()), dir.File("out/\xE9\x93\xB6\xE8\xA1\x8C.blk"));
    } else {
      // Refused as a whole: nothing lands, inside or outside.
      EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "out")) << c.name;
      // Both sub/../../evil.txt and ..\evil.txt, taken from the out folder, lead to this path.
      EXPECT_FALSE(std::filesystem::exists(dir.Path() / "evil.txt")) << c.name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/quelbo_evil.txt"));

  ScratchDir dir;
  // A hundred equal letters contain no zip signature, so the file exists but is no archive.
  WriteBytes(dir.File("bad.zip"), Bytes(100, 'z'));
  EXPECT_EQ(loader->UnZip(dir.File("bad.zip").c_str(), dir.File("").c_str()), 0);
  EXPECT_EQ(loader->UnZip(dir.File("none.zip").c_str(), dir.File("").c_str()), 0);
  EXPECT_EQ(loader->UnZip(dir.File("bad.zip").c_str(), dir.File("nofolder").c_str()), 0);

  // A loader constructed directly, with no other call made on it, answers 0 as well.
  CQuarnLoader unloaded;
  EXPECT_EQ(unloaded.UnZip(dir.File("bad.zip").c_str(), dir.File("").c_str()), 0);
}

TEST(QuarnLoader, ArchiveNames) {
  const std::pair<UINT, const char*> cases[] = {
      {PATH_SETTING, "_selfSetting.zip"}, {PATH_SELF_DIR, "_selfSelfDir.zip"},
      {PATH_EXTERN_DLL, "_selfExternDll.zip"}, {PATH_SPLIT, "_selfSplitDir.zip"},
      {PATH_SPLIT_RESTORE, "_selfSplitRestoreDir.zip"}, {PATH_SPLIT_SETTING, "_selfSplitSetting.zip"},
      {PATH_MARKET_BLOCK, "selfBlock.zip"}, {PATH_FACE, "_selfFace.zip"}, {PATH_BLOCK, ""}, {29, ""}};
  // PATH_BLOCK and the number 29 have no archive and give an empty name.
  for (auto& [type, name] : cases) EXPECT_EQ(GetArchiveNameOfPathType(type), CString(name)) << type;
}

TEST(ExtDataDll, MissingLibraryOrExportAnswersZero) {
  COutDataBuffer input;
  input.SetText("abc");
  CExtDataDll missing("NoSuchPlugin.dll");
  EXPECT_EQ(missing.m_hModule, nullptr);
  EXPECT_EQ(missing.GetOutData(&input, nullptr, 1), 0);
  CExtDataDll noExport("Quarn.dll");  // loads, but has no GetOutData
  EXPECT_NE(noExport.m_hModule, nullptr);
  // Holds whether or not the second Load reports success, as long as no GetOutData pointer is
  // found.
  EXPECT_FALSE(noExport.Load("Quarn.dll") && noExport.m_pfnGetOutData);
  EXPECT_EQ(noExport.GetOutData(&input, nullptr, 1), 0);
  EXPECT_EQ(GetInfoDataDll()->GetOutData(&input, nullptr, 257), 0);
}

TEST(ExtDataDll, PluginSeesTheBufferAndFillsTheContext) {
  CExtDataDll* dll = GetCommandDataDll("OutDataProbe.dll");
  // Asking again under the same name gives the same object, so the pointer stays usable for the
  // calls below.
  ASSERT_EQ(GetCommandDataDll("OutDataProbe.dll"), dll);
  ASSERT_NE(dll->m_pfnGetOutData, nullptr);
  COutDataBuffer input;
  ASSERT_TRUE(input.SetText("quelbo"));
  // The text has 6 letters; the 7 expected by the next call matches its size with the terminator,
  // which SetText counts.
  EXPECT_EQ(dll->GetOutData(&input, nullptr, 1), 6);
  EXPECT_EQ(dll->GetOutData(&input, nullptr, 3), 7);
  COutDataBuffer output;
  // The plugin's output memory comes from this callback, which accepts only kind 0 and a positive
  // size and returns zeroed bytes.
  output.m_pfnAlloc = [](intptr_t n, int kind) -> void* { return kind == 0 && n > 0 ? std::calloc(1, size_t(n)) : nullptr; };
  ASSERT_EQ(dll->GetOutData(&input, &output, 2), 1);
  EXPECT_STREQ(static_cast<const char*>(output.m_pData), "QUELBO");
  EXPECT_TRUE(output.IsValid());
}

TEST(OutDataBuffer, ResizeAndText) {
  // Static, so that the lambda can count without a capture and still convert to the plain function
  // pointer m_pfnAlloc.
  static int allocations = 0;
  auto counting = [](intptr_t n, int kind) -> void* {
    ++allocations;
    return kind == 0 && n > 0 ? std::calloc(1, size_t(n)) : nullptr;
  };
  auto failing = [](intptr_t, int) -> void* { return nullptr; };

  COutDataBuffer owned;
  owned.m_pfnAlloc = counting;
  owned.Resize(8);
  EXPECT_TRUE(owned.IsValid());
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(static_cast<BYTE*>(owned.m_pData)[7], 0);
  owned.Resize(8);  // same size: the data stays
  EXPECT_EQ(allocations, 1);
  owned.Resize(0);
  EXPECT_FALSE(owned.IsValid());
  EXPECT_EQ(owned.m_nSize, 0);
  // Even an empty text takes one byte, for its terminator.
  ASSERT_TRUE(owned.SetText(""));
  EXPECT_EQ(owned.m_nSize, 1);

  COutDataBuffer starved;
  starved.m_pfnAlloc = failing;
  // When the allocator returns null, SetText reports failure and the buffer stays invalid.
  EXPECT_FALSE(starved.SetText("abc"));
  EXPECT_FALSE(starved.IsValid());

  // A buffer that does not own its data neither frees nor forgets it.
  int value = 2;
  // Constructed with 0, the buffer only borrows: the pointer below refers to a stack variable,
  // which must never reach a heap release.
  COutDataBuffer borrowed(0);
  borrowed.m_pData = &value;
  borrowed.Free();
  borrowed.Resize(-1);
  EXPECT_EQ(borrowed.m_pData, &value);
  EXPECT_FALSE(borrowed.IsValid());  // size 0: the closing call's form
}

}  // namespace
