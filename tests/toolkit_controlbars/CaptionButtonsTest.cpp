/*
 * Checks the close and menu buttons in a control bar's caption, and what the menu button leads to:
 * the bars menu, the status prompts and the query that finds a frame's bars. Most of the button
 * tests set the caption rectangle by hand, then create the buttons and lay them out, in that
 * order, before reading rectangles or hitting points. The menu tests read the frame's log to see
 * which requests were sent and in what order. Menu tracking is state shared by the whole program,
 * so a test that opens a menu also cancels it.
 */
#include "BarTestSupport.h"
#include "TkTestUtil.h"
#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandPrompt.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

// These two helpers rely on the order of the bar's buttons, close at 0 and menu at 1, and need
// CreateNcButtons to have run.
CTkBarNcAreaButton* Close(CTkControlBar* bar) { return bar->m_ncButtons.at(0); }
CTkBarNcAreaButton* Menu(CTkControlBar* bar) { return bar->m_ncButtons.at(1); }

// The command ids of a menu's items, 0 for a separator.
std::vector<int> ItemIds(CTkPopupMenuWnd& menu) {
  std::vector<int> ids;
  for (int i = 0; i < menu.GetItemCount(); ++i) ids.push_back(menu.GetItem(i).IsSeparator() ? 0 : menu.GetItemCmdID(i));
  return ids;
}

}  // namespace

TEST_F(ControlBarTest, CaptionButtonsLineUpFromTheCaptionsEnd) {
  // A resizable bar in a vertical row: caption on top, only the close button.
  CTkControlBar* left = DockedBar(0x7010, "left", AFX_IDW_DOCKBAR_LEFT);
  // A fixed caption makes the expected pixels below independent of the system's caption height.
  left->m_rcCaption.SetRect(0, 0, 120, 16);
  left->CreateNcButtons();
  left->LayoutNcButtons();
  EXPECT_TRUE(Close(left)->IsVisible());
  EXPECT_FALSE(Menu(left)->IsVisible());
  // A square of 10 centred in the height of 16 leaves (16 - 10) / 2 = 3 above it; its right edge
  // is also 3 short of 120.
  EXPECT_EQ(Close(left)->m_rect, CRect(107, 3, 117, 13));
  // The caption text ends before the buttons; a narrow one never gets a negative width.
  CRect text(2, 0, 120, 16);
  left->ExcludeNcButtons(text);
  // The text stops one pixel before the button: 107 - 1 = 106.
  EXPECT_EQ(text, CRect(2, 0, 106, 16));
  CRect narrow(110, 0, 120, 16);
  left->ExcludeNcButtons(narrow);
  // This text starts at 110, beyond the limit of 106, so its left edge is pulled back too and the
  // width becomes 0.
  EXPECT_EQ(narrow, CRect(106, 0, 106, 16));

  // In a horizontal row the caption lies at the side: squares stacked down from the top.
  CTkControlBar* top = DockedBar(0x7011, "top", AFX_IDW_DOCKBAR_TOP);
  // The flag is cleared by hand so that the layout treats the 16 by 80 caption as one at the side.
  top->m_nBarFlags &= BYTE(~CTkControlBar::barCaptionOnTop);
  top->m_rcCaption.SetRect(0, 0, 16, 80);
  top->CreateNcButtons();
  top->LayoutNcButtons();
  EXPECT_EQ(Close(top)->m_rect, CRect(3, 3, 13, 13));
  // The menu button is laid out directly, with the close button as its predecessor, to see the
  // stacking: 13 + 3 gives the top at 16, and 10 more the bottom at 26.
  Menu(top)->Layout(Close(top));
  EXPECT_EQ(Menu(top)->m_rect, CRect(3, 16, 13, 26));
  CRect side(0, 2, 16, 80);
  top->ExcludeNcButtons(side);
  // The text starts one pixel below the close button, 13 + 1 = 14. The menu button's rectangle,
  // which reaches down to 26, does not push it further.
  EXPECT_EQ(side, CRect(0, 14, 16, 80));

  // A floating tool bar shows both in its floating frame's caption, menu left of close.
  CTkControlBar* tool = DockedBar(0x7012, "tool", AFX_IDW_DOCKBAR_TOP, true);
  frame->FloatControlBar(tool, CPoint(300, 300));
  tool->CreateNcButtons();
  tool->LayoutNcButtons();
  // The cast comes before the class is known; the assertion on the next line must hold before the
  // pointer is used as this type.
  auto* floating = static_cast<CTkMiniDockFrameWnd*>(tool->GetParentFrame());
  ASSERT_TRUE(floating->IsKindOf(RUNTIME_CLASS(CTkMiniDockFrameWnd)));
  ASSERT_TRUE(Close(tool)->IsVisible());
  ASSERT_TRUE(Menu(tool)->IsVisible());
  const CRect caption = floating->GetCaptionRect();
  const CRect close = Close(tool)->m_rect, menu = Menu(tool)->m_rect;
  // The offsets add up to one pixel below the caption's top and, for the right edge, two pixels
  // inside its right end.
  EXPECT_EQ(close.top, caption.top - 2 + 3);
  EXPECT_EQ(close.right, caption.right + 1 - 2 - 1);
  EXPECT_EQ(close.Width(), close.Height());
  // The same gap of 3 as between the stacked buttons, here measured to the left.
  EXPECT_EQ(menu.right, close.left - 3);
  EXPECT_EQ(menu.Size(), close.Size());
}

TEST_F(ControlBarTest, AHoveredButtonIsPressedOnlyByTheLeftButtonAlone) {
  CTkControlBar* bar = DockedBar(0x7013, "bar", AFX_IDW_DOCKBAR_LEFT);
  bar->m_rcCaption.SetRect(0, 0, 120, 16);
  bar->CreateNcButtons();
  bar->LayoutNcButtons();
  CTkBarNcAreaButton* close = Close(bar);
  const struct {
    const char* name;
    std::vector<UINT> down;
    bool pressed;
  } cases[] = {
      {"no button", {}, false},
      {"left", {WM_LBUTTONDOWN}, true},
      {"left and right", {WM_LBUTTONDOWN, WM_RBUTTONDOWN}, false},
      {"left and middle", {WM_LBUTTONDOWN, WM_MBUTTONDOWN}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The point lies outside the 640 by 480 frame, so the injected message sets the button state
    // without the mouse being over the bar.
    for (UINT message : c.down) InjectMouse(1200, 1000, message);
    // The point is inside the close button's rectangle (107, 3, 117, 13), and the answer is 8;
    // away from the button it is 1.
    EXPECT_EQ(close->OnHover(CPoint(110, 8)), 8u);
    EXPECT_TRUE(close->m_nState & CTkBarNcAreaButton::stateHover);
    EXPECT_EQ((close->m_nState & CTkBarNcAreaButton::statePressed) != 0, c.pressed);
    // Leaving clears both the hover and the pressed state, which the next case needs because it
    // uses the same button.
    EXPECT_EQ(close->OnHover(CPoint(20, 8)), 1u);
    EXPECT_EQ(close->m_nState & (CTkBarNcAreaButton::stateHover | CTkBarNcAreaButton::statePressed), 0);
    // For these three buttons the up message is the down message plus one, so this releases what
    // the case pressed before the next one starts.
    for (UINT message : c.down) InjectMouse(1200, 1000, message + 1);
    PumpUntilIdle();
  }
  // The bar's hit test finds the button at a screen point.
  CRect window;
  bar->GetWindowRect(&window);
  CTkBarNcAreaButton* hit = nullptr;
  EXPECT_EQ(bar->NcButtonsHitTest(window.TopLeft() + CPoint(110, 8), &hit), 8u);
  EXPECT_EQ(hit, close);
  // `hit` still holds the close button from the call before, so this also shows that a miss resets
  // it to null.
  EXPECT_EQ(bar->NcButtonsHitTest(window.TopLeft() + CPoint(20, 8), &hit), 1u);
  EXPECT_EQ(hit, nullptr);
}

TEST_F(ControlBarTest, DockedCaptionWithItsButtonLooksRight) {
  CTkControlBar* bar = DockedBar(0x7014, "bar", AFX_IDW_DOCKBAR_LEFT);
  bar->m_rcCaption.SetRect(0, 0, 140, bar->m_nCaptionExtent);
  bar->CreateNcButtons();
  bar->LayoutNcButtons();
  TestCanvas canvas(140, bar->m_nCaptionExtent);
  CRect textRect = bar->m_rcCaption;
  // The text keeps 2 pixels free at both ends, and ExcludeNcButtons then takes the button's share
  // off the right.
  textRect.DeflateRect(2, 0);
  bar->ExcludeNcButtons(textRect);
  GripperPaintData gripper(bar, 0, bar->m_rcCaption, textRect, false, false, false, true,
                           "\xD0\xD0\xC7\xE9\xC1\xD0\xB1\xED");  // 行情列表
  ToolkitAutoPtrGet()->PaintGripper(canvas.dc, gripper);
  // The state is set directly instead of by moving a mouse, and the button is painted after the
  // gripper so that it lies on top of it.
  Close(bar)->m_nState = CTkBarNcAreaButton::stateHover;
  bar->PaintNcButtons(canvas.dc);
  EXPECT_EQ(CheckSnapshot(canvas, "controlbar_caption.png"), "");
}

TEST_F(ControlBarTest, TheMenuButtonOffersTheBarsSubmenu) {
  // Neither a name nor a command text exists for this id, so the bar starts without a text.
  CTkControlBar* tool = DockedBar(0x7015, nullptr, AFX_IDW_DOCKBAR_TOP, true);
  frame->FloatControlBar(tool, CPoint(300, 300));
  tool->CreateNcButtons();
  tool->LayoutNcButtons();
  CTkBarNcAreaButton* menuButton = Menu(tool);
  const CPoint inside = menuButton->m_rect.CenterPoint();
  // A click outside the button's rectangle is refused, and no menu comes of it.
  EXPECT_FALSE(menuButton->OnClick(CPoint(-5, -5)));

  // No bar has a text: nothing to list, no menu, but the frame hears both phases of both.
  frame->log.clear();
  EXPECT_FALSE(menuButton->OnClick(inside));
  EXPECT_FALSE(IsPopupMenuTracking());
  // The requests are nested: 11 is opened and finished between the two phases of 10, and the
  // closing phase is sent even though nothing was listed.
  EXPECT_EQ(frame->log, (std::vector<std::string>{"construct 10 phase 0", "construct 11 phase 0",
                                                  "construct 11 phase 1", "construct 10 phase 1"}));

  tool->SetWindowText("tool");
  // This bar is resizable, so it belongs in the group after the separator, while the fixed-size
  // one comes before it.
  CTkControlBar* panel = DockedBar(0x7016, "panel", AFX_IDW_DOCKBAR_LEFT);
  frame->log.clear();
  ASSERT_TRUE(menuButton->OnClick(inside));
  ASSERT_TRUE(IsPopupMenuTracking());
  CTkPopupMenuWnd* top = TkPopupMenuTrackingState().m_pTopMenu;
  ASSERT_EQ(top->GetItemCount(), 1);
  EXPECT_STREQ(top->GetItemText(0), "\xCF\xD4\xCA\xBE/\xD2\xFE\xB2\xD8");  // 显示/隐藏
  CTkPopupMenuWnd* sub = top->GetItemSubMenu(0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(ItemIds(*sub), (std::vector<int>{int(tool->GetDlgCtrlID()), 0, int(panel->GetDlgCtrlID())}));
  // While the menu is tracked the caption buttons neither hover nor hit.
  CRect window;
  tool->GetParentFrame()->GetWindowRect(&window);
  EXPECT_EQ(tool->NcButtonsHitTest(window.TopLeft() + inside), 1u);
  // Tracking is not tied to this frame, so a menu left open would carry over into later tests.
  CancelPopupMenuTracking();
  PumpUntilIdle();
  EXPECT_FALSE(IsPopupMenuTracking());
}

TEST_F(ControlBarTest, TheBarsMenuListsToolBarsThenResizableBars) {
  CTkControlBar* tool1 = DockedBar(0x7020, "tool 1", AFX_IDW_DOCKBAR_TOP, true);
  CTkControlBar* tool2 = DockedBar(0x7021, "tool 2", AFX_IDW_DOCKBAR_TOP, true);
  CTkControlBar* panel1 = DockedBar(0x7022, "panel 1", AFX_IDW_DOCKBAR_LEFT);
  CTkControlBar* panel2 = DockedBar(0x7023, "panel 2", AFX_IDW_DOCKBAR_RIGHT);
  DockedBar(0x7024, "", AFX_IDW_DOCKBAR_RIGHT);  // no text: not listed
  CTkControlBar* unlisted = DockedBar(0x7025, "not in the menu", AFX_IDW_DOCKBAR_RIGHT);
  // This bar has a text, so the cleared flag is the one reason for its absence from the list.
  unlisted->m_nBarFlags &= BYTE(~CTkControlBar::barInBarsMenu);
  frame->ShowControlBar(panel2, FALSE, FALSE);  // hidden bars are listed too

  const struct {
    const char* name;
    LRESULT answer;
    std::vector<int> items;
  } cases[] = {
      {"built in", 0,
       {int(tool1->GetDlgCtrlID()), int(tool2->GetDlgCtrlID()), 0, int(panel1->GetDlgCtrlID()),
        int(panel2->GetDlgCtrlID())}},
      {"replaced by the frame", 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame->log.clear();
    // A non-zero answer in phase 0 means that the frame has filled the menu itself. The built-in
    // items are then left out, but FillBarsMenu still succeeds and phase 1 is still sent.
    frame->nConstructAnswer = c.answer;
    // A new menu for each case, so that items from the first cannot show up in the second.
    CTkPopupMenuWnd popup;
    ASSERT_TRUE(popup.CreatePopupMenu(frame->m_hWnd));
    EXPECT_TRUE(FillBarsMenu(frame, &popup, BarMenuRequest::kindClientArea, panel1, WM_RBUTTONUP));
    EXPECT_EQ(ItemIds(popup), c.items);
    EXPECT_EQ(frame->log, (std::vector<std::string>{"construct 1 phase 0", "construct 1 phase 1"}));
  }
  // The bars' commands carry their texts in the frame's profile.
  CTkCommandItem* cmd = TkCmdManager()->GetCommand(kProfile, UINT(panel1->GetDlgCtrlID()));
  ASSERT_NE(cmd, nullptr);
  EXPECT_STREQ(cmd->m_strMenuText, "panel 1");
}

TEST_F(ControlBarTest, CommandPromptsGoToPaneZeroOrToTheFrame) {
  CTkCommandItem* cmd = TkCmdManager()->AllocateCommand(kProfile, 0x7030);
  ASSERT_NE(cmd, nullptr);
  cmd->m_strStatusText = "\xCC\xE1\xCA\xBE";  // 提示
  // This command exists but has no status text, unlike 0x7099 below, for which no command exists
  // at all.
  CTkCommandItem* quiet = TkCmdManager()->AllocateCommand(kProfile, 0x7031);
  ASSERT_NE(quiet, nullptr);
  CTkControlBar* bar = DockedBar(0x7032, "bar", AFX_IDW_DOCKBAR_LEFT);

  // Without a status bar every prompt goes to the frame, as the main frame's dialog bar needs.
  frame->log.clear();
  ShowCommandStatusPrompt(bar, 0x7030);
  EXPECT_EQ(frame->log, std::vector<std::string>{"prompt " + std::to_string(0x7030)});

  CStatusBarCtrl status;
  ASSERT_TRUE(status.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, AFX_IDW_STATUS_BAR));
  // The starting text shows that the first case really writes to the pane.
  status.SetText("before", 0, 0);
  // A command in the profile decides the target: its text goes to pane 0, and an empty one clears
  // what the case before left there. The last two ids have no command in this test, so they reach
  // the frame as a message.
  const struct {
    UINT id;
    const char* pane;
    bool toFrame;
  } cases[] = {
      {0x7030, "\xCC\xE1\xCA\xBE", false},
      {0x7031, "", false},
      {0xE001, "", true},
      {0x7099, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    frame->log.clear();
    ShowCommandStatusPrompt(bar, c.id);
    if (!c.toFrame) {
      EXPECT_STREQ(status.GetText(0), c.pane);
    }
    EXPECT_EQ(frame->log.size(), c.toFrame ? 1u : 0u);
  }
}

TEST_F(ControlBarTest, TheFrameBarQueryFiltersByKindSideAndState) {
  CTkControlBar* tool = DockedBar(0x7040, "tool", AFX_IDW_DOCKBAR_TOP, true);
  CTkControlBar* left = DockedBar(0x7041, "left", AFX_IDW_DOCKBAR_LEFT);
  CTkControlBar* right = DockedBar(0x7042, "right", AFX_IDW_DOCKBAR_RIGHT);
  // One hidden bar among the three gives the state bits something to separate.
  frame->ShowControlBar(right, FALSE, FALSE);
  CRect leftWindow;
  left->GetWindowRect(&leftWindow);
  // Compared with 0xFFF, 0xFF9 lacks the bits 0x006 and loses both resizable bars, 0xBFF lacks
  // 0x400 and loses the visible ones, and 0x0FF lacks all of 0xF00 and finds nothing. The point
  // counts only with 0x8000 set: without it, (-1000, -1000) excludes no bar.
  const struct {
    const char* name;
    DWORD flags;
    CPoint point;
    std::vector<CTkControlBar*> found;
  } cases[] = {
      {"everything", 0xFFF, CPoint(-1000, -1000), {tool, left, right}},
      {"fixed-size only", 0xFF9, CPoint(-1000, -1000), {tool}},
      {"resizable on the left", 0xF26, CPoint(-1000, -1000), {left}},
      {"hidden windows", 0xBFF, CPoint(-1000, -1000), {right}},
      {"no state bits: nothing", 0x0FF, CPoint(-1000, -1000), {}},
      {"the bar under a point", 0x8FFF, leftWindow.CenterPoint(), {left}},
      {"nothing under a point", 0x8FFF, CPoint(-500, -500), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CTkControlBar*> found;
    CTkControlBar::GetFrameBars(frame, found, c.flags, c.point);
    // The vectors are compared in order, so the sequence in which the bars are found is checked as
    // well.
    EXPECT_EQ(found, c.found);
  }
}
