// Stock ranges: the expansion into the jobs' list (its order, its uniqueness by key, unknown
// codes, a job copying while a build swaps) and the choose-range dialog in both modes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "BlocksTestUtil.h"
#include "CtlTestUtil.h"
#include "blocks/DlgSelectRange.h"
#include "blocks/StockRange.h"
#include "core/securities/StockRecord.h"
#include "formula/batch/CalcWorker.h"
#include "core/base/ComponentRecords.h"
#include "formula/batch/StockRangeCopy.h"

using namespace blockstest;

namespace {

// One line of a range: kind is kRangeBlock for a block name, kRangeSecurity for a security's code,
// or else the market type of the sub-type that text names.
struct Entry {
  std::string text;
  int kind;
};

// Owns the heap pairs in its array and frees them at the end of the scope. Building a list from a
// range leaves its pairs intact, so one Range can be built from many times.
class Range {
 public:
  explicit Range(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) {
      auto* pair = new StringIntPair;
      pair->text = e.text.c_str();
      pair->value = e.kind;
      array.Add(pair);
    }
  }
  ~Range() { FreeStockRange(array); }
  CPtrArray array;
};

// Puts the market type before the code, as in "1101:600000", because the code alone cannot tell
// the two securities called 000001 apart.
std::vector<std::string> KeysOf(const std::vector<StockRecord*>& list) {
  std::vector<std::string> keys;
  for (StockRecord* p : list) {
    char code[7];
    p->m_Key.GetCodeText(code);
    char text[24];
    std::snprintf(text, sizeof text, "%04X:%s", p->m_Key.m_wMarketType, code);
    keys.emplace_back(text);
  }
  return keys;
}

class StockRangeTest : public BlocksTest {
 protected:
  void SetUp() override {
    BlocksTest::SetUp();
    // A second market with a code of the Shenzhen list and one of its hash bucket.
    AddMarket(0x2000, {{Gbk("港股指数"), {"HSI"}}, {Gbk("港股"), {"000001", "600007"}}}, {0x2000, 0x2001});
    // The list is global to the process and would otherwise carry over from the previous test.
    GetStockRangeList().clear();
  }
};

// 33 is -1 modulo 17, so the bucket is the alternating sum of the character codes: 600007 gives
// -54+48-48+48-48+55 = 1. The sub-types bring 3 + 2 + 2 = 7 securities; the block's two are
// already among them and the entry with no name adds none. In bucket 1 the Shenzhen 000001 leads
// because its entry comes last in the range.
TEST_F(StockRangeTest, TheListHoldsEachSecurityOnceInTheBucketOrderOfItsCode) {
  // Buckets of h = 33h + c mod 17: 000001, 600007 -> 1; 000002 -> 2; 600000 -> 11;
  // 600001 -> 12; 600002 -> 13. Within a bucket the latest added comes first.
  Range range({{Gbk("上证A股"), 0x1101}, {Gbk("港股"), 0x2001}, {Gbk("银行"), kRangeBlock},
               {Gbk("深证A股"), 0x1201}, {"", kRangeBlock}});
  BuildStockRangeList(&range.array, nullptr);
  EXPECT_EQ((std::vector<std::string>{"1201:000001", "2001:600007", "2001:000001", "1201:000002", "1101:600000",
                                      "1101:600001", "1101:600002"}),
            KeysOf(GetStockRangeList()))
      << "both 000001 are kept; the block's members come once";
}

// A null range and an empty range are different requests: null leaves the list as it was, while a
// range that yields no security, being empty or holding unknown names, replaces it with an empty
// list.
TEST_F(StockRangeTest, NullEmptyAndUnknownEntries) {
  Range first({{"600001", kRangeSecurity}});
  BuildStockRangeList(&first.array, nullptr);
  EXPECT_EQ((std::vector<std::string>{"1101:600001"}), KeysOf(GetStockRangeList()));
  BuildStockRangeList(nullptr, nullptr);
  EXPECT_EQ(1u, GetStockRangeList().size()) << "a null range leaves the list";
  Range unknown({{"999999", kRangeSecurity}, {Gbk("没有"), kRangeBlock}});
  BuildStockRangeList(&unknown.array, nullptr);
  EXPECT_TRUE(GetStockRangeList().empty()) << "an unknown code adds no stand-in security";
  // The unknown code is not dropped silently; it leaves a trace in the run log, which SetUp
  // deleted.
  EXPECT_NE(ReadFile(SettingFile("runlog.dat")).find("999999"), std::string::npos);
  Range empty({});
  // The list is empty at this point, so it is filled again; otherwise the next build would prove
  // nothing.
  BuildStockRangeList(&first.array, nullptr);
  BuildStockRangeList(&empty.array, nullptr);
  EXPECT_TRUE(GetStockRangeList().empty());
}

// One thread copies the list without pause while this one swaps it between five securities and
// two. A copy that equals neither is a mix of both and counts as torn.
TEST_F(StockRangeTest, AJobCopyingWhileABuildSwapsSeesOneWholeRange) {
  Range small({{Gbk("深证A股"), 0x1201}});
  Range large({{Gbk("上证A股"), 0x1101}, {Gbk("港股"), 0x2001}});
  BuildStockRangeList(&large.array, nullptr);
  // Taken by value, so the later builds cannot change the reference it is compared with.
  const std::vector<StockRecord*> whole = GetStockRangeList();
  BuildStockRangeList(&small.array, nullptr);
  const std::vector<StockRecord*> part = GetStockRangeList();
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread job([&] {
    while (!stop) {
      const std::vector<StockRecord*> copy = CopyStockRangeList();
      // The thread just counts; the assertion runs on the main thread after the join.
      if (copy != whole && copy != part) ++torn;
    }
  });
  // Even rounds build the large range and odd ones the small. The list starts out small, so each
  // build really changes its contents.
  for (int i = 0; i < 400; ++i) BuildStockRangeList(i % 2 ? &small.array : &large.array, nullptr);
  stop = true;
  job.join();
  EXPECT_EQ(0, torn.load());
}

// The parent of the dialog: answers the range query with its range and keeps the result.
class RangeParent : public CWnd {
 public:
  CPtrArray* current = nullptr;
  std::vector<Entry> result;
  int results = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    static const UINT compile = RegisterWindowMessage("Compile Data");
    // A null pointer here tells the dialog that there is no previous range.
    if (message == compile && wParam == 3) return reinterpret_cast<LRESULT>(current);
    if (message == compile && wParam == 1) {
      ++results;
      const auto* range = reinterpret_cast<const CPtrArray*>(lParam);
      for (INT_PTR i = 0; i < range->GetSize(); ++i) {
        const auto* e = static_cast<const StringIntPair*>(range->GetAt(i));
        // The entries are copied during the message, because the array is the dialog's and the
        // test looks at them after the dialog has gone.
        result.push_back({std::string(e->text), e->value});
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class SelectRangeTest : public StockRangeTest {
 protected:
  // The dialog talks to its parent window, so the scripted owner is subclassed before the dialog
  // is made and released after it closes, while the owner's window still exists. dlg points to a
  // local and is valid for the steps alone, which is why it is cleared right after DoModal.
  INT_PTR Run(BYTE mode, std::vector<ModalScript::Step> steps) {
    // The scripted owner is the dialog's parent and answers its messages.
    ModalScript owner(std::move(steps));
    parent.SubclassWindow(owner.hwnd());
    CDlgSelectRange dialog(&parent);
    dialog.m_mode = mode;
    dlg = &dialog;
    const INT_PTR answer = dialog.DoModal();
    dlg = nullptr;
    parent.UnsubclassWindow();
    return answer;
  }
  std::vector<std::string> Ticked() {
    std::vector<std::string> texts;
    for (int i = 0; i < dlg->m_list.GetItemCount(); ++i) {
      LVITEM item{};
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      dlg->m_list.GetItem(&item);
      // A tick is drawn as the item's image, so image 1 is the row's whole ticked state.
      if (item.iImage == 1) texts.emplace_back(dlg->m_list.GetItemText(i, 0));
    }
    return texts;
  }
  RangeParent parent;
  CDlgSelectRange* dlg = nullptr;
};

// An entry ticks its row when both text and kind match. Of the four, one has an X added to its
// name and one is a user block given the kind 0x1101, so two rows are ticked.
TEST_F(SelectRangeTest, TheListOffersSubTypesThenBlocksAndTicksThePreviousRangeExactly) {
  Range previous({{Gbk("上证A股"), 0x1101}, {Gbk("深证A股X"), 0x1201}, {Gbk("银行"), kRangeBlock},
                  {Gbk("我的"), 0x1101}});
  parent.current = &previous.array;
  Run(CDlgSelectRange::kModeRange, {[&](HWND hwnd) {
    const std::vector<std::string> items = ListTexts(dlg->m_list);
    // Stops before the slice below, which would run past the end of a shorter list.
    ASSERT_GE(items.size(), 6u);
    // In the market map's order (0x1100, 0x2000, 0x1200 by their buckets); sub-types that start
    // their market's list are not offered.
    EXPECT_EQ((std::vector<std::string>{Gbk("上证A股"), Gbk("港股"), Gbk("深证A股"), Gbk("自选板块")}),
              std::vector<std::string>(items.begin(), items.begin() + 4));
    EXPECT_EQ((std::vector<std::string>{Gbk("上证A股"), Gbk("银行")}), Ticked());
    ClickButton(hwnd, IDCANCEL);
  }});
  // Cancel sends the parent no result, not even an empty one.
  EXPECT_EQ(0, parent.results);
}

TEST_F(SelectRangeTest, NothingTickedWarnsAndCtrlATicksEverything) {
  // One security is put in beforehand, so that a build made in spite of the warning would show.
  GetStockRangeList().assign(1, Stock("600002"));
  Run(CDlgSelectRange::kModeRange, {[&](HWND hwnd) {
           ClickButton(hwnd, IDOK);
           ASSERT_EQ(1u, Messages().size());
           EXPECT_EQ(Gbk("对不起，您还没有选取分类，请重新选择！"), Messages()[0]);
           EXPECT_EQ(1u, GetStockRangeList().size()) << "the jobs' list is untouched";
           // Press names no window, so the key goes to whichever has the focus.
           dlg->m_list.SetFocus();
           Press('A', {VK_CONTROL});
           // Every row is now ticked, and the second OK sends them in list order: three sub-types
           // at 0 to 2, then the blocks from 3.
           EXPECT_EQ(ListTexts(dlg->m_list), Ticked());
           ClickButton(hwnd, IDOK);
         }});
  ASSERT_EQ(1, parent.results);
  ASSERT_EQ(6u, parent.result.size());
  EXPECT_EQ(Gbk("上证A股"), parent.result[0].text);
  EXPECT_EQ(0x1101, parent.result[0].kind);
  EXPECT_EQ(kRangeBlock, parent.result[3].kind);
  // The sub-types give 3 + 2 + 2 securities, and the members of the two blocks with files are
  // already among them.
  EXPECT_EQ(7u, GetStockRangeList().size()) << "built before the parent hears of it";
}

TEST_F(SelectRangeTest, CommonBlocksAreSavedInTheUserCatalogueAndReadBackFromIt) {
  // The fixture's user catalogue has no section for common blocks, so the first opening has to
  // take the choice from this system file.
  WriteFile(BlockFolder() + "block.def", Gbk("[行业板块]\r\n银行=\r\n[常用板块]\r\n我的=\r\n"));
  Run(CDlgSelectRange::kModeCommonBlocks, {[&](HWND hwnd) {
    EXPECT_EQ((std::vector<std::string>{Gbk("我的")}), Ticked()) << "the system catalogue's until the user saves";
    dlg->m_list.SetFocus();
    // This key clears all the ticks, so the one set in the loop below is the whole choice. The
    // loop sets the row's image directly, which is the state that OK reads.
    Press('A', {VK_SHIFT});
    for (int i = 0; i < dlg->m_list.GetItemCount(); ++i)
      if (std::string(dlg->m_list.GetItemText(i, 0)) == Gbk("银行")) dlg->m_list.SetItem(i, 0, LVIF_IMAGE, nullptr, 1, 0, 0, 0);
    ClickButton(hwnd, IDOK);
  }});
  EXPECT_NE(ReadFile(BlockFolder() + "UsrDefblock.def").find(Gbk("[常用板块]\r\n银行=")), std::string::npos);
  // The spaces around the name do not matter to the lookup.
  EXPECT_TRUE(CDlgSelectRange::IsCommonBlock(Gbk(" 银行 ").c_str()));
  EXPECT_FALSE(CDlgSelectRange::IsCommonBlock(Gbk("我的").c_str())) << "the saved choice wins over block.def";
  Run(CDlgSelectRange::kModeCommonBlocks, {[&](HWND hwnd) {
    EXPECT_EQ((std::vector<std::string>{Gbk("银行")}), Ticked());
    dlg->m_list.SetFocus();
    Press('A', {VK_SHIFT});
    ClickButton(hwnd, IDOK);
  }});
  // Emptied, the list stays empty: the system catalogue's blocks do not come back.
  EXPECT_NE(ReadFile(BlockFolder() + "UsrDefblock.def").find(Gbk("[常用板块]")), std::string::npos);
  // The bare section header in the user file records that the user chose nothing. It keeps the
  // name in block.def from counting again, both here and in the reopened dialog.
  EXPECT_FALSE(CDlgSelectRange::IsCommonBlock(Gbk("我的").c_str()));
  Run(CDlgSelectRange::kModeCommonBlocks, {[&](HWND hwnd) {
    EXPECT_EQ(std::vector<std::string>{}, Ticked());
    ClickButton(hwnd, IDCANCEL);
  }});
}

}  // namespace
