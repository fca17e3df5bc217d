// The tabbed view container: numbered captions, closing tabs, keypad switching, the bar
// shown from two tabs, linked securities and the saved state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "core/securities/StockManager.h"
#include "frames/ChildFrame.h"
#include "views/info/KPTabManagerView.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"

namespace {
// A market of one sub-type (type | 1) holding the codes.
void AddMarket(WORD wType, const std::vector<const char*>& codes) {
  // A market of this type left by an earlier test is removed first, so the codes given here are
  // the only ones found.
  RemoveMarketInfo(wType);
  auto* m = new MarketInfo(wType);
  m->m_nSubTypeCount = 1;
  MarketSubType& sub = m->m_SubTypes[0];
  // Records are keyed by the sub-type, not by the market type: codes added under 0x1100 are looked
  // up as 0x1101.
  sub.m_wType = WORD(wType | 1);
  sub.m_nStockCount = SHORT(codes.size());
  sub.m_nFirstIndex = 0;
  // The array gets its size before GetStockAt hands out records from it.
  m->ResizeStockArray(WORD(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    StockRecord* r = m->GetStockAt(int(i));
    // The key is set before the record is indexed, because the index entry is made from the
    // record's own code.
    r->m_Key.Set(sub.m_wType, codes[i]);
    m->AddStockToIndexes(r->GetCode(), "", "", int(i));
  }
  // The market is registered only once it is filled. It is not deleted here after being handed
  // over.
  AddMarketInfo(m);
}

StockRecord* Stock(WORD wType, const char* code) {
  StockKey key;
  key.Set(wType, code);
  // The result is null for an unknown code, so the test asserts its records before using them.
  return FindStockByCode(&key, FALSE);
}

std::vector<std::string>& StockTrace() {
  // One list serves all test pages and outlives each test, which is why SetUp empties it.
  static std::vector<std::string> trace;
  return trace;
}
}  // namespace

// A tab page that records the securities it is given.
class CTabTestPage : public CViewCutPage {
  // The container is given only the runtime class and creates the page itself, so the page must
  // support dynamic creation and gets its m_nId afterwards.
  DECLARE_DYNCREATE(CTabTestPage)
 public:
  int ChangeStock(StockRecord* pRecord, DWORD, int, CPtrArray*) override {
    // An entry reads "tab:code", such as "2:900901". Exactly six characters are copied, so the
    // codes in these tests must have that length.
    StockTrace().push_back(std::to_string(m_nId) + ":" + std::string(pRecord->m_Key.m_szCode, 6));
    return 1;
  }
  int m_nId = 0;
};
IMPLEMENT_DYNCREATE(CTabTestPage, CViewCutPage)

// A container that counts the fresh pages it is asked for.
class CTabTestContainer : public CKPTabManagerView {
 public:
  int m_nEmptyAsked = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TABVIEW_EMPTY) ++m_nEmptyAsked;
    // The message still goes on to the base class, so counting does not alter how the container
    // behaves.
    return CKPTabManagerView::WindowProc(message, wParam, lParam);
  }
};

class TabContainer : public HeadlessPageProgram {
 protected:
  TabContainer() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    m_pTabs = new CTabTestContainer;
    ASSERT_TRUE(m_pTabs->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), m_pMain, 1234, nullptr));
    ASSERT_NE(m_pTabs->GetTabBar(), nullptr);
    StockTrace().clear();
  }
  void TearDown() override {
    // A test may already have destroyed the container, hence the check. It goes before the base
    // teardown because its parent is m_pMain.
    if (::IsWindow(m_pTabs->m_hWnd)) m_pTabs->DestroyWindow();
    HeadlessPageProgram::TearDown();
  }
  CTabTestPage* Add(const char* caption) {
    auto* p = static_cast<CTabTestPage*>(m_pTabs->CreateTabWithCaption(RUNTIME_CLASS(CTabTestPage), caption));
    // The count already includes the new tab, so ids start at 1 and follow the order of adding,
    // whereas tab indexes start at 0.
    p->m_nId = m_pTabs->GetTabCount();
    return p;
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> v;
    // Captions are read from the bar, so the tests see the numbering as it is shown.
    for (int i = 0; i < m_pTabs->GetTabBar()->GetItemCount(); ++i) v.push_back(std::string(m_pTabs->GetTabBar()->GetItemText(i)));
    return v;
  }
  CTabTestContainer* m_pTabs = nullptr;
};

TEST_F(TabContainer, SameCaptionsAreNumberedAndTheBarShowsFromTwoTabs) {
  Add("\xD7\xDF\xCA\xC6\xCD\xBC");  // 走势图
  EXPECT_EQ(Captions(), std::vector<std::string>{"\xD7\xDF\xCA\xC6\xCD\xBC"});
  EXPECT_FALSE(m_pTabs->GetTabBar()->IsWindowVisible()) << "one tab: no bar";
  Add("\xD7\xDF\xCA\xC6\xCD\xBC");
  // The second equal caption also renames the first tab, which had no number while it was alone.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"\xD7\xDF\xCA\xC6\xCD\xBC:1", "\xD7\xDF\xCA\xC6\xCD\xBC:2"}));
  EXPECT_TRUE(m_pTabs->GetTabBar()->IsWindowVisible());
  EXPECT_EQ(m_pTabs->GetActiveIndex(), 1) << "new tabs are activated";
  // Only the active tab is shown, and it fills the space above the bar.
  EXPECT_FALSE(m_pTabs->GetTabView(0)->IsWindowVisible());
  CRect page, bar;
  m_pTabs->GetTabView(1)->GetWindowRect(&page);
  m_pTabs->GetTabBar()->GetWindowRect(&bar);
  // Both rectangles are in screen coordinates, so the edges can be compared directly.
  EXPECT_EQ(page.bottom, bar.top);
  EXPECT_EQ(page.Width(), 600);
}

TEST_F(TabContainer, ClosingTabsActivatesTheOneBeforeAndTheLastAsksForAFreshPage) {
  Add("a");
  Add("b");
  Add("c");
  m_pTabs->ActivateTab(0);
  // CloseCurrentTab returns 1 while tabs remain and 0 when it closed the last one. Closing "a" at
  // index 0 leaves none before it, so "b" moves up and index 0 stays active.
  EXPECT_EQ(m_pTabs->CloseCurrentTab(), 1);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(m_pTabs->GetActiveIndex(), 0);
  EXPECT_TRUE(m_pTabs->GetTabView(0)->IsWindowVisible());
  m_pTabs->ActivateTab(1);
  // Here "c" at index 1 is closed, and the selection steps back to "b" at index 0.
  EXPECT_EQ(m_pTabs->CloseCurrentTab(), 1);
  EXPECT_EQ(m_pTabs->GetActiveIndex(), 0);
  EXPECT_EQ(m_pTabs->CloseCurrentTab(), 0);
  EXPECT_EQ(m_pTabs->GetTabCount(), 0);
  EXPECT_EQ(m_pTabs->m_nEmptyAsked, 1);
  EXPECT_EQ(m_pTabs->GetActiveView(), nullptr);
}

TEST_F(TabContainer, KeypadPlusAndMinusWrapAround) {
  Add("a");
  Add("b");
  Add("c");
  m_pTabs->ActivateTab(0);
  // Minus at index 0 wraps to the last tab, 2, and plus from there wraps back to 0. The bar's own
  // selection has to follow the active index.
  m_pTabs->OnViewKeyDown(VK_SUBTRACT, 1, 0);
  EXPECT_EQ(m_pTabs->GetActiveIndex(), 2);
  EXPECT_EQ(m_pTabs->GetTabBar()->GetCurSel(), 2);
  m_pTabs->OnViewKeyDown(VK_ADD, 1, 0);
  EXPECT_EQ(m_pTabs->GetActiveIndex(), 0);
}

TEST_F(TabContainer, TabsMoveToAnotherContainerKeepingTheSelection) {
  Add("a");
  Add("b");
  // The first tab is chosen because adding activates the newest one. Index 0 in the target then
  // shows that the selection was carried over.
  m_pTabs->ActivateTab(0);
  auto* pOther = new CTabTestContainer;
  ASSERT_TRUE(pOther->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), m_pMain, 1235, nullptr));
  EXPECT_EQ(m_pTabs->MoveTabsTo(pOther), 1);
  EXPECT_EQ(m_pTabs->GetTabCount(), 0);
  ASSERT_EQ(pOther->GetTabCount(), 2);
  EXPECT_EQ(pOther->GetTabView(0)->GetParent(), pOther);
  EXPECT_EQ(pOther->GetActiveIndex(), 0);
  // TearDown only knows m_pTabs, so the second container is destroyed here.
  pOther->DestroyWindow();
}

TEST_F(TabContainer, CodeLinkageGivesTheActiveTabOnlyALinkedSecurity) {
  Installation::Write("Setting/StockToStock.ini", "[code]\r\n1101.600000=2101.900901\r\n");
  // The reset comes after the file is written, so that pairs loaded earlier do not hide the new
  // entry.
  CKPTabManagerView::ResetLinkedStocks();
  // The security list holds both securities of the pair.
  AddMarket(0x1100, {"600000", "600001"});
  AddMarket(0x2100, {"900901"});
  StockRecord* a = Stock(0x1101, "600000");
  StockRecord* c = Stock(0x1101, "600001");
  ASSERT_TRUE(a && c && Stock(0x2101, "900901"));
  Add("a");
  Add("b");  // active
  m_pTabs->SetStateFlags(TABVIEW_CODE_LINKAGE, FALSE);
  m_pTabs->ChangeStock(a, 1, 0, nullptr);
  // Tab 1 is inactive and gets 600000 itself. Tab 2 is active and gets 900901, the security that
  // the ini entry pairs with it.
  EXPECT_EQ(StockTrace(), (std::vector<std::string>{"1:600000", "2:900901"}));
  StockTrace().clear();
  m_pTabs->ChangeStock(c, 1, 0, nullptr);
  EXPECT_EQ(StockTrace(), std::vector<std::string>{"1:600001"}) << "no linked entry: the active tab gets none";
  StockTrace().clear();
  m_pTabs->ClearStateFlags(TABVIEW_CODE_LINKAGE, FALSE);
  m_pTabs->ChangeStock(c, 1, 0, nullptr);
  // With linkage off, the active tab gets the same security as the other one.
  EXPECT_EQ(StockTrace(), (std::vector<std::string>{"1:600001", "2:600001"}));
}

// The container's part follows the page view's: its flags, then the tab bar's mark and state.
TEST_F(TabContainer, SavedStateAddsFlagsAndTheSelectedTab) {
  Add("a");
  Add("b");
  m_pTabs->ActivateTab(0);
  m_pTabs->UpdateTabBar(TABVIEW_TABS_AT_TOP);
  auto store = [&](bool bWhole) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    if (bWhole)
      m_pTabs->Serialize(ar);
    else
      m_pTabs->CViewCutPage::Serialize(ar);
    // Closing the archive flushes its buffer into the memory file. Before that the length could be
    // too small.
    ar.Close();
    const ULONGLONG n = file.GetLength();
    std::string bytes(size_t(n), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(n));
    return bytes;
  };
  const std::string base = store(false);
  const std::string whole = store(true);
  // Nothing changes between the two saves, so the base part must be an exact prefix, and what
  // remains is the container's own part.
  ASSERT_EQ(whole.substr(0, base.size()), base);
  const std::string tail = whole.substr(base.size());
  // The nine bytes are four of flags, one mark for the tab bar and four for the selected index.
  ASSERT_EQ(tail.size(), 9u);
  DWORD dwFlags = 0;
  INT32 nSel = -1;
  memcpy(&dwFlags, tail.data(), 4);
  // The index begins at offset 5, which is not aligned for an INT32, so it is copied out. nSel
  // starts at -1 so that the expected 0 can only come from the saved bytes.
  memcpy(&nSel, tail.data() + 5, 4);
  EXPECT_EQ(dwFlags, m_pTabs->TestStateFlags(0xFFFFFFFF));
  EXPECT_TRUE(dwFlags & TABVIEW_TABS_AT_TOP);
  EXPECT_TRUE(dwFlags & TABVIEW_BAR_SHOWN);
  EXPECT_EQ(tail[4], 1) << "a tab bar follows";
  EXPECT_EQ(nSel, 0);
}
