// The settings sheet with its page tree: title paths and their escapes, the tree in step with
// the pages (selection, refusals, added and removed pages, Ctrl+Tab), grouping items with the
// empty-page message, and the caption band with the page images (a picture).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commlib/windows/SheetPageFrame.h"
#include "commlib/windows/TreePropSheet.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/dialogs/DialogInternal.h"

namespace {

// A page made in memory with the given title; it may refuse to be left.
class CTitledPage : public CPropertyPage {
 public:
  // The sheet gets its page from a template in memory instead of a resource. m_lpDialogTemplate
  // points into m_template, so the vector must stay unchanged as long as the page is in use.
  explicit CTitledPage(const char* title) {
    m_template = QEmptyDialogTemplate(title, WS_CHILD, 0, 160, 90);
    m_lpDialogTemplate = reinterpret_cast<LPCDLGTEMPLATE>(m_template.data());
  }
  bool refuseLeave = false;
  // A zero result tells the sheet to stay on this page. The flag is read at each attempt, so a
  // test can switch it while the sheet is open.
  BOOL OnKillActive() override { return !refuseLeave; }

 private:
  std::vector<WORD> m_template;
};

// Destroys the top-level windows that a test leaves behind, such as the owner window of the last
// test, so that the next one starts without them.
class TreePropSheetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (;;) {
      HWND top = GetTopWindow(nullptr);
      // Stopping when a window cannot be destroyed keeps the loop from trying the same one for
      // ever.
      if (!top || !DestroyWindow(top)) break;
    }
    // Handles the messages still queued after the windows have gone, so they do not run into the
    // next test.
    PumpUntilIdle(1000);
  }
};

// A sheet of pages with the given titles, shown modeless.
struct Sheet {
  // setUp runs after the pages are added but before Create, because the tree's mode and width can
  // no longer be set once the sheet exists.
  explicit Sheet(std::vector<const char*> titles, std::function<void(CTreePropSheet&)> setUp = nullptr)
      : sheet("Sheet") {
    for (const char* t : titles) pages.push_back(std::make_unique<CTitledPage>(t));
    for (auto& p : pages) sheet.AddPage(p.get());
    if (setUp) setUp(sheet);
    created = sheet.Create();
    PumpUntilIdle();
  }
  ~Sheet() {
    // Members are destroyed in reverse order, the pages before the sheet. The window has to go
    // first, while the page objects it uses still exist.
    if (sheet.m_hWnd) sheet.DestroyWindow();
  }
  // Not for a sheet in tab mode, where GetPageTree returns null.
  CTreeCtrl& tree() { return *sheet.GetPageTree(); }
  // "text=data" of every item, depth first, children in brackets.
  std::string Shape(HTREEITEM parent = TVI_ROOT) {
    // The number is the page index, or -1 for a grouping item without a page. Titles "X::P", "R",
    // "X::Q" give "X=-1[P=0 Q=2] R=1".
    std::string s;
    for (HTREEITEM h = parent == TVI_ROOT ? tree().GetRootItem() : tree().GetChildItem(parent); h;
         h = tree().GetNextSiblingItem(h)) {
      if (!s.empty()) s += " ";
      s += std::string(tree().GetItemText(h)) + "=" + std::to_string(static_cast<int>(tree().GetItemData(h)));
      if (tree().GetChildItem(h)) s += "[" + Shape(h) + "]";
    }
    return s;
  }
  // Returns the first match, looking below an item before its next sibling, so a text that occurs
  // twice finds the upper one.
  HTREEITEM Find(const char* text, HTREEITEM parent = TVI_ROOT) {
    for (HTREEITEM h = parent == TVI_ROOT ? tree().GetRootItem() : tree().GetChildItem(parent); h;
         h = tree().GetNextSiblingItem(h)) {
      if (tree().GetItemText(h) == text) return h;
      if (HTREEITEM f = Find(text, h)) return f;
    }
    return nullptr;
  }
  std::string Selected() { return std::string(tree().GetItemText(tree().GetSelectedItem())); }
  // A page whose window has not been created counts as hidden.
  bool PageVisible(int i) { return pages[i]->m_hWnd && pages[i]->IsWindowVisible(); }
  CTreePropSheet sheet;
  std::vector<std::unique_ptr<CTitledPage>> pages;
  BOOL created = FALSE;
};

// A backslash escapes a separator or another backslash, and pairs are resolved from the left. In
// A\\\::B::C the first two give one backslash, the third makes the "::" after it literal, and the
// next "::" splits, leaving "C".
TEST_F(TreePropSheetTest, SplitTitlePath) {
  struct Case {
    const char* path;
    const char* segment;
    const char* rest;
  } cases[] = {
      {"A::B", "A", "B"},
      {"A\\::B", "A::B", ""},
      {"A\\\\::B", "A\\", "B"},
      {"A\\\\\\::B::C", "A\\::B", "C"},
      {"A::B::C", "A", "B::C"},
      {"Plain", "Plain", ""},
      {"\x95\\::B", "\x95\\", "B"},  // a double-byte character whose second byte is a backslash
      {"\xB8\xDF\xBC\xB6::\xB4\xFA\xC0\xED", "\xB8\xDF\xBC\xB6", "\xB4\xFA\xC0\xED"},  // 高级::代理
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The string is both input and output: the call returns the first segment and leaves the
    // remainder in it.
    CString rest = c.path;
    EXPECT_EQ(CTreePropSheet::SplitTitlePath(rest), CString(c.segment));
    EXPECT_EQ(rest, CString(c.rest));
  }
}

// Pages with the same first segment share one grouping item, placed where the first of them
// appears. Q therefore stands before R in the tree but keeps its page index 2.
TEST_F(TreePropSheetTest, TitlePathsBecomeTreeLevels) {
  struct Case {
    const char* name;
    std::vector<const char*> titles;
    std::string shape;
  } cases[] = {
      {"flat in page order", {"Quote", "Info", "Advanced"}, "Quote=0 Info=1 Advanced=2"},
      {"grouping item", {"A::B"}, "A=-1[B=0]"},
      {"escaped separator", {"A\\::B"}, "A::B=0"},
      {"escaped backslash", {"A\\\\::B"}, "A\\=-1[B=0]"},
      {"shared first segment", {"X::P", "R", "X::Q"}, "X=-1[P=0 Q=2] R=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s(c.titles);
    ASSERT_TRUE(s.created);
    EXPECT_EQ(s.Shape(), c.shape);
  }
}

TEST_F(TreePropSheetTest, LayoutBesideTheHiddenTabControl) {
  Sheet s({"Quote", "Info"}, [](CTreePropSheet& sh) { EXPECT_TRUE(sh.SetTreeWidth(120)); });
  ASSERT_TRUE(s.created);
  // Width and mode are fixed once the sheet has been created, so both calls must fail and leave
  // the layout alone.
  EXPECT_FALSE(s.sheet.SetTreeWidth(100));
  EXPECT_FALSE(s.sheet.SetTreeMode(0));
  CTabCtrl* tab = s.sheet.GetTabControl();
  EXPECT_FALSE(tab->IsWindowVisible());
  EXPECT_FALSE(tab->IsWindowEnabled());
  CRect tree, frame, page;
  s.tree().GetWindowRect(&tree);
  CWnd* frameWnd = s.sheet.GetDlgItem(TREESHEET_FRAME_ID);
  ASSERT_NE(frameWnd, nullptr);
  frameWnd->GetWindowRect(&frame);
  s.pages[0]->GetWindowRect(&page);
  // The width of 120 covers the tree and the gap beside it: the tree takes 115 and the frame
  // starts 5 pixels after its right edge.
  EXPECT_EQ(tree.Width(), 115);
  EXPECT_EQ(frame.left - tree.left, 120);
  EXPECT_EQ(tree.top, frame.top);
  // The tree reaches 28 pixels further down than the frame.
  EXPECT_EQ(tree.bottom, frame.bottom + 28);
  // Without the caption band the page sits at the top of the frame.
  EXPECT_NEAR(page.top, frame.top, 3);
  EXPECT_GE(page.left, frame.left);
  EXPECT_EQ(s.sheet.GetDlgItem(TREESHEET_TREE_ID), s.sheet.GetPageTree()->FromHandle(s.tree().m_hWnd));
  EXPECT_EQ(s.Selected(), "Quote");
  char ok[32] = "";
  s.sheet.GetDlgItemText(IDOK, ok, sizeof ok);
  EXPECT_STREQ(ok, "\xC8\xB7\xB6\xA8");  // 确定
}

TEST_F(TreePropSheetTest, TabModeIsAnOrdinarySheet) {
  // A zero first argument switches the tree off; the other two have no tree to act on, and the
  // usual tab control stays visible.
  Sheet s({"Quote", "Info"}, [](CTreePropSheet& sh) { sh.SetTreeMode(0, 1, 1); });
  ASSERT_TRUE(s.created);
  EXPECT_EQ(s.sheet.GetPageTree(), nullptr);
  EXPECT_TRUE(s.sheet.GetTabControl()->IsWindowVisible());
}

TEST_F(TreePropSheetTest, TreeSelectionSwitchesPagesAndGroupingItemsShowTheMessage) {
  Sheet s({"R", "X::P", "X::Q"}, [](CTreePropSheet& sh) {
    sh.SetTreeMode(1, 1, 0);
    // The %s takes the text of the selected grouping item, so selecting X shows "(X)".
    sh.m_strEmptyPageMessage = "(%s)";
  });
  ASSERT_TRUE(s.created);
  CSheetPageFrame* frame = s.sheet.GetPageFrame();
  s.tree().SelectItem(s.Find("Q"));
  EXPECT_EQ(s.sheet.GetActiveIndex(), 2);
  EXPECT_TRUE(s.PageVisible(2));
  EXPECT_EQ(frame->GetCaptionText(), "Q");

  // X has no page of its own: the page shown before is hidden and the frame shows the message in
  // its place.
  s.tree().SelectItem(s.Find("X"));
  EXPECT_EQ(s.Selected(), "X");
  EXPECT_FALSE(s.PageVisible(2));
  EXPECT_EQ(frame->GetMessageText(), "(X)");
  EXPECT_EQ(frame->GetCaptionText(), "X");

  // Back to the page that the grouping item hid.
  s.tree().SelectItem(s.Find("Q"));
  EXPECT_TRUE(s.PageVisible(2));

  // A page that refuses to be left keeps the selection where it was.
  s.pages[2]->refuseLeave = true;
  s.tree().SelectItem(s.Find("R"));
  EXPECT_EQ(s.Selected(), "Q");
  EXPECT_TRUE(s.PageVisible(2));
  // A grouping item has no page to switch to, yet selecting it must ask the active page as well,
  // or the refusal could be got round.
  s.tree().SelectItem(s.Find("X"));
  EXPECT_EQ(s.Selected(), "Q");
  // The page must allow leaving again, or the change to page 0 below would be refused too.
  s.pages[2]->refuseLeave = false;

  // The sheet's own page changes move the tree.
  s.sheet.SetActivePage(0);
  EXPECT_EQ(s.Selected(), "R");
  EXPECT_EQ(frame->GetCaptionText(), "R");
}

// The walk goes depth first and stops at grouping items as well: R, X, P, Q and back to R. With
// Shift it runs the other way.
TEST_F(TreePropSheetTest, CtrlTabWalksTheTreeAndWraps) {
  Sheet s({"R", "X::P", "X::Q"});
  ASSERT_TRUE(s.created);
  auto key = [&](bool shift) {
    InjectKey(VK_CONTROL, true);
    if (shift) InjectKey(VK_SHIFT, true);
    // The injected modifiers have to be processed before the Tab is handled, since the message
    // itself does not say that Ctrl or Shift is down.
    PumpUntilIdle();
    MSG msg{s.tree().m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // Tab is offered to the sheet the way a message loop does it for a modeless sheet; the result
    // tells whether the sheet used the key.
    LRESULT handled = s.sheet.SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg));
    // The modifiers are released and pumped through before returning, so that one step does not
    // carry Ctrl or Shift into the next.
    if (shift) InjectKey(VK_SHIFT, false);
    InjectKey(VK_CONTROL, false);
    PumpUntilIdle();
    EXPECT_TRUE(handled);
    return s.Selected();
  };
  EXPECT_EQ(s.Selected(), "R");
  EXPECT_EQ(key(true), "Q");  // before the first root item: the deepest last item
  EXPECT_EQ(key(false), "R");  // after the last item: the first root item
  EXPECT_EQ(key(false), "X");
  EXPECT_EQ(key(false), "P");
  EXPECT_EQ(key(true), "X");
  EXPECT_EQ(key(true), "R");
}

TEST_F(TreePropSheetTest, AddedAndRemovedPagesRebuildTheTree) {
  Sheet s({"A", "B", "C"});
  ASSERT_TRUE(s.created);
  s.sheet.SetActivePage(2);
  CTitledPage extra("G::D");
  s.sheet.AddPage(&extra);
  // The new page takes the next free index, 3, and brings its grouping item along; the selection
  // survives the rebuild.
  EXPECT_EQ(s.Shape(), "A=0 B=1 C=2 G=-1[D=3]");
  EXPECT_EQ(s.Selected(), "C");
  s.sheet.RemovePage(1);
  // Removing B moves the later pages down by one. The selection follows the page and not the
  // number: C stays selected while its index goes from 2 to 1.
  EXPECT_EQ(s.Shape(), "A=0 C=1 G=-1[D=2]");
  EXPECT_EQ(s.Selected(), "C");
  EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
  // The extra page, now at index 2, is declared after the sheet and destroyed before it, so it has
  // to leave the sheet first.
  s.sheet.RemovePage(2);
}

// Solid 32 x 32 pictures, one per page.
void MakeImages(CImageList& images, std::vector<COLORREF> colours) {
  images.Create(32, 32, ILC_COLOR32 | ILC_MASK, 0, 1);
  HDC screen = GetDC(nullptr);
  for (COLORREF c : colours) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, 32, 32};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
    // The bitmap must be out of the device context before the image list can use it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Magenta is the transparent colour. No test picture uses it, so the pictures stay solid. The
    // list keeps its own copy, so the bitmap can be deleted.
    ImageList_AddMasked(images.GetSafeHandle(), bmp, RGB(255, 0, 255));
    DeleteObject(bmp);
  }
  ReleaseDC(nullptr, screen);
}

// Reads from the window's client area, so x and y count from its upper left corner; the window
// must have been painted before.
COLORREF Pixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

TEST_F(TreePropSheetTest, TreeImagesAndCaptionBandPicture) {
  // Declared before the sheet so that the list outlives it.
  CImageList images;
  MakeImages(images, {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200)});
  Sheet s({"\xD0\xD0\xC7\xE9", "\xD7\xCA\xD1\xB6", "\xB8\xDF\xBC\xB6"}, [&](CTreePropSheet& sh) {  // 行情 资讯 高级
    sh.SetTreeMode(1, 1, 1);
    sh.SetTreeWidth(120);
    sh.SetTabImages(&images);
  });
  ASSERT_TRUE(s.created);
  // Selects the second page, whose picture is the green one that the pixel test below looks for.
  s.tree().SelectItem(s.Find("\xD7\xCA\xD1\xB6"));
  s.sheet.ShowWindow(SW_SHOW);
  // Paints now, since the pixels are read from the window itself.
  s.sheet.UpdateWindow();
  PumpUntilIdle();
  // Item i shows image i, reduced to 16 x 16.
  int cx = 0, cy = 0;
  ImageList_GetIconSize(s.sheet.GetTreeImages().GetSafeHandle(), &cx, &cy);
  EXPECT_EQ(cx, 16);
  int i = 0;
  for (HTREEITEM h = s.tree().GetRootItem(); h; h = s.tree().GetNextSiblingItem(h), ++i) {
    int image = -1, selected = -1;
    s.tree().GetItemImage(h, image, selected);
    EXPECT_EQ(image, i);
    EXPECT_EQ(selected, i);
  }
  // The band: a gradient from the inactive caption colour, the page's picture at x 3.
  CWnd* frame = s.sheet.GetDlgItem(TREESHEET_FRAME_ID);
  CSheetPageFrame* pageFrame = s.sheet.GetPageFrame();
  int band = pageFrame->GetCaptionBandHeight();
  ASSERT_GT(band, 10);
  EXPECT_EQ(Pixel(frame->m_hWnd, 0, band / 2), GetSysColor(COLOR_INACTIVECAPTION));
  // The picture is 16 pixels wide and starts at x 3, so 3 + 8 is its middle. The point at x 0
  // above lies left of it, where the gradient begins.
  EXPECT_EQ(Pixel(frame->m_hWnd, 3 + 8, band / 2), RGB(0, 160, 0));
  CRect page, frameRect;
  s.pages[1]->GetWindowRect(&page);
  frame->GetWindowRect(&frameRect);
  EXPECT_GE(page.top, frameRect.top + band);
  // Keeps the picture for a person to look at; its content is not compared.
  QSaveWindowImage(s.sheet.m_hWnd, (std::string(QUELBO_BINARY_DIR) + "/test-output/commlib-tree-sheet.png").c_str());
}

TEST_F(TreePropSheetTest, GroupingItemsTakeTheDefaultImages) {
  CImageList pageImages, defaults;
  MakeImages(pageImages, {RGB(200, 0, 0), RGB(0, 160, 0)});
  MakeImages(defaults, {RGB(250, 250, 0), RGB(0, 250, 250)});
  Sheet s({"G::A", "B"}, [&](CTreePropSheet& sh) {
    sh.SetTreeMode(1, 0, 1);
    sh.SetTabImages(&pageImages);
    sh.m_pDefaultImages = &defaults;
  });
  ASSERT_TRUE(s.created);
  // Two page images and two default images make four. The page images come first, so the defaults
  // follow at 2 and 3.
  EXPECT_EQ(s.sheet.GetTreeImages().GetImageCount(), 4);
  struct Case {
    const char* item;
    int image, selected;
  } cases[] = {{"G", 2, 3}, {"A", 0, 0}, {"B", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    int image = -1, selected = -1;
    s.tree().GetItemImage(s.Find(c.item), image, selected);
    EXPECT_EQ(image, c.image);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST_F(TreePropSheetTest, OwnedSheetWithoutCaptionStaysCentredOnItsOwner) {
  // The owner covers 300 to 1000 across and 200 to 700 down, so its centre is at 650, 450.
  HWND owner = CreateWindow("Static", "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 200, 700, 500, nullptr, nullptr,
                            nullptr, nullptr);
  CTitledPage page("Quote");
  CTreePropSheet sheet("Owned", CWnd::FromHandle(owner));
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create(CWnd::FromHandle(owner)));
  PumpUntilIdle();
  CRect ownerRect, sheetRect;
  GetWindowRect(owner, &ownerRect);
  sheet.GetWindowRect(&sheetRect);
  EXPECT_NEAR(sheetRect.CenterPoint().x, ownerRect.CenterPoint().x, 2);
  // The vertical tolerance is one caption band high, while the horizontal one is just 2 pixels.
  EXPECT_NEAR(sheetRect.CenterPoint().y, ownerRect.CenterPoint().y, sheet.GetPageFrame()->GetCaptionBandHeight());
  // Closes the sheet while the page and sheet objects still exist; the owner window is left to
  // TearDown.
  sheet.DestroyWindow();
}

}  // namespace
