// The menu bar over an MDI frame: its buttons, menus, window list, window buttons, deferred
// updates, keyboard access and the menus documents install.
#include <functional>

#include "ToolBarTestSupport.h"
#include "toolkit/menus/buttons/TkBarMdiRightButton.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"

namespace {

CTkPopupMenuWnd* OpenMenu() { return TkPopupMenuTrackingState().m_pTopMenu; }

std::vector<std::string> MenuTexts(CTkPopupMenuWnd* menu) {
  std::vector<std::string> out;
  for (int i = 0; menu && i < menu->GetItemCount(); ++i)
    out.push_back(menu->GetItem(i).IsSeparator() ? "-" : std::string(menu->GetItemText(i)));
  return out;
}

std::vector<std::string> ButtonTexts(CTkMenuControlBar* bar) {
  std::vector<std::string> out;
  for (int i = 0; i < bar->GetButtonsCount(); ++i) {
    CTkBarButton* b = bar->GetButton(i);
    out.push_back(b->IsKindOf(RUNTIME_CLASS(CTkBarMdiRightButton)) ? "[windows]"
                  : b->IsSeparatorItem()                           ? "-"
                                                                   : std::string(b->GetButtonText()));
  }
  return out;
}

// Counts the rebuilds and the document checks.
class CCountingMenuBar : public CTkMenuControlBar {
 public:
  int rebuilds = 0, documentChecks = 0, paints = 0;
  void DoPaint(CDC* pDC) override {
    ++paints;
    CTkMenuControlBar::DoPaint(pDC);
  }
  void UpdateMenuBar(bool bRelayout) override {
    ++rebuilds;
    CTkMenuControlBar::UpdateMenuBar(bRelayout);
  }
  bool OnDocumentChanged() override {
    ++documentChecks;
    return CTkMenuControlBar::OnDocumentChanged();
  }
};

}  // namespace

TEST_P(ToolBarLookTest, MenuBarTakesTheFramesMenu) {
  HMENU hMenu = ::GetMenu(frame->m_hWnd);
  ASSERT_NE(hMenu, nullptr);
  CTkMenuControlBar* bar = NewMenuBar();
  EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
  EXPECT_EQ(bar->GetMenu(), hMenu);
  EXPECT_EQ(ButtonTexts(bar), (std::vector<std::string>{"&File", "&Go", "-", "Edit", "&Window", "[windows]"}));
  EXPECT_TRUE(bar->GetButton(0)->HasDropMenu());
  EXPECT_FALSE(bar->GetButton(1)->HasDropMenu());
  EXPECT_EQ(bar->GetExpandButton(), nullptr);  // the menu bar wraps instead
  // The buttons sit in one row, the window buttons at the far end; between them the free area.
  CRect client;
  bar->GetClientRect(&client);
  CRect windows = bar->GetButtonArea(5);
  EXPECT_EQ(windows.right, client.right - 1);
  EXPECT_EQ(bar->m_rcFreeArea.left, bar->GetButtonArea(4).right);
  EXPECT_EQ(bar->m_rcFreeArea.right, windows.left);
  // Its menus open by mouse and deliver their commands.
  ClickOn(bar, 0);
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(MenuTexts(OpenMenu()), (std::vector<std::string>{"&Open", "&Save", "-", "E&xit"}));
  CRect item;
  ASSERT_TRUE(OpenMenu()->GetItemRect(1, item));
  OpenMenu()->ClientToScreen(&item);
  Click(item.CenterPoint());
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"command 2002"});
  EXPECT_EQ(OpenMenu(), nullptr);
  // A command item runs on the click.
  ClickOn(bar, 1);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"command 2013"});
}

TEST_P(ToolBarLookTest, WindowMenuListsTheDocumentWindows) {
  CTkMenuControlBar* bar = NewMenuBar();
  bar->SetWindowMenuText("&Window");
  EXPECT_EQ(bar->m_strWindowMenuText, "Window");
  bar->UpdateMenuBar(true);
  NewChild("First page");
  NewChild("Second page");
  ClickOn(bar, 4);
  ASSERT_NE(OpenMenu(), nullptr);
  std::vector<std::string> texts = MenuTexts(OpenMenu());
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "&Cascade");
  EXPECT_EQ(texts[1], "-");
  EXPECT_NE(texts[2].find("First page"), std::string::npos);
  EXPECT_NE(texts[3].find("Second page"), std::string::npos);
}

TEST_F(ToolBarTest, DeferredUpdatesRunOncePerCycle) {
  auto* bar = static_cast<CCountingMenuBar*>(NewMenuBar(new CCountingMenuBar));
  bar->rebuilds = bar->documentChecks = 0;
  bar->PostWindowButtonsUpdate();
  bar->PostRebuild();
  bar->PostRebuild();
  EXPECT_FALSE(bar->m_nBarFlags2 & CTkMenuControlBar::flagButtonsPending);
  Pump();
  EXPECT_EQ(bar->rebuilds, 1);
  // The rebuild checks the document once; the cancelled window-button update adds none.
  EXPECT_EQ(bar->documentChecks, 1);
  // A document maximised, then restored: one rebuild each.
  CMDIChildWnd* child = NewChild("Page");
  Pump();
  bar->rebuilds = 0;
  child->MDIMaximize();
  Pump();
  EXPECT_EQ(bar->rebuilds, 1);
  child->MDIRestore();
  Pump();
  EXPECT_EQ(bar->rebuilds, 2);
}

// The frame's idle updates ask every button for its state many times a second; a bar whose
// buttons look as before is not drawn again. The window buttons, which are never disabled, are
// asked to disable themselves (their command has no handler).
TEST_F(ToolBarTest, IdleUpdatesThatChangeNoButtonPaintNothing) {
  auto* bar = static_cast<CCountingMenuBar*>(NewMenuBar(new CCountingMenuBar));
  ASSERT_TRUE(bar->GetButton(bar->GetButtonsCount() - 1)->IsKindOf(RUNTIME_CLASS(CTkBarMdiRightButton)));
  frame->disabled = {ID_TB_OPEN};
  bar->OnUpdateCmdUI(frame, TRUE);
  Pump();
  bar->paints = 0;
  for (int i = 0; i < 3; ++i) {
    bar->OnUpdateCmdUI(frame, TRUE);
    Pump();
  }
  EXPECT_EQ(bar->paints, 0);
}

TEST_P(ToolBarLookTest, DocumentMenuTakesOverTheBar) {
  CTkMenuControlBar* bar = NewMenuBar();
  HMENU hFrameMenu = bar->GetMenu();
  HMENU hDoc = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDM_BAR_DOC));
  LRESULT old = ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, WPARAM(hDoc), 0);
  EXPECT_EQ(bar->GetMenu(), hDoc);
  EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
  Pump();
  EXPECT_EQ(ButtonTexts(bar), (std::vector<std::string>{"&File", "&Document", "&Window", "[windows]"}));
  // The previous document menu comes back as the answer.
  EXPECT_EQ(HMENU(::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, 0, 0)), hDoc);
  EXPECT_EQ(bar->GetMenu(), hFrameMenu);
  (void)old;
  ::DestroyMenu(hDoc);
}

TEST_P(ToolBarLookTest, WindowButtonsFollowTheFramesStyle) {
  CTkMenuControlBar* bar = NewMenuBar();
  auto* windows = DYNAMIC_DOWNCAST(CTkBarMdiRightButton, bar->GetButton(bar->GetButtonsCount() - 1));
  ASSERT_NE(windows, nullptr);
  struct Case {
    DWORD style, exStyle;
    BYTE boxes;
  } cases[] = {
      {WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, TkWindowButtonsLayout::minBox | TkWindowButtonsLayout::maxBox},
      {WS_MAXIMIZEBOX, 0, TkWindowButtonsLayout::maxBox},
      {WS_MINIMIZEBOX, WS_EX_CONTEXTHELP, TkWindowButtonsLayout::minBox},
      {WS_MAXIMIZEBOX, WS_EX_CONTEXTHELP, TkWindowButtonsLayout::maxBox | TkWindowButtonsLayout::helpBox},
  };
  for (const Case& c : cases) {
    frame->ModifyStyle(WS_MINIMIZEBOX | WS_MAXIMIZEBOX, c.style);
    frame->ModifyStyleEx(WS_EX_CONTEXTHELP, c.exStyle);
    TkWindowButtonsLayout layout;
    ASSERT_TRUE(bar->ComputeWindowButtonsLayout(layout, windows, true));
    const BYTE mask = TkWindowButtonsLayout::minBox | TkWindowButtonsLayout::maxBox | TkWindowButtonsLayout::helpBox;
    EXPECT_EQ(layout.nFlags & mask, c.boxes) << c.style;
    EXPECT_TRUE(layout.nFlags & TkWindowButtonsLayout::closeBox);
    int boxes = 1 + ((c.boxes & TkWindowButtonsLayout::minBox) ? 2 : 0) +
                ((c.boxes & TkWindowButtonsLayout::maxBox) && !(c.boxes & TkWindowButtonsLayout::minBox) ? 1 : 0) +
                ((c.boxes & TkWindowButtonsLayout::helpBox) ? 1 : 0);
    EXPECT_EQ(layout.cx, 2 + boxes * (layout.cxBox + 2)) << c.style;
  }
  // Each box's tip covers that box.
  frame->ModifyStyle(0, WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  frame->ModifyStyleEx(WS_EX_CONTEXTHELP, 0);
  frame->RecalcLayout();
  bar->RecalcButtonLayout();
  TkWindowButtonsLayout layout;
  ASSERT_TRUE(windows->ComputeLayout(layout));
  const struct {
    CRect box;
    INT_PTR id;
  } tips[] = {{layout.rcMin, 0xEF02}, {layout.rcRestore, 0xEF12}, {layout.rcClose, 0xEF06}};
  for (const auto& tip : tips) {
    TOOLINFO ti{};
    EXPECT_EQ(windows->FillToolTip(tip.box.CenterPoint(), &ti), tip.id);
    EXPECT_EQ(CRect(ti.rect), tip.box);
    free(ti.lpszText != LPSTR_TEXTCALLBACK ? ti.lpszText : nullptr);
  }
  EXPECT_EQ(windows->FillToolTip(CPoint(layout.rcMin.left - 1, layout.rcMin.top - 1), nullptr), -1);
  // The close box asks the main window to close; minimise likewise.
  CRect rcClose = layout.rcClose;
  bar->ClientToScreen(&rcClose);
  BarLog().clear();
  Click(rcClose.CenterPoint());
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"syscommand " + std::to_string(SC_CLOSE)});
}

class MenuBarKeyTest : public ToolBarTest {
 protected:
  void Key(UINT vk) {
    InjectKeyPress(vk);
    Pump(true);
  }
  void AltWith(UINT vk) {
    InjectKey(VK_MENU, true);
    Pump(true);
    if (vk) Key(vk);
    InjectKey(VK_MENU, false);
    Pump(true);
  }
};

TEST_F(MenuBarKeyTest, MenuBarKeyboard) {
  CTkMenuControlBar* bar = NewMenuBar();
  frame->SetFocus();
  Pump();
  // Alt alone highlights the first item.
  AltWith(0);
  EXPECT_TRUE(bar->IsKeyboardMode());
  EXPECT_EQ(bar->GetSelectedIndex(), 0);
  EXPECT_TRUE(bar->GetButton(0)->GetButtonStyle() & TKBS_PRESSED);
  // Right walks the items, skipping the separator and the window buttons, and wraps.
  std::vector<int> walk;
  for (int i = 0; i < 4; ++i) {
    Key(VK_RIGHT);
    walk.push_back(bar->GetSelectedIndex());
  }
  EXPECT_EQ(walk, (std::vector<int>{1, 3, 4, 0}));
  bar->GetButton(1)->ChangeButtonStyle(TKBS_DISABLED, 0);
  Key(VK_RIGHT);
  EXPECT_EQ(bar->GetSelectedIndex(), 3);
  Key(VK_LEFT);
  EXPECT_EQ(bar->GetSelectedIndex(), 0);
  bar->GetButton(1)->ChangeButtonStyle(0, TKBS_DISABLED);
  Key(VK_ESCAPE);
  EXPECT_FALSE(bar->IsKeyboardMode());
  EXPECT_FALSE(bar->GetButton(0)->GetButtonStyle() & TKBS_PRESSED);
  // Alt, a key without a character, Alt up: nothing.
  AltWith(VK_F5);
  EXPECT_FALSE(bar->IsKeyboardMode());
  EXPECT_EQ(OpenMenu(), nullptr);
  // Alt with a mnemonic: a drop-down item opens with its first entry selected, a command runs;
  // an item without an ampersand answers to its first letter.
  AltWith('F');
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(MenuTexts(OpenMenu()).front(), "&Open");
  EXPECT_EQ(OpenMenu()->GetCurrentIndex(), 0);
  EXPECT_EQ(bar->GetTrackingIndex(), 0);
  EndMenus();
  AltWith('G');
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"command 2013"});
  EXPECT_EQ(OpenMenu(), nullptr);
  AltWith('E');
  EXPECT_EQ(bar->GetTrackingIndex(), 3);
  EndMenus();
  // With the bar selected by Alt alone, a title's letter alone opens its menu or runs its
  // command; a letter no title has leaves the bar selected.
  AltWith(0);
  Key('E');
  EXPECT_EQ(bar->GetTrackingIndex(), 3);
  EXPECT_FALSE(bar->IsKeyboardMode());
  EndMenus();
  AltWith(0);
  Key('G');
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"command 2013"});
  AltWith(0);
  Key('Q');
  EXPECT_TRUE(bar->IsKeyboardMode());
  EXPECT_EQ(OpenMenu(), nullptr);
  Key(VK_ESCAPE);
  // With a menu open, Right on the last menu opens the frame's system menu.
  EndMenus();
  AltWith('W');
  ASSERT_EQ(bar->GetTrackingIndex(), 4);
  Key(VK_RIGHT);
  EXPECT_TRUE(bar->m_nKeyState & CTkMenuControlBar::systemMenuOpen);
  EXPECT_NE(OpenMenu(), nullptr);
  EndMenus();
  // Left on the first menu opens the document's system menu when a document is open.
  NewChild("Page");
  AltWith('F');
  ASSERT_EQ(bar->GetTrackingIndex(), 0);
  Key(VK_LEFT);
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(OpenMenu()->GetCmdTarget(), bar->GetActiveDocumentFrame(nullptr));
}

// A menu of the bar that closes without a command leaves no title drawn as open, and the next
// click on a title opens its menu again; Escape closes one level, keeping its title selected for
// the keyboard until a second Escape.
TEST_F(MenuBarKeyTest, AMenuClosedWithoutACommandLeavesItsTitleAndOpensAgain) {
  CTkMenuControlBar* bar = NewMenuBar();
  frame->SetFocus();
  Pump();
  CRect client;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  const struct {
    const char* name;
    std::function<void()> open, close;
  } ways[] = {
      {"a click, Escape twice", [&] { ClickOn(bar, 0); }, [&] {
         Key(VK_ESCAPE);
         EXPECT_EQ(OpenMenu(), nullptr) << "the first Escape closes the menu";
         EXPECT_TRUE(bar->IsKeyboardMode()) << "the first Escape leaves the bar";
         EXPECT_EQ(bar->GetSelectedIndex(), 0);
         EXPECT_TRUE(bar->GetButton(0)->GetButtonStyle() & TKBS_PRESSED) << "the title is not selected";
         Key(VK_ESCAPE);
         EXPECT_FALSE(bar->IsKeyboardMode());
       }},
      {"Alt+F, Escape twice", [&] { AltWith('F'); }, [&] {
         Key(VK_ESCAPE);
         Key(VK_ESCAPE);
       }},
      {"a click, a click elsewhere", [&] { ClickOn(bar, 0); },
       [&] { Click(CPoint(client.CenterPoint().x, client.bottom - 10)); }},
  };
  for (const auto& way : ways) {
    way.open();
    ASSERT_NE(OpenMenu(), nullptr) << way.name;
    way.close();
    Pump(true);
    EXPECT_EQ(OpenMenu(), nullptr) << way.name;
    EXPECT_EQ(bar->GetTrackingIndex(), -1) << way.name << ": the title stays drawn as open";
    EXPECT_FALSE(bar->GetButton(0)->GetButtonStyle() & TKBS_PRESSED) << way.name;
    ClickOn(bar, 0);
    EXPECT_NE(OpenMenu(), nullptr) << way.name << ": the next click opens nothing";
    EndMenus();
  }
}

// A person closes a menu with Escape and at once clicks a title. A busy program reads the click
// only while the closed menu is still going (its window's end is a posted message, and the
// click waits behind the move that came with it): the click opens its menu all the same.
TEST_F(MenuBarKeyTest, AClickReadWhileTheEscapedMenuGoesOpensTheNextMenu) {
  CTkMenuControlBar* bar = NewMenuBar();
  frame->SetFocus();
  Pump();
  for (int title : {3, 0}) {
    ClickOn(bar, 0);
    ASSERT_NE(OpenMenu(), nullptr);
    // Every event is there before the program looks at any of them.
    const CPoint pt = ButtonCenter(bar, title);
    clock.Advance(600);
    InjectKeyPress(VK_ESCAPE);
    InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
    InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
    InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
    Pump(true);
    EXPECT_NE(OpenMenu(), nullptr) << "title " << title << ": the click opened nothing";
    EXPECT_EQ(bar->GetTrackingIndex(), title);
    EndMenus();
  }
}

// A window that holds the mouse from a press to its release, as a report's rows do.
class CPressHolder : public CWnd {
 public:
  int m_nPresses = 0, m_nReleases = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) {
      ++m_nPresses;
      SetCapture();
    }
    if (message == WM_LBUTTONUP) {
      ++m_nReleases;
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A click on a window beside the open menu closes the menu and is that window's whole click,
// its release included, though a busy program reads press and release before the menu has
// gone: the window lets the mouse go again, and the next click on a title opens its menu.
TEST_F(MenuBarKeyTest, AClickBesideTheMenuClosesItAndReachesTheWindowWhole) {
  CTkMenuControlBar* bar = NewMenuBar();
  CWnd* pClient = CWnd::FromHandle(frame->m_hWndMDIClient);
  CRect client;
  pClient->GetClientRect(&client);
  CPressHolder page;
  ASSERT_TRUE(page.CreateEx(0, AfxRegisterWndClass(0), "page", WS_CHILD | WS_VISIBLE,
                            CRect(client.right - 120, client.bottom - 60, client.right - 20, client.bottom - 20), pClient,
                            0));
  frame->SetFocus();
  Pump();
  CRect rcPage;
  page.GetWindowRect(&rcPage);
  Click(rcPage.CenterPoint());
  ASSERT_EQ(page.m_nPresses, 1);
  ClickOn(bar, 0);
  ASSERT_NE(OpenMenu(), nullptr);
  const CPoint pt = rcPage.CenterPoint();
  clock.Advance(600);
  InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
  InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
  InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
  Pump(true);
  EXPECT_EQ(OpenMenu(), nullptr);
  EXPECT_EQ(page.m_nPresses, 2) << "the click that closed the menu did not reach the window";
  EXPECT_EQ(page.m_nReleases, 2) << "the release of the click that closed the menu was lost";
  EXPECT_EQ(::GetCapture(), nullptr) << "the window beside the menu keeps the mouse";
  ClickOn(bar, 0);
  EXPECT_NE(OpenMenu(), nullptr) << "the next click on the title opened nothing";
  EndMenus();
  page.DestroyWindow();
}

TEST_P(ToolBarLookTest, DocumentButtonsAreNeverDisabled) {
  CTkBarMdiDocButton doc(nullptr, ID_TB_DOC, TKBS_DISABLED);
  CTkBarMdiRightButton windows(nullptr, ID_TB_DOC, 0);
  for (CTkBarButton* button : {static_cast<CTkBarButton*>(&doc), static_cast<CTkBarButton*>(&windows)}) {
    EXPECT_FALSE(button->IsDisabledState());
    button->ChangeButtonStyle(TKBS_DISABLED | TKBS_CHECKED, 0);
    EXPECT_EQ(button->GetButtonStyle(), UINT(TKBS_CHECKED));
    button->SetButtonStyle(TKBS_DISABLED | TKBS_PRESSED);
    EXPECT_EQ(button->GetButtonStyle(), UINT(TKBS_PRESSED));
    EXPECT_FALSE(button->IsPlainCommandButton());
  }
}

// In a plain parent (a dialog) the bar loads its menu itself and takes its keys when the
// parent's message loop offers them.
TEST_F(MenuBarKeyTest, MenuBarInAPlainParent) {
  auto* bar = new CTkMenuControlBar;
  bars.push_back(bar);
  ASSERT_TRUE(bar->Create(nullptr, host, 0xE990, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  bar->SetBarStyle(CBRS_TOP);
  bar->MoveWindow(0, 0, 400, 24);
  ASSERT_TRUE(bar->LoadMenuBar(IDR_BAR_FRAME));
  EXPECT_FALSE(bar->WrapsWhenDocked());
  EXPECT_EQ(ButtonTexts(bar).front(), "&File");
  EXPECT_EQ(bar->GetActiveDocumentFrame(nullptr), nullptr);
  MSG down{host->m_hWnd, WM_SYSKEYDOWN, VK_MENU, 0x20380001, 0, {0, 0}};
  MSG up{host->m_hWnd, WM_SYSKEYUP, VK_MENU, LPARAM(0xC0380001), 0, {0, 0}};
  EXPECT_FALSE(bar->PreTranslateMessage(&down));
  EXPECT_TRUE(bar->PreTranslateMessage(&up));
  Pump();
  EXPECT_TRUE(bar->IsKeyboardMode());
  EXPECT_EQ(bar->GetSelectedIndex(), 0);
  EXPECT_FALSE(bar->LoadMenuBar(4711));
  EXPECT_EQ(bar->GetMenu(), nullptr);
}

// A frame too narrow for the menu bar's row: the items wrap into more rows instead of hiding.
TEST_P(ToolBarLookTest, MenuBarWrapsInANarrowFrame) {
  CTkMenuControlBar* bar = NewMenuBar();
  CRect wide;
  bar->GetWindowRect(&wide);
  frame->MoveWindow(0, 0, 150, 480);
  frame->RecalcLayout();
  Pump();
  CRect narrow;
  bar->GetWindowRect(&narrow);
  EXPECT_GT(narrow.Height(), wide.Height());
  EXPECT_TRUE(bar->IsLayoutSizeFixed());
  int shown = 0;
  for (int i = 0; i < bar->GetButtonsCount(); ++i) shown += bar->GetButton(i)->IsShown();
  EXPECT_EQ(shown, bar->GetButtonsCount()) << "every item stays reachable";
  bool rowBreak = false;
  for (int i = 0; i < bar->GetButtonsCount(); ++i) rowBreak |= bar->GetButton(i)->IsRowBreak(0);
  EXPECT_TRUE(rowBreak);
}

// While the frame previews a print, the keys leave the menu bar alone: no keyboard mode, no
// menu opened by a mnemonic. After the preview they work again.
TEST_F(MenuBarKeyTest, KeyboardAccessIsClosedInPrintPreview) {
  CTkMenuControlBar* bar = NewMenuBar();
  auto* pPreview = new CPreviewView;  // a window of its own: its end deletes it
  ASSERT_TRUE(pPreview->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST + 5));
  frame->SetFocus();
  Pump();
  struct Case {
    const char* name;
    CView* pActive;
    bool bOpens;
  } cases[] = {
      {"in preview", pPreview, false},
      {"after the preview", nullptr, true},
  };
  for (const Case& c : cases) {
    frame->SetActiveView(c.pActive, FALSE);
    EXPECT_EQ(bar->IsInPrintPreview(), !c.bOpens) << c.name;
    AltWith(0);
    EXPECT_EQ(bar->IsKeyboardMode(), c.bOpens) << c.name;
    Key(VK_ESCAPE);
    AltWith('F');
    EXPECT_EQ(OpenMenu() != nullptr, c.bOpens) << c.name;
    EndMenus();
  }
  pPreview->DestroyWindow();
}

namespace {

// Records which system menu a click asks for, and whether with the click's point.
class CSystemMenuBar : public CTkMenuControlBar {
 public:
  std::vector<std::string> tracked;
  void TrackFrameSystemMenu(const CPoint* pPoint, bool) override { tracked.push_back(pPoint ? "frame@" : "frame"); }
  void TrackDocumentSystemMenu(const CPoint* pPoint, bool) override {
    tracked.push_back(pPoint ? "document@" : "document");
  }
};

}  // namespace

TEST_P(ToolBarLookTest, CaptionClicksOpenTheSystemMenuOfTheFrameOrTheDocument) {
  auto* bar = static_cast<CSystemMenuBar*>(NewMenuBar(new CSystemMenuBar));
  CMDIChildWnd* child = NewChild("doc");
  struct Case {
    bool bDocument, bIconic;
    UINT message;
    WPARAM nHit;
    const char* tracked;  // nullptr: no menu
  } cases[] = {
      {false, false, WM_NCRBUTTONDOWN, HTCAPTION, "frame@"},
      {false, false, WM_NCLBUTTONDOWN, HTSYSMENU, nullptr},  // the box opens its menu on release
      {false, false, WM_NCLBUTTONUP, HTSYSMENU, "frame"},
      {false, false, WM_NCRBUTTONUP, HTCAPTION, "frame@"},
      {true, false, WM_NCRBUTTONDOWN, HTCAPTION, "document@"},
      {true, false, WM_NCLBUTTONUP, HTSYSMENU, "document"},
      {true, false, WM_NCRBUTTONUP, HTSYSMENU, "document@"},
      {true, true, WM_NCLBUTTONDOWN, HTCAPTION, "document@"},  // a minimised document's caption is its box
      {true, true, WM_NCLBUTTONUP, HTCAPTION, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bDocument << c.bIconic << " " << c.message << " " << c.nHit);
    child->ShowWindow(c.bIconic ? SW_MINIMIZE : SW_RESTORE);
    PumpUntilIdle();
    bar->tracked.clear();
    CWnd* target = c.bDocument ? static_cast<CWnd*>(child) : frame;
    target->SendMessage(c.message, c.nHit, MAKELPARAM(40, 20));
    EXPECT_EQ(bar->tracked, c.tracked ? std::vector<std::string>{c.tracked} : std::vector<std::string>{});
  }
}
