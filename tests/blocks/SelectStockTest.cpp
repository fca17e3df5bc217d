// The select-stock dialog in each of its modes: what reaches the page frame, the page view,
// the creator's array and page parameters, and which tabs and groups each mode offers.
#include <gtest/gtest.h>

#include "BlocksTestUtil.h"
#include "blocks/DlgSelectStock.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/data/DataProvider.h"
#include "core/securities/DragData.h"
#include "core/securities/PageParams.h"
#include "tests/WrapperParentWnd.h"

using namespace blockstest;

namespace {

// Replaces the dialog's lookups of its surroundings with fields that a test sets, so its messages
// go to the recording windows. The current security is null unless a test needs one.
class TestSelect : public CDlgSelectStock {
 public:
  using CDlgSelectStock::CDlgSelectStock;
  CWnd* frame = nullptr;
  CWnd* view = nullptr;
  StockRecord* current = nullptr;
  CDataProvider provider;
  CWnd* GetTargetFrame() override { return frame; }
  CWnd* GetTargetView() override { return view; }
  CDataProvider* GetTargetProvider() override { return &provider; }
  StockRecord* GetCurrentStock() override { return current; }
};

// Changes the state of this row alone. In a multiple-selection list earlier rows therefore stay
// selected, which the SELECT_SEVERAL test uses; a single-selection list drops the earlier row by
// itself.
void SelectAt(CListCtrl& list, int row) {
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(row);
}

// The double-click message is sent on its own, with no button press before it, so the row is
// selected first. The point is the centre of the label in client coordinates, where the list's hit
// test finds the row.
void DoubleClick(CListCtrl& list, int row) {
  SelectAt(list, row);
  CRect rect;
  list.GetItemRect(row, &rect, LVIR_LABEL);
  const LPARAM at = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
}


std::vector<std::string> Tabs(CTabCtrl& tab) {
  std::vector<std::string> texts;
  for (int i = 0; i < tab.GetItemCount(); ++i) {
    char text[64] = "";
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    tab.GetItem(i, &item);
    texts.emplace_back(text);
  }
  return texts;
}

class SelectStockTest : public BlocksTest {
 protected:
  // The recorders are children of host, so host must have its window first. A fatal failure here
  // keeps the test body from running with missing windows.
  void SetUp() override {
    BlocksTest::SetUp();
    ASSERT_TRUE(host.Make());
    ASSERT_TRUE(frame.Make(&host));
    ASSERT_TRUE(view.Make(&host));
  }
  void TearDown() override {
    // Destroying the host also destroys its two child recorders, before the base class frees the
    // markets.
    host.DestroyWindow();
    BlocksTest::TearDown();
  }
  // Runs the dialog modally under a scripted owner whose steps act on it while DoModal is running.
  // The owner must live until DoModal returns, and the frame and view are set before it because
  // the steps can already trigger messages.
  INT_PTR Run(TestSelect& dialog, std::vector<ModalScript::Step> steps) {
    ModalScript owner(std::move(steps));
    dialog.m_pParentWnd = CWnd::FromHandle(owner.hwnd());
    dialog.frame = &frame;
    dialog.view = &view;
    return dialog.DoModal();
  }
  CParentWnd host;
  RecordingWnd frame, view;
};

// Follows two deliveries from one dialog: the double-click on row 1 sends 600001 and leaves the
// dialog up, then OK with row 2 chosen sends 600002 and closes it. Choosing a group or a row sends
// nothing, hence exactly two records.
TEST_F(SelectStockTest, ShowModeSendsEachChosenKeyToTheFrameAndStaysOpen) {
  TestSelect dialog;
  dialog.m_flags = SELECT_SHOW;
  bool open = false;
  const INT_PTR result = Run(dialog, {[&](HWND hwnd) {
    EXPECT_EQ(Gbk("选择股票"), Caption(hwnd));
    EXPECT_EQ((std::vector<std::string>{Gbk("系统分类"), Gbk("系统板块"), Gbk("自定板块")}), Tabs(dialog.m_tab));
    // Sub-types in the market table's order; those of the futures market too without a filter.
    EXPECT_EQ((std::vector<std::string>{Gbk("上证指数"), Gbk("上证A股"), Gbk("期货"), Gbk("深证指数"), Gbk("深证A股")}),
              ListTexts(dialog.m_listGroups));
    SelectAt(dialog.m_listGroups, 1);
    EXPECT_EQ((std::vector<std::string>{"N600000", "N600001", "N600002"}), ListTexts(dialog.m_listStocks));
    DoubleClick(dialog.m_listStocks, 1);
    // Read right after the double-click, while the dialog could still have closed itself; the
    // check waits until DoModal has returned.
    open = ::IsWindowVisible(hwnd);
    SelectAt(dialog.m_listStocks, 2);
    ClickButton(hwnd, IDOK);
  }});
  EXPECT_EQ(IDOK, result);
  EXPECT_TRUE(open);
  ASSERT_EQ(2u, frame.sent.size());
  EXPECT_EQ(4096u, frame.sent[0].wParam);
  EXPECT_EQ("600001", frame.sent[0].code);
  EXPECT_EQ("600002", frame.sent[1].code);
  EXPECT_TRUE(view.sent.empty());
}

// The script presses OK without choosing a row, so the security that arrives is the one the dialog
// preselected. 000001 belongs to market 0x1200, whose index is 2A01; 600000 belongs to 0x1100,
// whose index is 1A0001.
TEST_F(SelectStockTest, OverlayOpensOnTheIndicesWithTheCurrentExchangesIndexChosen) {
  const struct {
    const char* current;
    const char* preselected;
  } cases[] = {{"000001", "2A01"}, {"600000", "1A0001"}};
  for (const auto& c : cases) {
    // Both cases share the fixture's recorder; without this the second pass would find two records
    // where one is expected.
    view.sent.clear();
    TestSelect dialog;
    dialog.m_flags = SELECT_OVERLAY;
    dialog.current = Stock(c.current);
    const INT_PTR result = Run(dialog, {[&](HWND hwnd) {
      EXPECT_EQ(Gbk("叠加股票"), Caption(hwnd));
      EXPECT_EQ(4, dialog.m_tab.GetItemCount());
      // The fourth tab, which the other modes tested here do not have, is the one open at the
      // start.
      EXPECT_EQ(3, dialog.m_tab.GetCurSel());
      EXPECT_EQ((std::vector<std::string>{"N1A0001", "N2A01"}), ListTexts(dialog.m_listStocks));
      ClickButton(hwnd, IDOK);
    }});
    EXPECT_EQ(IDOK, result);
    ASSERT_EQ(1u, view.sent.size()) << c.current;
    EXPECT_EQ(0x20000u, view.sent[0].wParam);
    EXPECT_EQ(13, view.sent[0].kind);
    // The request names the view it is meant for, which is the same window that receives it.
    EXPECT_EQ(&view, view.sent[0].view);
    EXPECT_EQ(c.preselected, view.sent[0].code) << c.current;
  }
}

// Same mode as the overlay test, but the market filter changes the caption, takes away the fourth
// tab and opens on the first. The single group left is already chosen, so its two contracts are
// listed without a click.
TEST_F(SelectStockTest, AFuturesFilterOffersFuturesOnlyAndNoOverlayTab) {
  TestSelect dialog;
  dialog.m_flags = SELECT_OVERLAY;
  dialog.m_marketFilter = 0x4000;
  dialog.current = Stock("IF01");
  Run(dialog, {[&](HWND hwnd) {
    EXPECT_EQ(Gbk("叠加合约"), Caption(hwnd));
    EXPECT_EQ(3, dialog.m_tab.GetItemCount());
    EXPECT_EQ(0, dialog.m_tab.GetCurSel());
    EXPECT_EQ((std::vector<std::string>{Gbk("期货")}), ListTexts(dialog.m_listGroups));
    EXPECT_EQ(0u, dialog.m_tree.GetCount()) << "no block tree for futures";
    EXPECT_EQ((std::vector<std::string>{"NIF01", "NIF02"}), ListTexts(dialog.m_listStocks));
    ClickButton(hwnd, IDCANCEL);
  }});
  EXPECT_TRUE(view.sent.empty());
}

// Rows are chosen as 2, then 0, yet the array holds 600000 before 600002: the result follows the
// list and not the order of the clicks. It holds the market table's own record pointers, so
// comparing addresses with Stock is enough.
TEST_F(SelectStockTest, SeveralFillsTheCreatorsArrayInListOrder) {
  CPtrArray result;
  result.Add(nullptr);  // emptied first
  TestSelect dialog;
  dialog.m_flags = SELECT_SEVERAL;
  dialog.m_pResult = &result;
  const INT_PTR code = Run(dialog, {[&](HWND hwnd) {
    SelectAt(dialog.m_listGroups, 1);
    SelectAt(dialog.m_listStocks, 2);
    SelectAt(dialog.m_listStocks, 0);
    ClickButton(hwnd, IDOK);
  }});
  EXPECT_EQ(IDOK, code);
  ASSERT_EQ(2, result.GetSize());
  EXPECT_EQ(Stock("600000"), result[0]);
  EXPECT_EQ(Stock("600002"), result[1]);
}

TEST_F(SelectStockTest, PickOneWritesTheKeyIntoThePageParametersAndCloses) {
  PageParams params{};
  TestSelect dialog;
  dialog.m_flags = SELECT_PICK_ONE;
  dialog.m_pPageParams = &params;
  const INT_PTR code = Run(dialog, {[&](HWND) {
    // Row 4 is the Shenzhen A-share group, after two Shanghai groups, the futures and the Shenzhen
    // index, so row 1 of its stocks is 000002 with type 0x1201.
    SelectAt(dialog.m_listGroups, 4);
    DoubleClick(dialog.m_listStocks, 1);
  }});
  EXPECT_EQ(IDOK, code);
  EXPECT_EQ(Key(0x1201, "000002"), params.stock);
}

TEST_F(SelectStockTest, TheBlocksTabsListTheirBlocksSecurities) {
  TestSelect dialog;
  dialog.m_flags = SELECT_SHOW;
  Run(dialog, {[&](HWND hwnd) {
    dialog.m_tab.SetCurSel(2);
    // Setting a tab by code sends no change notification, so the handler is called by hand.
    dialog.OnTabChange();
    EXPECT_EQ((std::vector<std::string>{Gbk("自选板块"), Gbk("我的")}), ListTexts(dialog.m_listGroups));
    SelectAt(dialog.m_listGroups, 1);
    // The user block's file holds this one key; its name comes from the market table by way of the
    // key.
    EXPECT_EQ((std::vector<std::string>{"N000001"}), ListTexts(dialog.m_listStocks));
    dialog.m_tab.SetCurSel(1);
    dialog.OnTabChange();
    EXPECT_TRUE(::IsWindowVisible(dialog.m_tree.GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowVisible(dialog.m_listGroups.GetSafeHwnd()));
    HTREEITEM root = dialog.m_tree.GetRootItem();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(Gbk("行业板块"), std::string(dialog.m_tree.GetItemText(root)));
    // The test has selected nothing in the tree: the dialog itself moves to the first block under
    // the category, and the stock list already shows that block's members.
    EXPECT_EQ(Gbk("银行"), std::string(dialog.m_tree.GetItemText(dialog.m_tree.GetSelectedItem())));
    EXPECT_EQ((std::vector<std::string>{"N600000", "N600001"}), ListTexts(dialog.m_listStocks));
    ClickButton(hwnd, IDCANCEL);
  }});
}

// The page kind decides which groups are offered in the single tab. 0x100 gives the market
// sub-types without the two index lists, 0x300 the user blocks, 0x800 the system blocks followed
// by the user blocks, and 0x900 all three in that order.
TEST_F(SelectStockTest, DataSetModeOffersTheGroupsOfThePageKind) {
  const struct {
    int kind;
    const char* tab;
    std::vector<const char*> groups;
  } cases[] = {
      {0x100, "系统分类", {"上证A股", "期货", "深证A股"}},
      {0x300, "自定板块", {"自选板块", "我的"}},
      {0x800, "自定板块/系统板块", {"银行", "地产", "自选板块", "我的"}},
      {0x900, "所有分类", {"上证A股", "期货", "深证A股", "银行", "地产", "自选板块", "我的"}},
  };
  for (const auto& c : cases) {
    PageParams params{};
    params.selector = c.kind;
    TestSelect dialog;
    dialog.m_flags = SELECT_DATA_SET;
    dialog.m_pPageParams = &params;
    Run(dialog, {[&](HWND hwnd) {
      EXPECT_EQ((std::vector<std::string>{Gbk(c.tab)}), Tabs(dialog.m_tab)) << c.kind;
      std::vector<std::string> groups;
      // The table is in UTF-8 while the controls hold GBK, so each name is converted before the
      // comparison.
      for (const char* g : c.groups) groups.push_back(Gbk(g));
      EXPECT_EQ(groups, ListTexts(dialog.m_listGroups)) << c.kind;
      // A data set is a whole group, so there is no single security to choose and the stock list
      // is hidden.
      EXPECT_FALSE(::IsWindowVisible(dialog.m_listStocks.GetSafeHwnd()));
      ClickButton(hwnd, IDCANCEL);
    }});
  }
}

// Row 1 is a block that the catalogue names but for which the fixture writes no member file; it
// can still be chosen. The page parameters receive the block's name, with market type 0x1401 in
// the key.
TEST_F(SelectStockTest, ASystemBlockDataSetIsItsNameAndADoubleClickCloses) {
  PageParams params{};
  params.selector = 0x200;
  TestSelect dialog;
  dialog.m_flags = SELECT_DATA_SET;
  dialog.m_pPageParams = &params;
  const INT_PTR code = Run(dialog, {[&](HWND) {
    EXPECT_EQ((std::vector<std::string>{Gbk("系统板块")}), Tabs(dialog.m_tab));
    EXPECT_EQ((std::vector<std::string>{Gbk("银行"), Gbk("地产")}), ListTexts(dialog.m_listGroups));
    DoubleClick(dialog.m_listGroups, 1);
  }});
  EXPECT_EQ(IDOK, code);
  EXPECT_EQ(Gbk("地产"), std::string(params.GetName()));
  EXPECT_EQ(0x1401, params.stock.m_wMarketType);
}

// Sends the dialog the same registered message that the frame receives. The dialog passes the key
// on, answers with the frame's window handle and closes with IDOK, though no list was touched.
TEST_F(SelectStockTest, TheKeyboardWizardsAnswerIsDeliveredAndCloses) {
  TestSelect dialog;
  dialog.m_flags = SELECT_SHOW;
  LRESULT answer = 0;
  const INT_PTR code = Run(dialog, {[&](HWND hwnd) {
    DragData record;
    const StockKey key = Key(0x1101, "600002");
    record.SetData(&key);
    // SendMessage returns after the message has been handled, so a record on the stack is good
    // enough. The answer is kept outside the script because the dialog is gone when it is checked.
    answer = ::SendMessage(hwnd, RegisterWindowMessage("Compile Drag Data"), 0, reinterpret_cast<LPARAM>(&record));
  }});
  EXPECT_EQ(IDOK, code);
  EXPECT_EQ(LRESULT(frame.GetSafeHwnd()), answer);
  ASSERT_EQ(1u, frame.sent.size());
  EXPECT_EQ("600002", frame.sent[0].code);
}

}  // namespace
