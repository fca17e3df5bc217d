// Block files, block lists, the catalogues and the block operations of the public data, over
// a small security list in a block folder of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BlockTestUtil.h"
#include "ControlsTestUtil.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockManager.h"
#include "studies/StudyViewObject.h"

namespace {

using blocktest::Blk;
using blocktest::Entry;
using blocktest::Magic;
using blocktest::Names;
using blocktest::UserCatalogue;
using blocktest::SystemCatalogue;

// The base empties the block folder and rebuilds the three securities before each test, so a test
// finds only the files it writes itself.
class BlockFiles : public blocktest::BlockFolderTest {};

TEST_F(BlockFiles, ReadingABlockCountsTheKnownEntries) {
  const std::string a = Entry(0x1101, "600000"), b = Entry(0x1101, "600001");
  // A block file is a four-byte magic followed by raw StockKey structures. A tail shorter than a
  // key, such as "xyz", is dropped, and a key outside the security list is skipped without ending
  // the read: 999999 followed by 600001 gives one entry.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> codes;
  } cases[] = {
      {"empty file", "", {}},
      {"magic only", Magic(888), {}},
      {"one entry", Magic(888) + a, {"600000"}},
      {"trailing bytes", Magic(888) + a + "xyz", {"600000"}},
      {"another magic", Magic(889) + a, {}},
      {"unknown key skipped", Magic(888) + Entry(0x1101, "999999") + b, {"600001"}},
      {"same code, other market", Magic(888) + Entry(0x1201, "600000"), {}},
      {"duplicates as they stand", Magic(888) + a + b + a, {"600000", "600001", "600000"}},
  };
  for (const auto& c : cases) {
    WriteFile(Blk("b"), c.bytes);
    CPtrArray stocks;
    CStringArray names;
    // The blanks around the name are trimmed, so this reads b.blk. The answer counts the
    // securities found, and both arrays grow by one element for each of them.
    const int n = GetPublicData()->ReadBlockFile(&stocks, "  b ", FALSE, nullptr, nullptr, &names);
    EXPECT_EQ(n, int(c.codes.size())) << c.name;
    std::vector<std::string> codes;
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i) codes.emplace_back(static_cast<StockRecord*>(stocks[i])->GetCode());
    EXPECT_EQ(codes, c.codes) << c.name;
    EXPECT_EQ(names.GetSize(), stocks.GetSize()) << c.name;
  }
  // Every output may be null. A missing file and a name of blanks both count as zero entries.
  EXPECT_EQ(GetPublicData()->ReadBlockFile(nullptr, "missing", FALSE, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetPublicData()->ReadBlockFile(nullptr, "   ", FALSE, nullptr, nullptr, nullptr), 0);
}

TEST_F(BlockFiles, TheFindFlagComparesWholeKeys) {
  // 999999 is in the file but not in the security list. It must still be found, because the find
  // flag compares the keys of the file and does not look up records.
  WriteFile(Blk("b"), Magic(888) + Entry(0x1101, "600000") + Entry(0x1101, "999999") + "abc");
  const StockKey held = blocktest::Key(0x1101, "600000"), unknown = blocktest::Key(0x1101, "999999"),
                 otherMarket = blocktest::Key(0x1201, "600000"), absent = blocktest::Key(0x1101, "600002");
  const struct {
    const StockKey* key;
    int found;
  } cases[] = {{&held, 1}, {&unknown, 1}, {&otherMarket, 0}, {&absent, 0}, {nullptr, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(GetPublicData()->ReadBlockFile(nullptr, "b", TRUE, c.key, nullptr, nullptr), c.found);
}

TEST_F(BlockFiles, ReadingFillsListRowsWithTheRecords) {
  CHostWnd host;
  ASSERT_TRUE(host.Make());
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &host, 1));
  list.InsertColumn(0, "name", LVCFMT_LEFT, 100);
  // The file order is the reverse of the security list's, so the rows show which of the two they
  // follow: 600001 comes first.
  WriteFile(Blk("b"), Magic(888) + Entry(0x1101, "600001") + Entry(0x1101, "600000"));
  EXPECT_EQ(GetPublicData()->ReadBlockFile(nullptr, "b", FALSE, nullptr, &list, nullptr), 2);
  ASSERT_EQ(list.GetItemCount(), 2);
  LVITEM item{};
  // GetItem fills only the fields named in the mask; without LVIF_PARAM the record pointer would
  // stay null.
  item.mask = LVIF_IMAGE | LVIF_PARAM;
  item.iItem = 0;
  ASSERT_TRUE(list.GetItem(&item));
  EXPECT_EQ(item.iImage, 0);
  EXPECT_EQ(reinterpret_cast<StockRecord*>(item.lParam), FindStock("600001", 0x1101, FIND_BY_CODE, FALSE));
  EXPECT_EQ(std::string(list.GetItemText(1, 0)), Gbk("浦发银行"));
}

TEST_F(BlockFiles, AppendingWritesEachKeyOnceAndAnswersTheNumberOffered) {
  StockRecord* a = Stock("600000");
  StockRecord* b = Stock("600001");
  const std::string ka = Entry(0x1101, "600000"), kb = Entry(0x1101, "600001");
  // The result is the number of records offered, not written: `{b, nullptr, b}` answers 3 though
  // one key is added. BLOCK_ADD_RECORDS creates a missing file, while BLOCK_ADD_RECORD answers 0
  // and leaves it missing. A file with another magic keeps its bytes.
  const struct {
    const char* name;
    // Tells a missing file from an empty one, since `before` is the same for both.
    bool exists;
    std::string before;
    int op;
    std::vector<StockRecord*> records;
    int result;
    std::string after;
  } cases[] = {
      {"records create the file", false, "", BLOCK_ADD_RECORDS, {a, b}, 2, Magic(888) + ka + kb},
      {"an empty file gets the magic", true, "", BLOCK_ADD_RECORD, {a}, 1, Magic(888) + ka},
      {"a held key is not written again", true, Magic(888) + ka, BLOCK_ADD_RECORDS, {a, b}, 2, Magic(888) + ka + kb},
      {"the same key twice in one call", true, Magic(888), BLOCK_ADD_RECORDS, {b, nullptr, b}, 3, Magic(888) + kb},
      // A part-key at the end would put the new key out of step: the block is written whole.
      {"a trailing part-key gives way to the appended key", true, Magic(888) + ka + "z", BLOCK_ADD_RECORD, {b}, 1,
       Magic(888) + ka + kb},
      {"another magic is refused", true, Magic(7) + ka, BLOCK_ADD_RECORDS, {b}, 0, Magic(7) + ka},
      {"one record on a missing file", false, "", BLOCK_ADD_RECORD, {a}, 0, ""},
      {"a file too short for the magic starts afresh", true, "\x01", BLOCK_ADD_RECORD, {a}, 1, Magic(888) + ka},
  };
  for (const auto& c : cases) {
    // The file of the previous case must go, or the cases for a missing file would append to it.
    // Removing a file that is not there is no error.
    std::filesystem::remove(Blk("b"));
    if (c.exists) WriteFile(Blk("b"), c.before);
    CPtrArray records;
    for (StockRecord* r : c.records) records.Add(r);
    // The operation decides what the untyped pointer means: one StockRecord, or a CPtrArray of
    // them.
    void* data = c.op == BLOCK_ADD_RECORD ? static_cast<void*>(c.records[0]) : &records;
    EXPECT_EQ(GetPublicData()->SaveBlockFile("b", c.op, data, "", FALSE), c.result) << c.name;
    EXPECT_EQ(std::filesystem::exists(Blk("b")), c.exists || c.result != 0) << c.name;
    EXPECT_EQ(ReadFile(Blk("b")), c.after) << c.name;
  }
}

// A provider whose frame records the block-change notices and whose current view shows one
// security.
class FakeFrame : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> notices;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // RegisterWindowMessage gives the same number for the same text throughout a session, so
    // asking again here matches the sender's message. The message still goes on to the base class.
    if (message == RegisterWindowMessage("Compile Data")) notices.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
class FakeView : public CStudyViewObject {
 public:
  StockRecord* stock = nullptr;
  StockRecord* GetCurrentStock() override { return stock; }
};
class FakeProvider : public CDataProvider {
 public:
  CWnd* frame = nullptr;
  CViewObject* view = nullptr;
  CWnd* GetProviderWindow() override { return frame; }
  CViewObject* GetCurrentPage() override { return view; }
};

TEST_F(BlockFiles, AddingWithoutARecordTakesTheCurrentViewsSecurity) {
  FakeFrame frame;
  // A real window is needed, as the notices reach WindowProc only through a window handle.
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
  FakeView view;
  view.stock = Stock("600001");
  // The provider is never handed to the public data; constructing it is enough for its frame and
  // view to be found.
  FakeProvider provider;
  provider.frame = &frame;
  // The file has to exist: adding one record to a missing file answers 0 anyway, and the check
  // without a view would then prove nothing.
  WriteFile(Blk("b"), "");
  EXPECT_EQ(GetPublicData()->SaveBlockFile("b", BLOCK_ADD_RECORD, nullptr, "", FALSE), 0);  // no view
  provider.view = &view;
  EXPECT_EQ(GetPublicData()->SaveBlockFile("b", BLOCK_ADD_RECORD, nullptr, "", FALSE), 1);
  EXPECT_EQ(ReadFile(Blk("b")), Magic(888) + Entry(0x1101, "600001"));
  // The total over both calls, each notice with 45 as wParam and 0 as lParam.
  const std::vector<std::pair<WPARAM, LPARAM>> two(2, {45, 0});
  EXPECT_EQ(frame.notices, two);
  // Destroyed while the object is still a FakeFrame; in the CWnd destructor the WindowProc
  // override would no longer be reached.
  frame.DestroyWindow();
}

TEST_F(BlockFiles, CreatingDeletingAndCataloguingBlocks) {
  const std::string mine = Gbk("自定义板块");
  // `b` stands in two user categories and in the system catalogue, so the deletion below shows
  // which of these entries go. In [x] it is the only name.
  WriteFile(UserCatalogue(), "[" + mine + "]\r\nb=\r\nc=\r\n[x]\r\nb=\r\n");
  WriteFile(SystemCatalogue(), "[s]\r\nb=\r\n");
  WriteFile(Blk("b"), Magic(888) + Entry(0x1101, "600000"));
  CPublicData* data = GetPublicData();

  EXPECT_EQ(data->SaveBlockFile(" b ", BLOCK_CREATE, nullptr, "y", FALSE), 1);
  EXPECT_EQ(ReadFile(Blk("b")), "");  // an existing block is truncated
  EXPECT_EQ(Names("y", UserCatalogue()), std::vector<std::string>{"b"});

  // The answer is 0 although the name is entered, so for the category operations 0 does not mean
  // failure. The last argument chooses the catalogue: TRUE for the system's, FALSE for the user's.
  EXPECT_EQ(data->SaveBlockFile("n", BLOCK_ADD_TO_CATEGORY, nullptr, "t", TRUE), 0);
  EXPECT_EQ(Names("t", SystemCatalogue()), std::vector<std::string>{"n"});
  EXPECT_EQ(data->SaveBlockFile("n", BLOCK_ADD_TO_CATEGORY, nullptr, "", TRUE), 0);  // no category: nothing
  EXPECT_EQ(data->SaveBlockFile("n", BLOCK_REMOVE_FROM_CATEGORY, nullptr, "t", TRUE), 0);
  EXPECT_TRUE(Names("t", SystemCatalogue()).empty());

  // Deleting clears the name from every user category, even with TRUE as the last argument.
  EXPECT_EQ(data->SaveBlockFile("b", BLOCK_DELETE, nullptr, "", TRUE), 1);
  EXPECT_FALSE(std::filesystem::exists(Blk("b")));
  EXPECT_EQ(Names(mine.c_str(), UserCatalogue()), std::vector<std::string>{"c"});
  EXPECT_TRUE(Names("x", UserCatalogue()).empty());
  EXPECT_TRUE(Names("y", UserCatalogue()).empty());
  EXPECT_EQ(Names("s", SystemCatalogue()), std::vector<std::string>{"b"});  // the system catalogue keeps it
  EXPECT_EQ(data->SaveBlockFile("b", BLOCK_DELETE, nullptr, "", FALSE), 1);  // a missing file is no failure
  EXPECT_EQ(data->SaveBlockFile("  ", BLOCK_CREATE, nullptr, "y", FALSE), 0);
}

TEST_F(BlockFiles, ListKinds) {
  const std::string own = Gbk("自选板块"), mine = Gbk("自定义板块");
  WriteFile(UserCatalogue(), "[" + mine + "]\r\n" + own + "=-\r\nu1=\r\nu2=\r\n");
  // The system catalogue has a section named like the user's own category; its u9 must not appear
  // in the system list.
  WriteFile(SystemCatalogue(), "[a]\r\ns1=\r\ns2=\r\n[" + mine + "]\r\nu9=\r\n[b]\r\ns3=\r\n");
  // Only k1, K2 and the own block may be listed. The extension matches in either case, while 条件选股,
  // a name with a further dot, an empty name, another extension and a directory are left out.
  for (const std::string& file : {std::string("k1.blk"), std::string("K2.BLK"), std::string("条件选股.blk"),
                                  std::string("自选板块.blk"),
                                  std::string("d.e.blk"), std::string("t.txt"), std::string("noext"),
                                  std::string(".blk")})
    WriteFile(blocktest::BlockFolder() + file, "");
  std::filesystem::create_directory(blocktest::BlockFolder() + "dir.blk");

  const struct {
    int kind;
    std::vector<std::string> names;
  } cases[] = {
      {BLOCK_LIST_USER, {own, "u1", "u2"}},
      {BLOCK_LIST_SYSTEM, {"s1", "s2", "s3"}},
      {BLOCK_LIST_FILES, {own, "k1", "K2"}},
  };
  for (const auto& c : cases) {
    CStringArray names;
    // An entry already in the array must survive, as the lists are appended. It also tells the two
    // ways of counting apart: the file list answers 4, the catalogue lists 3.
    names.Add("before");
    const int n = GetPublicData()->GetBlockList(c.kind, &names, nullptr, "");
    std::vector<std::string> expected{"before"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    EXPECT_EQ(blocktest::Strings(names), expected) << c.kind;
    // The file list counts what the array holds; the catalogue lists count what they added.
    EXPECT_EQ(n, int(c.kind == BLOCK_LIST_FILES ? expected.size() : c.names.size())) << c.kind;
  }
  // Without an array the file list has nothing to count and answers 0, whereas the user list below
  // still answers 3. Given a name, it answers whether that block exists, ignoring case: "k2" finds
  // K2.BLK.
  EXPECT_EQ(GetPublicData()->GetBlockList(BLOCK_LIST_FILES, nullptr, nullptr, ""), 0);
  EXPECT_EQ(GetPublicData()->GetBlockList(BLOCK_LIST_FILES, nullptr, nullptr, "k2"), 1);
  EXPECT_EQ(GetPublicData()->GetBlockList(BLOCK_LIST_USER, nullptr, nullptr, ""), 3);

  // Rows: the control is emptied first and shows every name with image 9.
  CHostWnd host;
  ASSERT_TRUE(host.Make());
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &host, 1));
  list.InsertColumn(0, "name", LVCFMT_LEFT, 100);
  list.InsertItem(0, "stale");
  GetPublicData()->GetBlockList(BLOCK_LIST_USER, nullptr, &list, "");
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(std::string(list.GetItemText(0, 0)), own);
  EXPECT_EQ(std::string(list.GetItemText(2, 0)), "u2");
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 2;
  ASSERT_TRUE(list.GetItem(&item));
  EXPECT_EQ(item.iImage, 9);
}

TEST_F(BlockFiles, BlocksOfASecurityAndUserBlockNames) {
  const std::string own = Gbk("自选板块"), mine = Gbk("自定义板块");
  WriteFile(UserCatalogue(), "[" + mine + "]\r\nUser=\r\n[c]\r\nb2=\r\n");
  WriteFile(SystemCatalogue(), "[c]\r\nb1=\r\nb3=\r\n");
  const std::string held = Magic(888) + Entry(0x1101, "600000");
  WriteFile(Blk("b1"), held);
  WriteFile(Blk("b2"), held);
  WriteFile(Blk("b3"), Magic(888) + Entry(0x1101, "600001"));
  WriteFile(Blk("zz"), held);
  WriteFile(Blk("自选板块"), held);

  CPublicData* data = GetPublicData();
  CStringArray names;
  // Category c is gathered from both catalogues, the system's first: b1, then b2. b3 belongs to it
  // too but holds another security.
  EXPECT_EQ(data->GetBlocksOfStock(Stock("600000"), names, "c"), 2);
  EXPECT_EQ(blocktest::Strings(names), (std::vector<std::string>{"b1", "b2"}));
  // Names are appended, so the earlier two would otherwise stay in front.
  names.RemoveAll();
  // Without a category the block files themselves are searched, which brings in zz, a block that
  // no catalogue lists. The own block comes first.
  EXPECT_EQ(data->GetBlocksOfStock(Stock("600000"), names, nullptr), 4);
  EXPECT_EQ(blocktest::Strings(names), (std::vector<std::string>{own, "b1", "b2", "zz"}));

  const struct {
    std::string name;
    BOOL exists;
  } cases[] = {{own, TRUE}, {"user", TRUE}, {" User ", TRUE}, {"", FALSE}, {"b1", FALSE}};
  for (const auto& c : cases) EXPECT_EQ(data->BlockExists(c.name.c_str()), c.exists) << c.name;
}

TEST_F(BlockFiles, SystemBlockNamesAreReadOnce) {
  WriteFile(SystemCatalogue(), "[a]\r\ns1=\r\ns2=\r\n");
  // An object of the test's own, since the shared one may have loaded its names already.
  CPublicData data;
  EXPECT_EQ(std::string(data.GetSystemBlockName(0)), "");  // not loaded yet
  data.LoadSystemBlockNames();
  // The changed catalogue must have no effect: the second load keeps s1 and s2, so index 1 still
  // gives s2 and index 2 is past the end.
  WriteFile(SystemCatalogue(), "[a]\r\nother=\r\n");
  data.LoadSystemBlockNames();
  EXPECT_EQ(std::string(data.GetSystemBlockName(1)), "s2");
  EXPECT_EQ(std::string(data.GetSystemBlockName(2)), "");
  EXPECT_EQ(std::string(data.GetSystemBlockName(-1)), "");
}

TEST_F(BlockFiles, ABlockSelectorExpandsIntoTheBlocksSecurities) {
  WriteFile(Blk("b"), Magic(888) + Entry(0x1101, "600001") + Entry(0x1101, "600000"));
  PageParams selector{};
  selector.selector = 0x200;
  // The code is left empty; the block is named through SetName instead.
  selector.stock.Set(0x1101, "");
  selector.SetName("b");
  CDataProvider provider;
  CPtrArray list;
  // Starts at a value no count can have, so the 2 below must have been written by the call.
  int count = -1;
  provider.GetStockSet(&selector, &count, &list, nullptr);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(list.GetSize(), 2);
  // The list points at the market's own records, in the order of the file.
  EXPECT_EQ(list[0], Stock("600001"));
}

}  // namespace
