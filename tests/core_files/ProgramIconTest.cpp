/*
 * Checks replacing the main icon inside a PE program, exporting it to an .ico file and the
 * messages for result codes. Helpers build the inputs from the inside out: resource directories
 * first, then the PE file around them, plus a matching .ico file. The failure test damages one
 * property at a time and expects a distinct code range and an unchanged program. The success test
 * replaces the icon and proves it by exporting it again; the last test exports from the running
 * program.
 */
#include "core/files/ProgramIcon.h"

#include <gtest/gtest.h>

#include <map>

#include "FilesTestUtil.h"

namespace {

// The file offset and the virtual address differ on purpose, so code must convert between them:
// address 0x3010 is file offset 0x410.
constexpr unsigned kRsrcFile = 0x400, kRsrcVa = 0x3000;

struct Resource {
  unsigned type, id;
  Bytes data;
};

// A resource section at virtual address kRsrcVa: root, type, id and language directories,
// data entries, then the data.
Bytes BuildResources(const std::vector<Resource>& items) {
  // The map sorts by type number, so icons (3) come before groups (14) whatever the order of the
  // items; the pointers refer to the caller's vector.
  std::map<unsigned, std::vector<const Resource*>> types;
  for (const Resource& r : items) types[r.type].push_back(&r);
  Bytes s(16 + 8 * types.size(), 0);
  // Offset 14 of a directory holds the number of entries with numeric ids; the count of named
  // entries at 12 stays zero.
  Put16(s, 14, unsigned(types.size()));
  unsigned t = 0;
  std::vector<std::pair<size_t, const Resource*>> dataEntries;
  for (auto& [type, list] : types) {
    const size_t typeDir = s.size();
    // The high bit marks the target as another directory, and the remaining bits are its offset
    // from the start of the section.
    Put32(s, 16 + t * 8, type), Put32(s, 20 + t * 8, unsigned(0x80000000 | typeDir));
    ++t;
    s.resize(typeDir + 16 + 8 * list.size(), 0);
    Put16(s, typeDir + 14, unsigned(list.size()));
    for (size_t k = 0; k < list.size(); ++k) {
      const size_t langDir = s.size();
      Put32(s, typeDir + 16 + k * 8, list[k]->id), Put32(s, typeDir + 20 + k * 8, unsigned(0x80000000 | langDir));
      s.resize(langDir + 24, 0);
      Put16(s, langDir + 14, 1);
      Put32(s, langDir + 16, 0x804);
      const size_t entry = s.size();
      // Without the high bit the offset leads to a data entry, which ends the walk through the
      // three levels.
      Put32(s, langDir + 20, unsigned(entry));
      s.resize(entry + 16, 0);
      dataEntries.emplace_back(entry, list[k]);
    }
  }
  // Data goes in last, after all directories have their final size, so each address can be taken
  // from the current end of the section.
  for (auto& [entry, r] : dataEntries) {
    // Unlike the directory offsets, this is a virtual address, hence the added kRsrcVa.
    Put32(s, entry, unsigned(kRsrcVa + s.size()));
    Put32(s, entry + 4, unsigned(r->data.size()));
    s.insert(s.end(), r->data.begin(), r->data.end());
  }
  return s;
}

// A PE file with a ".text" section holding the bytes ".rsrc" and, when `rsrc` is not empty,
// the resource section.
Bytes BuildPe(const Bytes& rsrc) {
  Bytes b(kRsrcFile, 0);
  b[0] = 'M', b[1] = 'Z';
  // Offset 0x3C of the file tells where the PE signature starts.
  Put32(b, 0x3C, 0x40);
  b[0x40] = 'P', b[0x41] = 'E';
  Put16(b, 0x46, rsrc.empty() ? 1 : 2);
  // 0x40 + 4 bytes of signature + 20 bytes of file header = 0x58: the optional header's size is
  // left at zero, so the section table follows directly.
  const size_t text = 0x58;
  std::memcpy(&b[text], ".text", 5);
  // The three fields are the section's virtual address, its size in the file and its file offset.
  Put32(b, text + 12, 0x1000), Put32(b, text + 16, 0x100), Put32(b, text + 20, 0x200);
  // This lies inside .text, whose data starts at 0x200, so a plain search for the name would find
  // it even in a program without a resource section.
  std::memcpy(&b[0x210], "xx.rsrc\0yy", 10);
  if (!rsrc.empty()) {
    const size_t sec = text + 40;
    std::memcpy(&b[sec], ".rsrc", 5);
    Put32(b, sec + 12, kRsrcVa), Put32(b, sec + 16, unsigned(rsrc.size())), Put32(b, sec + 20, kRsrcFile);
    b.insert(b.end(), rsrc.begin(), rsrc.end());
  }
  return b;
}

Bytes Image(size_t size, unsigned char fill) { return Bytes(size, fill); }

// Group data: header, then one 14-byte entry per (size, icon id).
Bytes Group(const std::vector<std::pair<unsigned, unsigned>>& entries, unsigned type = 1) {
  Bytes g(6, 0);
  Put16(g, 2, type), Put16(g, 4, unsigned(entries.size()));
  for (auto& [size, id] : entries) {
    const size_t at = g.size();
    g.resize(at + 14, 0);
    g[at] = 16, g[at + 1] = 16;
    // Planes, bit count, byte size and icon id; the id is what links the entry to a separate icon
    // resource.
    Put16(g, at + 4, 1), Put16(g, at + 6, 32), Put32(g, at + 8, size), Put16(g, at + 12, id);
  }
  return g;
}

// An .ico file with images of the given sizes, filled with `fill`.
Bytes Ico(const std::vector<unsigned>& sizes, unsigned char fill, unsigned char width = 32) {
  Bytes ico(6 + 16 * sizes.size(), 0);
  Put16(ico, 2, 1), Put16(ico, 4, unsigned(sizes.size()));
  unsigned offset = unsigned(ico.size());
  for (size_t k = 0; k < sizes.size(); ++k) {
    ico[6 + k * 16] = width, ico[7 + k * 16] = width;
    // For sizes 40 and 60 the images start at 6 + 2 * 16 = 38 and at 78.
    Put32(ico, 6 + k * 16 + 8, sizes[k]), Put32(ico, 6 + k * 16 + 12, offset);
    offset += sizes[k];
  }
  for (unsigned size : sizes) ico.insert(ico.end(), size, fill);
  return ico;
}

Bytes GoodProgram() {
  return BuildPe(BuildResources({{14, 10111, Group({{40, 1}, {60, 2}})},
                                 {3, 1, Image(40, 0xA1)},
                                 {3, 2, Image(60, 0xA2)}}));
}

TEST(ProgramIcon, ReplaceFailuresLeaveTheProgram) {
  Bytes outside = GoodProgram();
  Put32(outside, 0x58 + 40 + 20, 0x7FFFFF00);  // resource section's file offset beyond the file
  Bytes badEntry = BuildPe(BuildResources({{14, 10111, Group({{40, 1}})}, {3, 1, Image(40, 1)}}));
  // The group's data entry's address far outside the section.
  {
    const Bytes rsrc = BuildResources({{14, 10111, Group({{40, 1}})}, {3, 1, Image(40, 1)}});
    // first data entry follows the three directories of the first type
    size_t entry = 0;
    // The group's data entry is recognised by its size field of 20, a 6-byte header and one
    // 14-byte entry. Steps of 4 suffice because the directories and data entries have sizes
    // divisible by 8.
    for (size_t at = 0; at + 8 <= rsrc.size(); at += 4)
      if (Get32(rsrc, at) >= kRsrcVa && Get32(rsrc, at + 4) == 6 + 14) {
        entry = at;
        break;
      }
    ASSERT_NE(entry, 0u);
    // Adding kRsrcFile turns the offset within the section into one within the program file.
    Put32(badEntry, kRsrcFile + entry, 0xFFFFFF00);
  }
  struct Case {
    const char* name;
    Bytes program;
    Bytes ico;
    int code;
  } cases[] = {
      {"no resource section, only the text .rsrc", BuildPe({}), Ico({40, 60}, 7), -3},
      {"section offset outside the file", outside, Ico({40, 60}, 7), -3},
      {"no group icons", BuildPe(BuildResources({{3, 1, Image(40, 1)}})), Ico({40}, 7), -4},
      {"no icons", BuildPe(BuildResources({{14, 10111, Group({{40, 1}})}})), Ico({40}, 7), -6},
      {"group names a missing icon",
       BuildPe(BuildResources({{14, 10111, Group({{40, 1}, {60, 9}})}, {3, 1, Image(40, 1)}})), Ico({40, 60}, 7),
       -6},
      {"group data outside the file", badEntry, Ico({40}, 7), -4},
      {"no main group",
       BuildPe(BuildResources({{14, 10112, Group({{40, 1}})}, {3, 1, Image(40, 1)}})), Ico({40}, 7), -7},
      {"count differs", GoodProgram(), Ico({40}, 7), -8},
      {"icon file ends early", GoodProgram(), [] { Bytes i = Ico({40, 60}, 7); i.resize(i.size() - 1); return i; }(),
       -8},
      {"image one byte larger", GoodProgram(), Ico({40, 61}, 7), -9},
  };
  for (Case& c : cases) {
    ScratchDir dir;
    const std::string program = dir.File("prog.exe"), ico = dir.File("new.ico");
    WriteBytes(program, c.program);
    WriteBytes(ico, c.ico);
    EXPECT_EQ(ReplaceProgramIcon(program.c_str(), ico.c_str()), c.code) << c.name;
    // After each failure the program must match its original bytes, so checks have to come before
    // the first write.
    EXPECT_EQ(ReadBytes(program), c.program) << c.name;
  }
  ScratchDir dir;
  EXPECT_EQ(ReplaceProgramIcon("", dir.File("x.ico").c_str()), 0);
  // A program that cannot be found gives -1, and a missing icon file beside a good program gives
  // -2.
  EXPECT_EQ(ReplaceProgramIcon(dir.File("none.exe").c_str(), dir.File("x.ico").c_str()), -1);
  WriteBytes(dir.File("prog.exe"), GoodProgram());
  EXPECT_EQ(ReplaceProgramIcon(dir.File("prog.exe").c_str(), dir.File("x.ico").c_str()), -2);
}

TEST(ProgramIcon, SmallerImagesReplaceAndExportBack) {
  ScratchDir dir;
  const std::string program = dir.File("prog.exe"), ico = dir.File("new.ico");
  WriteBytes(program, GoodProgram());
  // Each image has to fit the place of the one it replaces: 30 bytes go into 40, and 60 fill the
  // second exactly, where 61 gave -9.
  WriteBytes(ico, Ico({30, 60}, 0x55, 24));
  ASSERT_EQ(ReplaceProgramIcon(program.c_str(), ico.c_str()), 1);

  const std::string exported = dir.File("out/sub/main.ico");
  // The folders out and sub do not exist yet, so the export has to create them.
  ASSERT_TRUE(ExportProgramIconFrom(program.c_str(), exported.c_str()));
  const Bytes out = ReadBytes(exported);
  // 6 + 32 + 30 + 60 = 128 bytes: the first image is exported at its new size of 30, not at the 40
  // it replaced.
  ASSERT_EQ(out.size(), 6u + 2 * 16 + 30 + 60);
  EXPECT_EQ(Get16(out, 4), 2u);
  EXPECT_EQ(out[6], 24);  // the group entry took the icon file's width
  EXPECT_EQ(Get32(out, 6 + 8), 30u);
  EXPECT_EQ(Get32(out, 6 + 12), 6u + 16 * 2);
  EXPECT_EQ(Get32(out, 6 + 16 + 12), 6u + 16 * 2 + 30);
  EXPECT_EQ(Get16(out, 6 + 4), 0u);  // planes and bit count are not carried
  EXPECT_EQ(out[6 + 32], 0x55);
  EXPECT_EQ(out.back(), 0x55);

  EXPECT_FALSE(ExportProgramIconFrom(dir.File("none.exe").c_str(), exported.c_str()));
}

TEST(ProgramIcon, Messages) {
  // The text is GBK, and the literal is split before "a.exe" because a is a hex digit and would
  // extend the escape.
  EXPECT_EQ(GetReplaceIconMessage(-3, "a.exe"),
            CString("\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA" "a.exe\xCE\xC4\xBC\xFE\xB2\xBB\xBA\xCF\xB7\xA8(\xCE\xDE\xD7\xCA\xD4\xB4\xB6\xCE)!"));  // 更改失败：a.exe文件不合法(无资源段)!
  // A code without a message of its own gets a general text that leaves out the program name.
  EXPECT_EQ(GetReplaceIconMessage(5, "a"), CString("\xCE\xB4\xD6\xAA\xB5\xC4\xB7\xB5\xBB\xD8"));  // 未知的返回
}

}  // namespace

namespace {

// The running program keeps its main icon as a picture in its resource table (a PNG here):
// the export wraps it as the one image of an icon directory.
TEST(ProgramIcon, ExportsTheRunningProgramsIcon) {
  ScratchDir dir;
  const std::string path = dir.File("icons/main.ico");
  ASSERT_TRUE(ExportProgramIcon(path.c_str()));
  const Bytes ico = ReadBytes(path);
  ASSERT_GT(ico.size(), 22u + 8);
  EXPECT_EQ(Get16(ico, 0), 0u);
  EXPECT_EQ(Get16(ico, 2), 1u);
  EXPECT_EQ(Get16(ico, 4), 1u);
  EXPECT_EQ(Get32(ico, 6 + 12), 22u);
  // 22 bytes are the header of 6 and one entry of 16; the rest of the file must be the image.
  EXPECT_EQ(Get32(ico, 6 + 8), ico.size() - 22);
  // The second byte of the PNG signature is P.
  EXPECT_EQ(ico[22 + 1], 'P');
}

}  // namespace
