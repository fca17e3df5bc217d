// Info texts answered from the local info files, and received info texts kept where they
// are answered from.
#include <gtest/gtest.h>

#include <string>

#include "LocalStoreFixture.h"
#include "core/base/Folders.h"
#include "core/info/InfoProvider.h"
#include "core/base/Paths.h"
#include "datastore/local/LocalAnswerStore.h"
#include "platform/platform.h"

namespace {

// The second and third fields name the folders that NewsFolder builds, so files written there are
// the ones a request with this key finds.
const char kKeyText[] = "%s\xD0\xC2\xCE\xC5;kpinfo;News;infopath.ini";  // %s新闻

CString NewsFolder() { return GetPathOfType(PATH_INFO_DATA) + "kpinfo\\News\\"; }

// The folder is created first from the path up to and including its last backslash. An existing
// file is overwritten.
void WriteText(const CString& path, const std::string& text) {
  CreatePathFolders(path.Left(path.ReverseFind('\\') + 1), TRUE);
  CFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
  file.Write(text.data(), static_cast<UINT>(text.size()));
  file.Close();
}

bool Exists(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  file.Close();
  return true;
}

// Lays out a request of 420 bytes: a head of 20, then a zeroed body with the range at 24 and 28,
// the key at 36, the title at 164 and the path at 228. The texts are copied unchecked, so with its
// closing null the key must fit 128 bytes, the title 64 and the path 192. Passing fewer units than
// 50 leaves the buffer at its full length.
Bytes InfoRequest(WORD type, const char* keyText, const char* title, const char* path, INT32 start = 0,
                  INT32 end = 0, SHORT units = 50) {
  Bytes r = MakeRequest(type, 420, units, Key(0));
  memset(r.data() + 20, 0, 400);
  Put<INT32>(r, 24, start);
  Put<INT32>(r, 28, end);
  strcpy(reinterpret_cast<char*>(r.data() + 36), keyText);
  strcpy(reinterpret_cast<char*>(r.data() + 164), title);
  strcpy(reinterpret_cast<char*>(r.data() + 228), path);
  return r;
}

// The text's length stands at 416 and the text follows at 420; the answer must really hold that
// many bytes.
std::string TextOf(const Bytes& answer) {
  const INT32 n = At<INT32>(answer, 416);
  return std::string(reinterpret_cast<const char*>(answer.data() + 420), static_cast<size_t>(n));
}

// The digit at position i is i % 10, so a range cut at the wrong place starts or ends with the
// wrong digit.
std::string Digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

class InfoText : public LocalStore {};

// Only the file name of the requested path counts, whether slashes or backslashes come before it.
// Types 0x0501 and 0x0502 look in the news folder, 0x0504 in the user's own folder.
TEST_F(InfoText, AnswersTheFileOfEachTypeWithKeyAndTitle) {
  WriteText(NewsFolder() + "a.txt", "list text");
  WriteText(GetUsrDefInfoPath() + "mine.txt", "my own");
  struct Case {
    WORD type;
    const char* path;
    std::string text;
  } const cases[] = {
      {0x0501, "http://host/dir/a.txt", "list text"},
      {0x0502, "dir\\a.txt", "list text"},
      {0x0504, "c:\\somewhere\\mine.txt", "my own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::vector<Bytes> out = Answer(InfoRequest(c.type, kKeyText, "T", c.path), 0);
    ASSERT_EQ(1u, out.size());
    const Bytes& a = out[0];
    // 420 bytes come before the text and one null after it, so the 9 characters of "list text"
    // make 430 bytes.
    ASSERT_EQ(421 + c.text.size(), a.size());
    EXPECT_EQ(c.type, At<WORD>(a, 0));
    EXPECT_EQ(77, At<INT32>(a, 4));
    // The answer holds its texts 4 bytes earlier than the request does: the key at 32 instead of
    // 36, the title at 160 instead of 164.
    EXPECT_STREQ(kKeyText, reinterpret_cast<const char*>(a.data() + 32));
    EXPECT_STREQ("T", reinterpret_cast<const char*>(a.data() + 160));
    EXPECT_EQ(c.text, TextOf(a));
    EXPECT_EQ(0, a.back());
  }
}

TEST_F(InfoText, AnItemIsItsOwnFileOrItsRangeOfTheListFile) {
  WriteText(NewsFolder() + "list.txt", Digits(100));
  struct Case {
    INT32 start, end;
    std::string text;
  } const cases[] = {
      {10, 30, Digits(100).substr(10, 20)},
      {90, 150, Digits(100).substr(90)},  // past the end: to the end
      {200, 0, Digits(100)},              // start beyond the end: from 0
      {40, 40, Digits(100).substr(40)},   // empty range: to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // The end is exclusive: 10 to 30 gives the 20 characters from position 10.
    const std::vector<Bytes> out = Answer(InfoRequest(0x0503, kKeyText, "Title", "x/list.txt", c.start, c.end));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(c.text, TextOf(out[0]));
  }
  // Once a file named title, hyphen, list file exists, it is answered whole and the range 10 to 30
  // no longer matters.
  WriteText(NewsFolder() + "Title-list.txt", "the item");
  const std::vector<Bytes> out = Answer(InfoRequest(0x0503, kKeyText, "Title", "x/list.txt", 10, 30));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ("the item", TextOf(out[0]));
}

// a.txt exists and could be answered, so apart from the missing b.txt each case fails because of
// the one thing it changes in the request.
TEST_F(InfoText, RequestsThatCannotBeAnsweredGetNothing) {
  WriteText(NewsFolder() + "a.txt", "list text");
  const std::string report = std::string(INFO_KEY_REPORT) + ";kpinfo;News;infopath.ini";
  struct Case {
    const char* what;
    Bytes request;
  } const cases[] = {
      {"body too short", InfoRequest(0x0502, kKeyText, "", "a.txt", 0, 0, 49)},
      {"report info list", InfoRequest(0x0502, report.c_str(), "", "a.txt")},
      {"missing file", InfoRequest(0x0502, kKeyText, "", "b.txt")},
      {"no file name", InfoRequest(0x0502, kKeyText, "", "dir/")},
      {"no key", InfoRequest(0x0502, " ; ; ; ", "", "a.txt")},
      {"not an info text", InfoRequest(0x0505, kKeyText, "", "a.txt")},
  };
  for (const Case& c : cases) EXPECT_TRUE(Answer(c.request).empty()) << c.what;
}

TEST_F(InfoText, AKeptAnswerIsAnsweredAgain) {
  WriteText(NewsFolder() + "list.txt", Digits(60));
  WriteText(GetUsrDefInfoPath() + "mine.txt", "my own");
  const Bytes requests[] = {
      InfoRequest(0x0503, kKeyText, "Item", "list.txt", 5, 25),
      InfoRequest(0x0504, kKeyText, "", "mine.txt"),
  };
  for (const Bytes& request : requests) {
    SCOPED_TRACE(At<WORD>(request, 0));
    const std::vector<Bytes> first = Answer(request);
    ASSERT_EQ(1u, first.size());
    // With the original gone, the second answer can only come from what the store kept.
    if (At<WORD>(request, 0) == 0x0504) CFile::Remove(GetUsrDefInfoPath() + "mine.txt");
    StoreReceivedAnswer(first[0].data(), static_cast<int>(first[0].size()), 0);
    const std::vector<Bytes> again = Answer(request);
    ASSERT_EQ(1u, again.size());
    // The item was first cut from list.txt at 5 to 25 and now comes whole from its own file, yet
    // the two answers must agree in every byte, head included.
    EXPECT_EQ(first[0], again[0]);
  }
  EXPECT_TRUE(Exists(NewsFolder() + "Item-list.txt"));
  EXPECT_TRUE(Exists(NewsFolder() + "DownLoadCfg.cfg"));
}

TEST_F(InfoText, AShortOrForeignAnswerIsNotKept) {
  Bytes answer = MakeRequest(0x0502, 430, 0, Key(0));
  strcpy(reinterpret_cast<char*>(answer.data() + 32), kKeyText);
  strcpy(reinterpret_cast<char*>(answer.data() + 224), "kept.txt");
  // The answer is 430 bytes long, so 430 - 420 = 10 bytes of text are present and a length of 11
  // would reach past its end.
  Put<INT32>(answer, 416, 11);  // one byte more than it holds
  EXPECT_FALSE(InstallInfoAnswer(answer.data(), static_cast<int>(answer.size())));
  Put<INT32>(answer, 416, 10);
  // Copied after the length is put right, so the security is the only reason left to refuse it.
  Bytes stranger = answer;
  Put<StockKey>(stranger, 8, Key(9));  // a security the list does not hold
  EXPECT_FALSE(InstallInfoAnswer(stranger.data(), static_cast<int>(stranger.size())));
  // Must be checked before the valid answer below is installed, since that one creates the same
  // file.
  EXPECT_FALSE(Exists(NewsFolder() + "kept.txt"));
  EXPECT_TRUE(InstallInfoAnswer(answer.data(), static_cast<int>(answer.size())));
  EXPECT_TRUE(Exists(NewsFolder() + "kept.txt"));
}

}  // namespace
