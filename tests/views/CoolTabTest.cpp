// The tab bar: its size rule for one and two rows, which clicks notify, fixed tabs refused
// twice, the unknown text, the list-box mode, what it saves, the indexes after a tab goes, and
// a picture of the framed dark bar with its fixed tabs and buttons.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "platform/win/Paint.h"
#include "reports/tables/QevCoolTab.h"

namespace {

// The parent of a bar: it keeps the notices (wParam, code) it gets.
class CNoticeParent : public CWnd {
 public:
  struct Notice {
    UINT message;
    WPARAM wParam;
    int code;
  };
  // Both kinds of notice in order of arrival. Nothing clears the list during a test, so the
  // expected sizes are running totals.
  std::vector<Notice> notices;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgTabChangeActive || message == g_nMsgTabRButtonUp) {
      // The code is copied out during the call, so the list never refers to the sender's notice
      // structure; a message without one is kept with code 0.
      notices.push_back({message, wParam, lParam ? reinterpret_cast<const CoolTabNotice*>(lParam)->code : 0});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Empties the message queue without waiting for more, so that whatever a click posted is handled
// before the test looks at the notices.
void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

class CoolTab : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(0, 0, 640, 200), nullptr, 0));
  }
  void TearDown() override {
    // The bar goes before its parent window does. Deleting a null pointer does nothing, so a test
    // that made no bar ends cleanly too.
    delete m_pBar;
    m_parent.DestroyWindow();
    Pump();
  }
  // The fixture owns the bar through m_pBar. A second call overwrites that pointer, so a test that
  // wants another bar deletes the first one itself.
  CQevCoolTab* MakeBar(DWORD dwStyle, int nTabs, int cx = 600) {
    m_pBar = CQevCoolTab::CreateTabBar(&m_parent, dwStyle);
    EXPECT_TRUE(m_pBar);
    for (int i = 0; i < nTabs; ++i) m_pBar->InsertItem(COOLTAB_TEXT, -1, ("Tab" + std::to_string(i)).c_str());
    m_pBar->MoveWindow(0, 0, cx, 24);
    m_pBar->UpdateWindow();
    return m_pBar;
  }
  // Measures with the stock GUI font rather than asking the bar for a size, so the size rule is
  // checked against an independent figure. It needs a bar made before.
  int TextHeight() {
    CClientDC dc(m_pBar);
    CFont* pOld = dc.SelectObject(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
    const int h = dc.GetTextExtent("A").cy;
    dc.SelectObject(pOld);
    return h;
  }
  void Click(int nTab, UINT message = WM_LBUTTONDOWN) {
    // The rectangle is copied before the message goes out, and its centre is in the bar's client
    // coordinates, as mouse messages expect.
    const CRect rect = m_pBar->GetTabRecord(nTab)->rect;
    m_pBar->SendMessage(message, 0, MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
    Pump();
  }

  CNoticeParent m_parent;
  CQevCoolTab* m_pBar = nullptr;
};

TEST_F(CoolTab, TwoRowsPastTwelveTabsOnAWideScreen) {
  // The headless screen is wider than 800 pixels: the limit is 12.
  ASSERT_GT(::GetSystemMetrics(SM_CXSCREEN), 800);
  MakeBar(COOLTAB_TWO_ROWS, 12);
  const int h = TextHeight() + 4;
  // With text 12 high, h is 16: one row takes 16 + 4 = 20 and two rows take 8 + 32 = 40.
  EXPECT_EQ(h + h / 4, m_pBar->CalcTabSize().cy);
  EXPECT_EQ(1, m_pBar->GetRows());
  // The thirteenth tab is the first one past the limit.
  m_pBar->InsertItem(COOLTAB_TEXT, -1, "Tab12");
  EXPECT_EQ(h / 2 + h * 2, m_pBar->CalcTabSize().cy);
  EXPECT_EQ(2, m_pBar->GetRows());
  m_pBar->SetListBoxMode(TRUE);
  EXPECT_EQ(CSize(-1, -1), m_pBar->CalcTabSize());
}

TEST_F(CoolTab, AClickOnTheCurrentTabNotifiesOnlyForATabThatAsksForIt) {
  MakeBar(0, 2);
  m_pBar->InsertItem(COOLTAB_TEXT | COOLTAB_RECLICK, -1, "Menu");
  // The new tab is painted before the clicks, since Click aims at the rectangle kept in the tab's
  // record.
  m_pBar->Invalidate();
  m_pBar->UpdateWindow();
  Click(1);
  ASSERT_EQ(1u, m_parent.notices.size());
  EXPECT_EQ(1u, m_parent.notices[0].wParam);
  EXPECT_EQ(COOLTAB_CLICK, m_parent.notices[0].code);
  Click(1);
  EXPECT_EQ(1u, m_parent.notices.size()) << "the current tab again: nothing";
  // The first click changes the tab from 1 to 2 and the second repeats it: 1 + 2 = 3 notices.
  Click(2);
  Click(2);
  EXPECT_EQ(3u, m_parent.notices.size()) << "a tab inserted with 0x2000 notifies every click";
  // A right click makes the tab current and tells the previous one.
  Click(0, WM_RBUTTONDOWN);
  // One notice more, not two: making tab 0 current by a right click sends no separate change
  // notice.
  ASSERT_EQ(4u, m_parent.notices.size());
  EXPECT_EQ(g_nMsgTabRButtonUp, m_parent.notices[3].message);
  EXPECT_EQ(2, m_parent.notices[3].code);
  EXPECT_EQ(0, m_pBar->GetCurSel());
}

TEST_F(CoolTab, FixedTabsAreKeptOnceAndClickedAsRecords) {
  MakeBar(0, 1);
  EXPECT_EQ(0, m_pBar->InsertItem(COOLTAB_FIXED | COOLTAB_TEXT, -1, "Fixed", 512));
  // Both calls return 0, so only the count below tells the refused tab from the accepted one.
  EXPECT_EQ(0, m_pBar->InsertItem(COOLTAB_FIXED | COOLTAB_TEXT, -1, "Fixed", 512)) << "refused";
  EXPECT_EQ(1, m_pBar->GetFixedTabCount());
  EXPECT_EQ(1, m_pBar->GetItemCount()) << "a fixed tab is not an item";
  // These four bits add two fixed tabs and one right-hand tab. Asking for 0x1 again adds none, so
  // the fixed count is 1 + 2 = 3.
  m_pBar->AddMarketTabs(0x1 | 0x80 | 0x2000 | 0x100000);
  m_pBar->AddMarketTabs(0x1);
  ASSERT_EQ(3, m_pBar->GetFixedTabCount());
  EXPECT_EQ(CString("\xBB\xA6\xC9\xEE"), m_pBar->GetFixedTab(1)->text);  // 沪深
  EXPECT_TRUE(m_pBar->GetFixedTab(1)->flags & COOLTAB_EXTENDED);
  ASSERT_EQ(1, m_pBar->GetRightTabCount());
  EXPECT_EQ(49, m_pBar->GetRightTab(0)->icon);
  m_pBar->Invalidate();
  m_pBar->UpdateWindow();
  const CRect rect = m_pBar->GetFixedTab(0)->rect;
  m_pBar->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
  ASSERT_EQ(1u, m_parent.notices.size());
  EXPECT_EQ(COOLTAB_FIXED_CLICK, m_parent.notices[0].code);
  // A fixed tab has no item index, so wParam carries the address of its record instead.
  EXPECT_EQ(WPARAM(m_pBar->GetFixedTab(0)), m_parent.notices[0].wParam);
}

TEST_F(CoolTab, ItemsTextsAndListBoxMode) {
  MakeBar(0, 2);
  // An empty text is accepted, and the tab then shows the placeholder.
  EXPECT_TRUE(m_pBar->SetItem(0, ""));
  EXPECT_EQ(CString("\xCE\xB4\xD6\xAA"), m_pBar->GetItemText(0));  // 未知
  EXPECT_FALSE(m_pBar->SetItem(5, "x"));
  // The search ignores case: the tab was inserted as "Tab1".
  EXPECT_EQ(1, m_pBar->FindItemByText("TAB1"));
  ASSERT_TRUE(m_pBar->SetListBoxMode(TRUE));
  ASSERT_TRUE(m_pBar->IsListBoxMode());
  EXPECT_TRUE(m_pBar->GetListBox()->IsWindowVisible());
  EXPECT_EQ(0, m_pBar->GetItemCount()) << "the list box answers";
  // In this mode the row goes into the list box and leaves the tabs alone, hence two items again
  // once the mode is off.
  m_pBar->InsertItem(COOLTAB_PARAM, -1, "row", -1, 77, 0);
  EXPECT_EQ(1, m_pBar->GetItemCount());
  EXPECT_EQ(77u, m_pBar->GetItemData(0));
  m_pBar->SetListBoxMode(FALSE);
  EXPECT_FALSE(m_pBar->GetListBox()->IsWindowVisible());
  EXPECT_EQ(2, m_pBar->GetItemCount()) << "the tabs again";
}

TEST_F(CoolTab, DeletingTabsKeepsTheIndexesOnTheSameTabs) {
  MakeBar(0, 4);
  m_pBar->SetCurSel(2);
  // Tab2 is current at index 2; without Tab0 it stands at index 1.
  m_pBar->DeleteItem(0);
  EXPECT_EQ(1, m_pBar->GetCurSel()) << "a tab before it: the index moves down";
  m_pBar->DeleteItem(1);
  EXPECT_EQ(-1, m_pBar->GetCurSel()) << "the current tab went";
  m_pBar->Invalidate();
  m_pBar->UpdateWindow();  // paints without reading past the tabs
  // Tab1 and Tab3 are left, so index 1 is now the last tab.
  m_pBar->SetCurSel(1);
  m_pBar->DeleteItem(1);
  EXPECT_EQ(-1, m_pBar->GetCurSel()) << "the last tab went";
}

// Choosing the last tab scrolls the row only when that tab would not be drawn: a bar as wide
// as the right-hand column holds its eight one-character tabs, and the first stays in sight.
TEST_F(CoolTab, ChoosingTheLastTabScrollsOnlyWhenItWouldNotShow) {
  struct Case {
    int cx;
    bool fits;
  };
  for (const Case c : {Case{220, true}, Case{100, false}}) {
    SCOPED_TRACE(c.cx);
    // MakeBar would overwrite the pointer, so the bar of the previous case is deleted here; in the
    // first case it is null.
    delete m_pBar;
    MakeBar(COOLTAB_DARK, 0, c.cx);
    // 笔 价 势 指 配 财 值 成
    for (const char* text : {"\xB1\xCA", "\xBC\xDB", "\xCA\xC6", "\xD6\xB8", "\xC5\xE4", "\xB2\xC6", "\xD6\xB5",
                             "\xB3\xC9"})
      m_pBar->InsertItem(COOLTAB_TEXT, -1, text);
    m_pBar->SetCurSel(7);
    m_pBar->Invalidate();
    m_pBar->UpdateWindow();
    EXPECT_FALSE(m_pBar->GetTabRecord(7)->rect.IsRectEmpty()) << "the chosen tab is drawn";
    // At 220 pixels the first tab keeps its width and the row starts at 0; at 100 the row has
    // scrolled past it.
    EXPECT_EQ(c.fits, m_pBar->GetTabRecord(0)->rect.Width() > 0) << "the first tab is drawn";
    EXPECT_EQ(c.fits, m_pBar->GetFirstVisible() == 0);
  }
}

TEST_F(CoolTab, SavedTabsLeaveOutTheCurrentOne) {
  auto bytesOf = [](CQevCoolTab& bar) {
    CMemFile file;
    {
      // The inner block ends the archive, which flushes it, before the file's length is read.
      CArchive ar(&file, CArchive::store);
      bar.Serialize(ar);
    }
    const ULONGLONG n = file.GetLength();
    // Detach hands the buffer over to the caller, and CMemFile allocates with malloc, so free
    // releases it.
    BYTE* p = file.Detach();
    std::vector<BYTE> bytes(p, p + n);
    free(p);
    return bytes;
  };
  MakeBar(0, 1);
  EXPECT_EQ(std::vector<BYTE>{0}, bytesOf(*m_pBar));
  m_pBar->InsertItem(COOLTAB_TEXT, -1, "B");
  m_pBar->InsertItem(COOLTAB_TEXT, -1, "C");
  m_pBar->SetCurSel(1);
  // The tabs are Tab0, B and C with B current: only Tab0 and C are written, each text after its
  // length, 4 and 1.
  const std::vector<BYTE> expected = {1, 2, 0, 0, 0, 4, 'T', 'a', 'b', '0', 0, 1, 'C', 0};
  const std::vector<BYTE> bytes = bytesOf(*m_pBar);
  EXPECT_EQ(expected, bytes);
  // Read back, and a record cut short fails as an archive error.
  std::vector<BYTE> copy = bytes;
  // CMemFile reads straight from this buffer without copying it, so the vector must outlive the
  // archive.
  CMemFile in(copy.data(), UINT(copy.size()));
  CArchive ar(&in, CArchive::load);
  EXPECT_NO_THROW(m_pBar->Serialize(ar));
  // The last three bytes are the whole entry for C, so reading runs into the end of the file after
  // Tab0.
  std::vector<BYTE> cut(bytes.begin(), bytes.end() - 3);
  CMemFile shortFile(cut.data(), UINT(cut.size()));
  CArchive shortAr(&shortFile, CArchive::load);
  bool bThrown = false;
  try {
    m_pBar->Serialize(shortAr);
  } catch (CException* e) {
    bThrown = true;
    // MFC exceptions are caught by pointer, and the catcher releases them with Delete.
    e->Delete();
  }
  EXPECT_TRUE(bThrown);
}

TEST_F(CoolTab, AFramedDarkBarWithFixedTabsAndButtons) {
  MakeBar(COOLTAB_DARK | COOLTAB_FRAMED | COOLTAB_SHOW_LIST_BUTTON | COOLTAB_SHOW_SETTINGS, 5, 600);
  m_pBar->AddMarketTabs(0x1 | 0x20 | 0x40);
  m_pBar->SetCurSel(1);
  m_pBar->MoveWindow(0, 0, 600, 24);
  m_pBar->Invalidate();
  m_pBar->UpdateWindow();
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  // The result is ignored because the directory may remain from an earlier run.
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(QSaveWindowImage(m_pBar->m_hWnd, (dir + "/cooltab_framed.png").c_str()));
  HDC dc = ::GetDC(m_pBar->m_hWnd);
  // The dark face between the tabs, the band along the bottom, the selected tab's face.
  const CRect cur = m_pBar->GetTabRecord(1)->rect;
  EXPECT_EQ(RGB(0xD4, 0xD0, 0xC8), ::GetPixel(dc, cur.left + 2, cur.top + 2));
  // Row 22 is the last but one of a bar 24 pixels high.
  EXPECT_EQ(RGB(0x88, 0xA4, 0xBE), ::GetPixel(dc, 300, 22));
  ::ReleaseDC(m_pBar->m_hWnd, dc);
  ASSERT_TRUE(m_pBar->GetButton(1202));
  EXPECT_TRUE(m_pBar->GetButton(1202)->IsWindowVisible());
  EXPECT_TRUE(m_pBar->GetButton(1208)->IsWindowVisible());
  // This button exists but stays hidden, as the styles given do not call for it.
  EXPECT_FALSE(m_pBar->GetButton(1204)->IsWindowVisible());
  CRect button;
  m_pBar->GetButton(1202)->GetWindowRect(&button);
  // GetWindowRect answers in screen coordinates, so the inset can be read only after this
  // conversion.
  m_pBar->ScreenToClient(&button);
  EXPECT_EQ(2, button.top) << "framed: 2 pixels in at the top";
  // A right edge above 0 shows that the last tab was laid out at all; without it the next check
  // would pass for an empty rectangle.
  EXPECT_GT(m_pBar->GetTabRecord(4)->rect.right, 0);
  EXPECT_LE(m_pBar->GetTabRecord(4)->rect.right, 600 - m_pBar->RightAreaWidth());
}

}  // namespace
