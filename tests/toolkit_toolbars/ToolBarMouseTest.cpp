// Pressing and releasing tool bar buttons, drop menus, command states and the chevron's menu.
#include <algorithm>
#include <functional>

#include "ToolBarTestSupport.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/commands/TkStringTable.h"

namespace {

CTkPopupMenuWnd* OpenDropMenu() { return TkPopupMenuTrackingState().m_pTopMenu; }

std::vector<std::string> DropMenuTexts(CTkPopupMenuWnd* menu) {
  std::vector<std::string> out;
  for (int i = 0; menu && i < menu->GetItemCount(); ++i)
    out.push_back(menu->GetItem(i).IsSeparator() ? "-" : std::string(menu->GetItemText(i)));
  return out;
}

HMENU DropMenu() { return ::GetSubMenu(::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDM_BAR_DROP)), 0); }

}  // namespace

TEST_F(ToolBarTest, PressLeaveAndReturnShowsPressedAgainAndReleasingOutsideRunsNothing) {
  IconOnly({ID_TB_OPEN, ID_TB_SAVE});
  CTkToolControlBar* bar = DockedBar({ID_TB_OPEN, ID_TB_SAVE});
  const CPoint on = ButtonCenter(bar, 0);
  const CPoint off(on.x, on.y + 120);
  Click(on, true, false);
  EXPECT_TRUE(bar->GetButton(0)->GetButtonStyle() & TKBS_PRESSED);
  InjectMouse(off.x, off.y, WM_MOUSEMOVE);
  Pump();
  EXPECT_FALSE(bar->GetButton(0)->GetButtonStyle() & TKBS_PRESSED);
  InjectMouse(on.x, on.y, WM_MOUSEMOVE);
  Pump();
  EXPECT_TRUE(bar->GetButton(0)->GetButtonStyle() & TKBS_PRESSED);
  InjectMouse(off.x, off.y, WM_MOUSEMOVE);
  InjectMouse(off.x, off.y, WM_LBUTTONUP);
  Pump();
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(bar->GetButton(0)->GetButtonStyle(), 0u);
  EXPECT_NE(::GetCapture(), bar->m_hWnd);
  // A click on the button runs its command; a double click is two clicks.
  Click(on);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"command 2001"});
  Click(ButtonCenter(bar, 1));
  InjectMouse(ButtonCenter(bar, 1).x, ButtonCenter(bar, 1).y, WM_LBUTTONDOWN);
  InjectMouse(ButtonCenter(bar, 1).x, ButtonCenter(bar, 1).y, WM_LBUTTONUP);
  Pump();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"command 2002", "command 2002"}));
}

TEST_F(ToolBarTest, CheckBoxButtonsToggle) {
  IconOnly({ID_TB_OPEN});
  CTkToolControlBar* bar = DockedBar({ID_TB_OPEN});
  struct Step {
    UINT before, after;
  } steps[] = {{TKBS_CHECKBOX, TKBS_CHECKBOX | TKBS_CHECKED},
               {TKBS_CHECKBOX | TKBS_CHECKED, TKBS_CHECKBOX},
               {TKBS_CHECKBOX | TKBS_INDETERMINATE, TKBS_CHECKBOX},
               {TKBS_CHECKBOX | TKBS_CHECKED | TKBS_INDETERMINATE, TKBS_CHECKBOX}};
  for (const Step& step : steps) {
    bar->SetButtonStyleAt(0, step.before);
    Click(ButtonCenter(bar, 0));
    EXPECT_EQ(bar->GetButton(0)->GetButtonStyle(), step.after) << step.before;
  }
  EXPECT_EQ(TakeLog().size(), 4u);
}

TEST_F(ToolBarTest, ButtonDisabledByItsHandlerIsDisabledAndRunsNothing) {
  IconOnly({ID_TB_OPEN, ID_TB_SAVE});
  CTkToolControlBar* bar = DockedBar({ID_TB_OPEN, ID_TB_SAVE});
  frame->disabled = {ID_TB_OPEN};
  bar->OnUpdateCmdUI(frame, TRUE);
  EXPECT_TRUE(bar->GetButton(0)->IsDisabledState());
  EXPECT_FALSE(bar->GetButton(1)->IsDisabledState());
  EXPECT_FALSE(Profile()->GetCommand(ID_TB_OPEN)->IsEnabled());
  Click(ButtonCenter(bar, 0));
  EXPECT_TRUE(TakeLog().empty());
  frame->disabled.clear();
  bar->OnUpdateCmdUI(frame, TRUE);
  Click(ButtonCenter(bar, 0));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"command 2001"});
}

TEST_F(ToolBarTest, DropDownAndSplitButtons) {
  IconOnly({ID_TB_OPEN, ID_TB_SAVE});
  CTkToolControlBar* bar = DockedBar({ID_TB_OPEN, ID_TB_SAVE});
  bar->SetDropMenuAt(0, DropMenu(), false, false, true);
  bar->SetDropMenuAt(1, DropMenu(), false, false, true);
  bar->GetButton(1)->SetSplitArrow(true);
  frame->RecalcLayout();
  Pump();
  // A plain drop-down button opens on the press and runs nothing on the release.
  Click(ButtonCenter(bar, 0));
  ASSERT_NE(OpenDropMenu(), nullptr);
  EXPECT_EQ(DropMenuTexts(OpenDropMenu()), (std::vector<std::string>{"&Find", "Cu&t"}));
  EXPECT_EQ(bar->GetTrackingIndex(), 0);
  EXPECT_TRUE(g_bTkToolBarMenuTracking);
  EXPECT_TRUE(TakeLog().empty());
  // Moving onto the other drop-down button moves the menu there.
  CPoint arrow = bar->GetButton(1)->GetArrowArea().CenterPoint();
  bar->ClientToScreen(&arrow);
  InjectMouse(arrow.x, arrow.y, WM_MOUSEMOVE);
  Pump();
  EXPECT_EQ(bar->GetTrackingIndex(), 1);
  EXPECT_FALSE(bar->GetButton(0)->GetButtonStyle() & TKBS_PRESSED);
  EndMenus();
  EXPECT_EQ(bar->GetTrackingIndex(), -1);
  EXPECT_FALSE(g_bTkToolBarMenuTracking);
  // A split button runs its command from its body and opens its menu from its arrow strip.
  CRect body = bar->GetButtonArea(1);
  CPoint ptBody(body.left + 4, body.CenterPoint().y);
  bar->ClientToScreen(&ptBody);
  Click(ptBody);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"command 2002"});
  EXPECT_EQ(OpenDropMenu(), nullptr);
  Click(arrow);
  EXPECT_NE(OpenDropMenu(), nullptr);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ToolBarTest, ChevronMenus) {
  IconOnly({ID_TB_OPEN, ID_TB_SAVE});
  CTkToolControlBar* docked = DockedBar({ID_TB_OPEN, ID_TB_SAVE});
  docked->SetWindowText("Tools");
  // Nothing hidden: only the bars sub-menu.
  Click(ButtonCenter(docked, 2));
  ASSERT_NE(OpenDropMenu(), nullptr);
  EXPECT_EQ(DropMenuTexts(OpenDropMenu()), std::vector<std::string>{"\xCF\xD4\xCA\xBE/\xD2\xFE\xB2\xD8"});  // 显示/隐藏
  EXPECT_TRUE(OpenDropMenu()->GetItem(0).IsButtonStyle());
  EXPECT_EQ(OpenDropMenu()->GetItemSubMenu(0)->GetItemCount(), 1);
  EXPECT_EQ(docked->GetTrackingIndex(), 2);
  EndMenus();
  // Hidden groups with a separator between them; no bars sub-menu outside a frame.
  Profile()->GetCommand(ID_TB_CHECK)->m_strShortText = "Another wide button";
  Profile()->GetCommand(ID_TB_WIDE)->m_strMenuText = "Wide";
  Profile()->GetCommand(ID_TB_CHECK)->m_strMenuText = "Check";
  CTkToolControlBar* hosted = HostedBar({ID_TB_OPEN, ID_TB_WIDE, 0, ID_TB_SAVE, ID_TB_CHECK}, 100);
  BarLog().clear();
  Click(ButtonCenter(hosted, 5));
  ASSERT_NE(OpenDropMenu(), nullptr);
  EXPECT_EQ(DropMenuTexts(OpenDropMenu()), (std::vector<std::string>{"Wide", "-", "Check"}));
  EXPECT_EQ(BarLog(), (std::vector<std::string>{"construct 12 phase 0", "construct 12 phase 1"}));
  EndMenus();
  // A handler of the request replaces the items.
  frame->nConstructAnswer = 1;
  Click(ButtonCenter(hosted, 5));
  ASSERT_NE(OpenDropMenu(), nullptr);
  EXPECT_EQ(DropMenuTexts(OpenDropMenu()), std::vector<std::string>{"&Find"});
  EndMenus();
  frame->nConstructAnswer = 0;
  // Outside a frame, with nothing hidden, the chevron is disabled and opens nothing.
  hosted->MoveWindow(0, 0, 500, 26);
  hosted->RecalcButtonLayout();
  Click(ButtonCenter(hosted, 5));
  EXPECT_EQ(OpenDropMenu(), nullptr);
}

TEST_F(ToolBarTest, ToolTips) {
  CTkToolControlBar* bar = HostedBar({ID_TB_OPEN, ID_TB_PLAIN}, 300);
  Profile()->GetCommand(ID_TB_OPEN)->m_strAccelText = "Ctrl+O";
  TOOLINFO ti{};
  EXPECT_EQ(bar->GetButton(0)->FillToolTip(CPoint(0, 0), &ti), ID_TB_OPEN);
  EXPECT_STREQ(ti.lpszText, "Open");  // the shortcut only with the option on
  EXPECT_EQ(CRect(ti.rect), bar->GetButtonArea(0));
  free(ti.lpszText);
  EXPECT_EQ(bar->GetButton(1)->FillToolTip(CPoint(0, 0), &ti), -1);  // no tip text
  TOOLINFO chevron{};
  EXPECT_EQ(bar->GetExpandButton()->FillToolTip(CPoint(0, 0), &chevron), 0xE001);
  EXPECT_EQ(CString(chevron.lpszText), TkLoadString(IDS_TK_WHERE_ARE_BUTTONS).IsEmpty()
                                           ? CString("Where are buttons?")
                                           : TkLoadString(IDS_TK_WHERE_ARE_BUTTONS));
  free(chevron.lpszText);
}

// A menu its target refuses to open is freed once: the drop-down button and the menu bar
// leave no menu and no tracking behind.
TEST_F(ToolBarTest, AMenuTheTargetRefusesLeavesNothingOpen) {
  CTkToolControlBar* bar = DockedBar({ID_TB_OPEN});
  bar->SetDropMenuAt(0, DropMenu(), false, false, true);
  CTkMenuControlBar* menuBar = NewMenuBar();
  frame->RecalcLayout();
  Pump();
  frame->bRefuseMenus = true;
  struct Case {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"drop-down button", [&] { Click(ButtonCenter(bar, 0)); }},
      {"menu bar item", [&] { Click(ButtonCenter(menuBar, 0)); }},
  };
  for (const Case& c : cases) {
    BarLog().clear();
    c.open();
    Pump();
    EXPECT_EQ(std::count(BarLog().begin(), BarLog().end(), "menu refused"), 1) << c.name;
    EXPECT_EQ(OpenDropMenu(), nullptr) << c.name;
    EXPECT_FALSE(g_bTkToolBarMenuTracking) << c.name;
    EXPECT_EQ(bar->GetTrackingIndex(), -1) << c.name;
  }
  frame->bRefuseMenus = false;
}

// A docked bar with a gripper is dragged by it: a press there presses no button, and the bar
// goes with the mouse to the frame's left side, where its gripper comes to its top, and back.
TEST_P(ToolBarLookTest, ADockedBarIsDraggedByItsGripper) {
  IconOnly({ID_TB_OPEN, ID_TB_SAVE, ID_TB_FIND});
  CTkToolControlBar* bar = DockedBar({ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND}, AFX_IDW_DOCKBAR_TOP, nullptr, true);
  auto gripperPoint = [bar] {
    CRect rc;
    bar->GetWindowRect(&rc);
    return rc.TopLeft() + bar->m_rcCaption.CenterPoint();
  };
  // The whole gesture is queued before pumping: the press starts the drag's own loop, which
  // reads the rest.
  auto drag = [this](CPoint from, CPoint to) {
    clock.Advance(600);
    InjectMouse(from.x, from.y, WM_MOUSEMOVE);
    InjectMouse(from.x, from.y, WM_LBUTTONDOWN);
    if (to != from) {
      InjectMouse(from.x + 4, from.y + 4, WM_MOUSEMOVE);
      InjectMouse((from.x + to.x) / 2, (from.y + to.y) / 2, WM_MOUSEMOVE);
      InjectMouse(to.x, to.y, WM_MOUSEMOVE);
    }
    InjectMouse(to.x, to.y, WM_LBUTTONUP);
    Pump();
  };
  ASSERT_FALSE(bar->m_rcCaption.IsRectEmpty());
  CRect rcClient;
  bar->GetClientRect(&rcClient);
  bar->ClientToScreen(&rcClient);
  EXPECT_FALSE(rcClient.PtInRect(gripperPoint())) << "the gripper lies outside the buttons' area";
  // A press and release on the gripper alone runs nothing and leaves the bar in its place.
  CRect rcBefore;
  bar->GetWindowRect(&rcBefore);
  drag(gripperPoint(), gripperPoint());
  EXPECT_EQ(bar->m_nPressedIndex, -1);
  CRect rcAfter;
  bar->GetWindowRect(&rcAfter);
  EXPECT_EQ(rcAfter, rcBefore);
  EXPECT_TRUE(TakeLog().empty());

  CRect frameClient;
  frame->GetClientRect(&frameClient);
  frame->ClientToScreen(&frameClient);
  drag(gripperPoint(), CPoint(frameClient.left + 4, frameClient.CenterPoint().y));
  ASSERT_FALSE(bar->IsFloating());
  EXPECT_EQ(bar->GetDockBarId(), UINT(AFX_IDW_DOCKBAR_LEFT));
  bool bOnTop = false;
  EXPECT_TRUE(bar->QueryGripper(&bOnTop, nullptr));
  EXPECT_TRUE(bOnTop);
  EXPECT_LT(bar->m_rcCaption.Height(), bar->m_rcCaption.Width());

  drag(gripperPoint(), CPoint(frameClient.CenterPoint().x, frameClient.top + 4));
  ASSERT_FALSE(bar->IsFloating());
  EXPECT_EQ(bar->GetDockBarId(), UINT(AFX_IDW_DOCKBAR_TOP));
  EXPECT_TRUE(TakeLog().empty());
}
