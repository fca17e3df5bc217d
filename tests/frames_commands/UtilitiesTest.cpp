// The page frames' small operations: market variants, link kinds, the text request 0x0506,
// the name=value list, memory blocks, external programs and the keyboard wizard's keys.
#include <cstring>

#include "CommandTestUtil.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/DragData.h"
#include "datastore/files/MemBlock.h"
#include "core/info/LinkKind.h"
#include "frames/FrameUtilities.h"
#include "platform/sys/shell/Shell.h"
#include "tests/core/Installation.h"

namespace cmdtest {
namespace {

// The word picks a variant that is added to the family's base id: 24100 with 0x5000 gives 24103. A
// word with a sub-type, such as 0x4100, or one the family lacks gives -1. The whole int counts:
// 0xFFFF8000 finds 24105, but 0x8000 with the same low 16 bits finds nothing. Ids that are no
// family base, such as 12345, come back unchanged.
TEST(FrameUtilities, MarketVariantsOfMenuFamilies) {
  const struct {
    int id, word, result;
  } cases[] = {
      {24300, 0x4000, 24303}, {24300, 0x3000, -1},    {24300, 0x4100, -1},     {24301, 0x1000, 24301},
      {24100, 0x1000, 24101}, {24100, 0x2000, 24102}, {24100, 0x5000, 24103},  {24100, int(0xFFFF8000), 24105},
      {24100, 0x8000, -1},    {24100, 0x1101, -1},    {24610, 0x2000, 24612},  {12345, 0x1000, 12345},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMarketCommandId(c.id, c.word), c.result) << c.id << " " << c.word;
  EXPECT_EQ(GetCurrentMarketType(0x4100), 0x4100);
}

TEST(FrameUtilities, LinkKindsIgnoreCase) {
  EXPECT_EQ(GetLinkKind("url"), 1);
  EXPECT_EQ(GetLinkKind("URLIE"), 2);
  EXPECT_EQ(GetLinkKind("txt"), 3);
  EXPECT_EQ(GetLinkKind("XiaDan"), 4);
  // The whole word is compared; a test for the beginning alone would take this for "url" and give
  // 1.
  EXPECT_EQ(GetLinkKind("urlnotbar"), 5);
  EXPECT_EQ(GetLinkKind("exe"), 0);
  EXPECT_EQ(GetLinkKind(nullptr), 0);
}

// After 20 bytes of header the body is filled up to units of 8 bytes. It holds the value (4), the
// text length (4), the text and its closing zero. Seven characters need 4 + 4 + 7 + 1 = 16 bytes,
// two units and 36 in all; eight need 17, so a third unit is added and the length becomes 44.
TEST(FrameUtilities, TextRequestLengthsAndFields) {
  const struct {
    const char* text;
    WORD length;
    SHORT units;
  } cases[] = {{"", 36, 2}, {"1234567", 36, 2}, {"12345678", 44, 3}};
  for (const auto& c : cases) {
    WORD length = 0;
    // The block comes from new[] and belongs to the caller, who frees it below.
    BYTE* p = BuildInfoTextRequest(c.text, 7, 0x11223344, &length);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(length, c.length) << c.text;
    RequestHeader header{};
    ASSERT_TRUE(ReadRequestHeader(p, length, header));
    EXPECT_EQ(header.m_wType, 0x0506);
    EXPECT_EQ(header.m_cSequence, 7);
    EXPECT_EQ(header.m_nCount, c.units);
    INT32 value = 0, textLength = -1;
    std::memcpy(&value, p + 20, 4);
    std::memcpy(&textLength, p + 24, 4);
    EXPECT_EQ(value, 0x11223344);
    EXPECT_EQ(textLength, INT32(std::strlen(c.text)));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 28), std::strlen(c.text)), c.text);
    EXPECT_EQ(p[28 + std::strlen(c.text)], 0) << "a zero always follows the text";
    delete[] p;
  }
}

TEST(FrameUtilities, KeyValueListKeepsTheEmptyLastPiece) {
  // A writable array is needed because Parse puts zeros over the separators in it.
  char text[] = "a=1&b&";
  KeyValueList list;
  ASSERT_TRUE(list.Parse(text, '&'));
  ASSERT_EQ(list.Count(), 3);
  const KeyValueList::Node* p = list.Head();
  EXPECT_STREQ(p->pszName, "a");
  EXPECT_STREQ(p->pszValue, "1");
  // The piece stays whole although its name and value are split, so the three strings cannot share
  // one buffer.
  EXPECT_EQ(p->strPiece, "a=1");
  p = p->pNext;
  EXPECT_STREQ(p->pszName, "b");
  // A piece without '=' has a null value, not an empty one, so a reader must check before using
  // it.
  EXPECT_EQ(p->pszValue, nullptr);
  p = p->pNext;
  EXPECT_STREQ(p->pszName, "");
  EXPECT_EQ(p->pNext, nullptr);
  EXPECT_STREQ(text, "a=1") << "the separators are cut in the caller's text";
  char empty[] = "";
  // Empty text counts as success but adds nothing and leaves the three earlier nodes in place;
  // Clear is what empties the list.
  EXPECT_TRUE(list.Parse(empty, '&'));
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Head(), nullptr);
}

TEST(FrameUtilities, MemBlockAllocateAndAppend) {
  MemBlock block;
  block.Allocate(4);
  ASSERT_NE(block.m_pData, nullptr);
  std::memcpy(block.m_pData, "abcd", 4);
  void* before = block.m_pData;
  // Asking for the current size keeps the buffer and zeroes it, so the old "abcd" is gone but
  // pointers to the block stay good.
  block.Allocate(4);
  EXPECT_EQ(block.m_pData, before) << "the same size only clears";
  EXPECT_EQ(std::memcmp(block.m_pData, "\0\0\0\0", 4), 0);
  // Append enlarges the block from 4 to 6 bytes and keeps the earlier content in front.
  block.Append("xy", 2);
  ASSERT_EQ(block.m_nSize, 6);
  EXPECT_EQ(std::memcmp(block.m_pData, "\0\0\0\0xy", 6), 0);
  // Null data or a zero length changes nothing, even when the other argument is usable.
  block.Append(nullptr, 3);
  block.Append("z", 0);
  EXPECT_EQ(block.m_nSize, 6);
  // Size 0 releases the buffer and leaves a null pointer, from which Append can start again.
  block.Allocate(0);
  EXPECT_EQ(block.m_pData, nullptr);
  EXPECT_EQ(block.m_nSize, 0);
  block.Append("q", 1);
  ASSERT_EQ(block.m_nSize, 1);
  EXPECT_EQ(*static_cast<char*>(block.m_pData), 'q');
  block.Free();
}

TEST(FrameUtilities, ToolWindowKindsAndTableTemplates) {
  EXPECT_EQ(MapToolWindowKind(29866), 137);
  EXPECT_EQ(MapToolWindowKind(29870), 134);
  EXPECT_EQ(MapToolWindowKind(29896), 144);
  EXPECT_EQ(MapToolWindowKind(29897), 135);
  EXPECT_EQ(MapToolWindowKind(29916), 136);
  // The known ids are single values, not a range: 29869 lies between 29866 and 29870 and still has
  // no kind.
  EXPECT_EQ(MapToolWindowKind(29869), -1);
  BYTE record[16] = {};
  record[0] = 130;
  EXPECT_EQ(GetTemplateOfTableKind(record), 26201);
  // The kind is read from the first two bytes, low byte first: 0x10 and 0x01 make 0x0110, which is
  // 272.
  record[0] = 0x10, record[1] = 0x01;  // 272
  EXPECT_EQ(GetTemplateOfTableKind(record), 26201);
  record[10] = 'J';
  EXPECT_EQ(GetTemplateOfTableKind(record), 29856);
  // The 'J' at offset 10 is still set, so this shows that it does not give an unknown kind a
  // template.
  record[0] = 1, record[1] = 0;
  EXPECT_EQ(GetTemplateOfTableKind(record), -1);
  EXPECT_EQ(GetTemplateOfTableKind(nullptr), -1);
}

// ---- External programs ----

struct ProgramRecorder {
  // The list is static so that the lambdas in `processes`, which capture nothing, can reach it. It
  // therefore outlives each recorder.
  static std::vector<RunningProcess>& Running() {
    static std::vector<RunningProcess> list;
    return list;
  }
  static std::vector<DWORD>& Activated() {
    static std::vector<DWORD> ids;
    return ids;
  }
  std::vector<QShellRequest> shell;
  QShellRunner previous;
  // The processes the starts see: the list above, and the ids brought forward.
  const ProcessSource processes{[] { return Running(); },
                                [](DWORD id) -> BOOL {
                                  Activated().push_back(id);
                                  return TRUE;
                                }};
  ProgramRecorder() {
    // Entries from an earlier test would otherwise still be in the static lists.
    Running().clear();
    Activated().clear();
    // The runner captures this recorder, so it must not stay installed longer than the recorder
    // lives; the destructor puts the previous one back.
    previous = QSetShellRunner([this](const QShellRequest& r) -> INT_PTR {
      shell.push_back(r);
      // An arbitrary result that marks a start as having gone through the shell.
      return 42;
    });
  }
  ~ProgramRecorder() {
    QSetShellRunner(previous);
  }
};

TEST(ExternalPrograms, FindsOnlyTheProgramItself) {
  const std::vector<RunningProcess> running = {
      {11, "bash", "/usr/bin/bash"},
      {12, "trade.exe", "C:\\Other\\trade.exe"},
      {13, "TRADE.EXE", "C:\\Broker\\Trade.exe"},
      {14, "trader.exe", ""},
  };
  // The result is an index into the list, not a process id. Entries 1 and 2 have the same name,
  // and the folder decides for 2.
  EXPECT_EQ(FindProcessOfProgram("C:\\Broker\\trade.exe", running), 2) << "same name and folder";
  // Neither upper and lower case nor the direction of the slashes matters.
  EXPECT_EQ(FindProcessOfProgram("c:/broker/TRADE.exe", running), 2);
  // Both entries named trade.exe would fit, and the first one wins.
  EXPECT_EQ(FindProcessOfProgram("trade.exe", running), 1) << "without a folder the name decides";
  EXPECT_EQ(FindProcessOfProgram("C:\\tools\\bash_helper.exe", running), -1) << "a name inside the path is not it";
  EXPECT_EQ(FindProcessOfProgram("C:\\x\\trader.exe", running), 3) << "an unknown path does not exclude";
  EXPECT_EQ(FindProcessOfProgram("", running), -1);
}

TEST(ExternalPrograms, EmptyPluginRunningAndNewPrograms) {
  ProgramRecorder recorder;
  EXPECT_EQ(StartExternalProgram("", "p", nullptr, nullptr), 0);
  EXPECT_EQ(StartExternalProgram("   ", "p", nullptr, nullptr), 0);
  // A plug-in goes to its loader (a missing library answers 0), never to the shell.
  EXPECT_EQ(StartExternalProgram("C:\\nowhere\\X.DLL", "text", nullptr, "3"), 0);
  EXPECT_TRUE(recorder.shell.empty());

  Installation::Write("tools/trade.exe", "program");
  const CString strProgram = GetAppDirectory() + "tools\\trade.exe";
  // Another program whose name occurs in the path is not brought forward.
  ProgramRecorder::Running() = {{21, "tools", ""}, {22, "trade.exe", "/elsewhere/trade.exe"}};
  // Neither process fits: "tools" is only a folder in the path, and the other trade.exe has a
  // different known path. So the program is started anew and the shell's 42 comes back.
  EXPECT_EQ(StartExternalProgram(strProgram, "-a", nullptr, nullptr, recorder.processes), 42);
  EXPECT_TRUE(ProgramRecorder::Activated().empty());
  ASSERT_EQ(recorder.shell.size(), 1u);
  EXPECT_EQ(recorder.shell[0].parameters, "-a");
  // The program itself, running, comes forward.
  ProgramRecorder::Running().push_back({23, "trade.exe", std::string(strProgram)});
  // A running program answers 33 instead of the shell's 42, and no second start is recorded.
  // Process 23 is brought forward, not 22, which has only the name in common.
  EXPECT_EQ(StartExternalProgram(strProgram, "-a", nullptr, nullptr, recorder.processes), 33);
  EXPECT_EQ(ProgramRecorder::Activated(), std::vector<DWORD>{23});
  EXPECT_EQ(recorder.shell.size(), 1u);
}

}  // namespace
}  // namespace cmdtest
