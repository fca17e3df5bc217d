/*
 * Checks opening, reading, seeking, renaming and removing of disk files, and the growth and
 * ownership rules of memory files. Disk tests work in a temporary folder that the fixture makes
 * before each test and removes with its contents afterwards. They pass paths with backslashes, and
 * check results either through the file classes or directly on disk.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters with the name it made, so this must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/quelbo-file-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  // A path of the system (backslash separators) inside the test folder.
  CString Path(const char* name) const { return CString(m_dir.c_str()) + "\\" + name; }
  std::string m_dir;
};

}  // namespace

TEST_F(FileTest, OpenFailures) {
  struct Case {
    const char* name;
    CString path;
    UINT flags;
    int cause;
    LONG os;
  };
  // A missing file and a missing folder have different causes, and modeCreate makes the file but
  // not the folder above it.
  const Case cases[] = {
      {"missing file", Path("none.dat"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
      {"missing folder", Path("nodir\\a.dat"), CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
      {"create in missing folder", Path("nodir\\a.dat"), CFile::modeCreate | CFile::modeWrite,
       CFileException::badPath, ERROR_PATH_NOT_FOUND},
      {"folder", CString(m_dir.c_str()), CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    // Open reports failure through its result and fills in the exception object it is given, so e
    // can live on the stack. The constructor further down throws a heap object instead, which the
    // catcher has to delete.
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(c.path, c.flags, &e)) << c.name;
    EXPECT_EQ(e.m_cause, c.cause) << c.name;
    EXPECT_EQ(e.m_lOsError, c.os) << c.name;
    EXPECT_EQ(f.m_hFile, CFile::hFileNull) << c.name;
  }
  try {
    CFile f(Path("none.dat"), CFile::modeRead);
    ADD_FAILURE() << "no exception";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    e->Delete();
  }
}

TEST_F(FileTest, ReadWriteSeek) {
  const CString path = Path("Data.DAT");
  {
    // The block closes the file before it is opened again. The text is cut to "hello" and "!" is
    // added at the new end, leaving 6 bytes.
    CFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.GetPosition(), 11u);
    f.SetLength(5);
    f.SeekToEnd();
    f.Write("!", 1);
  }
  CFile f;
  ASSERT_TRUE(f.Open(Path("data.dat"), CFile::modeReadWrite | CFile::shareDenyNone));  // found whatever the case
  // Read adds no terminator; the zeroed buffer supplies the one the string comparison needs.
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 6u);
  EXPECT_STREQ(buf, "hello!");
  // Two back from the end at 6 is 4, the "o". Reading it moves to 5, so ten back from there would
  // be before the start.
  EXPECT_EQ(f.Seek(-2, CFile::end), 4u);
  EXPECT_EQ(f.Read(buf, 1), 1u);
  EXPECT_EQ(buf[0], 'o');
  try {
    f.Seek(-10, CFile::current);
    ADD_FAILURE() << "seek before the start";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    e->Delete();
  }
  // The name is the one the file was opened with, not the spelling on disk.
  EXPECT_STREQ(f.GetFileName(), "data.dat");
  EXPECT_STREQ(f.GetFileTitle(), "data");
  f.Close();

  // modeNoTruncate keeps what is there; modeCreate alone empties it.
  CFile g(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
  EXPECT_EQ(g.GetLength(), 6u);
  g.Close();
  CFile h(path, CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(h.GetLength(), 0u);
}

TEST_F(FileTest, RenameAndRemove) {
  { CFile f(Path("a.txt"), CFile::modeCreate | CFile::modeWrite); }
  { CFile f(Path("b.txt"), CFile::modeCreate | CFile::modeWrite); }
  // The files were closed by the blocks that made them, so no open handle takes part in the
  // rename.
  CFile::Rename(Path("a.txt"), Path("c.txt"));
  EXPECT_TRUE(std::filesystem::exists(m_dir + "/c.txt"));
  // Runs a callback and returns the cause of its file exception, or -1 if it throws none.
  auto cause = [](auto f) {
    try {
      f();
    } catch (CFileException* e) {
      int c = e->m_cause;
      e->Delete();
      return c;
    }
    return -1;
  };
  // The target exists and must not be replaced. A plain POSIX rename would overwrite it without an
  // error.
  EXPECT_EQ(cause([&] { CFile::Rename(Path("c.txt"), Path("b.txt")); }), CFileException::accessDenied);
  EXPECT_EQ(cause([&] { CFile::Remove(Path("none.txt")); }), CFileException::fileNotFound);
  CFile::Remove(Path("C.TXT"));
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/c.txt"));
}

TEST(CMemFile, GrowAttachDetach) {
  // Memory grows in steps of 4. Writing at 6 after three bytes leaves a gap that must read as
  // zeros, for a length of 7.
  CMemFile m(4);
  m.Write("abc", 3);
  m.Seek(6, CFile::begin);
  m.Write("z", 1);
  EXPECT_EQ(m.GetLength(), 7u);
  m.SeekToBegin();
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 7u);
  EXPECT_EQ(std::string(buf, 7), std::string("abc\0\0\0z", 7));
  // The position was at 7, past the new end, and is pulled back to 2.
  m.SetLength(2);
  EXPECT_EQ(m.GetPosition(), 2u);
  // Detach hands the buffer to the caller, who releases it with free, and leaves the file empty.
  BYTE* p = m.Detach();
  EXPECT_EQ(p[1], 'b');
  free(p);
  EXPECT_EQ(m.GetLength(), 0u);

  BYTE fixed[4] = {'1', '2', '3', '4'};
  // Without a growth step the file works directly on the caller's array and cannot extend it. From
  // position 3, two more bytes would need a fifth one, so the write throws.
  CMemFile a(fixed, sizeof fixed);
  EXPECT_EQ(a.GetLength(), 4u);
  a.Seek(2, CFile::begin);
  a.Write("x", 1);
  EXPECT_EQ(fixed[2], 'x');
  try {
    a.Write("yy", 2);
    ADD_FAILURE() << "fixed buffer grew";
  } catch (CMemoryException* e) {
    e->Delete();
  }
  BYTE grows[2] = {'1', '2'};
  // With a growth step the third byte is accepted although the array holds two, so the data must
  // continue in a larger buffer.
  CMemFile b(grows, sizeof grows, 16);
  b.SeekToEnd();
  b.Write("3", 1);
  EXPECT_EQ(b.GetLength(), 3u);
  EXPECT_EQ(grows[1], '2');
}
