// Bar buttons, the tool bar's button list, its sizes and the placement of its buttons.
#include "TkTestUtil.h"
#include "ToolBarTestSupport.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"

namespace {

int TextWidth(CDC& dc, const char* text) {
  CRect rc(0, 0, 0, 0);
  dc.DrawText(text, &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return rc.Width();
}

std::vector<int> Breaks(CTkToolControlBar* pBar) {
  std::vector<int> out;
  for (int i = 0; i < pBar->GetButtonsCount(); ++i)
    if (pBar->GetButton(i)->IsRowBreak(pBar->GetLayoutKind())) out.push_back(i);
  return out;
}

void SnapshotOf(CWnd* pWnd, const char* name) {
  CRect rc;
  pWnd->GetWindowRect(&rc);
  TestCanvas canvas(rc.Width(), rc.Height());
  HDC dc = ::GetWindowDC(pWnd->m_hWnd);
  ::BitBlt(canvas.dc.m_hDC, 0, 0, canvas.width, canvas.height, dc, 0, 0, SRCCOPY);
  ::ReleaseDC(pWnd->m_hWnd, dc);
  EXPECT_EQ(CheckSnapshot(canvas, name), "");
}

}  // namespace

TEST_P(ToolBarLookTest, MeasuresTextWithoutMnemonicMarksAndIconsInABox) {
  CTkToolControlBar* bar = HostedBar({ID_TB_PLAIN, ID_TB_OPEN, 0}, 400);
  CTkBarMeasureDC mdc(bar, true);
  CTkBarButton* plain = bar->GetButton(0);
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {{"Open", "Open"}, {"&Open", "Open"}, {"A&&B", "A&B"}, {"&&&Save&", "&Save"}, {"Long label", "Long label"}};
  for (const Case& c : cases) {
    Profile()->GetCommand(ID_TB_PLAIN)->m_strShortText = c.text;
    CSize size = plain->Measure(mdc.dc, CSize(23, 20), true);
    EXPECT_EQ(size.cx, std::max(23, TextWidth(mdc.dc, c.shown) + 18)) << c.text;
    EXPECT_EQ(size.cy, std::max(20, mdc.dc.GetTextExtent("A").cy + 8)) << c.text;
    // Vertically the text runs along the height.
    CSize vert = plain->Measure(mdc.dc, CSize(23, 20), false);
    EXPECT_EQ(vert.cy, std::max(20, TextWidth(mdc.dc, c.shown) + 13)) << c.text;
  }
  // An icon alone: its 16 x 15 image in a box 2 larger, 6 more round it.
  CTkCommandItem* open = Profile()->GetCommand(ID_TB_OPEN);
  open->m_strShortText = open->m_strMenuText = "";
  EXPECT_EQ(bar->GetButton(1)->Measure(mdc.dc, CSize(23, 20), true), CSize(24, 23));
  EXPECT_FALSE(bar->UsesLargeIcons());
  // Separators are 6 thick across the bar; a drop-down arrow adds its 11-pixel strip.
  EXPECT_EQ(bar->GetButton(2)->Measure(mdc.dc, CSize(23, 20), true), CSize(6, 20));
  EXPECT_EQ(bar->GetButton(2)->Measure(mdc.dc, CSize(23, 20), false), CSize(23, 6));
  bar->GetButton(1)->SetDropMenu(::CreatePopupMenu(), false, true);
  EXPECT_EQ(bar->GetButton(1)->Measure(mdc.dc, CSize(23, 20), true), CSize(35, 23));
  EXPECT_EQ(bar->GetButton(1)->Measure(mdc.dc, CSize(23, 20), false), CSize(24, 34));
  // An unknown command keeps the preset size.
  CTkBarButton unknown(bar, 4999, 0);
  EXPECT_EQ(unknown.Measure(mdc.dc, CSize(23, 20), true), CSize(23, 20));
}

TEST_F(ToolBarTest, SeparatorsHaveNoCommand) {
  CTkBarButton sep(nullptr, 0, 0);
  EXPECT_TRUE(sep.IsSeparatorItem());
  sep.SetCommandId(ID_TB_OPEN);
  EXPECT_FALSE(sep.IsSeparatorItem());
  EXPECT_EQ(sep.GetCommandId(true), UINT(ID_TB_OPEN));
  sep.SetCommandId(ID_TB_SAVE, true);  // the effective id alone
  EXPECT_EQ(sep.GetCommandId(), UINT(ID_TB_OPEN));
  EXPECT_EQ(sep.GetCommandId(true), UINT(ID_TB_SAVE));
  sep.SetButtonStyle(TKBS_SEPARATOR | TKBS_PRESSED);
  EXPECT_EQ(sep.GetCommandId(), 0u);
  EXPECT_EQ(sep.GetCommandId(true), 0u);
  // Document buttons never take the disabled bit: see the menu bar tests.
  CTkBarButton button(nullptr, ID_TB_OPEN, TKBS_CHECKED);
  button.ChangeButtonStyle(TKBS_DISABLED, TKBS_CHECKED);
  EXPECT_EQ(button.GetButtonStyle(), UINT(TKBS_DISABLED));
  EXPECT_TRUE(button.IsShown());
}

TEST_F(ToolBarTest, ButtonListKeepsTheChevronLast) {
  CTkToolControlBar* bar = HostedBar({ID_TB_OPEN, ID_TB_SAVE}, 400);
  ASSERT_EQ(bar->GetButtonsCount(), 3);
  EXPECT_EQ(bar->GetButton(2), bar->GetExpandButton());
  EXPECT_TRUE(bar->InsertButton(3, ID_TB_FIND));
  EXPECT_EQ(bar->GetCommandIdAt(2), UINT(ID_TB_FIND));
  EXPECT_EQ(bar->GetButton(3), bar->GetExpandButton());
  EXPECT_TRUE(bar->InsertButton(-1, ID_TB_CUT));
  EXPECT_EQ(bar->CommandToIndex(ID_TB_CUT), 3);
  EXPECT_FALSE(bar->InsertButton(9, ID_TB_CUT));
  EXPECT_FALSE(bar->RemoveButton(bar->GetButtonsCount() - 1));  // the chevron
  EXPECT_FALSE(bar->RemoveButton(-1));
  bar->m_nHotIndex = bar->m_nPressedIndex = bar->m_nTrackingIndex = 1;
  EXPECT_TRUE(bar->RemoveButton(0));
  EXPECT_EQ(bar->m_nHotIndex, -1);
  EXPECT_EQ(bar->m_nPressedIndex, -1);
  EXPECT_EQ(bar->m_nTrackingIndex, -1);
  EXPECT_EQ(bar->CommandToIndex(ID_TB_OPEN), -1);
  EXPECT_EQ(bar->GetCommandIdAt(0), UINT(ID_TB_SAVE));
  EXPECT_TRUE(bar->SetButtons(nullptr, 0));
  EXPECT_EQ(bar->GetButtonsCount(), 0);
  EXPECT_EQ(bar->GetExpandButton(), nullptr);
  // Loaded from a tool-bar resource, separators included.
  EXPECT_TRUE(bar->LoadToolBar(IDR_BAR_TOOLS));
  std::vector<UINT> ids;
  for (int i = 0; i < bar->GetButtonsCount(); ++i) ids.push_back(bar->GetCommandIdAt(i));
  EXPECT_EQ(ids, (std::vector<UINT>{ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND, ID_TB_CUT, TK_CHEVRON_ID}));
  EXPECT_NE(bar->GetButton(0)->GetButtonIcon(), nullptr);
  EXPECT_FALSE(bar->LoadToolBar(4711));
}

TEST_P(ToolBarLookTest, SizesOfEmptyAndFixedBars) {
  CTkToolControlBar* bar = HostedBar({}, 100);
  EXPECT_EQ(bar->CalcSize(false), CSize(23, 20));
  EXPECT_EQ(bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), CSize(23, 24));  // no dock site: 4 more
  bar->SetFixedSize(60, 260);
  bar->SetButtons(std::vector<UINT>{ID_TB_OPEN, ID_TB_SAVE}.data(), 2);
  for (DWORD mode : {DWORD(LM_HORZ | LM_HORZDOCK), DWORD(LM_VERTDOCK), DWORD(LM_HORZ | LM_COMMIT),
                     DWORD(LM_HORZ | LM_MRUWIDTH), DWORD(LM_LENGTHY)})
    EXPECT_EQ(bar->CalcDynamicLayout(120, mode), CSize(60, 260)) << mode;
  EXPECT_EQ(bar->CalcFixedLayout(TRUE, FALSE), CSize(60, 260));
}

TEST_P(ToolBarLookTest, DockedRowHidesWhatDoesNotFitInBarOrder) {
  // 5 + 24 fits, the wide button does not, the next small one still does.
  IconOnly({ID_TB_OPEN, ID_TB_SAVE});
  CTkToolControlBar* bar = HostedBar({ID_TB_OPEN, ID_TB_WIDE, ID_TB_SAVE}, 100);
  CTkBarContentExpandButton* chevron = bar->GetExpandButton();
  EXPECT_TRUE(bar->GetButton(0)->IsShown());
  EXPECT_FALSE(bar->GetButton(1)->IsShown());
  EXPECT_TRUE(bar->GetButton(2)->IsShown());
  EXPECT_EQ(bar->GetButtonArea(2).left, bar->GetButtonArea(0).right);
  EXPECT_EQ(chevron->m_hidden, std::vector<CTkBarButton*>{bar->GetButton(1)});
  EXPECT_FALSE(chevron->IsDisabledState());
  EXPECT_EQ(chevron->GetArea().right, 95);
  // Wide enough: nothing hidden, and in a plain parent the chevron is disabled.
  bar->MoveWindow(0, 0, 500, 26);
  bar->RecalcButtonLayout();
  EXPECT_TRUE(chevron->m_hidden.empty());
  EXPECT_TRUE(chevron->IsNothingHidden());
  EXPECT_TRUE(chevron->IsDisabledState());
  // A button hidden by its style is not offered in the chevron.
  bar->MoveWindow(0, 0, 100, 26);
  bar->GetButton(1)->ChangeButtonStyle(TKBS_HIDDEN, 0);
  bar->RecalcButtonLayout();
  EXPECT_TRUE(chevron->m_hidden.empty());
}

// A bar given exactly the size it asks for shows every button; a button's length less and the
// last button goes into the chevron. Docked in the frame and in a plain parent.
TEST_P(ToolBarLookTest, BarAtItsWantedSizeShowsEveryButton) {
  IconOnly({ID_TB_OPEN, ID_TB_SAVE, ID_TB_FIND, ID_TB_CUT});
  const struct {
    const char* name;
    std::vector<UINT> ids;
    bool vertical;
    bool gripper;
  } layouts[] = {
      {"icons", {ID_TB_OPEN, ID_TB_SAVE, ID_TB_FIND, ID_TB_CUT, ID_TB_OPEN}, false, false},
      {"icons and a separator", {ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND, ID_TB_CUT}, false, false},
      {"text", {ID_TB_OPEN, ID_TB_WIDE, ID_TB_SAVE}, false, false},
      {"vertical", {ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND, ID_TB_CUT}, true, false},
      {"gripper", {ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND, ID_TB_CUT}, false, true},
      {"vertical with a gripper", {ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND, ID_TB_CUT}, true, true},
  };
  auto allShown = [](CTkToolControlBar* bar) {
    for (int i = 0; i + 1 < bar->GetButtonsCount(); ++i)
      if (!bar->GetButton(i)->IsSeparatorItem() && !bar->GetButton(i)->IsShown()) return false;
    return bar->GetExpandButton()->m_hidden.empty();
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    CTkToolControlBar* docked =
        DockedBar(layout.ids, layout.vertical ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_TOP, nullptr, layout.gripper);
    EXPECT_TRUE(allShown(docked));
    bool bOnTop = false;
    EXPECT_EQ(docked->QueryGripper(&bOnTop, nullptr), layout.gripper);
    if (layout.gripper) {
      EXPECT_EQ(bOnTop, layout.vertical);
    }

    // A gripper is a docked bar's own: the docked bar is the one cut short below.
    CTkToolControlBar* bar = docked;
    CRect rcDocked;
    docked->GetWindowRect(&rcDocked);
    CSize given = rcDocked.Size();
    if (layout.gripper) {
      EXPECT_EQ(given, docked->CalcSize(layout.vertical));
      CRect rcClient;
      docked->GetClientRect(&rcClient);
      const int extent = ToolkitAutoPtrGet()->GetFixedBarGripperExtent(docked);
      EXPECT_EQ((layout.vertical ? given.cy - rcClient.Height() : given.cx - rcClient.Width()), extent);
      // The smallest the bar may become keeps its gripper too.
      const CSize minWith = docked->GetMinSize();
      docked->SetBarStyle(docked->GetBarStyle() & ~CBRS_GRIPPER);
      const CSize minWithout = docked->GetMinSize();
      docked->SetBarStyle(docked->GetBarStyle() | CBRS_GRIPPER);
      EXPECT_EQ(layout.vertical ? minWith.cy - minWithout.cy : minWith.cx - minWithout.cx, extent);
    } else {
      bar = HostedBar(layout.ids, 10);
      if (layout.vertical) bar->SetBarStyle(CBRS_LEFT);
      const CSize wanted = bar->CalcSize(layout.vertical);
      given = layout.vertical ? CSize(30, wanted.cy) : CSize(wanted.cx, 26);
      bar->MoveWindow(0, 0, given.cx, given.cy);
      bar->RecalcButtonLayout();
      EXPECT_TRUE(allShown(bar)) << given.cx << " x " << given.cy;
    }
    // Short of the last button's length: that button, and only it, goes into the chevron.
    CTkBarButton* last = bar->GetButton(bar->GetButtonsCount() - 2);
    const CSize lastSize = last->GetArea().Size();
    bar->MoveWindow(0, 0, given.cx - (layout.vertical ? 0 : lastSize.cx), given.cy - (layout.vertical ? lastSize.cy : 0));
    bar->RecalcButtonLayout();
    EXPECT_FALSE(last->IsShown());
    EXPECT_EQ(bar->GetExpandButton()->m_hidden, std::vector<CTkBarButton*>{last});
  }
}

// The program's line-drawing bar: 22 icon tools in a floating bar of fixed size 60 x 260. Under
// Office 2003 floating rows sit without a gap, so every tool is inside the bar; at 8 bits per
// pixel the flat look keeps the gap and the plain background.
TEST_F(ToolBarTest, FixedFloatingBarShowsAllItsToolsUnderOffice2003) {
  IconOnly({ID_TB_OPEN, ID_TB_SAVE, ID_TB_FIND, ID_TB_CUT});
  LookScope scope(RUNTIME_CLASS(CTkPaintManagerOffice2003));
  std::vector<UINT> ids;
  const UINT tools[] = {ID_TB_OPEN, ID_TB_SAVE, ID_TB_FIND, ID_TB_CUT};
  for (int i = 0; i < 22; ++i) ids.push_back(tools[i % 4]);
  auto* bar = new CTkToolControlBar;
  bars.push_back(bar);
  ASSERT_TRUE(bar->Create(nullptr, frame, AFX_IDW_TOOLBAR + 40, 0x40400079 & ~WS_VISIBLE));
  bar->SetButtons(ids.data(), int(ids.size()));
  bar->EnableDocking(0);
  bar->SetFixedSize(60, 260);
  frame->FloatControlBar(bar, CPoint(300, 60), CBRS_ALIGN_TOP);
  frame->ShowControlBar(bar, TRUE, FALSE);
  PumpUntilIdle();
  ASSERT_TRUE(bar->IsFloating());
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  EXPECT_EQ(pm->GetBarGripperGap(bar), 0);
  // The program's bar hides in place, which keeps its rows plain; other floating bars are shaded.
  EXPECT_FALSE(pm->IsToolbarShaded(bar));
  bar->SetBarStyle(bar->GetBarStyle() & ~CBRS_HIDE_INPLACE);
  EXPECT_TRUE(pm->IsToolbarShaded(bar));
  CRect client;
  bar->GetClientRect(&client);
  for (int i = 0; i < 22; ++i) {
    const CRect rc = bar->GetButtonArea(i);
    EXPECT_TRUE(bar->GetButton(i)->IsShown()) << i;
    EXPECT_TRUE(rc.left >= client.left && rc.right <= client.right && rc.top >= client.top &&
                rc.bottom <= client.bottom)
        << i << ": " << rc.left << "," << rc.top << " " << rc.right << "," << rc.bottom << " in " << client.right
        << " x " << client.bottom;
  }
  // Shaded rows are a gradient look; the flat look of a 256-colour screen keeps the old rows.
  ScreenDepth depth(8);
  EXPECT_EQ(pm->GetBarGripperGap(bar), 6);
  EXPECT_FALSE(pm->IsToolbarShaded(bar));
  // Docked bars keep their gap under every look.
  CTkToolControlBar* docked = DockedBar({ID_TB_OPEN, ID_TB_SAVE});
  ScreenDepth full(32);
  EXPECT_EQ(pm->GetBarGripperGap(docked), 6);
  EXPECT_FALSE(pm->IsToolbarShaded(docked));
}

TEST_P(ToolBarLookTest, HidingLeavesNoSeparatorAtEitherEnd) {
  IconOnly({ID_TB_OPEN});
  CTkToolControlBar* bar = HostedBar({ID_TB_WIDE, 0, ID_TB_OPEN, 0, ID_TB_CHECK}, 100);
  Profile()->GetCommand(ID_TB_CHECK)->m_strShortText = "Another wide button";
  bar->RecalcButtonLayout();
  std::vector<bool> shown;
  for (int i = 0; i < 5; ++i) shown.push_back(bar->GetButton(i)->IsShown());
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(bar->GetButtonArea(2).left, 5);
}

TEST_P(ToolBarLookTest, HiddenGroupsAreSeparatedInTheChevron) {
  Profile()->GetCommand(ID_TB_CHECK)->m_strShortText = "Another wide button";
  IconOnly({ID_TB_OPEN, ID_TB_SAVE});
  CTkToolControlBar* bar = HostedBar({ID_TB_OPEN, ID_TB_WIDE, 0, ID_TB_SAVE, ID_TB_CHECK}, 100);
  std::vector<CTkBarButton*> expected{bar->GetButton(1), bar->GetButton(2), bar->GetButton(4)};
  EXPECT_EQ(bar->GetExpandButton()->m_hidden, expected);
}

TEST_P(ToolBarLookTest, FloatingBarTakesTheNarrowestWidthForItsRows) {
  CTkToolControlBar* bar =
      DockedBar({ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND, ID_TB_CUT, ID_TB_WIDE, ID_TB_PLAIN, 0, ID_TB_OPEN});
  frame->FloatControlBar(bar, CPoint(100, 100));
  PumpUntilIdle();
  ASSERT_TRUE(bar->IsFloating());
  const int rows = bar->WrapRows(150);
  int narrowest = 1;
  while (bar->WrapRows(narrowest) != rows) ++narrowest;
  std::vector<int> expected = Breaks(bar);
  bar->FitToLength(150, false);
  EXPECT_EQ(Breaks(bar), expected);
  EXPECT_EQ(int(Breaks(bar).size()) + 1, rows);
  // One long row when there is no limit; the chevron of a floating bar is not shown.
  EXPECT_EQ(bar->WrapRows(32767), 1);
  bar->CalcDynamicLayout(-1, LM_HORZ);
  EXPECT_FALSE(bar->GetExpandButton()->IsShown());
}

TEST_P(ToolBarLookTest, MinimumSizeIsTheChevronAndTheSmallestButton) {
  CTkToolControlBar* bar = HostedBar({ID_TB_WIDE, 0, ID_TB_OPEN}, 300);
  CTkCommandItem* open = Profile()->GetCommand(ID_TB_OPEN);
  open->m_strShortText = open->m_strMenuText = "";
  EXPECT_EQ(bar->GetMinSize(), CSize(13 + 2 + 24 + 2, 22));
}

TEST_P(ToolBarLookTest, CollapsedBarShrinksToNothingAtItsNextPaint) {
  CTkToolControlBar* bar = HostedBar({ID_TB_OPEN, ID_TB_SAVE}, 200);
  bar->m_nDisplayMode = 3;
  bar->Invalidate();
  bar->UpdateWindow();
  PumpUntilIdle();
  CRect rc;
  bar->GetWindowRect(&rc);
  EXPECT_TRUE(rc.IsRectEmpty());
}

TEST_P(ToolBarLookTest, PaintsDockedHiddenVerticalAndFloatingBars) {
  IconOnly({ID_TB_OPEN, ID_TB_SAVE, ID_TB_FIND, ID_TB_CUT});
  CTkToolControlBar* bar = HostedBar({ID_TB_OPEN, ID_TB_WIDE, 0, ID_TB_SAVE, ID_TB_FIND}, 130);
  SnapshotOf(bar, Picture("toolbar_hidden_buttons.png").c_str());
  CTkToolControlBar* docked = DockedBar({ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND, ID_TB_CUT});
  SnapshotOf(docked, Picture("toolbar_docked.png").c_str());
  CTkToolControlBar* vertical = DockedBar({ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND}, AFX_IDW_DOCKBAR_LEFT);
  ASSERT_TRUE(vertical->IsDockedVertically());
  SnapshotOf(vertical, Picture("toolbar_vertical.png").c_str());
  // Grippers at the leading ends: beside the buttons in a row, above them in a column.
  CTkToolControlBar* gripped = DockedBar({ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND}, AFX_IDW_DOCKBAR_BOTTOM, nullptr, true);
  SnapshotOf(gripped, Picture("toolbar_gripper.png").c_str());
  CTkToolControlBar* grippedVertical =
      DockedBar({ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND}, AFX_IDW_DOCKBAR_RIGHT, nullptr, true);
  SnapshotOf(grippedVertical, Picture("toolbar_gripper_vertical.png").c_str());
  CTkToolControlBar* floating = DockedBar({ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_FIND, ID_TB_CUT, 0, ID_TB_OPEN});
  floating->m_nMRUWidth = 80;
  frame->FloatControlBar(floating, CPoint(200, 200));
  PumpUntilIdle();
  EXPECT_GT(Breaks(floating).size(), 0u);
  SnapshotOf(floating, Picture("toolbar_floating.png").c_str());
}
